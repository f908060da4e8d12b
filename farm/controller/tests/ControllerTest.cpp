// The controller driven through its window model: jobs and frames, scheduling onto slaves whose workers the
// test plays, the handlers of every report, the stitcher on real image files, and the local slot without a
// renderer. Waits on other threads poll with generous limits.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "animator/media/VidImageIO.h"
#include "farm/comm/Comm_SharedMem.h"
#include "farm/controller/Fwg_App.h"
#include "farm/controller/Fwg_WindowModel.h"
#include "farm/controller/Sm_SkeldarControl.h"
#include "farm/controller/Sm_Stitcher.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "platform/ipc/NamedSharedMemory.h"
#include "platform/win32/Win32Test.h"

namespace fs = std::filesystem;

namespace {

// A slave's worker played by the test: it keeps what the controller sends it.
class FakeWorker : public Comm_QueueThread {
public:
    ~FakeWorker() override { RequestStop(); }
    // The render events sent so far, taken off the queue: (frame file's last name, delay).
    std::vector<std::pair<std::string, int32_t>> TakeRenders() {
        std::vector<std::pair<std::string, int32_t>> renders;
        while (!Queue().IsEmpty()) {
            std::unique_ptr<Comm_Event> event(Front());
            PopFront();
            if (auto* render = dynamic_cast<Sm_RenderEventRender*>(event.get())) {
                const FWString& name = render->GetControlFile().LastName();
                renders.emplace_back(std::string(name.GetText(), name.GetLength()), render->GetDelay());
            } else {
                ++aborts;
            }
        }
        return renders;
    }
    int aborts = 0;

protected:
    void Run() override {}
};

std::string Native(const FS_Path& path) {
    FWDynamicString text;
    FS_GetNativePath(path, text);
    return text.GetText();
}

// A native image of one colour, of the given number of images.
void WriteImage(const FS_Path& path, int32_t width, int32_t height, uint8_t shade, int images = 1) {
    Vid_ImageWriter writer(path);
    std::vector<uint8_t> pixels(size_t(width) * 4 * size_t(height), shade);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    for (int m = 0; m < images; ++m) {
        writer.BeginImage(width, height, 32, float(m));
        writer.WriteRows(pixels.data(), height, width * 4);
        writer.EndImage();
        for (uint8_t& p : pixels) p = uint8_t(p + 1);
    }
    writer.Close();
}

// The first byte of every image of a file, in order.
std::vector<int> ImageShades(const FS_Path& path) {
    Vid_ImageReader reader(path);
    FWRect b;
    reader.GetBounds(b);
    const int32_t w = b.right - b.left, h = b.bottom - b.top;
    std::vector<int> shades;
    std::vector<uint8_t> pixels(size_t(w) * 4 * size_t(h));
    for (int32_t m = 0; m < reader.GetImageCount(); ++m) {
        reader.BeginImage(m, w);
        reader.ReadRows(pixels.data(), h, w * 4);
        reader.EndImage();
        shades.push_back(pixels[0]);
    }
    return shades;
}

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Sm_Initialize();
        char pattern[] = "/tmp/skeldar-control-XXXXXX";
        root = mkdtemp(pattern);
        FS_GetFolderPath(kFS_ProgramFolder, previous);
        FS_Path program;
        FS_SetFromNativePath(program, root.c_str());
        FS_RegisterFolder(kFS_ProgramFolder, program);
        static int serial = 0;
        blockId = int32_t(getpid() % 100000) * 64 + 700000 + ++serial;
        block = std::make_unique<Ss_StatusBlock>(blockId);
        block->AttachNode();
    }
    void TearDown() override {
        controller.reset();
        block.reset();
        for (const char* name : {"Mem", "Mutex"}) shm_unlink(ipc::PosixName(name + std::to_string(blockId)).c_str());
        FS_RegisterFolder(kFS_ProgramFolder, previous);
        fs::remove_all(root);
        Sm_Terminate();
        Win32Test::Reset();
    }

    // A committed job of the given frames; the finished ones get an image of shade 10 + frame number.
    std::string MakeJob(const std::string& name, const std::vector<int>& frames, const std::vector<int>& finished,
                        const FS_Path* output = nullptr) {
        JobSubmission job(name, uint32_t(frames.size()), output);
        for (int f : frames) {
            FS_Path path;
            job.GetControlFilePath(f, path);
            Strm_FileStream(path, kStrm_Write);
        }
        job.MarkComplete();
        const std::string folder = job.Finish();
        for (int f : finished) {
            FS_Path path;
            Jf_GetOutputFilePath(folder, f, path);
            WriteImage(path, 8, 6, uint8_t(10 + f));
        }
        // Two jobs in one second would share a folder name.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        return folder;
    }

    // The controller with the local slave disabled and the given fake slaves added (slaves 1, 2 ...).
    void Start(std::vector<FakeWorker*> workers) {
        controller = std::make_unique<Sm_SkeldarControl>(nullptr, model, *block);
        controller->SetSlaveEnabled(0, false);
        for (size_t i = 0; i < workers.size(); ++i)
            controller->AddSlaveWithWorker("fake" + std::to_string(i + 1), workers[i]);
    }
    void Post(Comm_Event* event) {
        controller->Queue().Post(event);
        controller->DrainEvents();
    }
    // Drains until the condition holds, for up to two minutes.
    bool DrainUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (std::chrono::steady_clock::now() < end) {
            controller->DrainEvents();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool LogHas(const std::string& line) {
        for (const std::string& l : log) if (l == line) return true;
        return false;
    }
    void TakeLog() {
        for (const std::string& l : model.GetPendingLogLines()) log.push_back(l);
        model.ClearChanges();
    }
    std::string JobText(size_t row, int column) { return model.GetJobRow(row).texts[column]; }
    std::string SlaveText(size_t row, int column) { return model.GetSlaveRow(row).texts[column]; }

    std::string root;
    FS_Path previous;
    int32_t blockId = 0;
    std::unique_ptr<Ss_StatusBlock> block;
    Fwg_WindowModel model;
    std::unique_ptr<Sm_SkeldarControl> controller;
    std::vector<std::string> log;
};

