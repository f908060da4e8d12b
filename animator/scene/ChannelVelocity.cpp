// Velocity curves, arc-length tables and per-frame time tables of channels.
#include "animator/scene/ChannelVelocity.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "animator/scene/KeyInterpolation.h"

namespace {
double g_holdTolerance = 0.0001;
double g_arcFactor = 0.0;

// Work state of the arc-length computations.
struct WorkState {
    int16_t dimension = 1;
    KeyCurve* curves[3] = {};
    KeyRecord* k0[3] = {};
    KeyRecord* k1[3] = {};
};
WorkState g_work;

struct Point {
    double v[3] = {0, 0, 0};
};

// One work table for every segment; the program keeps it for the whole run.
ArcTable g_table{};
Point g_tablePoints[kArcTableMaxEntries];

double Factor() { return g_arcFactor < 0.00001 ? 0.00001 : g_arcFactor; }

Point Eval(double s) {
    Point p;
    for (int i = 0; i < g_work.dimension; ++i) p.v[i] = Key_EvalSegment(g_work.curves[i], g_work.k0[i], g_work.k1[i], s);
    return p;
}

double Distance(const Point& a, const Point& b) {
    if (g_work.dimension == 1) return std::fabs(b.v[0] - a.v[0]);
    const double dx = b.v[0] - a.v[0], dy = b.v[1] - a.v[1], dz = b.v[2] - a.v[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Deviation of the midpoint from the chord's midpoint.
double Deviation(const Point& a, const Point& m, const Point& b) {
    Point mid;
    for (int i = 0; i < 3; ++i) mid.v[i] = (a.v[i] + b.v[i]) * 0.5;
    return Distance(mid, m);
}

double SubdividedLength(int depth, double a, double b, const Point& pa, const Point& pb, double tol) {
    const double m = (a + b) * 0.5;
    const Point pm = Eval(m);
    if (depth < 10 && Deviation(pa, pm, pb) >= tol)
        return SubdividedLength(depth + 1, m, b, pm, pb, tol) + SubdividedLength(depth + 1, a, m, pa, pm, tol);
    return Distance(pa, pm) + Distance(pm, pb);
}

ArcTable& Table() { return g_table; }

// The end points are copies: inserting shifts the stored points under any reference.
void Split(int depth, int32_t i, Point pa, Point pb, double tol) {
    ArcTable& t = Table();
    if (t.count >= kArcTableMaxEntries) return;
    const int32_t moved = t.count - (i + 1);
    std::memmove(&t.parameter[i + 2], &t.parameter[i + 1], size_t(moved) * sizeof(double));
    std::memmove(&g_tablePoints[i + 2], &g_tablePoints[i + 1], size_t(moved) * sizeof(Point));
    t.parameter[i + 1] = (t.parameter[i] + t.parameter[i + 2]) * 0.5;
    ++t.count;
    const Point pm = Eval(t.parameter[i + 1]);
    g_tablePoints[i + 1] = pm;
    if (depth >= 10) return;
    if (depth >= 2 && Deviation(pa, pm, pb) < tol) return;
    Split(depth + 1, i + 1, pm, pb, tol);
    Split(depth + 1, i, pa, pm, tol);
}

void SetWork(int16_t dimension, KeyCurve* const* curves) {
    g_work.dimension = dimension;
    for (int i = 0; i < 3; ++i) g_work.curves[i] = i < dimension ? curves[i] : nullptr;
}

bool SetWorkSegment(int32_t segment) {
    for (int i = 0; i < g_work.dimension; ++i) {
        g_work.k0[i] = Key_GetNth(g_work.curves[i]->firstKey, segment);
        g_work.k1[i] = Key_GetNext(g_work.k0[i]);
        if (!g_work.k0[i] || !g_work.k1[i]) return false;
    }
    return true;
}

void UpdateLengths(int16_t dimension, KeyCurve* const* curves, KeyCurve* velocity) {
    if (curves[0]->keyCount < 2 || !curves[0]->firstKey) return;
    SetWork(dimension, curves);
    int32_t segment = 1;
    for (KeyRecord* v = velocity->firstKey; v; v = Key_GetNext(v), ++segment) {
        double length = 0.0;
        if (Key_GetNext(v) && SetWorkSegment(segment)) length = Velo_SegmentLength();
        v->value = length;
        v->params.tolerance = length * Factor();
    }
}

bool TableAbsent(const ChannelTimeTable& t) { return t.firstFrame < 1 || (t.firstFrame != t.lastFrame && !t.times); }

void DropTable(ChannelTimeTable* t) {
    std::free(t->times);
    *t = ChannelTimeTable{-1, -1, 0.0, nullptr};
}

bool BuildTable(int16_t dimension, KeyCurve* const* curves, KeyCurve* velocity, uint32_t velocityFlag,
                ChannelTimeTable* table, const FrameTimeRecord* record) {
    if (!record || !velocityFlag || curves[0]->keyCount < 2 || !curves[0]->firstKey || !TableAbsent(*table)) return true;
    int32_t first = record->firstFrame, last = record->lastFrame, count = last - first + 1;
    if (!Chan_ClipFrameRange(curves[0]->firstKeyTime, curves[0]->lastKeyTime, record, &first, &last, &count)) {
        DropTable(table);
        return true;
    }
    double* times = nullptr;
    if (first != last) {
        times = static_cast<double*>(std::malloc(size_t(count) * sizeof(double)));
        if (!times) {
            std::free(table->times);
            *table = ChannelTimeTable{first, last, 0.0, nullptr};
            return false;
        }
    }
    SetWork(dimension, curves);
    int32_t segment = 0;
    const KeyRecord* a = nullptr;
    const KeyRecord* b = nullptr;
    const ArcTable* arc = nullptr;
    double single = 0.0;
    for (int32_t f = first; f <= last; ++f) {
        const double t = FrameTime_Lookup(record, f);
        const int32_t s = Velo_FindSegment(velocity, t);
        if (s != segment || !arc) {
            segment = s;
            a = Key_GetNth(velocity->firstKey, s);
            b = Key_GetNext(a);
            if (a && b && SetWorkSegment(s)) {
                arc = &ArcTable_Build(a->value, a->params.tolerance);
            } else {
                arc = nullptr;
            }
        }
        double remapped = t;
        if (arc && a && b) remapped = a->time + (b->time - a->time) * ArcTable_ParameterAtLength(*arc, Velo_SegmentDistance(a, t));
        if (times)
            times[f - first] = remapped;
        else
            single = remapped;
    }
    std::free(table->times);
    *table = ChannelTimeTable{first, last, single, times};
    return true;
}
}  // namespace

double Chan_SetHoldTolerance(double value) { return g_holdTolerance = value; }
double Chan_GetHoldTolerance() { return g_holdTolerance; }
double Chan_SetArcTolerance(double value) { return g_arcFactor = value; }
double Chan_GetArcTolerance() { return g_arcFactor; }

void Velo_SetSegment(int16_t dimension, KeyCurve* const* curves, int32_t segment) {
    SetWork(dimension, curves);
    SetWorkSegment(segment);
}

double Velo_SegmentLength() {
    for (int i = 0; i < g_work.dimension; ++i) {
        if (!g_work.k0[i] || !g_work.k1[i]) return 0.0;
        Key_SetFlag(g_work.k0[i], 1, false);
    }
    Point p[5];
    for (int i = 0; i < 5; ++i) p[i] = Eval(i * 0.25);
    double rough = 0.0;
    for (int i = 0; i < 4; ++i) rough += Distance(p[i], p[i + 1]);
    if (!(rough > 0)) return rough;
    const double tol = rough * Factor();
    double length = 0.0;
    for (int i = 0; i < 4; ++i) length += SubdividedLength(1, i * 0.25, (i + 1) * 0.25, p[i], p[i + 1], tol);
    return length;
}

void Velo_UpdateScalar(ScalarPart* part) {
    if (!part) return;
    KeyCurve* curves[1] = {&part->value};
    UpdateLengths(1, curves, &part->velocity);
}

void Velo_UpdateVector(VectorPart* part) {
    if (!part) return;
    KeyCurve* curves[3] = {&part->x, &part->y, &part->z};
    UpdateLengths(3, curves, &part->velocity);
}

const ArcTable& ArcTable_Build(double length, double tolerance) {
    ArcTable& t = Table();
    t.count = 2;
    t.total = 0.0;
    t.parameter[0] = 0.0;
    t.parameter[1] = 1.0;
    t.length[0] = t.length[1] = 0.0;
    if (!(length > 0)) return t;
    g_tablePoints[0] = Eval(0.0);
    g_tablePoints[1] = Eval(1.0);
    Split(1, 0, g_tablePoints[0], g_tablePoints[1], tolerance);
    t.length[0] = 0.0;
    for (int32_t i = 1; i < t.count - 1; ++i) t.length[i] = t.length[i - 1] + Distance(g_tablePoints[i - 1], g_tablePoints[i]);
    t.total = length;
    t.length[t.count - 1] = length;
    return t;
}

double ArcTable_ParameterAtLength(const ArcTable& table, double x) {
    if (table.total == 0 || x <= 0) return 0.0;
    if (x >= table.total) return 1.0;
    int32_t lo = 0, hi = table.count - 1;
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) / 2;
        if (x <= table.length[mid])
            hi = mid;
        else
            lo = mid;
    }
    const double span = table.length[hi] - table.length[lo];
    if (span <= 0) return table.parameter[lo];
    return table.parameter[lo] + (table.parameter[hi] - table.parameter[lo]) * (x - table.length[lo]) / span;
}

