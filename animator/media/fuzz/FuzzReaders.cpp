// libFuzzer entry for the readers of outside files. Built once per reader with MEDIA_FUZZ_READER set to
// 1 native image, 2 Radiance, 3 IFF, 4 AIFF; every input is written to a private file and read whole.
// Refusals (the engines' and the sound engine's exceptions) are the expected outcome of bad input.
#include "animator/media/AudSampleData.h"
#include "animator/media/VidEngineHDR.h"
#include "animator/media/VidEngineIFF.h"
#include "animator/media/VidEngineIMG.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace VideoImage;

namespace {

std::string FuzzFile() {
    static std::string name = [] {
        std::string n = "/tmp/media-fuzz-XXXXXX";
        const int fd = mkstemp(n.data());
        if (fd >= 0) close(fd);
        return n;
    }();
    return name;
}

void ReadImage(Vid_Engine& engine) {
    FWRect bounds;
    engine.GetBounds(bounds);
    const int frames = std::min(engine.GetFrameCount(), 4);
    std::vector<PixelWord> pixels(size_t(bounds.Width()) * size_t(bounds.Height()));
    for (int f = 1; f <= frames; ++f) {
        engine.BeginRead(f, bounds.Width());
        engine.ReadRows(pixels.data(), bounds.Height(), bounds.Width() * 4);
        engine.EndRead();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = FuzzFile();
    FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    FS_Path path;
    FS_SetFromNativePath(path, name.c_str());
    try {
#if MEDIA_FUZZ_READER == 1
        Vid_EngineIMG engine(path, kVid_Read);
        ReadImage(engine);
#elif MEDIA_FUZZ_READER == 2
        Vid_EngineHDR engine(path, kVid_Read);
        ReadImage(engine);
#elif MEDIA_FUZZ_READER == 3
        Vid_EngineIFF engine(path, kVid_Read);
        ReadImage(engine);
#else
        Aud_SampleData sound(path);
        Aud_ChannelCache cache(sound);
        cache.GetSamples(0);
#endif
    } catch (const Vid_ExceptionX&) {
    } catch (const Aud_Exception&) {
    }
    return 0;
}
