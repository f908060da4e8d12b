// Union of two pocketed plates of about 10,000 faces each through the layer (conversion of both bodies into
// shapes, the fuse, attributes following its history, the result back into the blank) against the shape
// kernel's own fuse of the same two shapes. The argument is the number of pockets along each side (45 for
// the full-size plates); the plates overlap by two pocket columns, whose pockets coincide.
#include "platform/kernel/Booleans.h"
#include "platform/kernel/ShapeConvert.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>

#include <benchmark/benchmark.h>

namespace {

// A plate 1 thick with n × n pockets of 1 × 1 × 0.5 on a pitch of 2, its corner at x0.
TopoDS_Shape Plate(int n, double x0) {
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(x0, 0, 0), gp_Pnt(x0 + 2 * n, 2 * n, 1)).Shape();
    TopoDS_Compound pockets;
    BRep_Builder b;
    b.MakeCompound(pockets);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = x0 + 2 * i + 0.5, y = 2 * j + 0.5;
            b.Add(pockets, BRepPrimAPI_MakeBox(gp_Pnt(x, y, 0.5), gp_Pnt(x + 1, y + 1, 1.5)).Shape());
        }
    return BRepAlgoAPI_Cut(plate, pockets).Shape();
}

// Both plates as bodies; the second starts two pocket columns before the first ends.
void Plates(int n, BODY*& a, BODY*& b) {
    shape_convert::shape_body pa(Plate(n, 0)), pb(Plate(n, 2.0 * (n - 2)));
    a = pa.body();
    b = pb.body();
}

void LayerUnion(benchmark::State& state) {
    api_start_modeller(0);
    BODY* a = nullptr;
    BODY* b = nullptr;
    Plates(static_cast<int>(state.range(0)), a, b);
    for (auto _ : state) {
        state.PauseTiming();
        BODY* blank = nullptr;
        BODY* tool = nullptr;
        api_copy_body(a, blank);
        api_copy_body(b, tool);
        state.ResumeTiming();
        if (!api_unite(tool, blank).ok()) state.SkipWithError("union failed");
    }
    api_stop_modeller();
}
BENCHMARK(LayerUnion)->Arg(10)->Arg(45)->Unit(benchmark::kSecond)->Iterations(1);

void RawFuse(benchmark::State& state) {
    api_start_modeller(0);
    BODY* a = nullptr;
    BODY* b = nullptr;
    Plates(static_cast<int>(state.range(0)), a, b);
    const shape_convert::body_shape sa(a, shape_convert::body_shape::space::own);
    const shape_convert::body_shape sb(b, shape_convert::body_shape::space::own);
    for (auto _ : state) {
        BRepAlgoAPI_Fuse fuse(sa.shape(), sb.shape());
        benchmark::DoNotOptimize(fuse.IsDone());
    }
    api_stop_modeller();
}
BENCHMARK(RawFuse)->Arg(10)->Arg(45)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
