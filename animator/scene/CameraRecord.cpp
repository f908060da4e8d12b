// The camera record, its rotoscope images and their undo fields.
#include "animator/scene/CameraRecord.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementChannelValue.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/LightRecord.h"
#include "animator/scene/UndoSettingsRecords.h"
#include "animator/scene/UndoSnapshots.h"

CameraElementRecord* Camera_AsRecord(NodeHeader* element) {
    if (Node_GetKind(element) != kKindCamera || Node_GetCategory(element) != kCategoryFull) return nullptr;
    return reinterpret_cast<CameraElementRecord*>(element);
}
const CameraElementRecord* Camera_AsRecord(const NodeHeader* element) {
    return Camera_AsRecord(const_cast<NodeHeader*>(element));
}

void Camera_SetFieldDefaults(CameraElementRecord* c) {
    if (!c) return;
    c->cameraFlags = 0;
    c->mapTargetMode = 0;
    c->mapTarget = nullptr;
    c->renderImages = 1;
    c->imageState[0] = 0, c->imageState[1] = 1, c->imageState[2] = 0;
    c->currentImage = nullptr;
    c->viewFormat = 1;
    c->jitterActive = 0;
    c->jitter = 0.75;
    c->jitterTable = nullptr;
    c->jitterIndex = 0;
    c->stereoEnabled = 0;
    c->stereoEyes = 0;
    c->stereoConvergeOnTarget = 0;
    c->dofEnabled = 0;
    c->dofActive = 0;
    c->dofFocusOnTarget = 1;
    c->lensTable = nullptr;
    c->lensIndex = 0;
    c->shutter = 0;
    const uint8_t colour[4] = {255, 127, 127, 127};
    std::memcpy(c->iconColor, colour, 4);
}

CameraElementRecord* Camera_NewRecord() {
    auto* c = new CameraElementRecord{};
    AttachmentMap_Construct(&c->full.head.hierarchy.attachments);
    Elem_InitFull(&c->full, kKindCamera);
    c->full.rotationOrder = 14;
    Camera_SetFieldDefaults(c);
    return c;
}

void Camera_FreeRecord(NodeHeader* element) {
    CameraElementRecord* c = Camera_AsRecord(element);
    if (!c) return;
    Elem_FreeLists(element);
    RotoImage_FreeList(&c->imageList);
    delete c->importAux;
    c->importAux = nullptr;
    ElementRecord& f = c->full;
    Ivl_FreeList(&f.savedAttachList);
    Ivl_FreeList(&f.savedLookAtList);
    Ivl_FreeList(&f.savedAutoRollList);
    delete f.savedTransform;
    AttachmentMap_Free(&f.head.hierarchy.attachments);
    delete c;
}

