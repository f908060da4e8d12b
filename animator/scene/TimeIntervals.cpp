// Time-interval records and lists: insertion without overlaps, span removal, copying and queries.
#include "animator/scene/TimeIntervals.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"
#include "util/M3D.h"

namespace {

size_t RecordSize(IntervalListKind kind) {
    switch (kind) {
    case kAttachList: return sizeof(AttachInterval);
    case kLookAtList: return sizeof(LookAtInterval);
    case kAutoRollList: return sizeof(AutoRollInterval);
    }
    return sizeof(IntervalRecord);
}

// Records are plain bytes of their type; a byte copy with cleared links is a valid record.
IntervalRecord* Duplicate(const IntervalRecord* record, IntervalListKind kind) {
    const size_t size = RecordSize(kind);
    auto* copy = static_cast<IntervalRecord*>(std::malloc(size));
    if (!copy) return nullptr;
    std::memcpy(static_cast<void*>(copy), record, size);
    copy->previous = copy->next = nullptr;
    return copy;
}

void LinkAfter(IntervalRecord* after, IntervalRecord* record) {
    record->previous = after;
    record->next = after->next;
    if (after->next) after->next->previous = record;
    after->next = record;
}

void LinkBefore(IntervalRecord* before, IntervalRecord* record) { LinkAfter(before->previous, record); }

void Unlink(IntervalRecord* record) {
    if (record->previous) record->previous->next = record->next;
    if (record->next) record->next->previous = record->previous;
    record->previous = record->next = nullptr;
}

IntervalRecord* LastRecord(IntervalRecord* head) {
    while (head->next) head = head->next;
    return head;
}

// A head of the list's type with only its common part initialised.
IntervalRecord* NewHead(IntervalListKind kind) {
    auto* head = static_cast<IntervalRecord*>(std::calloc(1, RecordSize(kind)));
    if (head) Ivl_InitRecord(head);
    return head;
}

enum class SpanCase { Inside, StartsInside, EndsInside, Contains, Apart };

// How an interval r relates to the span [s, e]; the first rule that matches applies.
SpanCase Classify(const IntervalRecord* r, double s, double e) {
    if (s <= r->start && r->end <= e) return SpanCase::Inside;
    if (s <= r->start && r->start < e) return SpanCase::StartsInside;
    if (s < r->end && r->end <= e) return SpanCase::EndsInside;
    if (r->start < s && e < r->end) return SpanCase::Contains;
    return SpanCase::Apart;
}

// Clears [s, e] of intervals: removes, cuts or splits. False when a split could not get memory (the
// walk stops there).
bool ClearSpan(IntervalRecord* head, IntervalListKind kind, double s, double e) {
    IntervalRecord* r = head->next;
    while (r) {
        IntervalRecord* next = r->next;
        switch (Classify(r, s, e)) {
        case SpanCase::Inside: Unlink(r); std::free(r); break;
        case SpanCase::StartsInside: r->start = e; break;
        case SpanCase::EndsInside: r->end = s; break;
        case SpanCase::Contains: {
            IntervalRecord* d = Duplicate(r, kind);
            if (!d) return false;
            r->end = s;
            d->start = e;
            LinkAfter(r, d);
            next = d->next;
            break;
        }
        case SpanCase::Apart: break;
        }
        r = next;
    }
    return true;
}

}  // namespace

void Ivl_InitRecord(IntervalRecord* record) {
    if (!record) return;
    record->previous = record->next = nullptr;
    record->element = nullptr;
    record->word1 = record->word2 = 0;
    record->currentIndex = 0;
    record->start = record->end = 0.0;
}

void AttachIvl_Init(AttachInterval* record) {
    if (!record) return;
    Ivl_InitRecord(&record->common);
    record->common.flags = 0;
    Link_InitParams(&record->block);
    for (int i = 0; i < 3; ++i) record->offset[i] = record->reference[i] = 0.0;
    M3D_MatIdentity(record->rotation);
}

void LookAtIvl_Init(LookAtInterval* record) {
    if (!record) return;
    Ivl_InitRecord(&record->common);
    record->common.flags = 0;
    for (double& v : record->offset) v = 0.0;
}

void AutoRollIvl_Init(AutoRollInterval* record) {
    if (!record) return;
    Ivl_InitRecord(&record->common);
    record->common.flags = 0;
    record->size = 100.0;
    record->gravity = 1.0;
    record->angle = 90.0;
}

IntervalRecord* Ivl_NewRecord(IntervalListKind kind) {
    auto* record = static_cast<IntervalRecord*>(std::calloc(1, RecordSize(kind)));
    if (!record) return nullptr;
    switch (kind) {
    case kAttachList: AttachIvl_Init(reinterpret_cast<AttachInterval*>(record)); break;
    case kLookAtList: LookAtIvl_Init(reinterpret_cast<LookAtInterval*>(record)); break;
    case kAutoRollList: AutoRollIvl_Init(reinterpret_cast<AutoRollInterval*>(record)); break;
    }
    return record;
}

void Ivl_FreeRecord(IntervalRecord* record) { std::free(record); }

double Ivl_GetStart(const IntervalRecord* r) { return r ? r->start : 0.0; }
void Ivl_SetStart(IntervalRecord* r, double t) { if (r) r->start = t; }
double Ivl_GetEnd(const IntervalRecord* r) { return r ? r->end : 0.0; }
void Ivl_SetEnd(IntervalRecord* r, double t) { if (r) r->end = t; }
NodeHeader* Ivl_GetElement(const IntervalRecord* r) { return r ? r->element : nullptr; }
void Ivl_SetElement(IntervalRecord* r, NodeHeader* element) { if (r) r->element = element; }

