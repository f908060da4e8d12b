// Points per second of every deformer type built here, the blob way, over 100k points (run by hand).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "animator/deform/DeformBlob.h"
#include "animator/deform/host/DeformBlobWriter.h"
#include "animator/deform/host/DeformRegistry.h"
#include "animator/deform/host/Deformation.h"

namespace {

constexpr int kPoints = 100000;

void WalkType(benchmark::State& state) {
    const auto type = int16_t(state.range(0));
    Deform_InitRegistry();
    const double low[3] = {-1, -1, -1}, high[3] = {1, 1, 1};
    Deformation* d = Deform_New(nullptr);
    DeformRegion* region = Deform_AppendRegion(d, low, high);
    DeformerEntry* entry = Deform_AppendEntry(d, region, type);
    entry->settings.amount = type == kDeformStretch ? 100.0 : 45.0;
    if (type == kDeformStretch) {
        region->data.high[0] = 2.0;   // stretched along x since the capture
    }
    DeformBlobBuffer buffer;
    Deform_ClearBlob(&buffer);
    Deform_OpenBlob(&buffer);
    Deform_WriteObject(&buffer, d, nullptr);
    std::vector<uint64_t> blob((std::size_t(buffer.count) + 7) / 8);
    std::memcpy(blob.data(), buffer.data, std::size_t(buffer.count));
    Deform_FreeBlobBytes(&buffer);
    std::vector<double> points(3 * kPoints);
    for (int i = 0; i < kPoints; ++i)
        for (int k = 0; k < 3; ++k) points[std::size_t(3 * i + k)] = -1.5 + 3.0 * double((i * (k + 7)) % 997) / 997.0;
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            double p[3] = {points[std::size_t(3 * i)], points[std::size_t(3 * i + 1)], points[std::size_t(3 * i + 2)]};
            Deform_ApplyToPoint(blob.data(), p, nullptr, nullptr);
            benchmark::DoNotOptimize(p);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
    Deform_Delete(&d);
}

}  // namespace

BENCHMARK(WalkType)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
