// Element kind dispatch: the one place that knows which element kinds exist and which of them answer
// which operation. Each kind registers its table of functions at start-up; a kind that has not, an
// entry left null, or a kind outside an operation's set gives the neutral answer (null, 0, false,
// nothing done).
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"

enum ElementKind : int16_t {
    kKindCamera = 1,
    kKindModel = 3,
    kKindLight = 4,
    kKindGroup = 5,
    kKindEffector = 6,
    kKindMesh = 7,
    kKindSound = 8,
    kKindPlugInInstance = 9,
    kKindSmoke = 10,
    kKindSingleton = 11,   // the one element of its kind, a plain record of category 1
    kKindTextureMap = 12,
    kKindWorld = 13,
    kKindSelectionSet = 15,
    kKindMaterial = 16,
    kKindMorph = 18,
    kKindMorphTarget = 19,
    kKindMorphPart = 20,
    kKindIKHandle = 21,
    kKindFurther = 22,
    kKindByteBlock = 24,
};

struct ElementKindFunctions {
    // Builds a complete record, not in the scene list; name may be null (the kind's default name).
    // Cleans up and rethrows when building throws.
    NodeHeader* (*create)(const char* name);
    void (*free)(NodeHeader* element);                                  // lists, kind data, record
    void (*copy)(const NodeHeader* source, NodeHeader* target);          // may be null
    bool (*isActive)(const NodeHeader* element);                        // may be null
    void (*rebuildTransform)(NodeHeader* element);                      // may be null
    void (*buildViewTransform)(NodeHeader* element, const double position[3], const double rotation[3],
                               double roll);                           // cameras and lights
    void (*buildTransform)(NodeHeader* element, const double position[3], const double rotation[3],
                           const double scale[3], const double second[3]);
    int16_t (*updateDeformCaches)(NodeHeader* element);                 // groups and effectors
    int32_t (*channelNameId)(int32_t channelId);                        // 0 when the kind has no such channel
    int32_t (*layoutRowNameId)(int32_t rowId);                          // channel rows only
    const int32_t* layoutRows;                                          // the kind's row ids, in order
    int32_t layoutRowCount;
    const int32_t* layoutRowBits;   // the bit of each row in a row set; null: a row's bit is its index
    // IK handles: whether the chain can be solved and whether the dialog option flag is set.
    bool (*isSolvable)(const NodeHeader* handle);
    bool (*dialogOption)(const NodeHeader* handle);
    // Links and placement; every entry may be null (neutral answer).
    bool (*modelPlugInFlag2)(const NodeHeader* group);          // groups: state bit 2 of the model plug-in
    NodeHeader* (*ikStartElement)(const NodeHeader* handle);     // IK handles: the tip of the chain
    void (*ikUpdateRebuildFlag)(NodeHeader* handle);
    bool (*ikRebuildChain)(NodeHeader* handle);                 // true when rebuilt (and solved)
    void (*ikClearEnabled)(NodeHeader* handle);                 // the second enable flag
    void (*ikSnapToEnd)(NodeHeader* handle);                    // position channels onto the end element
    int32_t (*groupLinkMode)(const NodeHeader* group);           // 1: the linked material drives the group
    void (*updateRenderRecord)(NodeHeader* light);
    NodeHeader* (*parameterSource)(const NodeHeader* light);     // the light lending parameter group 0
    int32_t (*lightType)(const NodeHeader* light);
    // The kind's extent box (first and last corner); false when the kind has none.
    bool (*extentBox)(const NodeHeader* element, double first[3], double last[3]);
};

// Replaces the kind's table; kinds outside 1..24 are ignored.
void Elem_RegisterKindFunctions(int16_t kind, const ElementKindFunctions& functions);
void Elem_ClearKindFunctions();   // every kind back to neutral answers (tests, exit)
// The kind's registered table (all null when none); kinds outside 1..24 give the empty table.
ElementKindFunctions Elem_GetKindFunctions(int16_t kind);

NodeHeader* Elem_Create(int16_t kind);
NodeHeader* Elem_CreateNamed(int16_t kind, const char* name);   // models ignore the name
void Elem_Free(NodeHeader* element);
void Elem_Copy(const NodeHeader* source, NodeHeader* target);  // models: nothing
bool Elem_IsActiveForKind(const NodeHeader* element);
void Elem_RebuildTransform(NodeHeader* element);
void Elem_BuildViewTransform(NodeHeader* element, const double position[3], const double rotation[3], double roll);
void Elem_BuildTransform(NodeHeader* element, const double position[3], const double rotation[3],
                         const double scale[3], const double second[3]);
int16_t Elem_UpdateDeformCaches(NodeHeader* element);   // other kinds: their kind code
bool Elem_IsRotationDriven(const NodeHeader* element);
bool Elem_IsPositionDriven(const NodeHeader* element);        // always false
bool Elem_IsExtraTransformDriven(const NodeHeader* element);  // always false

// Links and placement through the kinds (neutral answers for kinds outside the named ones).
NodeHeader* IKHandle_GetStartElement(const NodeHeader* handle);
void IKHandle_UpdateRebuildFlag(NodeHeader* handle);
bool IKHandle_RebuildChain(NodeHeader* handle);
bool IKHandle_IsSolvable(const NodeHeader* handle);
void IKHandle_ClearEnabled(NodeHeader* handle);
void IKHandle_SnapToEnd(NodeHeader* handle);
int32_t Group_GetLinkMode(const NodeHeader* group);
bool Group_ModelPlugInFlag2(const NodeHeader* group);
void Light_UpdateRenderRecord(NodeHeader* light);
NodeHeader* Light_ParameterSource(const NodeHeader* light);
int32_t Light_GetType(const NodeHeader* light);
// Groups, effectors and smoke: their extent box; cameras, lights, IK handles and kind 22 the unit box
// from (-0.5, -0.5, -0.5) to (0.5, 0.5, 0.5); false for other kinds and kinds without one.
bool Elem_GetExtentBox(const NodeHeader* element, double first[3], double last[3]);

// Channel names and layout rows; a row set holds bit b of a row at byte b / 8, bit b % 8, where b is the
// row's index unless the kind gives its rows their own bits.
int32_t Elem_ChannelNameId(int16_t kind, int32_t channelId);
int32_t Elem_LayoutRowCount(int16_t kind);
int32_t Elem_LayoutRowAt(int16_t kind, int32_t n);   // 1-based; 0 outside 1..count
int32_t Elem_LayoutRowNameId(int16_t kind, int32_t rowId);
int32_t Elem_LayoutRowsShownCount(int16_t kind, const uint8_t* rowSet);
int32_t Elem_LayoutFirstShownRow(int16_t kind, const uint8_t* rowSet);
bool Elem_LayoutRowShown(int16_t kind, const uint8_t* rowSet, int32_t rowId);
void Elem_SetLayoutRowShown(int16_t kind, uint8_t* rowSet, int32_t rowId, bool shown);
bool Elem_IsLayoutSpecialRow(int16_t kind, int32_t rowId);

