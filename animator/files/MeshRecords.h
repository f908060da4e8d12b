// Group meshes: where a group's geometry chunks lie in its model file and, once loaded, the arrays the
// views draw. Meshes live in one program-wide list in creation order; a group reaches its mesh through
// its attachment map. Loading orients the polygons by the vertex normals and builds the edge list with
// the display-list operations (animator/display/geometry).
//
// Sections: records and the mesh list; loading; the geometry check.
#pragma once
#include <cstdint>

#include "animator/display/DLArrays.h"
#include "animator/display/DLPolygons.h"
#include "animator/display/geometry/DLLinkArray.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/Strm_Stream.h"

// ---- Records and the mesh list ------------------------------------------------------------------------
// Chunk slots, in record order.
enum MeshSlot : int32_t {
    kMeshSlotPoints = 0,     // 'CORD', 'DCOR' or 'XCOR'
    kMeshSlotPolygons = 1,   // 'ELEM' or 'SURF'
    kMeshSlotNormals = 2,    // 'NVRT'
    kMeshSlotColours = 3,    // 'CVRT' or 'rVRT'
    kMeshSlotTexVertices = 4,// 'TVRT'
    kMeshSlotCount = 5,
};

struct MeshChunkSlot {
    uint32_t tag;        // '????' when the group has no such chunk
    uint64_t position;   // chunk body in the model file
    int32_t size;
};

// Request and loaded-mask bits.
enum MeshArrayBit : uint32_t {
    kMeshPoints = 1u << 0,
    kMeshEdges = 1u << 1,
    kMeshPolygons = 1u << 2,
    kMeshNormals = 1u << 3,
    kMeshColours = 1u << 4,
    kMeshTexVertices = 1u << 5,
    kMeshAllArrays = 255,
};

struct MeshRecord {
    NodeHeader header;            // kind 7
    uint32_t word0;               // 0
    NodeHeader* model;            // the model element whose file holds the chunks
    uint32_t groupKindWord;       // copied from the group when the mesh is made
    MeshChunkSlot slots[kMeshSlotCount];
    DLLinkArray* edges;           // owned; null until loaded
    DLColourArray* colours;
    DLPolygonArray* polygons;
    DLVectorArray* normals;
    DLVectorArray* points;
    DLVectorArray* texVertices;
    uint8_t outOfUse;             // skipped by every loader until the group is matched with its file again
    uint32_t loadedMask;          // MeshArrayBit of the arrays read
    uint32_t useCount;
    uint8_t flip;
    uint8_t appliedFlip;
    int32_t polygonStats[4];      // polygons of 2, 1, 3 and 4 vertices
    int32_t recordNumber;         // 1-based position in the mesh list when a project was last written
    int32_t storedModelNumber;    // while a project is read: the number of the model, until it is linked
};

MeshRecord* Mesh_New();                      // every slot '????', 0, 0; no arrays; not registered
void Mesh_SetModel(MeshRecord* mesh, NodeHeader* model, uint32_t kindWord);
void Mesh_SetSlot(MeshRecord* mesh, int32_t slot, uint32_t tag, uint64_t position, int32_t size);
bool Mesh_SlotDiffers(const MeshRecord* mesh, int32_t slot, uint32_t tag, int32_t size);
bool Mesh_KindWordDiffers(const MeshRecord* mesh, uint32_t kindWord);
void Mesh_Register(MeshRecord* mesh);        // appends to the program-wide list
void Mesh_FreeArrays(MeshRecord* mesh);      // also clears the applied-flip state
void Mesh_UpdateLoadedMask(MeshRecord* mesh);// sets the bit of every slot that holds an array
void Mesh_UpdatePolygonStats(MeshRecord* mesh);
// Unlinks a mesh from the list (when registered) and frees it with its arrays.
void Mesh_Delete(MeshRecord* mesh);
MeshRecord* Mesh_First();                    // the program-wide list in creation order
MeshRecord* Mesh_Next(const MeshRecord* mesh);
int32_t Mesh_Count();
void Mesh_DeleteAll();
// The whole list taken out (the program's list is then empty), and a list taken so put back after the
// program's own records, for work on a second scene (a merge).
MeshRecord* Mesh_TakeList();
void Mesh_AppendList(MeshRecord* list);
// Deletes every mesh whose model is the given one.
void Mesh_DeleteOfModel(const NodeHeader* model);

// A group's mesh, kept in its attachment map under kAttachMesh (not owned by the group: the mesh list
// owns it).
MeshRecord* Group_GetMesh(const NodeHeader* group);
void Group_SetMesh(NodeHeader* group, MeshRecord* mesh);

// ---- Loading --------------------------------------------------------------------------------------------
// The polygon-display preference: when set the edge list comes from the polygon list; when clear the
// polygon chunk is read again with every record kind (open outlines and chains among the edges).
void Mesh_SetPolygonDisplayPreference(bool on);
bool Mesh_GetPolygonDisplayPreference();

// Loads the requested arrays of one mesh from an open stream of its model file (replacing what was
// there). Missing chunks leave their slots null; a damaged chunk throws and leaves the slot null.
void Mesh_LoadArrays(Strm_Stream& stream, uint32_t request, MeshRecord* mesh);

// For every mesh of the model in use: the requested arrays still missing (decided by the lowest
// requested bit's slot) or not loaded yet (decided by the loaded mask). They return the progress
// position after the last mesh; the counts are the meshes they will visit. The model's file is opened
// read-only; a file that cannot be opened, or a damaged chunk, passes to the caller.
int64_t Model_LoadMissingArrays(NodeHeader* model, uint32_t request, int64_t progress);
int64_t Model_LoadUnloadedArrays(NodeHeader* model, uint32_t request, int64_t progress);
int32_t Model_CountMissing(const NodeHeader* model, uint32_t request);
int32_t Model_CountUnloaded(const NodeHeader* model, uint32_t request);

// The same for one model, or for every model of the scene in scene order (null), under a progress
// display. forceAll first clears the loaded masks so that everything requested is read again.
void Geom_LoadMissing(NodeHeader* model, uint32_t request);
void Geom_LoadUnloaded(NodeHeader* model, uint32_t request, bool forceAll);

// ---- The geometry check ---------------------------------------------------------------------------------
// True when every group of the model has both a point and a polygon chunk; otherwise shows the error
// about the first group that lacks one and answers false.
bool Model_CheckGeometryChunks(const NodeHeader* model);
