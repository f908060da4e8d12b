// The thread module and the event queue: queue order, stopping a waiting worker, a failing event, the drain
// under the re-entrant mutex, a queue far past 10000 events, the new-render step of the status block, and
// the counted module start-ups.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "farm/comm/Comm_Event.h"
#include "farm/comm/Comm_Modules.h"
#include "farm/comm/Comm_SharedMem.h"
#include "farm/comm/Net_Connection.h"
#include "platform/ipc/NamedSharedMemory.h"

namespace {

struct Recorder : Comm_EventHandler {
    std::vector<int> seen;
};

class NumberEvent : public Comm_Event {
public:
    explicit NumberEvent(int n, bool fail = false) : n_(n), fail_(fail) {}
    void Dispatch(Comm_EventHandler& handler) override {
        if (fail_) throw std::runtime_error("this event fails");
        static_cast<Recorder&>(handler).seen.push_back(n_);
    }

private:
    int n_;
    bool fail_;
};

class Worker : public Comm_QueueThread {
public:
    Recorder recorder;
    std::atomic<bool> ended{false};
    void RequestStop() override {
        Comm_QueueThread::RequestStop();
        Post(new NumberEvent(-1));   // the wake-up, never handled
    }

protected:
    void Run() override {
        try {
            RunLoop(recorder);
        } catch (const Thds_TerminateThreadX&) {
        }
        ended.store(true);
    }
};

TEST(EventQueue, EventsPostedBeforeTheStartRunInOrderAndAFailureDoesNotStopTheWorker) {
    Worker worker;
    worker.Post(new NumberEvent(1));
    worker.Post(new NumberEvent(2, true));
    worker.Post(new NumberEvent(3));
    ASSERT_TRUE(worker.Start());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!worker.Queue().IsEmpty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    worker.RequestStop();
    worker.Join();
    EXPECT_EQ(worker.recorder.seen, (std::vector<int>{1, 3}));
    EXPECT_TRUE(worker.ended.load());
}

TEST(EventQueue, AStopWhileWaitingEndsTheWorkerWithoutHandlingTheWakeUp) {
    Worker worker;
    ASSERT_TRUE(worker.Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto asked = std::chrono::steady_clock::now();
    worker.RequestStop();
    worker.Join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    EXPECT_TRUE(worker.recorder.seen.empty());
}

TEST(EventQueue, TheDrainHandlesEveryEventUnderItsOwnLockAndNeverBlocksPastTenThousand) {
    Comm_EventQueue queue;
    for (int i = 0; i < 3; ++i) queue.Post(new NumberEvent(i));
    Recorder recorder;
    // The drain holds the queue's mutex while Front and PopFront take it again: a plain mutex deadlocks.
    EXPECT_EQ(queue.Drain(recorder), 3u);
    EXPECT_EQ(recorder.seen, (std::vector<int>{0, 1, 2}));

    for (int i = 0; i < 10050; ++i) queue.Post(new NumberEvent(i));
    recorder.seen.clear();
    std::atomic<bool> done{false};
    std::thread drainer([&] {
        queue.Drain(recorder);
        done.store(true);
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done.load() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(done.load()) << "the drain blocked with events queued";
    drainer.join();
    EXPECT_EQ(recorder.seen.size(), 10050u);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(EventQueue, TheMutexIsReentrantForItsOwnerAndExcludesOthers) {
    Thds_Mutex mutex;
    Thds_MutexLock outer(mutex);
    {
        Thds_MutexLock inner(mutex);
    }
    std::atomic<bool> taken{false};
    std::thread other([&] {
        Thds_MutexLock lock(mutex);
        taken.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(taken.load());
    mutex.Unlock();   // the outer lock's release, early, so the other thread gets it
    other.join();
    EXPECT_TRUE(taken.load());
    mutex.Lock();     // for the outer lock's destructor
}

TEST(StatusBlockRequest, ANewRenderClearsTheAnswersOfTheLastOneInOneStep) {
    const int32_t id = int32_t(getpid()) * 16 + 200007;
    {
        Ss_StatusBlock block(id);
        ASSERT_TRUE(block.HasBlock());
        const unsigned char message[] = {4, 'o', 'o', 'p', 's'};
        block.SetError(7, 1, 2, message);
        const unsigned char text[] = {3, '5', '0', '%'};
        block.SetStatusText(text);
        block.SetCameraQuit(true);
        block.SetAbortRequest(true);
        block.SetRenderFinished(true);
        block.RequestRender();
        int32_t number = 1, library = 1, kind = 1;
        std::string error;
        block.GetError(&number, &library, &kind, &error);
        EXPECT_EQ(number, 0);
        EXPECT_TRUE(error.empty());
        EXPECT_TRUE(block.GetStatusText().empty());
        EXPECT_FALSE(block.HasCameraQuit());
        EXPECT_FALSE(block.IsAbortRequested());
        EXPECT_FALSE(block.IsRenderFinished());
        EXPECT_TRUE(block.IsRenderRequested());
    }
    shm_unlink(ipc::PosixName("Mem" + std::to_string(id)).c_str());
    shm_unlink(ipc::PosixName("Mutex" + std::to_string(id)).c_str());
}

TEST(StatusBlockRequest, TheBlockIdComesFromTheEnvironmentWhenItIsANumber) {
    const struct {
        const char* text;
        int32_t id;
    } cases[] = {{nullptr, 13159}, {"4242", 4242}, {"", 13159}, {"12x", 13159}, {"0", 13159}, {"-5", 13159},
                 {"2147483648", 13159}};
    for (const auto& c : cases) {
        if (c.text) setenv(kSs_BlockIdVariable, c.text, 1);
        else unsetenv(kSs_BlockIdVariable);
        EXPECT_EQ(Ss_GetBlockId(), c.id) << (c.text ? c.text : "(unset)");
    }
    unsetenv(kSs_BlockIdVariable);
}

TEST(FarmModules, StartUpsAreCountedAndShutDownInReverse) {
    const int32_t sockets = Net_GetSocketStartups();
    SKT_Initialize();
    SKT_Initialize();
    SKC_Initialize();
    EXPECT_EQ(SKT_GetInitCount(), 3);
    EXPECT_EQ(Net_GetInitCount(), 1);
    EXPECT_EQ(Net_GetSocketStartups(), sockets + 1);
    SKC_Terminate();
    SKT_Terminate();
    EXPECT_EQ(Net_GetInitCount(), 1) << "the transport is still started once";
    SKT_Terminate();
    EXPECT_EQ(Net_GetInitCount(), 0);
    EXPECT_EQ(Thds_GetInitCount(), 0);

    // A failing socket start-up undoes what the transport's start-up had started and can be tried again.
    Net_FailNextStartupForTesting();
    EXPECT_THROW(SKT_Initialize(), Net_InitX);
    EXPECT_EQ(SKT_GetInitCount(), 0);
    EXPECT_EQ(Net_GetInitCount(), 0);
    EXPECT_EQ(Thds_GetInitCount(), 0);
    SKT_Initialize();
    EXPECT_EQ(Net_GetInitCount(), 1);
    SKT_Terminate();
}

}  // namespace
