// Saving, opening and merging whole projects: a scene survives a save and an open unchanged, a save
// that fails or is killed never touches the old file, the save-changes question, and merges that
// append or leave the project as it was.
#include "animator/files/session/ProjectCommands.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "animator/files/MaterialElements.h"
#include "animator/files/MeshRecords.h"
#include "animator/files/ModelElements.h"
#include "animator/files/ModelWriter.h"
#include "animator/files/AttributeBlocks.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/RenderSettingsChunks.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/render/GlowLayers.h"
#include "animator/render/RenderSettings.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/NodeHeader.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"
#include "animator/scene/WorldRecord.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "util/ResourceData.h"
#include "util/UserFeedback.h"

using namespace prj_test;

namespace {

FS_Path PathOf(const std::filesystem::path& p) {
    FS_Path path;
    FS_SetFromNativePath(path, p.c_str());
    return path;
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A model file with one group, written by the suite's model writer.
void WriteModelFile(const std::filesystem::path& file) {
    FactWriteItem item{};
    item.info.kind = kFactKindGroup;
    item.parent = -1;
    item.write = [](Strm_Stream& stream, uint32_t children, uint32_t descendants, uint32_t) {
        GroupInfoRecord info;
        Prj_InitGroupInfo(info);
        info.name[0] = 1;
        info.name[1] = 'g';
        info.childCount = children;
        info.descendantCount = descendants;
        FactGroupGeometry geometry;
        Fact_WriteGroup(stream, info, geometry);
    };
    ASSERT_TRUE(Fact_WriteObjects(PathOf(file), {item}, FactWriteMode::WithSubtrees, 0));
}

// Every record a project holds, as text: elements in scene order with what they carry, the lists beside
// the scene and the settings.
std::string Dump() {
    std::ostringstream out;
    for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e)) {
        FWStr<255> name;
        Elem_GetName(e, name);
        out << "kind " << Node_GetKind(e) << " '" << name.GetText() << "' label " << Elem_GetLabel(e) << " active "
            << Elem_IsActive(e) << " word " << Node_GetRecordWord(e);
        if (Node_GetKind(e) == kKindModel) {
            FS_Path path;
            Model_GetFilePath(e, path);
            FWStr<255> native;
            FS_GetNativePath(path, native);
            out << " file " << native.GetText();
        }
        if (Node_GetKind(e) == kKindMaterial)
            for (int32_t w = 0; w < kMaterialWordCount; ++w) out << ' ' << Material_GetWord(e, w);
        out << '\n';
    }
    out << "meshes " << Mesh_Count() << " glow " << (Render_GlowLayers() != nullptr) << '\n';
    const TimeSettings& t = Time_Settings();
    out << "time " << t.startTime << ' ' << t.endTime << ' ' << t.frameRate << ' ' << t.totalFrames << '\n';
    const RenderSettings& r = Render_GlobalSettings();
    out << "render " << r.imageWidth << 'x' << r.imageHeight << ' ' << r.outputName.GetText() << '\n';
    out << "stamp " << Prj_ProjectStamp << " bits " << Prj_StateBits << '\n';
    return out.str();
}

// Answers the yes/no/cancel question, counts the questions and may stop or kill a save part-way.
struct Answers : UserFeedback {
    int32_t answer = -1;
    int asked = 0;
    int steps = 0;
    int killAtStep = 0;     // SIGKILL at this progress step (0: never)
    int cancelAtPoll = 0;   // the cancel key goes down at this poll (0: never)
    int polls = 0;
    int errors = 0;
    bool ShowError(const FWString&) override {
        ++errors;
        return true;
    }
    int32_t AskYesNoCancel(const FWString&) override {
        ++asked;
        return answer;
    }
    void StepProgress() override {
        if (++steps == killAtStep) raise(SIGKILL);
    }
    bool IsCancelKeyDown() override { return cancelAtPoll != 0 && ++polls >= cancelAtPoll; }
};

class ProjectCommands : public ::testing::Test {
protected:
    void SetUp() override {
        FS_SetFromNativePath(resourcePath, PROJECT_SESSION_RESOURCES);
        resources = std::make_unique<Rsrc_FileScope>(resourcePath);
        ASSERT_NE(resources->reference, 0) << PROJECT_SESSION_RESOURCES;
        Rsrc_SetSource(nullptr);
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
        Model_RegisterKind();
        Material_RegisterRecordKind();
        World_RegisterRecordKind();
        Time_InitDefaults();
        Render_ResetSettings(Render_GlobalSettings());
        Vid_ResetQuickTimeOptions(Prj_QuickTimeOptions());
        User_SetFeedback(&answers);
        Prj_ModifiedCount = 0;
        Prj_ClearFilePath();
        Prj_StateBits = 0;
    }
    void TearDown() override {
        Scene_FreeAll();
        Mesh_DeleteAll();
        Render_FreeGlowLayers();
        User_SetFeedback(nullptr);
        Prj_ClearFilePath();
    }

