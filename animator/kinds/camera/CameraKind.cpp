// The camera element kind.
#include "animator/kinds/camera/CameraKind.h"

#include <cstring>
#include <string>
#include <vector>

#include "animator/app/AppPreferences.h"
#include "animator/kinds/camera/CameraLens.h"
#include "animator/kinds/camera/CameraRenderSettings.h"
#include "animator/kinds/camera/RotoImageChannels.h"
#include "animator/media/ImageFile.h"
#include "animator/scene/BakeServices.h"
#include "animator/scene/ChannelKeys.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementValues.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/LightRecord.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "util/CountedStrings.h"
#include "util/M3D.h"
#include "util/StringLists.h"

namespace {

constexpr int16_t kDefaultNames = 30009;

// One row of the camera's channel table. Interpolation -1 stands for the new-channel preference.
struct CameraChannelRow {
    int32_t id;
    int16_t kind;
    int32_t parent;
    int16_t category, group;
    int16_t nameItem;
    double value;
    int16_t interpolation;
    int16_t filter;
};

constexpr int16_t kPref = -1;
constexpr CameraChannelRow kCameraChannels[] = {
    {1000, kChannelScalar, 0, 1, 1, 89, 1.0, 3, 7},
    {1970, kChannelFolder, 0, 1, 1, 132, 0, 0, 0},
    {1010, kChannelVector, 1970, 1, 1, 5, 0.0, 4, 5},
    {1030, kChannelScalar, 1970, 1, 1, 6, 0.0, kPref, 5},
    {1040, kChannelScalar, 1970, 1, 1, 7, 0.0, kPref, 5},
    {1050, kChannelScalar, 1970, 1, 1, 8, 0.0, kPref, 5},
    {1100, kChannelVector, 1970, 1, 1, 12, 0.0, 4, 5},
    {1240, kChannelScalar, 1970, 1, 1, 13, 0.0, kPref, 5},
    {1250, kChannelScalar, 1970, 1, 1, 14, 0.0, kPref, 5},
    {1260, kChannelScalar, 1970, 1, 1, 15, 0.0, kPref, 5},
    {1110, kChannelScalar, 1970, 1, 1, 28, 0.0, kPref, 5},
    {1980, kChannelFolder, 0, 2, 2, 133, 0, 0, 0},
    {2000, kChannelScalar, 0, 1, 1, 45, 2.0, kPref, 5},
    {2050, kChannelScalar, 0, 1, 1, 198, 180.0, kPref, 6},
    {3010, kChannelFolder, 0, 2, 2, 183, 0, 0, 0},
    {2010, kChannelScalar, 3010, 2, 2, 130, 1.0, kPref, 5},
    {2020, kChannelScalar, 3010, 2, 2, 131, 100.0, kPref, 5},
    {3020, kChannelFolder, 0, 2, 2, 184, 0, 0, 0},
    {2030, kChannelScalar, 3020, 2, 2, 159, 1.0, kPref, 5},
    {2040, kChannelScalar, 3020, 2, 2, 160, 100.0, kPref, 5},
};

// The layout window's rows of a camera: the three element rows, then channels; bit = position.
constexpr int32_t kCameraFilter[] = {12, 13, 14, 1000, 1010, 1100, 1110, 2000, 2010, 2020, 2030, 2040};
constexpr int32_t kCameraFilterCount = int32_t(std::size(kCameraFilter));

int32_t CameraFilterIndex(int32_t id) {
    for (int32_t i = 0; i < kCameraFilterCount; ++i)
        if (kCameraFilter[i] == id) return i;
    return -1;
}

bool MaskBit(const uint8_t* mask, int32_t b) { return mask && ((mask[b / 8] >> (b % 8)) & 1); }

ElementRecord* Full(NodeHeader* e) { return Elem_AsFull(e); }

// The eye or target by the layout field: 1 the vector channel, 2 the three scalars, else zero.
void ReadPlacement(NodeHeader* camera, const EvalRequest* request, int32_t field, int32_t vectorId, int32_t firstScalar,
                   double out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (field == 1) {
        Elem_GetChannelValue(camera, vectorId, request, kValueVector, out);
    } else if (field == 2) {
        for (int k = 0; k < 3; ++k) Elem_GetChannelValue(camera, firstScalar + 10 * k, request, kValueDouble, &out[k]);
    }
}

void CurrentPlacement(NodeHeader* camera, int32_t field, int32_t vectorId, int32_t firstScalar, double out[3]) {
    ChannelRecord* list = Elem_GetChannels(camera);
    out[0] = out[1] = out[2] = 0;
    if (field == 1) {
        Chan_GetCurrentValue(Chan_Find(list, vectorId), kValueVector, out);
    } else if (field == 2) {
        for (int k = 0; k < 3; ++k) Chan_GetCurrentValue(Chan_Find(list, firstScalar + 10 * k), kValueDouble, &out[k]);
    }
}

void EmptyCamera(NodeHeader* camera) {
    CameraElementRecord* c = Camera_AsRecord(camera);
    if (!c) return;
    Elem_FreeLists(camera);
    RotoImage_FreeList(&c->imageList);
    Camera_SetFieldDefaults(c);
}

NodeHeader* CreateRow(const char* name) { return Camera_Create(name); }
void CopyRow(const NodeHeader* s, NodeHeader* d) { Camera_Copy(s, d); }
void SetViewRow(NodeHeader* camera, const double position[3], const double rotation[3], double roll) {
    Camera_UpdateViewMatrix(camera, position, rotation, roll);
}

}  // namespace

