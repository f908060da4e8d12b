// The mesh passes: polygon plane, tessellation, welding and the whole preparation.
#include "animator/exchange/translator/ModelPreparation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animator/exchange/glossanlib/FmFact.h"
#include "animator/exchange/glossanlib/FmOBJ.h"
#include "animator/exchange/tests/TestSupport.h"
#include "animator/exchange/translator/MeshWelder.h"
#include "animator/exchange/translator/OVTranslator.h"
#include "animator/exchange/translator/Tesselator.h"

namespace {

const uint8_t kColour[4] = {0, 255, 255, 255};

struct Outline {
    explicit Outline(std::vector<MeshVector> points) {
        records.resize(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            records[i] = {points[i], int32_t(i)};
            refs.push_back(&records[i]);
        }
    }
    std::vector<PolygonVertex> records;
    std::vector<PolygonVertex*> refs;
};

void ExpectVector(MeshVector v, float x, float y, float z, const char* what) {
    EXPECT_EQ(v.x, x) << what;
    EXPECT_EQ(v.y, y) << what;
    EXPECT_EQ(v.z, z) << what;
}

TEST(TranslatePolygon, NormalsAndPlanes) {
    struct Case {
        const char* what;
        std::vector<MeshVector> points;
        MeshVector normal;
        bool plane;
        float distance;
    } cases[] = {
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}, true, 0},
        {"reversed triangle", {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 0, -1}, true, 0},
        {"raised square", {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {0, 0, 1}, true, 1},
        {"first two coincide", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}, true, 0},
        {"collinear", {{0, 0, 0}, {2, 0, 0}, {5, 0, 0}}, {1, 0, 0}, false, 0},
        {"one vertex", {{3, 3, 3}}, {0, 0, 1}, false, 0},
        {"all equal", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 1}, false, 0},
    };
    for (const Case& c : cases) {
        Outline o(c.points);
        TTranslatePolygon p(o.refs);
        ExpectVector(p.normal, c.normal.x, c.normal.y, c.normal.z, c.what);
        EXPECT_EQ(p.hasPlane, c.plane) << c.what;
        if (c.plane) ExpectVector(p.planeNormal, c.normal.x, c.normal.y, c.normal.z, c.what);
        else ExpectVector(p.planeNormal, 0, 0, 0, c.what);   // defined, and no convex corner
        EXPECT_EQ(p.planeDistance, c.distance) << c.what;
    }
}

MeshGroup GroupOf(const std::vector<MeshVector>& points, const std::vector<Glo_IndexList>& polygons) {
    MeshGroup g;
    for (size_t i = 0; i < points.size(); ++i) g.SetCoordinate(int32_t(i), points[i].x, points[i].y, points[i].z);
    for (const Glo_IndexList& p : polygons) g.AddPolygon(p, kColour, 2);
    return g;
}

double Area(const MeshGroup& g, int32_t polygon) {
    Glo_IndexList c;
    g.GetPolygon(polygon, c);
    MeshVector a = g.GetCoordinate(c[0]), b = g.GetCoordinate(c[1]), d = g.GetCoordinate(c[2]);
    MeshVector n = Cross(b - a, d - a);
    return 0.5 * std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
}

TEST(Tesselator, ConvexQuadBecomesTwoTrianglesAfterTheOthers) {
    std::vector<MeshVector> points(14);
    points[10] = {0, 0, 0}, points[11] = {1, 0, 0}, points[12] = {1, 1, 0}, points[13] = {0, 1, 0};
    MeshGroup g = GroupOf(points, {{10, 11, 12, 13}, {0, 1, 2}, {3, 4}});
    GroupTesselator::Result r = GroupTesselator().Tesselate(g, 0);
    EXPECT_EQ(r.kept + r.fanned, 0);
    ASSERT_EQ(g.PolygonCount(), 4);
    Glo_IndexList c;
    g.GetPolygon(0, c);
    EXPECT_EQ(c, (Glo_IndexList{0, 1, 2}));
    g.GetPolygon(2, c);
    EXPECT_EQ(c, (Glo_IndexList{13, 10, 11}));
    g.GetPolygon(3, c);
    EXPECT_EQ(c, (Glo_IndexList{13, 11, 12}));
    ExpectVector(g.GetFacetNormal(2), 0, 0, 1, "first triangle");
    ExpectVector(g.GetFacetNormal(3), 0, 0, 1, "second triangle");
    EXPECT_EQ(g.GetPolygonMaterial(3), 2);
}

