// Time-interval lists of full elements: attach intervals (follow another element as parent), look-at
// intervals (aim at another element) and auto-roll intervals (face along the own path). A list starts
// with a head record of its record type, followed by the intervals in start order without overlaps.
#pragma once
#include <cstdint>

#include "animator/scene/NodeHeader.h"
#include "animator/scene/TransformBlocks.h"

// Common part of every interval record.
struct IntervalRecord {
    IntervalRecord* previous;
    IntervalRecord* next;
    NodeHeader* element;    // parent (attach), target (look-at) or the element itself (auto-roll)
    uint32_t word1;         // cleared, unused
    uint32_t word2;
    int32_t currentIndex;   // head only: interval in force, from 1; 0 for none
    double start;           // seconds
    double end;
    int32_t flags;          // stored with the interval, not interpreted
};

// The head of an attach list also keeps the element's own link state while intervals are in force:
// element = its own parent, flags = its link flags, block and transform = copies of its own.
struct AttachInterval {
    IntervalRecord common;
    TransformParams block;
    TransformRecord transform;
    double offset[3];
    double reference[3];
    double rotation[4][4];
};

struct LookAtInterval {
    IntervalRecord common;
    double offset[3];
};

struct AutoRollInterval {
    IntervalRecord common;
    double size;      // distance of the point ahead, 100 at init
    double gravity;   // stored, not used
    double angle;     // degrees, stored, not used
};

// Which record type a list holds; the list operations that create or copy records take it.
enum IntervalListKind : int16_t { kAttachList = 1, kLookAtList = 2, kAutoRollList = 3 };

void Ivl_InitRecord(IntervalRecord* record);   // links, element, words, index and times cleared
void AttachIvl_Init(AttachInterval* record);   // also identity block, zero offset and reference, identity rotation
void LookAtIvl_Init(LookAtInterval* record);
void AutoRollIvl_Init(AutoRollInterval* record);
// A new record of the list's type, initialised; null when memory runs out.
IntervalRecord* Ivl_NewRecord(IntervalListKind kind);
void Ivl_FreeRecord(IntervalRecord* record);

double Ivl_GetStart(const IntervalRecord* record);
void Ivl_SetStart(IntervalRecord* record, double t);
double Ivl_GetEnd(const IntervalRecord* record);
void Ivl_SetEnd(IntervalRecord* record, double t);
NodeHeader* Ivl_GetElement(const IntervalRecord* record);
void Ivl_SetElement(IntervalRecord* record, NodeHeader* element);

// Queries on a list head (null or a lone head is an empty list); indexes count intervals from 1.
int32_t Ivl_Count(const IntervalRecord* head);
IntervalRecord* Ivl_GetNth(const IntervalRecord* head, int32_t n);   // null for n < 1 or past the end
// First interval with start <= t < end, or start == end == t; 0 when none.
int32_t Ivl_FindAt(const IntervalRecord* head, double t);
// First interval whose element has the kind and that position (from 1) in its kind chain; 0 when none.
int32_t Ivl_FindByTarget(const IntervalRecord* head, int16_t kind, int32_t positionInKind);
void Ivl_Shift(IntervalRecord* record, double dt);                    // this record and every later one
void Ivl_Scale(IntervalRecord* record, double pivot, double factor);  // likewise

// With a null element the span is removed; with a full element a new interval is inserted and the
// inserted (or merged) interval returned; any other element: nothing, null. Null also when memory runs out.
IntervalRecord* Ivl_Add(IntervalRecord** list, IntervalListKind kind, NodeHeader* element, double start, double end);
// Inserts the record over [start, end]: intervals it covers are removed, those it overlaps cut or split,
// and neighbours of the same element that touch are merged. Returns the record or the one it merged into.
IntervalRecord* Ivl_Insert(IntervalRecord** list, IntervalListKind kind, IntervalRecord* record, NodeHeader* element,
                           double start, double end);
void Ivl_RemoveSpan(IntervalRecord** list, IntervalListKind kind, double start, double end);   // the head stays
// Appends after the last record with no check of order (readers, undo); makes the head when needed.
// Throws std::bad_alloc when the head cannot be made; the record then stays the caller's.
void Ivl_AppendRecord(IntervalRecord** list, IntervalListKind kind, IntervalRecord* record);
void Ivl_RemoveNth(IntervalRecord** list, int32_t n);   // frees the head too when it is left alone
void Ivl_FreeList(IntervalRecord** list);
void Ivl_Clip(IntervalRecord** list, double from, double to);
// A fresh list with byte copies of the intervals (null for a null source). On lack of memory nothing
// is kept: the destination is null and std::bad_alloc reaches the caller.
void Ivl_CopyList(const IntervalRecord* source, IntervalRecord** destination, IntervalListKind kind);
