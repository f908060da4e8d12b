// The rock and the geodesic spheres of the shape plug-in in the plug-in test host.
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeDriver.h"
#include "plugins/shapes/tests/ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

using shapetest::LoadedShape;
namespace param = shape::param;

namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void MakeRock(LoadedShape& s, int32_t detail, int32_t seed) {
    s.host.Control()[param::kKind] = shape::kRock;
    s.Set<int32_t>(param::kRockDetail, detail);
    s.Set<int32_t>(param::kRockSeed, seed);
}

TEST(ShapeRock, TableSizeAndProbeStep) {
    EXPECT_EQ(shape::RockTableSize(1), 78);
    EXPECT_EQ(shape::RockProbeStep(78), 49u);
    EXPECT_EQ(shape::RockTableSize(10), int64_t(1024) * 13 * 1025);   // beyond what 32-bit products would hold safely
}

TEST(ShapeRock, DetailOneHasEightyFacetsWithItsCornersOnTheRadius) {
    LoadedShape s;
    MakeRock(s, 1, 1234567);
    ASSERT_EQ(s.Generate(), 0);
    EXPECT_EQ(s.host.model.name, "Rock");
    TestCounts n = s.host.Counts();
    EXPECT_EQ(n.triangles, 80u);
    EXPECT_EQ(n.vertices, 240u);
    int onRadius = 0;
    for (const TestVertex& v : s.host.model.groups.at(0).vertices) {
        double r = std::sqrt(v.position[0] * v.position[0] + v.position[1] * v.position[1] + v.position[2] * v.position[2]);
        if (std::fabs(r - 100.0) < 1e-12) ++onRadius;
    }
    EXPECT_EQ(onRadius, 60);   // the 20 starting triangles' corners; the 180 midpoint corners were moved
    EXPECT_EQ(s.host.LargestAllocation(), 78 * 24);
    EXPECT_EQ(s.host.LiveAllocations(), 0u);
}

TEST(ShapeRock, OneSeedGivesTheSameRockAndTheSurfaceIsClosed) {
    std::string first, second;
    for (std::string* out : {&first, &second}) {
        LoadedShape s;
        MakeRock(s, 3, 42);
        ASSERT_EQ(s.Generate(), 0);
        std::string path = s.WriteModel("rock");
        *out = FileBytes(path);
        std::remove(path.c_str());
    }
    EXPECT_EQ(first, second);
    EXPECT_GT(first.size(), 1000u);
    LoadedShape other;
    MakeRock(other, 3, 43);
    ASSERT_EQ(other.Generate(), 0);
    std::string path = other.WriteModel("rock43");
    EXPECT_NE(FileBytes(path), first);
    std::remove(path.c_str());
    // One level of midpoints is shared by both neighbours of every edge: the surface is closed. (Deeper levels
    // leave the pole flag behind, and the edges that meet at a pole are split differently on their two sides.)
    LoadedShape closed;
    MakeRock(closed, 1, 43);
    ASSERT_EQ(closed.Generate(), 0);
    std::vector<std::string> verdict = shapetest::CheckMeshes({closed.WriteModel("rock1")});
    EXPECT_EQ(verdict[0].rfind("ok ", 0), 0u) << verdict[0];
}

TEST(ShapeRock, RefusedScratchMemoryBuildsNothing) {
    LoadedShape s;
    MakeRock(s, 2, 1);
    s.host.Fail(PlugCode("MMAL"), 0, 1);
    EXPECT_EQ(s.Generate(), 0);
    EXPECT_EQ(s.host.Counts().vertices, 0u);
    EXPECT_EQ(s.host.Count(PlugCode("MMAL")), 1);
}

struct GeodesicCase {
    const char* name;
    uint8_t solid, klass, buckyball, whole;
    int32_t frequency;
    size_t facets, sticks, balls;
};

