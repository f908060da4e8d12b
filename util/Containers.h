// The library's containers: handle pool, keyed notification queue, pointer stack, integer sort and
// keyed record table, with the exception classes they (and the length-prefixed blocks) throw.
#pragma once
#include <cstdint>

// Four unrelated exception classes, each carrying one 32-bit code; catch them by reference.
class AllocException {
public:
    explicit AllocException(int32_t requested) : requested(requested) {}
    virtual ~AllocException() = default;
    int32_t requested;   // bytes asked for when the allocation failed
};

class PoolException {
public:
    explicit PoolException(int32_t code) : code(code) {}
    virtual ~PoolException() = default;
    int32_t code;   // 1 create failed, 2 growing for a new handle failed, 3 compact or resize failed
};

class QueueException {
public:
    explicit QueueException(int32_t code) : code(code) {}
    virtual ~QueueException() = default;
    int32_t code;   // 1 growing failed
};

class StackException {
public:
    explicit StackException(int32_t code) : code(code) {}
    virtual ~StackException() = default;
    int32_t code;   // 1 growing failed, 2 pop from empty, 4 index outside 0..top, 5 block exchange failed
};

// ---- Handle pool of fixed-size elements ----------------------------------------------------------
// Table entry per handle: > 0 the 1-based slot of a handle in use; -s a free handle keeping slot s;
// 0 a free handle without a slot.
struct Pool {
    int32_t handleCount;
    int32_t used;
    int32_t free;
    int32_t nextFree;      // a free handle (1-based) or 0 when none is known
    int32_t* table;
    int32_t elementSize;
    int32_t slotCapacity;
    uint8_t* data;         // slot s at (s - 1) * elementSize
};

Pool* Pool_Create(int32_t elementSize);
void Pool_Destroy(Pool** pool);
int32_t Pool_Alloc(Pool* pool);                 // 0 for a null pool
void* Pool_Get(Pool* pool, int32_t handle);     // null for handles not in use
void Pool_Release(Pool* pool, int32_t handle);  // a handle that is not in use is ignored
void Pool_Compact(Pool* pool);
void Pool_SetElementSize(Pool* pool, int32_t size);

// ---- Keyed queue of small records (change notifications) ------------------------------------------
// An entry whose key1, key2 and next are all 0 is free, so the pair (0, 0) is not a usable key.
struct QueueEntry {
    int32_t key1;
    int32_t key2;
    int32_t value;
    int32_t next;   // 1-based index of the following entry, 0 at the end
};

struct Queue {
    int32_t tail;   // 1-based index of the last entry
    int32_t head;   // 1-based index of the first entry
    int32_t count;
    int32_t capacity;
    QueueEntry* entries;
    uint8_t flag;   // stored only
};

void Queue_Init(Queue* queue);
void Queue_Free(Queue* queue);
// Appends (key1, key2, value) unless an entry with the same pair exists (then nothing is added).
void Queue_Push(Queue* queue, int32_t key1, int32_t key2, int32_t value);
// Head entry's fields; zeros on an empty queue.
void Queue_PeekHead(const Queue* queue, int32_t* key1, int32_t* key2, int32_t* value);
void Queue_PopHead(Queue* queue);               // nothing on an empty queue
bool Queue_IsEmpty(const Queue* queue);
void Queue_SetFlag(Queue* queue, uint8_t flag);
uint8_t Queue_GetFlag(const Queue* queue);
// 1-based chain position of the first entry after position `after` with key1; 0 when none.
int32_t Queue_PositionOf(const Queue* queue, int32_t key1, int32_t after);
void Queue_SetKey2At(Queue* queue, int32_t position, int32_t key2);
int32_t Queue_MinValue(const Queue* queue);     // 2147483647 when empty
void Queue_ClearEntries(Queue* queue, int32_t from, int32_t to);   // 1-based indices, clamped

// ---- Pointer stack (also a general pointer array) -------------------------------------------------
struct Stack {
    int32_t top = -1;           // index of the top entry, -1 when empty
    void** items = nullptr;     // entries 0..top; entry 0 is the bottom
    int32_t capacity = 0;
};

void Stack_Clear(Stack* stack);
void Stack_Empty(Stack* stack);
void Stack_Free(Stack* stack);
void Stack_Reserve(Stack* stack, int32_t n);
void Stack_Assign(const Stack* source, Stack* target);
void Stack_Push(Stack* stack, void* item);
void* Stack_Pop(Stack* stack);                  // StackException 2 when empty
void* Stack_Take(Stack* stack);
void* Stack_Top(const Stack* stack);            // null when empty
int32_t Stack_TopIndex(const Stack* stack);
bool Stack_IsEmpty(const Stack* stack);
void* Stack_At(const Stack* stack, int32_t index);   // StackException 4 outside 0..top
int32_t Stack_IndexOf(const Stack* stack, const void* item);
void Stack_SetTop(Stack* stack, void* item);
void Stack_SetAt(Stack* stack, int32_t index, void* item);
void Stack_RemoveAt(Stack* stack, int32_t index);
void Stack_Swap(Stack* stack, int32_t i, int32_t j);
// The later block moves to the earlier position, then the entries between, then the earlier block;
// nothing unless both blocks lie within 0..top and do not overlap.
void Stack_SwapBlocks(Stack* stack, int32_t a, int32_t lengthA, int32_t b, int32_t lengthB);
void Stack_Reverse(Stack* stack);

// ---- Sorting ----------------------------------------------------------------------------------------
using SortCompare = int16_t (*)(int32_t a, int32_t b);   // negative when a is smaller
// Ascending for order -1, descending for 1; false (nothing moved) for another order or an ordered array.
bool Sort_Ints(int32_t* values, int32_t count, int16_t order, SortCompare compare);

// ---- Keyed record table: 16-byte records in ascending key order ------------------------------------
struct KeyTableRecord {
    int32_t word0;
    int32_t key;
    int32_t word2;
    int32_t word3;
};

struct KeyTable {
    int32_t count;
    KeyTableRecord* records;
};

void KeyTable_Init(KeyTable* table);
void KeyTable_Free(KeyTable* table);
KeyTableRecord* KeyTable_At(KeyTable* table, int32_t index);   // null outside 0..count-1
void KeyTable_Allocate(KeyTable* table, int32_t count);         // records zeroed
int32_t KeyTable_Find(const KeyTable* table, int32_t key);     // position from 1, 0 when none
void KeyTable_Put(KeyTable* table, const KeyTableRecord& record);
// Keeps only the records outside first..last; a first key of 0 or below removes every record.
void KeyTable_RemoveRange(KeyTable* table, int32_t firstKey, int32_t lastKey);
// Records below the range, one per key of the range (existing ones kept, new ones empty), records above.
void KeyTable_CoverRange(KeyTable* table, int32_t firstKey, int32_t lastKey);
