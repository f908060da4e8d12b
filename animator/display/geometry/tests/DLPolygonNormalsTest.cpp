// Polygon normals, orientation, reversal, smooth vertex normals and centres.
#include "animator/display/geometry/DLPolygonNormals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "util/Containers.h"

namespace {

struct Mesh {
    explicit Mesh(const std::vector<std::vector<double>>& pts) {
        points = DL_NewVectorArray(int32_t(pts.size()), kDLDoubleTriples);
        for (size_t i = 0; i < pts.size(); ++i) DL_VectorSet(points, int32_t(i), pts[i].data());
        polygons = DL_NewPolygonArray();
    }
    ~Mesh() {
        DL_FreeVectorArray(&points);
        DL_FreeVectorArray(&normals);
        DL_FreePolygonArray(&polygons);
    }
    void Add(const std::vector<int32_t>& vertices) {
        for (int32_t v : vertices) DL_AddPolygonVertex(&polygons, v);
        DL_ClosePolygon(&polygons);
    }
    DLPolygonRecord* At(int32_t i) { return DL_PolygonAt(polygons, i); }
    void End() { DL_EndPolygons(&polygons); }
    DLVectorArray* points = nullptr;
    DLVectorArray* normals = nullptr;
    DLPolygonArray* polygons = nullptr;
};

std::vector<float> NormalOf(const DLPolygonRecord* r) { return {r->normal[0], r->normal[1], r->normal[2]}; }
std::vector<int32_t> VerticesOf(const DLPolygonRecord* r) { return {r->Vertices(), r->Vertices() + r->vertexCount}; }

TEST(PolygonNormal, FollowsTheRightHandRuleOverTheVertexOrder) {
    Mesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m.Add({0, 1, 2});
    m.Add({0, 2, 1});
    m.End();
    DL_ComputePolygonNormals(m.polygons, m.points);
    EXPECT_EQ(NormalOf(m.At(0)), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(NormalOf(m.At(1)), (std::vector<float>{0, 0, -1}));
}

TEST(PolygonNormal, DegenerateStartsRotateTheIndexList) {
    struct Case {
        std::vector<std::vector<double>> points;
        std::vector<int32_t> vertices;
        std::vector<int32_t> after;
        std::vector<float> normal;
    };
    const Case cases[] = {
        // first two points coincide: rotated once, the normal from the new first three
        {{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 3}, {3, 0, 1, 2}, {0, 0, 0}},
        // all three coincide: rotated twice, no normal
        {{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, {0, 1, 2}, {1, 2, 0}, {0, 0, 0}},
        // two vertices: (0, 0, 1) and untouched indices
        {{{0, 0, 0}, {5, 0, 0}}, {0, 1}, {0, 1}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Mesh m(c.points);
        m.Add(c.vertices);
        m.End();
        m.At(0)->flags = kDLPolygonFlagReversed | kDLPolygonFlagPicked;
        DL_ComputePolygonNormal(m.At(0), m.points);
        EXPECT_EQ(VerticesOf(m.At(0)), c.after);
        EXPECT_EQ(NormalOf(m.At(0)), c.normal);
        // Only a polygon of fewer than three vertices loses its reversed mark here.
        EXPECT_EQ(m.At(0)->flags, c.vertices.size() < 3 ? kDLPolygonFlagPicked : kDLPolygonFlagReversed | kDLPolygonFlagPicked);
    }
}

TEST(PolygonNormal, ReverseSwapsEndsAndNegatesTheNormal) {
    Mesh m({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 0}});
    m.Add({0, 1, 2, 3, 4});
    m.End();
    m.At(0)->normal[2] = 1.0f;
    m.At(0)->flags = kDLPolygonFlagReversed;
    DL_ReversePolygon(m.At(0));
    EXPECT_EQ(VerticesOf(m.At(0)), (std::vector<int32_t>{4, 3, 2, 1, 0}));
    EXPECT_EQ(m.At(0)->normal[2], -1.0f);
    EXPECT_EQ(m.At(0)->flags, kDLPolygonFlagReversed);
    DL_ReversePolygons(m.polygons);
    EXPECT_EQ(VerticesOf(m.At(0)), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(m.At(0)->flags, 0);
}

TEST(PolygonNormal, OrientReversesPolygonsAgainstTheVertexNormals) {
    Mesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m.Add({0, 1, 2});   // normal +z: agrees
    m.Add({0, 2, 1});   // normal -z: reversed
    m.End();
    m.normals = DL_NewVectorArray(3, kDLDoubleTriples);
    const double up[3] = {0, 0, 1};
    for (int32_t i = 0; i < 3; ++i) DL_VectorSet(m.normals, i, up);
    m.At(0)->flags = kDLPolygonFlagReversed;
    DL_OrientPolygons(m.polygons, m.points, m.normals);
    EXPECT_EQ(m.At(0)->flags, 0);
    EXPECT_EQ(m.At(1)->flags, kDLPolygonFlagReversed);
    EXPECT_EQ(VerticesOf(m.At(1)), (std::vector<int32_t>{1, 2, 0}));
    // The reversed polygon stores the normal of its new order, which agrees with the vertex normals.
    EXPECT_EQ(NormalOf(m.At(1)), (std::vector<float>{0, 0, 1}));

    // A vertex normal at right angles leaves the polygon as it is.
    const double side[3] = {1, 0, 0};
    for (int32_t i = 0; i < 3; ++i) DL_VectorSet(m.normals, i, side);
    DL_OrientPolygons(m.polygons, m.points, m.normals);
    EXPECT_EQ(m.At(1)->flags, 0);
    EXPECT_EQ(VerticesOf(m.At(1)), (std::vector<int32_t>{1, 2, 0}));
}

TEST(SmoothVertexNormals, AverageTheNormalsOfThePolygonsAtEachPoint) {
    // Triangle A in z = 0 (normal +z), triangle B in x = 0 (normal +x), sharing points 0 and 1; point 4 unused.
    Mesh m({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {7, 7, 7}});
    m.Add({0, 2, 1});
    m.Add({0, 3, 1});
    m.Add({2, 3});   // a line adds nothing
    m.End();
    DLVectorArray* normals = DL_SmoothVertexNormals(m.points, m.polygons);
    ASSERT_NE(normals, nullptr);
    ASSERT_TRUE(DL_VectorIsDouble(normals));
    const double r = std::sqrt(0.5);
    const double expected[5][3] = {{r, 0, r}, {r, 0, r}, {0, 0, 1}, {1, 0, 0}, {0, 0, 0}};
    for (int32_t i = 0; i < 5; ++i) {
        double v[3];
        DL_VectorGet(normals, i, v);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], expected[i][k], 1e-7) << "point " << i;
    }
    DL_FreeVectorArray(&normals);
    EXPECT_EQ(DL_SmoothVertexNormals(nullptr, m.polygons), nullptr);
}

TEST(SmoothVertexNormals, ThrowInsteadOfReturningNormalsNeverComputed) {
    Mesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m.Add({0, 1, 2});
    m.End();
    DL_SetSmoothNormalsAllocator([](int32_t bytes) -> void* { throw AllocException(bytes); });
    try {
        DLVectorArray* normals = DL_SmoothVertexNormals(m.points, m.polygons);
        DL_FreeVectorArray(&normals);
        ADD_FAILURE() << "normals came back without their table";
    } catch (const DLException& e) {
        EXPECT_EQ(e.failure, 1);
        EXPECT_EQ(e.area, 1);
    }
    DL_SetSmoothNormalsAllocator(nullptr);
    DLVectorArray* normals = DL_SmoothVertexNormals(m.points, m.polygons);
    EXPECT_EQ(DL_Count(normals), 3);
    DL_FreeVectorArray(&normals);
}

TEST(PolygonCentre, UsesThePinnedFactorForTriangles) {
    Mesh m({{3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {4, 4, 4}});
    m.Add({0, 1, 2});
    m.Add({3});
    m.Add({0, 1});
    m.End();
    double c[3];
    DL_PolygonCentre(m.At(0), m.points, c);
    EXPECT_EQ(c[0], 3 * 0.3333333);
    EXPECT_NE(c[0], 1.0);
    float f[3];
    DL_PolygonCentreF(m.At(1), m.points, f);
    EXPECT_EQ(f[2], 4.0f);
    double x, y, z;
    DL_PolygonCentreXYZ(m.At(2), m.points, &x, &y, &z);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, 1.5);
}

TEST(InterleavedArray, PartsFollowTheFormatLayout) {
    DLInterleavedArray* a = DL_NewInterleavedArray(2, 7);
    ASSERT_NE(a->data, nullptr);
    EXPECT_EQ(DL_InterleavedElementSize(a), 48);
    EXPECT_EQ(DL_InterleavedTexCoord(a, 1), a->data + 12);
    EXPECT_EQ(DL_InterleavedColour(a, 1), a->data + 14);
    EXPECT_EQ(DL_InterleavedNormal(a, 1), a->data + 18);
    EXPECT_EQ(DL_InterleavedPosition(a, 1), a->data + 21);
    EXPECT_EQ(DL_InterleavedPosition(a, 2), nullptr);
    // A second reservation before a commit changes nothing.
    EXPECT_EQ(DL_ReserveInterleaved(a, 2), 2);
    EXPECT_EQ(DL_ReserveInterleaved(a, 5), 0);
    DL_FillInterleavedTexCoord(a, 0.25f, 0.75f);
    DL_FillInterleavedColourBytes(a, 255, 0, 0, 128);
    DL_CommitInterleaved(a);
    ASSERT_EQ(DL_InterleavedCount(a), 4);
    const float* colour = DL_InterleavedColour(a, 3);
    EXPECT_EQ(colour[0], 0.99999982f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[3], 0.50196069f);
    EXPECT_EQ(DL_InterleavedTexCoord(a, 3)[1], 0.75f) << "the colour fill leaves the texture coordinates";
    DL_FreeInterleavedArray(&a);

    DLInterleavedArray* b = DL_NewInterleavedArray(1, 2);
    EXPECT_EQ(DL_InterleavedColour(b, 0), b->data);
    EXPECT_EQ(DL_InterleavedPosition(b, 0), b->data + 4);
    DL_FreeInterleavedArray(&b);
    DLInterleavedArray* c = DL_NewInterleavedArray(1, 3);
    EXPECT_EQ(DL_InterleavedColour(c, 0), nullptr);
    DL_FreeInterleavedArray(&c);
}

} // namespace
