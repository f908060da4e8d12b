// The registry of object dialog modules and the broadcasts of notifications 9 to 16 to them, and the
// slot that each element kind keeps its one dialog and its dialog element in.
//
// Every dialog module registers its members at start-up from its own library; a member left null, or a
// module that never registered, does nothing. A module whose dialog could not be built keeps its slot
// empty, and every slot operation then does nothing.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "framework/util/FWString.h"

class OVDialog;

struct ObjDlgModule {
    int32_t dialogId;   // 200, 202, 400-415, 8100
    void (*showDialog)(NodeHeader* element);
    void (*setDialogElement)(NodeHeader* element);
    bool (*isDialogElement)(const NodeHeader* element);
    void (*updateDialogTitle)();
    void (*refreshDialog)();
    // Previews; the light dialog marks its distance field stale here.
    void (*redrawDialogPreview)(bool force);
    void (*refreshLists)();        // notification 11
    void (*redrawSetMembers)();    // notification 15
    void (*markForRebuild)();      // the deformer dialog
    // What the dialog shows when it follows an element (the material dialog: a group's attribute
    // source); null shows the element itself.
    NodeHeader* (*followTarget)(NodeHeader* element);
    void (*hideDialogOnDelete)();
};

// Replaces the module registered with the same id; ids outside the table are kept all the same.
void ObjDlg_RegisterModule(const ObjDlgModule& module);
void ObjDlg_UnregisterModule(int32_t dialogId);
void ObjDlg_ClearModules();
const ObjDlgModule* ObjDlg_FindModule(int32_t dialogId);   // null when none registered

// The broadcasts the notification dispatcher calls, by code.
void ObjDlg_ShowForElement(NodeHeader* element);   // 9
void ObjDlg_RefreshDialog(int32_t dialogId);       // 10
void ObjDlg_RefreshLists(int32_t dialogId);        // 11
void ObjDlg_RedrawPreviews(int32_t kind);          // 12
void ObjDlg_UpdateTitles(int32_t kind);            // 13
void ObjDlg_FollowElement(NodeHeader* element);    // 14
void ObjDlg_RedrawSetMembers(int32_t dialogId);    // 15
void ObjDlg_RedrawPreview(int32_t dialogId);       // 16
// Codes 9 to 16 to their broadcast; true when the code is one of them.
bool ObjDlg_Broadcast(int32_t code, intptr_t argument);
// Takes every queued notification off the hub and broadcasts the codes 9 to 16 (the others are
// dropped): what the shell's dispatcher does for them at idle time.
void ObjDlg_DispatchQueued();

// Every dialog that shows the element hides itself and forgets it (element deletion, any kind).
void ObjDlg_LetGoOfElement(NodeHeader* element);

// ---- The slot of one kind's dialog ---------------------------------------------------------------
struct ObjDlgSlot {
    int32_t dialogId;
    int16_t titleItem;                     // item of string list 25500 with the "^0" title
    void (*refresh)(OVDialog& dialog);     // the dialog's own refresh; may be null
    OVDialog* dialog = nullptr;
    NodeHeader* element = nullptr;
};

// Builds the dialog; an exception leaves the slot empty. The element becomes null.
void ObjDlgSlot_Create(ObjDlgSlot& slot, OVDialog* (*make)());
void ObjDlgSlot_Delete(ObjDlgSlot& slot);
void ObjDlgSlot_Hide(ObjDlgSlot& slot);   // hides and forgets the element
// Delivers a pending control edit to the old element first.
void ObjDlgSlot_SetElement(ObjDlgSlot& slot, NodeHeader* element);
bool ObjDlgSlot_IsElement(const ObjDlgSlot& slot, const NodeHeader* element);
void ObjDlgSlot_UpdateTitle(ObjDlgSlot& slot);   // cut to 30 characters
void ObjDlgSlot_Refresh(ObjDlgSlot& slot);
// Sets the element, retitles and refreshes a hidden dialog, brings it to front, posts 14.
void ObjDlgSlot_Show(ObjDlgSlot& slot, NodeHeader* element);

// The title of an object dialog: item `item` of string list 25500 with "^0" the name, cut to 30.
void ObjDlg_MakeTitle(int16_t item, const NodeHeader* element, FWString& title);
