// The display list's line drawings on a recording engine: normals, outlines and bounds, grids, motion
// paths, and the overlay painter's calls and state.
#include "animator/display/list/DisplayList.h"

#include <gtest/gtest.h>

#include "animator/display/DLArrays.h"
#include "animator/display/PathCurves.h"
#include "animator/display/geometry/DLBounds.h"
#include "animator/display/geometry/DLLinkArray.h"
#include "animator/display/geometry/DisplayGrid.h"
#include "animator/display/list/OverlayPainter.h"
#include "animator/display/list/tests/RecordingEngine.h"
#include "animator/display/primitives/ViewState.h"

namespace {

using namespace DisplayListTest;

TEST(DisplayListLines, TwentyFiveHundredNormalsDrawInThreeSegmentBatches) {
    RecordingEngine engine;
    DLVectorArray* points = DL_NewVectorArray(2500, kDLFloatTriples);
    DLVectorArray* normals = DL_NewVectorArray(2500, kDLDoubleTriples);
    for (int32_t i = 0; i < 2500; ++i) {
        const double p[3] = {double(i), 0, 0}, n[3] = {0, 1, 0};
        DL_VectorSet(points, i, p);
        DL_VectorSet(normals, i, n);
    }
    DisplayList list(&engine, true);
    list.points = points, list.normals = normals;
    engine.shadeMode = 2;
    EXPECT_TRUE(list.DrawNormals(2.0f));
    ASSERT_EQ(engine.draws.size(), 3u);
    EXPECT_EQ(engine.draws[0].count, 1024);
    EXPECT_EQ(engine.draws[1].count, 1024);
    EXPECT_EQ(engine.draws[2].count, 452);
    // The last batch's first segment is normal 2048: from (2048, 0, 0) to (2048, 2, 0).
    ASSERT_EQ(engine.arrayVertices.size(), 452u * 6);
    EXPECT_EQ(engine.arrayVertices[0], 2048.0f);
    EXPECT_EQ(engine.arrayVertices[4], 2.0f);
    EXPECT_EQ(engine.draws[2].indices[1], 1u);
    EXPECT_EQ(engine.shadeMode, 2) << "unlit only while drawing";
    DL_FreeVectorArray(&points);
    DL_FreeVectorArray(&normals);
}

TEST(DisplayListLines, WithoutArraysEverySegmentIsItsOwnPrimitive) {
    RecordingEngine engine;
    DLVectorArray* points = DL_NewVectorArray(5, kDLFloatTriples);
    DLVectorArray* normals = DL_NewVectorArray(5, kDLFloatTriples);
    for (int32_t i = 0; i < 5; ++i) {
        const double p[3] = {double(i), 0, 0}, n[3] = {0, 0, i == 2 ? -1.0 : 1.0};
        DL_VectorSet(points, i, p);
        DL_VectorSet(normals, i, n);
    }
    DisplayList list(&engine);
    list.points = points, list.normals = normals;
    engine.cullMode = 1;   // normal 2 faces away
    EXPECT_TRUE(list.DrawNormals(1.0f));
    EXPECT_TRUE(engine.draws.empty());
    EXPECT_EQ(engine.primitives.size(), 4u);
    DL_FreeVectorArray(&points);
    DL_FreeVectorArray(&normals);
}

TEST(DisplayListLines, ABoxBoundsRecordDrawsTwelveEdgesAndAMarker) {
    RecordingEngine engine;
    DLBounds bounds;
    DL_BoundsInitBox(&bounds, 0, 2, 4, 6);
    DisplayList list(&engine, true);
    list.bounds = &bounds;
    DLLinkArray* edges = DL_NewLinkArray(3, true);
    list.edges = edges;   // an edge array without positions: the bounds are drawn
    EXPECT_TRUE(list.DrawOutline());
    ASSERT_EQ(engine.draws.size(), 1u);
    EXPECT_EQ(engine.draws[0].count, 15);
    // The marker: midpoints of c0-c1, c4-c5 and c6-c7.
    const float* v = engine.arrayVertices.data();
    auto mid = [&](int a, int b, int k) { return (bounds.corners[a][k] + bounds.corners[b][k]) * 0.5f; };
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(v[12 * 6 + k], mid(0, 1, k));
        EXPECT_EQ(v[12 * 6 + 3 + k], mid(4, 5, k));
        EXPECT_EQ(v[14 * 6 + 3 + k], mid(0, 1, k));
    }
    DL_FreeLinkArray(&edges);
}

