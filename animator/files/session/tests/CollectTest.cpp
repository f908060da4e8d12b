// Collecting a project's files: one copy per file, subfolders only for categories with files, names that
// would leave the folder refused, a file in the folder's place kept unless the user agrees, and the
// project written into the folder. Then the search folders of files that moved.
#include "animator/files/session/Collect.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "animator/files/MaterialElements.h"
#include "animator/files/MeshRecords.h"
#include "animator/files/ModelElements.h"
#include "animator/files/project/SearchPathList.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/files/session/ProjectCommands.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "util/ResourceData.h"
#include "util/UserFeedback.h"

using namespace prj_test;

namespace {

FS_Path CollectPathOf(const std::filesystem::path& p) {
    FS_Path path;
    FS_SetFromNativePath(path, p.c_str());
    return path;
}

void Touch(const std::filesystem::path& p, const char* text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

FS_Path gChosenFolder;
uint32_t gChosenOptions = 0;
bool ChooseFolder(const FWString&, uint32_t& options, FS_Path& folder) {
    options = gChosenOptions;
    folder = gChosenFolder;
    return true;
}

struct CollectAnswers : UserFeedback {
    int32_t answer = -1;
    int asked = 0;
    int32_t AskYesNoCancel(const FWString&) override {
        ++asked;
        return answer;
    }
};

class Collect : public ::testing::Test {
protected:
    void SetUp() override {
        FS_SetFromNativePath(resourcePath, PROJECT_SESSION_RESOURCES);
        resources = std::make_unique<Rsrc_FileScope>(resourcePath);
        Rsrc_SetSource(nullptr);
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
        Model_RegisterKind();
        Material_RegisterRecordKind();
        User_SetFeedback(&answers);
        Dlg_SetAskCollect(ChooseFolder);
        Prj_SetFilePath(CollectPathOf(folder / "work" / "shot.prj"));
    }
    void TearDown() override {
        Scene_FreeAll();
        Mesh_DeleteAll();
        Dlg_SetAskCollect(nullptr);
        User_SetFeedback(nullptr);
        Prj_ClearFilePath();
        Prj_CollectOptions = 0;
    }
    void AddModel(const FS_Path& path) {
        NodeHeader* m = Elem_Create(kKindModel);
        Scene_AddElement(m);
        Model_SetFilePath(m, &path);
    }

    TempFolder folder;
    CollectAnswers answers;
    FS_Path resourcePath;
    std::unique_ptr<Rsrc_FileScope> resources;
};

TEST_F(Collect, CopiesEachFileOnceIntoSubfoldersOnlyForCategoriesWithFiles) {
    Touch(folder / "work" / "m.fac", "model");
    AddModel(CollectPathOf(folder / "work" / "m.fac"));
    AddModel(CollectPathOf(folder / "work" / "m.fac"));   // used twice, copied once
    gChosenFolder = CollectPathOf(folder / "out" / "deep");
    gChosenOptions = (1u << 1) | (1u << 2) | (1u << 4);   // models, images, sounds
    Prj_CollectProject();

    EXPECT_TRUE(std::filesystem::exists(folder / "out" / "deep" / "Models" / "m.fac"));
    EXPECT_FALSE(std::filesystem::exists(folder / "out" / "deep" / "Images"));
    EXPECT_FALSE(std::filesystem::exists(folder / "out" / "deep" / "Sounds"));
    EXPECT_TRUE(std::filesystem::exists(folder / "out" / "deep" / "shot.prj"));
    EXPECT_EQ(answers.asked, 0);
    // Only the categories that had no file are offered again.
    EXPECT_EQ(Prj_CollectOptions, (1u << 2) | (1u << 4));
    EXPECT_EQ(Prj_ListCollectEntries().size(), 1u);
}

TEST_F(Collect, RefusesNamesThatLeaveTheFolder) {
    Touch(folder / "x", "outside");
    FS_Path escaping = CollectPathOf(folder / "work");
    escaping.AppendCName("../x");   // one stored name holding a separator
    FS_Path dots = CollectPathOf(folder / "work");
    dots.AppendCName("..");
    const FS_Path into = CollectPathOf(folder / "out");
    std::filesystem::create_directories(folder / "out");
    EXPECT_EQ(Prj_CopyFileToFolder(escaping, into), -1);
    EXPECT_EQ(Prj_CopyFileToFolder(dots, into), -1);
    EXPECT_EQ(Prj_CopyFileToFolder(FS_Path(), into), -1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "out"), {}), 0);
    EXPECT_EQ(std::ifstream(folder / "x").get(), 'o');   // nothing outside was touched
}

TEST_F(Collect, AFileWhereTheFolderGoesIsKeptUnlessTheUserAgrees) {
    Touch(folder / "out", "precious");
    gChosenFolder = CollectPathOf(folder / "out");
    gChosenOptions = 0;
    answers.answer = -1;
    Prj_CollectProject();
    EXPECT_EQ(answers.asked, 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "out"));
    answers.answer = 1;
    Prj_CollectProject();
    EXPECT_TRUE(std::filesystem::exists(folder / "out" / "shot.prj"));   // no file: the project alone
}

TEST_F(Collect, AnExistingCopyIsReplacedSkippedOrStopsTheCollection) {
    Touch(folder / "work" / "m.fac", "new");
    AddModel(CollectPathOf(folder / "work" / "m.fac"));
    struct Case {
        int32_t answer;
        const char* content;
        bool projectWritten;
    } cases[] = {{-1, "old", true}, {0, "old", false}, {1, "new", true}};
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder / "out");
        Touch(folder / "out" / "m.fac", "old");
        gChosenFolder = CollectPathOf(folder / "out");
        gChosenOptions = 0;
        answers.answer = c.answer;
        Prj_CollectProject();
        std::string content;
        std::ifstream(folder / "out" / "m.fac") >> content;
        EXPECT_EQ(content, c.content) << c.answer;
        EXPECT_EQ(std::filesystem::exists(folder / "out" / "shot.prj"), c.projectWritten) << c.answer;
    }
}

TEST(SearchPaths, TheFolderAddedLaterWins) {
    TempFolder folder;
    for (const char* f : {"a", "b"}) Touch(folder / f / "tex.img", f);
    SearchPathList list;
    FS_Path found;
    EXPECT_EQ(list.FindFile(FWStr<255>("tex.img"), 0), 0);
    EXPECT_EQ(list.AddFolder(CollectPathOf(folder / "missing")), 0);
    EXPECT_EQ(list.AddFolder(CollectPathOf(folder / "a")), 1);
    EXPECT_EQ(list.AddFolderOf(CollectPathOf(folder / "b" / "tex.img")), 2);
    EXPECT_EQ(list.AddFolder(CollectPathOf(folder / "a")), 1);   // listed once
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.FindFile(FWStr<255>("tex.img"), 0), 2);
    EXPECT_EQ(list.FindFile(FWStr<255>("none.img"), 0), 0);
    found = CollectPathOf(folder / "unchanged");
    EXPECT_FALSE(list.GetFolder(0, found));
    EXPECT_FALSE(list.GetFolder(3, found));
    EXPECT_TRUE(FS_Path::IsEqual(found, CollectPathOf(folder / "unchanged")));
    ASSERT_TRUE(list.MakePath(2, FWStr<255>("tex.img"), found));
    EXPECT_TRUE(FS_Path::IsEqual(found, CollectPathOf(folder / "b" / "tex.img")));
}

}  // namespace
