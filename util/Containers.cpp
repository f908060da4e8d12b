// The library's containers: handle pool, keyed notification queue, pointer stack, integer sort and
// keyed record table.
#include "util/Containers.h"

#include <cstdlib>
#include <cstring>

namespace {

// malloc with a null result for sizes that do not fit; callers turn null into their exception.
void* AllocBytes(int64_t bytes) {
    if (bytes < 0 || bytes > INT32_MAX) return nullptr;
    return std::malloc(bytes == 0 ? 1 : static_cast<size_t>(bytes));
}

void* ReallocBytes(void* old, int64_t bytes) {
    if (bytes < 0 || bytes > INT32_MAX) return nullptr;
    return std::realloc(old, bytes == 0 ? 1 : static_cast<size_t>(bytes));
}

}  // namespace

// ---- Pool ----------------------------------------------------------------------------------------

Pool* Pool_Create(int32_t elementSize) {
    Pool* pool = static_cast<Pool*>(std::calloc(1, sizeof(Pool)));
    if (!pool) throw PoolException(1);
    pool->elementSize = elementSize < 0 ? 0 : elementSize;
    if (pool->elementSize == 0) return pool;
    pool->table = static_cast<int32_t*>(AllocBytes(32 * int64_t(sizeof(int32_t))));
    pool->data = static_cast<uint8_t*>(AllocBytes(32 * int64_t(pool->elementSize)));
    if (!pool->table || !pool->data) {
        std::free(pool->table);
        std::free(pool->data);
        std::free(pool);
        throw PoolException(1);
    }
    for (int32_t i = 0; i < 32; ++i) pool->table[i] = -(i + 1);
    pool->handleCount = 32;
    pool->free = 32;
    pool->nextFree = 1;
    pool->slotCapacity = 32;
    return pool;
}

void Pool_Destroy(Pool** pool) {
    if (!pool || !*pool) return;
    std::free((*pool)->data);
    std::free((*pool)->table);
    std::free(*pool);
    *pool = nullptr;
}

namespace {
// Grows the data buffer by `slots` slots; throws PoolException 2.
void GrowSlots(Pool* pool, int32_t slots) {
    const int64_t bytes = (int64_t(pool->slotCapacity) + slots) * pool->elementSize;
    void* grown = ReallocBytes(pool->data, bytes);
    if (!grown) throw PoolException(2);
    pool->data = static_cast<uint8_t*>(grown);
    pool->slotCapacity += slots;
}

int32_t FirstNotInUse(const Pool* pool, int32_t fromIndex) {
    for (int32_t i = fromIndex; i < pool->handleCount; ++i)
        if (pool->table[i] <= 0) return i + 1;
    return 0;
}
}  // namespace

int32_t Pool_Alloc(Pool* pool) {
    if (!pool) return 0;
    if (pool->free <= 0) {
        if (pool->handleCount > INT32_MAX - 32) throw PoolException(2);
        void* table = ReallocBytes(pool->table, (int64_t(pool->handleCount) + 32) * int64_t(sizeof(int32_t)));
        if (!table) throw PoolException(2);
        pool->table = static_cast<int32_t*>(table);
        const int32_t firstSlot = pool->slotCapacity + 1;
        GrowSlots(pool, 32);
        for (int32_t i = 0; i < 32; ++i) pool->table[pool->handleCount + i] = -(firstSlot + i);
        pool->nextFree = pool->handleCount + 1;
        pool->free = 32;
        pool->handleCount += 32;
    }
    if (pool->nextFree == 0) pool->nextFree = FirstNotInUse(pool, 0);
    if (pool->nextFree == 0) throw PoolException(2);   // counters out of step with the table
    const int32_t handle = pool->nextFree;
    if (pool->table[handle - 1] == 0) {
        // Free handles left without slots by Pool_Compact: give a run of them new slots at once.
        int32_t n = 0;
        while (n <= 32 && handle - 1 + n < pool->handleCount && pool->table[handle - 1 + n] == 0) ++n;
        const int32_t firstSlot = pool->slotCapacity + 1;
        GrowSlots(pool, n);
        for (int32_t i = 0; i < n; ++i) pool->table[handle - 1 + i] = -(firstSlot + i);
    }
    pool->table[handle - 1] = -pool->table[handle - 1];
    pool->nextFree = FirstNotInUse(pool, handle);
    --pool->free;
    ++pool->used;
    return handle;
}

