// Selection sets in project files: the list FORM 'slsl' with one FORM 'slst' per set, and the body of
// the selection-set reference lists that effectors ('binc') and glow layers ('datl') keep ('iset' and
// 'iflg' pairs). Members and references are stored by position; the positions read are kept aside and
// become elements and sets in the restore steps, once the whole file is read, counted within it.
#pragma once
#include <cstdint>
#include <vector>

#include "animator/render/GlowLayers.h"
#include "animator/scene/SelectionSets.h"
#include "framework/tarvik/Strm_Stream.h"

// Forgets the positions kept by an earlier reading and notes how many sets the list holds now (a
// merge appends the file's sets after them).
void Prj_BeginSetReferences();

void Prj_WriteSelectionSetList(Strm_Stream& stream);   // nothing without sets
// Appends one set per 'slst'. A member count ('datt') that the group cannot hold fails the read
// before anything is reserved.
void Prj_ReadSelectionSetList(Strm_Stream& stream, int64_t size);

// One (flags, set position) pair per entry; nothing written for an empty list.
struct Prj_SetRef {
    int32_t flags;
    int32_t position;
};
void Prj_WriteSetRefList(Strm_Stream& stream, uint32_t type, const std::vector<Prj_SetRef>& refs);
// Reads a reference-list body: a set named twice keeps its first entry and that entry's flags.
std::vector<Prj_SetRef> Prj_ReadSetRefList(Strm_Stream& stream, int64_t size);

// The references of an effector and of a glow layer as the file stores them (a glow member that is not
// a selection set cannot be stored: Prj_UnsupportedRecordsX), and the positions read, kept for the
// restore steps.
std::vector<Prj_SetRef> Prj_SetRefsOf(const SetList& list);
std::vector<Prj_SetRef> Prj_SetRefsOf(const GlowLayer& layer);
void Prj_KeepSetRefs(SetList* list, std::vector<Prj_SetRef> refs);
void Prj_KeepSetRefs(GlowLayer* layer, std::vector<Prj_SetRef> refs);
// The set at a 1-based position within the file being read (null: none); and a set's position for
// writing (0 for none or a set not in the list).
SelectionSet* Prj_SetAtPosition(int32_t position);
int32_t Prj_SetPosition(const NodeHeader* set);

// Restore steps. Members: an element found gets flags 1; any other member flags 0, kind 0 and no
// element. References: the set at the stored position; a position that names no set leaves no entry.
void Prj_RestoreSelectionSetMembers();
void Prj_RestoreEffectorSelectionSets();
void Prj_RestoreGlowSelectionSets();
