// The deformers' settings dialogs run headless through 'DINT': OK stores the controls and sets the changed
// byte, Cancel changes nothing, and a dialog that cannot be built is reported, not taken for a Cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "animator/deform/dialogs/DeformDialogs.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWIdle.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWView.h"
#include "framework/app/FWWin32App.h"
#include "framework/controls/CheckBox.h"
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Test.h"
#include "util/ui/WindowFeedback.h"

namespace {

class DeformDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Win32Test::SetScreenSize(800, 600);
        folder = std::filesystem::temp_directory_path() /
                 ("deform-dialogs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string program = (folder / "prog").string();
        std::filesystem::copy_file(DEFORM_DIALOGS_TEST_RSRC, folder / "prog.rsrc");
        const char* argv[] = {program.c_str()};
        FW_SetProgramArguments(1, argv);
        FW_StartFramework();
        app = new FWApp;
        User_InstallWindowFeedback();
        Deform_InitRegistry();
        Deform_RegisterDialogs();
    }
    void TearDown() override {
        Deform_SetDialogRunner(nullptr);
        Deform_SetAlert(nullptr);
        User_RemoveWindowFeedback();
        FW_DeleteApplication();
        Win32Test::Reset();
        std::filesystem::remove_all(folder);
    }

    class CallbackTimer : public FWIdleTimer {
    public:
        explicit CallbackTimer(std::function<void()> f) : function(std::move(f)) {}
        void Fire() override { function(); }
        std::function<void()> function;
    };

    // Sends 'DINT' to the type; each time the timer fires inside the dialog's loop the next action runs.
    int32_t RunDialog(int16_t type, DeformDialogRecord& record, std::vector<std::function<void(DeformFWModal&)>> actions) {
        std::size_t next = 0;
        CallbackTimer step([&] {
            auto* box = dynamic_cast<DeformFWModal*>(FW_GetCurrentModalDialog());
            if (box != nullptr && next < actions.size()) actions[next++](*box);
        });
        FW_StartTimer(&step, 15);
        int32_t result = Deform_Send(type, nullptr, Deform_Code("DINT"), int32_t(sizeof record), &record);
        FW_StopTimer(&step);
        EXPECT_EQ(next, actions.size()) << "every action ran while the dialog was up";
        return result;
    }

    static void ClickView(FWAppWindow& window, int32_t id) {
        FWView* view = window.ViewMngr().FindView(id);
        ASSERT_NE(view, nullptr) << "view " << id;
        const FWRect r = view->GetBoundsInWindow();
        FWPoint local(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2));
        window.LocalToGlobal(local);
        POINT p{local.h, local.v};
        ClientToScreen(FW_GetFrameWindow(), &p);
        Win32Test::ClickAt(p.x, p.y);
    }

    std::filesystem::path folder;
    FWApp* app = nullptr;
};

TEST_F(DeformDialogsTest, BendDialogStoresTheModeOnOkAndNothingOnCancel) {
    DeformerSettings settings{};
    settings.type = kDeformBend;
    DeformRegionData region{};
    DeformDialogRecord record{{Deform_CommonCallback, nullptr, 4}, &settings, &region, 0};

    bool isBend = false, tickedBefore = true;
    EXPECT_EQ(RunDialog(kDeformBend, record,
                        {[&](DeformFWModal& d) {
                             isBend = dynamic_cast<DeformFWModalBend*>(&d) != nullptr;
                             tickedBefore = Ctl_GetCheckBox(&d, 3);
                             ClickView(d, 3);
                         },
                         [&](DeformFWModal& d) { ClickView(d, 1); }}),
              0);
    EXPECT_TRUE(isBend);
    EXPECT_FALSE(tickedBefore);
    EXPECT_EQ(Deform_ParamByte(settings, deform_param::kBendMode), 1);
    EXPECT_EQ(record.changed, 1);

    // Cancel after unticking: the settings stay as they were and the changed byte is clear.
    const DeformerSettings kept = settings;
    EXPECT_EQ(RunDialog(kDeformBend, record,
                        {[&](DeformFWModal& d) { ClickView(d, 3); }, [&](DeformFWModal& d) { ClickView(d, 2); }}),
              0);
    EXPECT_EQ(std::memcmp(&kept, &settings, sizeof settings), 0);
    EXPECT_EQ(record.changed, 0);
}

TEST_F(DeformDialogsTest, TaperDialogStoresBothEases) {
    DeformerSettings settings{};
    settings.type = kDeformTaper;
    DeformRegionData region{};
    DeformDialogRecord record{{Deform_CommonCallback, nullptr, 4}, &settings, &region, 0};
    EXPECT_EQ(RunDialog(kDeformTaper, record,
                        {[&](DeformFWModal& d) { ClickView(d, 4); }, [&](DeformFWModal& d) { ClickView(d, 5); },
                         [&](DeformFWModal& d) { ClickView(d, 1); }}),
              0);
    EXPECT_EQ(Deform_ParamByte(settings, deform_param::kTaperEaseIn), 1);
    EXPECT_EQ(Deform_ParamByte(settings, deform_param::kTaperEaseOut), 1);
    EXPECT_EQ(record.changed, 1);
}

// A dialog without a runner (no dialogs registered) or without its layout answers nonzero and is reported.
TEST_F(DeformDialogsTest, DialogThatCannotRunIsReportedNotCancelled) {
    static int alerts = 0;
    alerts = 0;
    Deform_SetAlert([](const char*) { ++alerts; });
    DeformerSettings settings{};
    DeformRegionData region{};
    DeformDialogRecord record{{Deform_CommonCallback, nullptr, 4}, &settings, &region, 1};
    Deform_SetDialogRunner(nullptr);
    EXPECT_NE(Deform_Send(kDeformBulge, nullptr, Deform_Code("DINT"), int32_t(sizeof record), &record), 0);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(record.changed, 0);
}

}  // namespace
