// File paths, the chooser request record and the file locator.
#include "framework/util/FWFileChooser.h"
#include "framework/util/FWFilePath.h"

#include "TestFiles.h"

#include <string>

namespace {

std::string Text(const FWString& s) { return std::string(s.GetText(), s.GetLength()); }

// Paths of the other platform's syntax, with its separator.
FWFilePath Backslashed(const char* text) {
    FWFilePath path;
    path.ChangeSeparator('\\');
    path.AssignCString(text);
    return path;
}

TEST(FWFilePath, ComponentOperations) {
    struct Case { const char* path; const char* name; const char* parent; } cases[] = {
        {"C:\\a\\b.txt", "b.txt", "C:\\a"},
        {"b.txt", "", ""},
        {"C:\\a\\", "", "C:\\a"},
        {"C:\\", "", "C:"},
    };
    for (const auto& c : cases) {
        FWFilePath path = Backslashed(c.path);
        FWStr<31> name;
        path.GetName(name);
        EXPECT_EQ(Text(name), c.name) << c.path;
        path.RemoveLastComponent();
        EXPECT_EQ(Text(path), c.parent) << c.path;
    }

    struct Append { const char* path; const char* component; const char* result; } appends[] = {
        {"C:\\a", "b", "C:\\a\\b"}, {"C:\\a\\", "\\b", "C:\\a\\b"}, {"C:\\a", "\\b", "C:\\a\\b"},
        {"C:\\a\\", "b", "C:\\a\\b"}, {"", "b", "\\b"},
    };
    for (const auto& a : appends) {
        FWFilePath path = Backslashed(a.path);
        path.AppendComponent(a.component);
        EXPECT_EQ(Text(path), a.result) << a.path << " + " << a.component;
    }

    FWFilePath bare = Backslashed("b.txt");
    bare.SetName(FWStr<31>("c.txt"));
    EXPECT_EQ(Text(bare), "c.txt");
    FWFilePath full = Backslashed("C:\\a\\b.txt");
    full.SetName(FWStr<31>("c.txt"));
    EXPECT_EQ(Text(full), "C:\\a\\c.txt");
    EXPECT_FALSE(full.ReplaceName(nullptr));
    EXPECT_TRUE(full.ReplaceName("d"));
    EXPECT_EQ(Text(full), "C:\\a\\d");

    FWStr<31> cut;
    FWFilePath longName("/x/0123456789012345678901234567890123456789");
    longName.GetName(cut);
    EXPECT_EQ(cut.GetLength(), 31u);
}

TEST(FWFilePath, HostSeparatorAndStoredSeparators) {
    FWFilePath path("/home/a/b.txt");
    EXPECT_EQ(path.GetSeparator(), '/');
    path.ChangeSeparator(':');
    EXPECT_EQ(Text(path), ":home:a:b.txt");
    EXPECT_EQ(path.GetSeparator(), ':');

    // A path stored with '\' reads back in the host's syntax.
    FWFilePath stored("dir\\sub\\file");
    stored.AdoptSeparator('\\');
    EXPECT_EQ(Text(stored), "dir/sub/file");
    EXPECT_EQ(stored.GetSeparator(), '/');
}

class FileQueries : public TempFolderTest {};

TEST_F(FileQueries, ExistenceKindsAndRemoval) {
    EXPECT_FALSE(FWFilePath("").Exists());
    EXPECT_FALSE(FWFilePath("").Remove());
    FWFilePath file(Path("f.dat").c_str());
    EXPECT_FALSE(file.Exists());
    WriteFile(file.GetText(), std::string("x"));
    EXPECT_TRUE(file.Exists());
    EXPECT_TRUE(file.IsFile());
    EXPECT_FALSE(file.IsDirectory());

    FWFilePath sub(Path("sub").c_str());
    EXPECT_TRUE(sub.MakeDirectory());
    EXPECT_TRUE(sub.IsDirectory());
    EXPECT_FALSE(sub.MakeDirectory());
    FWFilePath orphan(Path("none/deeper").c_str());
    EXPECT_FALSE(orphan.MakeDirectory());

    EXPECT_TRUE(file.Remove());
    EXPECT_FALSE(file.Exists());
    EXPECT_FALSE(file.Remove());
    EXPECT_TRUE(FWFilePath(Path("sub").c_str()).IsEqual(sub));
}

TEST(FWFileChooser, RequestRecord) {
    FWStr<31> title("Open Swatches");
    FWFileChooser chooser(&title);
    EXPECT_EQ(Text(chooser.GetTitle()), "Open Swatches");
    FWFileType type;
    type.type = 0x53575443;
    std::snprintf(type.extension, sizeof type.extension, "swt");
    chooser.AddFileType(type);
    EXPECT_EQ(chooser.GetFileTypes().size(), 1u);
    EXPECT_FALSE(chooser.OffersAnyFile());
    chooser.SetAnyFile();
    EXPECT_TRUE(chooser.GetFileTypes().empty());
    EXPECT_TRUE(chooser.OffersAnyFile());
    chooser.ClearFileTypes();
    EXPECT_FALSE(chooser.OffersAnyFile());
    EXPECT_FALSE(chooser.RunOpen());   // no dialog layer: as if cancelled
    static_assert(sizeof(FWFileType) == 64);
}

// The user's answers to the locator's question and dialog.
std::vector<std::string> gQuestions;
bool gAnswerOK = false;
std::string gChosen;
bool Answer(const char* sentence) {
    gQuestions.emplace_back(sentence);
    return gAnswerOK;
}
bool Choose(FWFileChooser& chooser, FWFileDialogKind kind) {
    EXPECT_EQ(kind, FWFileDialogKind::Open);
    EXPECT_TRUE(chooser.OffersAnyFile());
    if (gChosen.empty()) return false;
    chooser.SetChosenPath(FWDynamicString(gChosen.c_str()));
    return true;
}

class Locator : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        gQuestions.clear();
        gAnswerOK = false;
        gChosen.clear();
        FW_SetLocatePromptFunction(Answer);
        FW_SetFileDialogRunner(Choose);
        std::filesystem::create_directory(folder / "one");
        std::filesystem::create_directory(folder / "two");
        WriteFile(Path("one/a.dat"), std::string("1"));
        WriteFile(Path("two/a.dat"), std::string("2"));
        WriteFile(Path("two/b.dat"), std::string("2"));
    }
    void TearDown() override {
        FW_SetLocatePromptFunction(nullptr);
        FW_SetFileDialogRunner(nullptr);
        TempFolderTest::TearDown();
    }
};

