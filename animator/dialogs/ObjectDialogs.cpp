// The registry of object dialog modules, the broadcasts of notifications 9 to 16 and the kind slots.
//
// Sections: the registry; the broadcasts by code; following an element; the slots.
#include "animator/dialogs/ObjectDialogs.h"

#include <vector>
#include <map>

#include "animator/dialogs/OVDialog.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/Notifications.h"
#include "util/CountedStrings.h"
#include "util/StringLists.h"

namespace {

enum DialogId : int32_t {
    kOffsetKey = 200,
    kModAxis = 202,
    kCamera = 400,
    kLight = 401,
    kGroup = 402,
    kLink = 403,
    kTexture = 404,
    kSound = 405,
    kEffector = 406,
    kSmoke = 407,
    kRender = 408,
    kWorld = 409,
    kMaterial = 410,
    kKeyChannel = 411,
    kSelectionSet = 412,
    kMorph = 413,
    kModel = 414,
    kIKHandle = 415,
    kDeform = 8100,
};

std::map<int32_t, ObjDlgModule>& Modules() {
    static std::map<int32_t, ObjDlgModule> modules;
    return modules;
}

const ObjDlgModule* M(int32_t id) { return ObjDlg_FindModule(id); }
bool Shown(int32_t id) { return OVDialog::IsShownById(id); }

void Refresh(int32_t id) {
    if (const ObjDlgModule* m = M(id); m && m->refreshDialog) m->refreshDialog();
}
void Retitle(int32_t id) {
    if (const ObjDlgModule* m = M(id); m && m->updateDialogTitle) m->updateDialogTitle();
}
void Preview(int32_t id, bool force) {
    if (const ObjDlgModule* m = M(id); m && m->redrawDialogPreview) m->redrawDialogPreview(force);
}
bool IsElement(int32_t id, const NodeHeader* e) {
    const ObjDlgModule* m = M(id);
    return m && m->isDialogElement && m->isDialogElement(e);
}
void SetElement(int32_t id, NodeHeader* e) {
    if (const ObjDlgModule* m = M(id); m && m->setDialogElement) m->setDialogElement(e);
}
void Rebuild(int32_t id) {
    if (const ObjDlgModule* m = M(id); m && m->markForRebuild) m->markForRebuild();
}
void TitleAndRefreshIfShown(int32_t id) {
    if (!Shown(id)) return;
    Retitle(id);
    Refresh(id);
}

// ---- Following an element: the ways a dialog takes it ---------------------------------------------

// (A) the link and material dialogs.
void FollowA(int32_t id, NodeHeader* e) {
    const ObjDlgModule* m = M(id);
    if (!m) return;
    if (IsElement(id, e)) {
        TitleAndRefreshIfShown(id);
        return;
    }
    SetElement(id, m->followTarget ? m->followTarget(e) : e);
    if (!Shown(id)) return;
    Retitle(id);
    Refresh(id);
    Preview(id, id == kLink);
}

// (B) the kind's own dialog; (E) the texture dialog with a texture map works the same way.
void FollowB(int32_t id, NodeHeader* e) {
    if (!M(id)) return;
    if (!IsElement(id, e)) SetElement(id, e);
    TitleAndRefreshIfShown(id);
}

// (C) the texture dialog follows the owner of its maps: nothing when e already is the owner.
void FollowC(int32_t id, NodeHeader* e) {
    if (!M(id) || IsElement(id, e)) return;
    SetElement(id, e);
    TitleAndRefreshIfShown(id);
}

// (D) the deformer dialog rebuilds for a new element.
void FollowD(int32_t id, NodeHeader* e) {
    if (!M(id)) return;
    if (IsElement(id, e)) {
        TitleAndRefreshIfShown(id);
        return;
    }
    SetElement(id, e);
    if (!Shown(id)) return;
    Retitle(id);
    Rebuild(id);
    Refresh(id);
}

}  // namespace

// ---- Registry -------------------------------------------------------------------------------------

void ObjDlg_RegisterModule(const ObjDlgModule& module) { Modules()[module.dialogId] = module; }
void ObjDlg_UnregisterModule(int32_t dialogId) { Modules().erase(dialogId); }
void ObjDlg_ClearModules() { Modules().clear(); }

const ObjDlgModule* ObjDlg_FindModule(int32_t dialogId) {
    auto it = Modules().find(dialogId);
    return it == Modules().end() ? nullptr : &it->second;
}

// ---- Broadcasts -----------------------------------------------------------------------------------