TEST(Tesselator, ConcaveOutlinesAreCoveredExactly) {
    struct Case {
        const char* what;
        std::vector<MeshVector> points;
        double area;
    } cases[] = {
        {"L hexagon", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}, 4},
        {"L hexagon clockwise", {{0, 3, 0}, {1, 3, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}, {0, 0, 0}}, 4},
        {"arrow", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}}, 10},
        // The farthest vertex from the first edge lies below it, across the outline's turning: the
        // normal points against the turning direction and the cut runs in the reversed orientation.
        {"notch below the first edge", {{0, 0, 0}, {1, 0, 0}, {1, -5, 0}, {3, -5, 0}, {3, 2, 0}, {0, 2, 0}}, 16},
        {"comb", {{0, 0, 0}, {5, 0, 0}, {5, 3, 0}, {4, 3, 0}, {4, 1, 0}, {3, 1, 0}, {3, 3, 0}, {2, 3, 0}, {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}, 11},
    };
    for (const Case& c : cases) {
        Glo_IndexList all;
        for (size_t i = 0; i < c.points.size(); ++i) all.push_back(int32_t(i));
        MeshGroup g = GroupOf(c.points, {all});
        GroupTesselator::Result r = GroupTesselator().Tesselate(g, 0);
        EXPECT_EQ(r.fanned + r.kept, 0) << c.what;
        ASSERT_EQ(g.PolygonCount(), int32_t(c.points.size()) - 2) << c.what;
        double sum = 0;
        for (int32_t p = 0; p < g.PolygonCount(); ++p) sum += Area(g, p);
        EXPECT_NEAR(sum, c.area, 1e-6) << c.what;
    }
}

TEST(Tesselator, SlightlyBentQuadIsStillCut) {
    MeshGroup g = GroupOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0.1f}, {0, 1, 0}}, {{0, 1, 2, 3}});
    GroupTesselator::Result r = GroupTesselator().Tesselate(g, 0);
    EXPECT_EQ(r.kept, 0);
    EXPECT_EQ(g.PolygonCount(), 2);
}

TEST(Tesselator, OutlinesNoCutCoversAreKeptOrFanned) {
    // Every vertex on one line: no plane, so no ear; four corners stay whole, six become a fan.
    MeshGroup line = GroupOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}, {{0, 1, 2, 3}, {0, 1, 2, 3, 4, 5}});
    GroupTesselator::Result r = GroupTesselator().Tesselate(line, 0);
    EXPECT_EQ(r.kept, 1);
    EXPECT_EQ(r.fanned, 1);
    ASSERT_EQ(line.PolygonCount(), 5);
    EXPECT_EQ(line.CornerCount(0), 4);
    Glo_IndexList c;
    line.GetPolygon(4, c);
    EXPECT_EQ(c, (Glo_IndexList{0, 4, 5}));
}

