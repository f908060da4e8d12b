// Finding elements by name, the undoable flag setters with their follow-up updates, the note that a
// group's material channel was edited, and freeing the meshes no group uses.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "util/Wildcard.h"

// Search option bits.
enum SearchOption : uint32_t {
    kSearchWholeName = 1u << 0,       // else the text may stand anywhere in the name
    kSearchCaseSensitive = 1u << 1,
    kSearchPattern = 1u << 2,         // the compiled wildcard pattern decides
};

// The first element after `after` (from the first when null) whose name matches; null when none.
NodeHeader* Scene_FindElementByName(const NodeHeader* after, const char* text, uint32_t options,
                                    const WildcardPattern* pattern);
NodeHeader* Scene_FindElementByWholeName(const NodeHeader* after, const char* text);

// The element the find commands found last; deleting it makes them forget it.
void Find_SetRememberedElement(NodeHeader* element);
NodeHeader* Find_GetRememberedElement();
void Find_ForgetElement(const NodeHeader* element);

// Each records the old value as an undo field (also when it does not change) and answers whether the
// new value differs from it.
bool Elem_SetHiddenUndoable(NodeHeader* element, bool hidden);
bool Elem_SetKeyingUndoable(NodeHeader* element, bool keying);
bool Elem_SetActiveUndoable(NodeHeader* element, bool active);
// Groups: the first edit of a material channel (2010-2019) records field 2120 and sets its bit 7.
void Group_NoteMaterialChannelEdited(NodeHeader* element, int32_t channelId);

// Recounts the meshes' use counts from the groups and frees every mesh no group uses, through the mesh
// list services (kind 7) the file layer installs; nothing without them.
void Mesh_FreeUnused();

// What the flag setters ask of the kinds: moving an IK handle to its start element, and marking a
// group's model plug-ins dirty. Null entries do nothing.
struct FlagSetterServices {
    void (*ikMoveToStart)(NodeHeader* handle);
    void (*markPlugInsDirty)(NodeHeader* group, int32_t reason);
};
void Elem_SetFlagSetterServices(const FlagSetterServices* services);
