// Render groups: the record of one group of a frame, the frame's group list, creating (fresh or as a copy),
// settling the vertex layout, finishing and freeing; and the groups' vertex and facet stores in blocks of 64.
#pragma once

#include <cstdint>

#include "renderengine/services/EngineCommon.h"
#include "renderengine/control/Rec.h"

struct EngineFile;
struct LightRecord;
struct MapListHeader;

inline constexpr uint32_t kClcsCode = FourCC("CLCS");

enum GrprError : int32_t {
    kGrprAttachmentMemory = 19, kGrprBlobMemory = 20, kGrprBlob2Memory = 21, kGrprGroupMemory = 22,
    kGrprAdoptedLayout = 18,
};
enum ClcsError : int32_t {
    kClcsTableMemory = 2, kClcsFacetBlockMoved = 3, kClcsVertexBlockMoved = 4, kClcsFacetBlockMemory = 5,
    kClcsVertexBlockMemory = 6, kClcsShaderContextMemory = 8,
};

// renderFlags bits.
inline constexpr uint32_t kGroupHeld = 1u << 8;
inline constexpr uint32_t kGroupWireframe = 1u << 12;
inline constexpr uint32_t kGroupVisible = 1u << 17;
inline constexpr uint32_t kGroupOutlines = 1u << 20;
inline constexpr uint32_t kGroupBlurStreak = 1u << 22;
inline constexpr uint32_t kGroupColourSlot = 1u << 28;
inline constexpr uint32_t kGroupNormalSlot = 1u << 29;
inline constexpr uint32_t kGroupTextureSlot = 1u << 30;
inline constexpr uint32_t kGroupBlurSlot = 1u << 31;

// The optional sub-records that follow a map record.
struct MapModifiers {
    float falloff[3];              // 0, 0, 0
    float opacity;                 // 1.0
    float displacement;            // 0.0
    float clip;                    // 0.5
    uint32_t alphaWord;            // 0
    uint32_t effectWord;           // 0
    void* effectData;              // null, or a job memory block
};

// Kept copies of a held group's records, re-applied when the group is settled.
struct GroupExtension {
    uint32_t changed;              // bit 0 info, 1 blur, 2 attributes, 3/4 texture attributes, 5/6 texture maps, 7 reflection
    uint32_t spare;
    GroupInfoRecord info;
    GroupBlurRecord blur;
    AttributeRecord attributes;
    AttributeRecord textureAttributes[2];   // kindWord 0x7FFF: none given
    MapRecord textureMaps[2];
    MapRecord reflectionMap;
    MapModifiers textureModifiers[2];
    MapModifiers reflectionModifiers;
};

// The surface attributes of a group as floats (filled from the attribute record by GRPR_ConvertAttributes).
// Colour k is the k-th four-byte colour of the attribute record (alpha, red, green, blue), through ByteToUnit.
struct AttributeBlock {
    float rgb1[3], rgb2[3], rgb3[3], rgb4[3], rgb5[3];
    float rgb7[3], rgb6[3], rgb8[3], rgb9[3], rgb10[3];
    float alpha1, alpha4, alpha7, alpha3, alpha6, alpha10;
    float value1;                  // factor 1 (the highlight exponent)
    float value2;                  // factor 2, at least 1.0
    float value5, value6;          // absolute values of factors 5 and 6
    float value19;
    float value7, value8, value9, value10, value11;
    float value12;
    float value4;
    float value13, value14, value15, value16, value17, value18;
    uint32_t word1, word2;         // the record's two 16-bit attribute words
    float alpha2;
    float value20, value21;
};

struct GroupOutline {
    uint32_t flags;                // bits 31, 30, 29: outline 1, 2, 3 on
    uint8_t colour[3][4];
    float width[3];
};

struct StoreBlock {
    uint32_t tag;                  // 'CORD' vertex blocks, 'VIRU' facet blocks
    StoreBlock* next;
    // 64 records follow
};

struct RenderGroup;

// A facet record as kept in a store.
struct FacetRecord {
    uint32_t flags;                // bits 0-1: vertex count - 1
    uint32_t secondWord;
    RenderGroup* group;
    uint8_t colour[4];             // alpha, red, green, blue
    int32_t firstRow, lastRow;
    void* vertices[4];             // vertex records; a line's third and fourth hold two float widths
    double screenPlane[3];
    double cameraPlane[4];
};

