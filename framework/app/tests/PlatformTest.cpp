// The framework's platform services: ticks, keys, modifiers, cursors, colours and processes.
#include "framework/app/FWColor.h"
#include "framework/app/FWPlatform.h"
#include "framework/util/FWPlatformServices.h"
#include "framework/util/FWString.h"
#include "platform/win32/tests/LayerFixture.h"

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

using PlatformTest = LayerTest;

TEST_F(PlatformTest, TickCountAdvancesSixtyAnIdleSecond) {
    // A loaded machine may sleep longer than asked: the ticks are held against the time that passed.
    auto start = std::chrono::steady_clock::now();
    int32_t before = FW_TickCount();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    int32_t ticks = FW_TickCount() - before;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ticks, 59);
    EXPECT_NEAR(ticks, seconds * 60.0, 1.5);
    if (seconds < 1.02) {
        EXPECT_LE(ticks, 61);
    }
}

TEST_F(PlatformTest, KeyTableMapsCharactersToTheirKeys) {
    EXPECT_EQ(FW_KeyCodeForChar('a'), 0x41);
    EXPECT_EQ(FW_KeyCodeForChar('A'), 0x41);
    EXPECT_EQ(FW_KeyCodeForChar('5'), 0x65);   // the keypad key, not the main row's
    EXPECT_EQ(FW_KeyCodeForChar(' '), 0x20);
    EXPECT_EQ(FW_KeyCodeForChar('\r'), 0x0D);
    EXPECT_EQ(FW_KeyCodeForChar(0x1B), 0x1B);
    EXPECT_EQ(FW_KeyCodeForChar('%'), -1);
    EXPECT_EQ(FW_KeyCodeForChar(char(0xE9)), -1);
    EXPECT_EQ(FW_KeyCharacter(0x70), 0);
}

TEST_F(PlatformTest, ModifiersAndTheHelpKey) {
    Win32Test::KeyDown(VK_SHIFT);
    Win32Test::KeyDown(VK_CONTROL);
    EXPECT_EQ(FW_GetModifiers(), 0x0300);
    Win32Test::KeyUp(VK_SHIFT);
    Win32Test::KeyUp(VK_CONTROL);
    FW_GetModifiers();   // a press is remembered until it was asked once
    EXPECT_EQ(FW_GetModifiers(), 0);
    Win32Test::PressButton(VK_RBUTTON);
    EXPECT_TRUE(FW_GetKeyState(kFWKeyHelp));
    EXPECT_FALSE(FW_GetKeyState(kFWKeyEscape));
    EXPECT_TRUE(FW_AnyButtonDown());
    Win32Test::ReleaseButton(VK_RBUTTON);
    EXPECT_FALSE(FW_GetKeyState(kFWKeyHelp));
    EXPECT_FALSE(FW_AnyButtonDown());
    // A click between two queries still counts once.
    Win32Test::PressButton(VK_LBUTTON);
    Win32Test::ReleaseButton(VK_LBUTTON);
    EXPECT_TRUE(FW_AnyButtonDown());
    EXPECT_FALSE(FW_AnyButtonDown());
}

TEST_F(PlatformTest, StandardCursorsAndMouseInFrameCoordinates) {
    FW_SetStandardCursor(1);
    HCURSOR wait = Win32Test::ShownCursor();
    EXPECT_EQ(wait, LoadCursorA(nullptr, IDC_WAIT));
    FW_SetStandardCursor(3);
    EXPECT_EQ(Win32Test::ShownCursor(), wait);
    EXPECT_EQ(FW_SetCursor(nullptr), nullptr);

    Win32Test::MoveMouse(130, 90);
    FWPoint p;
    FW_GetMouse(p);
    EXPECT_EQ(p.h, 130);
    EXPECT_EQ(p.v, 90);
}

TEST_F(PlatformTest, StandardColoursFollowTheTable) {
    FW_InitStandardColors();
    EXPECT_EQ(FW_GetStandardColor(11).ToARGB(), 0xFFFFFF66u);
    EXPECT_EQ(FW_GetStandardColor(16), FW_GetStandardColor(0));
    EXPECT_EQ(FW_GetStandardColor(21), FW_GetStandardColor(2));
    EXPECT_EQ(FW_GetStandardColor(27).ToARGB(), 0xFF111111u);
    EXPECT_EQ(FW_GetStandardColor(28).ToARGB(), 0u);
    EXPECT_EQ(FW_Yellow.ToARGB(), 0xFFFFFF00u);
    FWColor32 text;
    FW_GetSystemTextColor(text);
    EXPECT_EQ(text.alpha, 0);
}

TEST_F(PlatformTest, UtilitiesReachTheServicesOnceInstalled) {
    FW_InstallPlatformServices();
    EXPECT_EQ(FW_GetKeyServices()->keyForCharacter('q'), 0x51);
    Win32Test::KeyDown(VK_ESCAPE);
    EXPECT_LT(FW_GetKeyServices()->asyncKeyState(VK_ESCAPE), 0);
    Win32Test::KeyUp(VK_ESCAPE);
    FW_SetCursor(int16_t(2));
    EXPECT_EQ(Win32Test::ShownCursor(), LoadCursorA(nullptr, IDC_IBEAM));
    FWScreenDevice* main = FWU_GetMainDevice();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->bounds.right, 800);
}

TEST_F(PlatformTest, ScreenDeviceIsTheFrameClientArea) {
    FWScreenDevice* device = FW_GetScreenDevices();
    EXPECT_EQ(device->bounds.right, 800);   // no frame window yet: the screen
    EXPECT_EQ(device->depth, 32);
    EXPECT_EQ(device->main, 1);
    EXPECT_EQ(device->next, nullptr);
}

TEST_F(PlatformTest, ProgramRunningMatchesTheExactNameOfTheUsersProcess) {
    // A name no program of the suite has: other tests run the real renderer at the same time.
    std::filesystem::path program = folder / "Zedprobe.exe";
    std::filesystem::copy_file("/bin/sleep", program);
    std::string path = program.string();
    char* argv[] = {path.data(), const_cast<char*>("20"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
    bool found = false;
    for (int i = 0; i < 50 && !found; ++i) {
        found = FW_IsProgramRunning(FWStr<31>("Zedprobe"));
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(FW_IsProgramRunning(FWStr<31>("zedprobe")));
    EXPECT_FALSE(FW_IsProgramRunning(FWStr<31>("Zedprobe2")));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_FALSE(FW_IsProgramRunning(FWStr<31>("Zedprobe")));
}

}  // namespace
