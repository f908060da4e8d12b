// Save and open speed of a large project, in MB/s of project file: by default 200 elements with 50
// channels of 2,000 keys each (PROJECT_BENCH_ELEMENTS, _CHANNELS and _KEYS change the sizes). The whole
// save and open run while the scene's element kinds can be stored; the channel lists, which make up
// nearly all of such a file, are measured on their own in any case.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animator/files/MaterialElements.h"
#include "animator/files/ModelElements.h"
#include "animator/files/project/ChannelChunks.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/session/ProjectCommands.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/KeyCurve.h"
#include "animator/scene/SceneList.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_MemoryStream.h"

namespace {
int Size(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}
const int kElements = Size("PROJECT_BENCH_ELEMENTS", 200);
const int kChannels = Size("PROJECT_BENCH_CHANNELS", 50);
const int kKeys = Size("PROJECT_BENCH_KEYS", 2000);

// Room for one element's channel list, so that the memory streams measured do not grow step by step.
uint64_t ListBytesGuess() { return uint64_t(kChannels) * (uint64_t(kKeys) * 48 + 512) + 4096; }

void AddChannels(NodeHeader* e) {
    ChannelRecord* list = nullptr;
    for (int c = 0; c < kChannels; ++c) {
        ChannelRecord* channel =
            Chan_Create(kChannelScalar, 5000 + 10 * c, 0, 2, 3, 0, e, nullptr, 0x5, 0, 0, nullptr, 0, 0, nullptr);
        KeyCurve* curve = Chan_GetCurve(channel, 0);
        for (int k = 0; k < kKeys; ++k) Key_AppendKey(curve, Key_New(double((k * 7 + c) % 101), k / 30.0, curve->interpolation));
        Chan_Insert(&list, channel, nullptr);
    }
    Elem_SetChannels(e, list);
}

void BuildScene() {
    Scene_FreeAll();
    for (int i = 0; i < kElements; ++i) {
        NodeHeader* e = Elem_Create(kKindGroup);
        Scene_AddElement(e);
        AddChannels(e);
    }
}

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    Scene_RegisterStandardKinds();
    Elem_RegisterRecordKinds();
    Model_RegisterKind();
    Material_RegisterRecordKind();
}

void BM_SaveAndOpen(benchmark::State& state) {
    Setup();
    BuildScene();
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "project_bench.prj";
    FS_Path path;
    FS_SetFromNativePath(path, file.c_str());
    Prj_SetFilePath(path);
    int64_t bytes = 0;
    for (auto _ : state) {
        if (!Prj_SaveIfModified(true)) {
            state.SkipWithError((std::string("the scene cannot be saved yet: ") + Prj_LastSaveError()).c_str());
            break;
        }
        bytes += int64_t(std::filesystem::file_size(file)) * 2;
        Scene_FreeAll();
        Prj_Open();   // without a camera it stops after reading, which is what is measured
        benchmark::DoNotOptimize(Scene_Count());
    }
    state.SetBytesProcessed(bytes);
    std::filesystem::remove(file);
    Scene_FreeAll();
}
BENCHMARK(BM_SaveAndOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ChannelListsWrite(benchmark::State& state) {
    Setup();
    BuildScene();
    int64_t bytes = 0;
    for (auto _ : state) {
        Strm_MemoryStream out;
        out.Reserve(ListBytesGuess() * uint64_t(kElements));   // the stream grows in small steps otherwise
        for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e)) Prj_WriteChannelList(out, e);
        bytes += int64_t(out.GetSize());
    }
    state.SetBytesProcessed(bytes);
    Scene_FreeAll();
}
BENCHMARK(BM_ChannelListsWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ChannelListsRead(benchmark::State& state) {
    Setup();
    BuildScene();
    std::vector<std::unique_ptr<Strm_MemoryStream>> lists;
    for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e)) {
        lists.push_back(std::make_unique<Strm_MemoryStream>());
        lists.back()->Reserve(ListBytesGuess());
        Prj_WriteChannelList(*lists.back(), e);
    }
    Scene_FreeAll();
    int64_t bytes = 0;
    for (auto _ : state) {
        for (auto& list : lists) {
            Strm_MemoryStream& s = *list;
            NodeHeader* e = Elem_Create(kKindGroup);
            Scene_AddElement(e);
            s.SetPosition(12);   // past the FORM header and its type
            Prj_ReadChannelList(s, int64_t(s.GetSize()) - 12, e);
            bytes += int64_t(s.GetSize());
        }
        state.PauseTiming();
        Scene_FreeAll();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ChannelListsRead)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