struct RenderGroup {
    double transform[16];
    double inverseTransform[16];
    double blurTransform[16];
    double inverseBlurTransform[16];
    double forwardTransform[16];
    float bounds[6];
    AttributeBlock attributes;
    GroupOutline outline;
    uint32_t renderFlags;
    uint32_t shadeFlags;
    uint32_t mapFlags;
    uint32_t needsMask;
    RenderGroup* next;
    RenderGroup* previous;
    RenderGroup* parent;
    int32_t sourceIndex;           // file-table index of the model file or plug-in library; -1 for a copy
    GroupExtension* extension;
    uint32_t* lightMask;
    void* spareBlock;
    MapListHeader* attachments;
    MapListHeader* attachmentsTail;
    uint64_t userWord1, userWord2;   // a plug-in's words; the first may address a block of job memory
    void* pluginData;
    uint32_t pluginDataSize;
    uint32_t aaGrid;
    float aaGridFloat;
    float reciprocalGrid;
    float lineWidth;
    float lineFactor;
    uint32_t shadingLevel;
    float highlightCutoff;
    uint8_t groupColor[4];
    uint32_t facing;
    int32_t layer;
    uint32_t morphCount;
    MorphEntry* morphTargets;
    void* deformBlob;
    void* deformBlob2;
    uint32_t childWord, childCount;
    uint32_t childrenDone, childRefs;
    // facet store
    uint32_t facetSize, facetBlockSize, facetCount, facetTableBlocks;
    StoreBlock* facetBlocks;
    StoreBlock* facetLastBlock;
    StoreBlock** facetTable;
    // vertex store
    uint32_t vertexSize, vertexBlockSize, vertexCount, vertexTableBlocks;
    StoreBlock* vertexBlocks;
    StoreBlock* vertexLastBlock;
    StoreBlock** vertexTable;
    uint32_t normalOffset, colorOffset, textureOffset, bumpOffset, blurOffset;
};

struct GroupList {
    RenderGroup* head;
    RenderGroup* tail;
    uint32_t count;
};

struct GroupStatistics {
    uint64_t vertices, verticesSecond, facets;
    uint32_t otherGrid, colourSlots, bit14, discarded;
    uint32_t created;              // groups created in the job
};

extern GroupList gGroupList;
extern GroupStatistics gGroupStatistics;
extern RenderGroup* gPendingPluginGroup;

// The frame values groups start from (kept by the render options): sub-samples per pixel side, the default
// line width in pixels, the render level, and whether the frame ray-traces.
struct GroupFrameValues {
    uint32_t grid;
    float defaultLineWidth;
    uint32_t renderLevel;
    bool rayTracing;
};
extern GroupFrameValues gGroupFrame;

void GRPR_ResetGroups();                       // empties the list and the statistics
RenderGroup* GRPR_NewGroup(int32_t sourceIndex, const RenderGroup* copyOf, bool hold);
void GRPR_SettleGroup(RenderGroup* group, int32_t cullRequest);
void GRPR_FinishGroup(RenderGroup* group);
void GRPR_CompleteGroup(RenderGroup* group);
void GRPR_FreeGroup(RenderGroup* group);
void GRPR_FreeAllGroups();
// renderFlags bits 25, 26, 27 from word bits 31, 30, 29 (and the kept object flags likewise).
void GRPR_SetVertexDataFlags(RenderGroup* group, uint32_t word);

