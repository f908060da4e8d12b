// The ray tracer's frame set-up: the pool of ray records (a stack bounded by the recursion limit, plus the
// shadow ray's record), the traversal table, the facet tree and the row caches of sub-sampled pixels.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/services/Err.h"
#include "renderengine/control/Light.h"
#include "renderengine/raytrace/Rayt.h"
#include "renderengine/frame/Rfrm.h"

RayFrameState gRayt;

namespace {

constexpr uint64_t kLightScratchBytes = 16;

void PrepareSample(RayRecord* record, float* scratch) {
    std::memset(record, 0, sizeof *record);
    record->sample.surfaceValues = &record->trace.surface;
    record->sample.lightMapResults = scratch;
}

}  // namespace

namespace {

constexpr int kMaxSampleCopies = 64;
struct SampleCopy {
    ShadeSample* copy;
    ShadeSample* original;
};
SampleCopy gSampleCopies[kMaxSampleCopies];
int gSampleCopyCount = 0;

}  // namespace

void RAYT_PushSampleCopy(ShadeSample* copy, ShadeSample* original) {
    if (gSampleCopyCount < kMaxSampleCopies) gSampleCopies[gSampleCopyCount] = SampleCopy{copy, original};
    ++gSampleCopyCount;
}

void RAYT_PopSampleCopy() {
    if (gSampleCopyCount > 0) --gSampleCopyCount;
}

RaySampleFields* RAYT_SampleFields(ShadeSample* sample) {
    for (int i = std::min(gSampleCopyCount, kMaxSampleCopies) - 1; i >= 0; --i)
        if (gSampleCopies[i].copy == sample) sample = gSampleCopies[i].original;
    if (gRayt.pool != nullptr) {
        auto address = reinterpret_cast<uintptr_t>(sample);
        auto first = reinterpret_cast<uintptr_t>(&gRayt.pool[0].sample);
        auto end = reinterpret_cast<uintptr_t>(&gRayt.pool[gRayt.recursionLimit + 1].sample);
        if (address >= first && address < end && (address - first) % sizeof(RayRecord) == 0)
            return &gRayt.pool[(address - first) / sizeof(RayRecord)].trace;
    }
    return &gRayt.primary;
}

RayRecord* RAYT_TakeRay() {
    if (gRayt.pool == nullptr || gRayt.depth >= gRayt.recursionLimit) return nullptr;
    return &gRayt.pool[gRayt.depth++];
}

void RAYT_GiveBackRay() {
    if (gRayt.depth > 0) --gRayt.depth;
}

RayRecord* RAYT_ShadowRay() { return gRayt.pool == nullptr ? nullptr : &gRayt.pool[gRayt.recursionLimit]; }

