// The render master's transfer names, its error texts and the program's options.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "farm/controller/Fwg_App.h"
#include "farm/controller/Sm_RenderMaster.h"
#include "framework/tarvik/FS_FileSystem.h"

namespace {

FS_Path PathOf(const char* text, uint32_t type) {
    FS_Path path;
    FS_SetFromNativePath(path, text);
    path.SetFileType(type);
    return path;
}

TEST(SmRenderMaster, TransferNamesHashThePathAndMoveOnPastIdsTakenInTheFrame) {
    Sm_Initialize();
    EXPECT_EQ(Sm_Adler32("Wikipedia", 9), 0x11E60398u);
    const FS_Path model = PathOf("/jobs/scene/Sample Cube.fac", 0x56495255);   // 'VIRU'
    char expected[32];
    std::snprintf(expected, sizeof expected, "mat_%08X.fac", Sm_Adler32("/jobs/scene/Sample Cube.fac", 27));
    std::set<uint32_t> used;
    EXPECT_EQ(Sm_MakeTransferName(model, used), expected);
    // The same file again in the same frame: the next id.
    std::snprintf(expected, sizeof expected, "mat_%08X.fac", Sm_Adler32("/jobs/scene/Sample Cube.fac", 27) + 1);
    EXPECT_EQ(Sm_MakeTransferName(model, used), expected);

    EXPECT_TRUE(Sm_KeepsOwnName(PathOf("/jobs/scene/wood~1.tga", 0)));
    EXPECT_TRUE(Sm_KeepsOwnName(PathOf("/jobs/scene/$sky.tga", 0)));
    EXPECT_FALSE(Sm_KeepsOwnName(PathOf("/jobs/scene/sky.tga", 0)));

    EXPECT_STREQ(Sm_ErrorText("SKC_SlaveIsBusyX"), "The slave was busy with another job");
    EXPECT_STREQ(Sm_ErrorText("SKC_CameraWasAbortedX"), "The camera application was terminated before finishing");
    EXPECT_EQ(Sm_ErrorText("Net_TimeOutX"), nullptr);
    Sm_Terminate();
}

TEST(FwgOptions, TakeTheScriptOptionsAndRefuseOthers) {
    Fwg_Options options;
    std::string error;
    EXPECT_TRUE(Fwg_ParseOptions({"--go", "--log-file", "/tmp/log", "--state-file", "/tmp/state"}, options, error));
    EXPECT_TRUE(options.go);
    EXPECT_EQ(options.logFile, "/tmp/log");
    EXPECT_EQ(options.stateFile, "/tmp/state");
    EXPECT_FALSE(Fwg_ParseOptions({"--log-file"}, options, error));
    EXPECT_FALSE(Fwg_ParseOptions({"--fast"}, options, error));
}

}  // namespace
