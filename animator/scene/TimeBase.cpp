// The project's time base, the playback walk, frame-time tables and evaluation requests.
#include "animator/scene/TimeBase.h"

#include <cmath>
#include <cstdlib>

#include "util/NumericCore.h"

namespace {
TimeBase g_timeBase{};
FrameTimeRecord g_projectTimes{0.0, 0.0, 0.0, -1, -1, 0, 0.0f, 0, 0.0, nullptr};

bool FieldsMode() { return g_timeBase.fields != 0; }
bool StepMode() { return g_timeBase.stepMode == 1 && g_timeBase.frameStep > 0; }
int32_t Step() { return g_timeBase.frameStep > 0 ? g_timeBase.frameStep : 1; }

// First and last position of the selection mode, in frames or fields.
void SelectionBounds(int16_t mode, int32_t* first, int32_t* last) {
    const TimeBase& tb = g_timeBase;
    switch (mode) {
    case kSelectAllFrames:
        *first = 1;
        *last = tb.totalFrames;
        return;
    case kSelectRange:
        if (FieldsMode()) {
            *first = Time_FieldStart(tb.rangeStart);
            *last = Time_FieldStart(tb.rangeEnd) + 1;
        } else {
            *first = tb.rangeStart;
            *last = tb.rangeEnd;
        }
        return;
    default:
        if (FieldsMode()) {
            *first = Time_FieldStart(tb.currentFrame);
            *last = *first + 1;
        } else {
            *first = *last = tb.currentFrame;
        }
        return;
    }
}

// The last position of the step grid that forward playback walks from `first`: in fields mode the
// second field of the last frame on the grid.
int32_t StepGridEnd(int32_t first, int32_t last) {
    const int32_t step = Step();
    if (FieldsMode()) {
        const int32_t pair = 2 * step;
        return first + ((last - first) / pair) * pair + 1;
    }
    return first + ((last - first) / step) * step;
}

// Start (reverse false) or end (reverse true) of a forward walk over the selection.
int32_t WalkEnd(bool atEnd) {
    const int16_t mode = g_timeBase.selectionMode;
    int32_t first = 0, last = 0;
    SelectionBounds(mode, &first, &last);
    if (!atEnd) return first;
    if (StepMode() && (mode == kSelectAllFrames || mode == kSelectRange)) return StepGridEnd(first, last);
    return last;
}

PlaybackRange RangeFor(int16_t mode) {
    PlaybackRange range{};
    SelectionBounds(mode, &range.first, &range.last);
    range.count = range.last - range.first + 1;
    if (mode == kSelectAllFrames) range.count = g_timeBase.totalFrames;
    if (StepMode() && (mode == kSelectAllFrames || mode == kSelectRange)) {
        const int32_t step = Step();
        if (FieldsMode())
            range.count = ((range.last - range.first) / (2 * step)) * 2 + 2;
        else
            range.count = (range.last - range.first) / step + 1;
    }
    range.frameDuration = Time_GetFrameDuration();
    return range;
}

// Step size of an advance by n frames in step mode: at least one step, rounded to whole steps.
int32_t AdvanceStep(int32_t n) {
    const int32_t step = Step();
    int32_t steps = (n + step / 2) / step;
    if (steps < 1) steps = 1;
    return steps * step;
}

void Next(PlaybackPosition* p, bool reverse) {
    int32_t f = p->frame;
    if (!StepMode()) {
        f += reverse ? -1 : 1;
    } else if (!FieldsMode()) {
        f += reverse ? -Step() : Step();
    } else {
        const bool secondField = (f % 2) == 0;
        if (!reverse)
            f = secondField ? f - 1 + 2 * Step() : f + 1;
        else
            f = secondField ? f - 1 : f - 2 * Step();
    }
    p->frame = f;
    Time_FramePosition(p);
}

void Advance(PlaybackPosition* p, int32_t n, bool reverse) {
    int32_t f = p->frame;
    if (!StepMode()) {
        f += reverse ? -n : n;
    } else {
        const int32_t c = AdvanceStep(n);
        if (!FieldsMode()) {
            f += reverse ? -c : c;
        } else {
            const bool secondField = (f % 2) == 0;
            if (!reverse)
                f = secondField ? f - 1 + 2 * c : f + n;
            else
                f = secondField ? f - n : f - 2 * c;
        }
    }
    p->frame = f;
    Time_FramePosition(p);
}

bool PassedEnd(int32_t lo, int32_t hi, int32_t f, bool forward) {
    const bool reverse = g_timeBase.reverse != 0;
    if (forward) return reverse ? f < lo : f > hi;
    return reverse ? f > hi : f < lo;
}
}  // namespace

