// The controller application headless: the slave list kept in "SkeldarPrefs", the alerts of a damaged
// file, the window's lists following the model, and its buttons and check marks reaching the controller.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <csignal>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "farm/controller/Fwg_App.h"
#include "farm/controller/Fwg_Window.h"
#include "farm/controller/Sm_SkeldarControl.h"
#include "framework/app/FWWin32App.h"
#include "framework/controls/PushButton.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "platform/ipc/NamedSharedMemory.h"
#include "platform/win32/Win32Test.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes PrefsBytes(std::initializer_list<int> head, const std::vector<std::pair<std::string, int>>& slaves) {
    Bytes bytes(head.begin(), head.end());
    bytes.push_back(0);
    bytes.push_back(uint8_t(slaves.size()));
    for (const auto& [address, enabled] : slaves) {
        bytes.push_back(0);
        bytes.push_back(uint8_t(address.size()));
        bytes.insert(bytes.end(), address.begin(), address.end());
        bytes.push_back(uint8_t(enabled));
    }
    return bytes;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Win32Test::SetScreenSize(800, 700);
        folder = fs::temp_directory_path() / ("skeldar-app-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "Preferences");
        const fs::path built = fs::path(std::getenv("SUITE_BINARY_DIR")) / "farm" / "controller";
        fs::copy_file(built / "Skeldar.rsrc", folder / "Skeldar.rsrc");
        program = (folder / "Skeldar").string();
        const char* argv[] = {program.c_str()};
        FW_SetProgramArguments(1, argv);
        blockId = int32_t(getpid() % 100000) * 64 + 900000;
        setenv(kSs_BlockIdVariable, std::to_string(blockId).c_str(), 1);
        Sm_Initialize();
        FW_StartFramework();
        FS_Path prefs;
        FS_SetFromNativePath(prefs, (folder / "Preferences").c_str());
        FS_RegisterFolder(kFS_PreferencesFolder, prefs);
        FS_GetFolderPath(kFS_ProgramFolder, previousProgram);
        FS_Path programFolder;
        FS_SetFromNativePath(programFolder, folder.c_str());
        FS_RegisterFolder(kFS_ProgramFolder, programFolder);
    }
    void TearDown() override {
        FW_DeleteApplication();
        FS_RegisterFolder(kFS_ProgramFolder, previousProgram);
        Sm_Terminate();
        Win32Test::Reset();
        for (const char* name : {"Mem", "Mutex"}) shm_unlink(ipc::PosixName(name + std::to_string(blockId)).c_str());
        unsetenv(kSs_BlockIdVariable);
        fs::remove_all(folder);
    }
    fs::path PrefsFile() const { return folder / "Preferences" / "SkeldarPrefs"; }
    void WritePrefs(const Bytes& bytes) {
        std::ofstream out(PrefsFile(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes ReadPrefs() {
        std::ifstream in(PrefsFile(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    Fwg_App* Open() {
        app = new Fwg_App();
        app->Open();
        Win32Test::PumpUntilIdle();
        return app;
    }
    // Clicks a view of the window at a point in its content.
    void Click(FWView* view, int dx, int dy) {
        const FWRect b = view->GetBounds();
        FWEvent event;
        event.localPoint = FWPoint(int16_t(b.left + dx), int16_t(b.top + dy));
        view->MouseDown(event);
    }

    fs::path folder;
    FS_Path previousProgram;
    std::string program;
    int32_t blockId = 0;
    Fwg_App* app = nullptr;
};

TEST_F(AppTest, QuittingSavesTheSlaveListAsTypedWithItsFlags) {
    Open();
    Sm_SkeldarControl* control = app->Controller();
    control->AddSlave("127.0.0.2");
    control->AddSlave("127.0.0.3");
    control->SetSlaveEnabled(2, false);
    FW_DeleteApplication();
    app = nullptr;
    EXPECT_EQ(ReadPrefs(), PrefsBytes({0, 0, 0, 2, 1}, {{"127.0.0.2", 1}, {"127.0.0.3", 0}}));
}

TEST_F(AppTest, AVersionOneFileRestoresBothSlavesWithTheLocalSlaveEnabled) {
    WritePrefs(PrefsBytes({0, 0, 0, 1}, {{"127.0.0.2", 0}, {"127.0.0.3", 1}}));
    Open();
    Sm_SkeldarControl* control = app->Controller();
    ASSERT_EQ(control->GetSlaveCount(), 3);
    EXPECT_TRUE(control->IsSlaveEnabled(0));
    EXPECT_EQ(control->GetSlaveAddress(1), "127.0.0.2");
    EXPECT_FALSE(control->IsSlaveEnabled(1));
    EXPECT_TRUE(control->IsSlaveEnabled(2));
    EXPECT_TRUE(Win32Test::MessageBoxTexts().empty());
}

TEST_F(AppTest, DamagedFilesAreReportedWithTheirAlerts) {
    struct Case {
        Bytes bytes;
        size_t slaves;
        const char* alert;
    } cases[] = {
        {Bytes{0, 0, 0, 2, 1, 0, 2, 0, 9, '1', '2', '7'}, 1,
         "Sorry, the preferences couldn't be read. The slave IP addresses will have to be entered again."},
        {PrefsBytes({0, 0, 0, 2, 0}, {{"127.0.0.2", 1}, {"no such host.invalid", 1}, {"127.0.0.4", 0}}), 3,
         "One of the slave IP addresses couldn't be read from the preference file and must be entered again."},
    };
    for (const Case& c : cases) {
        WritePrefs(c.bytes);
        Win32Test::Reset();
        Open();
        EXPECT_EQ(size_t(app->Controller()->GetSlaveCount()), c.slaves);
        ASSERT_FALSE(Win32Test::MessageBoxTexts().empty());
        EXPECT_EQ(Win32Test::MessageBoxTexts().back(), c.alert);
        FW_DeleteApplication();
        app = nullptr;
    }
}

TEST_F(AppTest, ARendererOfAnotherFormatStopsTheStartWithAnAlert) {
    // A program running as this folder's "Zedivu", attached to the block in a format of its own.
    fs::copy_file("/bin/sleep", folder / "Zedivu");
    const pid_t renderer = fork();
    if (renderer == 0) {
        execl((folder / "Zedivu").c_str(), "Zedivu", "120", static_cast<char*>(nullptr));
        _exit(127);
    }
    const fs::path exe = "/proc/" + std::to_string(renderer) + "/exe";
    for (int i = 0; i < 1000; ++i) {
        std::error_code error;
        if (fs::read_symlink(exe, error) == folder / "Zedivu") break;
        usleep(20000);
    }
    {
        Ss_StatusBlock other(blockId);
        other.Memory().GetData()[Ss_StatusBlock::kCameraFormat] = Ss_StatusBlock::kFormat + 1;
        other.SetCameraAttached(true);
        app = new Fwg_App();
        EXPECT_THROW(app->Open(), Ss_ExceptionX);
    }
    kill(renderer, SIGKILL);
    waitpid(renderer, nullptr, 0);
    ASSERT_EQ(Win32Test::MessageBoxTexts().size(), 1u);
    EXPECT_EQ(Win32Test::MessageBoxTexts()[0],
              "Skeldar can't start: a Zedivu of another version is running on this machine.  Quit it and start Skeldar "
              "again.");
    EXPECT_EQ(app->Controller(), nullptr);
}

TEST_F(AppTest, TheWindowFollowsTheModelAndItsControlsReachTheController) {
    Open();
    Sm_SkeldarControl* control = app->Controller();
    control->AddSlave("127.0.0.2");
    control->AddSlave("127.0.0.3");
    Fwg_Window* window = app->Window();
    ASSERT_EQ(window->SlaveList()->GetItemCount(), 3u);
    EXPECT_EQ(window->SlaveList()->GetItem(2).texts[0], "127.0.0.3");
    EXPECT_EQ(window->SlaveList()->GetItem(2).texts[2], "Idle");
    EXPECT_TRUE(app->Model().GetPendingLogLines().empty());

    // The third slave's check box: one toggle, of that slave.
    Click(window->SlaveList(), 5, 2 + 2 * Fwg_ListBox::kRowHeight + 5);
    EXPECT_FALSE(control->IsSlaveEnabled(2));
    EXPECT_TRUE(control->IsSlaveEnabled(1));
    EXPECT_FALSE(window->SlaveList()->GetItem(2).checked);

    // Remove with no job selected does nothing; Go turns into Stop.
    window->HandleControlHit(window->JobRemoveButton());
    EXPECT_TRUE(Win32Test::MessageBoxTexts().empty());
    window->HandleControlHit(window->GoStopButton());
    EXPECT_TRUE(control->IsRunning());
    EXPECT_EQ(std::string(window->GoStopButton()->GetTitle().GetText()), "Stop");
    EXPECT_EQ(app->Model().GetGoStopText(), "");

    // The window as it is drawn.
    Win32Test::PumpUntilIdle();
    const fs::path png = folder / "window.png";
    ASSERT_TRUE(Win32Test::Screenshot(FW_GetFrameWindow(), png.string()));
    EXPECT_GT(fs::file_size(png), 1000u);
}

}  // namespace