// ---- Creation ------------------------------------------------------------------------------------------------

void Camera_DefineChannels(NodeHeader* camera) {
    const AppPreferences& prefs = Pref_Get();
    const bool perAxisPosition = prefs.newPositionLayout == 2;
    const bool perAxisTarget = prefs.newCameraLightRotationLayout == 2;
    const bool velocity = prefs.newCurveFlag == 1;
    ChannelRecord* list = nullptr;
    try {
        for (const CameraChannelRow& row : kCameraChannels) {
            if ((row.id == 1010 && perAxisPosition) || (row.id >= 1030 && row.id <= 1050 && !perAxisPosition)) continue;
            if ((row.id == 1100 && perAxisTarget) || (row.id >= 1240 && row.id <= 1260 && !perAxisTarget)) continue;
            ChannelRecord* parent = row.parent ? Chan_Find(list, row.parent) : nullptr;
            const double vector[3] = {row.value, row.value, row.value};
            const int16_t interpolation = row.interpolation == kPref ? int16_t(prefs.newChannelInterpolation) : row.interpolation;
            const int16_t valueType = row.kind == kChannelVector ? kValueVector : kValueDouble;
            ChannelRecord* c = Chan_Create(row.kind, row.id, 0, row.category, row.group, row.nameItem, camera, parent, 0, 0,
                                           row.filter, nullptr, interpolation, valueType,
                                           row.kind == kChannelFolder ? nullptr : row.kind == kChannelVector ? (const void*)vector
                                                                                                            : &row.value);
            Chan_Insert(&list, c, nullptr);
            if (velocity && row.kind != kChannelFolder && row.id != 1000) Chan_SetVelocityCurve(c, true);
        }
    } catch (...) {
        Chan_DestroyList(&list);
        throw;
    }
    Elem_SetChannels(camera, list);
    Chan_RebuildFolderCounts(list);
}

NodeHeader* Camera_Create(const char* name) {
    CameraElementRecord* c = Camera_NewRecord();
    NodeHeader* camera = &c->full.head.header;
    try {
        if (name) {
            Elem_SetName(camera, FWStr<255>(name));
        } else {
            FWStr<255> text;
            MacRes_GetString(text, kDefaultNames, 1);
            const FWStr<255> number(std::to_string(Scene_CountOfKind(kKindCamera) + 1).c_str());
            Str_ReplaceParam(text, number, 0);
            Elem_SetName(camera, text);
        }
        Node_SetLinkFlags(camera, Node_GetLinkFlags(camera) | (1u << 3));
        Elem_SetRotationOrder(camera, 14);
        Elem_SetShowMotionPath(camera, 1, true);
        Elem_SetShowMotionPath(camera, 2, true);
        Camera_DefineChannels(camera);
        Elem_UpdateChannelLayout(camera);
        Camera_SetFieldDefaults(c);
        // The icon comes with the display layer's camera icon; until then a camera has none.
    } catch (...) {
        Camera_FreeRecord(camera);
        throw;
    }
    return camera;
}

