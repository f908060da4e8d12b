// The shape plug-in run in the plug-in test host: its selectors, records and blocks, the host requests it makes,
// and the plane and cube it builds.
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/tests/ShapeTestSupport.h"
#include "plugins/testhost/PlugTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using shapetest::LoadedShape;
namespace param = shape::param;

namespace {

TEST(ShapeEntry, InitOnEmptyBlocksAsksForTheDefaultSizesAndWritesTheDefaults) {
    PlugTestHost host;
    ASSERT_TRUE(host.Load(SHAPE_PLUGIN));
    EXPECT_EQ(host.Send(PlugCode("INIT")), 0);
    EXPECT_EQ(host.LogText(), "ALOC");
    EXPECT_EQ(host.ControlSize(), 688);
    EXPECT_EQ(host.WorkSize(), 2560);   // 792 + 4 x 442: a plane of 20 render divisions
    const uint8_t* p = host.Control();
    EXPECT_EQ(shape::Field<uint32_t>(p, 0), PlugCode("SHP2"));
    EXPECT_EQ(shape::Field<int32_t>(p, param::kVertexCapacity), 442);
    EXPECT_EQ(p[param::kFaces], 1);
    EXPECT_EQ(p[param::kStickMode], 0);
    EXPECT_EQ(p[param::kBallMode], 0);
    const uint8_t colours[] = {255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255};
    EXPECT_EQ(std::memcmp(p + param::kStickColour, colours, sizeof colours), 0);
    double point[16];
    std::memcpy(point, host.Work(), sizeof point);
    EXPECT_EQ(point[0], 1.0);
    EXPECT_EQ(point[1], 0.0);
    EXPECT_EQ(point[15], 1.0);
}

TEST(ShapeEntry, SelectorAnswersAndRecords) {
    LoadedShape s;
    PlugTestHost& host = s.host;
    // INFO: a short record is refused untouched; a full one is filled.
    std::vector<uint8_t> shortInfo(sizeof(PluginInformationRec) - 1, 0xAB);
    EXPECT_EQ(host.Call(PlugCode("INFO"), int32_t(shortInfo.size()), shortInfo.data()), 3);
    EXPECT_EQ(shortInfo[sizeof(PluginInfoRec)], 0xAB);
    EXPECT_EQ(host.Send(PlugCode("INFO")), 0);
    EXPECT_EQ(host.lastInfo.typeCode, PlugCode("SHP2"));
    EXPECT_EQ(host.lastInfo.version, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(host.lastInfo.name + 1), host.lastInfo.name[0]), "Morvel Shape");
    // DESC: the texts of the codes, empty for one it does not know.
    EXPECT_EQ(host.Send(PlugCode("DESC"), 3), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(host.lastDescription.text + 1), host.lastDescription.text[0]),
              "Incompatible plug-in parameter record was received");
    EXPECT_EQ(host.Send(PlugCode("DESC"), 9), 0);
    EXPECT_EQ(host.lastDescription.text[0], 0);
    // CHEK takes FCHN although MAIN does not; unknown selectors give 2.
    EXPECT_EQ(host.Send(PlugCode("CHEK"), PlugCode("FCHN")), 0);
    EXPECT_EQ(host.Send(PlugCode("CHEK"), PlugCode("QUIT")), 3);
    EXPECT_EQ(host.Send(PlugCode("FCHN")), 2);
    EXPECT_EQ(host.Send(PlugCode("QUIT")), 2);
    // Group information selectors: 32 bytes needed, byte 28 cleared.
    uint8_t ginf[sizeof(PluginInfoRec) + 8];
    std::memset(ginf, 0x5A, sizeof ginf);
    EXPECT_EQ(host.Call(PlugCode("GINF"), int32_t(sizeof(PluginInfoRec)) + 4, ginf), 3);
    EXPECT_EQ(host.Call(PlugCode("GINF"), int32_t(sizeof(PluginInfoRec)) + 5, ginf), 0);
    EXPECT_EQ(ginf[sizeof(PluginInfoRec) + 4], 0);
    // The settings dialog is not in this library yet: it says so rather than pretending it ran.
    EXPECT_EQ(host.Send(PlugCode("INTF")), 8);
    EXPECT_EQ(host.Send(PlugCode("FINI")), 0);
}

