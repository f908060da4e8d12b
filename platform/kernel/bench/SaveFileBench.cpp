// Save and restore speed of the save files, in bytes per second: a sheet of 10,000 planar faces (a 100 x 100
// grid sharing its edges and vertices) written and read as SAT text and as SAB binary.
#include "platform/kernel/tests/SaveModels.h"

#include <benchmark/benchmark.h>

using namespace kernel_test;

namespace {

BODY* MakeGrid(int n) {
    std::vector<position> corners;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) corners.emplace_back(i, j, 0.001 * ((i * 7 + j * 3) % 11));
    std::vector<std::vector<int>> loops;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            loops.push_back({a, a + 1, a + n + 2, a + n + 1});
        }
    return MakeBodyFromFaces(corners, loops);
}

struct Model {
    Model() {
        api_start_modeller(0);
        list.add(MakeGrid(100));
    }
    ~Model() { api_stop_modeller(); }
    ENTITY_LIST list;
};

void Save(benchmark::State& state, bool text) {
    Model m;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string data = SaveToString(m.list, text);
        bytes += data.size();
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void Restore(benchmark::State& state, bool text) {
    Model m;
    const std::string data = SaveToString(m.list, text);
    size_t bytes = 0;
    for (auto _ : state) {
        ENTITY_LIST back;
        if (!RestoreFromString(data, text, back).ok()) state.SkipWithError("restore failed");
        bytes += data.size();
        state.PauseTiming();
        for (int i = 0; i < back.count(); ++i) api_delent(back[i]);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_SatSave(benchmark::State& s) { Save(s, true); }
void BM_SatRestore(benchmark::State& s) { Restore(s, true); }
void BM_SabSave(benchmark::State& s) { Save(s, false); }
void BM_SabRestore(benchmark::State& s) { Restore(s, false); }
BENCHMARK(BM_SatSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SatRestore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SabSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SabRestore)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