void* Pool_Get(Pool* pool, int32_t handle) {
    if (!pool || handle < 1 || handle > pool->handleCount) return nullptr;
    const int32_t slot = pool->table[handle - 1];
    if (slot <= 0 || slot > pool->handleCount || slot > pool->slotCapacity) return nullptr;
    return pool->data + int64_t(slot - 1) * pool->elementSize;
}

void Pool_Release(Pool* pool, int32_t handle) {
    if (!pool || pool->used <= 0 || handle < 1 || handle > pool->handleCount) return;
    int32_t& entry = pool->table[handle - 1];
    if (entry <= 0) return;   // already free: releasing it again would unbalance the counters
    entry = -entry;
    if (pool->nextFree != 0 && handle < pool->nextFree) pool->nextFree = handle;
    ++pool->free;
    --pool->used;
}

void Pool_Compact(Pool* pool) {
    if (!pool) return;
    uint8_t* data = static_cast<uint8_t*>(AllocBytes(int64_t(pool->used) * pool->elementSize));
    if (!data) throw PoolException(3);
    int32_t slot = 0;
    for (int32_t h = 0; h < pool->handleCount; ++h) {
        const int32_t old = pool->table[h];
        if (old > 0 && old <= pool->slotCapacity && slot < pool->used) {
            std::memcpy(data + int64_t(slot) * pool->elementSize, pool->data + int64_t(old - 1) * pool->elementSize,
                        pool->elementSize);
            pool->table[h] = ++slot;
        } else {
            pool->table[h] = 0;
        }
    }
    std::free(pool->data);
    pool->data = data;
    pool->slotCapacity = pool->used;
    pool->nextFree = 0;
}

void Pool_SetElementSize(Pool* pool, int32_t size) {
    if (!pool || size < 0 || size == pool->elementSize) return;
    if (pool->data) {
        uint8_t* data = static_cast<uint8_t*>(AllocBytes(int64_t(pool->slotCapacity) * size));
        if (!data) throw PoolException(3);
        const int32_t keep = size < pool->elementSize ? size : pool->elementSize;
        for (int32_t h = 0; h < pool->handleCount; ++h) {
            const int32_t slot = pool->table[h];
            if (slot > 0 && slot <= pool->slotCapacity)
                std::memcpy(data + int64_t(slot - 1) * size, pool->data + int64_t(slot - 1) * pool->elementSize, keep);
        }
        std::free(pool->data);
        pool->data = data;
    }
    pool->elementSize = size;
}

// ---- Queue ---------------------------------------------------------------------------------------

void Queue_Init(Queue* queue) {
    if (!queue) return;
    *queue = Queue{};
}

void Queue_Free(Queue* queue) {
    if (!queue) return;
    std::free(queue->entries);
    const uint8_t flag = queue->flag;
    *queue = Queue{};
    queue->flag = flag;
}

namespace {
bool IsFreeEntry(const QueueEntry& e) { return e.key1 == 0 && e.key2 == 0 && e.next == 0; }
}

void Queue_Push(Queue* queue, int32_t key1, int32_t key2, int32_t value) {
    if (!queue) return;
    if (!queue->entries) {
        queue->entries = static_cast<QueueEntry*>(std::calloc(128, sizeof(QueueEntry)));
        if (!queue->entries) throw QueueException(1);
        queue->capacity = 128;
        queue->count = 0;
    }
    if (queue->count == 0) {
        queue->entries[0] = QueueEntry{key1, key2, value, 0};
        queue->head = queue->tail = 1;
        queue->count = 1;
        return;
    }
    for (int32_t i = 0; i < queue->capacity; ++i)
        if (queue->entries[i].key1 == key1 && queue->entries[i].key2 == key2) return;   // absorbed
    int32_t index = 0;
    if (queue->count < queue->capacity) {
        for (int32_t i = 0; i < queue->capacity; ++i)
            if (IsFreeEntry(queue->entries[i]) && i + 1 != queue->tail) { index = i + 1; break; }
    }
    if (index == 0) {
        if (queue->capacity > INT32_MAX - 128) throw QueueException(1);
        const int32_t capacity = queue->capacity + 128;
        void* grown = ReallocBytes(queue->entries, int64_t(capacity) * int64_t(sizeof(QueueEntry)));
        if (!grown) throw QueueException(1);
        queue->entries = static_cast<QueueEntry*>(grown);
        std::memset(queue->entries + queue->capacity, 0, 128 * sizeof(QueueEntry));
        queue->capacity = capacity;
        index = queue->count + 1;
    }
    queue->entries[index - 1] = QueueEntry{key1, key2, value, 0};
    queue->entries[queue->tail - 1].next = index;
    queue->tail = index;
    ++queue->count;
}

