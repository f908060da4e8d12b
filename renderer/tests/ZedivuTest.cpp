// The renderer front end: its mode decision, preferences, counted texts and the node's status block, and the
// program itself run as a render node and a user would run it.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "farm/comm/Comm_SharedMem.h"
#include "framework/tarvik/Env_Init.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "renderer/CamApp.h"
#include "renderer/Ss_StatusBlockAccess.h"

namespace {

namespace fs = std::filesystem;

fs::path MakeFolder(const char* name) {
    fs::path folder = fs::temp_directory_path() / (std::string("zedivu-") + name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(ZedivuModes, ChosenFromTheControlFileAndTheNode) {
    struct Case {
        bool controlFile, node, request;
        int32_t mode;
    } cases[] = {
        {true, false, false, kCamLocalMode},
        {true, true, false, kCamLocalMode},   // a left-over control file with a node that asks for nothing
        {true, true, true, kCamNodeMode},
        {false, true, false, kCamNodeMode},
        {false, false, false, kCamIdleMode},
        {false, false, true, kCamIdleMode},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cam_DecideMode(c.controlFile, c.node, c.request), c.mode)
            << c.controlFile << c.node << c.request;
}

TEST(ZedivuCountedText, KeepsAtMost255CharactersAndTurnsTheRing) {
    const std::string longText(300, 'x');
    unsigned char own[256];
    EXPECT_EQ(Str_CToCounted(longText.c_str(), own), own);
    EXPECT_EQ(own[0], 255);
    EXPECT_EQ(own[255], 'x');
    unsigned char* first = Str_CToCounted("a", nullptr);
    for (int i = 0; i < 19; ++i) EXPECT_NE(Str_CToCounted("b", nullptr), first);
    EXPECT_EQ(Str_CToCounted("c", nullptr), first);   // the 21st use takes the first buffer again
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[1], 'c');
}

class ZedivuPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeFolder("prefs");
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        Env_Initialize();
        Cam_PreferencesRef(path);
        FWDynamicString text;
        FS_GetNativePath(path, text);
        file = text.GetText();
    }
    void TearDown() override {
        Env_Terminate();
        fs::remove_all(folder);
    }
    fs::path folder;
    FS_Path path;
    fs::path file;
};

TEST_F(ZedivuPreferencesTest, OnlyTheirOwnVersionIsReadAndAChangeWritesItFresh) {
    const std::vector<std::vector<uint8_t>> refused = {
        {'C', 'P', 'R', 'F', 0, 0, 0, 2, 0, 0, 1, 0},   // version 2
        {'X', 'P', 'R', 'F', 0, 0, 0, 1, 0, 0, 1, 0},   // another first word
        {'C', 'P', 'R', 'F', 0, 0, 0, 1, 0, 0},         // cut short
    };
    for (const auto& bytes : refused) {
        WriteBytes(file, bytes);
        Cam_SetMemoryMegabytes(7);
        Cam_ReadPreferences();
        EXPECT_EQ(Cam_GetMemoryMegabytes(), 128u);
    }
    WriteBytes(file, {'C', 'P', 'R', 'F', 0, 0, 0, 1, 0, 0, 1, 0});
    Cam_ReadPreferences();
    EXPECT_EQ(Cam_GetMemoryMegabytes(), 256u);
    Cam_SetMemoryMegabytes(300);
    Cam_WritePreferences();
    EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{'C', 'P', 'R', 'F', 0, 0, 0, 1, 0, 0, 1, 0x2C}));
}

TEST(ZedivuStatusBlock, AttachClearsTheAnswersAndChecksTheNodesFormat) {
    const int32_t id = 20000 + int32_t(getpid() % 10000);
    Ss_StatusBlock node(id);
    ASSERT_TRUE(node.HasBlock());
    node.SetRenderFinished(true);
    const unsigned char old[] = "\x03old";
    node.SetError(5, 6, 7, old);
    {
        // A node that is not attached may hold any format byte.
        node.Memory().GetData()[Ss_StatusBlock::kNodeFormat] = 9;
        Ss_StatusBlockAccess access(id);
        ASSERT_TRUE(access.HasBlock());
        EXPECT_NO_THROW(access.Attach());
        EXPECT_FALSE(node.IsRenderFinished());
        int32_t number = 1, library = 1, kind = 1;
        std::string message = "x";
        node.GetError(&number, &library, &kind, &message);
        EXPECT_EQ(number, 0);
        EXPECT_EQ(message, "");
        EXPECT_TRUE(node.IsCameraAttached());
        // A whole 255-character text fits its field.
        unsigned char text[256];
        Str_CToCounted(std::string(255, 's').c_str(), text);
        access.SetStatusText(text);
        EXPECT_EQ(node.GetStatusText(), std::string(255, 's'));
    }
    node.SetNodeAttached(true);
    Ss_StatusBlockAccess other(id);
    EXPECT_THROW(other.Attach(), Ss_ExceptionX);
    node.Memory().GetData()[Ss_StatusBlock::kNodeFormat] = Ss_StatusBlock::kFormat;
    EXPECT_NO_THROW(other.Attach());
}