int32_t Ivl_Count(const IntervalRecord* head) {
    int32_t n = 0;
    for (const IntervalRecord* r = head ? head->next : nullptr; r; r = r->next) ++n;
    return n;
}

IntervalRecord* Ivl_GetNth(const IntervalRecord* head, int32_t n) {
    if (!head || n < 1) return nullptr;
    IntervalRecord* r = head->next;
    while (r && --n > 0) r = r->next;
    return r;
}

int32_t Ivl_FindAt(const IntervalRecord* head, double t) {
    int32_t index = 1;
    for (const IntervalRecord* r = head ? head->next : nullptr; r; r = r->next, ++index)
        if ((r->start <= t && t < r->end) || (r->start == t && r->end == t)) return index;
    return 0;
}

int32_t Ivl_FindByTarget(const IntervalRecord* head, int16_t kind, int32_t positionInKind) {
    int32_t index = 1;
    for (const IntervalRecord* r = head ? head->next : nullptr; r; r = r->next, ++index)
        if (r->element && Node_GetKind(r->element) == kind && Scene_IndexInKind(r->element) == positionInKind)
            return index;
    return 0;
}

void Ivl_Shift(IntervalRecord* record, double dt) {
    for (IntervalRecord* r = record; r; r = r->next) {
        r->start += dt;
        r->end += dt;
    }
}

void Ivl_Scale(IntervalRecord* record, double pivot, double factor) {
    for (IntervalRecord* r = record; r; r = r->next) {
        r->start = pivot + (r->start - pivot) * factor;
        r->end = pivot + (r->end - pivot) * factor;
    }
}

IntervalRecord* Ivl_Add(IntervalRecord** list, IntervalListKind kind, NodeHeader* element, double start, double end) {
    if (!list) return nullptr;
    if (!element) {
        Ivl_RemoveSpan(list, kind, start, end);
        return nullptr;
    }
    if (Node_GetCategory(element) != kCategoryFull) return nullptr;
    IntervalRecord* record = Ivl_NewRecord(kind);
    if (!record) return nullptr;
    IntervalRecord* result = Ivl_Insert(list, kind, record, element, start, end);
    if (!result) std::free(record);
    return result;
}

IntervalRecord* Ivl_Insert(IntervalRecord** list, IntervalListKind kind, IntervalRecord* record, NodeHeader* element,
                           double s, double e) {
    if (!list || !record) return nullptr;
    Ivl_InitRecord(record);
    record->element = element;
    record->start = s;
    record->end = e;

    if (!*list) {
        IntervalRecord* head = NewHead(kind);
        if (!head) return nullptr;
        LinkAfter(head, record);
        *list = head;
        return record;
    }

    IntervalRecord* head = *list;
    IntervalRecord* first = head->next;
    if (!first || e <= first->start) {
        LinkAfter(head, record);
    } else if (LastRecord(head)->end <= s) {
        LinkAfter(LastRecord(head), record);
    } else {
        if (!ClearSpan(head, kind, s, e)) return nullptr;
        IntervalRecord* later = head->next;
        while (later && later->start <= s) later = later->next;
        if (later) LinkBefore(later, record);
        else LinkAfter(LastRecord(head), record);
    }

    // Merge neighbours of one element that touch exactly.
    IntervalRecord* result = record;
    IntervalRecord* prev = head->next;
    IntervalRecord* x = prev ? prev->next : nullptr;
    while (x) {
        if (x->element == prev->element && prev->end == x->start) {
            prev->end = x->end;
            IntervalRecord* next = x->next;
            if (x == result) result = prev;
            Unlink(x);
            std::free(x);
            x = next;
        } else {
            prev = x;
            x = x->next;
        }
    }
    return result;
}

void Ivl_RemoveSpan(IntervalRecord** list, IntervalListKind kind, double s, double e) {
    if (list && *list) ClearSpan(*list, kind, s, e);
}

void Ivl_AppendRecord(IntervalRecord** list, IntervalListKind kind, IntervalRecord* record) {
    if (!list || !record) return;
    if (!*list) {
        *list = NewHead(kind);
        if (!*list) throw std::bad_alloc();
    }
    record->previous = record->next = nullptr;
    LinkAfter(LastRecord(*list), record);
}

void Ivl_RemoveNth(IntervalRecord** list, int32_t n) {
    if (!list || !*list || n < 1) return;
    IntervalRecord* r = Ivl_GetNth(*list, n);
    if (!r) return;
    Unlink(r);
    std::free(r);
    if (!(*list)->next) Ivl_FreeList(list);
}

void Ivl_FreeList(IntervalRecord** list) {
    if (!list) return;
    IntervalRecord* r = *list;
    while (r) {
        IntervalRecord* next = r->next;
        std::free(r);
        r = next;
    }
    *list = nullptr;
}

void Ivl_Clip(IntervalRecord** list, double from, double to) {
    if (!list || !*list) return;
    IntervalRecord* r = (*list)->next;
    while (r) {
        IntervalRecord* next = r->next;
        if (r->start >= to || r->end <= from) {
            Unlink(r);
            std::free(r);
        } else {
            if (r->start < from) r->start = from;
            if (r->end > to) r->end = to;
        }
        r = next;
    }
}

void Ivl_CopyList(const IntervalRecord* source, IntervalRecord** destination, IntervalListKind kind) {
    if (!destination) return;
    *destination = nullptr;
    if (!source) return;
    IntervalRecord* head = NewHead(kind);
    if (!head) throw std::bad_alloc();
    for (const IntervalRecord* r = source->next; r; r = r->next) {
        IntervalRecord* copy = Duplicate(r, kind);
        if (!copy) {
            Ivl_FreeList(&head);
            throw std::bad_alloc();
        }
        LinkAfter(LastRecord(head), copy);
    }
    *destination = head;
}
