// The node in process: the window's lines and status events, the status answers read from the status block,
// the render command's relocation and refusals, and the result-code table. Connections are loopback only.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "farm/comm/Comm_Modules.h"
#include "farm/comm/ControlFileTable.h"
#include "farm/node/Sg_App.h"
#include "framework/app/FWWin32App.h"
#include "framework/tarvik/Env_Init.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "framework/util/IFFDispatcher.h"
#include "platform/ipc/NamedSharedMemory.h"
#include "platform/win32/Win32Test.h"

namespace {

namespace fs = std::filesystem;

std::string Text(const FWString& s) { return std::string(s.GetText(), s.GetLength()); }

void RemoveBlock(int32_t id) {
    shm_unlink(ipc::PosixName("Mem" + std::to_string(id)).c_str());
    shm_unlink(ipc::PosixName("Mutex" + std::to_string(id)).c_str());
}

// --- The application and its window ------------------------------------------------------------------------------

class NodeAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Win32Test::SetScreenSize(800, 600);
        folder = fs::temp_directory_path() / ("skeldar-app-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path built = fs::path(std::getenv("SUITE_BINARY_DIR")) / "farm" / "node";
        fs::copy_file(built / "SkeldarSlave.rsrc", folder / "Skeldar Slave.rsrc");
        const std::string program = (folder / "Skeldar Slave").string();
        const char* argv[] = {program.c_str()};
        FW_SetProgramArguments(1, argv);
        Ss_Initialize();
        FW_StartFramework();
        options.listenAt = Net_Address((127u << 24) | 10u, 0);
        options.blockId = int32_t(getpid()) * 16 + 300003;
        app = new Sg_App(options);
        app->Open();
    }
    void TearDown() override {
        FW_DeleteApplication();
        Ss_Terminate();
        Win32Test::Reset();
        RemoveBlock(options.blockId);
        fs::remove_all(folder);
    }

    // Waits past the drain interval, then lets the application drain its queue.
    void Drain() {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        app->Idle();
    }

    fs::path folder;
    Sg_Options options;
    Sg_App* app = nullptr;
};

TEST_F(NodeAppTest, StartsWaitingAttachedAndListening) {
    EXPECT_EQ(Text(app->Window()->LineText(0)), "Master:  No Master");
    EXPECT_EQ(Text(app->Window()->LineText(1)), "Job:  No Job");
    EXPECT_EQ(Text(app->Window()->LineText(2)), "Status:  Waiting");
    EXPECT_EQ(Text(app->Window()->GetTitle()), "Orvane Skeldar Slave");
    EXPECT_TRUE(app->Block().IsNodeAttached());
    EXPECT_NE(app->Listener()->GetListenAddress().GetPort(), 0);
}

TEST_F(NodeAppTest, StatusEventsChangeOnlyTheLinesTheyName) {
    app->Queue().Post(new Ss_SlaveEventStatus(nullptr, "", "Receiving file model.fac, block 2"));
    Drain();
    EXPECT_EQ(Text(app->Window()->LineText(0)), "Master:  No Master");
    EXPECT_EQ(Text(app->Window()->LineText(1)), "Job:  No Job");
    EXPECT_EQ(Text(app->Window()->LineText(2)), "Status:  Receiving file model.fac, block 2");
    app->Queue().Post(new Ss_SlaveEventStatus("farmhost", "Shot1", "Acquired by a master"));
    app->Queue().Post(new Ss_SlaveEventStatus("None", "None", "Released from last master"));
    Drain();
    EXPECT_EQ(Text(app->Window()->LineText(0)), "Master:  None");
    EXPECT_EQ(Text(app->Window()->LineText(2)), "Status:  Released from last master");
    EXPECT_TRUE(app->Queue().IsEmpty());
}

TEST_F(NodeAppTest, AFailedListenerShowsItAndListensAgain) {
    app->Listener()->BreakListeningSocket();
    const Net_Address at = app->Listener()->GetListenAddress();
    bool connected = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!connected && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Net_Connection probe;
        probe.Open(Net_Address());
        try {
            probe.Connect(at);
            char byte;
            probe.SetReceiveTimeout(300);
            // A listener that accepts leaves the connection open: the probe's read times out, not ends.
            probe.Receive(&byte, 1);
        } catch (const Net_TimeOutX&) {
            connected = true;
        } catch (const Net_ExceptionX&) {
        }
    }
    EXPECT_TRUE(connected);
    Drain();
    EXPECT_EQ(Text(app->Window()->LineText(2)), "Status:  Listening again");
}

TEST_F(NodeAppTest, ASecondNodeOnTheSameAddressCannotStart) {
    Sg_Options same = options;
    same.listenAt = app->Listener()->GetListenAddress();
    Comm_EventQueue queue;
    Ss_StatusBlock block(options.blockId);
    Ss_Renderer renderer;
    EXPECT_THROW(Ss_Listener(queue, block, renderer, same.listenAt, 1000), Net_ExceptionX);
}