// The program run in a folder of its own with a copy of its resource file, as a render node or a user starts
// it; answers its exit status, or -1 when it was still running after the time given (it is then stopped).
class ZedivuProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        BlockId();   // fixed here, before any program is started
        folder = MakeFolder("program");
        const fs::path built = fs::path(std::getenv("SUITE_BINARY_DIR")) / "renderer";
        // Under a name of its own, so that tests looking for a running "Zedivu" never see this one.
        fs::copy_file(built / "Zedivu", folder / "ZedivuUnderTest");
        fs::copy_file(built / "Zedivu.rsrc", folder / "ZedivuUnderTest.rsrc");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Taken from the test's own process id, also in the child that becomes the program.
    static int32_t BlockId() {
        static const int32_t id = 30000 + int32_t(getpid() % 10000);
        return id;
    }

    // Starts the program headless with its output going to a file of the folder.
    pid_t Start() {
        const fs::path log = folder / "output.txt";
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            setenv("SUITE_WINDOWS", "headless", 1);
            setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
            setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
            // A status block of its own: a renderer of another test running at the same time never takes this
            // test's request, nor this one another's.
            setenv("SKELDAR_BLOCK_ID", std::to_string(BlockId()).c_str(), 1);
            // A runtime folder of its own, so that no other renderer's open-command socket is found.
            const fs::path runtime = folder / "runtime";
            fs::create_directories(runtime);
            fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            std::FILE* out = std::freopen(log.c_str(), "w", stdout);
            if (out == nullptr || dup2(fileno(stdout), 2) < 0) _exit(90);
            const std::string program = (folder / "ZedivuUnderTest").string();
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(91);
        }
        return child;
    }

    // Waits until the program ends (its exit status) or until done answers true or the time is up (-1; the
    // program is then stopped).
    template <typename Done>
    int Wait(pid_t child, int seconds, std::string* output, Done done) {
        int status = 0;
        int result = -1;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end && !done()) {
            if (waitpid(child, &status, WNOHANG) == child) {
                result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (result == -1) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        std::ifstream in(folder / "output.txt");
        *output = std::string(std::istreambuf_iterator<char>(in), {});
        return result;
    }

    int Run(int seconds, std::string* output) {
        return Wait(Start(), seconds, output, [] { return false; });
    }

    fs::path folder;
};

TEST_F(ZedivuProgramTest, ALocalRunThatCannotRenderSaysWhyAndQuits) {
    WriteBytes(folder / "Zedivu.ccn", {'n', 'o', 't', ' ', 'a', ' ', 'j', 'o', 'b'});
    std::string output;
    ASSERT_EQ(Run(60, &output), 1) << output;
    EXPECT_NE(output.find("Zedivu Error: "), std::string::npos) << output;
}

TEST_F(ZedivuProgramTest, WithNothingToRenderTheProgramSaysItWaitsForFiles) {
    // It keeps waiting: stopped once it has said so (or after a minute on a slow machine).
    const auto saidIt = [&] {
        std::ifstream in(folder / "output.txt");
        return std::string(std::istreambuf_iterator<char>(in), {}).find("Ctrl+C") != std::string::npos;
    };
    std::string output;
    EXPECT_EQ(Wait(Start(), 60, &output, saidIt), -1) << output;
    EXPECT_NE(output.find("Zedivu is waiting for control files ("), std::string::npos) << output;
    EXPECT_NE(output.find("Ctrl+C"), std::string::npos) << output;
}

TEST_F(ZedivuProgramTest, AMissingOrDamagedResourceFileIsReportedAndFailsTheStart) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        const char* words;
    } cases[] = {
        {"missing", [](const fs::path& file) { fs::remove(file); },
         "Unable to locate application resource file \"ZedivuUnderTest.rsrc\"."},
        {"damaged", [](const fs::path& file) { WriteBytes(file, {'j', 'u', 'n', 'k'}); },
         "Unable to load application resource file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(folder / "Zedivu.ccn", {'n', 'o', 't', ' ', 'a', ' ', 'j', 'o', 'b'});
        c.damage(folder / "ZedivuUnderTest.rsrc");
        std::string output;
        EXPECT_EQ(Run(60, &output), 1) << output;
        EXPECT_NE(output.find(c.words), std::string::npos) << output;
    }
}

TEST_F(ZedivuProgramTest, ANodeHearsOfAFailedRenderAndTheProgramEnds) {
    Ss_StatusBlock node(BlockId());
    ASSERT_TRUE(node.HasBlock());
    node.AttachNode();
    node.SetRenderRequest(true);
    WriteBytes(folder / "Zedivu.ccn", {'n', 'o', 't', ' ', 'a', ' ', 'j', 'o', 'b'});
    std::string output;
    ASSERT_EQ(Run(60, &output), 1) << output;
    int32_t number = 0, library = 0, kind = 0;
    std::string message;
    node.GetError(&number, &library, &kind, &message);
    EXPECT_NE(number, 0);
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(node.IsRenderFinished());
    EXPECT_FALSE(node.IsRenderRequested());   // the request was taken
    EXPECT_FALSE(node.IsCameraAttached());    // detached at exit
    node.SetNodeAttached(false);
}

TEST_F(ZedivuProgramTest, ANodesRequestIsRenderedAndMarkedFinished) {
    // A one-frame sample scene beside the program.
    const fs::path maker = fs::path(std::getenv("SUITE_BINARY_DIR")) / "samples" / "make_sample_scene";
    ASSERT_EQ(std::system((maker.string() + " " + folder.string() + " --frames 1 --size 32 24 >/dev/null").c_str()), 0);
    ASSERT_TRUE(fs::exists(folder / "Zedivu.ccn"));
    Ss_StatusBlock node(BlockId());
    ASSERT_TRUE(node.HasBlock());
    node.AttachNode();
    node.SetRenderRequest(true);
    std::string output;
    // Node mode waits for further requests after a render: the test stops it once the block says finished.
    const int status = Wait(Start(), 120, &output, [&] { return node.IsRenderFinished(); });
    EXPECT_EQ(status, -1) << output;
    EXPECT_TRUE(node.IsRenderFinished()) << output;
    int32_t number = 1, library = 1, kind = 1;
    std::string message;
    node.GetError(&number, &library, &kind, &message);
    EXPECT_EQ(number, 0) << message;
    EXPECT_FALSE(node.IsRenderRequested());
    node.SetNodeAttached(false);
}

}  // namespace
