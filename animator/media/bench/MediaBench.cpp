// Benchmarks of the media engines: run-length writing and reading of native frames, the resampler, and
// reading movie frames through the media layer.
#include "animator/media/ImageFile.h"
#include "animator/media/VidEngineIMG.h"
#include "animator/media/VidResampler.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace VideoImage;

namespace {

FS_Path PathOf(const std::string& file, uint32_t type) {
    FS_Path path;
    FS_SetFromNativePath(path, file.c_str());
    path.SetFileType(type);
    return path;
}

// A frame with flat areas and noise, as rendered frames have.
std::vector<PixelWord> TestFrame(int w, int h) {
    std::vector<PixelWord> pixels(size_t(w) * h);
    uint32_t seed = 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            pixels[size_t(y) * w + x] = (x / 64 + y / 64) % 2 ? 0xFF204060u : (0xFF000000u | (seed >> 8));
        }
    return pixels;
}

const std::string kFolder = std::filesystem::temp_directory_path().string();

void NativeWrite(benchmark::State& state) {
    const int w = 640, h = 480;
    const auto pixels = TestFrame(w, h);
    const std::string file = kFolder + "/bench-write.ovd";
    for (auto _ : state) {
        Vid_EngineIMG writer(PathOf(file, kImageTypeNative), kVid_Write);
        writer.BeginWrite(w, h, 32, 0.0f);
        writer.WriteRows(pixels.data(), h, w * 4);
        writer.EndWrite();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
    std::filesystem::remove(file);
}
BENCHMARK(NativeWrite);

void NativeRead(benchmark::State& state) {
    const int w = 640, h = 480;
    const std::string file = kFolder + "/bench-read.ovd";
    {
        const auto pixels = TestFrame(w, h);
        Vid_EngineIMG writer(PathOf(file, kImageTypeNative), kVid_Write);
        writer.BeginWrite(w, h, 32, 0.0f);
        writer.WriteRows(pixels.data(), h, w * 4);
        writer.EndWrite();
    }
    std::vector<PixelWord> out(size_t(w) * h);
    Vid_EngineIMG reader(PathOf(file, kImageTypeNative), kVid_Read);
    for (auto _ : state) {
        reader.BeginRead(1, w);
        reader.ReadRows(out.data(), h, w * 4);
    }
    state.SetItemsProcessed(state.iterations() * w * h);
    std::filesystem::remove(file);
}
BENCHMARK(NativeRead);

void Resample(benchmark::State& state) {
    const int sw = 640, sh = 480, dw = int(state.range(0)), dh = int(state.range(1));
    const auto source = TestFrame(sw, sh);
    std::vector<PixelWord> out(size_t(dw) * dh);
    for (auto _ : state)
        benchmark::DoNotOptimize(Image_ResampleBuffer(source.data(), sw * 4, sw, sh, out.data(), dw * 4, dw, dh, false));
    state.SetItemsProcessed(state.iterations() * dw * dh);
}
BENCHMARK(Resample)->Args({320, 240})->Args({1280, 960})->Args({100, 75});

void MovieRead(benchmark::State& state) {
    const std::string movie = kFolder + "/bench-movie.mov";
    const std::string make = "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=30 -frames:v 30 -c:v qtrle " + movie;
    if (std::system(make.c_str()) != 0) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    ImageFile file(PathOf(movie, kImageTypeMovie));
    std::vector<PixelWord> out(320 * 240);
    int frame = 1;
    for (auto _ : state) {
        file.BeginRead(frame, 320);
        file.ReadRows(out.data(), 240, 320 * 4);
        frame = frame % 30 + 1;
    }
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove(movie);
}
BENCHMARK(MovieRead);

}  // namespace

BENCHMARK_MAIN();
