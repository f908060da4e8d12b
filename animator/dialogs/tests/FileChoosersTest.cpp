// The choosers that check what they pick, through the platform dialog's answer queue, and the default
// folders handed out once per run.
#include <fstream>
#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "animator/dialogs/FileChoosers.h"
#include "platform/win32/Win32Shell.h"

namespace {

class Choosers : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        FS_RegisterFileType(kTypeText, FWStr<7>("txt"), 0);
        FS_RegisterFileType(kTypeProject, FWStr<7>("prj"), 0);
        FS_RegisterFileType(kTypeEnvelope, FWStr<7>("env"), 0);
        FileGet_ResetDefaultFolders();
    }
    void TearDown() override {
        for (uint32_t t : {kTypeText, kTypeProject, kTypeEnvelope}) FS_UnregisterFileType(t);
        FileGet_SetDefaultPathSource(nullptr);
        FileGet_ResetDefaultFolders();
        DialogsTest::TearDown();
    }
    std::string Write(const char* name, const char* text) {
        const std::string path = (folder / name).string();
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(Choosers, ASceneChooserTakesTextStartingWithTheExactWord) {
    const struct {
        const char* name;
        const char* text;
        bool accepted;
    } cases[] = {
        {"upper.txt", "  LWSC\n3\n", true},
        {"lower.txt", "lwsc\n3\n", false},
        {"empty.txt", "", false},
        {"other.txt", "LWSCX", false},
    };
    for (const auto& c : cases) {
        Win32ShellTest::QueueFileDialogAnswer(Write(c.name, c.text));
        FS_Path file;
        EXPECT_EQ(FileGet_Scene(file), c.accepted) << c.name;
        ASSERT_GT(file.GetNumNames(), 0u) << "a rejected file stays in the reference";
        EXPECT_EQ(std::string(file.LastName().GetText()).substr(0, 5), std::string(c.name).substr(0, 5));
    }
    Win32ShellTest::QueueFileDialogAnswer("");
    FS_Path cancelled;
    EXPECT_FALSE(FileGet_Scene(cancelled));
    EXPECT_EQ(cancelled.GetNumNames(), 0u);
}

TEST_F(Choosers, EnvelopesByTypeOrFirstWord) {
    FS_Path native;
    native.AppendCName("nowhere");
    native.SetFileType(kTypeEnvelope);
    EXPECT_TRUE(FileGet_IsEnvelopeFile(native)) << "accepted without being read";

    Win32ShellTest::QueueFileDialogAnswer(Write("wave.txt", "LWEN\n1\n"));
    FS_Path file;
    EXPECT_TRUE(FileGet_Envelope(file));
    Win32ShellTest::QueueFileDialogAnswer(Write("blank.txt", ""));
    EXPECT_FALSE(FileGet_Envelope(file));
}

TEST_F(Choosers, EachDefaultFolderIsHandedOutOnce) {
    static std::vector<std::string> asked;
    asked.clear();
    FileGet_SetDefaultPathSource([](const char* keyword, FS_Path& folder) {
        asked.emplace_back(keyword);
        folder.Clear();
        folder.AppendCName(keyword);
        return true;
    });
    FS_Path folder;
    EXPECT_TRUE(FileGet_DefaultFolder(3, folder));
    EXPECT_EQ(std::string(folder.LastName().GetText()), "DEFAULTIMAGEPATH");
    EXPECT_FALSE(FileGet_DefaultFolder(3, folder));
    EXPECT_TRUE(FileGet_DefaultFolder(5, folder));
    EXPECT_TRUE(FileGet_DefaultFolder(1, folder));
    EXPECT_FALSE(FileGet_DefaultFolder(9, folder));
    EXPECT_EQ(asked, (std::vector<std::string>{"DEFAULTIMAGEPATH", "DEFAULTMODELPATH", "DEFAULTMODELPATH"}));

    FS_Path given;
    given.AppendCName("start");
    EXPECT_TRUE(FileGet_StartFolder(3, folder, given)) << "a given file always starts the dialog";
    EXPECT_EQ(std::string(folder.LastName().GetText()), "start");
}

}  // namespace