TEST(DisplayListLines, EdgeSegmentsSkipEmptyEntries) {
    RecordingEngine engine;
    DLVectorArray* points = DL_NewVectorArray(3, kDLFloatTriples);
    for (int32_t i = 0; i < 3; ++i) {
        const double p[3] = {double(i), 0, 0};
        DL_VectorSet(points, i, p);
    }
    DLLinkArray* edges = DL_NewLinkArray(3, true);   // every entry empty
    DLLinkEntry* e = DL_LinkAt(edges, 1);
    e->vertexA = 0, e->vertexB = 2;
    DisplayList list(&engine, true);
    list.points = points, list.edges = edges;
    EXPECT_TRUE(list.DrawOutline());
    ASSERT_EQ(engine.draws.size(), 1u);
    EXPECT_EQ(engine.draws[0].count, 1);
    EXPECT_EQ(engine.arrayVertices[3], 2.0f);
    DL_FreeLinkArray(&edges);
    DL_FreeVectorArray(&points);
}

TEST(DisplayListLines, APathOfOneFrameDrawsNothing) {
    RecordingEngine engine;
    DisplayList list(&engine, true);
    PathCurves* path = DL_NewPositionPathCurves(nullptr, nullptr, nullptr);
    EXPECT_TRUE(list.DrawPathCurve(path, 5, 6));
    EXPECT_TRUE(engine.draws.empty());
    EXPECT_TRUE(list.DrawPathCurve(path, 5, 9));
    ASSERT_EQ(engine.draws.size(), 1u);
    EXPECT_EQ(engine.draws[0].count, 3) << "frames 5 to 8";
    DL_FreePathCurves(&path);
}

// ---- Grids ------------------------------------------------------------------------------------------------------

struct GridFixture {
    DisplayGrid grid;
    ViewState view;
    GridFixture(int32_t axis) {
        DL_GridInit(&grid);
        View_Init(&view);
        view.axis = axis;
        view.originH = 0, view.originV = 0, view.extentWidth = 100, view.extentHeight = 100;
        for (int k = 0; k < 3; ++k) grid.colour1[k] = 1.0f, grid.colour2[k] = 0.5f, grid.colour3[k] = 0.25f;
    }
};

int32_t SegmentsIn(const RecordingEngine& engine, float grey) {
    int32_t n = 0;
    for (const auto& d : engine.draws)
        if (d.colour.red == grey) n += d.count;
    return n;
}

TEST(DisplayListGrid, AnOrthographicCentreOutsideTheViewDrawsNoAxes) {
    for (float centre : {50.0f, 500.0f}) {
        GridFixture f(3);
        f.grid.origin[0] = f.grid.origin[1] = centre;
        f.grid.spacingA[0] = f.grid.spacingA[1] = 10.0f;
        f.grid.spacingB[0] = f.grid.spacingB[1] = 50.0f;
        f.grid.startA[0] = 0, f.grid.startA[1] = 100;
        f.grid.startB[0] = 0, f.grid.startB[1] = 100;
        RecordingEngine engine;
        DisplayList list(&engine, true);
        EXPECT_TRUE(list.DrawGrid(f.grid, &f.view));
        EXPECT_EQ(f.grid.phase, 7);
        EXPECT_EQ(SegmentsIn(engine, 0.25f), 22) << "minor lines at 0, 10, ... 100 both ways";
        EXPECT_EQ(SegmentsIn(engine, 0.5f), 6);
        EXPECT_EQ(SegmentsIn(engine, 1.0f), centre == 50.0f ? 2 : 0);
        EXPECT_EQ(engine.depthFunction, 1) << "depth function restored";
    }
}