namespace {

NodeHeader* CreatePlain(const char* name) {
    CameraElementRecord* c = Camera_NewRecord();
    if (name) Elem_SetName(&c->full.head.header, FWStr<255>(name));
    return &c->full.head.header;
}

void FreePlain(NodeHeader* element) { Camera_FreeRecord(element); }

void CopyPlain(const NodeHeader* source, NodeHeader* target) {
    const CameraElementRecord* s = Camera_AsRecord(source);
    CameraElementRecord* d = Camera_AsRecord(target);
    if (!s || !d) return;
    Elem_FreeLists(target);
    Elem_CopyCommon(source, target);
    RotoImage_FreeList(&d->imageList);
    for (const RotoImage* i = s->imageList; i; i = reinterpret_cast<const RotoImage*>(i->header.next)) {
        RotoImage* copy = RotoImage_Create(d, 0);
        RotoImage_Copy(i, copy, d, true);
        if (!RotoImage_Insert(&d->imageList, copy)) RotoImage_Free(&copy);
    }
    d->cameraFlags = s->cameraFlags;
    d->mapTargetMode = s->mapTargetMode;
    d->mapTarget = s->mapTarget;
    d->renderImages = s->renderImages;
    d->viewFormat = s->viewFormat;
    d->stereoEnabled = s->stereoEnabled;
    d->stereoEyes = s->stereoEyes;
    d->stereoConvergeOnTarget = s->stereoConvergeOnTarget;
    d->dofEnabled = s->dofEnabled;
    d->dofFocusOnTarget = s->dofFocusOnTarget;
    d->jitter = s->jitter;
    d->shutter = s->shutter;
    std::memcpy(d->iconColor, s->iconColor, 4);
}

constexpr uint32_t Bit(int n) { return 1u << n; }

void CameraFieldHandler(FieldReplay& r) {
    if (Undo_ReplayCommonField(r)) return;
    CameraElementRecord* c = Camera_AsRecord(r.record);
    void* into = nullptr;
    int32_t width = 0;
    if (c) switch (r.field) {
        case kFieldCameraFlags: into = &c->cameraFlags, width = 4; break;
        case kFieldCameraStereo: into = &c->stereoEnabled, width = 1; break;
        case kFieldCameraStereoEyes: into = &c->stereoEyes, width = 2; break;
        case kFieldCameraConverge: into = &c->stereoConvergeOnTarget, width = 2; break;
        case kFieldCameraDof: into = &c->dofEnabled, width = 1; break;
        case kFieldCameraDofFocus: into = &c->dofFocusOnTarget, width = 2; break;
        case kFieldCameraJitter: into = &c->jitter, width = 8; break;
        case kFieldCameraShutter: into = &c->shutter, width = 1; break;
        default: break;
        }
    if (!into) {
        Field_Skip(r);
        return;
    }
    if (Field_Take(r, into, width)) r.bits |= Bit(22) | Bit(23) | Bit(24);
}

}  // namespace

void Camera_RegisterRecordKind() {
    ElementKindFunctions functions{};
    functions.create = CreatePlain;
    functions.free = FreePlain;
    functions.copy = CopyPlain;
    Elem_RegisterKindFunctions(kKindCamera, functions);
    Undo_RegisterFieldHandler(kKindCamera, CameraFieldHandler);
}

// ---- Rotoscope images ------------------------------------------------------------------------------------

RotoImage* RotoImage_Create(CameraElementRecord* camera, int32_t type) {
    auto* image = new RotoImage{};
    Node_Init(&image->header, kKindRotoImage, kCategorySubRecord);
    image->camera = camera;
    image->type = type;
    RotoImage_Reset(image);
    image->folderChannel = 0;
    image->offsetXChannel = image->offsetYChannel = image->scaleXChannel = image->scaleYChannel = 0;
    image->opacityChannel = image->blurChannel = 0;
    image->sortLink = nullptr;
    return image;
}

void RotoImage_Reset(RotoImage* i) {
    if (!i) return;
    i->active = 1;
    i->flags = 3;
    i->marks = 0;
    i->file.Clear();
    i->viewFlag = 0;
    i->mode = 0;
    i->wrap = 0;
    i->crop = FWRect{};
    i->bounds = FWRect{};
    i->blur = 1.0;
    i->opacity = 1.0;
    i->samples = 5;
    Seq_InitSettings(&i->sequence);
    i->offsetX = i->offsetY = 0.0;
    i->scaleX = i->scaleY = 1.0;
}

void RotoImage_Free(RotoImage** image) {
    if (!image || !*image) return;
    delete *image;
    *image = nullptr;
}

void RotoImage_FreeList(RotoImage** head) {
    if (!head) return;
    RotoImage* i = *head;
    while (i) {
        RotoImage* next = reinterpret_cast<RotoImage*>(i->header.next);
        RotoImage_Free(&i);
        i = next;
    }
    *head = nullptr;
}