int32_t Velo_FindSegment(const KeyCurve* curve, double t) {
    if (!curve || curve->keyCount < 2 || !curve->firstKey) return 1;
    if (t <= curve->firstKey->time) return 1;
    int32_t index = 1;
    for (const KeyRecord* k = curve->firstKey; Key_GetNext(k); k = Key_GetNext(k), ++index)
        if (k->time < t && t <= Key_GetNext(k)->time) return index;
    return curve->keyCount - 1;
}

double Velo_SegmentDistance(const KeyRecord* a, double t) {
    const KeyRecord* b = Key_GetNext(a);
    if (!a || !b || !(a->value > 0)) return 0.0;
    const double duration = b->time - a->time;
    const double s = (t - a->time) / duration;
    const float* c = a->params.coefficients;
    return duration * (((((c[0] * s + c[1]) * s + c[2]) * s + c[3]) * s + c[4]) * s);
}

bool Chan_ClipFrameRange(double k0, double k1, const FrameTimeRecord* record, int32_t* first, int32_t* last,
                         int32_t* count) {
    if (!record || !first || !last || !count) return false;
    double t0 = FrameTime_Lookup(record, record->firstFrame);
    double t1 = FrameTime_Lookup(record, record->lastFrame);
    if (t1 < t0) {
        const double swap = t0;
        t0 = t1;
        t1 = swap;
    }
    const bool overlap = (k0 <= t0 && t0 <= k1) || (t0 < k0 && t0 < k1 && t1 >= k0);
    if (!overlap) {
        *first = *last = *count = -1;
        return false;
    }
    auto firstAtOrAfter = [record](double t) {
        for (int32_t f = record->firstFrame; f <= record->lastFrame; ++f)
            if (FrameTime_Lookup(record, f) >= t) return f;
        return record->lastFrame;
    };
    const int32_t newFirst = k0 > t0 ? firstAtOrAfter(k0) : record->firstFrame;
    const int32_t newLast = k1 < t1 ? firstAtOrAfter(k1) : record->lastFrame;
    if (newFirst > newLast) return false;
    *first = newFirst;
    *last = newLast;
    *count = newLast - newFirst + 1;
    return true;
}