TimeBase& Time_Base() { return g_timeBase; }

void Time_InitDefaults() {
    TimeBase& tb = g_timeBase;
    tb.startTime = 0.0;
    tb.endTime = 9.9666666666;
    tb.frameRate = 30.0;
    tb.playbackRate = tb.frameRate;
    tb.totalFrames = Math_RoundToInt((tb.endTime - tb.startTime) * tb.frameRate + 1);
    tb.rangeStart = 1;
    tb.rangeEnd = tb.totalFrames;
    tb.currentFrame = 1;
    tb.currentTime = 0.0;
    tb.keyPosition = 1;
    tb.layoutCount = 1;
    tb.frameStep = 1;
    tb.displayUnit = 1;
    tb.selectionMode = kSelectCurrentFrame;
    tb.stepMode = 0;
    tb.reverse = 0;
    tb.fields = 0;
    tb.secondField = tb.fields;
    tb.snapWindow = 1.0 / (2.0 * tb.frameRate);
    tb.positionMode = 3;
    tb.ratePreset = 1;   // preset 2: 30 frames per second
    tb.rangeSwapped = 0;
    Time_InvalidateProjectFrameTimes();
}

int32_t Time_ToFrame(double t) {
    return Math_RoundToInt((t - g_timeBase.startTime) * g_timeBase.frameRate + 1);
}

int32_t Time_ToFrameFloor(double t) {
    return Math_FloorToInt((t - g_timeBase.startTime) * g_timeBase.frameRate + 1);
}

double Time_FromFrame(int32_t frame) {
    if (g_timeBase.totalFrames < 2) return g_timeBase.startTime;
    return (frame - 1) / g_timeBase.frameRate + g_timeBase.startTime;
}

double Time_SnapToFrame(double t) {
    const TimeBase& tb = g_timeBase;
    return Math_RoundToInt((t - tb.startTime) * tb.frameRate) / tb.frameRate + tb.startTime;
}

int32_t Time_FrameCountFromEnd() {
    return Math_RoundToInt((g_timeBase.endTime - g_timeBase.startTime) * g_timeBase.frameRate + 1);
}

double Time_GetFrameDuration() { return g_timeBase.frameRate > 0 ? 1.0 / g_timeBase.frameRate : 0.0; }

int32_t Time_FrameIndex(int32_t frame) { return FieldsMode() ? (frame - 1) / 2 : frame - 1; }

int32_t Time_SubframeIndex(int32_t frame, int32_t subframes) { return (frame - 1) * (subframes + 1) + 1; }

int32_t Time_FieldStart(int32_t frame) { return ((frame - 1) / 2) * 2 + 1; }

bool Time_IsFramesMode() { return !FieldsMode(); }

void Time_GetPosition(int16_t mode, int32_t* frame, double* time) {
    int32_t f = 0;
    double t = 0.0;
    switch (mode) {
    case 1: f = g_timeBase.keyPosition; t = 0.0; break;
    case 2: f = g_timeBase.currentFrame; t = g_timeBase.currentTime; break;
    case 3:
    case 4: f = g_timeBase.currentFrame; t = Time_FromFrame(f); break;
    default: return;
    }
    if (frame) *frame = f;
    if (time) *time = t;
}

void Time_FramePosition(PlaybackPosition* p) {
    if (!p) return;
    p->time = Time_FromFrame(p->frame);
    p->index = Time_FrameIndex(p->frame);
    p->frameTime = FieldsMode() ? ((p->frame - 1) / 2) / g_timeBase.frameRate + g_timeBase.startTime : p->time;
}

PlaybackRange Time_PlaybackRange() {
    PlaybackRange range = RangeFor(g_timeBase.selectionMode);
    Time_FirstPosition(&range.position);
    return range;
}

PlaybackRange Time_CurrentFrameRange() {
    PlaybackRange range = RangeFor(kSelectCurrentFrame);
    int32_t first = 0, last = 0;
    SelectionBounds(kSelectCurrentFrame, &first, &last);
    range.position.frame = g_timeBase.reverse ? last : first;
    Time_FramePosition(&range.position);
    return range;
}

