// The light record, its sub-records and their undo fields.
#include "animator/scene/LightRecord.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "animator/scene/ElementAccess.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/UndoSettingsRecords.h"
#include "animator/scene/UndoSnapshots.h"

// ---- Image reference ------------------------------------------------------------------------------------

ImageRef& ImageRef::operator=(const ImageRef& o) {
    if (this == &o) return *this;
    enabled = o.enabled;
    file = o.file;
    flags = o.flags;
    wrap = o.wrap;
    crop = o.crop;
    bounds = o.bounds;
    blur = o.blur;
    sampling = o.sampling;
    sequence = o.sequence;
    return *this;
}

void ImageRef::Reset() {
    enabled = 0;
    file.Clear();
    flags = 0;
    wrap = 0x00010001;
    crop = FWRect{};
    bounds = FWRect{};
    blur = 1.0;
    sampling = 5;
    Seq_InitSettings(&sequence);
}

void ImageRef_Init(ImageRef* ref) {
    if (ref) ref->Reset();
}

void ImageRef_CopySettings(const ImageRef* s, ImageRef* d) {
    if (!s || !d || s == d) return;
    const uint8_t enabled = d->enabled;
    *d = *s;
    d->enabled = enabled;
}

int32_t ImageRef_ImageFrameAt(const ImageRef* ref, double frame) {
    if (!ref) return 1;
    return Seq_FrameAt(&ref->sequence, frame);
}

void ImageRef_OrderCrop(FWRect* crop) {
    if (!crop) return;
    if (crop->left > crop->right) std::swap(crop->left, crop->right);
    if (crop->top > crop->bottom) std::swap(crop->top, crop->bottom);
}

// ---- Shadow settings --------------------------------------------------------------------------------------

void LightShadow_Init(LightShadowSettings* s, int16_t kind) {
    if (!s) return;
    s->method = kind;
    if (kind == 0) {
        s->optionWord0 = s->secondWord0 = 0;
        s->shadowFile.Clear();
    } else if (kind == 1) {
        s->optionWord1 = s->secondWord1 = 0;
        s->count = 12;
    }
}

void LightShadow_SetKind(LightShadowSettings* s, int16_t kind) { LightShadow_Init(s, kind); }

// ---- Set list --------------------------------------------------------------------------------------------

namespace {
bool (*gContains)(const NodeHeader*, const NodeHeader*) = nullptr;
NodeHeader* (*gFindSet)(int32_t) = nullptr;

bool InRange(const LightSetList* l, int32_t i) { return l && i >= 1 && i <= int32_t(l->entries.size()); }
void UpdateNotEmpty(LightSetList* l) { l->notEmpty = l->entries.empty() ? 0 : 1; }
}  // namespace

void LightSetList_SetMembershipTest(bool (*contains)(const NodeHeader*, const NodeHeader*)) { gContains = contains; }
bool LightSetList_SetHolds(const NodeHeader* set, const NodeHeader* element) {
    return set && gContains && gContains(set, element);
}
void LightSetList_SetFinder(NodeHeader* (*findSet)(int32_t)) { gFindSet = findSet; }

void LightSetList_Init(LightSetList* l) {
    if (!l) return;
    l->entries.clear();
    l->mode = 0;
    l->notEmpty = 0;
}

void LightSetList_Copy(const LightSetList* s, LightSetList* d) {
    if (!s || !d || s == d) return;
    d->entries = s->entries;
    d->mode = s->mode;
    d->notEmpty = s->notEmpty;
}

void LightSetList_CopyEntries(const LightSetList* s, LightSetList* d) {
    if (!s || !d || s == d) return;
    d->entries = s->entries;
}

void LightSetList_AssignEntries(LightSetList* d, const LightSetList* s) {
    if (!d) return;
    if (s && s != d) d->entries = s->entries;
    UpdateNotEmpty(d);
}

int16_t LightSetList_GetMode(const LightSetList* l) { return l ? int16_t(l->mode & 0xffff) : 1; }
void LightSetList_SetMode(LightSetList* l, int16_t mode) {
    if (l) l->mode = (l->mode & 0xffff0000u) | uint16_t(mode);
}
uint8_t LightSetList_IsActive(const LightSetList* l) { return l ? l->notEmpty : 0; }
int32_t LightSetList_Count(const LightSetList* l) { return l ? int32_t(l->entries.size()) : 0; }