void Queue_PeekHead(const Queue* queue, int32_t* key1, int32_t* key2, int32_t* value) {
    int32_t k1 = 0, k2 = 0, v = 0;
    if (queue && queue->entries && queue->count > 0) {
        const QueueEntry& e = queue->entries[queue->head - 1];
        k1 = e.key1;
        k2 = e.key2;
        v = e.value;
    }
    if (key1) *key1 = k1;
    if (key2) *key2 = k2;
    if (value) *value = v;
}

void Queue_PopHead(Queue* queue) {
    if (!queue || !queue->entries || queue->count <= 0) return;
    QueueEntry& e = queue->entries[queue->head - 1];
    queue->head = e.next;
    e = QueueEntry{};
    --queue->count;
}

bool Queue_IsEmpty(const Queue* queue) { return !queue || queue->count == 0; }
void Queue_SetFlag(Queue* queue, uint8_t flag) { if (queue) queue->flag = flag; }
uint8_t Queue_GetFlag(const Queue* queue) { return queue ? queue->flag : 0; }

namespace {
// Walks the chain calling visit(position, entry) until it returns true; bounded by count.
template <typename Visit>
void WalkChain(const Queue* queue, Visit visit) {
    if (!queue || !queue->entries) return;
    int32_t index = queue->head;
    for (int32_t position = 1; position <= queue->count && index >= 1 && index <= queue->capacity; ++position) {
        QueueEntry& e = queue->entries[index - 1];
        if (visit(position, e)) return;
        index = e.next;
    }
}
}  // namespace

int32_t Queue_PositionOf(const Queue* queue, int32_t key1, int32_t after) {
    int32_t found = 0;
    WalkChain(queue, [&](int32_t position, QueueEntry& e) {
        if (position > after && e.key1 == key1) { found = position; return true; }
        return false;
    });
    return found;
}

void Queue_SetKey2At(Queue* queue, int32_t position, int32_t key2) {
    WalkChain(queue, [&](int32_t p, QueueEntry& e) {
        if (p != position) return false;
        e.key2 = key2;
        return true;
    });
}

int32_t Queue_MinValue(const Queue* queue) {
    int32_t least = INT32_MAX;
    WalkChain(queue, [&](int32_t, QueueEntry& e) {
        if (e.value < least) least = e.value;
        return false;
    });
    return least;
}

void Queue_ClearEntries(Queue* queue, int32_t from, int32_t to) {
    if (!queue || !queue->entries) return;
    if (from < 1) from = 1;
    if (to > queue->capacity) to = queue->capacity;
    for (int32_t i = from; i <= to; ++i) queue->entries[i - 1] = QueueEntry{};
}

// ---- Stack ---------------------------------------------------------------------------------------

void Stack_Clear(Stack* stack) { if (stack) stack->top = -1; }
void Stack_Empty(Stack* stack) { Stack_Clear(stack); }

void Stack_Free(Stack* stack) {
    if (!stack) return;
    std::free(stack->items);
    *stack = Stack{};
}

void Stack_Reserve(Stack* stack, int32_t n) {
    if (!stack || n <= stack->capacity) return;
    void* grown = ReallocBytes(stack->items, int64_t(n) * int64_t(sizeof(void*)));
    if (!grown) throw StackException(1);
    stack->items = static_cast<void**>(grown);
    stack->capacity = n;
}

void Stack_Assign(const Stack* source, Stack* target) {
    if (!source || !target || source == target) return;
    Stack_Reserve(target, source->top + 1);
    if (source->top >= 0) std::memcpy(target->items, source->items, sizeof(void*) * (source->top + 1));
    target->top = source->top;
}

void Stack_Push(Stack* stack, void* item) {
    if (!stack) return;
    const int32_t size = stack->top + 1;
    if (size == stack->capacity) {
        if (size > INT32_MAX / 2) throw StackException(1);
        Stack_Reserve(stack, size + (size > 1 ? size : 1));
    }
    stack->items[++stack->top] = item;
}