void Time_FirstPosition(PlaybackPosition* p) {
    if (!p) return;
    p->frame = WalkEnd(g_timeBase.reverse != 0);
    Time_FramePosition(p);
}

void Time_LastPosition(PlaybackPosition* p) {
    if (!p) return;
    p->frame = WalkEnd(g_timeBase.reverse == 0);
    Time_FramePosition(p);
}

void Time_NextPosition(PlaybackPosition* p) {
    if (p) Next(p, g_timeBase.reverse != 0);
}

void Time_PrevPosition(PlaybackPosition* p) {
    if (p) Next(p, g_timeBase.reverse == 0);
}

void Time_AdvanceBy(PlaybackPosition* p, int32_t n) {
    if (p) Advance(p, n, g_timeBase.reverse != 0);
}

void Time_RetreatBy(PlaybackPosition* p, int32_t n) {
    if (p) Advance(p, n, g_timeBase.reverse == 0);
}

void Time_StepWrap(int16_t direction, int32_t lo, int32_t hi, PlaybackPosition* p) {
    if (!p) return;
    if (direction > 0) {
        Time_NextPosition(p);
        if (PassedEnd(lo, hi, p->frame, true)) Time_FirstPosition(p);
    } else if (direction < 0) {
        Time_PrevPosition(p);
        if (PassedEnd(lo, hi, p->frame, false)) Time_LastPosition(p);
    }
}

void Time_StepWrapBy(int16_t direction, int32_t lo, int32_t hi, int32_t n, PlaybackPosition* p) {
    if (!p) return;
    if (n <= 1) {
        Time_StepWrap(direction, lo, hi, p);
    } else if (direction > 0) {
        Time_AdvanceBy(p, n);
        if (PassedEnd(lo, hi, p->frame, true)) Time_FirstPosition(p);
    } else if (direction < 0) {
        Time_RetreatBy(p, n);
        if (PassedEnd(lo, hi, p->frame, false)) Time_LastPosition(p);
    }
}

void Time_StepOne(PlaybackPosition* p) {
    if (!p) return;
    p->frame += g_timeBase.reverse ? -1 : 1;
    Time_FramePosition(p);
}

void Time_NextFrame(PlaybackPosition* p) {
    if (p) p->frame += g_timeBase.reverse ? -1 : 1;
}

void Time_PrevFrame(PlaybackPosition* p) {
    if (p) p->frame += g_timeBase.reverse ? 1 : -1;
}

void Time_GoTo(PlaybackPosition* p) { Time_FramePosition(p); }

void Time_AlignToStep(PlaybackPosition* p) {
    if (!p) return;
    if (StepMode()) p->frame = Math_FloorToInt(double(p->frame) / Step()) * Step();
    Time_FramePosition(p);
}

bool Time_IsOffCurrent(int32_t frame) {
    const int32_t current = g_timeBase.currentFrame;
    if (FieldsMode()) {
        const int32_t fs = Time_FieldStart(current);
        return !(fs <= frame && frame <= fs + 1);
    }
    return frame != current;
}

bool Time_IsOutsideRange(int32_t frame) {
    int32_t first = 0, last = 0;
    SelectionBounds(g_timeBase.selectionMode, &first, &last);
    return frame < first || frame > last;
}

bool Time_IsSinglePosition() { return Time_PlaybackRange().count == 1; }

// ---- Frame-time records ----------------------------------------------------------------------------

void FrameTime_Init(FrameTimeRecord* record) {
    if (!record) return;
    *record = FrameTimeRecord{0.0, 0.0, 0.0, -1, -1, 0, 0.0f, 0, 0.0, nullptr};
}

void FrameTime_Build(FrameTimeRecord* record, double start, double duration, int32_t first, int32_t last) {
    FrameTime_BuildSub(record, start, duration, first, last, 0, 0.0f);
}

void FrameTime_BuildSub(FrameTimeRecord* record, double start, double duration, int32_t first, int32_t last,
                        int32_t subframes, float fraction) {
    if (!record) return;
    if (first < 1) first = 1;
    if (last < 1) last = 1;
    record->frameDuration = duration;
    record->startTime = start;
    record->firstFrame = first;
    record->lastFrame = last;
    record->endTime = (last - first) * duration + start;
    record->subframeCount = subframes;
    record->subframeFraction = fraction;
    FrameTime_Fill(record);
}