TEST(SmJob, FrameStatesKeepTheCountsAndSendingMakesTheJobRender) {
    Sm_Job job("Shot20240102030405", "Shot", "20240102030405", {{1, false}, {2, true}, {3, false}});
    EXPECT_EQ(job.GetDoneCount(), 1u);
    EXPECT_EQ(job.GetToDoCount(), 2u);
    job.SetFrameState(1, FrameRendering);   // done -> rendering
    EXPECT_EQ(job.GetState(), kJobRendering);
    EXPECT_EQ(job.GetDoneCount(), 0u);
    job.SetState(kJobWaiting);
    job.SetFrameState(1, FrameRendering);   // no change, but the job renders again
    EXPECT_EQ(job.GetState(), kJobRendering);
    job.SetFrameState(0, FrameDone);
    job.SetFrameState(1, FrameToDo);
    EXPECT_EQ(job.GetDoneCount(), 1u);
    EXPECT_EQ(job.GetToDoCount(), 2u);
    EXPECT_EQ(Sm_FormatProgress(0.375f), "37.50 %");
    EXPECT_EQ(Sm_FormatProgress(Sm_Job("E00000000000000", "E", "00000000000000", {}).GetProgress()), "0.00 %");
    EXPECT_EQ(Sm_JobStateName(4), std::string("Done"));
    EXPECT_EQ(Sm_JobStateName(5), nullptr);
}

TEST(SmStitcher, PixelBuffersNeedPositiveSidesThatFit) {
    EXPECT_EQ(Sm_PixelBufferBytes(3, 2), 24u);
    EXPECT_EQ(Sm_PixelBufferBytes(0, 2), 0u);
    EXPECT_EQ(Sm_PixelBufferBytes(3, -2), 0u);
    EXPECT_EQ(Sm_PixelBufferBytes(-32768, -32768), 0u);
}