LightSetList* LightSetList_Clear(LightSetList* l) {
    if (!l) return l;
    l->entries.clear();
    l->notEmpty = 0;
    return l;
}

NodeHeader* LightSetList_GetSet(const LightSetList* l, int32_t i) { return InRange(l, i) ? l->entries[i - 1].set : nullptr; }
void LightSetList_SetSet(LightSetList* l, int32_t i, NodeHeader* set) {
    if (InRange(l, i)) l->entries[i - 1].set = set;
}
uint32_t LightSetList_GetFlags(const LightSetList* l, int32_t i) { return InRange(l, i) ? l->entries[i - 1].flags : 0; }
void LightSetList_SetFlags(LightSetList* l, int32_t i, uint32_t flags) {
    if (InRange(l, i)) l->entries[i - 1].flags = flags;
}

int32_t LightSetList_Add(LightSetList* l, NodeHeader* set) {
    if (!l) return 0;
    for (const LightSetEntry& e : l->entries)
        if (e.set == set) return 0;
    l->entries.push_back(LightSetEntry{1, set});
    UpdateNotEmpty(l);
    return int32_t(l->entries.size());
}

bool LightSetList_Remove(LightSetList* l, const NodeHeader* set) {
    if (!l) return false;
    for (auto it = l->entries.begin(); it != l->entries.end(); ++it)
        if (it->set == set) {
            l->entries.erase(it);
            UpdateNotEmpty(l);
            return true;
        }
    return false;
}

bool LightSetList_RemoveAt(LightSetList* l, int32_t i) {
    if (!InRange(l, i)) return false;
    l->entries.erase(l->entries.begin() + (i - 1));
    UpdateNotEmpty(l);
    return true;
}

bool LightSetList_RemoveMarked(LightSetList* l) {
    if (!l) return false;
    const size_t before = l->entries.size();
    std::erase_if(l->entries, [](const LightSetEntry& e) { return (e.flags & 0x80000000u) != 0; });
    if (l->entries.size() == before) return false;
    UpdateNotEmpty(l);
    return true;
}

bool LightSetList_LightsElement(const LightSetList* l, const NodeHeader* element) {
    if (!l || !l->notEmpty) return true;
    bool member = false;
    for (const LightSetEntry& e : l->entries)
        if ((e.flags & 1) && e.set && gContains && gContains(e.set, element)) {
            member = true;
            break;
        }
    if (l->mode == 0) return !member;
    if (l->mode == 1) return member;
    return true;
}

// ---- The record ----------------------------------------------------------------------------------------

namespace {

using OptionMember = uint8_t LightElementRecord::*;
struct OptionSlot {
    OptionMember member;
    int32_t undoId;
};
constexpr OptionSlot kOptions[kLightOptionCount] = {
    {&LightElementRecord::falloffOn, 50},         {&LightElementRecord::effectBOn, 22},
    {&LightElementRecord::effectBShadows, 36},    {&LightElementRecord::effectBOption, 43},
    {&LightElementRecord::effectBPair, 49},       {&LightElementRecord::effectAOn, 21},
    {&LightElementRecord::effectAShadows, 35},    {&LightElementRecord::effectAOption, 42},
    {&LightElementRecord::effectAPair, 48},       {&LightElementRecord::castsShadows, 23},
    {&LightElementRecord::specularOn, 31},        {&LightElementRecord::diffuseOn, 39},
    {&LightElementRecord::renderByteA, 32},       {&LightElementRecord::renderByteB, 33},
    {&LightElementRecord::renderByteC, 34},       {&LightElementRecord::showFalloff, 24},
    {&LightElementRecord::showFlareDistance, 44}, {&LightElementRecord::showChannel2260, 45},
    {&LightElementRecord::showCone, 25},          {&LightElementRecord::showEffectADistances, 26},
    {&LightElementRecord::showEffectBDistances, 27}, {&LightElementRecord::showFlareInPreview, 28},
    {&LightElementRecord::showSphere, 29},        {&LightElementRecord::relativeConeEdge, 41},
};

constexpr uint8_t kOptionDefaults[kLightOptionCount] = {1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1,
                                                         0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0};

}  // namespace