    // Models (two of one file), materials and settings: the element kinds project files store. Cameras
    // join once their list is stored, and the open then goes the whole way.
    void BuildScene() {
        WriteModelFile(folder / "m.fac");
        const FS_Path model = PathOf(folder / "m.fac");
        for (int i = 0; i < 2; ++i) {
            NodeHeader* m = Elem_Create(kKindModel);
            Scene_AddElement(m);
            Model_SetFilePath(m, &model);
            Elem_SetLabel(m, i + 2);
            Elem_SetName(m, FWStr<255>("m.fac"));   // as reading names a model after its file
        }
        for (int i = 0; i < 2; ++i) {
            NodeHeader* m = Elem_CreateNamed(kKindMaterial, i ? "steel" : "glass");
            Scene_AddElement(m);
            for (int32_t w = 0; w < kMaterialWordCount; ++w) Material_SetWord(m, w, uint32_t(10 * i + w));
        }
        // A project as the program makes it has a world; opening one without gives it one.
        Scene_AddElement(Elem_Create(kKindWorld));
        NodeHeader* camera = Elem_Create(kKindCamera);
        Scene_AddElement(camera);
        Strm_MemoryStream probe;
        FWStr<255> name("probe"), note("");
        if (!Prj_WriteProject(probe, name, note)) {
            Scene_RemoveElement(camera);
            Elem_Free(camera);
        }
        Time_Settings().endTime = 12.5;
        Render_GlobalSettings().imageWidth = 720;
        Render_GlobalSettings().outputName = "shot####";
        Prj_StateBits = 1;
    }
    void EmptyProject() {
        Scene_FreeAll();
        Mesh_DeleteAll();
        Time_InitDefaults();
        Render_ResetSettings(Render_GlobalSettings());
        Prj_StateBits = 0;
        Prj_ProjectStamp = kPrjNoStamp;
    }

    TempFolder folder;
    Answers answers;
    AlertLog alerts;
    FS_Path resourcePath;
    std::unique_ptr<Rsrc_FileScope> resources;
};

TEST_F(ProjectCommands, SceneSurvivesSaveAndOpenAndSavesAgainByteForByte) {
    BuildScene();
    const std::filesystem::path file = folder / "scene.prj";
    Prj_SetFilePath(PathOf(file));
    Prj_ModifiedCount = 5;
    ASSERT_TRUE(Prj_SaveIfModified(true)) << Prj_LastSaveError();
    EXPECT_EQ(Prj_ModifiedCount, 0);
    const std::string before = Dump();
    const std::vector<uint8_t> first = FileBytes(file);
    const std::string walk = Decode("top", file);
    EXPECT_EQ(walk.find("Bad"), std::string::npos) << walk;
    EXPECT_NE(walk.find("FORM fobl"), std::string::npos) << walk;

    EmptyProject();
    const bool hasCamera = before.find("kind 1 ") != std::string::npos;
    EXPECT_EQ(Prj_Open(), hasCamera);
    if (!hasCamera) {
        EXPECT_EQ(alerts.Count(), 1u);   // the project has no camera: what was read stays
    }
    EXPECT_EQ(Dump(), before);

    // Opening completes the model file (its groups get normals), so the file table of the next save records
    // the model file as it now is; from then on every save and open gives the same bytes.
    ASSERT_TRUE(Prj_SaveIfModified(true)) << Prj_LastSaveError();
    const std::vector<uint8_t> second = FileBytes(file);
    EXPECT_EQ(second.size(), first.size());
    EmptyProject();
    EXPECT_EQ(Prj_Open(), hasCamera);
    EXPECT_EQ(Dump(), before);
    ASSERT_TRUE(Prj_SaveIfModified(true)) << Prj_LastSaveError();
    EXPECT_EQ(FirstDifference(FileBytes(file), second), "");
}

TEST_F(ProjectCommands, FailedWriteKeepsTheOldFileAndTheCount) {
    BuildScene();
    const std::filesystem::path file = folder / "scene.prj";
    Prj_SetFilePath(PathOf(file));
    ASSERT_TRUE(Prj_SaveIfModified(true));
    const std::vector<uint8_t> old = FileBytes(file);
    ASSERT_GT(old.size(), 2048u);

    // The file system refuses to grow any file past 2 KiB while the project is written again.
    Prj_ModifiedCount = 3;
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    struct rlimit small = saved;
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved2 = Prj_SaveIfModified(true);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(saved2);
    EXPECT_EQ(Prj_ModifiedCount, 3);
    EXPECT_EQ(answers.errors, 1);   // the error is reported
    EXPECT_STRNE(Prj_LastSaveError(), "");
    EXPECT_EQ(FirstDifference(FileBytes(file), old), "");
    // Nothing but the project (no working file) is left in the folder.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) files += entry.path().extension() != ".fac";
    EXPECT_EQ(files, 1);
}

