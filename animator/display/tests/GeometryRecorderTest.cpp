// The geometry recorder: pieces recorded in scratch files come back as exact-size arrays.
#include "animator/display/GeometryRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/recorderXXXXXX");
        buffer.assign(pattern.begin(), pattern.end());
        buffer.push_back(0);
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        FS_SetFromNativePath(folder, buffer.data());
        ASSERT_TRUE(Rec_Open(folder));
    }
    void TearDown() override {
        Rec_Close();
        std::system(("rm -rf '" + std::string(buffer.data()) + "'").c_str());
    }
    std::vector<char> buffer;
    FS_Path folder;
};

TEST_F(RecorderTest, NothingIsRecordedOutsideARecording) {
    EXPECT_EQ(Rec_AddPoint(1, 2, 3), 0);
    EXPECT_EQ(Rec_AddWhite(3), 0);
    EXPECT_TRUE(Rec_AddFacetVertex(1));
    EXPECT_EQ(Rec_EndFacet(), 0);
    DLVectorArray* points = nullptr;
    EXPECT_FALSE(Rec_Finish(nullptr, &points, nullptr, nullptr, nullptr));
}

TEST_F(RecorderTest, FinishBuildsExactArraysAndLeavesEmptyStreamsAlone) {
    Rec_Begin();
    EXPECT_EQ(Rec_AddPoint(0, 0, 0), 1);
    const double more[9] = {1, 0, 0, 1, 1, 0, 0, 1, 0};
    EXPECT_EQ(Rec_AddPointDoubles(3, more, nullptr), 2);
    EXPECT_EQ(Rec_AddPointRepeated(2, 5, 5, 5), 5);
    EXPECT_EQ(Rec_AddTexCoordZeros(2), 1);
    const uint32_t half[3] = {0x3F000000u, 0x3F000000u, 0x3F000000u};
    EXPECT_EQ(Rec_AddTexCoordWords(1, half), 3);
    EXPECT_EQ(Rec_AddColourBytes(255, 255, 0, 0), 1);
    EXPECT_EQ(Rec_AddWhite(2), 2);
    Rec_BeginFacet(255, 1, 2, 3);
    EXPECT_EQ(Rec_EndFacet(), 0);   // no vertices: nothing written
    for (int v : {0, 1, 2, 3, 4}) Rec_AddFacetVertex(v);
    EXPECT_EQ(Rec_EndFacet(), 1);
    DLPolygonArray* square = DL_NewPolygonArray();
    for (int32_t v : {0, 1, 2}) DL_AddPolygonVertex(&square, v);
    DL_ClosePolygonColour(&square, 6, 9, 8, 7);
    DL_EndPolygons(&square);
    EXPECT_EQ(Rec_AddPolygons(square, 2), 2);   // vertices 2, 3, 4
    DL_FreePolygonArray(&square);

    DLPolygonArray* polygons = nullptr;
    DLVectorArray *points = nullptr, *normals = nullptr, *texCoords = nullptr;
    DLColourArray* colours = nullptr;
    ASSERT_TRUE(Rec_Finish(&polygons, &points, &normals, &texCoords, &colours));
    ASSERT_EQ(DL_Count(texCoords), 3);
    double t[3];
    DL_VectorGet(texCoords, 2, t);
    EXPECT_EQ(t[1], 0.5);
    DL_FreeVectorArray(&texCoords);
    EXPECT_FALSE(Rec_IsRecording());
    EXPECT_EQ(normals, nullptr);   // nothing recorded: untouched
    ASSERT_EQ(DL_Count(points), 6);
    double p[3];
    DL_VectorGet(points, 5, p);
    EXPECT_EQ(p[0], 5);
    ASSERT_EQ(DL_PolygonCount(polygons), 2);
    EXPECT_EQ(DL_PolygonBytes(polygons), 48 + 40);   // five vertices: 28 + 20 bytes
    EXPECT_EQ(DL_PolygonVertexCount(polygons, 0), 5);
    EXPECT_EQ(DL_PolygonVertices(polygons, 1)[0], 2);
    EXPECT_EQ(DL_PolygonColourAt(polygons, 0).blue, 3);
    EXPECT_EQ(DL_PolygonColourAt(polygons, 1).fourth, 6);
    float c[4];
    DL_ColourGetFloats(colours, 0, c);
    EXPECT_EQ(c[0], 255 * DL_ColourByteScale());
    EXPECT_EQ(c[1], 0.0f);
    DL_ColourGetFloats(colours, 2, c);
    EXPECT_EQ(c[3], 1.0f);
    DL_FreePolygonArray(&polygons);
    DL_FreeVectorArray(&points);
    DL_FreeColourArray(&colours);
}

// A facet that names a vertex the recording never made is refused rather than built.
TEST_F(RecorderTest, FacetsBeyondThePointsFailTheFinish) {
    Rec_Begin();
    Rec_AddPoint(0, 0, 0);
    Rec_BeginFacet(255, 0, 0, 0);
    Rec_AddFacetVertex(0);
    Rec_AddFacetVertex(3);
    Rec_EndFacet();
    DLPolygonArray* polygons = nullptr;
    EXPECT_FALSE(Rec_Finish(&polygons, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(polygons, nullptr);
    Rec_Begin();   // starts over from empty files
    EXPECT_EQ(Rec_AddPoint(1, 1, 1), 1);
    DLVectorArray* points = nullptr;
    EXPECT_TRUE(Rec_Finish(nullptr, &points, nullptr, nullptr, nullptr));
    EXPECT_EQ(DL_Count(points), 1);
    DL_FreeVectorArray(&points);
}

} // namespace
