// OBJ to VIRU conversion of a large quad grid (1000 x 1000 quads unless EXCHANGE_BENCH_SIDE says
// otherwise): seconds per stage (parse, normals, weld, tessellate, write) and the peak resident size.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "animator/exchange/glossanlib/FmFact.h"
#include "animator/exchange/glossanlib/FmOBJ.h"
#include "animator/exchange/translator/MeshWelder.h"
#include "animator/exchange/translator/ModelPreparation.h"
#include "animator/exchange/translator/OVTranslator.h"
#include "animator/exchange/translator/Tesselator.h"
#include "framework/tarvik/Strm_MemoryStream.h"

namespace {

int Side() {
    const char* text = std::getenv("EXCHANGE_BENCH_SIDE");
    return text ? std::max(1, std::atoi(text)) : 1000;
}

// A gently curved grid, so normals differ and the weld has real work.
std::string GridObj(int side) {
    std::string obj;
    obj.reserve(size_t(side + 1) * size_t(side + 1) * 40 + size_t(side) * size_t(side) * 40);
    char line[128];
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x) {
            std::snprintf(line, sizeof line, "v %d %d %.4f\n", x, y, 0.001 * ((x * 7 + y * 3) % 11));
            obj += line;
        }
    obj += "g grid\n";
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int a = y * (side + 1) + x + 1;
            std::snprintf(line, sizeof line, "f %d %d %d %d\n", a, a + 1, a + side + 2, a + side + 1);
            obj += line;
        }
    return obj;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_ObjToFact(benchmark::State& state) {
    const std::string obj = GridObj(Side());
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        OV_Translator t;
        {
            Strm_MemoryStream in(const_cast<char*>(obj.data()), obj.size());
            Fm_OBJImporter().Import(t, in);
        }
        state.counters["parse_s"] = Seconds(start);

        start = std::chrono::steady_clock::now();
        ImportOptions normalsOnly;
        normalsOnly.skipValidation = true;
        Exchange_PrepareModel(t, "grid", normalsOnly);
        state.counters["normals_s"] = Seconds(start);

        start = std::chrono::steady_clock::now();
        MeshGroup welded;
        MeshWelder().Weld(t.GroupAt(0), welded, ImportOptions(), 0);
        t.GroupAt(0).Assign(welded);
        state.counters["weld_s"] = Seconds(start);

        start = std::chrono::steady_clock::now();
        GroupTesselator().Tesselate(t.GroupAt(0), 0);
        state.counters["tessellate_s"] = Seconds(start);

        start = std::chrono::steady_clock::now();
        Strm_CountingStream out;   // the bytes themselves are not kept: only the writing is timed
        Fm_FactExporter().Export(t, out);
        state.counters["write_s"] = Seconds(start);
        state.counters["triangles"] = t.GroupAt(0).PolygonCount();
        benchmark::DoNotOptimize(out.GetSize());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ObjToFact)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