LightElementRecord* Light_AsRecord(NodeHeader* element) {
    if (Node_GetKind(element) != kKindLight || Node_GetCategory(element) != kCategoryFull) return nullptr;
    return reinterpret_cast<LightElementRecord*>(element);
}
const LightElementRecord* Light_AsRecord(const NodeHeader* element) {
    return Light_AsRecord(const_cast<NodeHeader*>(element));
}

uint8_t* Light_OptionByte(LightElementRecord* light, int32_t n) {
    if (!light || n < 0 || n >= kLightOptionCount) return nullptr;
    return &(light->*kOptions[n].member);
}

int32_t Light_OptionFieldId(int32_t n) { return n >= 0 && n < kLightOptionCount ? kOptions[n].undoId : 0; }

void Light_SetFieldDefaults(LightElementRecord* l) {
    if (!l) return;
    l->lightType = 3;
    LightShadow_Init(&l->shadow, 1);   // method 1's values start at its reset values
    LightShadow_Init(&l->shadow, 0);
    l->image.Reset();
    l->linkSource = nullptr;
    l->linkMask = -1;
    l->imageState[0] = 0, l->imageState[1] = 1, l->imageState[2] = 0;
    l->currentImage = nullptr;
    LightSetList_Init(&l->setList);
    for (int32_t n = 0; n < kLightOptionCount; ++n) *Light_OptionByte(l, n) = kOptionDefaults[n];
    l->smokeA = l->smokeB = nullptr;
    l->flare = nullptr;
    l->flareOptions = 0;
    l->renderIndex = 0;
    l->flareRenderRef = 0;
}

LightElementRecord* Light_NewRecord() {
    auto* l = new LightElementRecord{};
    AttachmentMap_Construct(&l->full.head.hierarchy.attachments);
    Elem_InitFull(&l->full, kKindLight);
    Light_SetFieldDefaults(l);
    return l;
}

void Light_FreeRecord(NodeHeader* element) {
    LightElementRecord* l = Light_AsRecord(element);
    if (!l) return;
    Elem_FreeLists(element);
    ElementRecord& f = l->full;
    Ivl_FreeList(&f.savedAttachList);
    Ivl_FreeList(&f.savedLookAtList);
    Ivl_FreeList(&f.savedAutoRollList);
    delete f.savedTransform;
    AttachmentMap_Free(&f.head.hierarchy.attachments);
    delete l;
}

void Light_CopyFields(const LightElementRecord* s, LightElementRecord* d) {
    if (!s || !d || s == d) return;
    d->flareOptions = s->flareOptions;
    d->linkSource = s->linkSource;
    d->linkMask = s->linkMask;
    for (int32_t n = 0; n < kLightOptionCount; ++n) d->*kOptions[n].member = s->*kOptions[n].member;
    d->shadow = s->shadow;
    d->image = s->image;
    d->smokeA = s->smokeA;
    d->smokeB = s->smokeB;
    LightSetList_Copy(&s->setList, &d->setList);
}

