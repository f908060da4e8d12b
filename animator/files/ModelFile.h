// The model file ('FORM' '3DFL', file type 'VIRU'): file-kind probes, the file header with its file
// information, the object directory, group geometry chunks, and morph-target chunk loading.
//
// Sections: tags; probes; file header and information; object directory; group geometry; morph chunks.
//
// Every reader walks chunks with the iterators of util/ChunkFile.h, consumes or skips each body
// exactly, and skips tags and group types it does not know at every level.
#pragma once
#include <cstdint>
#include <vector>

#include "animator/display/DLChunks.h"
#include "animator/files/AttributeBlocks.h"
#include "framework/tarvik/FS_Path.h"
#include "util/ChunkFile.h"

// ---- Tags -------------------------------------------------------------------------------------------
inline constexpr uint32_t kFactFileType = FourCC("VIRU");
inline constexpr uint32_t kFactModel = FourCC("3DFL");
inline constexpr uint32_t kFactHeader = FourCC("FHDR");
inline constexpr uint32_t kFactVersion = FourCC("TVER");
inline constexpr uint32_t kFactFileInfo = FourCC("FINF");
inline constexpr uint32_t kFactOwner = FourCC("OWNR");
inline constexpr uint32_t kFactSource = FourCC("SRCE");
inline constexpr uint32_t kFactCamera = FourCC("CAMR");
inline constexpr uint32_t kFactLight = FourCC("LITE");
inline constexpr uint32_t kFactGroup = FourCC("GRUP");
inline constexpr uint32_t kFactSmoke = FourCC("SMOK");
inline constexpr uint32_t kFactGroupHeader = FourCC("GHDR");
inline constexpr uint32_t kFactGroupInfo = FourCC("GINF");
inline constexpr uint32_t kFactPoints = FourCC("CORD");
inline constexpr uint32_t kFactDoublePoints = FourCC("DCOR");
inline constexpr uint32_t kFactExtendedPoints = FourCC("XCOR");
inline constexpr uint32_t kFactNormals = FourCC("NVRT");
inline constexpr uint32_t kFactTexVertices = FourCC("TVRT");
inline constexpr uint32_t kFactColours = FourCC("CVRT");
inline constexpr uint32_t kFactPackedColours = FourCC("rVRT");
inline constexpr uint32_t kFactElements = FourCC("ELEM");
inline constexpr uint32_t kFactSurfaces = FourCC("SURF");
inline constexpr uint32_t kProjectVersion = FourCC("vrsn");

// ---- Probes -----------------------------------------------------------------------------------------
// True when a top-level FORM '3DFL' comes before the end; false at the end and on any failure.
bool Fact_IsModelFile(const FS_Path& path);
// True when a top-level 'vrsn' chunk comes before the end; false at the end and on any failure.
bool Prj_IsProjectFile(const FS_Path& path);

// ---- File header and information ------------------------------------------------------------------------
// What the file information is computed from: one entry per object about to be written.
// Element kinds: 1 camera, 4 light, 5 group, 6 effector, 10 smoke volume; others count for nothing.
struct FactInfoSource {
    int32_t kind;
    uint32_t pointCount;     // groups: the counts of the geometry actually written
    uint32_t polygonCount;
    bool hasExtent;
    float extent[6];         // minimum x, y, z, maximum x, y, z
};
// Point and polygon totals of the groups, the number of groups, effectors and smoke volumes, and the
// box around their extents (all 0 when there are none).
void Fact_ComputeFileInfo(FileInfoRecord& record, const std::vector<FactInfoSource>& objects);
// FORM 'FHDR' holding 'TVER' (-1, 0) and 'FINF'.
void Fact_WriteFileHeader(Strm_Stream& stream, FileInfoRecord& record);
// Walks an 'FHDR' body (size bytes); each 'FINF' is read over an all-zero record and stored into
// `model`, so the last one wins; other chunks are skipped. Answers whether one was found.
bool Fact_ReadFileInfo(Strm_Stream& stream, int32_t size, FileInfoRecord& model);

