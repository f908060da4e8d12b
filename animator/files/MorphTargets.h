// Morphs of models and groups: a morph (kind 18) is a named set of targets (kind 19); a target is one
// model file with a weight, and owns one shape (kind 20) per group it replaces, holding that group's
// target points and normals read from the file. Every enabled target pulls each vertex of a group from
// its base position towards the target's by its weight.
//
// Sections: records; lists and copies; target files; blending; scene services.
#pragma once
#include <cstdint>
#include <vector>

#include "animator/display/DLArrays.h"
#include "animator/files/ModelFile.h"
#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/FS_Path.h"

struct EvalRequest;

// ---- Records --------------------------------------------------------------------------------------------
inline constexpr uint32_t kMorphEnabled = 1u << 0;
inline constexpr uint32_t kMorphTargetDeleteMark = 1u << 31;   // marked for deletion in the morph dialog

struct MorphShape {
    NodeHeader header;        // kind 20
    NodeHeader* target;       // owner
    NodeHeader* element;      // the group whose geometry this holds; null until bound
    int32_t elementId;        // the group's serial id, to bind again after undo
    MorphChunkRef coordinates;
    MorphChunkRef normals;
};

struct MorphTarget {
    NodeHeader header;        // kind 19
    NodeHeader* morph;        // owner
    uint32_t flags;           // bit 0 enabled, bit 30 read the geometry again, bit 31 marked for deletion
    FS_Path file;
    MorphShape* firstShape;
    MorphShape* cachedShape;  // the shape last looked up by element; reset before every pass
    double weight;
    int32_t weightChannel;    // 0: none
};

struct Morph {
    NodeHeader header;        // kind 18
    NodeHeader* owner;        // the element
    uint8_t name[256];        // counted string
    uint32_t flags;           // bit 0 enabled
    int32_t folderChannel;    // 0: none
    MorphTarget* firstTarget;
};

Morph* Morph_As(NodeHeader* record);                // null for anything but a morph
MorphTarget* MorphTarget_As(NodeHeader* record);
MorphShape* MorphShape_As(NodeHeader* record);

// ---- Lists and copies -------------------------------------------------------------------------------------
// A new morph (flag word 1, no targets); with defineChannel a folder named after it is defined on the
// owner under the morph root 40000. Frees the partial morph and rethrows when that throws.
Morph* Morph_New(const uint8_t* name, NodeHeader* owner, bool defineChannel);
// Frees every target and the morph; the folder channel and what is in it leave the owner's channels.
void Morph_Free(Morph** slot);
void Morph_FreeList(NodeHeader** head);
// The new morph takes the source's name, flags and folder id and copies of every target (shapes bound to
// the new owner, arrays duplicated).
void Morph_Copy(const Morph* source, Morph* destination, NodeHeader* owner);
void Morph_Append(NodeHeader** head, Morph* morph);
int32_t Morph_CountTargets(const Morph* morph);
MorphTarget* Morph_GetTarget(const Morph* morph, int32_t n);   // from 1; null outside

MorphTarget* MorphTarget_New(Morph* morph, const FS_Path* file);
void MorphTarget_Free(MorphTarget** slot);
void MorphTarget_Copy(const MorphTarget* source, MorphTarget* destination, Morph* morph, NodeHeader* element);
MorphShape* MorphTarget_AddEmptyShape(MorphTarget* target);
MorphShape* MorphShape_New(MorphTarget* target, NodeHeader* element);
void MorphShape_Free(MorphShape** slot);
MorphShape* MorphShape_Find(MorphShape* head, const NodeHeader* element);
// The element's array of the target (through the cache): kind 1 coordinates, 2 and 3 normals.
DLVectorArray* MorphTarget_GetArray(NodeHeader* element, MorphTarget* target, int32_t kind);
// Element `index` (from 1) of that array; kind 3 negated. False without a shape, array or element.
bool MorphTarget_GetPoint(NodeHeader* element, MorphTarget* target, int32_t kind, int32_t index, double out[3]);

// ---- Target files -----------------------------------------------------------------------------------------
// How a file's group is found for a scene group (0-4); 1 at start.
void Morph_SetMatchMode(int32_t mode);
int32_t Morph_GetMatchMode();
// The entry index + 1 of the file group that matches the scene group (its file group name and vertex
// count, its index in its model file); 0 for none.
int32_t Morph_MatchGroup(const std::vector<FactObjectEntry>& table, const uint8_t* groupName, int32_t vertexCount,
                         int32_t groupIndex);
// Lists the file's groups, matches the group owner's group and reads the matched shape's arrays. A shape
// is made only when the file group's vertex count equals the group's, so no blend reads past a target
// array. The file is opened read-only: a missing file is reported (by the listing) and never created.
bool MorphTarget_LoadShapes(const FS_Path& file, NodeHeader* group, MorphTarget* target);
// Reads every shape's arrays of the targets (all, or only what is missing or marked for reading again);
// the files are opened read-only. Failures pass to the caller; targets not reached keep their arrays.
void Morph_LoadTargetGeometry(std::vector<MorphTarget*>& targets);
void Morph_LoadMissingTargetGeometry(std::vector<MorphTarget*>& targets);
void Morph_FreeTargetGeometry(MorphTarget& target);
// Binds every shape's element again from its serial id (after an undo step).
bool Morph_RelinkShapes(NodeHeader* morphs);

// ---- Blending ----------------------------------------------------------------------------------------------
// Resets the cached shapes; with a request an enabled target's weight comes from its channel. 1.0.
double Morph_PrepareWeights(NodeHeader* morphs, const EvalRequest* request);

struct MorphBlendEntry {
    DLVectorArray* array;
    int32_t cursor;   // 0-based element read next
    double weight;
};
struct MorphBlendList {
    std::vector<MorphBlendEntry> entries;
    double amount = 0.0;
    bool negate = false;
};
// One entry per enabled target of every enabled morph that has an array for the group; kind 1 points,
// 2 normals, 3 negated normals; start element from 1.
MorphBlendList Morph_BuildBlendList(NodeHeader* group, NodeHeader* morphs, int32_t kind, double amount,
                                    int32_t start);
// point := base + sum of weight x amount x (target - base); every cursor advances by one. A target array
// that has run out adds nothing.
void Morph_BlendNext(MorphBlendList& list, double point[3]);
void Morph_BlendPoint(NodeHeader* group, NodeHeader* morphs, double amount, int32_t kind, int32_t index,
                      double point[3]);

// ---- Scene services -----------------------------------------------------------------------------------------
// Element morph lists hold these records from now on (new, copy, free), and every undo replay binds the
// shapes again.
void Morph_InstallServices();