void RAYT_BeginFrame(uint32_t recursionLimit, uint32_t leafThreshold) {
    RAYT_InitDiskSamples();
    if (Err_Aborted()) return;
    gRayt.traversal = nullptr;
    gRayt.traversalInUse = 0;
    gRayt.recursionLimit = recursionLimit;
    gRayt.leafThreshold = leafThreshold;
    gRayt.depth = 0;
    gRayt.pool = nullptr;
    gRayt.cacheRows = 0;
    gRayt.secondaryRows = nullptr;
    gRayt.shadowRows = nullptr;
    gRayt.shadowRays = 0;
    gRayt.shadowFace = ShadowFaceChoice{};
    uint64_t records = uint64_t(recursionLimit) + 1;
    auto* pool = static_cast<RayRecord*>(Arena_Allocate(records * sizeof(RayRecord)));
    if (pool == nullptr) {
        Err_ReportOutOfMemory(kRaytCode, kRaytPoolMemory, int64_t(records * sizeof(RayRecord)), nullptr);
        return;
    }
    uint64_t scratchBytes = uint64_t(gLights.count) * kLightScratchBytes;
    for (uint64_t i = 0; i < records && !Err_Aborted(); ++i) {
        float* scratch = static_cast<float*>(Arena_Allocate(scratchBytes));
        if (scratchBytes != 0 && scratch == nullptr) {
            Err_ReportOutOfMemory(kRaytCode, kRaytScratchMemory, int64_t(scratchBytes), nullptr);
            continue;
        }
        if (scratch != nullptr) std::memset(scratch, 0, scratchBytes);
        PrepareSample(&pool[i], scratch);
    }
    gRayt.pool = pool;

    if (!Err_Aborted()) {
        uint64_t bytes = uint64_t(kTraversalEntries) * sizeof(TraversalEntry);
        gRayt.traversal = static_cast<TraversalEntry*>(Arena_Allocate(bytes));
        if (gRayt.traversal == nullptr) Err_ReportOutOfMemory(kRaytCode, kRaytTraversalMemory, int64_t(bytes), nullptr);
        else std::memset(gRayt.traversal, 0, bytes);
    }

    if (!Err_Aborted()) RAYT_BuildTree();

    // The media the band's samples start in: the world's, and every object that encloses the viewer.
    if (!Err_Aborted()) {
        ShadeSample viewer{};
        RAYT_InitMediaStack(&viewer);
    }

    if (Err_Aborted()) return;
    uint32_t rows = gFrame.grid & ~1u;
    if (rows == 0) return;
    uint64_t arrayBytes = uint64_t(rows) * sizeof(void*);
    auto** secondary = static_cast<SecondaryCacheEntry**>(Arena_Allocate(arrayBytes));
    auto** shadow = static_cast<ShadowCacheEntry**>(Arena_Allocate(arrayBytes));
    if (secondary == nullptr || shadow == nullptr) {
        Err_ReportOutOfMemory(kRaytCode, kRaytCacheArrayMemory, int64_t(arrayBytes), nullptr);
        return;
    }
    uint64_t columns = uint64_t(gFrame.sampleRect.width < 0 ? 0 : gFrame.sampleRect.width) / 2;
    uint64_t secondaryBytes = columns * sizeof(SecondaryCacheEntry);
    uint64_t shadowBytes = columns * gLights.rayShadowIds * sizeof(ShadowCacheEntry);
    for (uint32_t r = 0; r < rows && !Err_Aborted(); ++r) {
        secondary[r] = static_cast<SecondaryCacheEntry*>(Arena_Allocate(secondaryBytes));
        if (secondary[r] == nullptr && secondaryBytes != 0) {
            Err_ReportOutOfMemory(kRaytCode, kRaytScratchMemory, int64_t(secondaryBytes), nullptr);
            break;
        }
        if (secondary[r] != nullptr) std::memset(secondary[r], 0, secondaryBytes);
        shadow[r] = static_cast<ShadowCacheEntry*>(Arena_Allocate(shadowBytes));
        if (shadow[r] == nullptr && shadowBytes != 0) {
            Err_ReportOutOfMemory(kRaytCode, kRaytShadowRowMemory, int64_t(shadowBytes), nullptr);
            break;
        }
        if (shadow[r] != nullptr) std::memset(shadow[r], 0, shadowBytes);
    }
    gRayt.cacheRows = rows;
    gRayt.secondaryRows = secondary;
    gRayt.shadowRows = shadow;
}

void RAYT_ResetFrameState() {
    gRayt.shadowFace = ShadowFaceChoice{};
    for (int k = 0; k < 3; ++k) gRayt.rootMinimum[k] = gRayt.rootMaximum[k] = 0.0;
    gRayt.root = 0;
    std::memset(gRayt.buckets, 0, sizeof gRayt.buckets);
    gRayt.highestBucket = 0;
    // The job's memory that held the frame's records is gone: forget them.
    gRayt.pool = nullptr;
    gRayt.depth = 0;
    gRayt.traversal = nullptr;
    gRayt.traversalInUse = 0;
    gRayt.cacheRows = 0;
    gRayt.secondaryRows = nullptr;
    gRayt.shadowRows = nullptr;
}
