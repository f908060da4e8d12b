// Generation time of the shape plug-in's costly kinds against their detail: geodesic spheres by frequency
// (faces, sticks and balls, whose duplicate tests dominate), rocks and teapots by detail, each run through the
// plug-in test host in the render engine's role. A program to run by hand: shape_bench [path to the .plm].
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/testhost/PlugTestHost.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

// Milliseconds of one SETM and GENM (best of three), and the vertex count of the model.
double Time(const char* path, const std::function<void(uint8_t*)>& setUp, size_t& vertices) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        PlugTestHost host;
        if (!host.Load(path) || host.Send(PlugCode("INIT")) != 0) return -1.0;
        setUp(host.Control());
        host.creator = kPlugHostRenderer;
        host.frame = 1;
        auto start = std::chrono::steady_clock::now();
        if (host.Send(PlugCode("SETM")) != 0 || host.Send(PlugCode("GENM")) != 0) return -1.0;
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        best = ms < best ? ms : best;
        vertices = host.Counts().vertices;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : SHAPE_PLUGIN;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // each line as soon as it is measured
    std::printf("kind       detail   vertices   ms\n");
    for (int32_t frequency : {1, 2, 4, 8, 16, 32}) {
        size_t vertices = 0;
        double ms = Time(path, [&](uint8_t* p) {
            p[shape::param::kKind] = shape::kGeodesic;
            p[shape::param::kStickMode] = 1;
            p[shape::param::kBallMode] = 1;
            shape::SetField<int32_t>(p, shape::param::kGeodesicFrequency, frequency);
        }, vertices);
        std::printf("geodesic   %6d   %8zu   %.2f\n", frequency, vertices, ms);
    }
    for (int32_t detail = 1; detail <= 5; ++detail) {   // the midpoint probes make each level about ten times dearer
        size_t vertices = 0;
        double ms = Time(path, [&](uint8_t* p) {
            p[shape::param::kKind] = shape::kRock;
            shape::SetField<int32_t>(p, shape::param::kRockDetail, detail);
        }, vertices);
        std::printf("rock       %6d   %8zu   %.2f\n", detail, vertices, ms);
    }
    for (int32_t detail : {4, 8, 16, 32, 64, 128}) {   // render detail: the quads, their smoothing and the emit
        size_t vertices = 0;
        double ms = Time(path, [&](uint8_t* p) {
            p[shape::param::kKind] = shape::kTeapot;
            shape::SetField<int32_t>(p, shape::param::kTeapotDetail + 4, detail);
        }, vertices);
        std::printf("teapot     %6d   %8zu   %.2f\n", detail, vertices, ms);
    }
    return 0;
}
