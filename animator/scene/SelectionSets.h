// Named selection sets (sub-records of kind 15) and the project's ordered list of them, the set lists
// that lights, effectors and render layers keep of (flags, set) entries, and the undo bodies of both.
// Indexes are 1-based; an index <= 0 or past the count gives a neutral answer (null, 0, nothing).
#pragma once
#include <cstdint>
#include <vector>

#include "animator/scene/NodeHeader.h"
#include "animator/scene/UndoJournal.h"
#include "framework/util/FWString.h"
#include "util/CountedStrings.h"

// A member is valid while its flags are > 0; bit 0 is set when it is added, bit 1 marks it for removal.
struct SelectionSetMember {
    int32_t flags;
    int32_t kind;           // the element's kind when it was added (the member order by kind uses it)
    NodeHeader* element;    // not owned
};

struct SelectionSet {
    NodeHeader header;                        // kind 15, category 0; linked in the project's set list
    uint8_t name[256];                        // counted, at most 255 characters
    int32_t flags;                            // bit 0: marked for deletion by the dialog
    std::vector<SelectionSetMember> members;  // in member order
    int32_t memberOrder;                      // 0 as added, 2 by name, other: by kind order, then name
};

inline constexpr int32_t kSetEntryEnabled = 0x1;
inline constexpr int32_t kSetEntryMarked = int32_t(0x80000000u);

struct SetListEntry {
    int32_t flags;        // kSetEntryEnabled; kSetEntryMarked for removal
    SelectionSet* set;    // not owned
};

struct SetList {
    std::vector<SetListEntry> entries;
};

SelectionSet* SelSet_AsSet(NodeHeader* record);   // null unless a kind-15 record
const SelectionSet* SelSet_AsSet(const NodeHeader* record);

// ---- Sets and the project's set list ---------------------------------------------------------------
// A new set, not in the list: the given name (cut to 255) or line 9 of string list 30009.
SelectionSet* SelSet_New(const PStr* name);
void SelSet_Delete(SelectionSet** set);   // nothing for null
void SelSet_FreeAll();                    // every set of the project's list; the list becomes empty
SelectionSet* SelSet_First();             // the project's set list, null when empty
SelectionSet* SelSet_Next(const SelectionSet* set);
int32_t SelSet_Count();
SelectionSet* SelSet_GetNth(int32_t n);   // null outside 1..count
int32_t SelSet_IndexOf(const SelectionSet* set);   // 0 when not in the list
SelectionSet* SelSet_FindById(int32_t serialId);   // null when no set of the list has it
// Links the set after `after` (null: after the last); an empty list takes it as its head.
void SelSet_Insert(SelectionSet* after, SelectionSet* set);
void SelSet_Remove(SelectionSet* set);   // unlinks; the set is not freed
// Replaces the list by the given sets in that order (each unlinked from wherever it was).
void SelSet_SetOrder(const std::vector<SelectionSet*>& order);
// 1 by name descending, 2 ascending (byte-wise); true only when the list was out of order and sorted.
bool SelSet_SortList(int32_t order);
int32_t SelSet_GetListOrder();   // the order the dialog's popup chose, 0 at start; not stored
void SelSet_SetListOrder(int32_t order);

void SelSet_GetName(const SelectionSet* set, FWString& out);   // empty for null
void SelSet_SetName(SelectionSet* set, const FWString& name);  // cut to 255
void SelSet_GetNameCounted(const SelectionSet* set, PStr* out); // cleared for null
void SelSet_SetNameCounted(SelectionSet* set, const PStr* name);

int32_t SelSet_MemberCount(const SelectionSet* set);   // valid or not; 0 for null
NodeHeader* SelSet_MemberElement(const SelectionSet* set, int32_t index);
int32_t SelSet_MemberFlags(const SelectionSet* set, int32_t index);
void SelSet_SetMemberFlags(SelectionSet* set, int32_t index, int32_t flags);
int32_t SelSet_FindMember(const SelectionSet* set, const NodeHeader* element);   // first valid; 0 none
bool SelSet_AddElement(SelectionSet* set, NodeHeader* element);
bool SelSet_AddMemberUnique(SelectionSet* set, NodeHeader* element, int32_t kind, int32_t flags);
void SelSet_AppendMember(SelectionSet* set, NodeHeader* element, int32_t kind, int32_t flags);
void SelSet_ReserveMembers(SelectionSet* set, int32_t count);
void SelSet_RemoveMemberAt(SelectionSet* set, int32_t index);
void SelSet_SortMembers(SelectionSet* set);
// Every set loses its (first valid) member for the element and is re-sorted: element deletion.
void SelSet_RemoveElementFromAll(NodeHeader* element);
// Mode 1 replaces the selection by the members, 2 removes them from it, 3 toggles them.
void SelSet_ApplyToSelection(SelectionSet* set, int32_t mode);

// Before a set is freed, everything that names it lets it go: cameras (map target), lights, render
// layers and effectors (set lists) register a routine each at start-up; each refreshes its dialog.
using SetForgetter = void (*)(SelectionSet* set, bool recordUndo);
void SelSet_AddForgetter(SetForgetter forget);   // the same routine twice is kept once
void SelSet_ClearForgetters();
void Elem_ForgetSelectionSet(SelectionSet* set, bool recordUndo);

// ---- Set lists --------------------------------------------------------------------------------------
int32_t SetList_Count(const SetList* list);   // 0 for null
bool SetList_Contains(const SetList* list, const NodeHeader* element);
bool SetList_Find(const SetList* list, const SelectionSet* set, int32_t* index);   // index may be null
int32_t SetList_Add(SetList* list, SelectionSet* set);   // the new count; 0 when already listed
bool SetList_RemoveAt(SetList* list, int32_t index);
bool SetList_Clear(SetList* list);
bool SetList_PurgeMarked(SetList* list);
SelectionSet* SetList_GetSet(const SetList* list, int32_t index);
void SetList_SetSet(SetList* list, int32_t index, SelectionSet* set);
int32_t SetList_GetFlags(const SetList* list, int32_t index);
void SetList_SetFlags(SetList* list, int32_t index, int32_t flags);
// Removes every entry that lists the set; true when there was one.
bool SetList_RemoveSet(SetList* list, const SelectionSet* set);

// ---- Undo ---------------------------------------------------------------------------------------------
// A set list in the journal: int32 count, then per entry int32 flags and the set's serial id (0 for
// none). Reading resolves ids through the project's set list; entries whose set is gone are dropped.
void Xfer_SetList(UndoStream& s, SetList* list, int16_t mode);
// The snapshot body of a set: a section with the name, flags, member order, member count and per
// member its flags and the element's serial id. Reading refills the set; members whose element is gone
// are dropped.
void Xfer_SelectionSetBody(UndoStream& s, NodeHeader* record, int16_t mode);
// Records the order of the project's set list (by serial id) so that undo puts it back.
void Undo_RecordSetListOrder();
void Undo_RegisterSelectionSetHandlers();

// Start state for tests: frees every set, list order 0, no forgetters.
void SelSet_ResetState();
