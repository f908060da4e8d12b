// The engine's memory arena: sizes, merging, owner lists, purge, alignment and a long random workout.
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/services/Err.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

constexpr uint64_t H = kArenaHeaderBytes;

class ArenaTest : public ::testing::Test {
protected:
    void TearDown() override { Arena_Shutdown(); }
};

TEST_F(ArenaTest, GrossSizeRoundsToTheGranulePlusTheHeader) {
    EXPECT_EQ(H, 32u);
    EXPECT_EQ(Arena_GrossSize(0), H);
    EXPECT_EQ(Arena_GrossSize(1), 32 + H);
    EXPECT_EQ(Arena_GrossSize(32), 32 + H);
    EXPECT_EQ(Arena_GrossSize(33), 64 + H);
    Arena_Init(1 << 20);
    void* p = Arena_Allocate(17);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(Arena_BlockSize(p), 17u);
    EXPECT_EQ(Arena_BlockSize(nullptr), 0u);
    EXPECT_EQ(Arena_FreeBytes(), (1u << 20) - 3 * H - Arena_GrossSize(17));
    EXPECT_EQ(Arena_Allocate(0), nullptr);
}

TEST_F(ArenaTest, SmallBudgetsGiveNoArenaOrOneGranule) {
    Arena_Init(kArenaMinimumBudget - 1);
    EXPECT_EQ(Arena_Allocate(1), nullptr);
    EXPECT_EQ(Arena_LargestFree(), 0u);
    Arena_Shutdown();

    Arena_Init(kArenaMinimumBudget);
    EXPECT_EQ(Arena_FreeBytes(), kArenaGranule);
    void* p = Arena_Allocate(kArenaGranule);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(Arena_FreeBytes(), 0u);
    EXPECT_EQ(Arena_Allocate(1), nullptr);
    Arena_Free(p);
    EXPECT_EQ(Arena_FreeBytes(), kArenaGranule);
    EXPECT_TRUE(Arena_CheckConsistency());
}

TEST_F(ArenaTest, ResizeKeepsTheAddressWhenTheSpaceAboveIsFreeAndShrinkingNeverMoves) {
    Arena_Init(1 << 20);
    char* p = static_cast<char*>(Arena_Allocate(100));
    std::memset(p, 7, 100);
    EXPECT_EQ(Arena_Resize(p, 5000), p);
    EXPECT_EQ(Arena_Resize(p, 10), p);
    EXPECT_EQ(p[9], 7);
    EXPECT_EQ(Arena_BlockSize(p), 10u);
    EXPECT_TRUE(Arena_CheckConsistency());
}

TEST_F(ArenaTest, GrowingIntoAFreePredecessorMovesTheDataDown) {
    Arena_Init(1 << 20);
    void* low = Arena_Allocate(256);
    char* p = static_cast<char*>(Arena_Allocate(64));
    void* high = Arena_Allocate(64);  // blocks growth upwards
    for (int i = 0; i < 64; ++i) p[i] = char(i);
    Arena_Free(low);
    char* q = static_cast<char*>(Arena_Resize(p, 200));
    ASSERT_NE(q, nullptr);
    EXPECT_LT(q, p);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(q[i], char(i));
    EXPECT_TRUE(Arena_CheckConsistency());
    Arena_Free(q);
    Arena_Free(high);
    EXPECT_EQ(Arena_FreeBytes(), (1u << 20) - 3 * H);
}

TEST_F(ArenaTest, FailedResizeLeavesTheBlockValid) {
    Arena_Init(4096);
    char* p = static_cast<char*>(Arena_Allocate(100));
    p[0] = 42;
    EXPECT_EQ(Arena_Resize(p, 1 << 20), nullptr);
    EXPECT_EQ(p[0], 42);
    EXPECT_EQ(Arena_BlockSize(p), 100u);
    EXPECT_TRUE(Arena_CheckConsistency());
}

int32_t gPurgeCalls = 0;
uint64_t gPurgeAsked = 0;
void* gPurgeVictim = nullptr;
int32_t PurgeOnce(uint64_t size) {
    ++gPurgeCalls;
    gPurgeAsked = size;
    if (gPurgeVictim == nullptr) return 0;
    Arena_FreeLasting(gPurgeVictim);
    gPurgeVictim = nullptr;
    return 1;
}

TEST_F(ArenaTest, PurgeCallbackIsAskedUntilItReleasesNothing) {
    Arena_Init(64 * 1024);
    gPurgeCalls = 0;
    gPurgeVictim = Arena_AllocateLasting(40000);
    Arena_SetPurgeCallback(PurgeOnce);
    void* p = Arena_Allocate(30000);  // fits only once the lasting block is given back
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(gPurgeCalls, 1);
    EXPECT_EQ(gPurgeAsked, 30000u);
    EXPECT_EQ(Arena_Allocate(60000), nullptr);
    EXPECT_EQ(gPurgeCalls, 2);
}

TEST_F(ArenaTest, ReleaseToMarkFreesTheMarkAndNewerOnly) {
    Arena_Init(1 << 20);
    void* older = Arena_Allocate(10);
    void* lasting = Arena_AllocateLasting(10);
    void* mark = Arena_Allocate(4);
    Arena_Allocate(100);
    Arena_Allocate(200);
    Arena_ReleaseJobTo(mark);
    EXPECT_EQ(Arena_Statistics().blockCount, 2u);
    EXPECT_EQ(Arena_BlockSize(older), 10u);
    Arena_ReleaseJobTo(nullptr);
    Arena_FreeLasting(lasting);
    EXPECT_EQ(Arena_Statistics().blockCount, 0u);
    EXPECT_EQ(Arena_FreeBytes(), (1u << 20) - 3 * H);
}

