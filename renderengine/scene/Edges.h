// Outlines of a group: every polygon edge collected once in per-vertex lists, classed by the facets that
// share it, and drawn as line facets of the group.
#pragma once

#include <cstdint>

struct RenderGroup;
struct FacetRecord;

enum EdgeError : int32_t { kClcsEdgeMemory = 1, kClcsEdgeHeadsMemory = 7 };

struct EdgeRecord {
    EdgeRecord* next;
    void* other;            // the vertex with the higher address
    uint32_t flags;
};

struct EdgeListContext {
    RenderGroup* group;
    FacetRecord* facet;
    EdgeRecord** heads;     // one list per vertex, by vertex index, kept by the lower vertex of each edge
    uint32_t edgeCount;
};

void CLCS_AddEdge(EdgeListContext* context, void* a, void* b);
void CLCS_BuildEdgeLines(RenderGroup* group);