namespace {

NodeHeader* CreatePlain(const char* name) {
    LightElementRecord* l = Light_NewRecord();
    if (name) Elem_SetName(&l->full.head.header, FWStr<255>(name));
    return &l->full.head.header;
}

void CopyPlain(const NodeHeader* source, NodeHeader* target) {
    const LightElementRecord* s = Light_AsRecord(source);
    LightElementRecord* d = Light_AsRecord(target);
    if (!s || !d) return;
    Elem_FreeLists(target);
    Elem_CopyCommon(source, target);
    Light_CopyFields(s, d);
    d->lightType = s->lightType;
}

constexpr uint32_t Bit(int n) { return 1u << n; }

std::vector<uint8_t> SetListBytes(const LightSetList& list) {
    std::vector<int32_t> words{int32_t(list.entries.size())};
    for (const LightSetEntry& e : list.entries) {
        words.push_back(int32_t(e.flags));
        words.push_back(Node_GetId(e.set));
    }
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

void TakeSetList(FieldReplay& r, LightElementRecord* l) {
    if (r.length < 4 || (r.length - 4) % 8 != 0) {
        Field_Skip(r);
        return;
    }
    int32_t count = 0;
    Xfer_Int32(r.stream, &count, kXferRead);
    if (count != (r.length - 4) / 8) {
        r.stream.Skip(r.length - 4);
        return;
    }
    LightSetList_Clear(&l->setList);
    for (int32_t k = 0; k < count; ++k) {
        int32_t flags = 0, id = 0;
        Xfer_Int32(r.stream, &flags, kXferRead);
        Xfer_Int32(r.stream, &id, kXferRead);
        // A set deleted since the record was written is left out.
        if (NodeHeader* set = gFindSet && id ? gFindSet(id) : nullptr)
            l->setList.entries.push_back(LightSetEntry{uint32_t(flags), set});
    }
    UpdateNotEmpty(&l->setList);
    r.bits |= Bit(4);
}

void LightFieldHandler(FieldReplay& r) {
    if (Undo_ReplayCommonField(r)) return;
    LightElementRecord* l = Light_AsRecord(r.record);
    if (!l) {
        Field_Skip(r);
        return;
    }
    const UndoChangeBits redraw = Bit(22) | Bit(23) | Bit(24);
    for (int32_t n = 0; n < kLightOptionCount; ++n)
        if (kOptions[n].undoId == r.field) {
            if (Field_Take(r, Light_OptionByte(l, n), 1)) r.bits |= redraw;
            return;
        }
    switch (r.field) {
    case kFieldLightType: {
        // The render record takes the type back at its next refresh.
        int16_t type = 0;
        if (Field_Take(r, &type, 2)) {
            l->lightType = type;
            r.bits |= redraw;
        }
        return;
    }
    case kFieldLightFlareOptions:
        if (Field_Take(r, &l->flareOptions, 4)) r.bits |= redraw;
        return;
    case kFieldLightLinkMask:
        if (Field_Take(r, &l->linkMask, 4)) r.bits |= redraw;
        return;
    case kFieldLightListMode: {
        int16_t mode = 0;
        if (Field_Take(r, &mode, 2)) LightSetList_SetMode(&l->setList, mode);
        return;
    }
    case kFieldLightSetList: TakeSetList(r, l); return;
    case kFieldLightSequence: {
        if (r.length != 32) break;
        SequenceSettings& q = l->image.sequence;
        int32_t pad = 0;
        Xfer_Int32(r.stream, &q.start, kXferRead);
        Xfer_Int32(r.stream, &q.length, kXferRead);
        Xfer_Int32(r.stream, &q.count, kXferRead);
        Xfer_Int32(r.stream, &pad, kXferRead);
        Xfer_Double(r.stream, &q.rate, kXferRead);
        Xfer_Int32(r.stream, &q.mode, kXferRead);
        Xfer_Int32(r.stream, &pad, kXferRead);
        return;
    }
    case kFieldLightSource:
    case kFieldLightSmoke1:
    case kFieldLightSmoke2: {
        int32_t id = 0;
        if (!Field_Take(r, &id, 4)) return;
        NodeHeader* e = id ? Scene_FindById(id) : nullptr;
        (r.field == kFieldLightSource ? l->linkSource : r.field == kFieldLightSmoke1 ? l->smokeA : l->smokeB) = e;
        r.bits |= redraw;
        return;
    }
    case kFieldLightShadowMethod:
        if (Field_Take(r, &l->shadow.method, 2)) r.bits |= redraw;
        return;
    case kFieldLightShadowWord:
        Field_Take(r, l->shadow.method == 1 ? &l->shadow.optionWord1 : &l->shadow.optionWord0, 4);
        return;
    case kFieldLightShadowSecond:
        Field_Take(r, l->shadow.method == 1 ? &l->shadow.secondWord1 : &l->shadow.secondWord0, 4);
        return;
    case kFieldLightShadowCount: Field_Take(r, &l->shadow.count, 4); return;
    default: break;
    }
    Field_Skip(r);
}

}  // namespace

void Light_RecordSetList(NodeHeader* light) {
    const LightElementRecord* l = Light_AsRecord(light);
    if (!l) return;
    const std::vector<uint8_t> bytes = SetListBytes(l->setList);
    Undo_RecordElementField(light, kFieldLightSetList, int32_t(bytes.size()), bytes.data());
}

void Light_RegisterRecordKind() {
    ElementKindFunctions functions{};
    functions.create = CreatePlain;
    functions.free = Light_FreeRecord;
    functions.copy = CopyPlain;
    Elem_RegisterKindFunctions(kKindLight, functions);
    Undo_RegisterFieldHandler(kKindLight, LightFieldHandler);
}

// ---- Snapshot fields ------------------------------------------------------------------------------------------

namespace {

void XferFile(UndoStream& s, FS_Path* path, int16_t mode) {
    std::vector<std::string> names;
    uint32_t type = 0;
    if (mode == kXferWrite)
        for (uint32_t k = 0; k < path->GetNumNames(); ++k)
            names.emplace_back(path->GetName(k).GetText(), path->GetName(k).GetLength()), type = path->GetFileType();
    Xfer_Path(s, &names, mode);
    Xfer_UInt32(s, &type, mode);
    if (mode == kXferRead) {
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

}  // namespace

void Light_XferFields(UndoStream& s, NodeHeader* light, int16_t mode) {
    LightElementRecord* l = Light_AsRecord(light);
    LightElementRecord scratch{};
    if (!l) {
        if (mode == kXferWrite) return;
        mode = kXferSkip;
    }
    LightElementRecord* t = l ? l : &scratch;
    Xfer_Int16(s, &t->lightType, mode);
    Xfer_Int16(s, &t->shadow.method, mode);
    Xfer_Int32(s, &t->shadow.optionWord0, mode);
    Xfer_Int32(s, &t->shadow.secondWord0, mode);
    XferFile(s, &t->shadow.shadowFile, mode);
    Xfer_Int32(s, &t->shadow.optionWord1, mode);
    Xfer_Int32(s, &t->shadow.secondWord1, mode);
    Xfer_Int32(s, &t->shadow.count, mode);
    ImageRef& i = t->image;
    Xfer_UInt8(s, &i.enabled, mode);
    XferFile(s, &i.file, mode);
    Xfer_Int32(s, &i.flags, mode);
    Xfer_Int32(s, &i.wrap, mode);
    XferRect(s, &i.crop, mode);
    XferRect(s, &i.bounds, mode);
    Xfer_Double(s, &i.blur, mode);
    Xfer_Int32(s, &i.sampling, mode);
    Xfer_Int32(s, &i.sequence.start, mode);
    Xfer_Int32(s, &i.sequence.length, mode);
    Xfer_Int32(s, &i.sequence.count, mode);
    Xfer_Double(s, &i.sequence.rate, mode);
    Xfer_Int32(s, &i.sequence.mode, mode);
    Xfer_ElementId(s, &t->linkSource, mode);
    Xfer_Int32(s, &t->linkMask, mode);
    for (int32_t n = 0; n < kLightOptionCount; ++n) Xfer_UInt8(s, Light_OptionByte(t, n), mode);
    Xfer_ElementId(s, &t->smokeA, mode);
    Xfer_ElementId(s, &t->smokeB, mode);
    Xfer_Int32(s, &t->flareOptions, mode);
    // The set list by serial ids.
    uint32_t listMode = t->setList.mode;
    Xfer_UInt32(s, &listMode, mode);
    int32_t count = int32_t(t->setList.entries.size());
    // The count is read even when skipping, so the entries after it are passed over too.
    Xfer_Int32(s, &count, mode == kXferSkip ? int16_t(kXferRead) : mode);
    if (mode == kXferSkip) Undo_CheckCount(s, count, 8);
    if (mode == kXferRead) {
        Undo_CheckCount(s, count, 8);
        LightSetList_Init(&t->setList);
        t->setList.mode = listMode;
    }
    for (int32_t k = 0; k < count; ++k) {
        int32_t flags = 0, id = 0;
        if (mode == kXferWrite) {
            flags = int32_t(t->setList.entries[size_t(k)].flags);
            id = Node_GetId(t->setList.entries[size_t(k)].set);
        }
        Xfer_Int32(s, &flags, mode);
        Xfer_Int32(s, &id, mode);
        if (mode == kXferRead)
            if (NodeHeader* set = gFindSet && id ? gFindSet(id) : nullptr)
                t->setList.entries.push_back(LightSetEntry{uint32_t(flags), set});
    }
    if (mode == kXferRead) UpdateNotEmpty(&t->setList);
}

LightIconSettings& Light_IconSettings() {
    static LightIconSettings settings;
    return settings;
}
