// Array drawing with index batches: the list's arrays bound to the engine once, its points, edges and
// polygons tested one by one and drawn as batches of up to 1024 primitives through one index buffer.
#include <cstring>
#include <new>

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLInterleavedArray.h"
#include "animator/display/geometry/DLLinkArray.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/list/DisplayList.h"
#include "animator/display/list/DisplayListPolygons.h"

using namespace Engine3D;

namespace {
constexpr int32_t kPoints = 1, kLines = 2, kTriangles = 3;
constexpr int32_t kIndicesPer[4] = {0, 1, 2, 3};
} // namespace

bool DisplayList::EnsureIndexBatch() {
    if (!indexBatch) indexBatch = new uint32_t[kDLBatchIndices];
    return true;
}

void DisplayList::BeginBatch() {
    batchKind = 0, batchCount = 0;
    EnsureIndexBatch();
}

bool DisplayList::BatchPoint(int32_t vertex) {
    if (batchCount == 0) batchKind = kPoints;
    if (batchKind != kPoints || batchCount >= kDLBatchPrimitives) return true;
    indexBatch[batchCount++] = uint32_t(vertex);
    return false;
}

bool DisplayList::BatchEdge(const DLLinkEntry* edge) {
    if (batchCount == 0) batchKind = kLines;
    if (batchKind != kLines || batchCount >= kDLBatchPrimitives) return true;
    indexBatch[2 * batchCount] = uint32_t(edge->vertexA);
    indexBatch[2 * batchCount + 1] = uint32_t(edge->vertexB);
    ++batchCount;
    return false;
}

// Per-polygon colour into the batch: a pending batch of another colour is drawn first; an empty batch
// takes the polygon's colour. Answers true when the batch must be drawn first.
namespace {
template <class Send>
bool PolygonColourFull(DisplayList& list, bool vertexColours, const DLPolygonRecord* polygon, Send send) {
    if (!list.perPolygonColours || vertexColours || std::memcmp(polygon->colour, list.currentColour, 4) == 0) return false;
    if (list.batchCount > 0) return true;
    send();
    std::memcpy(list.currentColour, polygon->colour, 4);
    return false;
}
} // namespace

bool DisplayList::BatchFace(const DLPolygonRecord* polygon) {
    const int32_t n = polygon->vertexCount;
    if (n < 1 || n > 4) return false;
    const int32_t kind = n == 1 ? kPoints : n == 2 ? kLines : kTriangles;
    const int32_t needed = n == 4 ? 2 : 1;
    if (batchCount > 0 && (batchKind != kind || batchCount + needed > kDLBatchPrimitives)) return true;
    if (PolygonColourFull(*this, HasVertexColours(), polygon, [&] {
            engine->Color(polygon->colour[0] * kZorvByteToFloat, polygon->colour[1] * kZorvByteToFloat,
                          polygon->colour[2] * kZorvByteToFloat, 1.0f);
        }))
        return true;
    batchKind = kind;
    const int32_t* v = polygon->Vertices();
    uint32_t* out = indexBatch + batchCount * kIndicesPer[kind];
    if (n == 4) {
        const int32_t order[6] = {v[0], v[1], v[2], v[2], v[3], v[0]};
        for (int32_t k = 0; k < 6; ++k) out[k] = uint32_t(order[k]);
    } else {
        for (int32_t k = 0; k < n; ++k) out[k] = uint32_t(v[k]);
    }
    batchCount += needed;
    return false;
}

bool DisplayList::BatchPolygonEdges(const DLPolygonRecord* polygon) {
    const int32_t n = polygon->vertexCount;
    if (n < 1 || n > 4) return false;
    const int32_t lines = n <= 2 ? 1 : n;
    if (batchCount > 0 && (batchKind != kLines || batchCount + lines > kDLBatchPrimitives)) return true;
    if (PolygonColourFull(*this, HasVertexColours(), polygon,
                          [&] { DL_SetColourBytes(engine, polygon->colour[0], polygon->colour[1], polygon->colour[2]); }))
        return true;
    batchKind = kLines;
    const int32_t* v = polygon->Vertices();
    uint32_t* out = indexBatch + 2 * batchCount;
    if (n == 1) {
        out[0] = out[1] = uint32_t(v[0]);
    } else if (n == 2) {
        out[0] = uint32_t(v[0]), out[1] = uint32_t(v[1]);
    } else {
        for (int32_t k = 0; k < n; ++k) out[2 * k] = uint32_t(v[k]), out[2 * k + 1] = uint32_t(v[(k + 1) % n]);
    }
    batchCount += lines;
    return false;
}