TEST(ShapeEntry, RepeatedSetupOfTheSameFrameSendsNoResetOrConfiguration) {
    LoadedShape s;
    s.host.frame = 5;
    s.host.time = 0.25;
    s.host.ClearLog();
    EXPECT_EQ(s.host.Send(PlugCode("SETM")), 0);
    EXPECT_EQ(s.host.LogText(), "RSET CFIG");
    s.host.ClearLog();
    EXPECT_EQ(s.host.Send(PlugCode("SETM")), 0);
    EXPECT_EQ(s.host.LogText(), "");
    s.host.time = 0.3;
    EXPECT_EQ(s.host.Send(PlugCode("SETM")), 0);
    EXPECT_EQ(s.host.LogText(), "RSET CFIG");
}

TEST(ShapeEntry, ParameterBlockOfTheOtherByteOrderIsConverted) {
    uint8_t block[688];
    shape::DefaultParameters(block);
    block[param::kFaces] = 0;                                   // a byte: never reversed
    shape::SetField<int32_t>(block, param::kPlaneDivisions + 4, 7);
    shape::SetField<double>(block, param::kPlaneWidth, 12.5);
    // Reverse every number field by hand as the other machine would have written them.
    uint8_t reversed[688];
    std::memcpy(reversed, block, sizeof block);
    shape::SwapParameterBlock(reversed);                        // a reversal is its own inverse on the fields ...
    shape::SetField<uint32_t>(reversed, 0, __builtin_bswap32(PlugCode("SHP2")));   // ... and the header
    shape::SetField<uint32_t>(reversed, 4, __builtin_bswap32(3u));
    EXPECT_EQ(reversed[param::kPlaneDivisions + 4 + 3], 7);      // stored as 00 00 00 07
    PlugTestHost host;
    ASSERT_TRUE(host.Load(SHAPE_PLUGIN));
    host.SetControl(reversed, 688);
    EXPECT_EQ(host.Send(PlugCode("INIT")), 0);
    EXPECT_EQ(shape::Field<uint32_t>(host.Control(), 0), PlugCode("SHP2"));
    EXPECT_EQ(shape::Field<int32_t>(host.Control(), param::kPlaneDivisions + 4), 7);
    EXPECT_EQ(shape::Field<double>(host.Control(), param::kPlaneWidth), 12.5);
    EXPECT_EQ(host.Control()[param::kFaces], 0);
    EXPECT_EQ(std::memcmp(host.Control() + param::kStickColour, block + param::kStickColour, 12), 0);
}

TEST(ShapeChannels, DeclareLoadAndStoreThroughTheHost) {
    LoadedShape s;
    PlugTestHost& host = s.host;
    EXPECT_EQ(host.Send(PlugCode("ICHN")), 0);
    ASSERT_EQ(host.channels.size(), 29u);
    TestChannel* face = host.ChannelByOwner(504);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->name, "Face Color");
    EXPECT_EQ(face->type, PlugCode("ARGB"));
    uint16_t blue[4];
    std::memcpy(blue, face->value.data(), sizeof blue);
    EXPECT_EQ(blue[0], 65535);
    EXPECT_EQ(blue[3], 65535);
    EXPECT_EQ(blue[1], 0);
    EXPECT_EQ(host.ChannelByOwner(614)->name, "Hemisphere Angle");

    const uint16_t animated[4] = {65535, 32768, 255, 0};
    std::memcpy(host.ChannelByOwner(502)->value.data(), animated, sizeof animated);
    const double width = 321.5;
    std::memcpy(host.ChannelByOwner(505)->value.data(), &width, sizeof width);
    EXPECT_EQ(host.Send(PlugCode("LCHN")), 0);
    const uint8_t expected[4] = {255, 128, 0, 0};
    EXPECT_EQ(std::memcmp(host.Control() + param::kStickColour, expected, 4), 0);
    EXPECT_EQ(shape::Field<double>(host.Control(), param::kPlaneWidth), 321.5);

    host.Control()[param::kBallColour + 1] = 128;
    host.frame = 12;
    EXPECT_EQ(host.Send(PlugCode("SETM")), 0);
    EXPECT_EQ(host.Send(PlugCode("UCHN")), 0);
    TestChannel* ball = host.ChannelByOwner(503);
    ASSERT_EQ(ball->keys.size(), 1u);
    EXPECT_EQ(ball->keys[0].first, 12);
    uint16_t sent[4];
    std::memcpy(sent, ball->keys[0].second.data(), sizeof sent);
    EXPECT_EQ(sent[1], 32896);
}

