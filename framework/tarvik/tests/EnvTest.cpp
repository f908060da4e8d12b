// Counted start-up and shut-down, loading a library built in the tree, and starting a program.
#include "framework/tarvik/Env_Init.h"
#include "framework/tarvik/Env_SharedLibrary.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/IPC_Launch.h"
#include "framework/tarvik/internal/TarvikInternal.h"
#include "framework/tarvik/tests/TarvikTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <sys/stat.h>
#include <thread>

using namespace tarvik_test;

namespace {

TEST(EnvInit, CountsUsesAndStopsAtTheLast) {
    TempFolder config;
    setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
    Env_Initialize();
    Env_Initialize();
    EXPECT_EQ(Env_GetCoreCount(), 2);   // the environment's own use and the file-system part's
    FS_Initialize();
    EXPECT_EQ(FS_GetFileSystemCount(), 2);
    FS_InitializeClient();
    EXPECT_EQ(FS_GetFileSystemCount(), 3);
    FS_TerminateClient();
    FS_Terminate();
    Env_Terminate();
    EXPECT_EQ(FS_GetFileSystemCount(), 1);

    FS_Path preferences, temp;
    FS_GetFolderPath(kFS_PreferencesFolder, preferences);
    FS_GetFolderPath(kFS_TempFolder, temp);
    EXPECT_TRUE(FS_DirectoryExists(preferences));
    EXPECT_TRUE(FS_DirectoryExists(temp));
    EXPECT_TRUE(Exists(config / "Talvern/Preferences"));
    FWDynamicString tempText;
    FS_GetNativeDirectoryPath(temp, tempText);
    struct stat info;
    ASSERT_EQ(stat(tempText.GetText(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    Env_Terminate();
    EXPECT_EQ(FS_GetFileSystemCount(), 0);
    EXPECT_EQ(Env_GetCoreCount(), 0);
    FS_GetFolderPath(kFS_TempFolder, temp);
    EXPECT_EQ(temp.GetNumNames(), 0u);   // the registry is gone
    EXPECT_FALSE(Exists(tempText.GetText()));   // and so is this run's private temporary folder

    uint8_t flag = 0;
    FS_TerminateIfSet(flag);
    EXPECT_EQ(FS_GetFileSystemCount(), 0);
    unsetenv("XDG_CONFIG_HOME");
}

TEST(EnvInit, FailedStartUpGivesItsCountBack) {
    TempFolder config;
    setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
    tarvik_internal::gStartupCheck = [] { throw std::bad_alloc(); };
    EXPECT_THROW(Env_Initialize(), std::bad_alloc);
    EXPECT_EQ(Env_GetEnvironmentCount(), 0);
    EXPECT_EQ(FS_GetFileSystemCount(), 0);
    EXPECT_EQ(Env_GetCoreCount(), 0);
    tarvik_internal::gStartupCheck = nullptr;
    StartedEnvironment environment;   // a later start-up does the work again
    FS_Path program;
    FS_GetFolderPath(kFS_ProgramFileFolder, program);
    EXPECT_GT(program.GetNumNames(), 0u);
}

using AddFunction = int (*)(int, int);

TEST(EnvSharedLibrary, LoadsByPathAndFindsOnlyItsOwnExports) {
    AddFunction add = nullptr;
    {
        Env_SharedLibrary library(PathOf(TARVIK_TEST_LIBRARY));
        add = reinterpret_cast<AddFunction>(library.GetSymbol("TarvikTestAdd"));
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(library.GetSymbol("NoSuchExport"), nullptr);
        EXPECT_EQ(library.GetSymbol("main"), nullptr);   // the program's own entry is never answered
    }
    EXPECT_EQ(add(2, 3), 1005);   // still loaded after the object is gone
}

TEST(EnvSharedLibrary, MissingOrBrokenLibrariesThrowFileNotFound) {
    TempFolder folder;
    WriteText(folder / "broken.so", "not a library");
    EXPECT_THROW(Env_SharedLibrary(PathOf(folder / "missing.so")), FS_FileNotFoundX);
    EXPECT_THROW(Env_SharedLibrary(PathOf(folder / "broken.so")), FS_FileNotFoundX);
    // A bare name is never looked for along the library path.
    EXPECT_THROW(Env_SharedLibrary(PathOf("libc.so.6")), FS_FileNotFoundX);
}

TEST(IPCLaunch, StartsTheProgramWithoutArguments) {
    TempFolder folder;
    setenv("TARVIK_TEST_MARKER", (folder / "ran").c_str(), 1);
    IPC_LaunchApplication(PathOf(TARVIK_TEST_PROGRAM));
    unsetenv("TARVIK_TEST_MARKER");
    for (int i = 0; i < 500 && ReadText(folder / "ran").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadText(folder / "ran"), std::string("1 ") + TARVIK_TEST_PROGRAM);
}

TEST(IPCLaunch, FailuresThrowTheirExceptions) {
    TempFolder folder;
    try {
        IPC_LaunchApplication(PathOf(folder / "deleted"));
        FAIL() << "a missing program started";
    } catch (const IPC_ApplicationNotFoundX& e) {
        EXPECT_STREQ(e.GetMessage(), "the application was not found");
    }
    WriteText(folder / "text", "just text");
    try {
        IPC_LaunchApplication(PathOf(folder / "text"));
        FAIL() << "a text file started";
    } catch (const IPC_ApplicationNotFoundX&) {
        FAIL() << "the wrong class";
    } catch (const IPC_Exception& e) {
        EXPECT_STREQ(e.GetMessage(), "an I/O error occurred");
    }
    IPC_ThrowError(kIPC_NoError);
    EXPECT_THROW(IPC_ThrowError(kIPC_OutOfMemory), IPC_OutOfMemoryX);
    EXPECT_THROW(IPC_ThrowError(kIPC_ApplicationNotFound), FWException);
}

TEST(IPCMilliseconds, FollowsTheWallClockNotProcessorTime) {
    uint32_t before = Env_Milliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));   // sleeping uses no processor time
    uint32_t elapsed = Env_Milliseconds() - before;
    EXPECT_GE(elapsed, 200u);
    EXPECT_LT(elapsed, 10000u);
}

}  // namespace