void Camera_Free(NodeHeader* camera) { Camera_FreeRecord(camera); }

void Camera_Copy(const NodeHeader* source, NodeHeader* destination) {
    const CameraElementRecord* s = Camera_AsRecord(source);
    CameraElementRecord* d = Camera_AsRecord(destination);
    if (!s || !d || s == d) return;
    try {
        Elem_FreeLists(destination);
        Elem_CopyCommon(source, destination);
        d->cameraFlags = s->cameraFlags;
        d->mapTargetMode = s->mapTargetMode;
        d->mapTarget = s->mapTarget;
        d->renderImages = s->renderImages;
        RotoImage_FreeList(&d->imageList);
        for (const RotoImage* i = s->imageList; i; i = reinterpret_cast<const RotoImage*>(i->header.next)) {
            RotoImage* copy = RotoImage_Create(d, 0);
            RotoImage_Copy(i, copy, d, true);
            if (!RotoImage_Insert(&d->imageList, copy)) RotoImage_Free(&copy);
        }
        d->viewFormat = s->viewFormat;
        d->stereoEnabled = s->stereoEnabled;
        d->stereoEyes = s->stereoEyes;
        d->stereoConvergeOnTarget = s->stereoConvergeOnTarget;
        d->dofEnabled = s->dofEnabled;
        d->dofFocusOnTarget = s->dofFocusOnTarget;
        d->jitter = s->jitter;
        d->shutter = s->shutter;
        std::memcpy(d->iconColor, s->iconColor, 4);
    } catch (...) {
        EmptyCamera(destination);
        throw;
    }
}

// ---- Readers ----------------------------------------------------------------------------------------------------

bool Camera_IsActive(const NodeHeader* camera) { return camera && Elem_IsActive(camera); }

double Camera_GetTargetDistance(NodeHeader* camera, const EvalRequest* request) {
    if (!Camera_AsRecord(camera)) return 0.0;
    const uint32_t layout = Elem_GetChannelLayout(camera);
    double eye[3], target[3];
    ReadPlacement(camera, request, int32_t(layout & 15), 1010, 1030, eye);
    ReadPlacement(camera, request, int32_t((layout >> 4) & 15), 1100, 1240, target);
    return M3D_Distance(eye, target);
}

void Camera_GetStereoDistances(NodeHeader* camera, const EvalRequest* request, double* separation, double* convergence) {
    const CameraElementRecord* c = Camera_AsRecord(camera);
    if (!c) return;
    if (separation) Elem_GetChannelValue(camera, 2010, request, kValueDouble, separation);
    if (convergence) {
        if (c->stereoConvergeOnTarget == 1) *convergence = Camera_GetTargetDistance(camera, request);
        else Elem_GetChannelValue(camera, 2020, request, kValueDouble, convergence);
    }
}

void Camera_GetJitterOffset(const NodeHeader* camera, double* x, double* y) {
    const CameraElementRecord* c = Camera_AsRecord(camera);
    const bool has = c && c->jitterTable;
    if (x) *x = has ? c->jitterTable[c->jitterIndex][0] : 0.0;
    if (y) *y = has ? c->jitterTable[c->jitterIndex][1] : 0.0;
}

void Camera_GetAimChannels(NodeHeader* camera, double eye[3], double target[3], double* roll) {
    if (!Camera_AsRecord(camera)) return;
    const uint32_t layout = Elem_GetChannelLayout(camera);
    CurrentPlacement(camera, int32_t(layout & 15), 1010, 1030, eye);
    CurrentPlacement(camera, int32_t((layout >> 4) & 15), 1100, 1240, target);
    if (roll) {
        *roll = 0;
        Chan_GetCurrentValue(Chan_Find(Elem_GetChannels(camera), 1110), kValueDouble, roll);
    }
}

