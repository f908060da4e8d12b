// Carrying a setting changed in an object dialog over to other elements: the modifier keys (or, with F1,
// popup menu 700) choose a group of targets, and the dialog's copy function runs once per target. The
// dialogs call it inside one undo step, so all copies undo together. The source is never a target.
#pragma once
#include <cstdint>
#include <vector>

#include "animator/scene/NodeHeader.h"

class FWPopupMenu;

// Target codes: the low 16 bits choose the group, the high 16 bits carry its parameter (a label number
// for 7, the 1-based position of a selection set for 8).
enum ApplyToGroup : int32_t {
    kApplyToNone = 0,
    kApplyToAllOthers = 1,
    kApplyToFollowing = 2,
    kApplyToChildren = 3,
    kApplyToDescendants = 4,
    kApplyToSelected = 5,
    kApplyToActive = 6,
    kApplyToLabel = 7,
    kApplyToSet = 8,
};

// Modifier bits as the windows report them: 1 Alt, 2 Shift, 4 Control, 8 F1.
int32_t ApplyTo_Decode(int32_t modifiers);
void ApplyTo_SetUpMenu(FWPopupMenu* popup);

using ApplyToCopy = void (*)(NodeHeader* source, NodeHeader* target, int32_t value, intptr_t userData);
// The targets a code gives, in the order the copy function sees them.
std::vector<NodeHeader*> ApplyTo_Targets(int32_t code, NodeHeader* source, bool sameKind);
void ApplyTo_SameKind(ApplyToCopy copy, int32_t modifiers, NodeHeader* source, int32_t value);
void ApplyTo_SameKindEx(ApplyToCopy copy, int32_t modifiers, NodeHeader* source, int32_t value, intptr_t userData);
void ApplyTo_AnyKind(ApplyToCopy copy, int32_t modifiers, NodeHeader* source, int32_t value);
void ApplyTo_AnyKindEx(ApplyToCopy copy, int32_t modifiers, NodeHeader* source, int32_t value, void* userData);
// The same with a code already decoded (the dialogs that decode once and copy several settings).
void ApplyTo_ForCode(ApplyToCopy copy, int32_t code, NodeHeader* source, int32_t value, intptr_t userData,
                     bool sameKind);