void* Stack_Pop(Stack* stack) {
    if (!stack || stack->top < 0) throw StackException(2);
    return stack->items[stack->top--];
}

void* Stack_Take(Stack* stack) { return Stack_Pop(stack); }
void* Stack_Top(const Stack* stack) { return stack && stack->top >= 0 ? stack->items[stack->top] : nullptr; }
int32_t Stack_TopIndex(const Stack* stack) { return stack ? stack->top : -1; }
bool Stack_IsEmpty(const Stack* stack) { return !stack || stack->top < 0; }

namespace {
bool InStack(const Stack* stack, int32_t index) { return stack && index >= 0 && index <= stack->top; }
}

void* Stack_At(const Stack* stack, int32_t index) {
    if (!InStack(stack, index)) throw StackException(4);
    return stack->items[index];
}

int32_t Stack_IndexOf(const Stack* stack, const void* item) {
    if (!stack) return -1;
    for (int32_t i = 0; i <= stack->top; ++i)
        if (stack->items[i] == item) return i;
    return -1;
}

void Stack_SetTop(Stack* stack, void* item) { if (stack && stack->top >= 0) stack->items[stack->top] = item; }
void Stack_SetAt(Stack* stack, int32_t index, void* item) { if (InStack(stack, index)) stack->items[index] = item; }

void Stack_RemoveAt(Stack* stack, int32_t index) {
    if (!InStack(stack, index)) return;
    std::memmove(stack->items + index, stack->items + index + 1, sizeof(void*) * (stack->top - index));
    --stack->top;
}

void Stack_Swap(Stack* stack, int32_t i, int32_t j) {
    if (!InStack(stack, i) || !InStack(stack, j)) return;
    void* t = stack->items[i];
    stack->items[i] = stack->items[j];
    stack->items[j] = t;
}

void Stack_SwapBlocks(Stack* stack, int32_t a, int32_t lengthA, int32_t b, int32_t lengthB) {
    if (!stack || lengthA < 0 || lengthB < 0) return;
    if (a > b) {
        int32_t t = a; a = b; b = t;
        t = lengthA; lengthA = lengthB; lengthB = t;
    }
    const int64_t endA = int64_t(a) + lengthA, endB = int64_t(b) + lengthB;
    if (a < 0 || endA > b || endB > int64_t(stack->top) + 1) return;
    // Rotate a..endB so that the later block comes first, the middle next and the earlier block last.
    const int64_t total = endB - a;
    void** scratch = static_cast<void**>(AllocBytes(total * int64_t(sizeof(void*))));
    if (!scratch) throw StackException(5);
    int64_t k = 0;
    for (int64_t i = b; i < endB; ++i) scratch[k++] = stack->items[i];
    for (int64_t i = endA; i < b; ++i) scratch[k++] = stack->items[i];
    for (int64_t i = a; i < endA; ++i) scratch[k++] = stack->items[i];
    std::memcpy(stack->items + a, scratch, sizeof(void*) * total);
    std::free(scratch);
}

void Stack_Reverse(Stack* stack) {
    if (!stack) return;
    for (int32_t i = 0, j = stack->top; i < j; ++i, --j) Stack_Swap(stack, i, j);
}

// ---- Sorting -------------------------------------------------------------------------------------

bool Sort_Ints(int32_t* values, int32_t count, int16_t order, SortCompare compare) {
    if (!values || count < 2 || (order != -1 && order != 1)) return false;
    // outOfOrder(x, y): x must come after y.
    auto outOfOrder = [&](int32_t x, int32_t y) {
        const int16_t c = compare ? compare(x, y) : static_cast<int16_t>(x < y ? -1 : (x > y ? 1 : 0));
        return order == -1 ? c > 0 : c < 0;
    };
    bool unordered = false;
    for (int32_t i = 0; i + 1 < count && !unordered; ++i) unordered = outOfOrder(values[i], values[i + 1]);
    if (!unordered) return false;
    for (int32_t gap = count / 2; gap >= 1; --gap) {
        for (int32_t i = gap; i < count; ++i) {
            const int32_t v = values[i];
            int32_t j = i;
            while (j >= gap && outOfOrder(values[j - gap], v)) {
                values[j] = values[j - gap];
                j -= gap;
            }
            values[j] = v;
        }
    }
    return true;
}

