// The uniform polyhedra of the shape plug-in: the text reader on its own, and kind 11 in the plug-in test host
// with the plug-in's resource file in the host's home folder.
#include "plugins/shapes/Polyhedron.h"
#include "plugins/shapes/tests/ShapeTestSupport.h"

#include "framework/plugin_api/ApiSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using shapetest::LoadedShape;
namespace param = shape::param;
using shape::Point3;

namespace {

struct ReadBack {
    std::vector<std::pair<Point3, Point3>> sticks;
    std::vector<Point3> balls;
    std::vector<std::array<Point3, 3>> triangles;
};

ReadBack Read(const std::string& text, bool sticks, bool balls, bool faces) {
    ReadBack r;
    shape::PolyhedronSink sink;
    if (sticks) sink.stick = [&](Point3 a, Point3 b) { r.sticks.push_back({a, b}); };
    if (balls) sink.ball = [&](Point3 p) { r.balls.push_back(p); };
    if (faces) sink.triangle = [&](Point3 a, Point3 b, Point3 c) { r.triangles.push_back({a, b, c}); };
    // A copy without a terminator, exactly the text's size, so a read past it is caught.
    std::vector<char> bytes(text.begin(), text.end());
    shape::ReadPolyhedronText(bytes.data(), bytes.size(), sink);
    return r;
}

const std::string kSolid =
    "#declare STICKS=union{\r"
    "cylinder{<1, 0, 0>,<0, 1, 0>, r}\r"
    "cylinder{<0, 1, 0>,<0, 0, 1>, r}\r"
    "}\r"
    "#declare BALLS = union{\r"
    "sphere{<1, 0, 0>, rb}\r"
    "sphere{<0, -2.5, 0>, rb}\r"
    "}\r"
    "#declare FACES = union{\r"
    "triangle{<1, 0, 0>,<0, 1, 0>,<0, 0, 1>}\r"
    "triangle{<0, 0, 1>,<0, 1, 0>,<1, 0, 0>}\r"
    "}\r";

// The resource file in a folder of its own, registered as the host's home folder for the test's life.
struct HomeWithResources {
    std::filesystem::path folder;
    FS_Path path;
    explicit HomeWithResources(bool withFile) {
        folder = std::filesystem::temp_directory_path() / ("shapepoly-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (withFile) std::filesystem::copy_file(SHAPE_RESOURCES, folder / "Morvel Shape OVT.rsc");
        FS_SetFromNativePath(path, (folder.string() + "/").c_str());
        Api_SetHomeDirectoryRef(&path);
    }
    ~HomeWithResources() {
        Api_SetHomeDirectoryRef(nullptr);
        std::filesystem::remove_all(folder);
    }
};

}  // namespace

TEST(PolyhedronText, ReadsTheSectionsAskedForWithTheTextsVertexOrder) {
    ReadBack all = Read(kSolid, true, true, true);
    ASSERT_EQ(all.sticks.size(), 2u);
    EXPECT_EQ(all.sticks[1].second.z, 1.0);
    ASSERT_EQ(all.balls.size(), 2u);
    EXPECT_EQ(all.balls[1].y, -2.5);
    ASSERT_EQ(all.triangles.size(), 2u);
    EXPECT_EQ(all.triangles[1][0].z, 1.0);   // the clockwise triangle keeps its order

    // Faces alone: the header line is found wherever it is.
    ReadBack faces = Read(kSolid, false, false, true);
    EXPECT_TRUE(faces.sticks.empty() && faces.balls.empty());
    EXPECT_EQ(faces.triangles.size(), 2u);
}

TEST(PolyhedronText, TruncatedOrMalformedTextsEndCleanly) {
    // Every prefix of the text: no read past it, and never more entries than the whole text has.
    for (size_t n = 0; n <= kSolid.size(); ++n) {
        ReadBack r = Read(kSolid.substr(0, n), true, true, true);
        EXPECT_LE(r.sticks.size(), 2u);
        EXPECT_LE(r.balls.size(), 2u);
        EXPECT_LE(r.triangles.size(), 2u);
    }
    // A missing header: that section and the following ones add nothing.
    std::string noBalls = kSolid;
    noBalls.replace(noBalls.find("BALLS"), 5, "BALLZ");
    ReadBack r = Read(noBalls, true, true, true);
    EXPECT_EQ(r.sticks.size(), 2u);
    EXPECT_TRUE(r.balls.empty() && r.triangles.empty());
    // An entry whose numbers run into the line end ends the section.
    ReadBack bad = Read("#declare STICKS=union{\rcylinder{<1, 0, 0\r}\r", true, false, false);
    EXPECT_TRUE(bad.sticks.empty());
}

TEST(PolyhedronShape, FacesOnlyEmitTheTextsTrianglesScaled) {
    HomeWithResources home(true);
    LoadedShape s;
    s.host.Control()[param::kKind] = shape::kPolyhedron;
    s.host.Control()[param::kStickMode] = 0;
    s.host.Control()[param::kBallMode] = 0;
    s.host.Control()[param::kFaces] = 1;
    s.Set<double>(param::kPolyhedronScale, 2.0);
    struct Case {
        uint8_t solid;
        size_t triangles;
    } cases[] = {{0, 4}, {1, 12}, {3, 36}, {6, 56}};
    for (const Case& c : cases) {
        s.host.Control()[param::kPolyhedronNumber] = c.solid;
        ASSERT_EQ(s.Generate(), 0) << int(c.solid);
        EXPECT_EQ(s.host.Counts().triangles, c.triangles) << int(c.solid);
        EXPECT_EQ(s.host.Counts().vertices, 3 * c.triangles) << int(c.solid);
        EXPECT_EQ(s.host.LiveAllocations(), 0u);   // the text's block was given back
        for (const TestVertex& v : s.host.model.groups.back().vertices) {
            const double* p = v.position;
            EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 2.0, 1e-5);
        }
        bool closed = false;
        std::string verdict = s.Check(closed, "poly" + std::to_string(c.solid));
        EXPECT_TRUE(closed) << verdict;
    }
    // A solid with no text builds nothing and answers 0.
    s.host.Control()[param::kPolyhedronNumber] = 255;
    EXPECT_EQ(s.Generate(), 0);
    EXPECT_EQ(s.host.Counts().vertices, 0u);
}

TEST(PolyhedronShape, BallsAndSticksFollowTheTextAndAMissingFileAnswers6) {
    {
        HomeWithResources home(true);
        LoadedShape s;
        s.host.Control()[param::kKind] = shape::kPolyhedron;
        s.host.Control()[param::kPolyhedronNumber] = 0;   // tetrahedron: 6 edges, 4 vertices
        s.host.Control()[param::kStickMode] = 1;
        s.host.Control()[param::kBallMode] = 1;
        s.host.Control()[param::kFaces] = 0;
        s.Set<double>(param::kPolyhedronScale, 1.0);
        ASSERT_EQ(s.Generate(), 0);
        EXPECT_EQ(s.host.Counts().lines, 6u);
        EXPECT_EQ(s.host.Counts().points, 4u);
        // Refused memory: nothing built, still 0.
        s.host.memoryLimit = 0;
        EXPECT_EQ(s.Generate(), 0);
        EXPECT_EQ(s.host.Counts().vertices, 0u);
    }
    HomeWithResources empty(false);
    LoadedShape s;
    s.host.Control()[param::kKind] = shape::kPolyhedron;
    EXPECT_EQ(s.Generate(), 6);
    EXPECT_EQ(s.host.Count(PlugCode("MMAL")), 0);
}