// --- Group records and the values derived from them ---------------------------------------------------------
// Reads the tagged records that follow a fresh group's entry, up to the closing zero word, and applies them.
// An unknown tag is "GRPR" internal error 17 (value: the tag).
void GRPR_ReadGroupRecords(RenderGroup* group);
// The attribute record as floats; the frame's switched-off features clear their fields. Also used for the
// attribute record of a texture map.
void GRPR_ConvertAttributes(const AttributeRecord& record, AttributeBlock* block);
// Each may run again for the same group (at settling, with kept copies): every bit is set or cleared.
void GRPR_ApplyObjectFlags(RenderGroup* group, const GroupInfoRecord& info);
void GRPR_ApplyObjectInfo(RenderGroup* group, const GroupInfoRecord& info);
void GRPR_ApplyBlurMatrix(RenderGroup* group, const GroupBlurRecord& blur);
void GRPR_ApplyBlurFlags(RenderGroup* group, const GroupBlurRecord& blur);
void GRPR_ApplyAttributes(RenderGroup* group, const AttributeRecord& record);
// The group's camera transforms for the frame and its blur interval (after its records are read).
void GRPR_PrepareTransforms(RenderGroup* group);
// The final flags of a group before its record layout is fixed (the first step of GRPR_SettleGroup).
void GRPR_SettleFlags(RenderGroup* group, int32_t cullRequest);
void GRPR_ApplyAttachmentFlags(RenderGroup* group);
// Whether the group's exclusion set leaves the light out (no set, or a light without a position: false).
bool GRPR_ExcludesLight(const RenderGroup* group, const LightRecord* light);
void GRPR_ComputeShadingNeeds(RenderGroup* group);
// The surface steps of a completed group: facet checks, screen coordinates, facet planes, edge lines.
void GRPR_PrepareSurfaces(RenderGroup* group);

// What the tag loop needs of the texture stage and of the deformation code, under the names those use.
void GRPR_DefaultModifiers(MapModifiers* modifiers);
// Sets up a map entry on the group from the record (attributes: null for a reflection map or when none given).
void TRTN_PrepareMap(RenderGroup* group, MapRecord* map, MapModifiers* modifiers, const AttributeRecord* attributes,
                     MapListHeader* reuse);
// Whether a box of object space (minimum x, y, z, maximum x, y, z) under the transform shows in the render window.
bool CLCS_BoxOnScreen(const float bounds[6], const double transform[16]);
// Adds a facet made from template (vertex count in its flag word) to its group.
void RRTN_AddFacet(FacetRecord* facet);

// --- Vertex and facet stores ---------------------------------------------------------------------------------
void* CLCS_AppendVertex(RenderGroup* group);              // zero-filled; null on failure
FacetRecord* CLCS_AppendFacet(const FacetRecord* facet);  // into facet->group
void* CLCS_VertexAt(RenderGroup* group, uint32_t index);  // null past the count
FacetRecord* CLCS_FacetAt(RenderGroup* group, uint32_t index);
uint32_t CLCS_VertexIndex(RenderGroup* group, const void* vertex);   // 0 when not in the store
void CLCS_ShrinkLastBlocks(RenderGroup* group);
void CLCS_FreeSpareFacetBlocks(RenderGroup* group);
void CLCS_FreeStores(RenderGroup* group);

// --- Counted records of the control file ---------------------------------------------------------------------
// An i32 n at the control file's position: n >= 0, n payload bytes follow inline; n < 0, -n is an offset into
// the record section where a u32 length and the payload stand.
enum GrprCountedError : int32_t {
    kGrprReferenceBeyondSection = 1, kGrprSectionLength = 2, kGrprSectionLengthOnFile = 3, kGrprLightMaskMemory = 4,
    kGrprMorphMemory = 5, kGrprEffectDataMemory = 6, kGrprShaderMemory = 7, kGrprBlobMemoryRead = 8,
    kGrprBlobCopyMemory = 10, kGrprPatchMemory = 11, kGrprPatchFit = 12, kGrprBlob2MemoryRead = 13,
    kGrprPatch2Memory = 15, kGrprPatch2Fit = 16, kGrprUnknownTag = 17,
};
struct CountedRecord {
    RecSource source;
    const uint8_t* cursor;       // the memory source's cursor
    uint32_t length;             // payload bytes
    bool fromFile;               // read after a seek into the section on file
    int64_t resumeAt;            // where the control-file reader goes on afterwards (fromFile)
};
// False (after a report, or when the job had failed) when there is nothing to read.
bool GRPR_BeginCountedRecord(CountedRecord* record);
void GRPR_EndCountedRecord(CountedRecord* record);
// A counted raw block into new job memory (null when it is empty or none could be had); answers its length.
int64_t GRPR_ReadCountedBlob(void** block);
