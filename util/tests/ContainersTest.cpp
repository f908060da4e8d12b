// Handle pool, notification queue, pointer stack, sort and keyed table.
#include "util/Containers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
struct PoolDeleter {
    Pool* pool;
    ~PoolDeleter() { Pool_Destroy(&pool); }
};
}  // namespace

TEST(Pool, HandsOutReleasedHandlesAgainInTheirOldSlots) {
    PoolDeleter p{Pool_Create(8)};
    EXPECT_EQ(Pool_Alloc(p.pool), 1);
    EXPECT_EQ(Pool_Alloc(p.pool), 2);
    EXPECT_EQ(Pool_Alloc(p.pool), 3);
    uint8_t* second = static_cast<uint8_t*>(Pool_Get(p.pool, 2));
    std::memcpy(second, "pool-two", 8);
    Pool_Release(p.pool, 2);
    EXPECT_EQ(Pool_Get(p.pool, 2), nullptr);
    Pool_Release(p.pool, 2);   // a second release is ignored
    EXPECT_EQ(p.pool->used, 2);
    EXPECT_EQ(p.pool->free, 30);
    EXPECT_EQ(Pool_Alloc(p.pool), 2);
    EXPECT_EQ(Pool_Get(p.pool, 2), second);
    EXPECT_EQ(std::memcmp(second, "pool-two", 8), 0);
    EXPECT_EQ(Pool_Get(p.pool, 0), nullptr);
    EXPECT_EQ(Pool_Get(p.pool, 33), nullptr);
}

TEST(Pool, GrowsByThirtyTwoHandles) {
    PoolDeleter p{Pool_Create(4)};
    for (int i = 1; i <= 32; ++i) *static_cast<int32_t*>(Pool_Get(p.pool, Pool_Alloc(p.pool))) = i;
    EXPECT_EQ(Pool_Alloc(p.pool), 33);
    EXPECT_EQ(p.pool->handleCount, 64);
    for (int i = 1; i <= 32; ++i) EXPECT_EQ(*static_cast<int32_t*>(Pool_Get(p.pool, i)), i);
}

TEST(Pool, CompactMovesElementsDownAndGivesFreedHandlesNewSlots) {
    PoolDeleter p{Pool_Create(4)};
    for (int i = 1; i <= 3; ++i) *static_cast<int32_t*>(Pool_Get(p.pool, Pool_Alloc(p.pool))) = i * 100;
    Pool_Release(p.pool, 2);
    Pool_Compact(p.pool);
    EXPECT_EQ(p.pool->table[2], 2);   // handle 3 now in slot 2
    EXPECT_EQ(p.pool->table[1], 0);
    EXPECT_EQ(*static_cast<int32_t*>(Pool_Get(p.pool, 3)), 300);
    EXPECT_EQ(Pool_Alloc(p.pool), 2);
    EXPECT_EQ(p.pool->table[1], 3);   // a new slot 3
    *static_cast<int32_t*>(Pool_Get(p.pool, 2)) = 222;
    EXPECT_EQ(*static_cast<int32_t*>(Pool_Get(p.pool, 1)), 100);
    EXPECT_EQ(*static_cast<int32_t*>(Pool_Get(p.pool, 3)), 300);
    Pool_SetElementSize(p.pool, 8);
    EXPECT_EQ(*static_cast<int32_t*>(Pool_Get(p.pool, 2)), 222);
    EXPECT_EQ(Pool_Alloc(nullptr), 0);
}

TEST(Queue, AbsorbsDuplicatePairsAndGrowsBy128) {
    Queue q;
    Queue_Init(&q);
    Queue_Push(&q, 5, 7, 1);
    Queue_Push(&q, 5, 7, 2);
    EXPECT_EQ(q.count, 1);
    int32_t k1, k2, v;
    Queue_PeekHead(&q, &k1, &k2, &v);
    EXPECT_EQ(v, 1);
    for (int i = 2; i <= 128; ++i) Queue_Push(&q, i, 1, i);
    EXPECT_EQ(q.capacity, 128);
    Queue_Push(&q, 1000, 1, -4);
    EXPECT_EQ(q.capacity, 256);
    EXPECT_EQ(q.count, 129);
    EXPECT_EQ(Queue_MinValue(&q), -4);
    EXPECT_EQ(Queue_PositionOf(&q, 3, 0), 3);
    EXPECT_EQ(Queue_PositionOf(&q, 3, 3), 0);
    // Pop everything in push order.
    std::vector<int32_t> order;
    while (!Queue_IsEmpty(&q)) {
        Queue_PeekHead(&q, &k1, &k2, &v);
        order.push_back(k1);
        Queue_PopHead(&q);
    }
    ASSERT_EQ(order.size(), 129u);
    EXPECT_EQ(order.front(), 5);
    EXPECT_EQ(order[1], 2);
    EXPECT_EQ(order.back(), 1000);
    EXPECT_EQ(Queue_MinValue(&q), INT32_MAX);
    Queue_Free(&q);
}

