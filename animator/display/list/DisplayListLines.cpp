// Segment batch and the line drawings that share the list: vertex and face normals, the outline of an
// edge array or bounds record, the scene grid in orthographic and camera views, motion paths and lines.
// All are unlit and collect their lines in the segment buffer, drawn as one vertex array when full.
#include <new>

#include "animator/display/DLArrays.h"
#include "animator/display/PathCurves.h"
#include "animator/display/geometry/DLBounds.h"
#include "animator/display/geometry/DLInterleavedArray.h"
#include "animator/display/geometry/DLLinkArray.h"
#include "animator/display/geometry/DLPolygonNormals.h"
#include "animator/display/geometry/DisplayGrid.h"
#include "animator/display/geometry/EngineScopes.h"
#include "animator/display/list/DisplayList.h"
#include "animator/display/list/DisplayListPolygons.h"
#include "animator/display/primitives/ViewState.h"
#include "animator/scene/KeyEvaluation.h"
#include "animator/scene/TimeBase.h"

using namespace Engine3D;

namespace {
constexpr int32_t kLines = 2;
constexpr int32_t kGridDone = 7;
} // namespace

// ---- Segment batch --------------------------------------------------------------------------------------------------

void DisplayList::BeginSegments() {
    if (!segmentBuffer && arraysAllowed) segmentBuffer = new (std::nothrow) float[kDLSegmentCapacity * 6];
    segmentCount = 0, batchKind = 0, batchCount = 0;
}

bool DisplayList::AddSegment(Zorv_Engine* target, const float from[3], const float to[3]) {
    if (!segmentBuffer) {
        target->Begin(kLines);
        target->Vertex(from[0], from[1], from[2]);
        target->Vertex(to[0], to[1], to[2]);
        target->End();
        return false;
    }
    EnsureIndexBatch();
    const int32_t n = segmentCount;
    float* s = segmentBuffer + 6 * n;
    s[0] = from[0], s[1] = from[1], s[2] = from[2], s[3] = to[0], s[4] = to[1], s[5] = to[2];
    indexBatch[2 * n] = uint32_t(2 * n);
    indexBatch[2 * n + 1] = uint32_t(2 * n + 1);
    segmentCount = n + 1;
    batchKind = kLines, batchCount = n + 1;
    return segmentCount >= kDLSegmentCapacity;
}

bool DisplayList::AddSegment(Zorv_Engine* target, const double from[3], const double to[3]) {
    const float a[3] = {float(from[0]), float(from[1]), float(from[2])};
    const float b[3] = {float(to[0]), float(to[1]), float(to[2])};
    return AddSegment(target, a, b);
}

void DisplayList::FlushSegments() {
    if (segmentBuffer && segmentCount > 0 && batchCount > 0) {
        engine->BeginArrays();
        engine->VertexArray(2 * segmentCount, segmentBuffer);
        engine->DrawArrays(kLines, batchCount, indexBatch);
        engine->EndArrays();
    }
    segmentCount = 0, batchKind = 0, batchCount = 0;
}

// ---- Normals ------------------------------------------------------------------------------------------------------------

bool DisplayList::DrawNormals(float length) {
    if (Stop()) return false;
    ShadeModeScope shade(*engine, 0);
    if (HasVertexNormals()) return DrawVertexNormals(length);
    return DrawFaceNormals(0, length);
}

bool DisplayList::DrawVertexNormals(float length) {
    const int32_t count = interleaved ? DL_InterleavedCount(interleaved) : DL_Count(normals);
    BeginSegments();
    int32_t i = resumeIndex;
    bool stopped = false;
    for (; i < count; ++i) {
        float p[3], n[3];
        if (interleaved) {
            const float* ip = DL_InterleavedPosition(interleaved, i);
            const float* in = DL_InterleavedNormal(interleaved, i);
            if (!ip || !in) continue;
            p[0] = ip[0], p[1] = ip[1], p[2] = ip[2], n[0] = in[0], n[1] = in[1], n[2] = in[2];
        } else {
            DL_VectorAt(points, i, p);
            DL_VectorAt(normals, i, n);
        }
        if (IsCulled(p, n)) continue;
        const float q[3] = {p[0] + length * n[0], p[1] + length * n[1], p[2] + length * n[2]};
        if (AddSegment(engine, p, q)) {
            FlushSegments();
            if (Stop()) {
                stopped = true;
                break;
            }
        }
    }
    FlushSegments();
    return SetResumeIndex(stopped ? i + 1 : count, count);
}

