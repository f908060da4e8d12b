// Model geometry: reading a group's vertices and facets from its model file, the vertex and facet intake
// every producer of geometry uses, and the step that brings a group's vertices into camera space (morph
// targets, deformation, blur positions, camera transform).
#pragma once

#include <cstdint>

#include "renderengine/services/EngineCommon.h"

struct EngineFile;
struct FacetRecord;
struct RenderGroup;

inline constexpr uint32_t kRfacCode = FourCC("RFAC");
inline constexpr uint32_t kRrtnCode = FourCC("RRTN");

enum RfacError : int32_t {
    kRfacColourCount = 1, kRfacNormalCount = 2, kRfacTextureCount = 3, kRfacBumpCount = 4, kRfacOutlineMemory = 5,
    kRfacFacetsBeforeVertices = 6, kRfacFacetIndex = 7, kRfacChunkOverrun = 8, kRfacOffsetOutside = 9,
    kRfacNotGroup = 10, kRfacNoForm = 11, kRfacPolylineIndex = 12, kRfacOutlineIndex = 13,
};
enum RrtnError : int32_t {
    kRrtnDeformPoint = 1, kRrtnDeformPointNormal = 2, kRrtnPositionMemory = 3, kRrtnNormalMemory = 4,
    kRrtnBlurMemory = 5, kRrtnTargetCoordinates = 6, kRrtnTargetNormals = 7,
};

// Job counters of the geometry intake; the scene reset sets the outline counter to 1 and the others to 0.
struct GeometryCounters {
    uint32_t outlineCounter;     // incremented by each outline record before use; gives the polygon ids
    uint32_t outlineRecords;
    uint32_t splitQuads;
};
extern GeometryCounters gGeometryCounters;
void RFAC_ResetCounters();

// Vertex and facet flag bits the intake reads and sets.
inline constexpr uint32_t kFacetStreak = 1u << 9;

void RFAC_ReadModelGeometry(EngineFile* file, uint32_t modelReference, uint32_t offset);
void RFAC_ReadGroupChunks(EngineFile* file, uint32_t modelReference, int64_t bodySize);
// The chunk loop over a group body of bodySize bytes at the file's position, into a group already made;
// finishes the group (its surface steps included) unless the job failed.
void RFAC_ReadChunksInto(EngineFile* file, RenderGroup* group, int64_t bodySize);
// The chunk loop alone: the group holds the camera-space vertices and the facets as read, not yet finished.
void RFAC_ReadChunks(EngineFile* file, RenderGroup* group, int64_t bodySize);
void RFAC_ReadCoordinates(EngineFile* file, RenderGroup* group, uint32_t length);
void RFAC_ReadDoubleCoordinates(EngineFile* file, RenderGroup* group, uint32_t length);
void RFAC_ReadColorVertices(EngineFile* file, RenderGroup* group, uint32_t length);
void RFAC_ReadNormalVertices(EngineFile* file, RenderGroup* group, uint32_t length);
void RFAC_ReadTextureVertices(EngineFile* file, RenderGroup* group, uint32_t length);
void RFAC_ReadBumpMatrices(EngineFile* file, RenderGroup* group, uint32_t length);
void RFAC_ReadFacets(EngineFile* file, RenderGroup* group, uint32_t length);
void RFAC_AddOutlineEdges(EngineFile* file, FacetRecord* facetTemplate, uint32_t recordLength, int indexWidth,
                          bool closed);
void RFAC_AddWidthPolyline(EngineFile* file, RenderGroup* group, uint32_t recordLength, int indexWidth);

// A new vertex of the group at (x, y, z); null when none could be had (already reported).
void* RRTN_AddVertex(RenderGroup* group, double x, double y, double z);
// Adds the facet of the template (vertex count 1-4; split mode 0-3 for quads) to the group.
void RRTN_AddFacet(RenderGroup* group, FacetRecord* facetTemplate, int vertexCount, int splitMode);
// Turns a one-vertex facet, or one whose first two vertices coincide, into a streak to the blur position.
void RRTN_StreakPoint(RenderGroup* group, FacetRecord* facetTemplate, int* vertexCount, uint8_t colour[4]);

void RRTN_ApplyMorphTargets(RenderGroup* group);
void RRTN_TransformVertices(RenderGroup* group);
void RRTN_DeformPointAndNormal(void* blob, double* x, double* y, double* z, double* nx, double* ny, double* nz);
// A camera-space vertex of the target group deformed with the source group's deformation (the source's
// matrices and blobs apply); callers make sure the source has a deformation.
void RRTN_TransformPluginVertex(RenderGroup* source, RenderGroup* target, void* vertex);
// The camera-space blur position of such a vertex, from its position and its current blur slot.
void RRTN_SetPluginBlurPosition(RenderGroup* source, RenderGroup* target, void* vertex);

// The screen length in pixels of a segment from P (frame time) to Q (blur start), clipped at the near plane;
// false when both ends lie nearer than it.
bool RPLG_ProjectedSegmentLength(const double p[3], const double q[3], float* length);
// Merges an overlay pixel (alpha, red, green, blue) into a pixel in place.
void GRPR_CombineOverlayPixel(uint8_t pixel[4], const uint8_t overlay[4]);

// --- The band's shading context and per-band rows -------------------------------------------------------------
struct BandRecord;
// Fills the shading context of the band record from the frame's values (once per frame, after the band set-up).
void RRTN_InitShadingContext(BandRecord* band);
// For every registered output buffer of the band, a row of (sample width >> s) elements at the row index; false
// (the rows of this call freed) when one cannot be had.
bool RRTN_AllocateBandRows(BandRecord* band, uint32_t rowIndex);
inline void Band_InitShadingContext(BandRecord* band) { RRTN_InitShadingContext(band); }
inline bool Band_AllocateOutputRow(BandRecord* band, uint32_t rowIndex) { return RRTN_AllocateBandRows(band, rowIndex); }
