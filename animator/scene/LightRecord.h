// The light element's record (kind 4) and its three sub-records: the set list of selection sets that
// limits what the light reaches, the shadow settings, and the projected image reference. The plain
// record operations and the undo fields live here; the light kind (animator/kinds) registers over them.
#pragma once
#include <cstdint>
#include <vector>

#include "animator/scene/ElementRecord.h"
#include "animator/scene/UndoJournal.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/util/FWRect.h"
#include "util/RepeatMapping.h"

namespace Engine3D {
struct Zorv_Light;        // the interactive engines' render record (display layer), owned by the light kind
}
struct LightPrimitive;    // the light's display icon (none is made yet)

// ---- Image reference ---------------------------------------------------------------------------------
struct ImageRef {
    uint8_t enabled = 0;
    FS_Path file;
    int32_t flags = 0;            // option bits 0-3
    int32_t wrap = 0x00010001;    // two 16-bit settings
    FWRect crop;                  // image pixels
    FWRect bounds;                // the image's own rectangle
    double blur = 1.0;
    int32_t sampling = 5;
    SequenceSettings sequence{1, 0, 0, 1.0, 0};

    ImageRef() = default;
    ImageRef(const ImageRef& other) { *this = other; }
    ImageRef& operator=(const ImageRef& other);   // every member; self-assignment changes nothing
    void Reset();
};
void ImageRef_Init(ImageRef* ref);   // Reset; null: nothing
// Every member but the enabled flag.
void ImageRef_CopySettings(const ImageRef* source, ImageRef* destination);
// The image frame shown at a frame number (sequence rule); 1 for a null reference.
int32_t ImageRef_ImageFrameAt(const ImageRef* ref, double frame);
// Keeps left <= right and top <= bottom by swapping crossed edges.
void ImageRef_OrderCrop(FWRect* crop);

// ---- Shadow settings ---------------------------------------------------------------------------------
struct LightShadowSettings {
    int16_t method = 0;           // 0 shadow map, 1 the second method
    int32_t optionWord0 = 0;      // method 0: 'bflg', 'mbfl' and the map file
    int32_t secondWord0 = 0;
    FS_Path shadowFile;
    int32_t optionWord1 = 0;      // method 1: 'bflg', 'mbfl', 'rtss'
    int32_t secondWord1 = 0;
    int32_t count = 12;
};
// Stores the kind and resets that kind's values (0: 0, 0, no file; 1: 0, 0, 12); other kinds keep them.
void LightShadow_Init(LightShadowSettings* settings, int16_t kind);
void LightShadow_SetKind(LightShadowSettings* settings, int16_t kind);

// ---- Set list ----------------------------------------------------------------------------------------
struct LightSetEntry {
    uint32_t flags;       // bit 0 takes part in the test; bit 31 marked for removal
    NodeHeader* set;      // a selection set (kind 15), a reference
};
struct LightSetList {
    std::vector<LightSetEntry> entries;
    uint32_t mode = 0;        // 0 the members stay dark; 1 only the members are lit
    uint8_t notEmpty = 0;     // the test looks only at this byte
};
// Whether a selection set holds an element: the selection-set module installs it; without it no
// element is a member of any set.
void LightSetList_SetMembershipTest(bool (*contains)(const NodeHeader* set, const NodeHeader* element));
// The installed membership test (false without one); cameras ask it for their map target set too.
bool LightSetList_SetHolds(const NodeHeader* set, const NodeHeader* element);
// How undo finds a set again by its serial id (default: none found, the entry is dropped).
void LightSetList_SetFinder(NodeHeader* (*findSet)(int32_t serialId));

void LightSetList_Init(LightSetList* list);
void LightSetList_Copy(const LightSetList* source, LightSetList* destination);
void LightSetList_CopyEntries(const LightSetList* source, LightSetList* destination);
void LightSetList_AssignEntries(LightSetList* destination, const LightSetList* source);
int16_t LightSetList_GetMode(const LightSetList* list);   // 1 for null
void LightSetList_SetMode(LightSetList* list, int16_t mode);
uint8_t LightSetList_IsActive(const LightSetList* list);
int32_t LightSetList_Count(const LightSetList* list);
LightSetList* LightSetList_Clear(LightSetList* list);
NodeHeader* LightSetList_GetSet(const LightSetList* list, int32_t index);   // from 1
void LightSetList_SetSet(LightSetList* list, int32_t index, NodeHeader* set);
uint32_t LightSetList_GetFlags(const LightSetList* list, int32_t index);
void LightSetList_SetFlags(LightSetList* list, int32_t index, uint32_t flags);
int32_t LightSetList_Add(LightSetList* list, NodeHeader* set);   // 0 for null or a set listed already
bool LightSetList_Remove(LightSetList* list, const NodeHeader* set);
bool LightSetList_RemoveAt(LightSetList* list, int32_t index);
bool LightSetList_RemoveMarked(LightSetList* list);
bool LightSetList_LightsElement(const LightSetList* list, const NodeHeader* element);