TEST_F(ProjectCommands, SaveKilledHalfWayLeavesTheOldFile) {
    BuildScene();
    const std::filesystem::path file = folder / "scene.prj";
    Prj_SetFilePath(PathOf(file));
    ASSERT_TRUE(Prj_SaveIfModified(true));
    const std::vector<uint8_t> old = FileBytes(file);
    Time_Settings().endTime = 99.0;   // the new content differs

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        answers.steps = 0;
        answers.killAtStep = 3;   // after the window list, in the middle of the project
        Prj_SaveIfModified(true);
        _exit(0);                 // not reached when the kill came
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(FirstDifference(FileBytes(file), old), "");
}

TEST_F(ProjectCommands, SaveChangesQuestion) {
    BuildScene();
    const std::filesystem::path file = folder / "scene.prj";
    // Untitled: no question, false.
    Prj_ModifiedCount = 1;
    EXPECT_FALSE(Prj_SaveIfModified(false));
    EXPECT_EQ(answers.asked, 0);

    Prj_SetFilePath(PathOf(file));
    struct Case {
        int32_t modified, answer;
        bool result, written;
        int asked;
    } cases[] = {
        {0, 1, true, false, 0},    // unmodified: nothing asked or written
        {2, -1, false, false, 1},  // cancel
        {2, 0, true, false, 1},    // don't save
        {2, 1, true, true, 1},     // save
    };
    for (const Case& c : cases) {
        std::filesystem::remove(file);
        answers.asked = 0;
        answers.answer = c.answer;
        Prj_ModifiedCount = c.modified;
        EXPECT_EQ(Prj_SaveIfModified(false), c.result) << c.answer;
        EXPECT_EQ(answers.asked, c.asked);
        EXPECT_EQ(std::filesystem::exists(file), c.written);
        EXPECT_EQ(Prj_ModifiedCount, c.written ? 0 : c.modified);
    }
}

TEST_F(ProjectCommands, MergeAppendsAfterTheProjectsOwn) {
    BuildScene();
    const std::filesystem::path file = folder / "other.prj";
    Prj_SetFilePath(PathOf(file));
    ASSERT_TRUE(Prj_SaveIfModified(true));
    EmptyProject();
    NodeHeader* own = Elem_CreateNamed(kKindMaterial, "own");
    Scene_AddElement(own);
    GlowLayer* glow = Render_CreateGlowLayer(reinterpret_cast<const uint8_t*>("\x04glow"), 1.0, 1.0);
    Render_InsertGlowLayer(Render_GlowLayers(), glow, nullptr);

    ASSERT_TRUE(Prj_Merge(PathOf(file), nullptr));
    ASSERT_EQ(Scene_CountOfKind(kKindMaterial), 3);
    EXPECT_EQ(Scene_NthOfKind(kKindMaterial, 1), own);
    FWStr<255> name;
    Elem_GetName(Scene_NthOfKind(kKindMaterial, 3), name);
    EXPECT_STREQ(name.GetText(), "steel");
    EXPECT_EQ(Scene_CountOfKind(kKindModel), 2);
    EXPECT_EQ(Render_GlowLayers(), glow);
    EXPECT_EQ(Scene_StackDepth(), 0);
    for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e)) EXPECT_EQ(Node_GetRecordWord(e) & (1u << 16), 0u);
}

TEST_F(ProjectCommands, CancelledOrFailedMergeLeavesTheProjectAsItWas) {
    BuildScene();
    const std::filesystem::path file = folder / "other.prj";
    Prj_SetFilePath(PathOf(file));
    ASSERT_TRUE(Prj_SaveIfModified(true));
    std::filesystem::path broken = folder / "broken.prj";
    std::vector<uint8_t> cut = FileBytes(file);
    cut.resize(cut.size() - 5);
    WriteFile(broken, cut);

    EmptyProject();
    Scene_AddElement(Elem_CreateNamed(kKindMaterial, "own"));
    GlowLayer* glow = Render_CreateGlowLayer(reinterpret_cast<const uint8_t*>("\x04glow"), 1.0, 1.0);
    Render_InsertGlowLayer(Render_GlowLayers(), glow, nullptr);
    const std::string before = Dump();

    int cancelled = 0;
    for (int poll : {1, 2, 4, 8, 16, 32}) {
        answers.polls = 0;
        answers.cancelAtPoll = poll;
        const bool merged = Prj_Merge(PathOf(file), nullptr);
        answers.cancelAtPoll = 0;
        if (merged) break;   // the merge polls fewer times than this
        ++cancelled;
        EXPECT_EQ(Dump(), before) << "cancelled at poll " << poll;
        EXPECT_EQ(Scene_StackDepth(), 0);
    }
    EXPECT_GE(cancelled, 3);
    Scene_FreeAll();
    Scene_AddElement(Elem_CreateNamed(kKindMaterial, "own"));
    EXPECT_FALSE(Prj_Merge(PathOf(broken), nullptr));
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(Render_GlowLayers(), glow);
}

}  // namespace