TEST(ShapeChannels, EachInstanceKeepsItsOwnHandles) {
    LoadedShape first, second;
    EXPECT_EQ(first.host.Send(PlugCode("ICHN")), 0);    // handles 1000 to 1028 in the first host
    EXPECT_EQ(second.host.Send(PlugCode("ICHN")), 0);
    EXPECT_EQ(second.host.Send(PlugCode("ICHN")), 0);   // 1029 to 1057 in the second
    first.host.ClearLog();
    EXPECT_EQ(first.host.Send(PlugCode("LCHN")), 0);    // the first still reads its own channels
    EXPECT_EQ(first.host.Count(PlugCode("GCHN")), 29);
    EXPECT_EQ(second.host.Send(PlugCode("LCHN")), 0);
}

TEST(ShapeChannels, ChannelPassesRefuseBlocksThatWereNeverChecked) {
    PlugTestHost host;
    ASSERT_TRUE(host.Load(SHAPE_PLUGIN));
    for (uint32_t selector : {PlugCode("ICHN"), PlugCode("LCHN"), PlugCode("UCHN")}) {
        EXPECT_EQ(host.Send(selector), 3) << PlugCodeText(selector);
    }
    uint8_t wrong[688] = {};
    host.SetControl(wrong, 688);
    uint8_t work[792] = {};
    host.SetWork(work, 792);
    EXPECT_EQ(host.Send(PlugCode("ICHN")), 3);
    EXPECT_EQ(host.log.size(), 0u);
    PluginInfoRec shortRecord{};
    EXPECT_EQ(host.Call(PlugCode("ICHN"), int32_t(sizeof shortRecord), &shortRecord), 3);
}

TEST(ShapeGeneration, PlaneInBothHosts) {
    LoadedShape s;
    s.host.ClearLog();
    EXPECT_EQ(s.Generate(), 0);
    EXPECT_EQ(s.host.model.name, "Plane");
    TestCounts c = s.host.Counts();
    EXPECT_EQ(c.vertices, 25u);
    EXPECT_EQ(c.quads, 16u);
    EXPECT_EQ(s.host.Count(PlugCode("SNAM")), 1);
    EXPECT_EQ(s.host.model.attributes, 7u);
    EXPECT_EQ(s.host.model.groups.at(0).flags, 0xF0000000u);   // bits 31, 30 (attribute on), 29, 28

    s.host.creator = kPlugHostRenderer;
    s.host.ClearLog();
    EXPECT_EQ(s.Generate(), 0);
    c = s.host.Counts();
    EXPECT_EQ(c.vertices, 441u);
    EXPECT_EQ(c.quads, 400u);
    EXPECT_EQ(s.host.Count(PlugCode("SNAM")), 0);
    EXPECT_EQ(s.host.model.name, "");
    // Every vertex of the default plane (orientation 1: the XZ plane) faces +Y.
    for (const TestVertex& v : s.host.model.groups.at(0).vertices) {
        EXPECT_EQ(v.position[1], 0.0);
        EXPECT_EQ(v.normal[1], 1.0);
    }
}

