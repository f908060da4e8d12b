// The display list on a recording engine: interrupts and resume indices, one-at-a-time and batched
// drawing, draw modes and their engine state.
#include "animator/display/list/DisplayList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLLinkArray.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/geometry/DLPolygonNormals.h"
#include "animator/display/list/tests/RecordingEngine.h"
#include "animator/display/list/tests/TestMeshes.h"
#include "platform/win32/Win32Test.h"

namespace {

using namespace DisplayListTest;

// Owns the arrays a test binds.
struct Mesh {
    DLVectorArray* points = nullptr;
    DLVectorArray* normals = nullptr;
    DLColourArray* colours = nullptr;
    DLPolygonArray* polygons = nullptr;
    DLLinkArray* edges = nullptr;
    ~Mesh() {
        DL_FreeVectorArray(&points);
        DL_FreeVectorArray(&normals);
        DL_FreeColourArray(&colours);
        DL_FreePolygonArray(&polygons);
        DL_FreeLinkArray(&edges);
    }
    void Points(int32_t n, int32_t storage = kDLFloatTriples) {
        points = DL_NewVectorArray(storage == kDLChainedFloats ? 0 : n, storage);
        for (int32_t i = 0; i < n; ++i) {
            const double v[3] = {double(i % 50), double(i / 50), 0.0};
            if (storage == kDLChainedFloats)
                DL_VectorAppend(&points, v[0], v[1], v[2]);
            else
                DL_VectorSet(points, i, v);
        }
    }
    void Normals(int32_t n, double z = 1.0) {
        normals = DL_NewVectorArray(n, kDLFloatTriples);
        const double v[3] = {0, 0, z};
        for (int32_t i = 0; i < n; ++i) DL_VectorSet(normals, i, v);
    }
    void BeginPolygons() {
        polygons = DL_NewPolygonArray();
        DL_BeginPolygons(polygons);
    }
    DLPolygonRecord* Polygon(std::initializer_list<int32_t> vertices, uint8_t r = 255, uint8_t g = 255, uint8_t b = 255) {
        for (int32_t v : vertices) DL_AddPolygonVertex(&polygons, v);
        DLPolygonRecord* record = DL_ClosePolygonColour(&polygons, 255, r, g, b);
        record->normal[2] = 1.0f;
        return record;
    }
    void EndPolygons() { DL_EndPolygons(&polygons); }
};

class DisplayListTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Win32Test::FreezeClock(true);
    }
    void TearDown() override { Win32Test::Reset(); }
    RecordingEngine engine;
    Mesh mesh;
};

// Stops at its first poll once the engine has received more than `after` vertices.
class StopAfter : public DisplayDrawInterrupt {
public:
    StopAfter(RecordingEngine& engine, int32_t after) : DisplayDrawInterrupt(1), engine(engine), after(after) {}
    bool Poll() override {
        ++polls;
        DisplayDrawInterrupt::Poll();
        return engine.vertexCount > after;
    }
    RecordingEngine& engine;
    int32_t after;
    int32_t polls = 0;
};

// ---- Interrupts and resume indices ----------------------------------------------------------------------------------

TEST_F(DisplayListTest, InterruptedPointsResumeAfterTheLastElementSent) {
    mesh.Points(1000);
    DisplayList list(&engine);
    list.points = mesh.points;
    engine.onVertex = [] { Win32Test::AdvanceClock(17); };   // every element takes a tick
    StopAfter interrupt(engine, 400);
    DrawInterruptScope scope(list, &interrupt);
    interrupt.Restart();
    EXPECT_FALSE(list.Draw(1));
    EXPECT_EQ(list.resumeIndex, 401);
    ASSERT_EQ(engine.primitives.size(), 1u);
    EXPECT_EQ(engine.primitives[0].vertices.size(), 401u) << "elements 0-400 sent";

    interrupt.after = 1 << 30;
    engine.primitives.clear();
    EXPECT_TRUE(list.Draw(1));
    EXPECT_EQ(list.resumeIndex, 0);
    ASSERT_EQ(engine.primitives.size(), 1u);
    ASSERT_EQ(engine.primitives[0].vertices.size(), 599u);
    EXPECT_EQ(engine.primitives[0].vertices[0].x, float(401 % 50));
    EXPECT_EQ(engine.primitives[0].vertices[0].y, float(401 / 50));
}