MeshGroup Cube() {
    return GroupOf({{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
                   {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
}

OV_Translator TranslatorWith(std::vector<MeshGroup> groups) {
    OV_Translator t;
    t.BeginImport();
    for (size_t g = 0; g < groups.size(); ++g) {
        t.SelectGroup(int32_t(g));
        t.GroupAt(int32_t(g)) = groups[g];
    }
    return t;
}

TEST(Preparation, CubeWeldsByTheSmoothingAngle) {
    ImportOptions options;
    OV_Translator t = TranslatorWith({Cube()});
    Exchange_PrepareModel(t, "cube", options);
    MeshGroup& g = t.GroupAt(0);
    EXPECT_EQ(g.VertexCount(), 24);
    ASSERT_EQ(g.PolygonCount(), 12);
    Glo_IndexList c;
    for (int32_t p = 0; p < 12; ++p) {
        g.GetPolygon(p, c);
        const MeshVector f = g.GetFacetNormal(p);
        EXPECT_EQ(std::fabs(f.x) + std::fabs(f.y) + std::fabs(f.z), 1.0f) << p;
        for (int32_t v : c) ExpectVector(g.GetNormal(v), f.x, f.y, f.z, "vertex normal is the face's");
    }

    options.smoothShadingAngle = 90;
    OV_Translator smooth = TranslatorWith({Cube()});
    Exchange_PrepareModel(smooth, "cube", options);
    MeshGroup& s = smooth.GroupAt(0);
    ASSERT_EQ(s.VertexCount(), 8);
    EXPECT_EQ(s.PolygonCount(), 12);
    bool found = false;
    for (int32_t v = 0; v < 8; ++v) {
        MeshVector p = s.GetCoordinate(v);
        if (p.x == -1 && p.y == 1 && p.z == 1) {
            found = true;
            ExpectVector(s.GetNormal(v), -0.5f, 0.5f, 0.5f, "corner normal is the centre of its faces' normals");
        }
    }
    EXPECT_TRUE(found);
}

TEST(Welder, SharedEdgesDuplicatesAndEmptyGroups) {
    ImportOptions options;
    MeshWelder welder;
    MeshGroup pair = GroupOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, {{0, 1, 2}, {3, 4, 5}});
    for (int p = 0; p < 2; ++p) pair.SetFacetNormal(p, 0, 0, 1);
    MeshGroup out;
    ASSERT_TRUE(welder.Weld(pair, out, options, 0));
    EXPECT_EQ(out.VertexCount(), 4);
    for (int v = 0; v < 4; ++v) ExpectVector(out.GetNormal(v), 0, 0, 1, "common normal");

    // Two coincident vertices in a row: the second corner goes, the polygon stays.
    MeshGroup twice = GroupOf({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    twice.SetFacetNormal(0, 0, 0, 1);
    MeshGroup welded;
    ASSERT_TRUE(welder.Weld(twice, welded, options, 0));
    EXPECT_EQ(welded.PolygonCount(), 1);
    EXPECT_EQ(welded.CornerCount(0), 3);

    MeshGroup noPolygons = GroupOf({{1, 2, 3}}, {}), untouched;
    untouched.SetName("mine");
    EXPECT_FALSE(welder.Weld(noPolygons, untouched, options, 0));
    EXPECT_STREQ(untouched.GetName(), "mine");
    MeshGroup noVertices = GroupOf({}, {{}});
    EXPECT_FALSE(welder.Weld(noVertices, untouched, options, 0));
}

TEST(Welder, TextureCoordinatesTravelWithTheCorners) {
    // A flat strip of two quads sharing an edge; the shared edge has one mapping on the left quad
    // and another on the right, so those corners must not weld.
    MeshGroup g = GroupOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}},
                          {{0, 1, 2, 3}, {4, 5, 6, 7}});
    const float u[8] = {0, 1, 1, 0, 0, 1, 1, 0};
    for (int v = 0; v < 8; ++v) g.SetTextureVertex(v, u[v], v == 2 || v == 3 || v == 6 || v == 7 ? 1.0f : 0.0f, 0);
    OV_Translator t = TranslatorWith({g});
    Exchange_PrepareModel(t, "strip", ImportOptions());
    MeshGroup& out = t.GroupAt(0);
    ASSERT_TRUE(out.HasTextureVertices());
    EXPECT_EQ(out.VertexCount(), 8);
    Glo_IndexList c;
    for (int32_t p = 0; p < out.PolygonCount(); ++p) {
        out.GetPolygon(p, c);
        for (int32_t v : c) {
            const MeshVector pos = out.GetCoordinate(v), tex = out.GetTextureVertex(v);
            const bool rightQuad = out.GetCoordinate(c[0]).x + out.GetCoordinate(c[1]).x + out.GetCoordinate(c[2]).x > 3;
            EXPECT_EQ(tex.x, rightQuad ? pos.x - 1 : pos.x) << p;
            EXPECT_EQ(tex.y, pos.y) << p;
        }
    }
    // Without texture coordinates the same strip shares its edge.
    OV_Translator plain = TranslatorWith({GroupOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}},
                                                  {{0, 1, 2, 3}, {4, 5, 6, 7}})});
    Exchange_PrepareModel(plain, "strip", ImportOptions());
    EXPECT_EQ(plain.GroupAt(0).VertexCount(), 6);
}

