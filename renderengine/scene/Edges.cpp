// Outline edges: collected per vertex, classed by the facets that share them, turned into line facets.
#include "renderengine/scene/Edges.h"

#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/scene/Clip.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/services/PStr.h"
#include "renderengine/services/Stat.h"
#include "renderengine/scene/Surface.h"

namespace {

constexpr uint32_t kEdgePolygonId = 1u << 25;
constexpr uint32_t kEdgeFirstEdgeOn = 1u << 26;
constexpr uint32_t kEdgeAllCut = 1u << 27;
constexpr uint32_t kEdgeShared = 1u << 28;
constexpr uint32_t kEdgeDirection = 1u << 29;
constexpr uint32_t kEdgeClass3 = 1u << 30;
constexpr uint32_t kEdgeDrawn = 1u << 31;
constexpr uint32_t kClass1 = 1u << 31, kClass2 = 1u << 30, kClass3 = 1u << 29;

void Status(const char* activity, const char* noun, uint32_t total) {
    unsigned char a[kCountedStringBytes], n[kCountedStringBytes];
    Stat_SetSimpleStatus(PStr_FromCStringInto(activity, a), PStr_FromCStringInto(noun, n), 0, int32_t(total), 0,
                         total, 0);
}
void Tick(uint32_t done) {
    if (CMRA_ProgressRequested()) Stat_UpdateStageProgress(done, int32_t(done));
    CMRA_Poll();
}

}  // namespace

void CLCS_AddEdge(EdgeListContext* c, void* a, void* b) {
    if (Err_Aborted()) return;
    const FacetRecord* f = c->facet;
    uint32_t classes = c->group->outline.flags;
    bool forward = a < b;
    void* low = forward ? a : b;
    void* high = forward ? b : a;
    bool away = (f->flags & kFacetTurnedAway) != 0;
    bool dir = forward == away;
    bool cut = ((f->flags >> kFacetBeyondShift) & 3) != 0;
    bool edgeOn = (f->flags & kFacetEdgeOn) != 0;
    bool polygonId = (f->flags >> 16) != 0;
    EdgeRecord** link = &c->heads[CLCS_VertexIndex(c->group, low)];
    for (EdgeRecord* e = *link; e != nullptr; link = &e->next, e = e->next) {
        if (e->other != high) continue;
        if (!cut) e->flags &= ~kEdgeAllCut;
        if (polygonId) e->flags |= kEdgePolygonId;
        if ((e->flags & kEdgeShared) != 0 && (classes & kClass2) != 0) {
            e->flags = (e->flags | kEdgeDrawn) & ~kEdgeClass3;
            return;
        }
        e->flags |= kEdgeShared;
        if ((classes & kClass3) != 0 &&
            (edgeOn != ((e->flags & kEdgeFirstEdgeOn) != 0) || dir == ((e->flags & kEdgeDirection) != 0)))
            e->flags |= kEdgeDrawn | kEdgeClass3;
        return;
    }
    auto* e = static_cast<EdgeRecord*>(Arena_Allocate(sizeof(EdgeRecord)));
    if (e == nullptr) {
        Err_ReportOutOfMemory(kClcsCode, kClcsEdgeMemory, sizeof(EdgeRecord), nullptr);
        return;
    }
    e->next = nullptr;
    e->other = high;
    e->flags = (cut ? kEdgeAllCut : 0) | (edgeOn ? kEdgeFirstEdgeOn : 0) | (polygonId ? kEdgePolygonId : 0) |
               (dir ? kEdgeDirection : 0);
    *link = e;
    ++c->edgeCount;
}

void CLCS_BuildEdgeLines(RenderGroup* g) {
    uint64_t bytes = uint64_t(g->vertexCount) * sizeof(EdgeRecord*);
    auto** heads = static_cast<EdgeRecord**>(Arena_Allocate(bytes == 0 ? sizeof(EdgeRecord*) : bytes));
    if (heads == nullptr) {
        Err_ReportOutOfMemory(kClcsCode, kClcsEdgeHeadsMemory, int64_t(bytes), nullptr);
        return;
    }
    std::memset(heads, 0, bytes);
    EdgeListContext c{g, nullptr, heads, 0};

    Status("Building edge list", "Facet", g->facetCount);
    uint32_t count = g->facetCount, kept = 0, i = 0;
    for (; i < count && !Err_Aborted(); ++i) {
        FacetRecord* f = CLCS_FacetAt(g, i);
        uint32_t n = (f->flags & 3) + 1;
        c.facet = f;
        if (n >= 3)
            for (uint32_t k = 0; k < n; ++k) CLCS_AddEdge(&c, f->vertices[k], f->vertices[(k + 1) % n]);
        if ((f->flags & kFacetRemoved) == 0) {
            if (kept != i) std::memcpy(CLCS_FacetAt(g, kept), f, g->facetSize);
            ++kept;
        }
        if ((i + 1) % 64 == 0) Tick(i + 1);
    }
    for (; i < count; ++i, ++kept)
        if (kept != i) std::memcpy(CLCS_FacetAt(g, kept), CLCS_FacetAt(g, i), g->facetSize);
    g->facetCount = kept;
    if (!Err_Aborted()) CLCS_FreeSpareFacetBlocks(g);
    Stat_CompleteProgress();

    Status("Converting edge list", "Vertex", c.edgeCount);
    uint32_t classes = g->outline.flags;
    uint32_t vertexCount = g->vertexCount;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        EdgeRecord* e = heads[v];
        heads[v] = nullptr;
        while (e != nullptr) {
            EdgeRecord* next = e->next;
            if (!Err_Aborted()) {
                if ((e->flags & kEdgeShared) == 0 && (classes & kClass2) != 0) e->flags |= kEdgeDrawn;
                if ((e->flags & kEdgeDrawn) != 0 || ((classes & kClass1) != 0 && (e->flags & kEdgePolygonId) == 0)) {
                    FacetRecord line{};
                    line.flags = (e->flags & kEdgeAllCut) != 0 ? 137u : 129u;
                    line.group = g;
                    void* self = CLCS_VertexAt(g, v);
                    bool reversed = (e->flags & kEdgeDirection) != 0;
                    line.vertices[0] = reversed ? e->other : self;
                    line.vertices[1] = reversed ? self : e->other;
                    int cls = (e->flags & kEdgeClass3) != 0 ? 2 : (e->flags & kEdgeDrawn) != 0 ? 1 : 0;
                    if (cls == 2) line.flags |= kFacetBesideEdge;
                    std::memcpy(line.colour, g->outline.colour[cls], 4);
                    float width = g->outline.width[cls];
                    std::memcpy(&line.vertices[2], &width, 4);
                    std::memcpy(&line.vertices[3], &width, 4);
                    if (CLCS_PrepareFacet(&line, false, 0) && CLCS_AppendFacet(&line) != nullptr) {
                        ++gSurfaceStatistics.elements;
                        ++gSurfaceStatistics.lines;
                    }
                }
            }
            Arena_Free(e);
            e = next;
        }
        if ((v + 1) % 64 == 0) Tick(v + 1);
    }
    Stat_CompleteProgress();
    Arena_Free(heads);
}