TEST_F(DisplayListTest, AnInterruptAtEntryDrawsNothingAndKeepsTheResumeIndex) {
    mesh.Points(10);
    DisplayList list(&engine);
    list.points = mesh.points;
    list.resumeIndex = 4;
    StopAfter interrupt(engine, -1);
    list.drawInterrupt = &interrupt;
    Win32Test::AdvanceClock(100);
    EXPECT_FALSE(list.Draw(1));
    EXPECT_TRUE(engine.primitives.empty());
    EXPECT_EQ(list.resumeIndex, 4);
    Win32Test::AdvanceClock(100);   // the poll restarted the deadline
    EXPECT_FALSE(list.DrawOutline());
    Win32Test::AdvanceClock(100);
    EXPECT_FALSE(list.DrawNormals(1.0f));
    EXPECT_EQ(interrupt.polls, 3);
    // Before the deadline the interrupt is not even asked.
    interrupt.Restart();
    EXPECT_TRUE(list.ContinueDrawing());
    EXPECT_EQ(interrupt.polls, 3);
}

TEST_F(DisplayListTest, ResetGeometryClearsBindingsButKeepsSettings) {
    mesh.Points(3);
    DisplayList list(&engine, true);
    const double m[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}};
    list.SetCylindricalProjection(m, 7, 0.5f, 0.25f);
    EXPECT_EQ(list.projectionKind, kDLCylindricalProjection);
    EXPECT_EQ(list.projectionParameters[2], 1.0f);
    list.SetUSeamRange(0.1f, 0.9f);
    list.points = mesh.points;
    list.resumeIndex = 2;
    list.polygonFilter = 3;
    list.perPolygonColours = true;
    list.cullPointsAndLines = 1;
    list.ResetGeometry();
    EXPECT_EQ(list.points, nullptr);
    EXPECT_EQ(list.resumeIndex, 0);
    EXPECT_EQ(list.polygonFilter, 0);
    EXPECT_FALSE(list.perPolygonColours);
    EXPECT_EQ(list.projectionKind, 0);
    EXPECT_EQ(list.projectionMatrix[3][0], 0.0);
    EXPECT_EQ(list.textureId, 7);
    EXPECT_TRUE(list.uSeamOn);
    EXPECT_EQ(list.cullPointsAndLines, 1);
    EXPECT_TRUE(list.arraysAllowed);
}

// ---- Batches ---------------------------------------------------------------------------------------------------------------

TEST_F(DisplayListTest, ThreeThousandPointsDrawInBatchesOf1024) {
    mesh.Points(3000);
    DisplayList list(&engine, true);
    list.points = mesh.points;
    EXPECT_TRUE(list.Draw(1));
    ASSERT_EQ(engine.draws.size(), 3u);
    EXPECT_EQ(engine.draws[0].count, 1024);
    EXPECT_EQ(engine.draws[1].count, 1024);
    EXPECT_EQ(engine.draws[2].count, 952);
    EXPECT_EQ(engine.draws[1].indices[0], 1024u) << "no point lost at a batch boundary";
    EXPECT_EQ(engine.draws[2].indices.back(), 2999u);
    EXPECT_TRUE(engine.primitives.empty()) << "no immediate calls";
}

TEST_F(DisplayListTest, AnInterruptAfterTheFirstFlushResumesWithThePointThatDidNotFit) {
    mesh.Points(3000);
    DisplayList list(&engine, true);
    list.points = mesh.points;
    // Its deadline is always past, so every check asks it; it gives way once a batch was drawn.
    struct AfterFirstDraw : DisplayDrawInterrupt {
        explicit AfterFirstDraw(RecordingEngine& e) : DisplayDrawInterrupt(-100), engine(e) {}
        bool Poll() override {
            DisplayDrawInterrupt::Poll();
            return !engine.draws.empty();
        }
        RecordingEngine& engine;
    } stop(engine);
    list.drawInterrupt = &stop;
    EXPECT_FALSE(list.Draw(1));
    EXPECT_EQ(list.resumeIndex, 1024);
    ASSERT_EQ(engine.draws.size(), 1u);
    list.drawInterrupt = nullptr;
    EXPECT_TRUE(list.Draw(1));
    ASSERT_EQ(engine.draws.size(), 3u);
    EXPECT_EQ(engine.draws[1].indices[0], 1024u);
    EXPECT_EQ(engine.draws[2].count, 952);
    EXPECT_EQ(list.resumeIndex, 0);
}