TEST(ShapeGeodesic, CountsOfFacetsSticksAndBalls) {
    const GeodesicCase cases[] = {
        {"icosahedron 1", 1, 1, 0, 1, 1, 20, 30, 12},
        {"octahedron 1", 2, 1, 0, 1, 1, 8, 12, 6},
        {"tetrahedron 1", 3, 1, 0, 1, 1, 4, 6, 4},
        {"icosahedron 2", 1, 1, 0, 1, 2, 80, 120, 42},
        {"icosahedron 2, first patch only", 1, 1, 0, 0, 2, 4, 9, 6},
        {"buckyball 3", 1, 1, 1, 1, 3, 0, 90, 60},
        {"buckyball 6", 1, 1, 1, 1, 6, 0, 360, 240},
        {"icosahedron class 2, 2", 1, 2, 0, 1, 2, 60, 90, 32},
        {"tetrahedron class 2, 2", 3, 2, 0, 1, 2, 12, 18, 8},
        {"octahedron class 2, 2", 2, 2, 0, 1, 2, 40, 36, 14},
        {"tetrahedron 3", 3, 1, 0, 1, 3, 36, 54, 20},
        {"tetrahedron 4", 3, 1, 0, 1, 4, 64, 96, 34},
    };
    for (const GeodesicCase& c : cases) {
        LoadedShape s;
        uint8_t* p = s.host.Control();
        p[param::kKind] = shape::kGeodesic;
        p[param::kGeodesicSolid] = c.solid;
        p[param::kGeodesicClass] = c.klass;
        p[param::kBuckyball] = c.buckyball;
        p[param::kGeodesicWhole] = c.whole;
        p[param::kFaces] = c.buckyball ? 0 : 1;
        p[param::kStickMode] = 1;
        p[param::kBallMode] = 1;
        s.Set<int32_t>(param::kGeodesicFrequency, c.frequency);
        ASSERT_EQ(s.Generate(), 0) << c.name;
        EXPECT_EQ(s.host.model.name, "Geodesic");
        TestCounts n = s.host.Counts();
        EXPECT_EQ(n.triangles, c.facets) << c.name;
        EXPECT_EQ(n.lines, c.sticks) << c.name;
        EXPECT_EQ(n.points, c.balls) << c.name;
        EXPECT_EQ(s.host.LiveAllocations(), 0u) << c.name;
    }
}

TEST(ShapeGeodesic, SpheresAreClosedAndOnTheirRadius) {
    std::vector<std::string> paths;
    for (uint8_t solid : {1, 2, 3}) {
        LoadedShape s;
        s.host.Control()[param::kKind] = shape::kGeodesic;
        s.host.Control()[param::kGeodesicSolid] = solid;
        s.Set<int32_t>(param::kGeodesicFrequency, 3);
        ASSERT_EQ(s.Generate(), 0);
        for (const TestVertex& v : s.host.model.groups.at(0).vertices)
            EXPECT_NEAR(std::hypot(v.position[0], v.position[1], v.position[2]), 100.0, 1e-9);
        paths.push_back(s.WriteModel("geodesic" + std::to_string(solid)));
    }
    std::vector<std::string> verdicts = shapetest::CheckMeshes(paths);
    for (const std::string& v : verdicts) EXPECT_EQ(v.rfind("ok ", 0), 0u) << v;
}

TEST(ShapeGeodesic, EccentricityFlattensThePoles) {
    LoadedShape s;
    s.host.Control()[param::kKind] = shape::kGeodesic;
    s.host.Control()[param::kGeodesicSolid] = 2;   // the octahedron has points at the poles and on the equator
    s.host.Control()[param::kFaces] = 0;
    s.host.Control()[param::kBallMode] = 1;
    s.Set<int32_t>(param::kGeodesicFrequency, 1);
    s.Set<double>(param::kGeodesicEccentricity, 0.5);
    ASSERT_EQ(s.Generate(), 0);
    int poles = 0, equator = 0;
    for (const TestVertex& v : s.host.model.groups.at(0).vertices) {
        double r = std::hypot(v.position[0], v.position[1], v.position[2]);
        if (std::fabs(v.position[2]) > 1.0) {
            EXPECT_NEAR(r, 50.0, 1e-9);
            ++poles;
        } else {
            EXPECT_NEAR(r, 100.0, 1e-9);
            ++equator;
        }
    }
    EXPECT_EQ(poles, 2);
    EXPECT_EQ(equator, 4);
}

}  // namespace

// --- The teapot ---------------------------------------------------------------------------------------------

namespace {

void MakeTeapot(LoadedShape& s, int32_t detail, double scale, bool textured) {
    s.host.Control()[param::kKind] = shape::kTeapot;
    s.Set<int32_t>(param::kTeapotDetail, detail);
    s.Set<double>(param::kTeapotScale, scale);
    s.host.Control()[param::kTextured] = textured ? 1 : 0;
    s.host.Control()[param::kFaces] = 0;   // the teapot is built whatever the form switches say
}

const TestVertex* VertexAt(const TestGroup& group, double x, double y, double z) {
    for (const TestVertex& v : group.vertices)
        if (std::fabs(v.position[0] - x) < 1e-5 && std::fabs(v.position[1] - y) < 1e-5 && std::fabs(v.position[2] - z) < 1e-5)
            return &v;
    return nullptr;
}

}  // namespace

