// Speed of the kit: curve and surface evaluation (a million points each) and a cubic fit through 10,000 points.
#include "platform/nurbs/NurbsKit.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void MakeCubic(NlibCurve& c, NlibMemList& list) {
    N_AllocCurve(c, 9, 3, list);
    for (int i = 0; i <= 9; ++i) c.pol.Pw[i] = {double(i), std::sin(i * 0.7), std::cos(i * 0.3), kNlibNonRational};
    const double U[] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 7};
    for (int i = 0; i <= c.knt.m; ++i) c.knt.U[i] = U[i];
}

void BM_CurveEvaluation(benchmark::State& state) {
    NlibMemList list;
    NlibCurve c;
    MakeCubic(c, list);
    for (auto _ : state)
        for (int i = 0; i < 1000000; ++i) benchmark::DoNotOptimize(N_CurvePoint(c, 7.0 * i / 999999.0));
}
BENCHMARK(BM_CurveEvaluation)->Unit(benchmark::kMillisecond);

void BM_SurfaceEvaluation(benchmark::State& state) {
    NlibMemList list;
    NlibSurface s;
    N_AllocSurface(s, 5, 5, 3, 3, list);
    for (int i = 0; i <= 5; ++i)
        for (int j = 0; j <= 5; ++j) s.net.at(i, j) = {double(i), double(j), std::sin(i + j), kNlibNonRational};
    const double U[] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    for (int i = 0; i <= 9; ++i) s.knu.U[i] = s.knv.U[i] = U[i];
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            for (int j = 0; j < 1000; ++j) benchmark::DoNotOptimize(N_SurfacePoint(s, 3.0 * i / 999, 3.0 * j / 999));
}
BENCHMARK(BM_SurfaceEvaluation)->Unit(benchmark::kMillisecond);

void BM_FitThroughTenThousandPoints(benchmark::State& state) {
    NlibMemList list;
    NlibPointArray Q;
    N_AllocPoints(Q, 9999, list);
    for (int i = 0; i <= 9999; ++i) Q.Q[i] = {i * 0.01, std::sin(i * 0.01), std::cos(i * 0.013)};
    for (auto _ : state) {
        NlibMemList work;
        NlibCurve out;
        benchmark::DoNotOptimize(N_FITCLC(Q, 2, out, work));
        NlibCurve ls;
        benchmark::DoNotOptimize(N_FITGCA(Q, 199, 3, 2, ls, work));
    }
}
BENCHMARK(BM_FitThroughTenThousandPoints)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