// ---- Keyed record table --------------------------------------------------------------------------

void KeyTable_Init(KeyTable* table) {
    if (table) *table = KeyTable{0, nullptr};
}

void KeyTable_Free(KeyTable* table) {
    if (!table) return;
    std::free(table->records);
    table->records = nullptr;
    table->count = 0;
}

KeyTableRecord* KeyTable_At(KeyTable* table, int32_t index) {
    if (!table || !table->records || index < 0 || index >= table->count) return nullptr;
    return &table->records[index];
}

void KeyTable_Allocate(KeyTable* table, int32_t count) {
    if (!table) return;
    if (count < 0) count = 0;
    KeyTableRecord* records = static_cast<KeyTableRecord*>(std::calloc(count ? count : 1, sizeof(KeyTableRecord)));
    if (!records) throw AllocException(count > INT32_MAX / 16 ? INT32_MAX : count * 16);
    std::free(table->records);
    table->records = records;
    table->count = count;
}

int32_t KeyTable_Find(const KeyTable* table, int32_t key) {
    if (!table || !table->records) return 0;
    for (int32_t i = 0; i < table->count; ++i)
        if (table->records[i].key == key) return i + 1;
    return 0;
}

void KeyTable_Put(KeyTable* table, const KeyTableRecord& record) {
    if (!table) return;
    if (table->records && table->count > 0) {
        const int64_t guess = int64_t(record.key) - table->records[0].key;
        if (guess >= 0 && guess < table->count && table->records[guess].key == record.key) {
            table->records[guess] = record;
            return;
        }
        const int32_t found = KeyTable_Find(table, record.key);
        if (found) {
            table->records[found - 1] = record;
            return;
        }
    }
    int32_t at = 0;
    while (at < table->count && table->records[at].key < record.key) ++at;
    KeyTableRecord* records = static_cast<KeyTableRecord*>(AllocBytes((int64_t(table->count) + 1) * 16));
    if (!records) throw AllocException(INT32_MAX);
    if (at > 0) std::memcpy(records, table->records, sizeof(KeyTableRecord) * at);
    records[at] = record;
    if (table->count > at) std::memcpy(records + at + 1, table->records + at, sizeof(KeyTableRecord) * (table->count - at));
    std::free(table->records);
    table->records = records;
    ++table->count;
}

void KeyTable_RemoveRange(KeyTable* table, int32_t firstKey, int32_t lastKey) {
    if (!table || !table->records) return;
    if (firstKey <= 0) {
        KeyTable_Free(table);
        return;
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < table->count; ++i) {
        const int32_t k = table->records[i].key;
        if (k < firstKey || k > lastKey) table->records[kept++] = table->records[i];
    }
    table->count = kept;
}

void KeyTable_CoverRange(KeyTable* table, int32_t firstKey, int32_t lastKey) {
    if (!table || lastKey < firstKey) return;
    int32_t below = 0, above = 0;
    for (int32_t i = 0; i < table->count; ++i) {
        if (table->records[i].key < firstKey) ++below;
        else if (table->records[i].key > lastKey) ++above;
    }
    const int64_t span = int64_t(lastKey) - firstKey + 1;
    const int64_t total = below + span + above;
    if (total > INT32_MAX / 16) throw AllocException(INT32_MAX);
    KeyTableRecord* records = static_cast<KeyTableRecord*>(std::calloc(static_cast<size_t>(total), 16));
    if (!records) throw AllocException(static_cast<int32_t>(total * 16));
    int64_t k = 0;
    for (int32_t i = 0; i < table->count; ++i)
        if (table->records[i].key < firstKey) records[k++] = table->records[i];
    for (int64_t key = firstKey; key <= lastKey; ++key) {
        // Every record already held for a key of the range keeps its contents.
        const int32_t found = KeyTable_Find(table, static_cast<int32_t>(key));
        if (found) records[k] = table->records[found - 1];
        records[k++].key = static_cast<int32_t>(key);
    }
    for (int32_t i = 0; i < table->count; ++i)
        if (table->records[i].key > lastKey) records[k++] = table->records[i];
    std::free(table->records);
    table->records = records;
    table->count = static_cast<int32_t>(total);
}