TEST_F(ArenaTest, AlignedAllocationsAreAlignedAndCostNoMoreThanTheAlignment) {
    Arena_Init(1 << 20);
    for (uint64_t alignment : {64u, 256u, 4096u}) {
        Arena_Allocate(16);  // moves the next block off any alignment
        uint64_t before = Arena_FreeBytes();
        void* p = Arena_AllocateLastingAligned(16416, alignment);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << alignment;
        EXPECT_LE(before - Arena_FreeBytes(), Arena_GrossSize(16416) + alignment);
        EXPECT_EQ(Arena_BlockSize(p), 16416u);
        EXPECT_TRUE(Arena_CheckConsistency());
    }
}

// A million random operations on the three lists; at the end everything is back in one free block.
TEST_F(ArenaTest, MillionRandomOperationsEndInOneFreeBlock) {
    const uint64_t budget = 16u << 20;
    Arena_Init(budget);
    const uint64_t initialFree = Arena_FreeBytes();
    EXPECT_EQ(initialFree, budget - 3 * H);
    EXPECT_EQ(Arena_Statistics().freeBlockCounter, 3);

    struct Live { void* p; uint64_t size; int list; uint8_t tag; };
    std::vector<Live> live;
    std::mt19937 random(12345);
    auto sizeOf = [&]() -> uint64_t {
        uint32_t r = random();
        switch (r % 8) {
            case 0: return 1 + (r >> 8) % 16;
            case 1: return 1 + (r >> 8) % 20000;
            default: return 1 + (r >> 8) % 512;
        }
    };
    for (int op = 0; op < 1000000; ++op) {
        uint32_t r = random();
        if (live.empty() || (r % 100 < 52 && live.size() < 4000)) {
            uint64_t n = sizeOf();
            int list = int((r >> 8) % 3);
            void* p = list == 0 ? Arena_Allocate(n) : list == 1 ? Arena_AllocatePlugIn(n) : Arena_AllocateLasting(n);
            if (p == nullptr) continue;
            uint8_t tag = uint8_t(op);
            static_cast<uint8_t*>(p)[0] = tag;
            static_cast<uint8_t*>(p)[n - 1] = tag;
            live.push_back({p, n, list, tag});
        } else {
            size_t index = (r >> 8) % live.size();
            Live entry = live[index];
            ASSERT_EQ(static_cast<uint8_t*>(entry.p)[0], entry.tag);
            ASSERT_EQ(static_cast<uint8_t*>(entry.p)[entry.size - 1], entry.tag);
            if (r % 100 >= 90 && entry.list != 2) {
                uint64_t n = sizeOf();
                void* q = entry.list == 0 ? Arena_Resize(entry.p, n) : Arena_ResizePlugIn(entry.p, n);
                if (q == nullptr) continue;
                ASSERT_EQ(static_cast<uint8_t*>(q)[0], entry.tag);
                static_cast<uint8_t*>(q)[n - 1] = entry.tag;
                live[index] = {q, n, entry.list, entry.tag};
                continue;
            }
            if (entry.list == 0) Arena_Free(entry.p);
            else if (entry.list == 1) Arena_FreePlugIn(entry.p);
            else Arena_FreeLasting(entry.p);
            live[index] = live.back();
            live.pop_back();
        }
        if (op % 100000 == 0) {
            ASSERT_TRUE(Arena_CheckConsistency()) << "after operation " << op;
        }
    }
    // Whole lists go back at once; the long-lived blocks one by one.
    for (const Live& entry : live)
        if (entry.list == 2) Arena_FreeLasting(entry.p);
    Arena_ReleasePlugInTo(nullptr);
    Arena_ReleaseJobTo(nullptr);

    ArenaStatistics stats = Arena_Statistics();
    EXPECT_TRUE(Arena_CheckConsistency());
    EXPECT_EQ(Arena_FreeBytes(), initialFree);
    EXPECT_EQ(stats.freeBlockCounter, 3);
    EXPECT_EQ(stats.blockCount, 0u);
    EXPECT_EQ(stats.grossBytes, 0u);
    EXPECT_EQ(stats.requestedBytes, 0u);
    // The lower bound of the sub-bin that holds 16 MB - 96 bytes: 2^23 + 31 x 2^18.
    EXPECT_EQ(Arena_LargestFree(), 16515072u - H);
}

TEST_F(ArenaTest, BufferWithoutMemoryIsReportedWithTheExactText) {
    Err_ResetJobErrors();
    Arena_Init(4096);
    EngineFile file{};
    BFIO_AttachReadBuffer(&file);
    EXPECT_EQ(file.buffer, nullptr);
    EXPECT_EQ(gJobErrors.kind, kErrorOutOfMemory);
    EXPECT_EQ(enginetest::KeptMessage(),
              "This application ran out of memory.  Library: BFIO  Error ID: 1  Allocation size: " +
                  std::to_string(kReadBufferBlockBytes));
    Err_ResetJobErrors();
}

}  // namespace