void Camera_GetDepthOfField(NodeHeader* camera, const EvalRequest* request, const double (**lensTable)[2],
                            int32_t* lensIndex, double* aperture, double* focus) {
    const CameraElementRecord* c = Camera_AsRecord(camera);
    if (!c) return;
    if (lensTable) *lensTable = c->lensTable;
    if (lensIndex) *lensIndex = c->lensIndex;
    if (aperture) {
        double zoom = 0, fNumber = 0;
        Elem_GetChannelValue(camera, 2000, request, kValueDouble, &zoom);
        Elem_GetChannelValue(camera, 2030, request, kValueDouble, &fNumber);
        *aperture = Camera_ApertureRadius(camera, zoom, fNumber);
    }
    if (focus) {
        if (c->dofFocusOnTarget == 1) *focus = Camera_GetTargetDistance(camera, request);
        else Elem_GetChannelValue(camera, 2040, request, kValueDouble, focus);
    }
}

bool Camera_IsMapTarget(const NodeHeader* camera, const NodeHeader* element) {
    const CameraElementRecord* c = Camera_AsRecord(camera);
    if (!c || !element) return false;
    switch (c->mapTargetMode) {
    case 1: return true;
    case 2:
        if (Node_GetKind(c->mapTarget) == kKindSelectionSet) return LightSetList_SetHolds(c->mapTarget, element);
        return c->mapTarget == element;
    default: return false;
    }
}

// ---- View transform ---------------------------------------------------------------------------------------------

void Camera_UpdateViewMatrix(NodeHeader* camera, const double eye[3], const double target[3], double roll) {
    ElementRecord* f = Camera_AsRecord(camera) ? Full(camera) : nullptr;
    if (!f) return;
    double a[4][4], r[4][4], at[4][4];
    std::memcpy(a, f->transformParams.prer, sizeof a);
    double t[3] = {target[0], target[1], target[2]};
    if (NodeHeader* aimed = Node_GetAttachment(camera, kAttachAimTarget)) Elem_GetExtent(aimed, t, 1);
    Camera_AimRotation(eye, t, &roll, r);
    M3D_MatTranspose(r, r);
    M3D_MatMultiply(r, a, r);
    double e[3] = {eye[0], eye[1], eye[2]};
    M3D_TransformPoint(a, e);
    M3D_MatTranslate(r, e[0], e[1], e[2]);
    M3D_MatTranspose(a, at);
    M3D_MatMultiply(at, r, r);
    std::memcpy(f->transform.animation, r, sizeof r);
}

void Camera_UpdateViewFromChannels(NodeHeader* camera) {
    double eye[3] = {0, 0, 0}, target[3] = {0, 0, 0}, roll = 0;
    Camera_GetAimChannels(camera, eye, target, &roll);
    Camera_UpdateViewMatrix(camera, eye, target, roll);
}

int32_t Camera_ZoomCallback(ChannelRecord* channel, int16_t operation, int16_t valueKind, double* value) {
    if (!channel || !value || valueKind != kValueDouble) return 0;
    NodeHeader* camera = channel->element;
    if (operation == 1) {
        *value = Camera_FocalFromZoom(camera, *value);
    } else if (operation == 2) {
        if (!(*value > 0)) *value = 1e-10;
        *value = Camera_ZoomFromFocal(camera, *value);
        if (!(*value > 0)) *value = 1e-10;
    }
    return 0;
}

// ---- Kind table rows -----------------------------------------------------------------------------------------------

int32_t Camera_ChannelNameItem(int32_t channelId) {
    for (const CameraChannelRow& row : kCameraChannels)
        if (row.id == channelId) return row.nameItem;
    return 0;
}

int32_t Camera_LayoutChannelNameItem(int32_t channelId) {
    switch (channelId) {
    case 1000: case 1010: case 1100: case 1110: case 2000: case 2010: case 2020: case 2030: case 2040: case 2050:
        return Camera_ChannelNameItem(channelId);
    default: return 0;
    }
}

