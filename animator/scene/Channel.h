// Animation channels: the records of the four kinds (folder, scalar, 3-vector, colour), creation,
// destruction and copying, the channel list of an element with its walks and folder counters, finding
// channels by id, and reaching the key curve of a component.
#pragma once
#include <cstdint>

#include "animator/scene/KeyCurve.h"
#include "animator/scene/NodeHeader.h"
#include "util/BitsColors.h"

struct ChannelRecord;

enum ChannelKind : int16_t { kChannelFolder = 0, kChannelScalar = 1, kChannelVector = 3, kChannelColour = 4 };

enum ChannelStateBit : int16_t {
    kChannelVelocityDialog = 0,   // written by the custom velocity dialog
    kChannelNoKeys = 1,           // key recording is off here (and below, for folders)
    kChannelKeysDeleted = 28,     // cleared when all keys are deleted
    kChannelCurrentFrame = 29,    // the cached value stands for the current frame
    kChannelBaked = 31,           // touched by a baking operation
};

// Called before (phase 1) and after (phase 2) an editor changes the channel's value; the value is in
// one of the channel value types. The result is not used.
using ChannelChangeHook = int32_t (*)(ChannelRecord* channel, int16_t phase, int16_t valueType, const void* value);

// Per-frame remapped times of a channel with a velocity curve: absent while firstFrame < 1.
struct ChannelTimeTable {
    int32_t firstFrame;   // -1 when absent
    int32_t lastFrame;
    double singleTime;    // the one time when firstFrame == lastFrame
    double* times;        // lastFrame - firstFrame + 1 times otherwise, owned by the channel
};

// Common part of every channel. The header's per-record word is the channel id.
struct ChannelRecord {
    NodeHeader header;
    uint32_t ownerWord;           // kept and stored; the program's own channels pass 0
    int16_t kind;                 // ChannelKind
    int16_t category;             // for the category walk
    int16_t group;                // for the group walk
    int16_t nameIndex;            // channel-name string list; negative: a name added at run time
    uint32_t stateFlags;          // ChannelStateBit
    NodeHeader* element;          // the owning element (a reference)
    ChannelChangeHook changeHook; // may be null
    ChannelRecord* parent;        // parent folder, null at top level (a reference)
    int32_t childCount;
    int32_t descendantCount;
    int32_t depth;                // folders above the channel
};

struct ScalarPart {
    uint32_t velocityFlag;   // 0 or 1: the velocity curve is in use
    int32_t changed;         // set by every updating evaluation
    KeyCurve velocity;       // type 1000
    KeyCurve value;          // the main curve
    double current;
    double previous;
    ChannelTimeTable timeTable;
};

struct VectorPart {
    uint32_t velocityFlag;
    int32_t changed;
    KeyCurve velocity;
    KeyCurve x, y, z;        // x is the main curve
    double current[3];
    double previous[3];
    ChannelTimeTable timeTable;
};

struct ColourPart {
    uint32_t alphaFlag;      // 1: alpha comes from its curve, else it reads 255
    int32_t changed;
    KeyCurve red, green, blue, alpha;   // component values 0..255; red is the main curve
    ByteColor current;
    ByteColor previous;
    ChannelTimeTable timeTable;        // never built for colours
};

struct ScalarChannel {
    ChannelRecord common;
    ScalarPart part;
};
struct VectorChannel {
    ChannelRecord common;
    VectorPart part;
};
struct ColourChannel {
    ChannelRecord common;
    ColourPart part;
};

// The kind part of a channel, or null for another kind or a null channel.
ScalarPart* Chan_Scalar(ChannelRecord* channel);
VectorPart* Chan_Vector(ChannelRecord* channel);
ColourPart* Chan_Colour(ChannelRecord* channel);
const ScalarPart* Chan_Scalar(const ChannelRecord* channel);
const VectorPart* Chan_Vector(const ChannelRecord* channel);
const ColourPart* Chan_Colour(const ChannelRecord* channel);

int32_t Chan_GetId(const ChannelRecord* channel);   // 0 for null
ChannelRecord* Chan_GetNext(const ChannelRecord* channel);

