// A sphere written as a model file with smooth vertex normals, read back by an independent decoder.
#include "animator/files/ModelFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "animator/display/geometry/DLPolygonNormals.h"
#include "framework/tarvik/Strm_MemoryStream.h"
#include "util/ChunkFields.h"

namespace {

std::string RunCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

double Field(const std::string& text, const std::string& label) {
    size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + label.size());
}

// A unit UV sphere of `around` longitudes and `bands` latitude bands, faces counter-clockwise seen
// from outside: a triangle fan at each pole and quads between.
void BuildSphere(int32_t around, int32_t bands, FactGroupGeometry& g) {
    g.points = DL_NewVectorArray(0, kDLFloatTriples);
    DL_VectorAppend(&g.points, 0, 1, 0);
    for (int32_t b = 1; b < bands; ++b) {
        const double theta = M_PI * b / bands;
        for (int32_t a = 0; a < around; ++a) {
            const double phi = 2 * M_PI * a / around;
            DL_VectorAppend(&g.points, std::sin(theta) * std::cos(phi), std::cos(theta), -std::sin(theta) * std::sin(phi));
        }
    }
    DL_VectorAppend(&g.points, 0, -1, 0);
    const int32_t south = DL_Count(g.points) - 1;
    auto ring = [&](int32_t b, int32_t a) { return 1 + (b - 1) * around + (a % around); };
    g.polygons = DL_NewPolygonArray();
    auto face = [&](std::initializer_list<int32_t> vertices) {
        for (int32_t v : vertices) DL_AddPolygonVertex(&g.polygons, v);
        DL_ClosePolygon(&g.polygons);
    };
    for (int32_t a = 0; a < around; ++a) {
        face({0, ring(1, a), ring(1, a + 1)});
        for (int32_t b = 1; b + 1 < bands; ++b) face({ring(b, a), ring(b + 1, a), ring(b + 1, a + 1), ring(b, a + 1)});
        face({south, ring(bands - 1, a + 1), ring(bands - 1, a)});
    }
    DL_EndPolygons(&g.polygons);
}

TEST(SmoothNormalsModel, SphereNormalsReadBackUnitAndRadial) {
    FactGroupGeometry g;
    BuildSphere(32, 16, g);
    ASSERT_EQ(DL_Count(g.points), 2 + 15 * 32);
    ASSERT_EQ(DL_PolygonCount(g.polygons), 16 * 32);
    g.normals = DL_SmoothVertexNormals(g.points, g.polygons);
    ASSERT_NE(g.normals, nullptr);

    GroupInfoRecord group;
    Prj_InitGroupInfo(group);
    group.vertexCount = uint32_t(DL_Count(g.points));
    group.polygonCount = uint32_t(DL_PolygonCount(g.polygons));
    FileInfoRecord info;
    Fact_ComputeFileInfo(info, {{5, group.vertexCount, group.polygonCount, false, {}}});
    Strm_MemoryStream out;
    Chunk_ResetFormStack();
    Chunk_BeginForm(out, kFactModel);
    Fact_WriteFileHeader(out, info);
    Fact_WriteGroup(out, group, g);
    Chunk_EndForm(out);

    char name[] = "/tmp/spherenormalsXXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream file(name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(out.GetBlock()), std::streamsize(out.GetSize()));
    }
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    const std::string report = RunCommand(std::string("/usr/bin/python3 ") + (source ? source : ".") +
                                   "/animator/files/tests/read_normals.py '" + name + "' 2>&1");
    std::remove(name);
    EXPECT_EQ(Field(report, "points:"), 482) << report;
    EXPECT_NEAR(Field(report, "shortest:"), 1.0, 1e-6) << report;
    EXPECT_NEAR(Field(report, "longest:"), 1.0, 1e-6) << report;
    EXPECT_GE(Field(report, "worst_degrees:"), 0.0) << report;
    EXPECT_LT(Field(report, "worst_degrees:"), 1.0) << report;

    // The model reader takes the same normals back.
    std::vector<uint8_t> bytes(out.GetBlock(), out.GetBlock() + out.GetSize());
    Strm_MemoryStream in(bytes.data(), bytes.size());
    std::vector<FactObjectEntry> entries;
    ASSERT_EQ(Fact_ListObjectsIn(in, entries), 1);
    FactGroupGeometry back;
    Fact_ReadObjectGeometry(in, entries[0], back);
    ASSERT_EQ(DL_PolygonCount(back.polygons), 16 * 32);
    EXPECT_EQ(DL_PolygonVertexCount(back.polygons, 1), 4);
    EXPECT_EQ(DL_PolygonVertexCount(back.polygons, 15), 3);
    double n[3];
    DL_VectorGet(back.normals, 0, n);
    EXPECT_NEAR(n[1], 1.0, 1e-6);
}

} // namespace