void RotoImage_Copy(const RotoImage* s, RotoImage* d, CameraElementRecord* owner, bool withChannelIds) {
    if (!s || !d || s == d) return;
    d->type = s->type;
    d->active = s->active;
    d->flags = s->flags;
    d->file = s->file;
    d->viewFlag = s->viewFlag;
    d->mode = s->mode;
    d->wrap = s->wrap;
    d->crop = s->crop;
    d->bounds = s->bounds;
    d->blur = s->blur;
    d->opacity = s->opacity;
    d->samples = s->samples;
    d->sequence = s->sequence;
    d->offsetX = s->offsetX, d->offsetY = s->offsetY;
    d->scaleX = s->scaleX, d->scaleY = s->scaleY;
    if (withChannelIds) {
        d->folderChannel = s->folderChannel;
        d->offsetXChannel = s->offsetXChannel, d->offsetYChannel = s->offsetYChannel;
        d->scaleXChannel = s->scaleXChannel, d->scaleYChannel = s->scaleYChannel;
        d->opacityChannel = s->opacityChannel, d->blurChannel = s->blurChannel;
    }
    d->camera = owner;
}

namespace {
RotoImage* NextImage(const RotoImage* i) { return i ? reinterpret_cast<RotoImage*>(i->header.next) : nullptr; }
RotoImage* PrevImage(const RotoImage* i) { return i ? reinterpret_cast<RotoImage*>(i->header.previous) : nullptr; }
}  // namespace

bool RotoImage_Insert(RotoImage** head, RotoImage* image, RotoImage* anchor) {
    if (!head || !image) return false;
    Node_ClearLinks(&image->header);
    if (!*head) {
        *head = image;
        return true;
    }
    if (anchor) {
        Node_InsertAfter(&anchor->header, &image->header);
        return true;
    }
    RotoImage* last = reinterpret_cast<RotoImage*>(Node_GetLast(&(*head)->header));
    for (RotoImage* i = last; i; i = PrevImage(i))
        if (i->type == image->type) {
            Node_InsertAfter(&i->header, &image->header);
            return true;
        }
    if ((*head)->type == 1) {
        Node_InsertAfter(nullptr, &image->header);
        image->header.next = &(*head)->header;
        (*head)->header.previous = &image->header;
        *head = image;
        return true;
    }
    if ((*head)->type == 2) {
        Node_InsertAfter(&last->header, &image->header);
        return true;
    }
    return false;
}

void RotoImage_Unlink(RotoImage** head, RotoImage* image) {
    if (!head || !*head || !image) return;
    *head = reinterpret_cast<RotoImage*>(Node_Remove(&(*head)->header, &image->header));
}

RotoImage* RotoImage_TakeSelected(RotoImage** head) {
    if (!head) return nullptr;
    RotoImage* taken = nullptr;
    RotoImage* takenLast = nullptr;
    for (RotoImage* i = *head; i;) {
        RotoImage* next = NextImage(i);
        if (i->marks & 1) {
            RotoImage_Unlink(head, i);
            Node_ClearLinks(&i->header);
            if (!taken) taken = i;
            else Node_InsertAfter(&takenLast->header, &i->header);
            takenLast = i;
        }
        i = next;
    }
    return taken;
}

int32_t RotoImage_CountOfType(const RotoImage* first, int32_t type) {
    int32_t n = 0;
    for (const RotoImage* i = first; i; i = NextImage(i)) n += i->type == type ? 1 : 0;
    return n;
}

int32_t RotoImage_FrameAt(const RotoImage* image, double projectFrame) {
    if (!image) return 1;
    return Seq_FrameAt(&image->sequence, projectFrame);
}

void RotoImage_Placement(const RotoImage* i, const EvalRequest* request, double* ox, double* oy, double* sx, double* sy,
                         double* opacity, double* blur) {
    if (!i) return;
    const NodeHeader* camera = i->camera ? &i->camera->full.head.header : nullptr;
    auto read = [&](int32_t channel, double stored, double* out) {
        if (!out) return;
        *out = stored;
        if (channel && camera) Elem_GetChannelValue(camera, channel, request, 4, out);
    };
    read(i->offsetXChannel, i->offsetX, ox);
    read(i->offsetYChannel, i->offsetY, oy);
    read(i->scaleXChannel, i->scaleX, sx);
    read(i->scaleYChannel, i->scaleY, sy);
    read(i->opacityChannel, i->opacity, opacity);
    read(i->blurChannel, i->blur, blur);
}

