// The program-wide selection list: the selected scene elements in the order they were selected, kept
// in step with each element's selected bit, with click selection, double-click detection and the
// menu-enabling tests. User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "animator/scene/NodeHeader.h"

// One entry of a selection list; the list owns its entries, never the elements.
struct SelectionEntry {
    SelectionEntry* previous;
    SelectionEntry* next;
    NodeHeader* element;
};

// What the list asks of the windows above the scene core; every entry may be null (the step then does
// nothing, or answers as noted).
struct SelectionServices {
    // The layout window: marks the first visible row of panel 2 that shows the element for redraw, or
    // every row of panel 2 for null. Nothing while no layout window is open.
    void (*layoutInvalidateRow)(NodeHeader* element);
    // The elements of the layout window's current panel in row order; false when no layout window is
    // open (null entry: none is open).
    bool (*layoutRowElements)(std::vector<NodeHeader*>& out);
    // Whether a view of that kind shows the camera or light (null: it does).
    bool (*viewShows)(int32_t viewKind, const NodeHeader* element);
};
void Sel_SetServices(const SelectionServices* services);   // null: none

SelectionEntry* Sel_First();
SelectionEntry* Sel_Next(const SelectionEntry* entry);   // null at the end or for null
SelectionEntry* Sel_Prev(const SelectionEntry* entry);
NodeHeader* Sel_EntryElement(const SelectionEntry* entry);   // null for null
SelectionEntry* Sel_FindEntry(const NodeHeader* element);    // the first entry of the element, or null
int16_t Sel_Count();
int32_t Sel_CountEntries();   // counted along the list

// Appends the element and sets its selected bit. An element that is already selected is left where it
// is: the list holds each element once. Posts notifications 1, 41, 48 and 11 (412) when it appended.
void Sel_Add(NodeHeader* element, bool updateLayout);
// Removes every entry of the element and clears its bit; nothing when it is not listed. Posts the four
// notifications when it removed.
void Sel_Remove(NodeHeader* element, bool updateLayout);
void Sel_Toggle(NodeHeader* element);   // clears the double-click flag
// Plain click selection; bit 0 of modifiers (Alt) replaces a selection of several by the element.
void Sel_Click(NodeHeader* element, int32_t modifiers);
void Sel_ClickOrToggle(NodeHeader* element, bool extend);
void Sel_AddOrToggle(NodeHeader* element, bool extend);
// Deselects every element and frees the list; posts 11 (412) only. An empty list: nothing.
void Sel_Clear();
// Deselects every element with the layout update and frees the list; posts 1, 41, 48, 11 (412).
void Sel_ClearAll();
void Sel_ClearUnlessAdding(bool keep);
void Sel_FreeList();   // the entries go, the elements' bits stay
void Sel_Rebuild();    // the list again from the bits, in scene order
// Deselects every selected full element except the element and its ancestors; posts 24 (2).
void Sel_KeepLineage(NodeHeader* element);

void Sel_SetAddMode(int16_t mode);
int16_t Sel_GetAddMode();
void Sel_SetLayoutFollow(bool on);
void Sel_SetClickTime(int32_t ticks);
bool Sel_TakeDoubleClick();

// A copy of the selection in the layout window's row order; null with fewer than two selected
// elements or no layout window. Free it with Sel_FreeEntries.
SelectionEntry* Sel_SortedByLayout();
void Sel_FreeEntries(SelectionEntry* list);

// The menu-enabling test: 0 any selection; a node kind (1, 3, 4, 5, 6, 8, 10, 13, 16, 21, 22); -1 a
// kind other than model and world; -2, -3, -4 scale, rotation and position layouts; others false.
bool Sel_HasSelected(int32_t code);
// The first selected element a view of the kind can move, or null.
NodeHeader* Sel_FirstDrawable(int32_t viewKind);

// Back to the start: no entries (the bits are not touched), add mode 0, layout follows, no clicks.
void Sel_ResetState();
