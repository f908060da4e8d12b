// Faceting a body of 10,002 faces through the layer (conversion into a shape, the mesher, announcing every node
// and triangle to a mesh manager) against the shape kernel's mesher alone on the same shape.
#include "platform/kernel/Faceter.h"
#include "platform/kernel/ShapeConvert.h"
#include "platform/kernel/tests/TestBodies.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <TopoDS_Shape.hxx>

#include <benchmark/benchmark.h>

namespace {

// 1,667 unit blocks side by side, one lump each, faceted as triangles.
BODY* ManyBlocks() {
    BODY* body = kernel_test::MakeBlock(position(0, 0, 0), position(1, 1, 1));
    for (int i = 1; i < 1667; ++i) {
        const double x = 2.0 * (i % 41), y = 2.0 * (i / 41);
        kernel_test::JoinLumps(body, kernel_test::MakeBlock(position(x, y, 0), position(x + 1, y + 1, 1)));
    }
    return body;
}

class Counter : public MESH_MANAGER {
public:
    long nodes = 0, polys = 0;
    logical need_indexed_polygons() override { return TRUE; }
    void* announce_indexed_node(int, const par_pos&, const position&, const unit_vector&) override {
        ++nodes;
        return this;
    }
    void start_indexed_polygon(int, int, int) override { ++polys; }
};

void LayerFacet(benchmark::State& state) {
    api_start_modeller(0);
    BODY* body = ManyBlocks();
    REFINEMENT* ref = nullptr;
    api_create_refinement(ref);
    ref->set_triang_mode(AF_TRIANG_ALL);
    ref->set_surface_tol(0.01);
    api_set_entity_refinement(body, ref, TRUE);
    Counter counter;
    api_set_mesh_manager(&counter);
    for (auto _ : state) {
        if (!api_facet_entity(body).ok()) state.SkipWithError("faceting failed");
    }
    state.counters["triangles"] = static_cast<double>(counter.polys) / static_cast<double>(state.iterations());
    api_set_mesh_manager(nullptr);
    api_stop_modeller();
}
BENCHMARK(LayerFacet)->Unit(benchmark::kMillisecond);

void RawMesher(benchmark::State& state) {
    api_start_modeller(0);
    BODY* body = ManyBlocks();
    const shape_convert::body_shape bs(body, shape_convert::body_shape::space::own);
    const TopoDS_Shape& shape = bs.shape();
    for (auto _ : state) {
        state.PauseTiming();
        BRepTools::Clean(shape);
        state.ResumeTiming();
        BRepMesh_IncrementalMesh mesher(shape, 0.01, Standard_False, 30 * M_PI / 180, Standard_False);
        benchmark::DoNotOptimize(mesher.IsDone());
    }
    api_stop_modeller();
}
BENCHMARK(RawMesher)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