TEST_F(ControllerTest, ScanShowsJobsInTimeOrderAndGoSendsFramesInTableOrder) {
    const std::string second = MakeJob("Zoom", {1}, {});
    const std::string first = MakeJob("Shot", {1, 2, 3, 4}, {2});
    // The table is in time-stamp order, not name order: "Zoom" was submitted first.
    FakeWorker a, b;
    Start({&a, &b});
    ASSERT_EQ(model.GetJobRowCount(), 2u);
    EXPECT_EQ(JobText(0, 0), "Zoom");
    EXPECT_EQ(JobText(1, 0), "Shot");
    EXPECT_EQ(JobText(1, 1), "Waiting");
    EXPECT_EQ(JobText(1, 2), "25.00 %");
    EXPECT_EQ(model.GetSlaveRowCount(), 3u);
    EXPECT_EQ(SlaveText(0, 0), "local");
    EXPECT_FALSE(model.GetSlaveCheck(0));
    EXPECT_EQ(SlaveText(1, 1), "No Frame");
    EXPECT_EQ(SlaveText(1, 2), "Idle");

    controller->ToggleRunning();
    EXPECT_EQ(model.GetGoStopText(), "Stop");
    // The first job's only frame goes to the first slave, then the next job's first to-do frame.
    EXPECT_EQ(a.TakeRenders(), (std::vector<std::pair<std::string, int32_t>>{{"CameraTemp0000001", 0}}));
    EXPECT_EQ(b.TakeRenders(), (std::vector<std::pair<std::string, int32_t>>{{"CameraTemp0000001", 0}}));
    EXPECT_EQ(controller->GetSlave(2).GetJobIndex(), 1);

    // Reports of the second slave: a file, rendering progress, then the frame's end.
    Post(new Sm_MainEventFile(&b, 500, "model.fac", 1));
    EXPECT_EQ(SlaveText(2, 2), "-> model.fac");
    EXPECT_EQ(SlaveText(2, 1), "1");
    Post(new Sm_MainEventFile(&b, 1000, "model.fac", 1));
    Post(new Sm_MainEventRendering(&b, 999));
    EXPECT_EQ(SlaveText(2, 2), "Rendering");
    EXPECT_EQ(controller->GetJob(1).GetDoneCount(), 1u);
    Post(new Sm_MainEventRendering(&b, 1000));
    TakeLog();
    EXPECT_TRUE(LogHas("Slave fake2 finished receiving file model.fac"));
    EXPECT_TRUE(LogHas("Slave fake2 finished rendering frame 1 of job Shot"));
    EXPECT_EQ(JobText(1, 2), "50.00 %");
    EXPECT_EQ(SlaveText(2, 1), "No Frame");
    // Idle again: it gets frame 3 (frame 2 was done before).
    Post(new Sm_MainEventIdle(&b));
    EXPECT_EQ(b.TakeRenders(), (std::vector<std::pair<std::string, int32_t>>{{"CameraTemp0000003", 0}}));
    (void)first;
    (void)second;
}

TEST_F(ControllerTest, AnIdleReportPostedBeforeAFrameWasSentLeavesTheFrameWithItsSlave) {
    MakeJob("Shot", {1, 2}, {});
    FakeWorker a;
    Start({&a});
    controller->ToggleRunning();
    ASSERT_EQ(a.TakeRenders().size(), 1u);
    // The report its thread posted when it started, drained only now.
    Post(new Sm_MainEventIdle(&a));
    EXPECT_TRUE(a.TakeRenders().empty());
    EXPECT_EQ(controller->GetSlave(1).GetState(), kSlaveRendering);
    Post(new Sm_MainEventRendering(&a, 1000));
    TakeLog();
    EXPECT_TRUE(LogHas("Slave fake1 finished rendering frame 1 of job Shot"));
}

TEST_F(ControllerTest, AnErrorDisablesTheSlaveAndTheFrameGoesToTheNextIdleSlave) {
    MakeJob("Shot", {5}, {});
    FakeWorker a, b;
    Start({&a, &b});
    controller->SetSlaveEnabled(2, false);
    controller->ToggleRunning();
    ASSERT_EQ(a.TakeRenders().size(), 1u);
    controller->SetSlaveEnabled(2, true);
    EXPECT_TRUE(b.TakeRenders().empty());   // nothing left to do

    Post(new Sm_MainEventError(&a, "Couldn't access slave machine"));
    TakeLog();
    EXPECT_TRUE(LogHas("An error was encountered at slave fake1: Couldn't access slave machine"));
    EXPECT_EQ(SlaveText(1, 2), "Error");
    EXPECT_FALSE(model.GetSlaveCheck(1));
    EXPECT_EQ(b.TakeRenders(), (std::vector<std::pair<std::string, int32_t>>{{"CameraTemp0000005", 0}}));
    // Events of a worker that is no slave change nothing.
    FakeWorker stranger;
    Post(new Sm_MainEventRendering(&stranger, 1000));
    EXPECT_EQ(controller->GetJob(0).GetDoneCount(), 0u);
}