void ObjDlg_ShowForElement(NodeHeader* element) {
    int32_t id = 0;
    switch (Node_GetKind(element)) {
    case kKindCamera: id = kCamera; break;
    case kKindModel: id = kModel; break;
    case kKindLight: id = kLight; break;
    case kKindGroup: id = kGroup; break;
    case kKindEffector: id = kEffector; break;
    case kKindSmoke: id = kSmoke; break;
    case kKindWorld: id = kWorld; break;
    case kKindMaterial: id = kMaterial; break;
    case kKindIKHandle: id = kIKHandle; break;
    default: return;
    }
    if (const ObjDlgModule* m = M(id); m && m->showDialog) m->showDialog(element);
}

void ObjDlg_RefreshDialog(int32_t dialogId) {
    if (dialogId == kSelectionSet) {
        Refresh(kSelectionSet);   // shown or not
        return;
    }
    const bool listed = dialogId == kOffsetKey || dialogId == kDeform || (dialogId >= kCamera && dialogId <= kIKHandle);
    if (listed && Shown(dialogId)) Refresh(dialogId);
}

void ObjDlg_RefreshLists(int32_t dialogId) {
    const ObjDlgModule* m = M(dialogId);
    if (!m || !m->refreshLists) return;
    switch (dialogId) {
    case kWorld: case kMaterial: case kKeyChannel:
        if (Shown(dialogId)) m->refreshLists();
        break;
    case kSelectionSet: case kMorph: m->refreshLists(); break;
    default: break;
    }
}

void ObjDlg_RedrawPreviews(int32_t kind) {
    std::vector<int32_t> order;
    switch (kind) {
    case kKindLight: order = {kLight}; break;
    case kKindGroup: order = {kGroup, kLink, kMorph, kTexture, kModel}; break;
    case kKindEffector: case kKindIKHandle: case kKindFurther: order = {kLink, kModel}; break;
    case kKindSmoke: order = {kLink, kSmoke, kModel}; break;
    case kKindMaterial: order = {kMaterial}; break;
    default: order = {kLink, kMorph, kGroup, kSmoke, kLight, kTexture, kMaterial, kModel}; break;
    }
    for (int32_t id : order) Preview(id, false);
}

void ObjDlg_UpdateTitles(int32_t kind) {
    std::vector<int32_t> order;
    switch (kind) {
    case kKindCamera: order = {kCamera}; break;
    case kKindModel: order = {kModel}; break;
    case kKindLight: order = {kLight}; break;
    case kKindGroup: order = {kGroup, kLink, kTexture, kDeform, kMaterial, kMorph}; break;
    case kKindEffector: order = {kEffector, kDeform, kMaterial}; break;
    case kKindSound: order = {kSound}; break;
    case kKindSmoke: order = {kSmoke}; break;
    case kKindWorld: order = {kWorld}; break;
    case kKindMaterial: order = {kMaterial}; break;
    case kKindIKHandle: case kKindFurther: return;
    default:
        order = {kCamera, kLight, kGroup, kModel, kLink, kTexture, kDeform, kSound, kWorld, kMaterial, kMorph};
        break;
    }
    for (int32_t id : order) Retitle(id);
}

void ObjDlg_FollowElement(NodeHeader* element) {
    if (!element) {
        for (int32_t id : {kCamera, kLight, kGroup, kModel, kEffector, kSmoke, kLink, kTexture, kDeform, kSound,
                           kWorld, kMaterial, kMorph, kIKHandle})
            if (Shown(id)) Refresh(id);
        return;
    }
    switch (Node_GetKind(element)) {
    case kKindCamera:
        FollowA(kLink, element);
        FollowB(kCamera, element);
        FollowC(kTexture, element);
        break;
    case kKindModel:
        FollowB(kModel, element);
        FollowB(kMorph, element);
        break;
    case kKindLight:
        FollowA(kLink, element);
        FollowB(kLight, element);
        FollowC(kTexture, element);
        break;
    case kKindGroup:
        FollowA(kLink, element);
        FollowA(kMaterial, element);
        FollowB(kGroup, element);
        FollowB(kMorph, element);
        FollowD(kDeform, element);
        FollowC(kTexture, element);
        break;
    case kKindEffector:
        FollowA(kLink, element);
        FollowB(kEffector, element);
        FollowD(kDeform, element);
        FollowC(kTexture, element);
        break;
    case kKindSound: FollowB(kSound, element); break;
    case kKindSmoke:
        FollowA(kLink, element);
        FollowB(kSmoke, element);
        break;
    case kKindTextureMap: FollowB(kTexture, element); break;
    case kKindWorld:
        FollowB(kWorld, element);
        FollowC(kTexture, element);
        break;
    case kKindMaterial:
        FollowA(kMaterial, element);
        FollowC(kTexture, element);
        break;
    case kKindIKHandle:
        FollowA(kLink, element);
        FollowB(kIKHandle, element);
        break;
    default: break;
    }
}