TEST_F(Locator, FindsFilesInRememberedFoldersInOrder) {
    FWFileLocator locator;
    locator.AddFolder(FWDynamicString(Path("one/a.dat").c_str()));   // a file: its folder is taken
    locator.AddFolder(FWDynamicString(Path("one").c_str()));
    locator.AddFolder(FWDynamicString(Path("two").c_str()));
    locator.AddFolder(FWDynamicString(Path("nothing").c_str()));
    EXPECT_EQ(locator.GetFolderCount(), 2);

    FWDynamicString present(Path("two/b.dat").c_str());
    bool moved = true;
    EXPECT_TRUE(locator.Locate(present, moved));
    EXPECT_FALSE(moved);
    EXPECT_EQ(locator.GetLocatedCount(), 0);

    FWDynamicString gone(Path("old/a.dat").c_str());
    EXPECT_TRUE(locator.Locate(gone, moved));
    EXPECT_TRUE(moved);
    EXPECT_EQ(Text(gone), Path("one/a.dat"));   // the folder added first wins
    EXPECT_EQ(locator.GetLocatedCount(), 1);
    EXPECT_TRUE(gQuestions.empty());
    locator.ClearFolders();
    EXPECT_EQ(locator.GetLocatedCount(), 0);
    EXPECT_EQ(locator.GetFolderCount(), 0);
}

TEST_F(Locator, AsksTheUserAndRemembersTheChosenFolder) {
    FWFileLocator locator;
    FWDynamicString lost("/nowhere/100%s.dat");
    bool moved = true;
    EXPECT_FALSE(locator.Locate(lost, moved));   // Cancel in the question
    EXPECT_FALSE(moved);
    ASSERT_EQ(gQuestions.size(), 1u);
    EXPECT_EQ(gQuestions[0], "Please locate the file \"100%s.dat\".");

    gAnswerOK = true;
    EXPECT_FALSE(locator.Locate(lost, moved));   // Cancel in the dialog
    EXPECT_EQ(Text(lost), "/nowhere/100%s.dat");

    gChosen = Path("two/b.dat");
    EXPECT_TRUE(locator.Locate(lost, moved));
    EXPECT_TRUE(moved);
    EXPECT_EQ(Text(lost), gChosen);
    EXPECT_EQ(locator.GetLocatedCount(), 1);
    EXPECT_EQ(locator.GetFolderCount(), 1);

    FWDynamicString sibling("/elsewhere/a.dat");
    EXPECT_TRUE(locator.Locate(sibling, moved));   // found in the remembered folder, no question
    EXPECT_EQ(Text(sibling), Path("two/a.dat"));
    EXPECT_EQ(gQuestions.size(), 3u);
}

}  // namespace