TEST_F(ControllerTest, ABusyNodeIsRetriedAfterThreeSecondsOrGivesItsFrameUpWhenStopped) {
    MakeJob("Shot", {1, 2}, {});
    FakeWorker a;
    Start({&a});
    controller->ToggleRunning();
    ASSERT_EQ(a.TakeRenders().size(), 1u);
    Post(new Sm_MainEventSlaveBusy(&a, 7, "Other"));
    EXPECT_EQ(a.TakeRenders(), (std::vector<std::pair<std::string, int32_t>>{{"CameraTemp0000001", 3000}}));
    EXPECT_EQ(SlaveText(1, 2), "Busy");

    controller->ToggleRunning();   // stop
    Post(new Sm_MainEventSlaveBusy(&a, 7, "Other"));
    TakeLog();
    EXPECT_TRUE(LogHas("Slave fake1 was busy with another job"));
    EXPECT_TRUE(LogHas("fake1 abandoned frame 1"));
    EXPECT_EQ(SlaveText(1, 2), "Idle");
    EXPECT_EQ(controller->GetJob(0).GetToDoCount(), 2u);
}

TEST_F(ControllerTest, RemovingASlaveGivesBackAFrameItHoldsInAnyState) {
    MakeJob("Shot", {1}, {});
    FakeWorker a, b;
    Start({&a, &b});
    controller->ToggleRunning();
    ASSERT_EQ(a.TakeRenders().size(), 1u);
    Post(new Sm_MainEventFile(&a, 10, "model.fac", 1));   // transferring
    controller->RemoveSlave(1);
    EXPECT_EQ(a.TakeRenders().size(), 0u);
    EXPECT_EQ(a.aborts, 1);
    EXPECT_EQ(controller->GetSlaveCount(), 2);
    // The frame went back and on to the remaining slave.
    EXPECT_EQ(b.TakeRenders().size(), 1u);
    controller->RemoveSlave(0);
    EXPECT_EQ(Win32Test::MessageBoxTexts().back(), "You can't remove the local slave.  Please disable it instead.");
}

TEST_F(ControllerTest, RemovingAJobKeepsTheSlavesOfLaterJobsOnTheirJob) {
    const std::string first = MakeJob("First", {1}, {1});
    MakeJob("Second", {1, 2}, {});
    FakeWorker a;
    Start({&a});
    controller->ToggleRunning();   // the first job is done already: it goes to the stitcher
    ASSERT_EQ(a.TakeRenders().size(), 1u);
    controller->ToggleRunning();
    ASSERT_TRUE(DrainUntil([&] { return controller->GetJob(0).GetState() == kJobDone; }));
    controller->RemoveJob(1);   // held by the slave: refused
    EXPECT_EQ(Win32Test::MessageBoxTexts().back(),
              "To remove a Skeldar job, you must stop rendering and, if necessary, wait till no slave machine is "
              "rendering from that job.");
    controller->RemoveJob(0);
    ASSERT_EQ(controller->GetJobCount(), 1u);
    EXPECT_EQ(controller->GetSlave(1).GetJobIndex(), 0);
    Post(new Sm_MainEventRendering(&a, 1000));
    EXPECT_EQ(controller->GetJob(0).GetDoneCount(), 1u);
    EXPECT_EQ(JobText(0, 2), "50.00 %");
}