bool DisplayList::DrawFaceNormals(int32_t mode, float length) {
    const int32_t count = DL_PolygonCount(polygons);
    BeginSegments();
    DLPolygonCursor cursor(polygons, resumeIndex);
    int32_t i = resumeIndex;
    bool stopped = false;
    for (; i < count; ++i, cursor.Next()) {
        const DLPolygonRecord* polygon = cursor.Get();
        if (!polygon || polygon->vertexCount < 1 || IsPolygonFiltered(mode, polygon, i)) continue;
        float c[3];
        if (interleaved)
            DL_InterleavedPolygonCentreF(polygon, interleaved, c);
        else
            DL_PolygonCentreF(polygon, points, c);
        if (IsCulled(c, polygon->normal)) continue;
        const float* n = polygon->normal;
        const float q[3] = {c[0] + length * n[0], c[1] + length * n[1], c[2] + length * n[2]};
        if (AddSegment(engine, c, q)) {
            FlushSegments();
            if (Stop()) {
                stopped = true;
                break;
            }
        }
    }
    FlushSegments();
    return SetResumeIndex(stopped ? i + 1 : count, count);
}

// ---- Outlines ---------------------------------------------------------------------------------------------------------------

bool DisplayList::DrawOutline() {
    if (Stop()) return false;
    ShadeModeScope shade(*engine, 0);
    if (edges && HasPositions()) return DrawEdgeSegments();
    return DrawBounds();
}

bool DisplayList::DrawEdgeSegments() {
    const int32_t count = DL_LinkCount(edges);
    BeginSegments();
    for (int32_t i = 0; i < count; ++i) {
        const DLLinkEntry* edge = DL_LinkAt(edges, i);
        if (edge->vertexA == -1) continue;   // an empty entry draws nothing
        float a[3], b[3];
        Position(edge->vertexA, a);
        Position(edge->vertexB, b);
        if (AddSegment(engine, a, b)) {
            FlushSegments();
            if (Stop()) return false;
        }
    }
    FlushSegments();
    return true;
}

bool DisplayList::DrawBounds() {
    if (!bounds) return true;
    const float(*c)[3] = bounds->corners;
    switch (bounds->dimension) {
    case 0:
        engine->Begin(1);
        engine->Vertex(c[0][0], c[0][1], c[0][2]);
        engine->End();
        return true;
    case 1:
        BeginSegments();
        AddSegment(engine, c[0], c[1]);
        break;
    case 2:
        BeginSegments();
        for (int32_t k = 0; k < 4; ++k) AddSegment(engine, c[k], c[(k + 1) % 4]);
        break;
    case 3: {
        BeginSegments();
        for (int32_t k = 0; k < 4; ++k) AddSegment(engine, c[k], c[(k + 1) % 4]);
        for (int32_t k = 0; k < 4; ++k) AddSegment(engine, c[4 + k], c[4 + (k + 1) % 4]);
        for (int32_t k = 0; k < 4; ++k) AddSegment(engine, c[k], c[k + 4]);
        // A marker triangle shows which way the box faces.
        auto mid = [&](int a, int b, float out[3]) {
            for (int j = 0; j < 3; ++j) out[j] = (c[a][j] + c[b][j]) * 0.5f;
        };
        float m01[3], m45[3], m67[3];
        mid(0, 1, m01), mid(4, 5, m45), mid(6, 7, m67);
        AddSegment(engine, m01, m45);
        AddSegment(engine, m45, m67);
        AddSegment(engine, m67, m01);
        break;
    }
    default:
        return true;
    }
    FlushSegments();
    return true;
}

// ---- Single lines ---------------------------------------------------------------------------------------------------------------

bool DisplayList::DrawLine(const float from[3], const float to[3]) {
    if (Stop()) return false;
    ShadeModeScope shade(*engine, 0);
    engine->Begin(kLines);
    engine->Vertex(from[0], from[1], from[2]);
    engine->Vertex(to[0], to[1], to[2]);
    engine->End();
    return true;
}