TEST_F(DisplayListTest, AQuadThatDoesNotFitStartsTheNextBatch) {
    mesh.Points(2100);
    mesh.BeginPolygons();
    for (int32_t i = 0; i < 1023; ++i) mesh.Polygon({i, i + 1, i + 2});
    mesh.Polygon({0, 1, 2, 3});
    mesh.Polygon({0});   // a point after triangles: another kind
    mesh.Polygon({0, 1, 2, 3, 4});   // a pentagon is skipped
    mesh.Polygon({5});
    mesh.EndPolygons();
    DisplayList list(&engine, true);
    list.points = mesh.points;
    list.polygons = mesh.polygons;
    EXPECT_TRUE(list.Draw(8));
    ASSERT_EQ(engine.draws.size(), 3u);
    EXPECT_EQ(engine.draws[0].kind, 3);
    EXPECT_EQ(engine.draws[0].count, 1023);
    EXPECT_EQ(engine.draws[1].kind, 3);
    EXPECT_EQ(engine.draws[1].count, 2);
    EXPECT_EQ(engine.draws[1].indices, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(engine.draws[2].kind, 1);
    EXPECT_EQ(engine.draws[2].indices, (std::vector<uint32_t>{0, 5}));
}

TEST_F(DisplayListTest, PerPolygonColoursDrawPendingTrianglesInTheirOwnColour) {
    mesh.Points(10);
    mesh.BeginPolygons();
    mesh.Polygon({0, 1, 2}, 255, 0, 0);
    mesh.Polygon({1, 2, 3}, 255, 0, 0);
    mesh.Polygon({2, 3, 4}, 0, 0, 255);
    mesh.EndPolygons();
    DisplayList list(&engine, true);
    list.points = mesh.points;
    list.polygons = mesh.polygons;
    list.perPolygonColours = true;
    EXPECT_TRUE(list.Draw(8));
    ASSERT_EQ(engine.draws.size(), 2u);
    EXPECT_EQ(engine.draws[0].count, 2);
    EXPECT_FLOAT_EQ(engine.draws[0].colour.red, 1.0f);
    EXPECT_FLOAT_EQ(engine.draws[0].colour.blue, 0.0f);
    EXPECT_EQ(engine.draws[1].count, 1);
    EXPECT_FLOAT_EQ(engine.draws[1].colour.blue, 1.0f);
    int colourCalls = 0;
    for (const auto& c : engine.calls) colourCalls += c == "Color";
    EXPECT_EQ(colourCalls, 2) << "red once, blue once";
}

// ---- One at a time ----------------------------------------------------------------------------------------------------------

TEST_F(DisplayListTest, FacesShareAPrimitiveUntilTheVertexCountChanges) {
    mesh.Points(10);
    mesh.BeginPolygons();
    mesh.Polygon({0, 1, 2});
    mesh.Polygon({1, 2, 3});
    mesh.Polygon({0, 1, 2, 3});
    mesh.Polygon({0, 1, 2, 3, 4});   // skipped
    mesh.Polygon({4, 5, 6});
    mesh.EndPolygons();
    DisplayList list(&engine);   // arrays not allowed
    list.points = mesh.points;
    list.polygons = mesh.polygons;
    EXPECT_TRUE(list.Draw(8));
    std::vector<size_t> sizes;
    for (const auto& p : engine.primitives)
        if (!p.vertices.empty()) sizes.push_back(p.vertices.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{6, 6, 3})) << "two triangles, the quad as P Q R R S P, a triangle";
    const auto& quad = engine.primitives[2].vertices;
    ASSERT_EQ(engine.primitives[2].kind, 3);
    EXPECT_EQ(quad[3].x, quad[2].x);
    EXPECT_EQ(quad[5].x, quad[0].x);
}

