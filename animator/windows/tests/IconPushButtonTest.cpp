// The icon push button: presses only report, the owner sets the state; placing by placeholder id.
#include "animator/layout/IconPushButton.h"
#include "animator/layout/MonitorPicker.h"

#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWEvent.h"
#include "framework/app/FWWin32App.h"
#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
class Owner : public FWAppWindow {
public:
    Owner() : FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300)) {}
    bool HandleControlHitEvent(FWView*, const FWEvent* event) override {
        ++events;
        lastType = event ? event->type : -1;
        return true;
    }
    bool HandleControlHit(FWView*) override {
        ++hits;
        return true;
    }
    int events = 0;
    int hits = 0;
    int32_t lastType = 0;
};

class IconButton : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        folder = std::filesystem::temp_directory_path() / ("iconbutton-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(WINDOWS_TEST_RSRC, folder / "prog.rsrc");
        const std::string program = (folder / "prog").string();
        const char* argv[] = {program.c_str()};
        FW_SetProgramArguments(1, argv);
        FW_StartFramework();
        app = new FWApp;
        owner = new Owner;
        owner->Show();
    }
    void TearDown() override {
        delete owner;
        FW_DeleteApplication();
        Win32Test::Reset();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    FWApp* app = nullptr;
    Owner* owner = nullptr;
};
}  // namespace

TEST_F(IconButton, PressesReportAndChangeNothing) {
    auto* button = new FWIconPushButton(owner, FWRect(10, 10, 42, 42), 60, 61, true);
    owner->GetRootView()->AddLastChild(button);
    FWEvent down(kFWMouseDownEvent, owner, 0);
    down.localPoint = FWPoint(20, 20);
    EXPECT_TRUE(button->MouseDown(down));
    EXPECT_TRUE(button->ContextMouseDown(down));
    EXPECT_EQ(owner->events, 2);
    EXPECT_EQ(owner->lastType, kFWMouseDownEvent);
    EXPECT_FALSE(button->IsOn());
    button->SetState(true, nullptr);
    EXPECT_TRUE(button->IsOn());
    button->SetOnIcon(60);
    EXPECT_EQ(button->GetOnIconId(), 60);
    button->SetOnIcon(62);
    EXPECT_EQ(button->GetOnIconId(), 62);
}

TEST_F(IconButton, PlacingOnAMissingPlaceholderMakesNothing) {
    EXPECT_EQ(AppCtl_PlaceIconPushButton(owner, 4711, 5000, 60, 61, false), nullptr);
    AppCtl_SetIconPushButton(owner, 4711, true, nullptr);   // no view: nothing happens
}

TEST_F(IconButton, MonitorPickerSelectsTheScreenUnderAClickAndAlwaysReports) {
    auto* picker = new FWMonitorPicker(owner, FWRect(10, 10, 110, 90));
    owner->GetRootView()->AddLastChild(picker);
    picker->SetID(1221);
    FWRect screen;
    ASSERT_TRUE(picker->MapRect(1, screen));
    EXPECT_FALSE(picker->MapRect(2, screen));
    FWEvent down(kFWMouseDownEvent, owner, 0);
    down.localPoint = FWPoint(int16_t((screen.left + screen.right) / 2), int16_t((screen.top + screen.bottom) / 2));
    EXPECT_TRUE(picker->MouseDown(down));
    EXPECT_EQ(AppCtl_GetMonitor(owner, 1221), 1);
    AppCtl_SetMonitor(owner, 1221, 0);
    down.localPoint = FWPoint(11, 11);   // inside the bounds, outside every screen
    EXPECT_TRUE(picker->MouseDown(down));
    EXPECT_EQ(picker->GetSelection(), 0);
    EXPECT_EQ(owner->hits, 2);
    EXPECT_EQ(AppCtl_GetMonitor(owner, 4711), 0);
    EXPECT_EQ(AppCtl_GetHorizonAngle(owner, 1221), 0);   // a view of another class
}