TEST(ShapeGeneration, PlaneWindingTextureAndMatrices) {
    LoadedShape s;
    s.Set<int32_t>(param::kPlaneDivisions, 1);
    s.host.Control()[param::kTextured] = 1;
    s.host.pointMatrix[12] = 10.0;   // a translation by (10, 0, 0)
    ASSERT_EQ(s.Generate(), 0);
    const TestGroup& g = s.host.model.groups.at(0);
    ASSERT_EQ(g.vertices.size(), 4u);
    ASSERT_EQ(g.facets.size(), 1u);
    // Orientation 1 facing +Y: (0,0), (0,1), (1,1), (1,0) in (column, row) -> vertices 1, 3, 4, 2.
    const int32_t expected[4] = {1, 3, 4, 2};
    EXPECT_EQ(std::memcmp(g.facets[0].vertices, expected, sizeof expected), 0);
    EXPECT_EQ(g.vertices[0].texture[0], 1.0);
    EXPECT_EQ(g.vertices[0].texture[1], 1.0);
    EXPECT_EQ(g.vertices[3].texture[0], 0.0);
    EXPECT_EQ(g.vertices[3].texture[1], 0.0);
    EXPECT_EQ(g.vertices[0].position[0], -90.0);      // moved by the point matrix
    EXPECT_EQ(g.vertices[0].reference[0], -100.0);    // the generator's own point, identity reference matrix
    const uint8_t blue[4] = {255, 0, 0, 255};
    EXPECT_EQ(std::memcmp(g.vertices[0].colour, blue, 4), 0);
}

TEST(ShapeGeneration, CubeFacesBallsAndSticks) {
    struct Case {
        uint8_t ball, stick;
        size_t vertices, quads, points, lines;
    };
    const Case cases[] = {
        {0, 0, 54, 24, 0, 0},    // 6 sides of 3 x 3 points, 2 x 2 quads
        {1, 0, 80, 24, 26, 0},   // one point per distinct grid point of the surface
        {0, 1, 150, 24, 0, 48},  // one line (two vertices) per distinct grid edge
    };
    for (const Case& c : cases) {
        LoadedShape s;
        s.host.Control()[param::kKind] = shape::kCube;
        s.Set<int32_t>(param::kCubeDivisions, 2);
        s.host.Control()[param::kBallMode] = c.ball;
        s.host.Control()[param::kStickMode] = c.stick;
        ASSERT_EQ(s.Generate(), 0);
        TestCounts n = s.host.Counts();
        EXPECT_EQ(s.host.model.name, "Cube");
        EXPECT_EQ(n.vertices, c.vertices);
        EXPECT_EQ(n.quads, c.quads);
        EXPECT_EQ(n.points, c.points);
        EXPECT_EQ(n.lines, c.lines);
    }
}

TEST(ShapeGeneration, BallsAndSticksLieOnTheBoxAndAreDistinct) {
    LoadedShape s;
    s.host.Control()[param::kKind] = shape::kCube;
    s.host.Control()[param::kFaces] = 0;
    s.Set<double>(param::kCubeX, 1.0);
    s.Set<double>(param::kCubeY, 2.0);
    s.Set<double>(param::kCubeZ, 3.0);
    s.Set<int32_t>(param::kCubeDivisions, 3);
    s.host.Control()[param::kBallMode] = 1;
    s.host.Control()[param::kStickMode] = 1;
    ASSERT_EQ(s.Generate(), 0);
    std::set<std::array<double, 3>> points;
    std::set<std::pair<std::array<double, 3>, std::array<double, 3>>> sticks;
    const TestGroup& g = s.host.model.groups.at(0);
    auto at = [&](int32_t n) {
        const TestVertex& v = g.vertices.at(size_t(n - 1));
        return std::array<double, 3>{std::round(v.position[0] * 1e9) / 1e9, std::round(v.position[1] * 1e9) / 1e9,
                                     std::round(v.position[2] * 1e9) / 1e9};
    };
    for (const TestFacet& f : g.facets) {
        if (f.count == 1) points.insert(at(f.vertices[0]));
        if (f.count == 2) {
            auto a = at(f.vertices[0]), b = at(f.vertices[1]);
            sticks.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
        }
    }
    // A box grid of 3 divisions: 6 x 16 - 12 x 2 - 8 x 2 surface points and 6 x 24 / 2 + ... edges, all distinct.
    EXPECT_EQ(points.size(), s.host.Counts().points);
    EXPECT_EQ(points.size(), 56u);
    EXPECT_EQ(sticks.size(), s.host.Counts().lines);
    EXPECT_EQ(sticks.size(), 108u);
    for (const auto& p : points) {
        bool onSurface = std::fabs(std::fabs(p[0]) - 0.5) < 1e-9 || std::fabs(std::fabs(p[1]) - 1.0) < 1e-9 ||
                         std::fabs(std::fabs(p[2]) - 1.5) < 1e-9;
        EXPECT_TRUE(onSurface);
    }
}