TEST_F(DisplayListTest, AnInterruptedFaceDrawStartsAgainWithFreshColourState) {
    mesh.Points(10);
    mesh.BeginPolygons();
    for (int32_t i = 0; i < 300; ++i) mesh.Polygon({0, 1, 2}, 255, 0, 0);
    mesh.EndPolygons();
    DisplayList list(&engine);
    list.points = mesh.points;
    list.polygons = mesh.polygons;
    list.perPolygonColours = true;
    // Asked at entry and after polygons 0 and 200; gives way at the third question.
    struct AtTwoHundred : DisplayDrawInterrupt {
        AtTwoHundred() : DisplayDrawInterrupt(-100) {}
        int32_t polls = 0;
        bool Poll() override { return ++polls == 3; }
    } stop;
    list.drawInterrupt = &stop;
    EXPECT_FALSE(list.Draw(8));
    EXPECT_EQ(list.resumeIndex, 201);
    EXPECT_EQ(engine.VerticesOf(3).size(), 201u * 3);
    engine.setColours.clear();
    engine.primitives.clear();
    EXPECT_TRUE(list.Draw(8));
    EXPECT_EQ(engine.setColours.size(), 1u) << "the colour is sent again after resuming";
    EXPECT_EQ(engine.VerticesOf(3).size(), 99u * 3);
}

TEST_F(DisplayListTest, SeamCorrectionDrawsWrappedCoordinatesUpToTheRangeEnd) {
    mesh.Points(3);
    DLVectorArray* tex = DL_NewVectorArray(3, kDLFloatTriples);
    const double t[3][3] = {{0.9, 0.5, 0}, {0.1, 0.5, 0}, {0.95, 0.5, 0}};
    for (int i = 0; i < 3; ++i) DL_VectorSet(tex, i, t[i]);
    mesh.BeginPolygons();
    mesh.Polygon({0, 1, 2});
    mesh.EndPolygons();
    DisplayList list(&engine, true);
    list.points = mesh.points;
    list.texCoords = tex;
    list.polygons = mesh.polygons;
    list.SetUSeamRange(0.0f, 1.0f);
    EXPECT_TRUE(list.Draw(8));   // a seam range forces the one-at-a-time routine
    EXPECT_TRUE(engine.draws.empty());
    const auto v = engine.VerticesOf(3);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[0].texCoord.x, 0.9f);
    EXPECT_FLOAT_EQ(v[1].texCoord.x, 1.0f);
    EXPECT_FLOAT_EQ(v[2].texCoord.x, 0.95f);
    DL_FreeVectorArray(&tex);
}

// ---- Draw by mode ------------------------------------------------------------------------------------------------------------

// Two triangles sharing the edge 1-2, the first facing the viewer, the second away.
void FoldedPair(Mesh& mesh) {
    mesh.Points(4);
    mesh.BeginPolygons();
    mesh.Polygon({0, 1, 2});
    mesh.Polygon({1, 3, 2})->normal[2] = -1.0f;
    mesh.EndPolygons();
    mesh.edges = DL_PolygonEdges(mesh.polygons, 4);
}

TEST_F(DisplayListTest, EdgeRulesByMode) {
    FoldedPair(mesh);
    ASSERT_EQ(DL_LinkCount(mesh.edges), 5);
    struct Case {
        int32_t mode;
        int32_t edges;
        const char* why;
    } cases[] = {
        {2, 5, "silhouette: the shared edge between a front and a back face, and the four open edges"},
        {1000, 4, "boundary: the open edges only"},
        {1003, 5, "either face without culling"},
        {6, 5, "either face, cull mode left at 0"},
    };
    for (const Case& c : cases) {
        RecordingEngine e;
        DisplayList list(&e);
        list.points = mesh.points;
        list.polygons = mesh.polygons;
        list.edges = mesh.edges;
        EXPECT_TRUE(list.Draw(c.mode));
        EXPECT_EQ(e.SegmentsDrawn(), c.edges) << c.why;
        EXPECT_EQ(e.cullMode, 0) << "cull mode restored";
        EXPECT_EQ(e.shadeMode, 0) << "shade mode restored";
    }
    // Both faces turned the same way: the shared edge is no silhouette.
    mesh.polygons->index[1]->normal[2] = 1.0f;
    RecordingEngine e;
    DisplayList list(&e);
    list.points = mesh.points, list.polygons = mesh.polygons, list.edges = mesh.edges;
    list.Draw(2);
    EXPECT_EQ(e.SegmentsDrawn(), 4);
    // With culling on, an edge of two culled faces is hidden under the either-face rule.
    mesh.polygons->index[0]->normal[2] = -1.0f;
    mesh.polygons->index[1]->normal[2] = -1.0f;
    RecordingEngine culling;
    culling.cullMode = 1;
    DisplayList culled(&culling);
    culled.points = mesh.points, culled.polygons = mesh.polygons, culled.edges = mesh.edges;
    culled.Draw(1003);
    EXPECT_EQ(culling.SegmentsDrawn(), 0);
}

