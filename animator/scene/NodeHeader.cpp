// The header every scene record begins with, the process-wide serial ids, and the operations on the
// doubly linked record lists it forms.
#include "animator/scene/NodeHeader.h"

namespace {
int32_t gNextSerialId = 2147483647;   // process-wide, main thread only
}

void Node_ResetSerialCounter(int32_t next) { gNextSerialId = next; }
int32_t Node_PeekSerialCounter() { return gNextSerialId; }

void Node_ClearLinks(NodeHeader* record) {
    if (!record) return;
    record->previous = nullptr;
    record->next = nullptr;
}

void Node_AssignId(NodeHeader* record) {
    if (!record) return;
    record->serialId = gNextSerialId;
    // Counting past the bottom wraps through the negative numbers; 0 is never handed out.
    gNextSerialId = gNextSerialId == INT32_MIN ? INT32_MAX : gNextSerialId - 1;
    if (gNextSerialId == 0) --gNextSerialId;
}

void Node_Init(NodeHeader* record, int16_t kind, int16_t category) {
    if (!record) return;
    Node_ClearLinks(record);
    Node_AssignId(record);
    Node_SetKind(record, kind, category);
    record->word5 = 0;
}

void Node_InitBare(NodeHeader* record) {
    if (!record) return;
    Node_ClearLinks(record);
    Node_AssignId(record);
    record->kindWord = 0;
    record->word5 = 0;
}

void Node_SetId(NodeHeader* record, int32_t id) { if (record) record->serialId = id; }
int32_t Node_GetId(const NodeHeader* record) { return record ? record->serialId : 0; }

void Node_SetKind(NodeHeader* record, int16_t kind, int16_t category) {
    if (record) record->kindWord = uint32_t(uint16_t(category)) << 16 | uint16_t(kind);
}

int16_t Node_GetKind(const NodeHeader* record) { return record ? int16_t(record->kindWord & 0xFFFF) : 0; }
int16_t Node_GetCategory(const NodeHeader* record) { return record ? int16_t(record->kindWord >> 16) : 0; }
void Node_SetRecordWord(NodeHeader* record, uint32_t value) { if (record) record->recordWord = value; }
uint32_t Node_GetRecordWord(const NodeHeader* record) { return record ? record->recordWord : 0; }

NodeHeader* Node_GetNext(const NodeHeader* record) { return record ? record->next : nullptr; }
NodeHeader* Node_GetPrev(const NodeHeader* record) { return record ? record->previous : nullptr; }

NodeHeader* Node_GetFirst(NodeHeader* record) {
    if (!record) return nullptr;
    while (record->previous) record = record->previous;
    return record;
}

NodeHeader* Node_GetLast(NodeHeader* record) {
    if (!record) return nullptr;
    while (record->next) record = record->next;
    return record;
}

NodeHeader* Node_FindById(NodeHeader* start, int32_t id) {
    for (NodeHeader* r = start; r; r = r->next)
        if (r->serialId == id) return r;
    return nullptr;
}

int32_t Node_GetIndex(const NodeHeader* record) {
    int32_t index = 0;
    for (const NodeHeader* r = record; r; r = r->previous) ++index;
    return index;
}

NodeHeader* Node_GetNth(NodeHeader* start, int32_t n) {
    NodeHeader* r = start;
    for (int32_t i = 1; i < n && r; ++i) r = r->next;
    return r;
}

int32_t Node_Count(const NodeHeader* start) {
    int32_t count = 0;
    for (const NodeHeader* r = start; r; r = r->next) ++count;
    return count;
}

void Node_InsertAfter(NodeHeader* after, NodeHeader* record) {
    if (!record) return;
    if (!after) {
        Node_ClearLinks(record);
        return;
    }
    record->previous = after;
    record->next = after->next;
    if (after->next) after->next->previous = record;
    after->next = record;
}

void Node_InsertChainAfter(NodeHeader* after, NodeHeader* chain) {
    if (!after || !chain) return;
    NodeHeader* last = Node_GetLast(chain);
    NodeHeader* oldNext = after->next;
    chain->previous = after;
    after->next = chain;
    last->next = oldNext;
    if (oldNext) oldNext->previous = last;
}

NodeHeader* Node_Remove(NodeHeader* head, NodeHeader* record) {
    if (!record) return head;
    NodeHeader* result = record->previous ? head : record->next;
    if (record->previous) record->previous->next = record->next;
    if (record->next) record->next->previous = record->previous;
    Node_ClearLinks(record);
    return result;
}

void Node_CutBefore(NodeHeader* record) {
    if (!record || !record->previous) return;
    record->previous->next = nullptr;
    record->previous = nullptr;
}

NodeHeader* Node_MoveToFront(NodeHeader* anyRecord, NodeHeader* record) {
    if (!anyRecord || !record || anyRecord == record) return Node_GetFirst(anyRecord);
    if (!record->previous) return record;
    NodeHeader* head = Node_GetFirst(anyRecord);
    head = Node_Remove(head, record);
    record->next = head;
    if (head) head->previous = record;
    return record;
}

NodeHeader* Node_MoveToEnd(NodeHeader* head, NodeHeader* record) {
    if (!head || !record || !record->next) return head;
    NodeHeader* last = Node_GetLast(record);
    head = Node_Remove(head, record);
    last->next = record;
    record->previous = last;
    return head;
}

NodeHeader* Node_Reverse(NodeHeader* head) {
    NodeHeader* newHead = head;
    for (NodeHeader* r = head; r;) {
        NodeHeader* next = r->next;
        r->next = r->previous;
        r->previous = next;
        newHead = r;
        r = next;
    }
    return newHead;
}

NodeHeader* Node_Swap(NodeHeader* head, NodeHeader* a, NodeHeader* b) {
    if (!a || !b || a == b) return head;
    if (b->next == a) {   // make a the earlier of an adjacent pair
        NodeHeader* t = a;
        a = b;
        b = t;
    }
    NodeHeader* aPrev = a->previous;
    NodeHeader* bNext = b->next;
    if (a->next == b) {
        if (aPrev) aPrev->next = b;
        if (bNext) bNext->previous = a;
        b->previous = aPrev;
        b->next = a;
        a->previous = b;
        a->next = bNext;
    } else {
        NodeHeader* aNext = a->next;
        NodeHeader* bPrev = b->previous;
        if (aPrev) aPrev->next = b;
        if (aNext) aNext->previous = b;
        if (bPrev) bPrev->next = a;
        if (bNext) bNext->previous = a;
        a->previous = bPrev;
        a->next = bNext;
        b->previous = aPrev;
        b->next = aNext;
    }
    if (!b->previous) return b;
    if (!a->previous) return a;
    return head;
}

bool Node_Sort(NodeHeader** head, NodeCompare compare) {
    if (!head || !*head || !compare || !(*head)->next) return false;
    bool ordered = true;
    for (NodeHeader* r = *head; r->next && ordered; r = r->next) ordered = compare(r, r->next) != 1;
    if (ordered) return false;
    NodeHeader* result = *head;
    NodeHeader* rest = result->next;
    Node_ClearLinks(result);
    while (rest) {
        NodeHeader* record = rest;
        rest = rest->next;
        Node_ClearLinks(record);
        NodeHeader* at = result;
        NodeHeader* last = nullptr;
        while (at && compare(record, at) != -1) {
            last = at;
            at = at->next;
        }
        if (at) {   // before `at`
            record->next = at;
            record->previous = at->previous;
            if (at->previous) at->previous->next = record;
            else result = record;
            at->previous = record;
        } else {
            last->next = record;
            record->previous = last;
        }
    }
    *head = result;
    return true;
}
