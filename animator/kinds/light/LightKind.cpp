// The light element kind.
#include "animator/kinds/light/LightKind.h"

#include <cmath>
#include <cstring>
#include <string>

#include "animator/app/AppPreferences.h"
#include "animator/display/engine/ZorvRecords.h"
#include "animator/media/ImageFile.h"
#include "animator/scene/BakeServices.h"
#include "animator/scene/ChannelAutoKey.h"
#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/ChannelKeys.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementValues.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/UndoSettingsRecords.h"
#include "util/CountedStrings.h"
#include "util/M3D.h"
#include "util/StringLists.h"

using namespace Engine3D;

namespace {

constexpr int16_t kDefaultNames = 30009;
constexpr int16_t kPref = -1;
int32_t gLightChangeCount = 0;

struct LightChannelRow {
    int32_t id;
    int16_t kind;
    int32_t parent;
    int16_t category, group;
    int16_t nameItem;
    double value;           // scalars; colours use the colour column
    int16_t interpolation;  // kPref: the new-channel preference
    int16_t filter;
    uint8_t colour[4];      // alpha, red, green, blue
    int16_t valueType;      // colours: 2 with alpha, 3 without
};

#define LIGHT_SCALAR(id, parent, cat, grp, name, value, filter) \
    {id, kChannelScalar, parent, cat, grp, name, value, kPref, filter, {0, 0, 0, 0}, kValueDouble}
#define LIGHT_COLOUR(id, parent, cat, grp, name) \
    {id, kChannelColour, parent, cat, grp, name, 0, 0, 2, {255, 255, 255, 255}, kValueColourAlpha}
#define LIGHT_FOLDER(id, cat, grp, name) {id, kChannelFolder, 0, cat, grp, name, 0, 0, 0, {0, 0, 0, 0}, 0}

const LightChannelRow kLightChannels[] = {
    {1000, kChannelScalar, 0, 1, 1, 89, 1.0, 3, 7, {0, 0, 0, 0}, kValueDouble},
    LIGHT_FOLDER(1970, 1, 1, 132),
    {1010, kChannelVector, 1970, 1, 1, 5, 0.0, 4, 5, {0, 0, 0, 0}, kValueVector},
    LIGHT_SCALAR(1030, 1970, 1, 1, 6, 0.0, 5),
    LIGHT_SCALAR(1040, 1970, 1, 1, 7, 0.0, 5),
    LIGHT_SCALAR(1050, 1970, 1, 1, 8, 0.0, 5),
    {1100, kChannelVector, 1970, 1, 1, 12, 0.0, 4, 5, {0, 0, 0, 0}, kValueVector},
    LIGHT_SCALAR(1240, 1970, 1, 1, 13, 0.0, 5),
    LIGHT_SCALAR(1250, 1970, 1, 1, 14, 0.0, 5),
    LIGHT_SCALAR(1260, 1970, 1, 1, 15, 0.0, 5),
    LIGHT_SCALAR(1110, 1970, 1, 1, 28, 0.0, 5),
    LIGHT_FOLDER(1980, 2, 2, 133),
    {2050, kChannelColour, 0, 3, 1, 35, 0, 0, 2, {255, 255, 255, 255}, kValueColourAlpha},
    LIGHT_FOLDER(3040, 2, 1, 179),
    LIGHT_SCALAR(2000, 3040, 2, 1, 48, 30.0, 6),
    LIGHT_SCALAR(2010, 3040, 2, 1, 49, 45.0, 6),
    LIGHT_SCALAR(2020, 3040, 2, 1, 51, 0.0, 5),
    LIGHT_SCALAR(2030, 3040, 2, 1, 52, 1.0, 5),
    LIGHT_SCALAR(2040, 3040, 2, 1, 50, 1.0, 5),
    LIGHT_SCALAR(2170, 3040, 2, 1, 104, 0.0, 5),
    LIGHT_SCALAR(2250, 3040, 2, 1, 206, 0.0, 5),
    LIGHT_SCALAR(2260, 3040, 2, 1, 207, 0.0, 5),
    LIGHT_FOLDER(3050, 4, 2, 182),
    LIGHT_COLOUR(2060, 3050, 4, 2, 61),
    LIGHT_COLOUR(2070, 3050, 4, 2, 62),
    LIGHT_SCALAR(2080, 3050, 4, 1, 53, 0.0, 5),
    LIGHT_SCALAR(2090, 3050, 4, 1, 54, 0.0, 5),
    LIGHT_SCALAR(2100, 3050, 4, 2, 57, 1.0, 5),
    LIGHT_SCALAR(2180, 3050, 4, 2, 108, 1.0, 5),
    LIGHT_SCALAR(2200, 3050, 4, 2, 110, 1.0, 5),
    LIGHT_SCALAR(2220, 3050, 4, 2, 113, 100.0, 4),
    LIGHT_FOLDER(3070, 5, 2, 181),
    LIGHT_COLOUR(2110, 3070, 5, 2, 59),
    LIGHT_COLOUR(2120, 3070, 5, 2, 60),
    LIGHT_SCALAR(2130, 3070, 5, 1, 55, 0.0, 5),
    LIGHT_SCALAR(2140, 3070, 5, 1, 56, 0.0, 5),
    LIGHT_SCALAR(2150, 3070, 5, 2, 58, 1.0, 5),
    LIGHT_SCALAR(2190, 3070, 5, 2, 109, 1.0, 5),
    LIGHT_SCALAR(2210, 3070, 5, 2, 111, 1.0, 5),
    LIGHT_SCALAR(2230, 3070, 4, 2, 114, 100.0, 4),   // category 4 although it lies in folder 3070
    LIGHT_FOLDER(3020, 6, 2, 180),
    LIGHT_SCALAR(4010, 3020, 6, 1, 127, 1280.0, 4),
    LIGHT_SCALAR(4020, 3020, 6, 1, 128, 1280.0, 4),
    {4030, kChannelColour, 3020, 6, 2, 129, 0, 0, 2, {255, 0, 0, 0}, kValueColour},
    LIGHT_SCALAR(4040, 3020, 6, 2, 77, 1.0, 5),
    LIGHT_SCALAR(4050, 3020, 6, 2, 78, 5.0, 5),
    LIGHT_SCALAR(4060, 3020, 6, 2, 79, 1.0, 5),
    LIGHT_SCALAR(4070, 3020, 6, 2, 80, 3.0, 5),
    LIGHT_SCALAR(4080, 3020, 6, 2, 81, 5.0, 4),
    LIGHT_SCALAR(4000, 3020, 6, 2, 112, 1.0, 6),
    LIGHT_SCALAR(4090, 3020, 6, 2, 217, 0.0, 6),
    LIGHT_SCALAR(4100, 3020, 6, 2, 218, 0.0, 6),
    LIGHT_FOLDER(3090, 7, 2, 161),
    LIGHT_SCALAR(4500, 3090, 1, 2, 17, 0.0, 5),
    LIGHT_SCALAR(4510, 3090, 1, 2, 18, 0.0, 5),
    LIGHT_SCALAR(4520, 3090, 1, 2, 32, 1.0, 5),
    LIGHT_SCALAR(4530, 3090, 1, 2, 33, 1.0, 5),
};
#undef LIGHT_SCALAR
#undef LIGHT_COLOUR
#undef LIGHT_FOLDER

// The layout filter: (id, bit); bits 44-47 belong to rows in the middle of the table.
struct LightFilterRow {
    int32_t id;
    int32_t bit;
};
constexpr LightFilterRow kLightFilter[] = {
    {12, 0},    {13, 1},    {14, 2},    {1000, 3},  {1010, 4},  {1100, 5},  {1110, 6},  {2000, 7},
    {2010, 8},  {2020, 9},  {2030, 10}, {2040, 11}, {2170, 12}, {2050, 13}, {2060, 14}, {2070, 15},
    {2110, 16}, {2120, 17}, {2080, 18}, {2090, 19}, {2100, 20}, {2180, 21}, {2200, 22}, {2220, 44},
    {2130, 23}, {2140, 24}, {2150, 25}, {2190, 26}, {2210, 27}, {2230, 45}, {4010, 28}, {4020, 29},
    {4030, 30}, {4000, 31}, {4040, 32}, {4050, 33}, {4060, 34}, {4070, 35}, {4080, 36}, {4090, 46},
    {4100, 47}, {3010, 37}, {4500, 38}, {4510, 39}, {4520, 40}, {4530, 41}, {2250, 42}, {2260, 43},
};
constexpr int32_t kLightFilterCount = int32_t(std::size(kLightFilter));

struct LightRowTables {
    int32_t ids[kLightFilterCount];
    int32_t bits[kLightFilterCount];
    constexpr LightRowTables() : ids{}, bits{} {
        for (int32_t i = 0; i < kLightFilterCount; ++i) ids[i] = kLightFilter[i].id, bits[i] = kLightFilter[i].bit;
    }
};
constexpr LightRowTables kLightRows{};

int32_t LightFilterBit(int32_t id) {
    for (const LightFilterRow& r : kLightFilter)
        if (r.id == id) return r.bit;
    return -1;
}

bool LightMaskBit(const uint8_t* mask, int32_t b) { return mask && b >= 0 && ((mask[b / 8] >> (b % 8)) & 1); }

// Render record types by light type; -1 leaves the record's type.
int32_t RenderTypeOf(int16_t type) {
    switch (type) {
    case 1: return kZorvCameraLight;
    case 2: return kZorvDirectionalLight;
    case 3: case 6: return kZorvPointLight;
    case 5: return kZorvSpotLight;
    default: return -1;
    }
}

bool InfiniteRadialOrSpot(int16_t type) { return type == 2 || type == 3 || type == 5; }

double CurrentScalar(NodeHeader* light, int32_t id) {
    double v = 0;
    Chan_GetCurrentValue(Chan_Find(Elem_GetChannels(light), id), kValueDouble, &v);
    return v;
}

void SetScalar(NodeHeader* light, int32_t id, double v) {
    if (ChannelRecord* c = Chan_Find(Elem_GetChannels(light), id)) Elem_SetChannelValue(c, kValueDouble, &v, 0);
}

void EmptyLight(NodeHeader* light) {
    LightElementRecord* l = Light_AsRecord(light);
    if (!l) return;
    Elem_FreeLists(light);
    const int16_t type = l->lightType;
    Light_SetFieldDefaults(l);
    l->lightType = type;
}

void TakeImageInfo(LightElementRecord* l, const FS_Path& file, bool setEnabled) {
    FWRect bounds;
    int32_t frames = 0;
    if (!Image_GetFileInfo(file, &bounds, nullptr, nullptr, nullptr, &frames)) bounds = FWRect{}, frames = 0;
    ImageRef_OrderCrop(&bounds);
    if (setEnabled) l->image.enabled = 1;
    l->image.file = file;
    l->image.crop = bounds;
    l->image.bounds = bounds;
    l->image.sequence.length = frames;
    l->image.sequence.count = frames;
}

NodeHeader* CreateRow(const char* name) { return Light_Create(name); }
void CopyRow(const NodeHeader* s, NodeHeader* d) { Light_Copy(s, d); }
void SetViewRow(NodeHeader* light, const double position[3], const double rotation[3], double roll) {
    Light_UpdateOrientation(light, position, rotation, roll);
}
NodeHeader* SourceOfGroupZero(const NodeHeader* light) { return Light_ParameterSource(light, 0); }
int32_t TypeRow(const NodeHeader* light) {
    const LightElementRecord* l = Light_AsRecord(light);
    return l ? l->lightType : 0;
}

}  // namespace