TEST(ShapeGeneration, CubeIsClosedAndFacesOutward) {
    for (uint8_t textured : {0, 1}) {
        LoadedShape s;
        s.host.Control()[param::kKind] = shape::kCube;
        s.host.Control()[param::kTextured] = textured;
        s.Set<int32_t>(param::kCubeDivisions, 3);
        s.Set<double>(param::kCubeY, 50.0);
        ASSERT_EQ(s.Generate(), 0);
        bool passed = false;
        std::string verdict = s.Check(passed, "cube");
        EXPECT_TRUE(passed) << verdict;
    }
}

TEST(ShapeGeneration, StickCylindersAndSphereBalls) {
    LoadedShape s;
    s.Set<int32_t>(param::kPlaneDivisions, 1);
    s.host.Control()[param::kFaces] = 0;
    s.host.Control()[param::kStickMode] = 2;   // cylinders of 1 ring band and 9 sides
    s.host.Control()[param::kBallMode] = 3;    // spheres of 9 x 9
    ASSERT_EQ(s.Generate(), 0);
    TestCounts n = s.host.Counts();
    // 4 sticks of 2 x 9 vertices and 9 quads; 4 balls of 8 rings of 9 and two poles, 9 x 7 quads, 18 triangles.
    EXPECT_EQ(n.vertices, 4u * 18 + 4u * (8 * 9 + 2));
    EXPECT_EQ(n.quads, 4u * 9 + 4u * 63);
    EXPECT_EQ(n.triangles, 4u * 18);
    for (const TestGroup& g : s.host.model.groups)
        for (const TestVertex& v : g.vertices)
            for (double c : v.position) EXPECT_TRUE(std::isfinite(c));
}

TEST(ShapeGeneration, AStickOfLengthZeroIsLeftOut) {
    LoadedShape s;
    s.Set<int32_t>(param::kPlaneDivisions, 2);
    s.Set<double>(param::kPlaneWidth, 0.0);     // every stick across the plane has no length
    s.host.Control()[param::kFaces] = 0;
    s.host.Control()[param::kStickMode] = 2;
    ASSERT_EQ(s.Generate(), 0);
    // Of the 12 grid edges only the 6 along the plane's height remain, each 9 quads.
    EXPECT_EQ(s.host.Counts().quads, 6u * 9);
    for (const TestGroup& g : s.host.model.groups)
        for (const TestVertex& v : g.vertices)
            for (double c : v.normal) EXPECT_TRUE(std::isfinite(c));
}

TEST(ShapeHostRequests, AFailedVertexSilencesTheRestUntilTheNextGeneration) {
    LoadedShape s;
    s.host.Fail(PlugCode("ADDV"), 3, 1);
    s.host.ClearLog();
    EXPECT_EQ(s.Generate(), 0);   // the generation ends normally
    EXPECT_EQ(s.host.Count(PlugCode("ADDV")), 3);
    EXPECT_EQ(s.host.Count(PlugCode("ADDF")), 0);
    s.host.ClearLog();
    EXPECT_EQ(s.Generate(), 0);   // CREA starts the next one afresh
    EXPECT_EQ(s.host.Count(PlugCode("ADDV")), 25);
    EXPECT_EQ(s.host.Count(PlugCode("ADDF")), 16);
}

