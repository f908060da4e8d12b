// Test support: an engine whose every operation does nothing and answers zero, for tests of code that
// needs a Zorv_Engine but watches only a few of its operations (override those).
#pragma once

#include "animator/display/engine/ZorvEngine.h"

namespace Engine3D {

class Zorv_NullEngine : public Zorv_Engine {
public:
    void ClearAll() override {}
    void ClearColor() override {}
    void ClearDepth() override {}
    void ClearAccumulation() override {}
    void SetReadBack(bool) override {}
    bool HasReadBack() override { return false; }
    void Redisplay() override {}
    void SetSnapshot(bool) override {}
    bool HasSnapshot() override { return false; }
    void SaveSnapshot() override {}
    void RestoreSnapshot() override {}
    void SetAccumulation(bool) override {}
    bool GetAccumulation() override { return false; }
    void Accumulate(float) override {}
    void ReturnAccumulation() override {}
    Zorv_Color GetAmbient() override { return {}; }
    void SetAmbient(const Zorv_Color&) override {}
    Zorv_Color GetBackground() override { return {}; }
    void SetBackground(const Zorv_Color&) override {}
    Zorv_Color GetColor() override { return {}; }
    void SetColor(const Zorv_Color&) override {}
    int32_t GetCullMode() override { return 0; }
    void SetCullMode(int32_t) override {}
    float GetPolygonOffset() override { return 0.0f; }
    void SetPolygonOffset(float) override {}
    int32_t GetDepthFunction() override { return 0; }
    void SetDepthFunction(int32_t) override {}
    float GetLineWidth() override { return 0.0f; }
    void SetLineWidth(float) override {}
    int32_t GetShadeMode() override { return 0; }
    void SetShadeMode(int32_t) override {}
    void SetColorMaterial(bool) override {}
    int32_t GetColorMaterialMode() override { return 0; }
    void SetColorMaterialMode(int32_t) override {}
    void GetCamera(Zorv_Camera&) override {}
    void SetCamera(const Zorv_Camera&) override {}
    int32_t GetDrawSpace() override { return 0; }
    int32_t GetBlendMode() override { return 0; }
    void SetBlendMode(int32_t) override {}
    void SetDrawSpace(int32_t) override {}
    void SetFog(bool) override {}
    void SetFogParameters(const Zorv_Fog&) override {}
    void GetFogParameters(Zorv_Fog&) override {}
    void ShowBackgroundImage(bool) override {}
    void SetBackgroundImage(const Zorv_ImageRecord&) override {}
    void ShowOverlayImage(bool) override {}
    void SetOverlayImage(const Zorv_ImageRecord&) override {}
    void AddLight(Zorv_Light*) override {}
    void EnableLight(Zorv_Light*, bool) override {}
    void EnableAllLights(bool) override {}
    void RemoveLight(Zorv_Light*) override {}
    void RemoveAllLights() override {}
    void SetMaterialOn(bool) override {}
    void SetMaterial(const Zorv_Material&) override {}
    void GetMaterial(Zorv_Material&) override {}
    void AddTexture(Zorv_TextureSource*) override {}
    void BindTexture(Zorv_TextureSource*) override {}
    void SetTexturing(bool) override {}
    void RemoveTexture(Zorv_TextureSource*) override {}
    void SetMaxTextureSize(int32_t) override {}
    int32_t GetMaxTextureSize() override { return 0; }
    void GetMatrix(Zorv_Matrix&) override {}
    void SetMatrix(const Zorv_Matrix&, int32_t) override {}
    void SetMatrix(const Zorv_Matrix&) override {}
    void Color(float, float, float, float) override {}
    void Color(const Zorv_Color&) override {}
    void ColorArray(int32_t, const double*) override {}
    void ColorArray(int32_t, const float*) override {}
    void Normal(const Zorv_Point&) override {}
    void Normal(float, float, float) override {}
    void NormalArray(int32_t, const double*) override {}
    void NormalArray(int32_t, const float*) override {}
    void TexCoord(const Zorv_Point&) override {}
    void TexCoord(float, float, float) override {}
    void TexCoordArray(int32_t, const double*) override {}
    void TexCoordArray(int32_t, const float*) override {}
    void Vertex(const Zorv_Point&) override {}
    void Vertex(float, float, float) override {}
    void VertexArray(int32_t, const double*) override {}
    void VertexArray(int32_t, const float*) override {}
    void InterleavedArray(int32_t, int32_t, const void*) override {}
    void Begin(int32_t) override {}
    void End() override {}
    void BeginArrays() override {}
    void DrawArrays(int32_t, int32_t, const uint32_t*) override {}
    void EndArrays() override {}
    void DrawImage(const Zorv_ImageRecord&) override {}
    void BeginPick(int32_t) override {}
    bool PickPoint(const Zorv_Point2D&, Zorv_Point&, float&) override { return false; }
    bool PickRect(const FWRect&) override { return false; }
    void ClearDepthCheckered() override {}
    void BeginFrame() override {}
    void EndFrame(bool) override {}
    void EndFrame() override {}
    void BeginPass() override {}
    bool NextPass() override { return false; }
    void BeginPickFrame() override {}
    bool EndPickFrame() override { return false; }
    bool IsCulled(const Zorv_Point&, const Zorv_Point&) override { return false; }
    bool Project(const Zorv_Point&, Zorv_Point2D&) override { return false; }
    void Unproject(const Zorv_Point2D&, Zorv_Point&) override {}
    FWDrawContext* NewDrawContext(Zorv_EnginePort*) override { return nullptr; }
};

} // namespace Engine3D
