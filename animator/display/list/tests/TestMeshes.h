// Test support: meshes for display-list tests, owned by the fixture that builds them. A box with
// outward normals and its edge list, and a UV sphere with triangles at the poles and quads between.
#pragma once

#include <cmath>
#include <cstdint>

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLLinkArray.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/geometry/DLPolygonNormals.h"

namespace DisplayListTest {

struct TestMesh {
    DLVectorArray* points = nullptr;
    DLPolygonArray* polygons = nullptr;
    DLLinkArray* edges = nullptr;
    TestMesh() = default;
    TestMesh(const TestMesh&) = delete;
    TestMesh& operator=(const TestMesh&) = delete;
    ~TestMesh() {
        DL_FreeVectorArray(&points);
        DL_FreePolygonArray(&polygons);
        DL_FreeLinkArray(&edges);
    }
    void AddPolygon(std::initializer_list<int32_t> vertices) {
        for (int32_t v : vertices) DL_AddPolygonVertex(&polygons, v);
        DLPolygonRecord* record = DL_ClosePolygon(&polygons);
        DL_ComputePolygonNormal(record, points);
    }
};

// A cube of side 2 about the origin, turned by `turn` (a row-vector rotation applied to every corner),
// its faces counter-clockwise seen from outside.
inline void BuildCube(TestMesh& mesh, const double turn[3][3]) {
    mesh.points = DL_NewVectorArray(8, kDLFloatTriples);
    for (int32_t i = 0; i < 8; ++i) {
        const double c[3] = {i & 1 ? 1.0 : -1.0, i & 2 ? 1.0 : -1.0, i & 4 ? 1.0 : -1.0};
        double p[3];
        for (int k = 0; k < 3; ++k) p[k] = c[0] * turn[0][k] + c[1] * turn[1][k] + c[2] * turn[2][k];
        DL_VectorSet(mesh.points, i, p);
    }
    mesh.polygons = DL_NewPolygonArray();
    DL_BeginPolygons(mesh.polygons);
    mesh.AddPolygon({0, 2, 3, 1});   // -z
    mesh.AddPolygon({4, 5, 7, 6});   // +z
    mesh.AddPolygon({0, 1, 5, 4});   // -y
    mesh.AddPolygon({2, 6, 7, 3});   // +y
    mesh.AddPolygon({0, 4, 6, 2});   // -x
    mesh.AddPolygon({1, 3, 7, 5});   // +x
    DL_EndPolygons(&mesh.polygons);
    mesh.edges = DL_PolygonEdges(mesh.polygons, 8);
}

// A unit sphere: poles on y, `stacks` bands and `slices` around, the slices offset by half a step so
// that no corner lies on the seam half-plane.
inline void BuildUVSphere(TestMesh& mesh, int32_t stacks, int32_t slices) {
    const int32_t rings = stacks - 1;
    mesh.points = DL_NewVectorArray(2 + rings * slices, kDLFloatTriples);
    const double north[3] = {0, 1, 0}, south[3] = {0, -1, 0};
    DL_VectorSet(mesh.points, 0, north);
    DL_VectorSet(mesh.points, 1, south);
    for (int32_t r = 0; r < rings; ++r) {
        const double theta = M_PI * (r + 1) / stacks;
        for (int32_t s = 0; s < slices; ++s) {
            const double phi = 2 * M_PI * (s + 0.5) / slices;
            const double p[3] = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            DL_VectorSet(mesh.points, 2 + r * slices + s, p);
        }
    }
    auto at = [&](int32_t r, int32_t s) { return 2 + r * slices + (s % slices); };
    mesh.polygons = DL_NewPolygonArray();
    DL_BeginPolygons(mesh.polygons);
    for (int32_t s = 0; s < slices; ++s) mesh.AddPolygon({0, at(0, s + 1), at(0, s)});
    for (int32_t r = 0; r + 1 < rings; ++r)
        for (int32_t s = 0; s < slices; ++s) mesh.AddPolygon({at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
    for (int32_t s = 0; s < slices; ++s) mesh.AddPolygon({1, at(rings - 1, s), at(rings - 1, s + 1)});
    DL_EndPolygons(&mesh.polygons);
}

} // namespace DisplayListTest