TEST_F(DisplayListTest, PerPolygonColoursDrawPolygonEdgesEvenWithAnEdgeArray) {
    FoldedPair(mesh);
    DisplayList list(&engine);
    list.points = mesh.points, list.polygons = mesh.polygons, list.edges = mesh.edges;
    list.perPolygonColours = true;
    EXPECT_TRUE(list.Draw(3));
    EXPECT_EQ(engine.SegmentsDrawn(), 6) << "three edges per triangle";
}

TEST_F(DisplayListTest, ModeSevenLightsByFaceNormalsAndPutsTheNormalsBack) {
    mesh.Points(3);
    mesh.Normals(3, -1.0);
    mesh.BeginPolygons();
    mesh.Polygon({0, 1, 2});
    mesh.EndPolygons();
    DisplayList list(&engine, true);
    list.points = mesh.points, list.normals = mesh.normals, list.polygons = mesh.polygons;
    EXPECT_TRUE(list.Draw(7));
    EXPECT_TRUE(engine.draws.empty()) << "mode 7 never uses arrays";
    const auto v = engine.VerticesOf(3);
    ASSERT_EQ(v.size(), 3u);
    for (const auto& vertex : v) EXPECT_EQ(vertex.normal.z, 1.0f);
    EXPECT_EQ(list.normals, mesh.normals);
    EXPECT_EQ(engine.shadeMode, 0);
}

