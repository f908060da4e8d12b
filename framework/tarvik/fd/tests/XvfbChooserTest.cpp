// Under Xvfb with the Qt back end, the open chooser shows inside the frame window, centred over it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

bool OnPath(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    auto nameOf = [](const std::string& e) { return e.substr(0, e.find('=') + 1); };
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& x : extraEnv) replaced = replaced || nameOf(x) == nameOf(*e);
        if (!replaced) env.push_back(*e);
    }
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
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

// One pixel of a picture file as 0xRRGGBB, through ImageMagick.
unsigned PixelAt(const std::string& path, int x, int y) {
    std::string command = "convert '" + path + "' -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                          " -depth 8 rgb:- 2>/dev/null";
    unsigned char rgb[3] = {};
    FILE* p = popen(command.c_str(), "r");
    if (!p) return 0xFFFFFFFF;
    size_t got = std::fread(rgb, 1, 3, p);
    pclose(p);
    return got == 3 ? unsigned(rgb[0]) << 16 | unsigned(rgb[1]) << 8 | rgb[2] : 0xFFFFFFFF;
}

TEST(XvfbChooserTest, TheChooserShowsCentredInTheFrameWindow) {
    if (!OnPath("Xvfb") || !OnPath("import") || !OnPath("convert")) GTEST_SKIP() << "Xvfb or ImageMagick is not installed";
    auto folder = std::filesystem::temp_directory_path() / ("fd-xvfb-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    int display = 300 + int(getpid() % 200);
    std::string name = ":" + std::to_string(display);
    pid_t x = Spawn({"Xvfb", name, "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {});
    ASSERT_GT(x, 0);
    if (!WaitForFile("/tmp/.X11-unix/X" + std::to_string(display), 10)) {
        kill(x, SIGTERM);
        WaitExit(x);
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "Xvfb did not start on " << name;
    }
    auto rectangles = folder / "rects", ready = folder / "ready", done = folder / "done", shot = folder / "screen.png";
    pid_t p = Spawn({FD_SHOW_CHOOSER, rectangles.string(), ready.string(), done.string()},
                    {"DISPLAY=" + name, "SUITE_WINDOWS=qt", "QT_QPA_PLATFORM=xcb"});
    ASSERT_GT(p, 0);
    bool shown = WaitForFile(ready, 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int imported = std::system(("import -display " + name + " -window root '" + shot.string() + "'").c_str());
    std::ofstream(done) << "done\n";
    int exitCode = WaitExit(p);
    kill(x, SIGTERM);
    WaitExit(x);
    ASSERT_TRUE(shown);
    ASSERT_EQ(imported, 0);
    EXPECT_EQ(exitCode, 0);   // cancelled once the screenshot was taken

    int cl = 0, ct = 0, cr = 0, cb = 0, fl = 0, ft = 0, fr = 0, fb = 0;
    std::ifstream(rectangles) >> cl >> ct >> cr >> cb >> fl >> ft >> fr >> fb;
    ASSERT_GT(cr - cl, 300);
    EXPECT_NEAR((cl + cr) / 2, (fl + fr) / 2, 1);
    EXPECT_NEAR((ct + cb) / 2, (ft + fb) / 2, 1);
    // On the screen: the chooser's title strip, its grey face, and the frame's own colour around it.
    EXPECT_EQ(PixelAt(shot.string(), cr - 10, ct + 10), 0x000080u);
    EXPECT_EQ(PixelAt(shot.string(), cl + 5, cb - 5), 0xCCCCCCu);
    EXPECT_EQ(PixelAt(shot.string(), fl + 5, fb - 5), 0x285AC8u);
    EXPECT_EQ(PixelAt(shot.string(), cl - 5, (ct + cb) / 2), 0x285AC8u);
    std::filesystem::remove_all(folder);
}

}  // namespace
