// The scene hierarchy and the link data of the full elements: FORM 'olst' with one 'oelm' per full
// element (and the older 'hlst' of 'helm' groups), and the three interval lists each 'oelm' carries:
// 'atch' of 'ivat', 'loka' of 'ivla' and 'auro' of 'ivar' groups, with their older flat chunks.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "animator/scene/TimeIntervals.h"
#include "framework/tarvik/Strm_Stream.h"

// ---- Hierarchy -----------------------------------------------------------------------------------
// Writes FORM 'olst' with one 'oelm' per full element in scene order (an empty 'olst' when there is
// none).
void Prj_WriteObjectLinkList(Strm_Stream& stream);
void Prj_WriteObjectLinkChunk(Strm_Stream& stream, NodeHeader* element);
// Read the bodies of 'olst' and 'hlst'. root is null when a project is opened and the element under
// which the file's roots hang when it is merged. An element named by a position that finds nothing
// shows an alert and changes nothing; a parent link that would make an element its own ancestor is
// refused with an alert and the element stays a root (then the merge root's child), so no walk up
// the hierarchy can loop. Only parent pointers are set: the caller rebuilds the derived child lists.
void Prj_ReadObjectLinkList(Strm_Stream& stream, int64_t size, NodeHeader* root);
void Prj_ReadHierarchyList(Strm_Stream& stream, int64_t size, NodeHeader* root);

// ---- Interval lists --------------------------------------------------------------------------------
// Each writer writes nothing for a null list or one holding only its head; else FORM `type` with one
// record group per interval in list order. Elements are stored by kind and position.
void Prj_WriteIntervalList1(Strm_Stream& stream, uint32_t type, const IntervalRecord* list);   // 'ivat'
void Prj_WriteIntervalList2(Strm_Stream& stream, uint32_t type, const IntervalRecord* list);   // 'ivla'
void Prj_WriteIntervalList3(Strm_Stream& stream, uint32_t type, const IntervalRecord* list);   // 'ivar'
// Each reader frees the list it is given, then reads the group's body into it (the older flat
// chunks 'atky', 'laky' and 'arky' too). Linked elements are looked up at once, so the element lists
// must have been read. When anything throws, the list is freed and the exception passes on.
void Prj_ReadIntervalList1(Strm_Stream& stream, int64_t size, IntervalRecord** list);
void Prj_ReadIntervalList2(Strm_Stream& stream, int64_t size, IntervalRecord** list);
void Prj_ReadIntervalList3(Strm_Stream& stream, int64_t size, IntervalRecord** list);
