// Project windows: lookup by id, the walkers, the close box, and the cursor chosen by modifiers and regions.
#include "animator/windows/OVWindow.h"

#include "framework/app/FWApp.h"
#include "framework/app/FWWin32App.h"
#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// A world view (or camera view) whose main area is the content less 16 pixels at the bottom.
class TestView : public OVWindow {
public:
    explicit TestView(int32_t id) : OVWindow(id) {}
    void GetMainArea(FWRect& out) override { out = FWRect(0, 0, 100, 84); }
    bool GetCameraFrame(FWRect& out) override {
        out = FWRect(20, 20, 60, 60);
        return GetWindowId() == kWindowCamera;
    }
    void Reset() override { ++resets; }
    void PlaceDefault(int32_t mode) override { placed = mode + 1; }
    int resets = 0;
    int placed = 0;
};

WdwToolState gTools;

class ProjectWindows : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Win32Test::SetScreenSize(800, 600);
        folder = std::filesystem::temp_directory_path() / ("ovwindow-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(WINDOWS_TEST_RSRC, folder / "prog.rsrc");
        const std::string program = (folder / "prog").string();
        const char* argv[] = {program.c_str()};
        FW_SetProgramArguments(1, argv);
        FW_StartFramework();
        app = new FWApp;
        gTools = WdwToolState{};
        Wdw_SetToolStateProvider([] { return gTools; });
        Wdw_ResetCursorCache();
        for (int32_t id : {1, 2, 3, 4}) views.push_back(new TestView(id));
        ASSERT_TRUE(OVWindowLayout_Create());
        ASSERT_NE(OVWindowPath_Create(), nullptr);
        other = new FWAppWindow(kFWDocumentWindowKind, FWRect(300, 300, 400, 400));
    }
    void TearDown() override {
        Wdw_SetToolStateProvider(nullptr);
        OVWindowLayout_Destroy();
        OVWindowPath_Destroy();
        for (TestView* v : views) delete v;
        delete other;
        FW_DeleteApplication();
        Win32Test::Reset();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    FWApp* app = nullptr;
    std::vector<TestView*> views;
    FWAppWindow* other = nullptr;
};
}  // namespace

TEST_F(ProjectWindows, FoundByIdEvenWhenHiddenAndOthersAreSkipped) {
    views[3]->Hide();
    EXPECT_EQ(OVWindow::Find(4), views[3]);
    EXPECT_EQ(OVWindow::Find(5), nullptr);
    EXPECT_EQ(OVWindow::Find(101), OVWindowLayout_Current());
    EXPECT_EQ(OVWindow::Find(102), OVWindowPath_Current());
    OVWindow::ResetAll();
    OVWindow::PlaceAll(0);
    for (TestView* v : views) {
        EXPECT_EQ(v->resets, 1);
        EXPECT_EQ(v->placed, 1);
    }
}

TEST_F(ProjectWindows, CloseBoxNeverDestroysAProjectWindow) {
    views[0]->Show();
    EXPECT_FALSE(views[0]->CanClose());
    EXPECT_EQ(OVWindow::Find(1), views[0]);
}

TEST_F(ProjectWindows, CursorByModifiersThenByRegion) {
    gTools.axisConstraint = 2;
    const FWPoint p;
    const struct {
        int32_t region;
        int16_t modifiers;
        int32_t expected;
    } cases[] = {
        {9, kWdwSpace, 3051},         {8, kWdwSpace | kWdwAlt, 3041}, {9, kWdwSpace | kWdwCtrl, 3031},
        {8, kWdwSpace | kWdwCtrl, 3030}, {2, kWdwAlt, 3002},          {11, kWdwSpace | kWdwShift, 3003},
        {9, kWdwSpace | kWdwShift, 3025}, {8, kWdwSpace | kWdwF1, 3026}, {6, 0, 3006},
        {1, 0, 3},                    {11, kWdwAlt, 1},               {0, 0, 0},
        {2, 0, 1},                    {6, kWdwSpace, 3006},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Wdw_ChooseCursor(c.region, views[0], c.modifiers, p), c.expected)
            << "region " << c.region << " modifiers " << c.modifiers;

    gTools.toolCode = 110;
    EXPECT_EQ(Wdw_ChooseCursor(2, views[0], kWdwF1, p), 3001);
    EXPECT_EQ(Wdw_ChooseCursor(2, views[0], 0, p), 3000);
    gTools.toolCode = 180;
    gTools.targetViewId = 4;
    EXPECT_EQ(Wdw_ChooseCursor(9, views[3], 0, p), 3020);
    EXPECT_EQ(Wdw_ChooseCursor(8, views[3], 0, p), 1);
    gTools.toolCode = 0;
    gTools.cameraMode = 4;
    EXPECT_EQ(Wdw_ChooseCursor(9, views[3], 0, p), 3051);
}

TEST_F(ProjectWindows, RefreshOnlyWhenSomethingChangedOrASecondPassed) {
    const FWPoint p(10, 10);
    EXPECT_TRUE(Wdw_CursorNeedsUpdate(0, p, 100));
    EXPECT_FALSE(Wdw_CursorNeedsUpdate(0, p, 150));
    EXPECT_TRUE(Wdw_CursorNeedsUpdate(kWdwSpace, p, 151));   // modifiers changed
    EXPECT_TRUE(Wdw_CursorNeedsUpdate(0, p, 152));           // released at once
    EXPECT_FALSE(Wdw_CursorNeedsUpdate(0, p, 212));
    EXPECT_TRUE(Wdw_CursorNeedsUpdate(0, p, 213));
}

TEST_F(ProjectWindows, PointsAreClassifiedByWindowAndArea) {
    TestView* camera = views[3];
    camera->Show();
    camera->Select();
    auto frameOf = [&](int h, int v) {
        FWPoint local{int16_t(h), int16_t(v)};
        camera->LocalToGlobal(local);
        return local;
    };
    OVWindow* under = nullptr;
    EXPECT_EQ(Wdw_ClassifyPoint(frameOf(40, 40), &under), 9);
    EXPECT_EQ(under, camera);
    EXPECT_EQ(Wdw_ClassifyPoint(frameOf(70, 40), &under), 8);
    EXPECT_EQ(Wdw_ClassifyPoint(frameOf(100, 40), &under), 0);   // on the main area's right edge
    EXPECT_EQ(under, camera);
}
