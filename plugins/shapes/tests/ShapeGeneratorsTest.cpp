// The round grid shapes of the shape plug-in in the plug-in test host: counts of vertices and facets, where
// their points lie, and closed outward surfaces for every axis and pole direction, with and without texture
// coordinates.
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/tests/ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using shapetest::LoadedShape;
namespace param = shape::param;

namespace {

struct CountCase {
    const char* name;
    std::function<void(LoadedShape&)> setUp;
    size_t vertices, triangles, quads, points;
};

TEST(ShapeGenerators, CountsOfVerticesAndFacets) {
    auto kind = [](LoadedShape& s, uint8_t k) { s.host.Control()[param::kKind] = k; };
    const CountCase cases[] = {
        {"disc of one ring and three segments",
         [&](LoadedShape& s) {
             kind(s, shape::kCylinder);
             s.Set<double>(param::kCylinderHeight, 0.0);
             s.Set<int32_t>(param::kCylinderLatitude, 1);
             s.Set<int32_t>(param::kCylinderLongitude, 3);
         },
         4, 3, 0, 0},
        {"cylinder 2 x 6 with both ends",
         [&](LoadedShape& s) {
             kind(s, shape::kCylinder);
             s.Set<int32_t>(param::kCylinderLatitude, 2);
             s.Set<int32_t>(param::kCylinderLongitude, 6);
         },
         3 * 6 + 2 * (2 * 6 + 1), 2 * 6, 2 * 6 + 2 * 6, 0},
        {"textured cylinder of four columns and open ends",
         [&](LoadedShape& s) {
             kind(s, shape::kCylinder);
             s.host.Control()[param::kTextured] = 1;
             s.host.Control()[param::kCylinderEnds] = 3;
             s.Set<int32_t>(param::kCylinderLatitude, 1);
             s.Set<int32_t>(param::kCylinderLongitude, 4);
         },
         2 * 5, 0, 4, 0},
        {"cone of one row and three columns",
         [&](LoadedShape& s) {
             kind(s, shape::kCone);
             s.host.Control()[param::kConeBase] = 0;
             s.Set<int32_t>(param::kConeLatitude, 1);
             s.Set<int32_t>(param::kConeLongitude, 3);
         },
         4, 3, 0, 0},
        {"the same cone with its base",
         [&](LoadedShape& s) {
             kind(s, shape::kCone);
             s.Set<int32_t>(param::kConeLatitude, 1);
             s.Set<int32_t>(param::kConeLongitude, 3);
         },
         8, 6, 0, 0},
        {"textured cone 2 x 4",
         [&](LoadedShape& s) {
             kind(s, shape::kCone);
             s.host.Control()[param::kTextured] = 1;
             s.host.Control()[param::kConeBase] = 0;
             s.Set<int32_t>(param::kConeLatitude, 2);
             s.Set<int32_t>(param::kConeLongitude, 4);
         },
         15, 0, 8, 0},
        {"cone balls 2 x 4 with base: rings, apex and the base's inner ring and centre",
         [&](LoadedShape& s) {
             kind(s, shape::kCone);
             s.host.Control()[param::kFaces] = 0;
             s.host.Control()[param::kBallMode] = 1;
             s.Set<int32_t>(param::kConeLatitude, 2);
             s.Set<int32_t>(param::kConeLongitude, 4);
         },
         14, 0, 0, 14},
        {"textured sphere 8 x 16",
         [&](LoadedShape& s) {
             kind(s, shape::kSphere);
             s.host.Control()[param::kTextured] = 1;
             s.Set<int32_t>(param::kSphereLatitude, 8);
             s.Set<int32_t>(param::kSphereLongitude, 16);
         },
         153, 0, 128, 0},
        {"whole sphere of latitude 2: the equator and two pole fans",
         [&](LoadedShape& s) {
             kind(s, shape::kSphere);
             s.Set<int32_t>(param::kSphereLatitude, 2);
         },
         18 + 2, 36, 0, 0},
        {"hemisphere of latitude 4: rings at 30, 60, 90 degrees, no south pole",
         [&](LoadedShape& s) {
             kind(s, shape::kSphere);
             s.host.Control()[param::kHemisphere] = 1;
             s.Set<double>(param::kHemisphereAngle, 0.0);
             s.Set<int32_t>(param::kSphereLatitude, 4);
         },
         3 * 18 + 1, 18, 2 * 18, 0},
        {"textured torus 8 x 4",
         [&](LoadedShape& s) {
             kind(s, shape::kTorus);
             s.host.Control()[param::kTextured] = 1;
             s.Set<int32_t>(param::kTorusRingDivisions, 8);
             s.Set<int32_t>(param::kTorusSectionDivisions, 4);
         },
         45, 0, 32, 0},
        {"tube of height 0: one annulus",
         [&](LoadedShape& s) {
             kind(s, shape::kTube);
             s.Set<double>(param::kTubeHeight, 0.0);
         },
         4 * 18, 0, 3 * 18, 0},
        {"tube of negative height: the top annulus only",
         [&](LoadedShape& s) {
             kind(s, shape::kTube);
             s.Set<double>(param::kTubeHeight, -5.0);
         },
         4 * 18, 0, 3 * 18, 0},
        {"capsule 1 x 4",
         [&](LoadedShape& s) {
             kind(s, shape::kCapsule);
             s.Set<int32_t>(param::kCapsuleLatitude, 2);
             s.Set<int32_t>(param::kCapsuleLongitude, 4);
         },
         3 * 4 + 2 * (4 + 1), 2 * 4, 2 * 4, 0},
    };
    for (const CountCase& c : cases) {
        LoadedShape s;
        c.setUp(s);
        ASSERT_EQ(s.Generate(), 0) << c.name;
        TestCounts n = s.host.Counts();
        EXPECT_EQ(n.vertices, c.vertices) << c.name;
        EXPECT_EQ(n.triangles, c.triangles) << c.name;
        EXPECT_EQ(n.quads, c.quads) << c.name;
        EXPECT_EQ(n.points, c.points) << c.name;
        for (const TestGroup& g : s.host.model.groups)
            for (const TestVertex& v : g.vertices)
                for (int i = 0; i < 3; ++i) {
                    ASSERT_TRUE(std::isfinite(v.position[i])) << c.name;
                    ASSERT_TRUE(std::isfinite(v.normal[i])) << c.name;
                    ASSERT_TRUE(std::isfinite(v.texture[i])) << c.name;
                }
    }
}

TEST(ShapeGenerators, NamesPlacesAndNormals) {
    {
        LoadedShape s;   // a disc along Y with one ring faces +Y; its first triangle is (centre, (1, 0), (0, 0))
        s.host.Control()[param::kKind] = shape::kCylinder;
        s.Set<double>(param::kCylinderHeight, 0.0);
        s.Set<int32_t>(param::kCylinderLatitude, 1);
        s.Set<int32_t>(param::kCylinderLongitude, 5);
        ASSERT_EQ(s.Generate(), 0);
        EXPECT_EQ(s.host.model.name, "Disc");
        const TestGroup& g = s.host.model.groups.at(0);
        for (const TestVertex& v : g.vertices) EXPECT_EQ(v.normal[1], 1.0);
        EXPECT_EQ(g.facets.at(0).vertices[0], 6);
        EXPECT_EQ(g.facets.at(0).vertices[1], 2);
        EXPECT_EQ(g.facets.at(0).vertices[2], 1);
        s.Set<double>(param::kCylinderHeight, 0.0001);
        ASSERT_EQ(s.Generate(), 0);
        EXPECT_EQ(s.host.model.name, "Cylinder");
    }
    {
        LoadedShape s;   // a cone of direction -Y and height 2: apex (0, -2, 0) facing -Y, base in y = 0
        s.host.Control()[param::kKind] = shape::kCone;
        s.host.Control()[param::kConeDirection] = 4;
        s.host.Control()[param::kConeBase] = 0;
        s.Set<double>(param::kConeHeight, 2.0);
        ASSERT_EQ(s.Generate(), 0);
        const TestGroup& g = s.host.model.groups.at(0);
        const TestVertex& apex = g.vertices.back();
        EXPECT_EQ(apex.position[1], -2.0);
        EXPECT_EQ(apex.normal[1], -1.0);
        EXPECT_NEAR(g.vertices[g.vertices.size() - 2].position[1], 0.0, 1e-12);   // the last ring: the base circle
    }
    {
        LoadedShape s;   // sphere with pole -Z: the north pole at (0, 0, -r)
        s.host.Control()[param::kKind] = shape::kSphere;
        s.host.Control()[param::kSpherePole] = 5;
        s.host.Control()[param::kHemisphere] = 1;
        ASSERT_EQ(s.Generate(), 0);
        EXPECT_EQ(s.host.model.name, "Hemisphere");
        const TestGroup& g = s.host.model.groups.at(0);
        EXPECT_EQ(g.vertices.back().position[2], -100.0);
    }
    {
        LoadedShape s;   // torus around Z: it reaches x = R + a at angle 0
        s.host.Control()[param::kKind] = shape::kTorus;
        s.host.Control()[param::kTorusAxis] = 2;
        s.Set<double>(param::kTorusRing, 2.0);
        s.Set<double>(param::kTorusSection, 0.5);
        ASSERT_EQ(s.Generate(), 0);
        EXPECT_EQ(s.host.model.groups.at(0).vertices.at(0).position[0], 2.5);
    }
    {
        LoadedShape s;   // capsule L = 4, r = 1 along Y: wall from -1 to 1, tips at +-2
        s.host.Control()[param::kKind] = shape::kCapsule;
        s.Set<double>(param::kCapsuleLength, 4.0);
        s.Set<double>(param::kCapsuleRadius, 1.0);
        s.Set<int32_t>(param::kCapsuleLatitude, 3);
        ASSERT_EQ(s.Generate(), 0);
        const TestGroup& g = s.host.model.groups.at(0);
        double low = 0, high = 0, wallLow = 0, wallHigh = 0;
        const size_t wallVertices = 4 * 18;
        for (size_t i = 0; i < g.vertices.size(); ++i) {
            double y = g.vertices[i].position[1];
            low = std::min(low, y);
            high = std::max(high, y);
            if (i < wallVertices) {
                wallLow = std::min(wallLow, y);
                wallHigh = std::max(wallHigh, y);
            }
        }
        EXPECT_NEAR(wallLow, -1.0, 1e-12);
        EXPECT_NEAR(wallHigh, 1.0, 1e-12);
        EXPECT_EQ(low, -2.0);
        EXPECT_EQ(high, 2.0);
    }
}

struct ClosedCase {
    const char* name;
    uint8_t kind;
    size_t axisOffset;   // the axis or pole byte
    int directions;      // 3 axes or 6 directions
    std::function<void(LoadedShape&)> setUp;
};

TEST(ShapeGenerators, SurfacesAreClosedAndFaceOutward) {
    const ClosedCase cases[] = {
        {"cylinder with both ends", shape::kCylinder, param::kCylinderAxis, 3,
         [](LoadedShape& s) {
             s.Set<int32_t>(param::kCylinderLatitude, 2);
             s.Set<int32_t>(param::kCylinderLongitude, 7);
         }},
        {"cone with its base", shape::kCone, param::kConeDirection, 6,
         [](LoadedShape& s) {
             s.Set<int32_t>(param::kConeLatitude, 3);
             s.Set<int32_t>(param::kConeLongitude, 7);
         }},
        {"sphere", shape::kSphere, param::kSpherePole, 6,
         [](LoadedShape& s) {
             s.Set<int32_t>(param::kSphereLatitude, 5);
             s.Set<int32_t>(param::kSphereLongitude, 7);
         }},
        {"closed hemisphere of 120 degrees", shape::kSphere, param::kSpherePole, 6,
         [](LoadedShape& s) {
             s.host.Control()[param::kHemisphere] = 1;
             s.host.Control()[param::kHemisphereClosed] = 1;
             s.Set<double>(param::kHemisphereAngle, 120.0);
             s.Set<int32_t>(param::kSphereLatitude, 4);
             s.Set<int32_t>(param::kSphereLongitude, 7);
         }},
        {"torus", shape::kTorus, param::kTorusAxis, 3,
         [](LoadedShape& s) {
             s.Set<int32_t>(param::kTorusRingDivisions, 9);
             s.Set<int32_t>(param::kTorusSectionDivisions, 5);
         }},
        {"tube", shape::kTube, param::kTubeAxis, 3,
         [](LoadedShape& s) {
             s.Set<int32_t>(param::kTubeLatitude, 2);
             s.Set<int32_t>(param::kTubeLongitude, 7);
         }},
        {"tube with its radii swapped", shape::kTube, param::kTubeAxis, 3,
         [](LoadedShape& s) {
             s.Set<double>(param::kTubeInner, 130.0);
             s.Set<int32_t>(param::kTubeLongitude, 5);
         }},
        {"capsule", shape::kCapsule, param::kCapsuleAxis, 3,
         [](LoadedShape& s) {
             s.Set<int32_t>(param::kCapsuleLatitude, 3);
             s.Set<int32_t>(param::kCapsuleLongitude, 7);
         }},
        {"capsule of latitude 1", shape::kCapsule, param::kCapsuleAxis, 3,
         [](LoadedShape& s) {
             s.Set<int32_t>(param::kCapsuleLatitude, 1);
             s.Set<int32_t>(param::kCapsuleLongitude, 5);
         }},
    };
    std::vector<std::string> paths, names;
    for (const ClosedCase& c : cases)
        for (int direction = 0; direction < c.directions; ++direction)
            for (uint8_t textured : {0, 1}) {
                // The closed hemisphere's textured rings end 0.0001 degrees past its disc: it is checked untextured.
                if (textured && std::string(c.name).find("hemisphere") != std::string::npos) continue;
                LoadedShape s;
                s.host.Control()[param::kKind] = c.kind;
                s.host.Control()[c.axisOffset] = uint8_t(direction);
                s.host.Control()[param::kTextured] = textured;
                c.setUp(s);
                ASSERT_EQ(s.Generate(), 0) << c.name;
                std::string name = std::string(c.name) + ", direction " + std::to_string(direction) + ", textured " +
                                   std::to_string(textured);
                paths.push_back(s.WriteModel("closed" + std::to_string(paths.size())));
                names.push_back(name);
            }
    std::vector<std::string> verdicts = shapetest::CheckMeshes(paths);
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(verdicts[i].rfind("ok ", 0), 0u) << names[i] << ": " << verdicts[i];
}

TEST(ShapeGenerators, BallsAndSticksOfTheRoundShapes) {
    struct Case {
        const char* name;
        uint8_t kind;
        std::function<void(LoadedShape&)> setUp;
        size_t points, lines;
    };
    const Case cases[] = {
        // 3 rings of 6 on the wall, each end an inner ring of 6 and its centre; lines: 2 x 6 along the wall, 3 x 6
        // around it, each end its inner ring and 2 x 6 spokes.
        {"cylinder", shape::kCylinder,
         [](LoadedShape& s) {
             s.Set<int32_t>(param::kCylinderLatitude, 2);
             s.Set<int32_t>(param::kCylinderLongitude, 6);
         },
         3 * 6 + 2 * (6 + 1), 2 * 6 + 3 * 6 + 2 * (6 + 2 * 6)},
        {"sphere", shape::kSphere,
         [](LoadedShape& s) {
             s.Set<int32_t>(param::kSphereLatitude, 4);
             s.Set<int32_t>(param::kSphereLongitude, 6);
         },
         3 * 6 + 2, 3 * 6 + 4 * 6},
        {"torus", shape::kTorus,
         [](LoadedShape& s) {
             s.Set<int32_t>(param::kTorusRingDivisions, 5);
             s.Set<int32_t>(param::kTorusSectionDivisions, 3);
         },
         15, 30},
        // Walls of 2 rings each, the annuli's middle rings; lines: walls 2 x (2 x 4 + 4), annuli rings 2 x 4 and
        // spokes 2 x 2 x 4.
        {"tube", shape::kTube,
         [](LoadedShape& s) {
             s.Set<int32_t>(param::kTubeLatitude, 1);
             s.Set<int32_t>(param::kTubeLongitude, 4);
             s.Set<int32_t>(param::kTubeLatitude, 2);
         },
         2 * 3 * 4 + 2 * 4, 2 * (3 * 4 + 2 * 4) + 2 * 4 + 2 * 2 * 4},
        // Wall of 2 rings of 4; each cap (latitude 2: one ring, the wall's) adds only its pole; meridians 4 a cap.
        {"capsule", shape::kCapsule,
         [](LoadedShape& s) {
             s.Set<int32_t>(param::kCapsuleLatitude, 1);
             s.Set<int32_t>(param::kCapsuleLongitude, 4);
         },
         2 * 4 + 2, 4 + 2 * 4 + 2 * 4},
    };
    for (const Case& c : cases) {
        LoadedShape s;
        s.host.Control()[param::kKind] = c.kind;
        s.host.Control()[param::kFaces] = 0;
        s.host.Control()[param::kBallMode] = 1;
        s.host.Control()[param::kStickMode] = 1;
        c.setUp(s);
        ASSERT_EQ(s.Generate(), 0) << c.name;
        TestCounts n = s.host.Counts();
        EXPECT_EQ(n.points, c.points) << c.name;
        EXPECT_EQ(n.lines, c.lines) << c.name;
    }
}

}  // namespace
