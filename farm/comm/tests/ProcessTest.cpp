// Whether a program runs: by its name without folder and extension, or by its exact file; a process that
// ended but is not reaped yet does not count.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "farm/comm/Thds_Thread.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool WaitFor(bool wanted, const std::function<bool()>& probe) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (probe() == wanted) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(ProgramRunning, ALiveProcessCountsAndAnUnreapedOneDoesNot) {
    const std::string name = "Zedprobe" + std::to_string(getpid());
    const fs::path folder = fs::temp_directory_path() / ("processes-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path program = folder / (name + ".bin");
    fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
    std::string path = program.string();
    char seconds[] = "30";
    char* argv[] = {path.data(), seconds, nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ), 0);

    EXPECT_TRUE(WaitFor(true, [&] { return IPC_IsApplicationRunning(name); }));
    EXPECT_TRUE(IPC_IsProgramFileRunning(path));
    EXPECT_FALSE(IPC_IsApplicationRunning(name + ".bin")) << "the extension is not part of the name";
    EXPECT_FALSE(IPC_IsApplicationRunning("zedprobe" + std::to_string(getpid()))) << "case counts";
    EXPECT_FALSE(IPC_IsProgramFileRunning(path + "x"));

    kill(child, SIGKILL);
    // Dead but not reaped: a zombie, which is not running.
    EXPECT_TRUE(WaitFor(false, [&] { return IPC_IsApplicationRunning(name); }));
    EXPECT_FALSE(IPC_IsProgramFileRunning(path));
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    fs::remove_all(folder);
}

}  // namespace
