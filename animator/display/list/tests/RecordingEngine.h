// Test support: an engine that records the calls a display list makes (primitives with their vertices
// and colours, array draws with their indices, state changes) and answers culling by a rule the test
// sets, for checking the list's drawing without pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "animator/display/engine/tests/NullEngine.h"

namespace DisplayListTest {

using namespace Engine3D;

struct RecordedVertex {
    float x, y, z;
    Zorv_Color colour;   // the immediate colour in force
    Zorv_Point normal;
    Zorv_Point texCoord;
};

struct RecordedPrimitive {
    int32_t kind;
    std::vector<RecordedVertex> vertices;
};

struct RecordedDraw {
    int32_t kind;
    int32_t count;
    std::vector<uint32_t> indices;
    Zorv_Color colour;   // the immediate colour in force
};

class RecordingEngine : public Zorv_NullEngine {
public:
    std::vector<RecordedPrimitive> primitives;   // closed Begin ... End pairs, empty ones included
    std::vector<RecordedDraw> draws;
    std::vector<std::string> calls;              // "Begin", "End", "SetColor", "DrawArrays", ...
    std::vector<Zorv_Color> setColours;
    int32_t cullMode = 0, shadeMode = 0, depthFunction = 1, drawSpace = 2, blendMode = 0;
    Zorv_Color colour{1, 1, 1, 1};
    bool open = false;
    int32_t vertexCount = 0;
    // Faces whose normal has a negative z are turned away from the viewer (unless the test says else).
    std::function<bool(const Zorv_Point&, const Zorv_Point&)> culledRule = [](const Zorv_Point&, const Zorv_Point& n) {
        return n.z < 0;
    };
    std::function<void()> onVertex;   // called after each vertex (tests advance the clock there)

    Zorv_Color GetColor() override { return colour; }
    void SetColor(const Zorv_Color& c) override {
        colour = c;
        setColours.push_back(c);
        calls.push_back("SetColor");
    }
    int32_t GetCullMode() override { return cullMode; }
    void SetCullMode(int32_t m) override { cullMode = m; }
    int32_t GetDepthFunction() override { return depthFunction; }
    void SetDepthFunction(int32_t c) override { depthFunction = c; }
    int32_t GetShadeMode() override { return shadeMode; }
    void SetShadeMode(int32_t m) override { shadeMode = m; }
    int32_t GetDrawSpace() override { return drawSpace; }
    void SetDrawSpace(int32_t s) override { drawSpace = s; }
    int32_t GetBlendMode() override { return blendMode; }
    void SetBlendMode(int32_t m) override { blendMode = m; }
    void Color(float r, float g, float b, float a) override {
        colour = Zorv_Color(r, g, b, a);
        calls.push_back("Color");
    }
    void Color(const Zorv_Color& c) override { Color(c.red, c.green, c.blue, c.alpha); }
    void Normal(float x, float y, float z) override { normal = Zorv_Point(x, y, z); }
    void Normal(const Zorv_Point& n) override { normal = n; }
    void TexCoord(float s, float t, float r) override { texCoord = Zorv_Point(s, t, r); }
    void TexCoord(const Zorv_Point& t) override { texCoord = t; }
    void Vertex(float x, float y, float z) override {
        if (open) primitives.back().vertices.push_back({x, y, z, colour, normal, texCoord});
        ++vertexCount;
        if (onVertex) onVertex();
    }
    void Vertex(const Zorv_Point& p) override { Vertex(p.x, p.y, p.z); }
    void Begin(int32_t kind) override {
        primitives.push_back({kind, {}});
        open = true;
        calls.push_back("Begin");
    }
    void End() override {
        open = false;
        calls.push_back("End");
    }
    void VertexArray(int32_t count, const float* xyz) override {
        arrayVertices.assign(xyz, xyz + 3 * count);
        calls.push_back("VertexArray");
    }
    void VertexArray(int32_t, const double*) override { calls.push_back("VertexArray"); }
    void NormalArray(int32_t, const float*) override { calls.push_back("NormalArray"); }
    void NormalArray(int32_t, const double*) override { calls.push_back("NormalArray"); }
    void TexCoordArray(int32_t, const float*) override { calls.push_back("TexCoordArray"); }
    void TexCoordArray(int32_t, const double*) override { calls.push_back("TexCoordArray"); }
    void ColorArray(int32_t, const float*) override { calls.push_back("ColorArray"); }
    void InterleavedArray(int32_t, int32_t, const void*) override { calls.push_back("InterleavedArray"); }
    void BeginArrays() override { calls.push_back("BeginArrays"); }
    void EndArrays() override { calls.push_back("EndArrays"); }
    void DrawArrays(int32_t kind, int32_t count, const uint32_t* indices) override {
        const int32_t per = kind == 3 ? 3 : kind == 2 ? 2 : 1;
        draws.push_back({kind, count, std::vector<uint32_t>(indices, indices + per * count), colour});
        calls.push_back("DrawArrays");
    }
    bool IsCulled(const Zorv_Point& p, const Zorv_Point& n) override { return cullMode != 0 && culledRule(p, n); }

    std::vector<float> arrayVertices;   // the last float vertex array bound
    Zorv_Point normal, texCoord;

    // Vertices of every recorded primitive of a kind, in order.
    std::vector<RecordedVertex> VerticesOf(int32_t kind) const {
        std::vector<RecordedVertex> out;
        for (const auto& p : primitives)
            if (p.kind == kind) out.insert(out.end(), p.vertices.begin(), p.vertices.end());
        return out;
    }
    int32_t SegmentsDrawn() const {
        int32_t n = 0;
        for (const auto& d : draws)
            if (d.kind == 2) n += d.count;
        for (const auto& p : primitives)
            if (p.kind == 2) n += int32_t(p.vertices.size() / 2);
        return n;
    }
};

} // namespace DisplayListTest