bool DisplayList::DrawLine(const double from[3], const double to[3]) {
    const float a[3] = {float(from[0]), float(from[1]), float(from[2])};
    const float b[3] = {float(to[0]), float(to[1]), float(to[2])};
    return DrawLine(a, b);
}

// ---- Motion paths ---------------------------------------------------------------------------------------------------------------

bool DisplayList::DrawPathCurve(const PathCurves* path, int32_t firstFrame, int32_t endFrame) {
    if (Stop()) return false;
    ShadeModeScope shade(*engine, 0);
    return DrawCurveSegments(path, firstFrame, endFrame);
}

bool DisplayList::DrawCurveSegments(const PathCurves* path, int32_t f0, int32_t f1) {
    if (!path) return true;
    auto position = [&](int32_t f, double out[3]) {
        const double t = Time_FromFrame(f);
        double base[3], added[3];
        Key_EvalTriple(path->x, path->y, path->z, f, t, base);
        Key_EvalTriple(path->addedX, path->addedY, path->addedZ, f, t, added);
        for (int k = 0; k < 3; ++k) out[k] = base[k] + added[k];
    };
    BeginSegments();
    double previous[3];
    position(f0, previous);
    int32_t f = f0 + 1;
    for (; f < f1; ++f) {
        double p[3];
        position(f, p);
        const bool full = AddSegment(engine, previous, p);
        previous[0] = p[0], previous[1] = p[1], previous[2] = p[2];
        if (full) {
            FlushSegments();
            if (Stop()) {
                ++f;
                break;
            }
        }
    }
    FlushSegments();
    return f >= f1;
}

// ---- Grids ---------------------------------------------------------------------------------------------------------------------

bool DisplayList::DrawGrid(DisplayGrid& grid, const ViewState* view) {
    if (Stop()) return false;
    ShadeModeScope shade(*engine, 0);
    DepthFunctionScope depth(*engine, 7);
    if (View_GetAxis(view) == 7) return DrawGridPerspective(grid);
    return DrawGridOrtho(grid, view);
}

// The end of a grid stage: the interrupt test, then the stage's lines in its colour and the next stage.
// False when the interrupt stopped the grid (the stage stays for the next call; its lines are dropped).
bool DisplayList::GridStageEnd(DisplayGrid& grid, int32_t nextStage) {
    if (Stop()) {
        segmentCount = 0, batchKind = 0, batchCount = 0;
        return false;
    }
    FlushSegments();
    grid.phase = nextStage;
    return true;
}

namespace {
// Stage colours: minor lines (1, 2) in colour3, major lines (3, 4) in colour2, the axes (5, 6) in colour1.
void SetStageColour(Zorv_Engine* engine, const DisplayGrid& grid) {
    const float* c = nullptr;
    if (grid.phase == 1 || grid.phase == 2) c = grid.colour3;
    else if (grid.phase == 3 || grid.phase == 4) c = grid.colour2;
    else if (grid.phase == 5 || grid.phase == 6) c = grid.colour1;
    if (c) engine->SetColor(Zorv_Color(c[0], c[1], c[2], 1.0f));
}

// The next stage after `stage`: thinned grids (multiplier above 1) have no minor lines.
int32_t NextStage(const DisplayGrid& grid, int32_t stage) {
    if ((stage == 0 || stage == 1) && grid.multiplierA > 1.0f) return 3;
    return stage + 1;
}
} // namespace

