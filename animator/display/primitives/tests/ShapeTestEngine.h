// Test support: the display list's recording engine that also keeps the model matrix, the material
// switch and the pick passes the shapes set, and answers point picks by a rule the test gives.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "animator/display/list/tests/RecordingEngine.h"
#include "animator/display/primitives/ViewState.h"

namespace ShapeTest {

using namespace Engine3D;

class ShapeEngine : public DisplayListTest::RecordingEngine {
public:
    Zorv_Matrix matrix;
    int32_t normalMode = -1;
    int32_t matrixSets = 0;
    bool materialOn = false;
    Zorv_Material material;
    int32_t pickFrames = 0;
    std::vector<Zorv_Point> pickVertices;   // of the primitive being picked
    // Answers whether the collected primitive covers the pixel, and where.
    std::function<bool(const std::vector<Zorv_Point>&, const Zorv_Point2D&, Zorv_Point&, float&)> pickRule;

    std::vector<std::pair<Zorv_Matrix, int32_t>> matrixLog;   // every model matrix with its normal mode
    void SetMatrix(const Zorv_Matrix& m, int32_t mode) override {
        matrix = m, normalMode = mode, ++matrixSets;
        matrixLog.emplace_back(m, mode);
    }
    void SetMatrix(const Zorv_Matrix& m) override { SetMatrix(m, 0); }
    void GetMatrix(Zorv_Matrix& out) override { out = matrix; }
    void SetMaterialOn(bool on) override { materialOn = on; }
    void SetMaterial(const Zorv_Material& m) override { material = m; }
    void BeginPickFrame() override { ++pickFrames; }
    bool EndPickFrame() override { return true; }
    void BeginPick(int32_t) override { pickVertices.clear(); }
    void Vertex(float x, float y, float z) override {
        pickVertices.push_back(Zorv_Point(x, y, z));
        RecordingEngine::Vertex(x, y, z);
    }
    bool PickPoint(const Zorv_Point2D& where, Zorv_Point& hit, float& depth) override {
        return pickRule && pickRule(pickVertices, where, hit, depth);
    }
};

// An orthographic front view of the given pixels per unit.
inline ViewState FrontView(float scale) {
    ViewState view;
    View_Init(&view);
    View_SetScale(&view, scale);
    return view;
}

}  // namespace ShapeTest