// The file information of a whole model file: 'FINF' records inside FORM 'FHDR' (where every writer
// of the suite puts them) and inside a FORM 'FINF' at the model's level are both taken, the last one
// read winning. False when the file holds none.
bool Fact_ReadModelFileInfo(Strm_Stream& stream, FileInfoRecord& model);

// ---- Object directory -----------------------------------------------------------------------------------
struct FactChunkRef {
    uint32_t tag = kChunkUnknownTag;   // '????' when none
    int32_t size = 0;                  // body size
    uint64_t position = 0;             // body position
};

struct FactObjectEntry {
    uint32_t kind = kChunkUnknownTag;  // 'CAMR', 'LITE', 'GRUP', or '????' for a group without 'GINF'
    uint8_t name[32] = {};             // counted string; the group's name, empty for cameras and lights
    uint64_t objectPosition = 0;       // body of the object's FORM, just after its group type
    int32_t objectSize = 0;            // bytes of that body
    int32_t pointCount = 0;            // from the point chunk's size
    FactChunkRef points;
    FactChunkRef normals;
};

// Appends one entry per top-level camera, light and group (effectors count as groups; smoke volumes
// are not listed) and returns the number of entries. Any failure shows the warning of string list
// 25102 index 44 with the file's last name and gives 0; entries appended before it stay.
int32_t Fact_ListObjects(const FS_Path& path, std::vector<FactObjectEntry>& entries);
// The same on an open stream; failures pass to the caller.
int32_t Fact_ListObjectsIn(Strm_Stream& stream, std::vector<FactObjectEntry>& entries);

// ---- Group geometry ---------------------------------------------------------------------------------------
// The arrays of one group; each may be null. Owns them.
struct FactGroupGeometry {
    FactGroupGeometry() = default;
    FactGroupGeometry(const FactGroupGeometry&) = delete;
    FactGroupGeometry& operator=(const FactGroupGeometry&) = delete;
    ~FactGroupGeometry() { Clear(); }
    void Clear();

    DLVectorArray* points = nullptr;
    DLVectorArray* normals = nullptr;
    DLVectorArray* texVertices = nullptr;
    DLColourArray* colours = nullptr;
    DLPolygonArray* polygons = nullptr;
};

// Reads the geometry chunks of a group body of `size` bytes at the stream's position: the last point
// chunk and the last polygon chunk count; polygons are read against the points, so a group without
// points gets no polygons. A per-vertex chunk whose count differs from the point count throws
// DLException (3, 4), as does any index past the points.
void Fact_ReadGroupGeometry(Strm_Stream& stream, int32_t size, FactGroupGeometry& geometry);
void Fact_ReadObjectGeometry(Strm_Stream& stream, const FactObjectEntry& entry, FactGroupGeometry& geometry);
// Writes the geometry chunks in the order the readers of every program expect: points ('DCOR' for
// double storage, else 'CORD'), 'NVRT', 'CVRT', 'TVRT', 'ELEM'; absent arrays are left out.
void Fact_WriteGroupGeometry(Strm_Stream& stream, const FactGroupGeometry& geometry);
// FORM 'GRUP' holding FORM 'GHDR' with 'GINF', then the geometry.
void Fact_WriteGroup(Strm_Stream& stream, GroupInfoRecord& info, const FactGroupGeometry& geometry);

// ---- Morph-target chunks ------------------------------------------------------------------------------------
struct MorphChunkRef {
    int64_t position = 0;            // chunk body; 0 or less for none
    int32_t size = 0;
    DLVectorArray* array = nullptr;  // owned by the morph record; null until loaded
    uint32_t tag = kChunkUnknownTag;
};

// Nothing when the position is below 1. Otherwise seeks there, frees the loaded array and reads a new
// one by the tag ('CORD', 'DCOR', 'XCOR' points, 'NVRT' normals; any other tag leaves it null).
void Morph_ReadChunk(Strm_Stream& stream, MorphChunkRef& descriptor);

// Target records asking for their geometry to be read again carry this flag (MorphTargets.h reads them).
inline constexpr uint32_t kMorphReloadBit = 1u << 30;