bool DisplayList::DrawGridOrtho(DisplayGrid& grid, const ViewState* view) {
    // Horizontal and vertical plane coordinates by view axis, and the third one.
    int32_t h = 0, v = 1, third = 2;
    switch (View_GetAxis(view)) {
    case 1:
    case 4: h = 0, v = 2, third = 1; break;
    case 2:
    case 5: h = 2, v = 1, third = 0; break;
    default: break;
    }
    float hmin = 0, vmin = 0, width = 0, height = 0;
    View_GetOrigin(view, &hmin, &vmin);
    View_GetExtent(view, &width, &height);
    const float hmax = hmin + width, vmax = vmin + height;

    auto add = [&](float hValue, float vValue, float thirdValue, bool alongV) -> bool {
        float a[3], b[3];
        a[h] = b[h] = hValue, a[v] = b[v] = vValue, a[third] = b[third] = thirdValue;
        if (alongV) a[v] = vmin, b[v] = vmax;
        else a[h] = hmin, b[h] = hmax;
        if (AddSegment(engine, a, b)) {
            SetStageColour(engine, grid);   // a full buffer is drawn in the stage's colour too
            FlushSegments();
        }
        return true;
    };

    BeginSegments();
    while (grid.phase < kGridDone) {
        const int32_t stage = grid.phase;
        switch (stage) {
        case 1:
        case 3: {
            // Lines across H from the start towards hmax; a step that does not advance ends the stage.
            float& offset = stage == 1 ? grid.startA[0] : grid.startB[0];
            const float step = (stage == 1 ? grid.spacingA[h] * grid.multiplierA : grid.spacingB[h] * grid.multiplierB);
            for (;;) {
                const float line = offset;
                add(line, 0, 0, true);
                offset = line + step;
                if (line >= hmax || !(offset > line)) break;
            }
            break;
        }
        case 2:
        case 4: {
            float& offset = stage == 2 ? grid.startA[1] : grid.startB[1];
            const float step = (stage == 2 ? grid.spacingA[v] * grid.multiplierA : grid.spacingB[v] * grid.multiplierB);
            for (;;) {
                const float line = offset;
                add(0, line, 0, false);
                offset = line - step;
                if (line <= vmin || !(offset < line)) break;
            }
            break;
        }
        case 5:
            if (hmin < grid.origin[h] && grid.origin[h] <= hmax) add(grid.origin[h], grid.origin[v], grid.origin[third], true);
            break;
        case 6:
            if (vmin < grid.origin[v] && grid.origin[v] <= vmax) add(grid.origin[h], grid.origin[v], grid.origin[third], false);
            break;
        default: break;
        }
        SetStageColour(engine, grid);
        if (!GridStageEnd(grid, NextStage(grid, stage))) return false;
    }
    return true;
}

bool DisplayList::DrawGridPerspective(DisplayGrid& grid) {
    const float cx = grid.origin[0], cy = grid.origin[1], cz = grid.origin[2];
    // Lines parallel to z span the grid's depth (the steps along z), lines parallel to x its width.
    const float ez = grid.spacingA[2] * grid.cameraCountA[1];
    const float ex = grid.spacingA[0] * grid.cameraCountA[0];
    auto alongZ = [&](float x) {
        const float a[3] = {x, cy, cz - ez}, b[3] = {x, cy, cz + ez};
        if (AddSegment(engine, a, b)) {
            SetStageColour(engine, grid);
            FlushSegments();
        }
    };
    auto alongX = [&](float z) {
        const float a[3] = {cx - ex, cy, z}, b[3] = {cx + ex, cy, z};
        if (AddSegment(engine, a, b)) {
            SetStageColour(engine, grid);
            FlushSegments();
        }
    };
    BeginSegments();
    while (grid.phase < kGridDone) {
        const int32_t stage = grid.phase;
        switch (stage) {
        case 1:
        case 3: {
            float& offset = stage == 1 ? grid.startA[0] : grid.startB[0];
            const float s = stage == 1 ? grid.spacingA[0] : grid.spacingB[0];
            const float step = stage == 1 ? grid.multiplierA : grid.multiplierB;
            while (offset > 0) {
                alongZ(cx + s * offset);
                alongZ(cx - s * offset);
                const float next = offset - step;
                if (!(next < offset)) break;   // a step that does not shrink the offset ends the stage
                offset = next;
            }
            break;
        }
        case 2:
        case 4: {
            float& offset = stage == 2 ? grid.startA[1] : grid.startB[1];
            const float s = stage == 2 ? grid.spacingA[2] : grid.spacingB[2];
            const float step = stage == 2 ? grid.multiplierA : grid.multiplierB;
            while (offset > 0) {
                alongX(cz + s * offset);
                alongX(cz - s * offset);
                const float next = offset - step;
                if (!(next < offset)) break;
                offset = next;
            }
            break;
        }
        case 5: alongZ(cx); break;
        case 6: alongX(cz); break;
        default: break;
        }
        SetStageColour(engine, grid);
        if (!GridStageEnd(grid, NextStage(grid, stage))) return false;
    }
    return true;
}
