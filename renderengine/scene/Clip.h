// The camera's near and clip planes, facets classified and cut against them, and the two projections
// (the frame's camera and the camera at the start of the motion-blur interval).
#pragma once

#include <cstdint>

struct FacetRecord;
struct RenderGroup;

inline constexpr uint32_t kFacetBeyondShift = 2;      // bits 2-3: vertices beyond the planes
inline constexpr uint32_t kFacetRemoved = 1u << 10;

// A primitive being cut: the input vertices (screen space) and the count beyond the planes; on return the
// cut primitive, projected, with its vertex list pointing at the points.
struct ClipPolygon {
    double points[5][3];
    void* vertices[5];
    int32_t count;       // 2 to 5
    int32_t beyond;
    float startWidth, endWidth;
};

// Frame statistics of the planes: facets removed entirely and facets cut.
struct ClipStatistics {
    uint32_t purged;
    uint32_t clipped;
};
extern ClipStatistics gClipStatistics;

// The scene extents over all groups of the frame (kept while the frame ray-traces).
struct SceneExtents {
    double minimum[3];
    double maximum[3];
};
extern SceneExtents gSceneExtents;
void CLCS_ResetFrameClipping();   // statistics to zero, extents empty

bool CLCS_BeyondPlanes(const double p[3]);
void CLCS_ClassifyFacet(FacetRecord* facet);
void CLCS_ClipSegmentPoint(const double outside[3], const double inside[3], double result[3]);
bool CLCS_ClipPrimitive(ClipPolygon* clip);
void CLCS_Project(double* x, double* y, double* z);
void CLCS_ProjectBlurStart(double* x, double* y, double* z);
void CLCS_Unproject(double* x, double* y, double* z);
void CLCS_CalcCoordinates(RenderGroup* group);

// --- Displacement --------------------------------------------------------------------------------------------
struct MapListEntry;
struct ShaderInstance;
// Moves every vertex of the group by its displacing texture maps and shaders, in list order (camera space,
// before the vertices are projected).
void CLCS_Displace(RenderGroup* group);
void CLCS_DisplaceByTexture(RenderGroup* group, MapListEntry* map);
void CLCS_DisplaceByShader(RenderGroup* group, ShaderInstance* shader);