bool Chan_BuildScalarTimeTable(ScalarPart* part, const FrameTimeRecord* record) {
    if (!part) return true;
    KeyCurve* curves[1] = {&part->value};
    return BuildTable(1, curves, &part->velocity, part->velocityFlag, &part->timeTable, record);
}

bool Chan_BuildVectorTimeTable(VectorPart* part, const FrameTimeRecord* record) {
    if (!part) return true;
    KeyCurve* curves[3] = {&part->x, &part->y, &part->z};
    return BuildTable(3, curves, &part->velocity, part->velocityFlag, &part->timeTable, record);
}

void Chan_CheckColourTimeTable(ColourPart* part) {
    if (part && TableAbsent(part->timeTable)) DropTable(&part->timeTable);
}

bool Chan_BuildTimeTable(ChannelRecord* channel, const FrameTimeRecord* record) {
    if (ScalarPart* p = Chan_Scalar(channel)) return Chan_BuildScalarTimeTable(p, record);
    if (VectorPart* p = Chan_Vector(channel)) return Chan_BuildVectorTimeTable(p, record);
    if (ColourPart* p = Chan_Colour(channel)) Chan_CheckColourTimeTable(p);
    return true;
}

bool Chan_TimeTableDue(const ChannelRecord* channel) {
    if (const ScalarPart* p = Chan_Scalar(channel))
        return p->velocityFlag && p->value.keyCount >= 2 && TableAbsent(p->timeTable);
    if (const VectorPart* p = Chan_Vector(channel))
        return p->velocityFlag && p->x.keyCount >= 2 && TableAbsent(p->timeTable);
    return false;
}