// ---- Creation ------------------------------------------------------------------------------------------------

void Light_DefineChannels(NodeHeader* light) {
    const AppPreferences& prefs = Pref_Get();
    const bool perAxisPosition = prefs.newPositionLayout == 2;
    const bool perAxisTarget = prefs.newCameraLightRotationLayout == 2;
    const bool velocity = prefs.newCurveFlag == 1;
    ChannelRecord* list = nullptr;
    try {
        for (const LightChannelRow& row : kLightChannels) {
            if ((row.id == 1010 && perAxisPosition) || (row.id >= 1030 && row.id <= 1050 && !perAxisPosition)) continue;
            if ((row.id == 1100 && perAxisTarget) || (row.id >= 1240 && row.id <= 1260 && !perAxisTarget)) continue;
            ChannelRecord* parent = row.parent ? Chan_Find(list, row.parent) : nullptr;
            const double vector[3] = {row.value, row.value, row.value};
            const void* value = row.kind == kChannelFolder   ? nullptr
                                : row.kind == kChannelVector ? static_cast<const void*>(vector)
                                : row.kind == kChannelColour ? static_cast<const void*>(row.colour)
                                                             : static_cast<const void*>(&row.value);
            const int16_t interpolation = row.interpolation == kPref ? int16_t(prefs.newChannelInterpolation) : row.interpolation;
            const uint32_t state = row.id == 2220 || row.id == 2230 ? (1u << kChannelNoKeys) : 0u;
            ChannelRecord* c = Chan_Create(row.kind, row.id, 0, row.category, row.group, row.nameItem, light, parent, state,
                                           0, row.filter, nullptr, interpolation, row.valueType, value);
            Chan_Insert(&list, c, nullptr);
            const bool placement = row.id == 1010 || (row.id >= 1030 && row.id <= 1050) || row.id == 1100 ||
                                   (row.id >= 1240 && row.id <= 1260) || row.id == 1110;
            if (velocity && placement) Chan_SetVelocityCurve(c, true);
        }
    } catch (...) {
        Chan_DestroyList(&list);
        throw;
    }
    Elem_SetChannels(light, list);
    Chan_RebuildFolderCounts(list);
}