TEST_F(DisplayListTest, StorageAndSettingsThatForceOneAtATimeDrawing) {
    struct Case {
        const char* what;
        void (*set)(DisplayList&, Mesh&);
    } cases[] = {
        {"chained points", [](DisplayList& l, Mesh& m) {
             DL_FreeVectorArray(&m.points);
             m.Points(3, kDLChainedFloats);
             l.points = m.points;
         }},
        {"chained colours", [](DisplayList& l, Mesh& m) {
             m.colours = DL_NewColourArray(0, kDLColourChained, kDLColourTypeRGBA);
             for (int i = 0; i < 3; ++i) DL_ColourAppendFloats(&m.colours, 1, 0, 0, 1);
             l.colours = m.colours;
         }},
        {"a projection", [](DisplayList& l, Mesh&) {
             const double id[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
             l.SetPlanarProjection(id, 0, 1, 1, 1);
         }},
        {"a seam range", [](DisplayList& l, Mesh&) { l.SetVSeamRange(0, 1); }},
    };
    for (const Case& c : cases) {
        Mesh m;
        m.Points(3);
        m.BeginPolygons();
        m.Polygon({0, 1, 2});
        m.EndPolygons();
        RecordingEngine e;
        DisplayList list(&e, true);
        list.points = m.points, list.polygons = m.polygons;
        c.set(list, m);
        EXPECT_TRUE(list.Draw(8));
        EXPECT_TRUE(e.draws.empty()) << c.what;
        EXPECT_EQ(e.VerticesOf(3).size(), 3u) << c.what;
    }
}

TEST_F(DisplayListTest, AModeOutsideTheTableDrawsNothing) {
    mesh.Points(3);
    DisplayList list(&engine, true);
    list.points = mesh.points;
    engine.cullMode = 2, engine.shadeMode = 3;
    EXPECT_TRUE(list.Draw(10));
    EXPECT_TRUE(list.Draw(0));
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(engine.cullMode, 2);
    EXPECT_EQ(engine.shadeMode, 3);
}

TEST_F(DisplayListTest, CullingAndFilteringTests) {
    mesh.Points(6);
    mesh.BeginPolygons();
    for (int i = 0; i < 6; ++i) mesh.Polygon({i, (i + 1) % 6})->normal[2] = -1.0f;
    mesh.EndPolygons();
    DisplayList list(&engine);
    list.points = mesh.points, list.polygons = mesh.polygons;
    const DLPolygonRecord* line = mesh.polygons->index[0];
    EXPECT_FALSE(list.IsPolygonCulled(line)) << "cull mode 0";
    engine.cullMode = 1;
    EXPECT_FALSE(list.IsPolygonCulled(line)) << "a line is culled only when asked";
    list.cullPointsAndLines = 1;
    EXPECT_TRUE(list.IsPolygonCulled(line));
    list.polygonFilter = 3;
    std::vector<int> kept;
    for (int i = 0; i < 6; ++i)
        if (!list.IsPolygonFiltered(8, mesh.polygons->index[i], i)) kept.push_back(i);
    EXPECT_EQ(kept, (std::vector<int>{0, 3}));
    list.polygonFilter = -1;
    mesh.polygons->index[4]->flags |= kDLPolygonFlagPicked;
    EXPECT_TRUE(list.IsPolygonFiltered(8, mesh.polygons->index[3], 3));
    EXPECT_FALSE(list.IsPolygonFiltered(8, mesh.polygons->index[4], 4));
}

TEST_F(DisplayListTest, ASphericallyMappedSphereSendsNoFaceAcrossTheSeam) {
    TestMesh sphere;
    BuildUVSphere(sphere, 8, 16);
    const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int32_t kind : {kDLSphericalProjection, kDLCylindricalProjection}) {
        RecordingEngine e;
        DisplayList list(&e, true);
        list.points = sphere.points, list.polygons = sphere.polygons;
        if (kind == kDLSphericalProjection)
            list.SetSphericalProjection(identity, 1, 1, 1, 0);
        else
            list.SetCylindricalProjection(identity, 1, 1, 1);
        ASSERT_TRUE(list.Draw(8));
        const auto v = e.VerticesOf(3);
        ASSERT_EQ(v.size() % 3, 0u);
        ASSERT_GT(v.size(), 3u * 16 * 14);
        for (size_t k = 0; k < v.size(); k += 3) {
            const float lo = std::min({v[k].texCoord.x, v[k + 1].texCoord.x, v[k + 2].texCoord.x});
            const float hi = std::max({v[k].texCoord.x, v[k + 1].texCoord.x, v[k + 2].texCoord.x});
            ASSERT_LE(hi - lo, 0.5f) << "kind " << kind << " triangle " << k / 3;
        }
        EXPECT_NE(list.partContainer, nullptr);
    }
}

TEST(DisplayListEmitters, ColoursReachTheEngineAsStoredAndScaled) {
    RecordingEngine engine;
    DLColourArray* colours = DL_NewColourArray(1, 0, kDLColourTypeRGBA);
    DLVectorArray* points = DL_NewVectorArray(1, kDLFloatTriples);
    const double p[3] = {1, 2, 3};
    DL_VectorSet(points, 0, p);
    const float c[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    std::memcpy(DL_ColourData(colours), c, sizeof c);
    engine.Begin(1);
    DL_EmitColouredVertex(&engine, colours, points, nullptr, 0);
    const uint8_t intensity[2] = {255, 0};
    const float white[3] = {1, 1, 1};
    DL_EmitShadedVertex(&engine, intensity, white, points, nullptr, 0);
    DL_EmitShadedVertex(&engine, intensity + 1, white, points, nullptr, 0);
    engine.End();
    const auto& v = engine.primitives[0].vertices;
    EXPECT_EQ(v[0].colour.red, 0.2f);
    EXPECT_EQ(v[0].colour.alpha, 0.8f);
    EXPECT_EQ(v[0].z, 3.0f);
    EXPECT_FLOAT_EQ(v[1].colour.red, 1.0f);
    EXPECT_FLOAT_EQ(v[1].colour.alpha, 1.0f);
    EXPECT_EQ(v[2].colour.green, 0.0f);
    EXPECT_EQ(v[2].colour.alpha, 1.0f);
    DL_FreeColourArray(&colours);
    DL_FreeVectorArray(&points);
}

} // namespace
