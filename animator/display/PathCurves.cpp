#include "animator/display/PathCurves.h"

#include <algorithm>

#include "animator/scene/KeyCurve.h"
#include "animator/scene/CurveFrameValues.h"
#include "animator/scene/TimeBase.h"
#include "util/Containers.h"
#include "util/MemoryBlocks.h"

namespace {
constexpr int32_t kHoldBehaviour = 2;   // what every new curve has on both sides

PathCurves* NewRecord() {
    try {
        return static_cast<PathCurves*>(Mem_Alloc(int32_t(sizeof(PathCurves))));
    } catch (const AllocException&) {
        throw DLException(kDLCreating, kDLPathFamily, "out of memory");
    }
}
} // namespace

PathCurves* DL_NewPathCurves(KeyCurve* x, KeyCurve* y, KeyCurve* z, KeyCurve* addedX, KeyCurve* addedY, KeyCurve* addedZ) {
    PathCurves* record = NewRecord();
    DL_SetPathCurves(record, x, y, z, addedX, addedY, addedZ);
    return record;
}

PathCurves* DL_NewPositionPathCurves(KeyCurve* x, KeyCurve* y, KeyCurve* z) { return DL_NewPathCurves(x, y, z, nullptr, nullptr, nullptr); }

void DL_SetPathCurves(PathCurves* record, KeyCurve* x, KeyCurve* y, KeyCurve* z, KeyCurve* addedX, KeyCurve* addedY, KeyCurve* addedZ) {
    if (record) *record = PathCurves{0, x, y, z, addedX, addedY, addedZ};
}

void DL_SetPositionPathCurves(PathCurves* record, KeyCurve* x, KeyCurve* y, KeyCurve* z) {
    DL_SetPathCurves(record, x, y, z, nullptr, nullptr, nullptr);
}

void DL_FreePathCurves(PathCurves** record) {
    if (record) Mem_Free(reinterpret_cast<void**>(record));
}

bool DL_PathFrameRange(const PathCurves* record, int32_t* first, int32_t* end) {
    *first = *end = 1;
    if (!record || !record->x) return false;
    const TimeBase& time = Time_Base();
    double a = record->x->firstKeyTime, b = record->x->lastKeyTime;
    auto extend = [&](const KeyCurve* c) {
        if (c->beforeRange != kHoldBehaviour && a > time.startTime) a = time.startTime;
        if (c->afterRange != kHoldBehaviour && b < time.endTime) b = time.endTime;
    };
    extend(record->x);
    for (const KeyCurve* c : {record->y, record->z, record->addedX, record->addedY, record->addedZ}) {
        if (!c) continue;
        a = std::min(a, c->firstKeyTime);
        b = std::max(b, c->lastKeyTime);
        extend(c);
    }
    int32_t lo = Time_ToFrame(a), hi = Time_ToFrame(b);
    for (const KeyCurve* c : {record->x, record->y, record->z, record->addedX, record->addedY, record->addedZ}) {
        if (!c || !Key_HasFrameCache(c)) continue;
        lo = std::min(lo, Key_FirstCachedFrame(c));
        hi = std::max(hi, Key_LastCachedFrame(c));
    }
    *first = std::max(lo, 1);
    *end = std::min(time.totalFrames, hi) + 1;
    return true;
}

bool DL_PathExtent(const PathCurves* record, const M3D_Matrix matrix, double min[3], double max[3]) {
    int32_t first, end;
    if (!DL_PathFrameRange(record, &first, &end)) return false;
    Extent extent(3);
    for (int32_t f = first; f <= end; ++f) {
        const FrameTimeRecord* times = &Time_ProjectFrameTimes();
        auto at = [&](KeyCurve* c) { return c ? Curve_ValueAtFrame(c, times, f) : 0.0; };
        double x = at(record->x) + at(record->addedX);
        double y = at(record->y) + at(record->addedY);
        double z = at(record->z) + at(record->addedZ);
        if (matrix) M3D_TransformXYZ(matrix, &x, &y, &z);
        extent.Add(x, y, z);
    }
    if (!extent.HasPoints()) return false;
    extent.GetMin(&min[0], &min[1], &min[2]);
    extent.GetMax(&max[0], &max[1], &max[2]);
    return true;
}