NodeHeader* Light_Create(const char* name) {
    LightElementRecord* l = Light_NewRecord();
    NodeHeader* light = &l->full.head.header;
    try {
        if (name) {
            Elem_SetName(light, FWStr<255>(name));
        } else {
            FWStr<255> text;
            MacRes_GetString(text, kDefaultNames, 2);
            Str_ReplaceParam(text, FWStr<255>(std::to_string(Scene_CountOfKind(kKindLight) + 1).c_str()), 0);
            Elem_SetName(light, text);
        }
        Node_SetLinkFlags(light, Node_GetLinkFlags(light) | (1u << 3));
        Elem_SetRotationOrder(light, 14);
        Elem_SetShowMotionPath(light, 1, true);
        Elem_SetShowMotionPath(light, 2, true);
        Light_DefineChannels(light);
        Elem_UpdateChannelLayout(light);
        Light_SetFieldDefaults(l);
        l->renderLight = new Zorv_Light(kZorvPointLight);
        // The icon comes with the display layer's light icon and the flare with the flare plug-ins.
    } catch (...) {
        Light_Free(light);
        throw;
    }
    ++gLightChangeCount;
    return light;
}

void Light_Free(NodeHeader* light) {
    LightElementRecord* l = Light_AsRecord(light);
    if (!l) return;
    delete l->renderLight;
    l->renderLight = nullptr;
    Light_FreeRecord(light);
    ++gLightChangeCount;
}

