// The rock and the geodesic spheres of the shape plug-in in the plug-in test host.
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeDriver.h"
#include "plugins/shapes/tests/ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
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
