// Facet checks before projection: dropping facets that cannot be drawn, group extents and the on-screen test
// of an extents box, and hiding the lens-effect lights that a group's facets cover completely.
#pragma once

#include <cstdint>

struct FacetRecord;
struct LightRecord;
struct RenderGroup;

inline constexpr uint32_t kGroupExtentsKnown = 1u << 5;   // renderFlags: bounds hold this frame's extents
inline constexpr uint32_t kAttributesNoOcclusion = 1u << 2;   // attributes.word1: the group hides no light

// The lights a group may hide (linked through LightRecord::nextCandidate); the lights still to be decided
// are counted by gLights.visibleLensEffects.
LightRecord* CLCS_OcclusionCandidates();

void CLCS_CheckFacets(RenderGroup* group);
void CLCS_CalcExtents(RenderGroup* group);
// Four camera-space points.
bool CLCS_QuadOnScreen(const double quad[4][3]);
bool CLCS_FindOcclusionCandidates(RenderGroup* group);
bool CLCS_OccludeByFacet(FacetRecord* facet);
// axis: 0 x, 1 y, 2 z (the axis dropped).
bool CLCS_PointInFacet(const FacetRecord* facet, int axis, const double point[3]);

// Shades a kept facet of a flat-shaded group once, at its centre, into its own colour bytes.
void CLCS_FlatShadeFacet(RenderGroup* group, FacetRecord* facet);