void Light_Copy(const NodeHeader* source, NodeHeader* destination) {
    const LightElementRecord* s = Light_AsRecord(source);
    LightElementRecord* d = Light_AsRecord(destination);
    if (!s || !d || s == d) return;
    try {
        Elem_FreeLists(destination);
        Elem_CopyCommon(source, destination);
        Light_CopyFields(s, d);
        // No flare instance travels with the copy: its channel folder goes and its options clear.
        if (Chan_Find(Elem_GetChannels(destination), 3010)) Elem_RemoveChannelSubtree(destination, 3010);
        d->flare = nullptr;
        d->flareOptions = 0;
        Light_SetType(destination, s->lightType);
    } catch (...) {
        EmptyLight(destination);
        throw;
    }
}

Zorv_Light* Light_GetRenderLight(const NodeHeader* light) {
    const LightElementRecord* l = Light_AsRecord(light);
    return l ? l->renderLight : nullptr;
}

int32_t Light_GetChangeCount() { return gLightChangeCount; }

// ---- Type and tests ------------------------------------------------------------------------------------------------

void Light_SetType(NodeHeader* light, int16_t type) {
    LightElementRecord* l = Light_AsRecord(light);
    if (!l || l->lightType == type) return;
    l->lightType = type;
    const int32_t renderType = RenderTypeOf(type);
    if (l->renderLight && renderType >= 0) l->renderLight->type = renderType;
    ++gLightChangeCount;
}

bool Light_HasIcon(const NodeHeader* light) {
    const LightElementRecord* l = Light_AsRecord(light);
    return l && (InfiniteRadialOrSpot(l->lightType) || l->lightType == 6);
}

bool Light_HasTarget(const NodeHeader* light) {
    const LightElementRecord* l = Light_AsRecord(light);
    if (!l) return false;
    switch (l->lightType) {
    case 2: case 5: case 6: return true;
    case 3: return l->castsShadows || l->image.enabled;
    default: return false;
    }
}

bool Light_IsPositional(const NodeHeader* light) {
    const LightElementRecord* l = Light_AsRecord(light);
    return l && (l->lightType == 3 || l->lightType == 5 || l->lightType == 6);
}

