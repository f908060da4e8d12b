// The header every scene record begins with, the process-wide serial ids, and the operations on the
// doubly linked record lists it forms (a list is named by its first record, its head).
#pragma once
#include <cstdint>

// Six words at the start of every scene record. previous and next are native pointers; everything
// that goes to a file or the undo journal is written field by field, never as these bytes.
struct NodeHeader {
    NodeHeader* previous;   // null at the head
    NodeHeader* next;       // null at the end
    int32_t serialId;
    uint32_t kindWord;      // low 16 bits kind, high 16 bits category
    uint32_t word5;         // cleared by the initialisers; each record family's own use
    uint32_t recordWord;    // channel id in channels, selection bits in elements
};

// Categories (high half of the kind word).
enum NodeCategory : int16_t {
    kCategorySubRecord = 0,
    kCategorySingleton = 1,
    kCategoryPlain = 2,
    kCategorySmall = 3,
    kCategoryFull = 4,
};

// Every operation accepts a null record and then does nothing and returns null, 0 or false.
void Node_ClearLinks(NodeHeader* record);
void Node_Init(NodeHeader* record, int16_t kind, int16_t category);   // takes a fresh serial id
void Node_InitBare(NodeHeader* record);                              // channels and keys
void Node_AssignId(NodeHeader* record);
void Node_SetId(NodeHeader* record, int32_t id);
int32_t Node_GetId(const NodeHeader* record);
void Node_SetKind(NodeHeader* record, int16_t kind, int16_t category);
int16_t Node_GetKind(const NodeHeader* record);
int16_t Node_GetCategory(const NodeHeader* record);
void Node_SetRecordWord(NodeHeader* record, uint32_t value);
uint32_t Node_GetRecordWord(const NodeHeader* record);

NodeHeader* Node_GetNext(const NodeHeader* record);
NodeHeader* Node_GetPrev(const NodeHeader* record);
NodeHeader* Node_GetFirst(NodeHeader* record);
NodeHeader* Node_GetLast(NodeHeader* record);
NodeHeader* Node_FindById(NodeHeader* start, int32_t id);   // from start onwards
int32_t Node_GetIndex(const NodeHeader* record);             // from 1 at the head
NodeHeader* Node_GetNth(NodeHeader* start, int32_t n);       // n < 1: start itself
int32_t Node_Count(const NodeHeader* start);                 // start to the end

// A null `after` makes the new record a one-record list.
void Node_InsertAfter(NodeHeader* after, NodeHeader* record);
void Node_InsertChainAfter(NodeHeader* after, NodeHeader* chain);
// Unlinks the record and returns the head of what remains.
NodeHeader* Node_Remove(NodeHeader* head, NodeHeader* record);
void Node_CutBefore(NodeHeader* record);
NodeHeader* Node_MoveToFront(NodeHeader* anyRecord, NodeHeader* record);
NodeHeader* Node_MoveToEnd(NodeHeader* head, NodeHeader* record);
NodeHeader* Node_Reverse(NodeHeader* head);
NodeHeader* Node_Swap(NodeHeader* head, NodeHeader* a, NodeHeader* b);

// -1 when a belongs before b, 1 after, 0 equal.
using NodeCompare = int16_t (*)(const NodeHeader* a, const NodeHeader* b);
// Stable insertion sort; false (list untouched) when compare is null, the list is shorter than two or
// already in order.
bool Node_Sort(NodeHeader** head, NodeCompare compare);

// The serial-id counter: starts at 2147483647, counts down and skips 0. Process-wide, main thread
// only, not thread-safe. The reset is for tests.
void Node_ResetSerialCounter(int32_t next = 2147483647);
int32_t Node_PeekSerialCounter();