void DisplayList::FlushBatch() {
    if (batchCount > 0 && batchKind >= kPoints && batchKind <= kTriangles) engine->DrawArrays(batchKind, batchCount, indexBatch);
    batchKind = 0, batchCount = 0;
}

// ---- Binding ---------------------------------------------------------------------------------------------------------

namespace {
void BindVectors(Zorv_Engine* engine, DLVectorArray* array, int which) {
    if (!array || DL_Count(array) == 0) return;
    const int32_t n = DL_Count(array);
    void* data = DL_VectorData(array);
    if (!data) return;
    const bool isDouble = DL_VectorIsDouble(array);
    switch (which) {
    case 0:
        if (isDouble) engine->VertexArray(n, static_cast<const double*>(data));
        else engine->VertexArray(n, static_cast<const float*>(data));
        break;
    case 1:
        if (isDouble) engine->NormalArray(n, static_cast<const double*>(data));
        else engine->NormalArray(n, static_cast<const float*>(data));
        break;
    default:
        if (isDouble) engine->TexCoordArray(n, static_cast<const double*>(data));
        else engine->TexCoordArray(n, static_cast<const float*>(data));
        break;
    }
}
} // namespace

void DisplayList::BindArrays(bool withTexCoords, bool pointsOnly) {
    if (interleaved) {
        engine->InterleavedArray(int32_t(DL_InterleavedFormat(interleaved)), DL_InterleavedCount(interleaved),
                                 DL_InterleavedData(interleaved));
        return;
    }
    BindVectors(engine, points, 0);
    if (pointsOnly) return;
    BindVectors(engine, normals, 1);
    if (withTexCoords) BindVectors(engine, texCoords, 2);
    if (colours && DL_ColourCount(colours) > 0)
        engine->ColorArray(DL_ColourCount(colours), static_cast<const float*>(DL_ColourData(colours)));
}

// The shared loop: skip(i) leaves an element out, offer(i) answers true when the batch is full.
template <class Offer, class Skip>
bool DisplayList::ArrayLoop(int32_t count, bool polygonsColoured, Skip skip, Offer offer) {
    int32_t i = resumeIndex;
    if (polygonsColoured) std::memcpy(currentColour, "\0\0\0\xff", 4);
    bool stopped = false;
    while (i < count) {
        if (skip(i)) {
            ++i;
            continue;
        }
        if (!offer(i)) {
            ++i;
            continue;
        }
        FlushBatch();
        if (Stop()) {
            stopped = true;
            break;
        }
    }
    FlushBatch();
    engine->EndArrays();
    return SetResumeIndex(stopped ? i : count, count);
}

bool DisplayList::DrawPointArrays(int32_t) {
    engine->BeginArrays();
    BindArrays(false, true);
    BeginBatch();
    return ArrayLoop(
        VertexCount(), false, [&](int32_t i) { return IsPointCulled(i); }, [&](int32_t i) { return BatchPoint(i); });
}

bool DisplayList::DrawEdgeArrays(int32_t mode) {
    engine->BeginArrays();
    BindArrays(false, false);
    BeginBatch();
    return ArrayLoop(
        DL_LinkCount(edges), false, [&](int32_t i) { return IsEdgeHidden(mode, DL_LinkAt(edges, i)); },
        [&](int32_t i) { return BatchEdge(DL_LinkAt(edges, i)); });
}

bool DisplayList::ArrayPolygonLoop(int32_t mode, bool edgesOnly, bool cull, bool withTexCoords) {
    engine->BeginArrays();
    BindArrays(withTexCoords, false);
    BeginBatch();
    DLPolygonCursor cursor(polygons, resumeIndex);
    // The cursor follows the loop's index: elements are visited in order and offered again when full.
    auto at = [&](int32_t i) {
        while (cursor.Index() < i) cursor.Next();
        return cursor.Get();
    };
    return ArrayLoop(
        DL_PolygonCount(polygons), true,
        [&](int32_t i) {
            const DLPolygonRecord* polygon = at(i);
            return !polygon || IsPolygonFiltered(mode, polygon, i) || (cull && IsPolygonCulled(polygon));
        },
        [&](int32_t i) { return edgesOnly ? BatchPolygonEdges(at(i)) : BatchFace(at(i)); });
}

bool DisplayList::DrawPolygonEdgeArrays(int32_t mode) { return ArrayPolygonLoop(mode, true, true, false); }
bool DisplayList::DrawFaceArrays(int32_t mode) { return ArrayPolygonLoop(mode, false, false, false); }
bool DisplayList::DrawTexturedFaceArrays(int32_t mode) { return ArrayPolygonLoop(mode, false, false, true); }