bool Light_IsDirectLight(const NodeHeader* light) {
    const LightElementRecord* l = Light_AsRecord(light);
    return l && InfiniteRadialOrSpot(l->lightType);
}

bool Light_CastsShadows(const NodeHeader* light) {
    const LightElementRecord* l = Light_AsRecord(light);
    return l && l->castsShadows && InfiniteRadialOrSpot(l->lightType);
}

int16_t Light_GetShadowMethod(const NodeHeader* light) {
    return Light_CastsShadows(light) ? Light_AsRecord(light)->shadow.method : int16_t(0);
}

void Light_SetShadowMethod(NodeHeader* light, int16_t method) {
    if (LightElementRecord* l = Light_AsRecord(light)) LightShadow_SetKind(&l->shadow, method);
}

void Light_EnableShadows(NodeHeader* light) {
    LightElementRecord* l = Light_AsRecord(light);
    if (!l || l->castsShadows) return;
    Undo_RecordElementField(light, 23, 1, &l->castsShadows);
    l->castsShadows = 1;
    Notify_Post(1, 0, 0x7fffff00);
}

bool Light_HasFlare(const NodeHeader* light) {
    const LightElementRecord* l = Light_AsRecord(light);
    return l && l->flare;
}
bool Light_HasSourceLight(const NodeHeader* light) {
    const LightElementRecord* l = Light_AsRecord(light);
    return l && l->linkSource;
}
bool Light_UsesSetList(const NodeHeader* light) {
    const LightElementRecord* l = Light_AsRecord(light);
    return l && LightSetList_IsActive(&l->setList);
}
bool Light_IsRelativeConeEdge(const NodeHeader* light) {
    const LightElementRecord* l = Light_AsRecord(light);
    return l && l->relativeConeEdge;
}

bool Light_HasProjectionImage(const NodeHeader* light) {
    const LightElementRecord* l = Light_AsRecord(light);
    return l && l->image.enabled && InfiniteRadialOrSpot(l->lightType) && l->image.file.GetNumNames() >= 1;
}

bool Light_IsActive(const NodeHeader* light) { return Light_AsRecord(light) && Elem_IsActive(light); }

bool Light_LightsPreview(const NodeHeader* light) {
    const LightElementRecord* l = Light_AsRecord(light);
    if (!l) return true;
    return Light_IsActive(light) && l->diffuseOn;
}

bool Light_LightsElement(const NodeHeader* light, const NodeHeader* element) {
    const LightElementRecord* l = Light_AsRecord(light);
    return !l || LightSetList_LightsElement(&l->setList, element);
}

NodeHeader* Light_ParameterSource(const NodeHeader* light, int32_t group) {
    const LightElementRecord* l = Light_AsRecord(light);
    if (!l) return nullptr;
    if (l->linkSource && group >= 0 && group < 32 && (uint32_t(l->linkMask) >> group) & 1u) return l->linkSource;
    return const_cast<NodeHeader*>(light);
}

// ---- Projection image -----------------------------------------------------------------------------------------------

void Light_SetImageFile(NodeHeader* light, const FS_Path& file) {
    if (LightElementRecord* l = Light_AsRecord(light)) TakeImageInfo(l, file, true);
}

bool Light_SwapImageFile(NodeHeader* light, const FS_Path& file) {
    LightElementRecord* l = Light_AsRecord(light);
    if (!l) return false;
    if (l->image.file.GetNumNames() == 0) {
        Light_SetImageFile(light, file);
        return false;
    }
    TakeImageInfo(l, file, false);
    if (!l->currentImage) return false;
    if (l->image.sequence.count > l->imageState[1]) l->imageState[1] = 1;
    return true;
}

bool Light_ClearImage(NodeHeader* light) {
    LightElementRecord* l = Light_AsRecord(light);
    if (!l) return false;
    l->image.Reset();
    if (!l->currentImage) return false;
    l->imageState[0] = 0, l->imageState[1] = 1, l->imageState[2] = 0;
    l->currentImage = nullptr;
    Notify_Post(8, 0, 0x7fffff00);
    return true;
}

