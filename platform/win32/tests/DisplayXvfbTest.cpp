// Under Xvfb, the Qt back end shows on the X display what the headless back end composes for the
// same drawing. Skipped when Xvfb or ImageMagick's import is not installed.
#include "platform/win32/tests/LayerFixture.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

bool OnPath(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    // The given variables replace inherited ones of the same name (the first occurrence is the one read).
    auto nameOf = [](const std::string& e) { return e.substr(0, e.find('=') + 1); };
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e) {
        std::string inherited(*e);
        bool replaced = false;
        for (const std::string& x : extraEnv) replaced = replaced || nameOf(x) == nameOf(inherited);
        if (!replaced) env.push_back(inherited);
    }
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

bool WaitForFile(const std::filesystem::path& path, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

int WaitExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DisplayTest : public LayerTest {};

TEST_F(DisplayTest, QtBackEndShowsTheHeadlessComposition) {
    if (!OnPath("Xvfb") || !OnPath("import")) GTEST_SKIP() << "Xvfb or ImageMagick's import is not installed";
    // The program is built beside this test.
    std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "win32_show_frame").string();

    // The headless composition of the program's drawing.
    auto headless = folder / "headless.png";
    pid_t h = Spawn({program, headless.string(), (folder / "h-ready").string(), (folder / "h-ready").string(), "640", "480"},
                    {"SUITE_WINDOWS=headless"});
    ASSERT_GT(h, 0);
    ASSERT_EQ(WaitExit(h), 0);

    int display = 70 + int(getpid() % 200);
    std::string name = ":" + std::to_string(display);
    pid_t x = Spawn({"Xvfb", name, "-screen", "0", "640x480x24", "-nolisten", "tcp"}, {});
    ASSERT_GT(x, 0);
    bool up = WaitForFile("/tmp/.X11-unix/X" + std::to_string(display), 10);
    if (!up) {
        kill(x, SIGTERM);
        WaitExit(x);
        GTEST_SKIP() << "Xvfb did not start on " << name;
    }
    auto ready = folder / "ready", done = folder / "done", own = folder / "qt-own.png";
    pid_t p = Spawn({program, own.string(), ready.string(), done.string()},
                    {"DISPLAY=" + name, "SUITE_WINDOWS=qt", "QT_QPA_PLATFORM=xcb"});
    ASSERT_GT(p, 0);
    bool shown = WaitForFile(ready, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto shot = folder / "screen.png";
    int imported = std::system(("import -display " + name + " -window root '" + shot.string() + "'").c_str());
    std::ofstream(done) << "done\n";
    int exitCode = WaitExit(p);
    kill(x, SIGTERM);
    WaitExit(x);
    ASSERT_TRUE(shown);
    ASSERT_EQ(imported, 0);
    EXPECT_EQ(exitCode, 0);

    RgbImage expected = ReadImage(headless.string());
    RgbImage screen = ReadImage(shot.string());
    ASSERT_EQ(expected.width, 640);
    ASSERT_EQ(screen.width, 640);
    ASSERT_EQ(screen.height, expected.height);
    EXPECT_EQ(screen.Pixel(150, 60), 0x285AC8u);   // inside the first child, drawn in its colour
    int differing = 0;
    for (int y = 0; y < expected.height; ++y)
        for (int x0 = 0; x0 < expected.width; ++x0)
            if (expected.Pixel(x0, y) != screen.Pixel(x0, y)) ++differing;
    EXPECT_EQ(differing, 0);
}

}  // namespace