void RotoImage_PlaceInView(const RotoImage* image, const EvalRequest* request, const FWRect& view, FWRect& out) {
    if (!image) return;
    double ox = 0, oy = 0, sx = 1, sy = 1;
    RotoImage_Placement(image, request, &ox, &oy, &sx, &sy);
    sx = std::fabs(sx), sy = std::fabs(sy);
    const double w = double(view.right) - view.left, h = double(view.bottom) - view.top;
    const double cx = view.left + w / 2, cy = view.top + h / 2;
    out.left = int16_t(std::floor(cx - (w / 2) * sx + w * ox));
    out.right = int16_t(std::floor(cx + (w / 2) * sx + w * ox));
    out.top = int16_t(std::floor(cy - (h / 2) * sy + h * oy));
    out.bottom = int16_t(std::floor(cy + (h / 2) * sy + h * oy));
}

void RotoImage_RenderMapping(const RotoImage* image, const EvalRequest* request, const float frameSize[2],
                             const float* regionSize, const float* regionOrigin, float offset[2], float scale[2]) {
    if (!image) return;
    const double W = frameSize[0], H = frameSize[1];
    FWRect crop = image->crop;
    ImageRef_OrderCrop(&crop);   // crossed edges count by their distance
    double cw = double(crop.right) - crop.left, ch = double(crop.bottom) - crop.top;
    if (cw == 0) cw = 1.0;
    if (ch == 0) ch = 1.0;
    double ox = 0, oy = 0, scX = 1, scY = 1;
    RotoImage_Placement(image, request, &ox, &oy, &scX, &scY);
    const double sx = scX * (W / cw), sy = scY * (-H / ch);
    // A zero scale has no inverse: the written scale is then a huge number and the offsets stay finite.
    double x = sx != 0 ? -(W - cw * sx) / (2 * sx) - ox * W / sx : 0.0;
    double y = sy != 0 ? -(H - ch * sy) / (2 * sy) - oy * H / sy : 0.0;
    if (regionSize && regionOrigin) {
        if (sx != 0) x += ((W - regionSize[0]) * 0.5 - regionOrigin[0]) / sx;
        if (sy != 0) y += ((H - regionSize[1]) * 0.5 - regionOrigin[1]) / sy;
    }
    offset[0] = float(x), offset[1] = float(y);
    // The largest float, not infinity: the control file holds finite numbers only.
    scale[0] = sx == 0 ? std::numeric_limits<float>::max() : float(1.0 / sx);
    scale[1] = sy == 0 ? std::numeric_limits<float>::max() : float(1.0 / sy);
}

// ---- Undo ---------------------------------------------------------------------------------------------------