bool Light_FitImageToCone(NodeHeader* light, int32_t mode) {
    LightElementRecord* l = Light_AsRecord(light);
    if (!l || mode < 1 || mode > 5) return false;
    double e = CurrentScalar(light, 2000), c = CurrentScalar(light, 2010);
    if (l->relativeConeEdge) e = c - e;
    if (!(e > 0)) e = 0.0001;
    if (!(c > 0)) c = 0.0001;
    // Crossed crop edges count by their distance, never as a negative size.
    FWRect crop = l->image.crop;
    ImageRef_OrderCrop(&crop);
    double w = double(crop.right) - crop.left, h = double(crop.bottom) - crop.top;
    if (w == 0) w = 0.0001;
    if (h == 0) h = 0.0001;
    const double a = std::atan(h / w);
    const double k = w >= h ? std::cos(a) : std::sin(a);
    double sx = w > h ? 1.0 : w / h, sy = w > h ? h / w : 1.0;
    switch (mode) {
    case 1: sx = sy = 1; break;
    case 2: sx *= (e / c) * k, sy *= (e / c) * k; break;
    case 3: sx *= e / c, sy *= e / c; break;
    case 4: sx *= k, sy *= k; break;
    default: break;
    }
    SetScalar(light, 4500, 0);
    SetScalar(light, 4510, 0);
    SetScalar(light, 4520, sx);
    SetScalar(light, 4530, sy);
    return true;
}

void ImageRef_UpdateFrameCount(ImageRef* ref) {
    if (!ref) return;
    int32_t frames = 0;
    if (ref->file.GetNumNames() == 0 || !Image_GetFileInfo(ref->file, nullptr, nullptr, nullptr, nullptr, &frames))
        frames = 0;
    ref->sequence.count = frames;
}

// ---- Orientation and render record -------------------------------------------------------------------------------------

void Light_GetAimChannels(NodeHeader* light, double position[3], double target[3], double* roll) {
    if (!Light_AsRecord(light)) return;
    ChannelRecord* list = Elem_GetChannels(light);
    const uint32_t layout = Elem_GetChannelLayout(light);
    const uint32_t p = layout & 15, r = (layout >> 4) & 15;
    if (p == 1) Chan_GetCurrentValue(Chan_Find(list, 1010), kValueVector, position);
    else if (p == 2)
        for (int k = 0; k < 3; ++k) Chan_GetCurrentValue(Chan_Find(list, 1030 + 10 * k), kValueDouble, &position[k]);
    if (r != 1 && r != 2) return;
    if (r == 1) Chan_GetCurrentValue(Chan_Find(list, 1100), kValueVector, target);
    else
        for (int k = 0; k < 3; ++k) Chan_GetCurrentValue(Chan_Find(list, 1240 + 10 * k), kValueDouble, &target[k]);
    if (roll) Chan_GetCurrentValue(Chan_Find(list, 1110), kValueDouble, roll);
}

void Light_UpdateOrientation(NodeHeader* light, const double position[3], const double target[3], double roll) {
    ElementRecord* f = Light_AsRecord(light) ? Elem_AsFull(light) : nullptr;
    if (!f) return;
    double r[4][4];
    if (!Light_HasIcon(light)) {
        M3D_MatIdentity(r);
    } else {
        double a[4][4], at[4][4];
        std::memcpy(a, f->transformParams.prer, sizeof a);
        double t[3] = {target[0], target[1], target[2]};
        if (NodeHeader* aimed = Node_GetAttachment(light, kAttachAimTarget)) Elem_GetExtent(aimed, t, 1);
        const double negated = -roll;   // lights turn the other way from cameras
        Camera_AimMatrix(position, t, &negated, r);
        M3D_MatTranspose(r, r);
        M3D_MatMultiply(r, a, r);
        double e[3] = {position[0], position[1], position[2]};
        M3D_TransformPoint(a, e);
        M3D_MatTranslate(r, e[0], e[1], e[2]);
        M3D_MatTranspose(a, at);
        M3D_MatMultiply(at, r, r);
    }
    std::memcpy(f->transform.animation, r, sizeof r);
}

void Light_UpdateOrientationFromChannels(NodeHeader* light) {
    double position[3] = {0, 0, 0}, target[3] = {0, 0, 0}, roll = 0;
    Light_GetAimChannels(light, position, target, &roll);
    Light_UpdateOrientation(light, position, target, roll);
}