void FrameTime_Fill(FrameTimeRecord* record) {
    if (!record) return;
    const double d = record->frameDuration, s = record->startTime;
    const int32_t first = record->firstFrame, last = record->lastFrame, n = record->subframeCount;
    const double q = record->subframeFraction;
    int kind = 0;
    if (first > 0) kind = (n > 1 && q > 0) ? 3 : (first == last ? 1 : 2);

    record->table = nullptr;
    if (kind == 0) {
        record->entryCount = 1;
        record->inlineTime = s;
        return;
    }
    if (kind == 1) {
        record->entryCount = 1;
        record->inlineTime = (first - 1) * d + s;
        return;
    }
    const int64_t frames = int64_t(last) - first + 1;
    const int64_t count = kind == 3 ? (int64_t(n) + 1) * frames : frames;
    record->entryCount = count > INT32_MAX ? INT32_MAX : count < 0 ? 0 : int32_t(count);
    double* table = nullptr;
    if (count >= 1 && count <= INT32_MAX) table = static_cast<double*>(std::malloc(size_t(count) * sizeof(double)));
    if (!table) throw TimingException(1);

    double t = (first - 1) * d + s;
    if (kind == 2) {
        for (int64_t i = 0; i < count; ++i) {
            table[i] = t;
            t += d;
        }
    } else {
        const double step = q * d / n;
        int64_t i = 0;
        for (int64_t f = 0; f < frames; ++f) {
            double u = t;
            for (int32_t k = 0; k < n; ++k) {
                table[i++] = u;
                u += step;
            }
            table[i++] = t + d - step;
            t += d;
        }
        record->firstFrame = (n + 1) * (first - 1) + 1;
        record->lastFrame = (n + 1) * (last - 1) + 1;
    }
    record->table = table;
}

void FrameTime_Free(FrameTimeRecord* record) {
    if (!record) return;
    if (record->entryCount >= 2) std::free(record->table);
    record->table = nullptr;
    record->entryCount = 0;
    record->firstFrame = record->lastFrame = -1;
}

bool FrameTime_IsMissing(const FrameTimeRecord* record) {
    return record && record->entryCount >= 2 && !record->table;
}

double FrameTime_Lookup(const FrameTimeRecord* record, int32_t frame) {
    if (!record || record->entryCount == 0) return 0.0;
    if (record->entryCount == 1) return record->inlineTime;
    if (!record->table) return (frame - 1) * record->frameDuration + record->startTime;
    const int32_t first = record->firstFrame, last = record->lastFrame;
    if (frame > last) return record->table[last - first];
    if (frame < first) return record->table[0];
    return record->table[frame - first];
}

const FrameTimeRecord& Time_ProjectFrameTimes() {
    if (g_projectTimes.entryCount == 0 || FrameTime_IsMissing(&g_projectTimes)) {
        FrameTime_Free(&g_projectTimes);
        FrameTime_Build(&g_projectTimes, g_timeBase.startTime, Time_GetFrameDuration(), 1, g_timeBase.totalFrames);
    }
    return g_projectTimes;
}

void Time_InvalidateProjectFrameTimes() { FrameTime_Free(&g_projectTimes); }

// ---- Evaluation requests ---------------------------------------------------------------------------

void Chan_InitEvalRequest(EvalRequest* request, int32_t mode, int32_t flags, int32_t frame, double time,
                          double frameDuration) {
    if (!request) return;
    *request = EvalRequest{};
    request->mode = mode;
    request->flags = flags;
    request->frame = frame;
    request->time = time;
    request->frameDuration = frameDuration;
}

void EvalRequest_SetOptions(EvalRequest* request, int32_t a, int32_t b) {
    if (!request) return;
    request->optionA = a & 0xFF;
    request->optionB = b & 0xFF;
}

void EvalRequest_SetFramePair(EvalRequest* request, int32_t frameA, int32_t frameB, double timeA, double timeB) {
    if (!request) return;
    request->flags |= 1 << kEvalFlagFramePair;
    request->frameA = frameA;
    request->frameB = frameB;
    request->timeA = timeA;
    request->timeB = timeB;
}

int32_t EvalRequest_GetFrame(const EvalRequest* request) {
    if (!request) return 0;
    return (request->flags & (1 << kEvalFlagFramePair)) ? request->frameA : request->frame;
}
