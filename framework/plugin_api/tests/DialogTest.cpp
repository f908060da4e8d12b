// Plug-in dialogs built from a layout resource: finding their controls, running them headless, the validate
// callback's say over OK, and the conversion of points to OpenGL window coordinates.
#include "framework/plugin_api/OVInterface.h"

#include "framework/app/FWApp.h"
#include "framework/app/FWIdle.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class StepTimer : public FWIdleTimer {
public:
    explicit StepTimer(std::vector<std::function<void()>> steps) : steps(std::move(steps)) {}
    void Fire() override {
        if (next < steps.size()) steps[next++]();
    }
    std::vector<std::function<void()>> steps;
    size_t next = 0;
};

int gValidations = 0;
int gValidateAnswer = 0;
int Validate(OV_Dialog) {
    ++gValidations;
    return gValidateAnswer;
}

class PlugInDialog : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Win32Test::SetScreenSize(800, 600);
        folder = std::filesystem::temp_directory_path() / ("ovdialog-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(PLUGIN_API_PROGRAM_RSRC, folder / "prog.rsrc");
        std::filesystem::copy_file(PLUGIN_API_DIALOGS_RSRC, folder / "dialogs.rsrc");
        const std::string program = (folder / "prog").string();
        const char* argv[] = {program.c_str()};
        FW_SetProgramArguments(1, argv);
        FW_StartFramework();
        app = new FWApp;
        FS_Path directory;
        FS_SetFromNativePath(directory, (folder.string() + "/").c_str());
        OV_FileRef file = OV_MakeFileRef(reinterpret_cast<OV_DirectoryRef>(&directory), "dialogs", 0, "rsrc");
        resources = OV_OpenResourceFile(file);
        OV_DestroyFileRef(file);
        gValidations = 0;
        gValidateAnswer = 0;
    }
    void TearDown() override {
        OV_CloseResourceFile(resources);
        FW_DeleteApplication();
        Win32Test::Reset();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    FWApp* app = nullptr;
    OV_ResourceFile resources = nullptr;
};

}  // namespace

TEST_F(PlugInDialog, AMissingLayoutGivesNoDialogAndKeepsTheCurrentResourceFile) {
    ASSERT_NE(resources, nullptr);
    const int32_t current = Rsrc_CurResFile();
    EXPECT_EQ(OV_MakeDialog(resources, 401), nullptr);
    EXPECT_EQ(OV_MakeDialog(nullptr, 400), nullptr);
    EXPECT_EQ(Rsrc_CurResFile(), current);
}

TEST_F(PlugInDialog, ControlsAreFoundInPreOrder) {
    OV_Dialog dialog = OV_MakeDialog(resources, 400);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(OV_CountControls(dialog), 3);
    OV_Control root = OV_FindControlByIndex(dialog, 0);
    EXPECT_EQ(OV_GetControlID(root), 1001);
    EXPECT_EQ(OV_GetControlID(OV_FindControlByIndex(dialog, 1)), 1002);
    EXPECT_EQ(OV_FindControlByIndex(dialog, 3), nullptr);
    OV_Control ok = OV_FindControlByID(dialog, 1002);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(OV_GetControlDialog(ok), dialog);
    OV_SetControlExtraData(ok, 5);
    EXPECT_EQ(OV_GetControlExtraData(ok), 5);
    OV_SetControlExtraData(ok, 0);
    EXPECT_EQ(OV_GetControlExtraData(ok), 0);
    OV_DestroyDialog(dialog);
}

TEST_F(PlugInDialog, StopWithOKWaitsForTheValidateCallback) {
    OV_Dialog dialog = OV_MakeDialog(resources, 400);
    ASSERT_NE(dialog, nullptr);
    OV_SetDialogValidateFunction(dialog, Validate);
    int stillRunningAfterRefusal = -1;
    StepTimer steps({[&] { OV_StopDialog(dialog, 1); },                       // refused: stays open
                     [&] { stillRunningAfterRefusal = gValidations; },
                     [&] { OV_StopDialog(dialog, 0); }});                     // cancel ends it
    FW_StartTimer(&steps, 15);
    EXPECT_EQ(OV_ExecuteDialog(dialog), 0);
    FW_StopTimer(&steps);
    EXPECT_EQ(stillRunningAfterRefusal, 1);
    EXPECT_EQ(steps.next, 3u);

    gValidateAnswer = 1;
    StepTimer accept({[&] { OV_StopDialog(dialog, 1); }});
    FW_StartTimer(&accept, 15);
    EXPECT_EQ(OV_ExecuteDialog(dialog), 1);
    FW_StopTimer(&accept);
    OV_DestroyDialog(dialog);
}

TEST_F(PlugInDialog, WindowPointsTurnIntoOpenGLWindowPointsAndBack) {
    OV_Dialog dialog = OV_MakeDialog(resources, 400);
    ASSERT_NE(dialog, nullptr);
    OV_SetDialogSize(dialog, 240, 300);
    int width = 0, height = 0, border = -1, title = -1;
    OV_GetDialogSize(dialog, &width, &height);
    OV_GetDialogFrameOffset(dialog, &border, &title);
    int x = 10, y = 20;
    OV_WindowToGL(dialog, &x, &y);
    EXPECT_EQ(x, 10 + border);
    EXPECT_EQ(y, height - title - 20);
    OV_GLToWindow(dialog, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    OV_DestroyDialog(dialog);
}