int32_t Camera_LayoutFilterCount() { return kCameraFilterCount; }
int32_t Camera_LayoutFilterId(int32_t i) { return i >= 1 && i <= kCameraFilterCount ? kCameraFilter[i - 1] : 0; }

int32_t Camera_LayoutFilterCountSet(const uint8_t* mask) {
    int32_t n = 0;
    for (int32_t i = 0; i < kCameraFilterCount; ++i) n += MaskBit(mask, i) ? 1 : 0;
    return n;
}

int32_t Camera_LayoutFilterFirstSet(const uint8_t* mask) {
    for (int32_t i = 0; i < kCameraFilterCount; ++i)
        if (MaskBit(mask, i)) return kCameraFilter[i];
    return 0;
}

bool Camera_LayoutFilterTest(const uint8_t* mask, int32_t id) {
    const int32_t b = CameraFilterIndex(id);
    return b >= 0 && MaskBit(mask, b);
}

void Camera_LayoutFilterSet(uint8_t* mask, int32_t id, bool on) {
    const int32_t b = CameraFilterIndex(id);
    if (b < 0 || !mask) return;
    if (on) mask[b / 8] = uint8_t(mask[b / 8] | (1u << (b % 8)));
    else mask[b / 8] = uint8_t(mask[b / 8] & ~(1u << (b % 8)));
}

void Camera_RegisterKind() {
    ElementKindFunctions f{};
    f.create = CreateRow;
    f.free = Camera_Free;
    f.copy = CopyRow;
    f.isActive = Camera_IsActive;
    f.rebuildTransform = Camera_UpdateViewFromChannels;
    f.buildViewTransform = SetViewRow;
    f.channelNameId = Camera_ChannelNameItem;
    f.layoutRowNameId = Camera_LayoutChannelNameItem;
    f.layoutRows = kCameraFilter;
    f.layoutRowCount = kCameraFilterCount;
    Elem_RegisterKindFunctions(kKindCamera, f);
    Camera_RegisterRenderSettingsUndo();
}

// ---- Rotoscope images at camera level ---------------------------------------------------------------------------

namespace {

void TakeFileInfo(RotoImage* image, const FS_Path& file) {
    image->file = file;
    const uint32_t type = file.GetFileType();
    if (type == 0x4d6f6f56u /* 'MooV' */ || type == 0x50494354u /* 'PICT' */) image->mode = 0;
    FWRect bounds;
    int32_t frames = 0;
    if (!Image_GetFileInfo(file, &bounds, nullptr, nullptr, nullptr, &frames)) bounds = FWRect{}, frames = 0;
    ImageRef_OrderCrop(&bounds);
    image->crop = bounds;
    image->bounds = bounds;
    image->sequence.length = frames;
    image->sequence.count = frames;
}

}  // namespace

RotoImage* Camera_AddImage(NodeHeader* camera, int32_t type, const FS_Path& file) {
    CameraElementRecord* c = Camera_AsRecord(camera);
    if (!c) return nullptr;
    RotoImage* image = RotoImage_Create(c, type);
    if (!RotoImage_Insert(&c->imageList, image)) {
        RotoImage_Free(&image);
        return nullptr;
    }
    TakeFileInfo(image, file);
    RotoImage_DefineChannels(image, false);
    RotoImage_SortChannels(c->imageList);
    Notify_Post(37, 0, 0x7fffffff);
    Notify_Post(6, 4, 0x7ffff000);
    return image;
}

bool Camera_SetImageFile(NodeHeader* camera, RotoImage* image, const FS_Path& file) {
    if (!Camera_AsRecord(camera) || !image || FS_Path::IsEqual(image->file, file)) return false;
    TakeFileInfo(image, file);
    Notify_Post(37, 0, 0x7fffffff);
    Notify_Post(6, 4, 0x7ffff000);
    return true;
}

void Camera_ForgetCurrentImage(NodeHeader* camera, const void* image) {
    CameraElementRecord* c = Camera_AsRecord(camera);
    if (!c || !image || c->currentImage != image) return;
    c->imageState[0] = 0, c->imageState[1] = 1, c->imageState[2] = 0;
    c->currentImage = nullptr;
    Notify_Post(8, 0, 0x7fffff00);
}
