// Facet planes and the per-group surface pass: camera-space planes and normals, the screen depth plane, the
// rows a facet covers in the render window, edge scan set-up, and dropping facets that cannot be seen.
#pragma once

#include <cstdint>

struct ClipPolygon;
struct FacetRecord;
struct RenderGroup;

inline constexpr uint32_t kFacetTurnedAway = 1u << 13;
inline constexpr uint32_t kFacetEdgeOn = 1u << 14;
inline constexpr uint32_t kFacetNegated = 1u << 12;
inline constexpr uint32_t kFacetGlow = 1u << 8;
inline constexpr uint32_t kFacetBesideEdge = 1u << 15;

// The render window of the current band in screen units (right and bottom exclusive); the hidden-surface
// pass sets it per band.
struct RenderWindow {
    int32_t top, left, bottom, right;
};
extern RenderWindow gRenderWindow;

// Frame statistics of the surface pass.
struct SurfaceStatistics {
    uint32_t elements, points, lines, triangles, quadrangles;
    uint32_t offWindow;
};
extern SurfaceStatistics gSurfaceStatistics;
void CLCS_ResetSurfaceStatistics();

// One screen edge ready for scanning; firstRow 2147483647 when it covers no row.
struct EdgeSetup {
    int32_t firstRow, lastRow;
    double x, step;
};

bool CLCS_FacetPlane(FacetRecord* facet);
bool CLCS_FacetNormal(const FacetRecord* facet, double* nx, double* ny, double* nz);
bool CLCS_TriangleNormal(const double v0[3], const double v1[3], const double v2[3], int32_t* negated, double* nx,
                         double* ny, double* nz);
bool CLCS_DepthPlane(const ClipPolygon* clip, double* a, double* b, double* c, bool* turnedAway);
bool CLCS_ScreenRows(FacetRecord* facet, const ClipPolygon* clip, int32_t* firstRow, int32_t* lastRow);
void CLCS_EdgeStep(EdgeSetup* edge, int32_t topRow, double x0, double y0, double x1, double y1);
bool CLCS_PrepareFacet(FacetRecord* facet, bool outlines, uint32_t facing);
void CLCS_CalcSurfaces(RenderGroup* group);