TEST_F(ControllerTest, AFinishedJobIsStitchedInFrameOrderAndItsDefaultOutputIsKept) {
    // Nine frames, the third holding two images; the stitcher reports 0, 444, 888 and 1000.
    const std::string job = MakeJob("Shot", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 4, 5, 6, 7, 8, 9});
    FS_Path third;
    Jf_GetOutputFilePath(job, 3, third);
    WriteImage(third, 8, 6, 13, 2);
    Start({});
    controller->ToggleRunning();
    EXPECT_EQ(JobText(0, 1), "Stitching");
    EXPECT_EQ(JobText(0, 2), "0.00 %");
    std::vector<std::string> progress;
    ASSERT_TRUE(DrainUntil([&] {
        progress.push_back(JobText(0, 2));
        return controller->GetJob(0).GetState() == kJobDone;
    }));
    TakeLog();
    EXPECT_TRUE(LogHas("Started stitching job Shot"));
    EXPECT_TRUE(LogHas("Finished stitching job Shot"));
    EXPECT_EQ(JobText(0, 1), "Done");
    EXPECT_EQ(JobText(0, 2), "100.00 %");
    // The job's files are gone; its output was kept beside the jobs root.
    EXPECT_FALSE(fs::exists(fs::path(root) / "Skeldar Jobs" / job));
    const fs::path kept = fs::path(root) / "Shot.img";
    EXPECT_TRUE(LogHas("The output of job Shot was kept as " + kept.string()));
    FS_Path keptPath;
    FS_SetFromNativePath(keptPath, kept.c_str());
    EXPECT_EQ(ImageShades(keptPath), (std::vector<int>{11, 12, 13, 14, 14, 15, 16, 17, 18, 19}));
}

TEST_F(ControllerTest, AFailedStitchSetsTheJobToErrorAndCheckingItAgainRetries) {
    const std::string job = MakeJob("Shot", {1, 2}, {1, 2});
    Start({});
    // Damaged after the scan, as a frame fetched from a node may be.
    FS_Path broken;
    Jf_GetOutputFilePath(job, 2, broken);
    std::ofstream(Native(broken), std::ios::trunc) << "not an image";
    controller->ToggleRunning();
    ASSERT_TRUE(DrainUntil([&] { return controller->GetJob(0).GetState() == kJobError; }));
    TakeLog();
    EXPECT_TRUE(LogHas("An error was encountered while stitching job Shot: Unknown stitching error"));
    EXPECT_FALSE(model.GetJobCheck(0));
    EXPECT_EQ(JobText(0, 1), "Error");

    WriteImage(broken, 8, 6, 12);
    controller->SetJobEnabled(0, true);
    ASSERT_TRUE(DrainUntil([&] { return controller->GetJob(0).GetState() == kJobDone; }));
}

TEST_F(ControllerTest, TheLocalSlaveWithoutARendererReportsItAndShowsError) {
    MakeJob("Shot", {1}, {});
    Start({});
    controller->SetSlaveEnabled(0, true);
    controller->ToggleRunning();
    ASSERT_TRUE(DrainUntil([&] { return controller->GetSlave(0).GetState() == kSlaveError; }));
    TakeLog();
    EXPECT_TRUE(LogHas(
        "An error was encountered at slave local: The Zedivu application couldn't be found on the local machine"));
    EXPECT_EQ(SlaveText(0, 2), "Error");
    EXPECT_EQ(controller->GetJob(0).GetToDoCount(), 1u);
}

TEST(FwgWindowModel, ClearingDropsLogLinesFlagsAndTheGoStopText) {
    Fwg_WindowModel model;
    model.AddJobRow({{"Shot", "Waiting", "0.00 %"}});
    EXPECT_TRUE(model.AreJobsChanged());
    EXPECT_TRUE(model.GetJobCheck(0));
    for (const char* line : {"one", "two", "three"}) model.AddLogLine(line);
    model.SetGoStopText("Stop");
    EXPECT_EQ(model.GetPendingLogLines(), (std::vector<std::string>{"one", "two", "three"}));
    model.ClearChanges();
    EXPECT_FALSE(model.AreJobsChanged());
    EXPECT_FALSE(model.IsJobRowChanged(0));
    EXPECT_TRUE(model.GetPendingLogLines().empty());
    EXPECT_EQ(model.GetGoStopText(), "");
    EXPECT_FALSE(model.IsGoStopTextChanged());
    model.SetJobRow(0, {{"Shot", "Done", "100.00 %"}});
    EXPECT_TRUE(model.IsJobRowChanged(0));
    EXPECT_FALSE(model.AreJobsChanged());
}

}  // namespace
