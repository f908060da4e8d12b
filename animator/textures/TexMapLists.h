// Map lists on their owners: insertion in the fixed order, searches, extraction; and the codes that turn a
// map's class, target and channel mode into the codes of the render control file and the renderer.
//
// A list is the owner's pointer to its first map (null when empty); operations that may change the head
// take its address. Every operation accepts null maps and lists and then does nothing and returns 0/null.
#pragma once

#include "animator/textures/TexMapRecord.h"
#include "framework/util/FWString.h"

#include <cstdint>

inline constexpr int16_t kTexMapKindNameList = 25510;

// Order key: class base (1: 300, 2: 200, 3: 100, other 0) plus the target's offset.
int32_t TexMap_OrderKey(const TexMapRecord* map);
// Before the first map of equal key (the newest of equal keys first), else behind the last smaller one.
void TexMap_InsertSorted(NodeHeader** list, TexMapRecord* map);
// With after: right behind it whatever its key; else as TexMap_InsertSorted.
void TexMap_InsertByOrder(NodeHeader** list, TexMapRecord* map, TexMapRecord* after);
void TexMap_Append(NodeHeader** list, TexMapRecord* map);
void TexMap_Unlink(NodeHeader** list, TexMapRecord* map);
void TexMap_FreeList(NodeHeader** list);
// Maps whose mapFlags bit 7 is clear are unlinked and deleted with their channels.
void TexMap_DeleteUnmarked(NodeHeader** list);
// Maps with stateFlags bit 2 move, in order, to the returned list (null when none).
NodeHeader* TexMap_ExtractMarked(NodeHeader** list);
// Counted from the given map to the end of its list.
int32_t TexMap_CountTarget(const NodeHeader* list, int16_t target);
TexMapRecord* TexMap_FindTarget(NodeHeader* list, int16_t target);
TexMapRecord* TexMap_FindProjectionClass(NodeHeader* list, int16_t mapClass, int16_t projection);

// Codes.
uint32_t TexMap_ControlFileCode(const TexMapRecord* map);
int16_t TexMap_TargetRenderCode(int16_t target);
uint16_t TexMap_RenderFlags(const TexMapRecord* map, const NodeHeader* owner);
uint16_t TexMap_TargetFlag(const TexMapRecord* map);
// 0 no image file, 2 shader map, 1 otherwise.
int16_t TexMap_ImageKind(const TexMapRecord* map);
// Converts legacyCode of an old map whose target is 0; returns the second target (0 for none).
int16_t TexMap_ConvertLegacyCode(TexMapRecord* map);
// index + 1 for 0-5, else 0.
int16_t TexMap_CodeFromIndex(int32_t index);
// Index in list 25510 of a kind's name.
int32_t TexMap_KindNameIndex(int16_t target, int16_t mapClass, int16_t projection);
void TexMap_KindName(FWString& text, const TexMapRecord* map);
void TexMap_KindNameByCodes(FWString& text, int16_t target, int16_t mapClass, int16_t projection);

// The two words of a group or material owner that the codes read: its switch (targets 9 and 16) and a
// second word (target 8). The element kinds register the reader; without one both are 0.
struct TexMapOwnerWords {
    int32_t switchWord;
    int32_t secondWord;
};
using TexMapOwnerWordsReader = TexMapOwnerWords (*)(const NodeHeader* owner);
void TexMap_SetOwnerWordsReader(TexMapOwnerWordsReader reader);
TexMapOwnerWords TexMap_OwnerWords(const NodeHeader* owner);

// How a map is deleted from its owner (the element deletion path with its clean-up); without one the
// map's channels are deleted and the record freed.
using TexMapDeleter = void (*)(TexMapRecord* map);
void TexMap_SetDeleter(TexMapDeleter deleter);