TEST(ShapeTeapot, QuadCountsDistinctVerticesAndProgress) {
    struct Case {
        int32_t detail;
        size_t quads;
    };
    for (const Case& c : {Case{2, 32}, Case{3, 128}, Case{10, 2592}}) {
        LoadedShape s;
        MakeTeapot(s, c.detail, 1.0, false);
        ASSERT_EQ(s.Generate(), 0) << c.detail;
        EXPECT_EQ(s.host.model.name, "Teapot");
        TestCounts n = s.host.Counts();
        EXPECT_EQ(n.quads, c.quads) << c.detail;
        EXPECT_EQ(n.triangles + n.points + n.lines, 0u);
        // Every position is sent once: no two vertices of the group are at the same place.
        const TestGroup& group = s.host.model.groups.at(0);
        std::set<std::array<double, 3>> places;
        for (const TestVertex& v : group.vertices) places.insert({v.position[0], v.position[1], v.position[2]});
        EXPECT_EQ(places.size(), group.vertices.size()) << c.detail;
        EXPECT_EQ(s.host.progressTitle, "Point");
        ASSERT_FALSE(s.host.progress.empty());
        EXPECT_EQ(s.host.progress.front(), 0);
        EXPECT_EQ(s.host.progress.back(), 32 * c.detail * c.detail);
        EXPECT_EQ(s.host.LiveAllocations(), 0u);
    }
}

TEST(ShapeTeapot, PlacementScaleSharedPolesAndTextureValues) {
    LoadedShape one, two;
    MakeTeapot(one, 6, 1.0, false);
    MakeTeapot(two, 6, 2.0, false);
    ASSERT_EQ(one.Generate(), 0);
    ASSERT_EQ(two.Generate(), 0);
    const TestGroup& a = one.host.model.groups.at(0);
    const TestGroup& b = two.host.model.groups.at(0);
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(b.vertices[i].position[k], 2.0 * a.vertices[i].position[k]);
            low[k] = std::min(low[k], a.vertices[i].position[k]);
            high[k] = std::max(high[k], a.vertices[i].position[k]);
        }
        // Untextured, a vertex's texture values are its own x and y.
        EXPECT_EQ(a.vertices[i].texture[0], a.vertices[i].position[0]);
        EXPECT_EQ(a.vertices[i].texture[1], a.vertices[i].position[1]);
    }
    // Spout along +X (its tip at 3.525 x 0.9 or so), handle along -X (3.0), the lid's knob on top along +Y.
    EXPECT_GT(high[0], 3.2);
    EXPECT_NEAR(low[0], -3.0, 0.05);
    EXPECT_NEAR(high[1], 3.15, 1e-6);
    EXPECT_NEAR(low[1], 0.0, 1e-6);
    // The knob's top and the bottom's centre are single vertices where many quads meet, their normals the
    // average of all of them: straight up or down.
    for (double y : {3.15, 0.0}) {
        const TestVertex* pole = VertexAt(a, 0.0, y, 0.0);
        ASSERT_NE(pole, nullptr) << y;
        EXPECT_NEAR(std::fabs(pole->normal[1]), 1.0, 1e-6) << y;
        int around = 0;
        const int32_t number = int32_t(pole - a.vertices.data()) + 1;
        for (const TestFacet& f : a.facets)
            for (int k = 0; k < f.count; ++k) around += f.vertices[k] == number ? 1 : 0;
        EXPECT_GE(around, 4 * 5) << y;   // four patches, five quads of each touch the pole at detail 6
    }

    // Textured: the first point of the first patch carries (0, 1); every value lies in the unit square.
    LoadedShape textured;
    MakeTeapot(textured, 6, 1.0, true);
    ASSERT_EQ(textured.Generate(), 0);
    const TestGroup& t = textured.host.model.groups.at(0);
    const TestVertex* first = VertexAt(t, 1.4, 2.4, 0.0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->texture[0], 0.0);
    EXPECT_EQ(first->texture[1], 1.0);
    for (const TestVertex& v : t.vertices) {
        EXPECT_GE(v.texture[0], 0.0);
        EXPECT_LE(v.texture[0], 1.0);
        EXPECT_GE(v.texture[1], 0.0);
        EXPECT_LE(v.texture[1], 1.0);
    }
}

TEST(ShapeTeapot, RefusedMemoryOrACancelBuildsNothingAndFreesEverything) {
    // The 4th allocation is the smoothing mesh's quads; a cancel answers the second progress report.
    struct Case {
        uint32_t code;
        int nth;
        int32_t answer;
    };
    for (const Case& c : {Case{PlugCode("MMAL"), 1, 1}, Case{PlugCode("MMAL"), 4, 1}, Case{PlugCode("MMAL"), 6, 1},
                          Case{PlugCode("STAT"), 2, 4}}) {
        LoadedShape s;
        MakeTeapot(s, 5, 1.0, false);
        s.host.Fail(c.code, c.nth, c.answer);
        EXPECT_EQ(s.Generate(), 0);
        EXPECT_EQ(s.host.Counts().quads, 0u) << PlugCodeText(c.code) << c.nth;
        EXPECT_EQ(s.host.Counts().vertices, 0u) << PlugCodeText(c.code) << c.nth;
        EXPECT_EQ(s.host.LiveAllocations(), 0u) << PlugCodeText(c.code) << c.nth;
    }
}
