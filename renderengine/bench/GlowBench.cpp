// Time of the glow pass over one band at 4 x 4 sub-samples per pixel with 1 to 8 volume lights, per pixel
// (one evaluation per distinct surface) and per sub-sample. Prints one line per light count.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/shade/Shade.h"
#include "renderengine/post/Vol.h"

namespace {

constexpr int32_t kGrid = 4, kWidth = 640 * kGrid, kRows = 16 * kGrid;

double Seconds(void (*pass)(ShadeContext*), ShadeContext* context, int repeats) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) pass(context);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

}  // namespace

int main() {
    std::vector<std::vector<uint32_t>> words(4 * kRows, std::vector<uint32_t>(kWidth + 2, 0));
    std::vector<uint32_t*> rows;
    for (auto& row : words) rows.push_back(row.data());
    ShadeContext context{};
    const int32_t rect[6] = {-kRows / 2, -kWidth / 2, kRows / 2, kWidth / 2, kWidth, kRows};
    std::memcpy(context.bandRect, rect, sizeof rect);
    context.itemRows = rows.data();
    context.nextItemRows = rows.data() + kRows;
    context.colourRows = rows.data() + 2 * kRows;
    context.filterRows = rows.data() + 3 * kRows;

    gCamera.parallel = false;
    gCamera.farUnprojectX = gCamera.farUnprojectY = 1e100 / (kWidth / 2);
    gShadeFrame.dither = true;
    std::vector<LightRecord> lights(8);
    std::vector<VolumeRecord> volumes(8);
    std::printf("lights  per-pixel ms/band  per-sub-sample ms/band\n");
    for (int n = 1; n <= 8; ++n) {
        for (int i = 0; i < n; ++i) {
            LightRecord& l = lights[size_t(i)];
            l = LightRecord{};
            l.position[0] = -0.8 + 0.2 * i;
            l.position[2] = 2.0;
            l.flags = kLightVolume;
            VolumeRecord& v = volumes[size_t(i)];
            v = VolumeRecord{};
            v.innerRadius = 0.1f;
            v.outerRadius = 0.5f;
            v.density = 0.5f;
            v.innerColour[0] = 1.0f;
            v.flags = kVolumeRGBGradient;
            l.volume = &v;
            l.next = i + 1 < n ? &lights[size_t(i + 1)] : nullptr;
        }
        gLights.first = lights.data();
        gFrame.grid = kGrid;
        const double pixels = Seconds(Shade_GlowPixelsFirst, &context, 5);
        gFrame.grid = 1;
        const double samples = Seconds(Shade_GlowBandFirst, &context, 2);
        std::printf("%6d  %18.2f  %22.2f\n", n, pixels * 1e3, samples * 1e3);
    }
    gLights.first = nullptr;
    return 0;
}