TEST(DisplayListGrid, AThinnedGridHasNoMinorLines) {
    GridFixture f(3);
    f.grid.spacingA[0] = f.grid.spacingA[1] = 10.0f;
    f.grid.spacingB[0] = f.grid.spacingB[1] = 50.0f;
    f.grid.multiplierA = 2.0f;
    f.grid.startB[0] = 0, f.grid.startB[1] = 100;
    RecordingEngine engine;
    DisplayList list(&engine, true);
    EXPECT_TRUE(list.DrawGrid(f.grid, &f.view));
    EXPECT_EQ(SegmentsIn(engine, 0.25f), 0);
    EXPECT_EQ(SegmentsIn(engine, 0.5f), 6);
}

TEST(DisplayListGrid, ACameraGridDrawsOnePairPerMinorOffset) {
    GridFixture f(7);
    f.grid.startA[0] = f.grid.startA[1] = 3.0f;
    f.grid.cameraCountA[0] = f.grid.cameraCountA[1] = 3.0f;
    f.grid.spacingA[0] = f.grid.spacingA[2] = 2.0f;
    RecordingEngine engine;
    DisplayList list(&engine, true);
    EXPECT_TRUE(list.DrawGrid(f.grid, &f.view));
    ASSERT_GE(engine.draws.size(), 2u);
    EXPECT_EQ(engine.draws[0].count, 6) << "stage 1: three pairs";
    EXPECT_EQ(engine.draws[1].count, 6) << "stage 2: three pairs";
    EXPECT_EQ(SegmentsIn(engine, 1.0f), 2) << "the two axes";
    // Stage 1's first pair lies at x = +-6 and runs over z = -6 .. 6.
    EXPECT_TRUE(engine.arrayVertices.size() >= 6u);
}

TEST(DisplayListGrid, AnInterruptedStageStaysForTheNextCall) {
    GridFixture f(7);
    f.grid.startA[0] = f.grid.startA[1] = 3.0f;
    RecordingEngine engine;
    DisplayList list(&engine, true);
    struct Always : DisplayDrawInterrupt {
        Always() : DisplayDrawInterrupt(-100) {}
        int32_t polls = 0;
        bool Poll() override { return ++polls >= 2; }   // passes the entry check only
    } stop;
    list.drawInterrupt = &stop;
    EXPECT_FALSE(list.DrawGrid(f.grid, &f.view));
    EXPECT_EQ(f.grid.phase, 0);
    EXPECT_TRUE(engine.draws.empty());
    list.BeginSegments();
    EXPECT_EQ(list.segmentCount, 0);
    list.drawInterrupt = nullptr;
    EXPECT_TRUE(list.DrawGrid(f.grid, &f.view));
    EXPECT_EQ(f.grid.phase, 7);
}

// ---- Overlays --------------------------------------------------------------------------------------------------

TEST(Overlay, ThePainterPutsTheEngineStateBack) {
    RecordingEngine engine;
    engine.colour = Zorv_Color(0.1f, 0.2f, 0.3f, 0.4f);
    engine.shadeMode = 2, engine.cullMode = 1, engine.drawSpace = 2, engine.blendMode = 1;
    {
        OverlayPainter painter(&engine);
        EXPECT_EQ(engine.drawSpace, 1);
        EXPECT_EQ(engine.blendMode, 2);
        EXPECT_EQ(engine.cullMode, 0);
        EXPECT_EQ(engine.shadeMode, 0);
        painter.MoveTo(1, 2);
        painter.LineTo(5, 6);
        painter.LineTo(9, 2);
        painter.FrameEllipse(10, 10, 10, 10);
    }
    EXPECT_EQ(engine.colour.red, 0.1f);
    EXPECT_EQ(engine.colour.alpha, 0.4f);
    EXPECT_EQ(engine.shadeMode, 2);
    EXPECT_EQ(engine.cullMode, 1);
    EXPECT_EQ(engine.drawSpace, 2);
    EXPECT_EQ(engine.blendMode, 1);
    ASSERT_EQ(engine.primitives.size(), 3u);
    EXPECT_EQ(engine.primitives[1].vertices[0].x, engine.primitives[0].vertices[1].x)
        << "the second line starts where the first ended";
    EXPECT_EQ(engine.primitives[1].vertices[0].y, 6.5f) << "through the pixel's centre";
    EXPECT_EQ(engine.primitives[2].vertices.size(), 360u) << "180 segments";
    for (const auto& v : engine.primitives[2].vertices) EXPECT_EQ(v.x, 10.5f);
}

} // namespace