TEST(ShapeBlocksCheck, RefusedAllocationIsReturnedAndNothingIsWritten) {
    PlugTestHost host;
    ASSERT_TRUE(host.Load(SHAPE_PLUGIN));
    host.Fail(PlugCode("ALOC"), 0, 1);
    uint8_t small[16] = {};
    host.SetWork(small, sizeof small);   // a work block far too small: under ASan a write past it would stop
    EXPECT_EQ(host.Send(PlugCode("INIT")), 1);
    EXPECT_EQ(host.ControlSize(), 0);
    EXPECT_EQ(host.WorkSize(), 16);
    EXPECT_EQ(host.Send(PlugCode("SETM")), 1);
    EXPECT_EQ(host.Send(PlugCode("GENM")), 1);
    EXPECT_EQ(host.Count(PlugCode("ADDV")), 0);
    EXPECT_EQ(host.Count(PlugCode("RSET")), 0);
}

TEST(ShapeBlocksCheck, CountsOutOfRangeAreRefusedBeforeAnyAllocation) {
    struct Case {
        uint8_t kind;
        size_t offset;
        int32_t value;
    };
    const Case cases[] = {
        {shape::kPlane, param::kPlaneDivisions + 4, 1 << 20},   // far beyond the caps
        {shape::kPlane, param::kPlaneDivisions, 0},
        {shape::kPlane, param::kPlaneDivisions, -5},
        {shape::kCube, param::kCubeDivisions, 60000},           // within a count's cap, but (n + 1)^2 is not
        {shape::kSphere, param::kSphereLatitude + 8, 1},        // a hemisphere of one band divides by zero
        {shape::kSphere, param::kSphereLongitude, 0},
        {shape::kTorus, param::kTorusSectionDivisions, 2},
        {shape::kPlane, param::kStickLongitude + 8, 2},         // the stick and ball counts count for every kind
        {shape::kPlane, param::kBallLatitude, 1},
        {shape::kPlane, param::kBallLongitude, INT32_MAX},
        {shape::kRock, param::kRockDetail, 40},
        {shape::kTeapot, param::kTeapotDetail, 1},
        {shape::kGeodesic, param::kGeodesicFrequency, 0},
    };
    for (const Case& c : cases) {
        uint8_t block[688];
        shape::DefaultParameters(block);
        block[param::kKind] = c.kind;
        shape::SetField<int32_t>(block, c.offset, c.value);
        PlugTestHost host;
        ASSERT_TRUE(host.Load(SHAPE_PLUGIN));
        host.SetControl(block, 688);
        EXPECT_EQ(host.Send(PlugCode("INIT")), 3) << c.offset << " = " << c.value;
        EXPECT_EQ(host.Send(PlugCode("GENM")), 3);
        EXPECT_EQ(host.log.size(), 0u) << host.LogText();
    }
}

TEST(ShapeGeneration, UnknownKindsBuildNothingAndAMissingResourceFileAnswers6) {
    LoadedShape s;
    s.host.Control()[param::kKind] = 12;
    EXPECT_EQ(s.Generate(), 0);
    EXPECT_EQ(s.host.model.name, "Unknown");
    EXPECT_EQ(s.host.Counts().vertices, 0u);
    s.host.Control()[param::kKind] = shape::kPolyhedron;   // no resource file in the home folder
    EXPECT_EQ(s.Generate(), 6);
    EXPECT_EQ(s.host.model.name, "Uniform Polyhedron");
}

TEST(ShapeLibrary, ExportsOnlyItsEntry) {
    std::string command = std::string("nm -D --defined-only '") + SHAPE_PLUGIN + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        size_t space = text.find_last_of(' ');
        std::string name = text.substr(space + 1);
        name.erase(name.find_last_not_of("\n") + 1);
        names.push_back(name);
    }
    pclose(pipe);
    EXPECT_EQ(names, std::vector<std::string>{"MAIN"});
}

}  // namespace
