// The IK handle element's record and its accessors.
#include "animator/scene/IKHandleRecord.h"

#include <algorithm>
#include <cstring>

#include "animator/scene/ElementKinds.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/TimeIntervals.h"

namespace {

float gDisplay[4] = {1.0f, 1.0f, 1.0f, 0.0f};

NodeHeader* CreateHandle(const char* name) {
    auto* h = new IKHandleRecord{};
    AttachmentMap_Construct(&h->full.head.hierarchy.attachments);
    Elem_InitFull(&h->full, kKindIKHandle);
    h->full.rotationOrder = 5;
    h->firstBuild = true;
    h->enabled = h->enabled2 = true;
    if (name) {
        const size_t n = std::min<size_t>(std::strlen(name), 31);
        h->full.head.name[0] = uint8_t(n);
        std::memcpy(h->full.head.name + 1, name, n);
    }
    return &h->full.head.header;
}

void FreeHandle(NodeHeader* e) {
    IKHandleRecord* h = IKHandle_AsRecord(e);
    if (!h) return;
    Elem_FreeLists(e);
    Ivl_FreeList(&h->full.savedAttachList);
    Ivl_FreeList(&h->full.savedLookAtList);
    Ivl_FreeList(&h->full.savedAutoRollList);
    delete h->full.savedTransform;
    AttachmentMap_Free(&h->full.head.hierarchy.attachments);
    delete h;
}

void CopyHandle(const NodeHeader* source, NodeHeader* target) {
    const IKHandleRecord* s = IKHandle_AsRecord(source);
    IKHandleRecord* d = IKHandle_AsRecord(target);
    if (!s || !d || s == d) return;
    Elem_CopyCommon(source, target);
    d->startElement = s->startElement;
    d->endElement = s->endElement;
    d->solverType = s->solverType;
    d->bones = s->bones;
    d->bonesPresent = s->bonesPresent;
    d->optionWord = s->optionWord;
    d->chainBuilt = false;
}

NodeHeader* StartOf(const NodeHeader* handle) {
    const IKHandleRecord* h = IKHandle_AsRecord(handle);
    return h ? h->startElement : nullptr;
}

void ClearEnabled(NodeHeader* handle) {
    if (IKHandleRecord* h = IKHandle_AsRecord(handle)) h->enabled2 = false;
}

}  // namespace

void IKHandle_RegisterRecordKind() {
    ElementKindFunctions f = Elem_GetKindFunctions(kKindIKHandle);
    f.create = CreateHandle;
    f.free = FreeHandle;
    f.copy = CopyHandle;
    f.ikStartElement = StartOf;
    f.ikClearEnabled = ClearEnabled;
    Elem_RegisterKindFunctions(kKindIKHandle, f);
}

IKHandleRecord* IKHandle_AsRecord(NodeHeader* element) {
    if (!element || Node_GetKind(element) != kKindIKHandle || Node_GetCategory(element) != kCategoryFull) return nullptr;
    if (Elem_GetKindFunctions(kKindIKHandle).free != FreeHandle) return nullptr;
    return reinterpret_cast<IKHandleRecord*>(element);
}

const IKHandleRecord* IKHandle_AsRecord(const NodeHeader* element) {
    return IKHandle_AsRecord(const_cast<NodeHeader*>(element));
}

NodeHeader* IKHandle_GetEndElement(const NodeHeader* handle) {
    const IKHandleRecord* h = IKHandle_AsRecord(handle);
    return h ? h->endElement : nullptr;
}

void IKHandle_SetEndElement(NodeHeader* handle, NodeHeader* element) {
    if (IKHandleRecord* h = IKHandle_AsRecord(handle)) {
        h->endElement = element;
        h->chainBuilt = false;
    }
}

void IKHandle_SetStartElement(NodeHeader* handle, NodeHeader* element) {
    if (IKHandleRecord* h = IKHandle_AsRecord(handle)) {
        h->startElement = element;
        h->chainBuilt = false;
    }
}

void IKHandle_SetStoredEnd(NodeHeader* handle, int32_t kind, int32_t position) {
    if (IKHandleRecord* h = IKHandle_AsRecord(handle)) {
        h->storedEndKind = kind;
        h->storedEndPosition = position;
        h->chainBuilt = false;
    }
}

void IKHandle_SetStoredStart(NodeHeader* handle, int32_t kind, int32_t position) {
    if (IKHandleRecord* h = IKHandle_AsRecord(handle)) {
        h->storedStartKind = kind;
        h->storedStartPosition = position;
        h->chainBuilt = false;
    }
}

int32_t IKHandle_GetSolverType(const NodeHeader* handle) {
    const IKHandleRecord* h = IKHandle_AsRecord(handle);
    return h ? h->solverType : 0;
}

void IKHandle_SetSolverType(NodeHeader* handle, int32_t type) {
    IKHandleRecord* h = IKHandle_AsRecord(handle);
    if (!h || h->solverType == type) return;
    h->solverType = type;
    h->chainBuilt = false;
}

void IKHandle_GetDisplaySettings(float& a, float& b, float& c, float& d) {
    a = gDisplay[0];
    b = gDisplay[1];
    c = gDisplay[2];
    d = gDisplay[3];
}

void IKHandle_SetDisplaySettings(float a, float b, float c, float d) {
    gDisplay[0] = a;
    gDisplay[1] = b;
    gDisplay[2] = c;
    gDisplay[3] = d;
}
