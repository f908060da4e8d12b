// Building meshes: polygons added one vertex at a time in contiguous and chained storage, then the
// edge list and the face normals of the result.
#include <benchmark/benchmark.h>

#include <cmath>

#include "animator/display/geometry/DLLinkArray.h"
#include "animator/display/geometry/DLPolygonNormals.h"

namespace {

// A grid of side x side quads over (side + 1)^2 points.
DLVectorArray* GridPoints(int32_t side) {
    DLVectorArray* points = DL_NewVectorArray((side + 1) * (side + 1), kDLFloatTriples);
    for (int32_t j = 0; j <= side; ++j)
        for (int32_t i = 0; i <= side; ++i) {
            const double p[3] = {double(i), double(j), std::sin(i * 0.1) * std::cos(j * 0.1)};
            DL_VectorSet(points, j * (side + 1) + i, p);
        }
    return points;
}

DLPolygonArray* GridPolygons(int32_t side, int32_t storage) {
    DLPolygonArray* polygons = DL_NewPolygonArray(storage);
    DL_BeginPolygons(polygons);
    for (int32_t j = 0; j < side; ++j)
        for (int32_t i = 0; i < side; ++i) {
            const int32_t a = j * (side + 1) + i;
            for (int32_t v : {a, a + 1, a + side + 2, a + side + 1}) DL_AddPolygonVertex(&polygons, v);
            DL_ClosePolygon(&polygons);
        }
    DL_EndPolygons(&polygons);
    return polygons;
}

void BuildPolygons(benchmark::State& state) {
    const int32_t side = int32_t(state.range(0)), storage = int32_t(state.range(1));
    for (auto _ : state) {
        DLPolygonArray* polygons = GridPolygons(side, storage);
        benchmark::DoNotOptimize(polygons);
        DL_FreePolygonArray(&polygons);
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BuildPolygons)->Args({316, 0})->Args({316, 1});   // about 100 000 quads

void EdgesAndNormals(benchmark::State& state) {
    const int32_t side = int32_t(state.range(0));
    DLVectorArray* points = GridPoints(side);
    DLPolygonArray* polygons = GridPolygons(side, int32_t(state.range(1)));
    for (auto _ : state) {
        DLLinkArray* edges = DL_PolygonEdges(polygons, DL_Count(points));
        DL_ComputePolygonNormals(polygons, points);
        benchmark::DoNotOptimize(edges);
        DL_FreeLinkArray(&edges);
    }
    state.SetItemsProcessed(state.iterations() * side * side);
    DL_FreePolygonArray(&polygons);
    DL_FreeVectorArray(&points);
}
BENCHMARK(EdgesAndNormals)->Args({316, 0})->Args({316, 1});

} // namespace

BENCHMARK_MAIN();