// The program-wide light-icon settings: the icon size and three further values, the third a 32-bit word.
struct LightIconSettings {
    float size = 1.0f;
    float second = 0.0f;
    uint32_t third = 0;
    float fourth = 0.0f;
};
LightIconSettings& Light_IconSettings();

// ---- The light record --------------------------------------------------------------------------------
// Undo field ids of the light's own fields (widths in brackets).
enum LightOwnFieldId : int32_t {
    kFieldLightType = 20,          // [2]
    kFieldLightFlareOptions = 30,  // [4]
    kFieldLightSequence = 40,      // [32] the image's sequence record, field by field
    kFieldLightSetList = 46,       // count, then per entry flags and the set's serial id (int32 each)
    kFieldLightListMode = 47,      // [2] the low 16 bits of the list mode
    kFieldLightLinkMask = 52,      // [4]
    kFieldLightShadowMethod = 200, // [2]
    kFieldLightShadowWord = 202,   // [4] option word of the current method
    kFieldLightShadowSecond = 203, // [4] second word of the current method
    kFieldLightShadowCount = 204,  // [4] method 1's count
};

inline constexpr int32_t kLightOptionCount = 24;

struct LightElementRecord {
    ElementRecord full;
    int16_t lightType;             // 3
    LightShadowSettings shadow;
    ImageRef image;
    NodeHeader* linkSource;        // a light, a reference
    int32_t linkMask;              // -1
    int32_t imageState[3];         // 0, 1, 0
    void* currentImage;
    LightSetList setList;
    // The 24 option bytes, in this order (the model-file records number them 0-23).
    uint8_t falloffOn;             // 1
    uint8_t effectBOn, effectBShadows, effectBOption, effectBPair;   // 0, 0, 1, 0
    uint8_t effectAOn, effectAShadows, effectAOption, effectAPair;   // 0, 0, 1, 0
    uint8_t castsShadows;
    uint8_t specularOn, diffuseOn;                                   // 1, 1
    uint8_t renderByteA, renderByteB, renderByteC;
    uint8_t showFalloff, showFlareDistance, showChannel2260;
    uint8_t showCone;                                                // 1
    uint8_t showEffectADistances, showEffectBDistances;
    uint8_t showFlareInPreview;                                      // 1
    uint8_t showSphere;
    uint8_t relativeConeEdge;
    NodeHeader* smokeA;            // smoke elements (kind 10), references
    NodeHeader* smokeB;
    void* flare;                   // the flare plug-in instance; none until flares exist
    int32_t flareOptions;
    int32_t renderIndex;           // transient (render hand-off)
    int32_t flareRenderRef;        // transient
    Engine3D::Zorv_Light* renderLight;   // owned by the light kind
    LightPrimitive* icon;          // none yet
};

LightElementRecord* Light_AsRecord(NodeHeader* element);
const LightElementRecord* Light_AsRecord(const NodeHeader* element);
// Option byte n (0-23) of the record order above; null for another n or a null light.
uint8_t* Light_OptionByte(LightElementRecord* light, int32_t n);
// The undo field id of option byte n.
int32_t Light_OptionFieldId(int32_t n);

// Plain record: the full element part for kind 4 and every light field at its default.
LightElementRecord* Light_NewRecord();
void Light_SetFieldDefaults(LightElementRecord* light);
// Frees the lists and the record; the render record and icon must already be gone (the kind's free).
void Light_FreeRecord(NodeHeader* light);
// Copies the light's own fields the kind copies (not the type, flare, transient fields or icon).
void Light_CopyFields(const LightElementRecord* source, LightElementRecord* destination);
void Light_RegisterRecordKind();

// Undo: set list (id 46) recorded by serial ids; fields after the scene's parts of the snapshot.
void Light_RecordSetList(NodeHeader* light);
void Light_XferFields(UndoStream& s, NodeHeader* light, int16_t mode);