// --- Transactions ------------------------------------------------------------------------------------------------

class Client : public SKC_RenderControl {
public:
    using SKC_RenderControl::SKC_RenderControl;

protected:
    void ReportProgress(const std::string&, uint8_t, uint64_t, uint64_t) override {}
};

// One transaction on a loopback connection, with its own status block and service folder.
class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Env_Initialize();
        Ss_Initialize();
        blockId = int32_t(getpid()) * 16 + 300011;
        RemoveBlock(blockId);
        block = std::make_unique<Ss_StatusBlock>(blockId);
        block->AttachNode();
        folder = fs::temp_directory_path() / ("skeldar-transaction-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "local");
        FS_Path service;
        FS_SetFromNativePath(service, (folder / "node").c_str());
        FS_CreateDirectoryPath(service);
        SKC_SetServiceFolder(service);
        SKC_ClearReservation();

        listener.Listen(Net_Address((127u << 24) | 11u, 0));
        client = std::make_unique<Client>(Net_Address((127u << 24) | 11u, listener.GetLocalAddress().GetPort()));
        client->Transport().EnsureConnected();
        Net_Address peer;
        auto connection = listener.Accept(peer);
        connection->SetReceiveTimeout(20000);
        transaction = std::make_unique<Ss_SlaveTransaction>(queue, std::move(connection), *block, renderer);
        ASSERT_TRUE(transaction->Start());
    }
    void TearDown() override {
        client.reset();
        transaction.reset();
        block.reset();
        RemoveBlock(blockId);
        SKC_ClearReservation();
        fs::remove_all(folder);
        Ss_Terminate();
        Env_Terminate();
    }

    std::vector<std::string> StatusTexts() {
        std::vector<std::string> texts;
        struct Collect : Ss_SlaveEventHandler {
            std::vector<std::string>* texts;
            void HandleSlaveStatus(const Ss_SlaveEventStatus& e) override { texts->push_back(e.GetStatus()); }
        } collect;
        collect.texts = &texts;
        queue.Drain(collect);
        return texts;
    }

    // A control file of 24 bytes of header and a table with the given entries; sent as "Camera_temp".
    void PutControlFile(const std::vector<ControlFileEntry>& entries) {
        const fs::path path = folder / "local" / "job.ccn";
        std::ofstream(path, std::ios::binary) << std::string(24, '\0');
        FS_Path file;
        FS_SetFromNativePath(file, path.c_str());
        {
            Strm_FileStream stream(file, kStrm_ReadWrite);
            ControlFileTable_Write(stream, entries);
        }
        file.SetFileType(FW_FourCC("OVDC"));
        client->PutFile(file, "Camera_temp");
    }

    int32_t blockId = 0;
    std::unique_ptr<Ss_StatusBlock> block;
    fs::path folder;
    Net_Connection listener;
    Comm_EventQueue queue;
    Ss_Renderer renderer;
    std::unique_ptr<Client> client;
    std::unique_ptr<Ss_SlaveTransaction> transaction;
};

ControlFileEntry Entry(uint32_t flags, std::vector<std::string> names) {
    ControlFileEntry e;
    e.SetFlags(flags);
    e.SetFirstNames(std::move(names));
    return e;
}

TEST_F(TransactionTest, StatusAnswersFollowTheBlockInTheirOrder) {
    uint8_t rendering = 9;
    uint16_t progress = 9;
    client->GetStatus(rendering, progress);
    EXPECT_EQ(rendering, 0);
    EXPECT_EQ(progress, 0) << "nothing attached, nothing finished";

    const unsigned char message[] = {4, 'o', 'o', 'p', 's'};
    block->SetError(3, 0, 0, message);
    EXPECT_THROW(client->GetStatus(rendering, progress), SKC_CameraErrorX);
    block->SetRenderFinished(true);
    client->GetStatus(rendering, progress);
    EXPECT_EQ(progress, 1000) << "finished counts before an error";

    block->RequestRender();   // clears the answers
    block->SetCameraQuit(true);
    EXPECT_THROW(client->GetStatus(rendering, progress), SKC_CameraWasAbortedX);
    block->SetCameraQuit(false);
    // Attached, but no process runs this node's renderer file: it crashed.
    block->SetCameraAttached(true);
    EXPECT_THROW(client->GetStatus(rendering, progress), SKC_CameraErrorX);
}