TEST(Preparation, OptionsMergeSkipAndKeepNormals) {
    auto triangle = [](float x) {
        MeshGroup g = GroupOf({{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}}, {{0, 1, 2}});
        g.SetName(("t" + std::to_string(int(x))).c_str());
        return g;
    };
    ImportOptions merge;
    merge.mergeGroups = true;
    OV_Translator t = TranslatorWith({triangle(0), triangle(10), triangle(20)});
    Exchange_PrepareModel(t, "three", merge);
    ASSERT_EQ(t.GroupCount(), 1);
    ASSERT_EQ(t.GroupAt(0).PolygonCount(), 3);
    Glo_IndexList c;
    const float expectedX[3] = {0, 20, 10};   // group 0, then 2, then 1
    for (int p = 0; p < 3; ++p) {
        t.GroupAt(0).GetPolygon(p, c);
        float lowest = 1e9f;
        for (int32_t v : c) lowest = std::min(lowest, t.GroupAt(0).GetCoordinate(v).x);
        EXPECT_EQ(lowest, expectedX[p]);
    }

    ImportOptions skip;
    skip.skipValidation = true;
    OV_Translator cube = TranslatorWith({Cube()});
    Exchange_PrepareModel(cube, "cube", skip);
    EXPECT_EQ(cube.GroupAt(0).VertexCount(), 8);
    EXPECT_EQ(cube.GroupAt(0).PolygonCount(), 6);
    EXPECT_TRUE(cube.GroupAt(0).HasNormals());

    MeshGroup withNormals = triangle(0);
    for (int v = 0; v < 3; ++v) withNormals.SetNormal(v, 1, 0, 0);
    OV_Translator kept = TranslatorWith({withNormals});
    Exchange_PrepareModel(kept, "kept", skip);
    ExpectVector(kept.GroupAt(0).GetNormal(0), 1, 0, 0, "supplied normal kept");
    skip.recalculateNormals = true;
    OV_Translator recalculated = TranslatorWith({withNormals});
    Exchange_PrepareModel(recalculated, "new", skip);
    ExpectVector(recalculated.GroupAt(0).GetNormal(0), 0, 0, 1, "normal recalculated");
}

TEST(Conversion, FilesThroughTheSafeSave) {
    Glo_Initialize();
    Glo_RegisterImporter(Fm_OBJImporter());
    TempDir dir;
    WriteFile(dir.File("quad.obj"), "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n");
    WriteFile(dir.File("other.txt"), "12 34\n");
    WriteFile(dir.File("quad_fact.fac"), "earlier");
    EXPECT_FALSE(Exchange_TranslateToFact(PathOf(dir.File("other.txt")), PathOf(dir.File("none.fac")), ImportOptions()));
    EXPECT_TRUE(ReadFile(dir.File("none.fac")).empty());
    ASSERT_TRUE(Exchange_TranslateToFact(PathOf(dir.File("quad.obj")), PathOf(dir.File("quad_fact.fac")), ImportOptions()));
    Fm_OBJExporter exporter;
    Exchange_TranslateFromFact(PathOf(dir.File("quad_fact.fac")), PathOf(dir.File("back.obj")), exporter);
    OV_Translator back;
    const std::string text = ReadFile(dir.File("back.obj"));
    ByteReader in(Bytes(text.begin(), text.end()));
    Fm_OBJImporter().Import(back, in.stream);
    MeshGroup& g = back.GroupAt(0);
    EXPECT_EQ(g.PolygonCount(), 2);
    EXPECT_TRUE(g.HasTextureVertices());
    for (int32_t v = 0; v < g.VertexCount(); ++v) {
        EXPECT_EQ(g.GetTextureVertex(v).x, g.GetCoordinate(v).x);
        EXPECT_EQ(g.GetTextureVertex(v).y, g.GetCoordinate(v).y);
    }
    // A failed conversion leaves the earlier file as it was.
    WriteFile(dir.File("broken.obj"), "v 1 2 3\nf 1 2 3\n");
    WriteFile(dir.File("broken_fact.fac"), "earlier");
    EXPECT_ANY_THROW(Exchange_TranslateToFact(PathOf(dir.File("broken.obj")), PathOf(dir.File("broken_fact.fac")), ImportOptions()));
    EXPECT_EQ(ReadFile(dir.File("broken_fact.fac")), "earlier");
    Glo_Terminate();
}

} // namespace
