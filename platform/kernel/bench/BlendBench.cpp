// Rounding 100 edges of a body through the layer (blend attributes, the body converted into a shape, the
// fillet build, blend surfaces and attributes following the build's history, the result back into the body)
// against the shape kernel's own fillet build of the same edges on the same shape. The body is a plate with
// 5 × 5 square pegs; the four top edges of every peg are rounded.
#include "platform/kernel/Blends.h"
#include "platform/kernel/ShapeConvert.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kRadius = 0.1;

TopoDS_Shape PeggedPlate() {
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(10, 10, 1)).Shape();
    TopoDS_Compound pegs;
    BRep_Builder b;
    b.MakeCompound(pegs);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const double x = 2 * i + 0.5, y = 2 * j + 0.5;
            b.Add(pegs, BRepPrimAPI_MakeBox(gp_Pnt(x, y, 0.5), gp_Pnt(x + 1, y + 1, 2)).Shape());
        }
    return BRepAlgoAPI_Fuse(plate, pegs).Shape();
}

// The edges of the body at the pegs' top (z = 2 at both ends).
void PegTopEdges(BODY* body, ENTITY_LIST& out) {
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    for (int i = 0; i < edges.count(); ++i) {
        EDGE* e = static_cast<EDGE*>(edges[i]);
        if (std::fabs(e->start()->geometry()->coords().z() - 2) < 1e-9 &&
            std::fabs(e->end()->geometry()->coords().z() - 2) < 1e-9)
            out.add(e);
    }
}

void LayerRound100Edges(benchmark::State& state) {
    api_start_modeller(0);
    shape_convert::shape_body made(PeggedPlate());
    BODY* plate = made.body();
    for (auto _ : state) {
        state.PauseTiming();
        BODY* body = nullptr;
        api_copy_body(plate, body);
        ENTITY_LIST edges;
        PegTopEdges(body, edges);
        if (edges.count() != 100) state.SkipWithError("expected 100 peg edges");
        state.ResumeTiming();
        var_radius* r = nullptr;
        api_make_radius_constant(kRadius, r);
        std::unique_ptr<var_radius> keep(r);
        api_set_abh_blends(edges, r, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0.0, 0.0,
                           nullptr, 0.0, 0.0, 1, 1, 0.0, 0.0);
        if (!api_fix_blends(edges).ok()) state.SkipWithError("fix failed");
    }
    api_stop_modeller();
}
BENCHMARK(LayerRound100Edges)->Unit(benchmark::kMillisecond)->Iterations(3);

void RawFillet100Edges(benchmark::State& state) {
    api_start_modeller(0);
    shape_convert::shape_body made(PeggedPlate());
    BODY* plate = made.body();
    ENTITY_LIST edges;
    PegTopEdges(plate, edges);
    for (auto _ : state) {
        // A fresh conversion each time, as the layer makes one: a fillet build leaves data on the shape it ran
        // on that would make a second build on it faster than any first one.
        state.PauseTiming();
        const shape_convert::body_shape shape(plate, shape_convert::body_shape::space::own);
        state.ResumeTiming();
        BRepFilletAPI_MakeFillet fillet(shape.shape());
        for (int i = 0; i < edges.count(); ++i) fillet.Add(kRadius, TopoDS::Edge(*shape.shape_of(edges[i])));
        fillet.Build();
        if (!fillet.IsDone()) state.SkipWithError("fillet failed");
        benchmark::DoNotOptimize(fillet.Shape());
    }
    api_stop_modeller();
}
BENCHMARK(RawFillet100Edges)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
