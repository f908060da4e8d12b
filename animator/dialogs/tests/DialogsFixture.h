// A test program for the dialogs: the headless window layer, a running application with the dialogs'
// resource file beside it, the window half of the feedback services, a small scene, and helpers that
// act inside modal loops (nested ones too) and click views.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/SelectionList.h"
#include "animator/scene/SelectionSets.h"
#include "animator/scene/UndoJournal.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWIdle.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWView.h"
#include "framework/app/FWWin32App.h"
#include "platform/win32/Win32.h"
#include "platform/win32/Win32Test.h"
#include "util/ui/WindowFeedback.h"

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Win32Test::SetScreenSize(800, 600);
        folder = std::filesystem::temp_directory_path() /
                 ("dialogs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string program = (folder / "prog").string();
        std::filesystem::copy_file(DIALOGS_TEST_RSRC, folder / "prog.rsrc");
        const char* argv[] = {program.c_str()};
        FW_SetProgramArguments(1, argv);
        FW_StartFramework();
        app = new FWApp;
        User_InstallWindowFeedback();

        Scene_Reset();
        Scene_RegisterStandardKinds();
        Elem_InstallSceneAccess();
        Elem_ClearKindFunctions();
        Elem_RegisterRecordKinds();
        Notify_DestroyHub();
        Sel_ResetState();
        SelSet_ResetState();
        Undo_OpenLog(folder.c_str());
    }

    void TearDown() override {
        Undo_CloseLog();
        Sel_ResetState();
        SelSet_ResetState();
        Scene_FreeAll();
        Scene_Reset();
        Elem_ClearKindFunctions();
        Scene_SetElementAccess(nullptr);
        Notify_DestroyHub();
        User_RemoveWindowFeedback();
        FW_DeleteApplication();
        Win32Test::Reset();
        std::filesystem::remove_all(folder);
    }

    NodeHeader* Make(int16_t kind, const char* name, NodeHeader* parent = nullptr) {
        NodeHeader* e = Elem_CreateRecord(kind);
        Elem_SetName(e, FWStr<31>(name));
        Scene_AddElement(e);
        if (parent) Node_SetParent(e, parent);
        return e;
    }

    // Runs the body (which runs modal dialogs); each time the timer fires inside whatever modal loop is
    // up, the next action runs against that dialog.
    template <class Body>
    static auto WhileModal(std::vector<std::function<void(FWAppWindow&)>> actions, Body&& body) {
        size_t next = 0;
        CallbackTimer step([&] {
            FWAppWindow* modal = FW_GetCurrentModalDialog();
            if (modal && next < actions.size()) actions[next++](*modal);
        });
        FW_StartTimer(&step, 15);
        auto answer = body();
        FW_StopTimer(&step);
        EXPECT_EQ(next, actions.size()) << "every action ran while a dialog was up";
        return answer;
    }

    // A click on the centre of a view of the window.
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

    class CallbackTimer : public FWIdleTimer {
    public:
        explicit CallbackTimer(std::function<void()> f) : function(std::move(f)) {}
        void Fire() override { function(); }
        std::function<void()> function;
    };

    std::filesystem::path folder;
    FWApp* app = nullptr;
};