TEST(Queue, ReusesFreedEntriesInIndexOrder) {
    Queue q;
    Queue_Init(&q);
    Queue_Push(&q, 1, 1, 10);
    Queue_Push(&q, 2, 1, 20);
    Queue_Push(&q, 3, 1, 30);
    Queue_PopHead(&q);                 // frees index 1
    Queue_Push(&q, 4, 1, 40);          // takes index 1, chained after 3
    EXPECT_EQ(q.entries[0].key1, 4);
    EXPECT_EQ(Queue_PositionOf(&q, 4, 0), 3);
    Queue_SetKey2At(&q, 3, 9);
    EXPECT_EQ(q.entries[0].key2, 9);
    Queue_SetFlag(&q, 7);
    EXPECT_EQ(Queue_GetFlag(&q), 7);
    Queue_Free(&q);
}

TEST(Stack, PushPopAndErrors) {
    Stack s;
    EXPECT_EQ(Stack_Top(&s), nullptr);
    try {
        Stack_Pop(&s);
        FAIL();
    } catch (const StackException& e) {
        EXPECT_EQ(e.code, 2);
    }
    int items[9];
    for (int& i : items) Stack_Push(&s, &i);
    EXPECT_EQ(Stack_TopIndex(&s), 8);
    EXPECT_EQ(s.capacity, 16);
    try {
        Stack_At(&s, 9);
        FAIL();
    } catch (const StackException& e) {
        EXPECT_EQ(e.code, 4);
    }
    Stack_SwapBlocks(&s, 5, 4, 0, 2);
    const int expected[] = {5, 6, 7, 8, 2, 3, 4, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Stack_At(&s, i), &items[expected[i]]) << i;
    Stack_SwapBlocks(&s, 0, 3, 2, 2);   // overlapping: nothing
    EXPECT_EQ(Stack_At(&s, 0), &items[5]);
    EXPECT_EQ(Stack_IndexOf(&s, &items[0]), 7);
    Stack_RemoveAt(&s, 0);
    EXPECT_EQ(Stack_At(&s, 0), &items[6]);
    Stack_Reverse(&s);
    EXPECT_EQ(Stack_Top(&s), &items[6]);
    Stack copy;
    Stack_Assign(&s, &copy);
    EXPECT_EQ(Stack_Pop(&copy), &items[6]);
    EXPECT_EQ(Stack_TopIndex(&s), 7);
    Stack_Free(&copy);
    Stack_Free(&s);
    EXPECT_TRUE(Stack_IsEmpty(&s));
}

TEST(Sort, SortsBothWaysAndReportsOrderedInput) {
    int32_t ascending[] = {1, 2, 3, 4};
    EXPECT_FALSE(Sort_Ints(ascending, 4, -1, nullptr));
    EXPECT_FALSE(Sort_Ints(ascending, 4, 0, nullptr));
    std::vector<int32_t> v = {5, -3, 9, 9, 0, 12, -7, 4, 1};
    std::vector<int32_t> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(Sort_Ints(v.data(), int32_t(v.size()), -1, nullptr));
    EXPECT_EQ(v, sorted);
    EXPECT_TRUE(Sort_Ints(v.data(), int32_t(v.size()), 1, nullptr));
    EXPECT_EQ(v, std::vector<int32_t>(sorted.rbegin(), sorted.rend()));
    auto byAbs = [](int32_t a, int32_t b) -> int16_t { return std::abs(a) < std::abs(b) ? -1 : std::abs(a) > std::abs(b); };
    EXPECT_TRUE(Sort_Ints(v.data(), int32_t(v.size()), -1, byAbs));
    EXPECT_EQ(v.front(), 0);
    EXPECT_EQ(std::abs(v.back()), 12);
}

TEST(KeyTable, KeepsRecordsInKeyOrder) {
    KeyTable t;
    KeyTable_Init(&t);
    KeyTable_Put(&t, {1, 20, 0, 0});
    KeyTable_Put(&t, {2, 10, 0, 0});
    KeyTable_Put(&t, {3, 30, 0, 0});
    KeyTable_Put(&t, {4, 20, 0, 0});
    ASSERT_EQ(t.count, 3);
    EXPECT_EQ(KeyTable_At(&t, 0)->key, 10);
    EXPECT_EQ(KeyTable_At(&t, 1)->word0, 4);
    EXPECT_EQ(KeyTable_Find(&t, 30), 3);
    KeyTable_CoverRange(&t, 20, 23);
    ASSERT_EQ(t.count, 6);
    EXPECT_EQ(KeyTable_At(&t, 1)->word0, 4);
    EXPECT_EQ(KeyTable_At(&t, 2)->key, 21);
    EXPECT_EQ(KeyTable_At(&t, 2)->word0, 0);
    EXPECT_EQ(KeyTable_At(&t, 5)->key, 30);
    KeyTable_RemoveRange(&t, 21, 30);
    EXPECT_EQ(t.count, 2);
    KeyTable_RemoveRange(&t, 0, 5);
    EXPECT_EQ(t.count, 0);
    KeyTable_Free(&t);
}
