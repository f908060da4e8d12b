// The named status block: creation and opening, refused blocks, the attach rules, counted texts, the
// per-thread lock and a holder that dies with the lock.
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "farm/comm/Comm_SharedMem.h"
#include "platform/ipc/NamedSharedMemory.h"

namespace {

// Ids of this test process only, removed afterwards.
class StatusBlockTest : public ::testing::Test {
protected:
    int32_t id = 0;
    void SetUp() override {
        static int32_t next = 0;
        id = int32_t(getpid()) * 16 + (next++ % 16) + 100000;
        Remove();
    }
    void TearDown() override { Remove(); }
    void Remove() const {
        shm_unlink(ipc::PosixName("Mem" + std::to_string(id)).c_str());
        shm_unlink(ipc::PosixName("Mutex" + std::to_string(id)).c_str());
    }
};

TEST_F(StatusBlockTest, TheFirstCreatesAZeroedBlockAndTheSecondOpensIt) {
    Comm_SharedMem first(536, id);
    ASSERT_TRUE(first.HasBlock());
    EXPECT_EQ(first.GetSize(), 536);
    for (int i = 0; i < 536; ++i) ASSERT_EQ(first.GetData()[i], 0) << i;
    first.GetData()[535] = 7;
    Comm_SharedMem second(536, id);
    ASSERT_TRUE(second.HasBlock());
    EXPECT_EQ(second.GetSize(), 536);
    EXPECT_EQ(second.GetData()[535], 7);
    // The object is the current user's alone.
    struct stat st {};
    const int fd = shm_open(ipc::PosixName("Mem" + std::to_string(id)).c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fstat(fd, &st), 0);
    close(fd);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 540);
}

TEST_F(StatusBlockTest, ABlockTooSmallOrOpenToOthersIsRefused) {
    {
        Comm_SharedMem small(535, id);
        ASSERT_TRUE(small.HasBlock());
        Comm_SharedMem wanted(536, id);
        EXPECT_FALSE(wanted.HasBlock());
        EXPECT_EQ(wanted.GetData(), nullptr);
        wanted.Lock();  // no block: nothing is touched, nothing waits
        wanted.Unlock();
    }
    Remove();
    const int fd = shm_open(ipc::PosixName("Mem" + std::to_string(id)).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 540), 0);
    fchmod(fd, 0666);
    close(fd);
    Comm_SharedMem planted(536, id);
    EXPECT_FALSE(planted.HasBlock());
}

TEST_F(StatusBlockTest, EachSideChecksTheOthersFormatAfterWritingItsOwnFields) {
    Ss_StatusBlock node(id), camera(id);
    ASSERT_TRUE(node.HasBlock());
    camera.AttachCamera();
    node.AttachNode();  // the renderer attached with format 4
    uint8_t* d = node.Memory().GetData();
    d[Ss_StatusBlock::kCameraFormat] = 3;
    d[Ss_StatusBlock::kAbortRequest] = 1;
    EXPECT_THROW(node.AttachNode(), Ss_ExceptionX);
    EXPECT_EQ(d[Ss_StatusBlock::kNodeAttached], 1);
    EXPECT_EQ(d[Ss_StatusBlock::kAbortRequest], 0);
    // A node that is not attached is accepted whatever its format byte holds.
    d[Ss_StatusBlock::kNodeAttached] = 0;
    d[Ss_StatusBlock::kNodeFormat] = 9;
    EXPECT_NO_THROW(camera.AttachCamera());
    d[Ss_StatusBlock::kNodeAttached] = 1;
    EXPECT_THROW(camera.AttachCamera(), Ss_ExceptionX);
}

TEST_F(StatusBlockTest, CountedTextsFillTheirFieldsExactly) {
    Ss_StatusBlock block(id);
    uint8_t* d = block.Memory().GetData();
    d[261] = 0x5A;
    unsigned char text[256];
    text[0] = 255;
    std::memset(text + 1, 'x', 255);
    block.SetStatusText(text);
    EXPECT_EQ(block.GetStatusText(), std::string(255, 'x'));
    EXPECT_EQ(d[5], 255);
    EXPECT_EQ(d[260], 'x');
    EXPECT_EQ(d[261], 0x5A);  // the byte after the field is untouched
    const unsigned char message[] = "\x05" "Oops!";
    block.SetError(-1, 0x4D424C52, -3, message);
    int32_t number, library, kind;
    std::string got;
    block.GetError(&number, &library, &kind, &got);
    EXPECT_EQ(number, -1);
    EXPECT_EQ(library, 0x4D424C52);
    EXPECT_EQ(kind, -3);
    EXPECT_EQ(got, "Oops!");
    int32_t raw;
    std::memcpy(&raw, d + 268, 4);  // the machine's byte order
    EXPECT_EQ(raw, 0x4D424C52);
}

TEST_F(StatusBlockTest, TheLockNestsPerThreadAndKeepsOtherThreadsWaiting) {
    Comm_SharedMem memory(16, id);
    memory.Lock();
    memory.Lock();  // the same thread does not wait on itself
    std::atomic<bool> got{false};
    std::thread other([&] {
        memory.Lock();
        got = true;
        memory.Unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    memory.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(got.load());  // still held by the outer Lock
    memory.Unlock();
    other.join();
    EXPECT_TRUE(got.load());
}

TEST_F(StatusBlockTest, AHolderThatDiesLeavesTheLockToTheNextWaiter) {
    Comm_SharedMem memory(16, id);
    ASSERT_TRUE(memory.HasBlock());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Comm_SharedMem mine(16, id);
        mine.Lock();
        _exit(0);  // dies holding it
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        memory.Lock();
        got = true;
        memory.Unlock();
    });
    for (int i = 0; i < 100 && !got.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(got.load());
    if (!got.load()) waiter.detach();
    else waiter.join();
}

}  // namespace
