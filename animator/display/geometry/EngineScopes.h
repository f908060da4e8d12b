// Engine state scopes: each remembers one piece of an engine's state when it is made (optionally setting
// a new value) and puts the remembered value back when it goes, also when an exception ends the block.
// Nested scopes of one state restore in reverse order, so the outermost value is what remains. The
// engine is borrowed and must outlive the scope.
#pragma once
#include <cstdint>

#include "animator/display/engine/ZorvEngine.h"

template <class Value, Value (Engine3D::Zorv_Engine::*Get)(), void (Engine3D::Zorv_Engine::*Set)(Value)>
class EngineStateScope {
public:
    explicit EngineStateScope(Engine3D::Zorv_Engine& engine) : engine(engine), saved((engine.*Get)()) {}
    EngineStateScope(Engine3D::Zorv_Engine& engine, Value value) : EngineStateScope(engine) { (engine.*Set)(value); }
    ~EngineStateScope() { (engine.*Set)(saved); }
    EngineStateScope(const EngineStateScope&) = delete;
    EngineStateScope& operator=(const EngineStateScope&) = delete;

private:
    Engine3D::Zorv_Engine& engine;
    Value saved;
};

using ShadeModeScope = EngineStateScope<int32_t, &Engine3D::Zorv_Engine::GetShadeMode, &Engine3D::Zorv_Engine::SetShadeMode>;
using CullModeScope = EngineStateScope<int32_t, &Engine3D::Zorv_Engine::GetCullMode, &Engine3D::Zorv_Engine::SetCullMode>;
using DepthFunctionScope =
    EngineStateScope<int32_t, &Engine3D::Zorv_Engine::GetDepthFunction, &Engine3D::Zorv_Engine::SetDepthFunction>;
using LineWidthScope = EngineStateScope<float, &Engine3D::Zorv_Engine::GetLineWidth, &Engine3D::Zorv_Engine::SetLineWidth>;