void Light_RefreshRenderRecord(NodeHeader* light) {
    LightElementRecord* l = Light_AsRecord(light);
    if (!l || !l->renderLight) return;
    Zorv_Light& z = *l->renderLight;
    if (const int32_t renderType = RenderTypeOf(l->lightType); renderType >= 0) z.type = renderType;
    uint8_t argb[4] = {255, 255, 255, 255};
    Chan_GetCurrentValue(Chan_Find(Elem_GetChannels(Light_ParameterSource(light, 3)), 2050), kValueColourAlpha, argb);
    z.color = Zorv_Color(argb[1], argb[2], argb[3]);
    z.intensity = float(CurrentScalar(Light_ParameterSource(light, 1), 2040));
    NodeHeader* rangeSource = Light_ParameterSource(light, 2);
    const LightElementRecord* rs = Light_AsRecord(rangeSource);
    z.range = rs && rs->falloffOn ? float(CurrentScalar(rangeSource, 2020)) : 0.0f;
    const int16_t type = l->lightType;
    if (type == 2 || type == 3 || type == 5 || type == 6) {
        double m[4][4];
        Elem_GetTransformMatrix(light, m);
        z.position = Zorv_Point(float(m[3][0]), float(m[3][1]), float(m[3][2]));
        if (type == 2 || type == 5) z.direction = Zorv_Point(float(m[2][0]), float(m[2][1]), float(m[2][2]));
    }
    if (type == 5) {
        z.spotExponent = float(CurrentScalar(Light_ParameterSource(light, 4), 2030));
        double e = CurrentScalar(light, 2000);
        const double cone = CurrentScalar(light, 2010);
        if (l->relativeConeEdge) e = cone - e;
        z.innerAngle = float(0.5 * e);
        z.spotCutoff = float(0.5 * cone);
    }
}

// ---- Kind table rows ------------------------------------------------------------------------------------------------

int32_t Light_ChannelNameItem(int32_t channelId) {
    if (channelId == 3010) return 90;
    for (const LightChannelRow& row : kLightChannels)
        if (row.id == channelId) return row.nameItem;
    return 0;
}

int32_t Light_LayoutChannelNameItem(int32_t id) {
    const bool shown = id == 1000 || id == 1010 || id == 1100 || id == 1110 || id == 3010 ||
                       (id >= 2000 && id <= 2260) || (id >= 4000 && id <= 4100) || (id >= 4500 && id <= 4530);
    return shown ? Light_ChannelNameItem(id) : 0;
}

int32_t Light_LayoutFilterCount() { return kLightFilterCount; }
int32_t Light_LayoutFilterId(int32_t i) { return i >= 1 && i <= kLightFilterCount ? kLightFilter[i - 1].id : 0; }

int32_t Light_LayoutFilterCountSet(const uint8_t* mask) {
    int32_t n = 0;
    for (const LightFilterRow& r : kLightFilter) n += LightMaskBit(mask, r.bit) ? 1 : 0;
    return n;
}

int32_t Light_LayoutFilterFirstSet(const uint8_t* mask) {
    for (const LightFilterRow& r : kLightFilter)
        if (LightMaskBit(mask, r.bit)) return r.id;
    return 0;
}

bool Light_LayoutFilterTest(const uint8_t* mask, int32_t id) { return LightMaskBit(mask, LightFilterBit(id)); }

void Light_LayoutFilterSet(uint8_t* mask, int32_t id, bool on) {
    const int32_t b = LightFilterBit(id);
    if (b < 0 || !mask) return;
    if (on) mask[b / 8] = uint8_t(mask[b / 8] | (1u << (b % 8)));
    else mask[b / 8] = uint8_t(mask[b / 8] & ~(1u << (b % 8)));
}

void Light_RegisterKind() {
    ElementKindFunctions f{};
    f.create = CreateRow;
    f.free = Light_Free;
    f.copy = CopyRow;
    f.isActive = Light_IsActive;
    f.rebuildTransform = Light_UpdateOrientationFromChannels;
    f.buildViewTransform = SetViewRow;
    f.channelNameId = Light_ChannelNameItem;
    f.layoutRowNameId = Light_LayoutChannelNameItem;
    f.layoutRows = kLightRows.ids;
    f.layoutRowCount = kLightFilterCount;
    f.layoutRowBits = kLightRows.bits;
    f.updateRenderRecord = Light_RefreshRenderRecord;
    f.parameterSource = SourceOfGroupZero;
    f.lightType = TypeRow;
    Elem_RegisterKindFunctions(kKindLight, f);
}