void ObjDlg_RedrawSetMembers(int32_t dialogId) {
    if (dialogId != kSelectionSet) return;
    if (const ObjDlgModule* m = M(kSelectionSet); m && m->redrawSetMembers) m->redrawSetMembers();
}

void ObjDlg_RedrawPreview(int32_t dialogId) {
    switch (dialogId) {
    case kLink: case kModel: Preview(dialogId, true); break;
    case kDeform:
        if (Shown(kDeform)) {
            Rebuild(kDeform);
            Refresh(kDeform);
        }
        break;
    default: break;
    }
}

bool ObjDlg_Broadcast(int32_t code, intptr_t argument) {
    auto* element = reinterpret_cast<NodeHeader*>(argument);
    const auto value = int32_t(argument);
    switch (code) {
    case 9: ObjDlg_ShowForElement(element); return true;
    case 10: ObjDlg_RefreshDialog(value); return true;
    case 11: ObjDlg_RefreshLists(value); return true;
    case 12: ObjDlg_RedrawPreviews(value); return true;
    case 13: ObjDlg_UpdateTitles(value); return true;
    case 14: ObjDlg_FollowElement(element); return true;
    case 15: ObjDlg_RedrawSetMembers(value); return true;
    case 16: ObjDlg_RedrawPreview(value); return true;
    default: return false;
    }
}

void ObjDlg_DispatchQueued() {
    while (!Notify_IsEmpty()) {
        int32_t code = 0;
        intptr_t argument = 0;
        uint32_t mask = 0;
        Notify_PeekHead(&code, &argument, &mask);
        Notify_RemoveHead();
        ObjDlg_Broadcast(code, argument);
    }
}

void ObjDlg_LetGoOfElement(NodeHeader* element) {
    if (!element) return;
    // A copy: hiding may change the registry's members.
    const std::map<int32_t, ObjDlgModule> modules = Modules();
    for (const auto& [id, m] : modules)
        if (m.isDialogElement && m.hideDialogOnDelete && m.isDialogElement(element)) m.hideDialogOnDelete();
}

// ---- Slots ----------------------------------------------------------------------------------------

void ObjDlgSlot_Create(ObjDlgSlot& slot, OVDialog* (*make)()) {
    slot.dialog = nullptr;
    try {
        slot.dialog = make ? make() : nullptr;
    } catch (...) {
        slot.dialog = nullptr;
    }
    slot.element = nullptr;
}

void ObjDlgSlot_Delete(ObjDlgSlot& slot) {
    delete slot.dialog;
    slot.dialog = nullptr;
    slot.element = nullptr;
}

void ObjDlgSlot_Hide(ObjDlgSlot& slot) {
    if (!slot.dialog) return;
    slot.dialog->Hide();
    ObjDlgSlot_SetElement(slot, nullptr);
}

void ObjDlgSlot_SetElement(ObjDlgSlot& slot, NodeHeader* element) {
    if (!slot.dialog) return;
    slot.dialog->FlushDeferredHit();
    slot.element = element;
}

bool ObjDlgSlot_IsElement(const ObjDlgSlot& slot, const NodeHeader* element) {
    return slot.dialog && slot.element == element;
}

void ObjDlg_MakeTitle(int16_t item, const NodeHeader* element, FWString& title) {
    FWStr<255> name;
    Elem_GetName(element, name);
    MacRes_GetString(title, 25500, item);
    Str_ReplaceParam(title, name, 0);
    if (title.GetLength() > 30) title.SetLength(30);
}

void ObjDlgSlot_UpdateTitle(ObjDlgSlot& slot) {
    if (!slot.dialog) return;
    FWStr<255> title;
    ObjDlg_MakeTitle(slot.titleItem, slot.element, title);
    slot.dialog->SetTitle(title, false);
}

void ObjDlgSlot_Refresh(ObjDlgSlot& slot) {
    if (slot.dialog && slot.refresh) slot.refresh(*slot.dialog);
}

void ObjDlgSlot_Show(ObjDlgSlot& slot, NodeHeader* element) {
    if (!slot.dialog) return;
    ObjDlgSlot_SetElement(slot, element);
    if (!slot.dialog->IsShown()) {
        ObjDlgSlot_UpdateTitle(slot);
        ObjDlgSlot_Refresh(slot);
    }
    slot.dialog->BringToFront();
    Notify_PostRecord(14, element, 0x7FFFF0FF);
}