namespace {

void XferFile(UndoStream& s, FS_Path* path, int16_t mode) {
    std::vector<std::string> names;
    uint32_t type = 0;
    if (mode == kXferWrite && path) {
        for (uint32_t k = 0; k < path->GetNumNames(); ++k) names.emplace_back(path->GetName(k).GetText(), path->GetName(k).GetLength());
        type = path->GetFileType();
    }
    Xfer_Path(s, path ? &names : nullptr, mode);
    Xfer_UInt32(s, &type, mode);
    if (mode == kXferRead && path) {
        path->Clear();
        for (const std::string& n : names) path->AppendCName(n.c_str());
        path->SetFileType(type);
    }
}

void XferRect(UndoStream& s, FWRect* r, int16_t m) {
    int16_t edges[4] = {r->top, r->left, r->bottom, r->right};
    Xfer_Rect(s, edges, m);
    if (m == kXferRead) r->top = edges[0], r->left = edges[1], r->bottom = edges[2], r->right = edges[3];
}

void XferImage(UndoStream& s, RotoImage* i, int16_t m) {
    Xfer_Int32(s, &i->type, m);
    Xfer_UInt8(s, &i->active, m);
    Xfer_Int32(s, &i->flags, m);
    XferFile(s, &i->file, m);
    Xfer_UInt8(s, &i->viewFlag, m);
    Xfer_Int16(s, &i->mode, m);
    Xfer_Int32(s, &i->wrap, m);
    XferRect(s, &i->crop, m);
    XferRect(s, &i->bounds, m);
    Xfer_Double(s, &i->blur, m);
    Xfer_Double(s, &i->opacity, m);
    Xfer_Int32(s, &i->samples, m);
    Xfer_Int32(s, &i->sequence.start, m);
    Xfer_Int32(s, &i->sequence.length, m);
    Xfer_Int32(s, &i->sequence.count, m);
    Xfer_Double(s, &i->sequence.rate, m);
    Xfer_Int32(s, &i->sequence.mode, m);
    Xfer_Double(s, &i->offsetX, m);
    Xfer_Double(s, &i->offsetY, m);
    Xfer_Double(s, &i->scaleX, m);
    Xfer_Double(s, &i->scaleY, m);
    for (int32_t* id : {&i->folderChannel, &i->offsetXChannel, &i->offsetYChannel, &i->scaleXChannel, &i->scaleYChannel,
                        &i->opacityChannel, &i->blurChannel})
        Xfer_Int32(s, id, m);
}

}  // namespace

void Camera_XferFields(UndoStream& s, NodeHeader* camera, int16_t mode) {
    CameraElementRecord* c = Camera_AsRecord(camera);
    CameraElementRecord scratch{};
    if (!c) {
        if (mode == kXferWrite) return;
        mode = kXferSkip;
    }
    CameraElementRecord* t = c ? c : &scratch;
    Xfer_Int32(s, &t->cameraFlags, mode);
    Xfer_Int32(s, &t->mapTargetMode, mode);
    Xfer_ElementId(s, &t->mapTarget, mode == kXferSkip ? int16_t(kXferSkip) : mode);
    Xfer_UInt8(s, &t->renderImages, mode);
    Xfer_Int16(s, &t->viewFormat, mode);
    Xfer_Double(s, &t->jitter, mode);
    Xfer_UInt8(s, &t->stereoEnabled, mode);
    Xfer_Int16(s, &t->stereoEyes, mode);
    Xfer_Int16(s, &t->stereoConvergeOnTarget, mode);
    Xfer_UInt8(s, &t->dofEnabled, mode);
    Xfer_Int16(s, &t->dofFocusOnTarget, mode);
    Xfer_UInt8(s, &t->shutter, mode);
    Xfer_Bytes(s, t->iconColor, 4, mode);
    int32_t count = 0;
    if (mode == kXferWrite)
        for (RotoImage* i = c->imageList; i; i = NextImage(i)) ++count;
    // The count is read even when skipping, so the images after it are passed over too.
    Xfer_Int32(s, &count, mode == kXferSkip ? int16_t(kXferRead) : mode);
    if (mode != kXferWrite) Undo_CheckCount(s, count, 4);
    if (mode == kXferWrite) {
        for (RotoImage* i = c->imageList; i; i = NextImage(i)) XferImage(s, i, mode);
        return;
    }
    if (mode == kXferRead) RotoImage_FreeList(&c->imageList);
    RotoImage* last = nullptr;
    for (int32_t k = 0; k < count; ++k) {
        RotoImage* image = RotoImage_Create(c, 0);
        try {
            XferImage(s, image, mode == kXferRead ? int16_t(kXferRead) : int16_t(kXferSkip));
        } catch (...) {
            RotoImage_Free(&image);
            throw;
        }
        if (mode != kXferRead) {
            RotoImage_Free(&image);
            continue;
        }
        // Kept in the recorded order, which already holds the foreground-first rule.
        if (!last) c->imageList = image;
        else Node_InsertAfter(&last->header, &image->header);
        last = image;
    }
}

CameraIconSettings& Camera_IconSettings() {
    static CameraIconSettings settings;
    return settings;
}