TEST_F(TransactionTest, TheRenderRelocatesEntriesAndStartsNothingWithoutTheRenderer) {
    client->Reserve("Shot1_1", "Shot1");
    PutControlFile({Entry(0, {"", "ctl", "model.fac"}), Entry(0x10, {"", "lib", "plug.plm"}),
                    Entry(0x20, {"", "sh", "wood.shd"}), Entry(1, {"", "out", "Skeldar_Output.img"}), Entry(0, {})});
    EXPECT_THROW(client->Render(), SKC_CameraNotFoundX);
    const fs::path node = folder / "node";
    FS_Path work;
    FS_SetFromNativePath(work, (node / "Zedivu.ccn").c_str());
    Strm_FileStream stream(work, kStrm_Read);
    std::vector<ControlFileEntry> entries;
    ControlFileTable_Read(stream, entries);
    ASSERT_EQ(entries.size(), 5u);
    auto second = [&](size_t i) {
        std::string joined;
        for (const std::string& n : entries[i].SecondNames()) joined += n + "/";
        return joined;
    };
    const std::string root = node.string() + "/";
    EXPECT_EQ(second(0), root + "127_0_0_1/Shot1/model.fac/");
    EXPECT_EQ(second(1), root + "OV Rivaded/plug.plm/");
    EXPECT_EQ(second(2), root + "OV Shaders/wood.shd/");
    EXPECT_EQ(second(3), root + "127_0_0_1/Shot1/Skeldar_Output.img/");
    EXPECT_EQ(second(4), "") << "an entry without names is left as it is";
    EXPECT_EQ(entries[0].FirstNames(), (std::vector<std::string>{"", "ctl", "model.fac"}));
    EXPECT_TRUE(block->IsRenderRequested());
    const std::vector<std::string> texts = StatusTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Error while commencing/continuing rendering");
}

TEST_F(TransactionTest, ARenderWithANameThatLeavesTheJobFolderTouchesNothing) {
    client->Reserve("Shot1_1", "Shot1");
    PutControlFile({Entry(0, {"", "ctl", "model.fac"}), Entry(0, {"", "x", ".."})});
    EXPECT_THROW(client->Render(), SKC_BadRequestX);
    EXPECT_FALSE(fs::exists(folder / "node" / "Zedivu.ccn"));
    EXPECT_FALSE(block->IsRenderRequested());
}

TEST_F(TransactionTest, ARenderFromAnotherMasterGetsTheOwnersData) {
    SKC_TryReserve((127u << 24) | 42u, "theirs", "TheirJob", nullptr, nullptr, nullptr);
    try {
        client->Render();
        ADD_FAILURE() << "rendered for a master that does not hold the node";
    } catch (const SKC_SlaveIsBusyX& busy) {
        EXPECT_EQ(busy.GetOwnerId(), (127u << 24) | 42u);
        EXPECT_EQ(busy.GetJobName(), "TheirJob");
    }
    EXPECT_EQ(StatusTexts().back(), "Error while commencing/continuing rendering");
}

TEST(ResultCodes, FollowTheTableByClassName) {
    const struct {
        const char* name;
        uint16_t code;
    } cases[] = {{"FS_FileNotFoundX", 4}, {"FS_DirectoryNotFoundX", 4}, {"FS_DuplicateFileX", 8}, {"FS_DiskFullX", 5},
                 {"FS_EndOfDataX", 6}, {"FS_InvalidAccessX", 9}, {"SKC_BadRequestX", 1}, {"SKC_SlaveIsBusyX", 3},
                 {"SKC_CameraNotFoundX", 10}, {"SKC_CantLaunchCameraX", 11}, {"SKC_CameraWasAbortedX", 13},
                 {"Net_ExceptionX", 1}, {nullptr, 1}};
    for (const auto& c : cases) EXPECT_EQ(Ss_ResultCodeOf(c.name), c.code) << (c.name ? c.name : "(none)");
}

TEST(NodeOptions, AreReadFromTheCommandLine) {
    Sg_Options options;
    std::string error;
    ASSERT_TRUE(Sg_ParseOptions({"--listen", "127.0.0.2:1717", "--block-id", "4242", "--idle-seconds", "3"}, options, error))
        << error;
    EXPECT_EQ(options.listenAt, Net_Address((127u << 24) | 2u, 1717));
    EXPECT_EQ(options.blockId, 4242);
    EXPECT_EQ(options.idleLimitMs, 3000u);
    Sg_Options defaults;
    EXPECT_TRUE(Sg_ParseOptions({}, defaults, error));
    EXPECT_EQ(defaults.listenAt, Net_Address(0, 1616));
    EXPECT_EQ(defaults.blockId, 13159);
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--block-id", "0"}, {"--block-id", "x"}, {"--listen", "127.0.0.2:99999"},
          {"--listen"}, {"--port", "1"}, {"--idle-seconds", "0"}})
        EXPECT_FALSE(Sg_ParseOptions(bad, defaults, error)) << bad[0];
}

}  // namespace