void Chan_DropScalarTimeTable(ScalarPart* part) {
    if (part) DropTable(&part->timeTable);
}
void Chan_DropVectorTimeTable(VectorPart* part) {
    if (part) DropTable(&part->timeTable);
}
void Chan_DropColourTimeTable(ColourPart* part) {
    if (part) DropTable(&part->timeTable);
}
void Chan_DropTimeTable(ChannelRecord* channel) {
    Chan_DropScalarTimeTable(Chan_Scalar(channel));
    Chan_DropVectorTimeTable(Chan_Vector(channel));
    Chan_DropColourTimeTable(Chan_Colour(channel));
}

double Chan_TableTime(const ChannelTimeTable& t, int32_t frame, double defaultTime) {
    if (t.firstFrame < 1) return defaultTime;
    if (t.firstFrame == t.lastFrame) return t.singleTime;
    if (t.times && frame >= t.firstFrame && frame <= t.lastFrame) return t.times[frame - t.firstFrame];
    return defaultTime;
}

double Chan_TableTimeScalar(const ScalarPart* part, int32_t frame, double defaultTime) {
    return part ? Chan_TableTime(part->timeTable, frame, defaultTime) : defaultTime;
}
double Chan_TableTimeVector(const VectorPart* part, int32_t frame, double defaultTime) {
    return part ? Chan_TableTime(part->timeTable, frame, defaultTime) : defaultTime;
}
double Chan_TableTimeColour(const ColourPart* part, int32_t frame, double defaultTime) {
    return part ? Chan_TableTime(part->timeTable, frame, defaultTime) : defaultTime;
}
double Chan_TableTimeScalarIf(const ScalarPart* part, int32_t frame, double defaultTime) {
    return part && part->velocityFlag ? Chan_TableTimeScalar(part, frame, defaultTime) : defaultTime;
}
double Chan_TableTimeVectorIf(const VectorPart* part, int32_t frame, double defaultTime) {
    return part && part->velocityFlag ? Chan_TableTimeVector(part, frame, defaultTime) : defaultTime;
}

double Chan_GetFrameTime(ChannelRecord* channel, int32_t frame, double defaultTime) {
    if (Chan_TimeTableDue(channel)) Chan_BuildTimeTable(channel, &Time_ProjectFrameTimes());
    if (const ScalarPart* p = Chan_Scalar(channel)) return Chan_TableTimeScalarIf(p, frame, defaultTime);
    if (const VectorPart* p = Chan_Vector(channel)) return Chan_TableTimeVectorIf(p, frame, defaultTime);
    return defaultTime;
}

void Chan_GetTimeTable(ChannelRecord* channel, FrameTimeRecord* out) {
    if (!out) return;
    const FrameTimeRecord& project = Time_ProjectFrameTimes();
    *out = project;
    if (Chan_TimeTableDue(channel)) Chan_BuildTimeTable(channel, &project);
    const ChannelTimeTable* t = nullptr;
    if (const ScalarPart* p = Chan_Scalar(channel); p && p->velocityFlag) t = &p->timeTable;
    if (const VectorPart* p = Chan_Vector(channel); p && p->velocityFlag) t = &p->timeTable;
    if (!t || TableAbsent(*t)) return;
    out->firstFrame = t->firstFrame;
    out->lastFrame = t->lastFrame;
    out->entryCount = t->lastFrame - t->firstFrame + 1;
    if (out->entryCount == 1) {
        out->inlineTime = t->singleTime;
        out->table = nullptr;
        out->startTime = out->endTime = t->singleTime;
    } else {
        out->table = t->times;
        out->startTime = t->times[0];
        out->endTime = t->times[out->entryCount - 1];
    }
}