// ---- Creation, destruction, copying ----------------------------------------------------------------
// Null for a kind other than 0, 1, 3, 4. The default points at a double (scalar), three doubles
// (3-vector) or 4 ARGB bytes (colour), or is null. valueType 3 (colour without alpha) clears the alpha flag.
ChannelRecord* Chan_Create(int16_t kind, int32_t id, uint32_t ownerWord, int16_t category, int16_t group,
                           int16_t nameIndex, NodeHeader* element, ChannelRecord* parent, uint32_t stateFlags,
                           uint32_t velocityFlag, int16_t valueKind, ChannelChangeHook hook, int16_t interpolation,
                           int16_t valueType, const void* defaultValue);
// Frees the time table, every curve's keys and frame cache, and the record; clears the pointer.
void Chan_Destroy(ChannelRecord** channel);
void Chan_CopyData(const ChannelRecord* source, ChannelRecord* destination);   // same kind only
void Chan_CopyList(ChannelRecord* source, ChannelRecord** destination, NodeHeader* element);
void Chan_DestroyList(ChannelRecord** list);

// ---- Lists -----------------------------------------------------------------------------------------
void Chan_Insert(ChannelRecord** list, ChannelRecord* channel, ChannelRecord* predecessor);   // null: at the end
void Chan_Remove(ChannelRecord** list, ChannelRecord* channel);
// Unlinks the folder and its descendants; returns them as one chain headed by the folder.
ChannelRecord* Chan_DetachFolder(ChannelRecord** list, ChannelRecord* folder);
void Chan_InsertChain(ChannelRecord** list, ChannelRecord* chain, ChannelRecord* predecessor);
ChannelRecord* Chan_WalkSkip(ChannelRecord* channel, int32_t n);
ChannelRecord* Chan_GetPrev(const ChannelRecord* channel);
ChannelRecord* Chan_Find(ChannelRecord* first, int32_t id);
// True when the parent links hold a cycle (a damaged hierarchy).
bool Chan_RebuildFolderCounts(ChannelRecord* list);

// ---- Walks -----------------------------------------------------------------------------------------
// One global walk at a time: starting a walk replaces the filter of any walk in progress.
// A filter c > 0 matches equal words; c < 0 matches words up to -c; c = 0 matches nothing.
ChannelRecord* Chan_IterFirst(ChannelRecord* list);
ChannelRecord* Chan_IterFirstInCategory(ChannelRecord* list, int16_t category);
ChannelRecord* Chan_IterFirstInGroup(ChannelRecord* list, int16_t group);
ChannelRecord* Chan_IterStartAfter(ChannelRecord* channel);
ChannelRecord* Chan_IterNext(ChannelRecord* channel);

// ---- Curves and queries (a null channel gives null, 0 or false) ------------------------------------
KeyCurve* Chan_GetMainCurve(ChannelRecord* channel);
KeyCurve* Chan_GetVelocityCurve(ChannelRecord* channel);
// Selector 0 main, 1 velocity (when on; colours: red), 2-4 X/Y/Z or alpha/red/green, 5 blue.
KeyCurve* Chan_GetCurve(ChannelRecord* channel, int16_t selector);
KeyCurve* Chan_GetCurveById(ChannelRecord* list, int32_t id);   // id / 10 * 10 names the channel
int32_t Chan_GetKeyCount(const ChannelRecord* channel);
int32_t Chan_GetFrameCacheCount(const ChannelRecord* channel);
bool Chan_IsAnimated(const ChannelRecord* channel);
int16_t Chan_GetValueFilter(const ChannelRecord* channel);
int16_t Chan_GetInterpolation(const ChannelRecord* channel);
bool Chan_HasVelocityCurve(const ChannelRecord* channel);
bool Chan_HasAlpha(const ChannelRecord* channel);
void Chan_SetVelocityFlag(ChannelRecord* channel, int32_t flag);   // low byte; curves untouched
void Chan_SetAlpha(ChannelRecord* channel, int32_t flag);
int32_t Chan_GetChangedFlag(const ChannelRecord* channel);
void Chan_NotifyChange(ChannelRecord* channel, int16_t phase, int16_t valueType, const void* value);
