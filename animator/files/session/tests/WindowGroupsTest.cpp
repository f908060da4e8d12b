// The groups of the program's windows and the project's preferences in project files, on windows of the
// headless back end: older files' frame corners, a round trip of every group, the dialog and palette
// rules, the layout window's visibility block, the channel tree and the preference conversions.
#include "animator/files/session/WindowChunks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "animator/files/project/PreferenceChunks.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/files/session/PanelChunks.h"
#include "animator/files/session/Refresh.h"
#include "animator/layout/ChannelTree.h"
#include "animator/scene/ElementLabels.h"
#include "animator/scene/SceneList.h"
#include "animator/windows/OVWindow.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWWin32App.h"
#include "framework/tarvik/Strm_MemoryStream.h"
#include "platform/win32/Win32Test.h"
#include "util/ChunkFile.h"

using namespace prj_test;

namespace {

FWPoint PositionOf(FWWindow& w) {
    int32_t h = 0, v = 0;
    w.GetPosition(h, v);
    return FWPoint(int16_t(h), int16_t(v));
}
FWPoint SizeOf(FWWindow& w) {
    const FWRect& r = w.GetClientRect();
    return FWPoint(int16_t(r.right - r.left), int16_t(r.bottom - r.top));
}

Bytes Version(int16_t v) { return Bytes().Chunk("vrsn", Bytes().U16(uint16_t(v))); }

class WindowGroups : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Win32Test::SetScreenSize(1024, 768);
        folder = std::filesystem::temp_directory_path() / ("window-groups-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(WINDOWS_TEST_RSRC, folder / "prog.rsrc");
        const std::string program = (folder / "prog").string();
        const char* argv[] = {program.c_str()};
        FW_SetProgramArguments(1, argv);
        FW_StartFramework();
        app = new FWApp;
        for (int32_t id : {1, 2, 3, 4}) views.push_back(new OVWindow(id));
        ASSERT_TRUE(OVWindowLayout_Create());
        ASSERT_NE(OVWindowPath_Create(), nullptr);
        Prj_InstallWindowGroups();
        Prj_SetLayoutWindowData(&layout);
        root = new FWChannelFolder;
        project.channelRoot = root;
        Prj_SetProjectWindowData(&project);
    }
    void TearDown() override {
        Prj_SetLayoutWindowData(nullptr);
        Prj_SetProjectWindowData(nullptr);
        Prj_FreeChildNodes(root);
        delete root;
        for (FWAppWindow* w : others) {
            Dlg_UnregisterOpenDialog(w);
            Pal_UnregisterPalette(w);
            delete w;
        }
        Prj_SetWindowGroups(nullptr);
        OVWindowLayout_Destroy();
        OVWindowPath_Destroy();
        for (OVWindow* v : views) delete v;
        FW_DeleteApplication();
        Win32Test::Reset();
        std::filesystem::remove_all(folder);
        Scene_FreeAll();
    }

    FWAppWindow* NewWindow(int16_t left, int16_t top) {
        others.push_back(new FWAppWindow(kFWDocumentWindowKind, FWRect(left, top, int16_t(left + 120), int16_t(top + 90))));
        return others.back();
    }
    static std::vector<uint8_t> Write() {
        Strm_MemoryStream out;
        FWStr<255> name("w.prj"), note("");
        EXPECT_TRUE(Prj_WriteProject(out, name, note)) << Prj_LastWriteError();
        return StreamBytes(out);
    }
    static bool Read(const std::vector<uint8_t>& bytes) {
        return Prj_ReadProjectBytes(bytes.data(), bytes.size(), "w.prj", PrjReadKind::Open);
    }

    std::filesystem::path folder;
    FWApp* app = nullptr;
    std::vector<OVWindow*> views;
    std::vector<FWAppWindow*> others;
    LayoutWindowData layout;
    ProjectWindowData project;
    FWChannelFolder* root = nullptr;
};

TEST_F(WindowGroups, OlderFilesStoredTheFramesCorner) {
    const Bytes window = Bytes().Form(
        "wndl", Bytes().Form("wndw", Bytes()
                                         .Chunk("wtpe", Bytes().U16(1))
                                         .Chunk("wglc", Bytes().U16(100).U16(100))
                                         .Chunk("wsze", Bytes().U16(400).U16(300))
                                         .Chunk("visi", Bytes().U8(1))));
    struct Case {
        int16_t version;
        FWPoint position, size;
    } cases[] = {{3002, FWPoint(95, 79), FWPoint(411, 327)}, {3003, FWPoint(100, 100), FWPoint(400, 300)}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Read(Bytes().Raw(Version(c.version)).Raw(window).data)) << Prj_LastReadError();
        EXPECT_EQ(PositionOf(*views[0]), c.position) << c.version;
        EXPECT_EQ(SizeOf(*views[0]), c.size) << c.version;
        // Shown by the refresh after loading, once.
        views[0]->Hide();
        Prj_RefreshAfterLoad();
        EXPECT_TRUE(views[0]->IsShown());
        views[0]->Hide();
        Prj_RefreshAfterLoad();
        EXPECT_FALSE(views[0]->IsShown());
    }
}

TEST_F(WindowGroups, EveryGroupRoundTrips) {
    // Windows, a dialog and two palettes in their own places.
    views[1]->MoveTo(40, 60);
    views[1]->SetSize(300, 200);
    OVWindowLayout_Current()->MoveTo(10, 400);
    OVWindowLayout_Current()->SetSize(700, 250);
    FWAppWindow* dialog = NewWindow(500, 100);
    Dlg_RegisterOpenDialog({dialog, 1201, FWPoint(501, 101), FWPoint(120, 90)});
    dialog->MoveTo(520, 140);
    dialog->SetSize(200, 150);
    FWAppWindow* tools = NewWindow(20, 20);
    FWAppWindow* timing = NewWindow(20, 300);
    Pal_RegisterPalette({tools, 1000, 7, false, true, nullptr});
    Pal_RegisterPalette({timing, 1004, 9, false, true, nullptr});
    timing->MoveTo(30, 310);
    timing->SetSize(260, 44);
    // The layout window's and the project window's data.
    layout.viewWords[2] = 5;
    layout.visibilityHead = 77;
    for (int i = 0; i < kLayoutMaskBytes; ++i) layout.visibilityMasks[i] = uint8_t(i + 1);
    layout.layoutVersion = 3;
    layout.hasPanelBlock = true;
    for (int32_t id = 1; id <= 3; ++id) layout.panels.push_back({id, id == 2, FWRect(0, int16_t(10 * id), 100, 40), {}});
    layout.panels[2].range = {true, {2.5, 0.5}, {10.0, 250.0}, {0, 0}, 0};
    project.flag = 0x1234;
    project.pairs[4][0] = 0.1f;
    project.displayWords[14] = -3;
    project.members[5] = {1, 2, 0.25, 16, 9, 2};
    project.members[9] = {3, 4, 1.0, 3, 0, 1};
    project.nextKey = 10;
    project.selection = 0.5;
    project.offsetWord = -2;
    auto* folderNode = new FWChannelFolder;
    static_cast<TreeNode<FWChannelNode>*>(root)->AddLastChild(folderNode);
    folderNode->SetName("arm");
    auto* item = new FWChannelItem;
    static_cast<TreeNode<FWChannelNode>*>(folderNode)->AddLastChild(item);
    item->SetName("elbow");
    item->SetChannelId(1041);
    const uint8_t colour[4] = {10, 20, 30, 40};
    item->SetColor(colour);
    folderNode->SetExpanded(true);
    Prj_Preferences().gridScale[1] = 7.0;
    Prj_Preferences().folders[1] = FS_Path();
    Elem_SetLabelName(4, FWStr<255>("hero"));

    const std::vector<uint8_t> first = Write();
    const std::filesystem::path file = folder / "w.prj";
    WriteFile(file, first);
    const std::string walk = Decode("top", file);
    EXPECT_NE(walk.find("FORM wndl scrn,dktp,FORM wndw,FORM wndw,FORM wndw,FORM wndw,FORM wndw,FORM wndw\n"), std::string::npos) << walk;
    EXPECT_NE(walk.find("FORM dial FORM diag\nFORM pall vers,spal,vers,tpal\n"), std::string::npos) << walk;

    // Everything moved or changed, then read back.
    const FWPoint viewPlace = PositionOf(*views[1]), dialogPlace = PositionOf(*dialog), timingPlace = PositionOf(*timing);
    const FWPoint viewSize = SizeOf(*views[1]), dialogSize = SizeOf(*dialog), timingSize = SizeOf(*timing);
    for (FWWindow* w : std::initializer_list<FWWindow*>{views[1], dialog, timing}) {
        w->MoveTo(0, 0);
        w->SetSize(50, 50);
    }
    const LayoutWindowData layoutBefore = layout;
    const ProjectWindowData projectBefore = project;
    layout = LayoutWindowData{};
    layout.hasPanelBlock = true;
    // The top edges stay as the window has them; the rest comes from the file.
    for (int32_t id = 1; id <= 3; ++id) layout.panels.push_back({id, 0, FWRect(0, int16_t(10 * id), 1, 1), {}});
    project = ProjectWindowData{};
    project.channelRoot = root;
    Prj_Preferences() = ProjectPreferences{};
    Elem_SetLabelName(4, FWStr<255>("x"));

    ASSERT_TRUE(Read(first)) << Prj_LastReadError();
    EXPECT_EQ(PositionOf(*views[1]), viewPlace);
    EXPECT_EQ(SizeOf(*views[1]), viewSize);
    EXPECT_EQ(PositionOf(*dialog), dialogPlace);
    EXPECT_EQ(SizeOf(*dialog), dialogSize);
    EXPECT_EQ(PositionOf(*timing), timingPlace);
    EXPECT_EQ(SizeOf(*timing), timingSize);
    EXPECT_EQ(std::memcmp(layout.visibilityMasks, layoutBefore.visibilityMasks, kLayoutMaskBytes), 0);
    EXPECT_EQ(layout.visibilityHead, 77);
    EXPECT_EQ(layout.viewWords[2], 5);
    EXPECT_EQ(layout.layoutVersion, 3);
    EXPECT_EQ(layout.panels[1].flag, 1);
    EXPECT_EQ(layout.panels[2].range.world[1], 250.0);
    EXPECT_EQ(layout.panels[2].range.window[0], 2.5);
    EXPECT_EQ(project.flag, 0x1234);
    EXPECT_EQ(project.pairs[4][0], 0.1f);
    EXPECT_EQ(project.displayWords[14], -3);
    EXPECT_EQ(project.members.size(), 2u);
    EXPECT_EQ(project.members[5].d, 0.25);
    EXPECT_EQ(project.members[5].position, 2);
    EXPECT_EQ(project.nextKey, 10);
    EXPECT_EQ(project.offsetWord, -2);
    auto* readFolder = dynamic_cast<FWChannelFolder*>(root->FirstChild());
    ASSERT_NE(readFolder, nullptr);
    EXPECT_STREQ(readFolder->GetName().GetText(), "arm");
    EXPECT_TRUE(readFolder->IsExpanded());
    auto* readItem = dynamic_cast<FWChannelItem*>(readFolder->FirstChild());
    ASSERT_NE(readItem, nullptr);
    EXPECT_EQ(readItem->GetChannelId(), 1041);
    const uint8_t expected[4] = {10, 20, 30, 255};   // the fourth byte is not stored
    EXPECT_EQ(std::memcmp(readItem->GetColor(), expected, 4), 0);
    EXPECT_EQ(Prj_Preferences().gridScale[1], 7.0);
    FWStr<255> label;
    EXPECT_STREQ(Elem_GetLabelName(4, label).GetText(), "hero");

    // The same project writes the same bytes again.
    EXPECT_EQ(FirstDifference(Write(), first), "");
}

TEST_F(WindowGroups, DefaultViewsShowTheViewsButNotTheLayoutOrProjectWindow) {
    for (OVWindow* v : views) v->Hide();
    OVWindowLayout_Current()->Hide();
    OVWindowPath_Current()->Hide();
    Prj_ResetViews(false, false);
    for (OVWindow* v : views) EXPECT_TRUE(v->IsShown());
    EXPECT_FALSE(OVWindowLayout_Current()->IsShown());
    EXPECT_FALSE(OVWindowPath_Current()->IsShown());
}

TEST_F(WindowGroups, DialogRules) {
    FWAppWindow* dialog = NewWindow(200, 200);
    Dlg_RegisterOpenDialog({dialog, 8100, PositionOf(*dialog), FWPoint(120, 90)});
    auto group = [](uint16_t id, Bytes members) {
        return Bytes().Form("dial", Bytes().Form("diag", Bytes().Chunk("dlid", Bytes().U16(id)).Raw(members)));
    };
    // Id 1000 finds the dialog that replaced it; a size below the least one gives the least.
    ASSERT_TRUE(Read(group(1000, Bytes().Chunk("floc", Bytes().U16(300).U16(310)).Chunk("dsze", Bytes().U16(50).U16(500))).data));
    EXPECT_EQ(PositionOf(*dialog), FWPoint(300, 310));
    EXPECT_EQ(SizeOf(*dialog), FWPoint(120, 500));
    // An older 'dloc' moves only when 'dlmv' says so.
    ASSERT_TRUE(Read(group(8100, Bytes().Chunk("dlmv", Bytes().U8(0)).Chunk("dloc", Bytes().U16(5).U16(5))).data));
    EXPECT_EQ(PositionOf(*dialog), FWPoint(300, 310));
    ASSERT_TRUE(Read(group(8100, Bytes().Chunk("dlmv", Bytes().U8(1)).Chunk("dloc", Bytes().U16(5).U16(6))).data));
    EXPECT_EQ(PositionOf(*dialog), FWPoint(5, 6));
    // A dialog that is not open takes nothing.
    ASSERT_TRUE(Read(group(4242, Bytes().Chunk("floc", Bytes().U16(1).U16(1))).data));
    EXPECT_EQ(PositionOf(*dialog), FWPoint(5, 6));
}

TEST_F(WindowGroups, PalettesOfOlderVersionsAndUnknownPalettes) {
    FWAppWindow* locator = NewWindow(100, 100);
    Pal_RegisterPalette({locator, 1001, 0, false, false, nullptr});
    AlertLog alerts;
    // A version-1000 chunk of 9 bytes: no size part; a palette this program does not have: an alert.
    const Bytes pall = Bytes().Form("pall", Bytes()
                                                .Chunk("vers", Bytes().U32(1000))
                                                .Chunk("lpal", Bytes().U8(1).U8(0).U16(3).U8(1).U16(60).U16(70))
                                                .Chunk("epal", Bytes().U8(1).U8(0).U16(3).U8(1).U16(1).U16(1)));
    ASSERT_TRUE(Read(pall.data)) << Prj_LastReadError();
    const int16_t border = locator->drawingFrame ? locator->borderWidth : 0;
    const int16_t title = locator->drawingFrame ? locator->titleHeight : 0;
    EXPECT_EQ(PositionOf(*locator), FWPoint(int16_t(60 + 2 * border), int16_t(70 + title + border)));
    EXPECT_EQ(Pal_FindPalette(1001)->stateWord, 3);
    EXPECT_EQ(alerts.Count(), 1u);
}

TEST_F(WindowGroups, LayoutGroupWithoutVersionOrPanels) {
    layout.layoutVersion = 9;
    const Bytes pjww = Bytes().Form("pjww", Bytes().Chunk("kyvw", Bytes().U16(4)));
    const Bytes wndl = Bytes().Form("wndl", Bytes().Form("wndw", Bytes().Chunk("wtpe", Bytes().U16(101)).Raw(pjww)));
    ASSERT_TRUE(Read(Bytes().Raw(Version(3013)).Raw(wndl).data)) << Prj_LastReadError();
    EXPECT_EQ(layout.layoutVersion, 0);
    EXPECT_EQ(layout.viewWords[1], 4);
    // Without a panel block only the view words and the visibility block are written.
    Strm_MemoryStream out;
    Prj_WriteLayoutWindow(out, layout);
    const std::vector<uint8_t> bytes = StreamBytes(out);
    EXPECT_EQ(bytes.size(), 12u + 4 * 10 + 8 + 76);
}

TEST_F(WindowGroups, ChannelTreeRefusesDeepNestingAndSkipsUnknownNodes) {
    auto name = [](const char* text) { return Bytes().U32(uint32_t(std::strlen(text))).Tag(text); };
    // 'xxxx' is skipped; the list goes on with the item after it.
    const Bytes item = Bytes().Chunk("item", Bytes().Raw(name("knee")).U32(7).U8(30).U8(20).U8(10));
    const Bytes list = Bytes().U32(2).Chunk("xxxx", Bytes().U32(0)).Raw(item);
    Strm_MemoryStream in(const_cast<uint8_t*>(list.data.data()), list.data.size());
    Prj_ReadNodeList(in, root);
    auto* read = dynamic_cast<FWChannelItem*>(root->FirstChild());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->NextPeer(), nullptr);
    const uint8_t colour[4] = {10, 20, 30, 255};
    EXPECT_EQ(std::memcmp(read->GetColor(), colour, 4), 0);
    Prj_FreeChildNodes(root);

    // Folders inside folders far deeper than any outline: refused, with nothing left behind.
    Bytes deep = Bytes().U32(0);
    for (int i = 0; i < kPrjMaxFolderDepth + 1; ++i) deep = Bytes().U32(1).Chunk("fold", Bytes().Raw(name("fold")).U8(1).Raw(deep));
    Strm_MemoryStream deepIn(const_cast<uint8_t*>(deep.data.data()), deep.data.size());
    EXPECT_THROW(Prj_ReadNodeList(deepIn, root), ChunkFormatX);
    EXPECT_EQ(root->FirstChild(), nullptr);
}

TEST_F(WindowGroups, MemberTablesOfOlderVersions) {
    const Bytes list = Bytes()
                           .Chunk("tota", Bytes().U32(3))
                           .Chunk("memb", Bytes().U32(1).U32(2).U32(3).U32(4).U32(5))
                           .Chunk("memb", Bytes().U32(1).U32(2).U32(3).U32(4).U32(5))
                           .Chunk("memb", Bytes().U32(1).U32(2).U32(3).U32(4).U32(5))
                           .Chunk("memb", Bytes().U32(9).U32(9).U32(9).U32(9).U32(9))
                           .Chunk("mem2", Bytes().U32(20).U32(1).U32(2).U32(3).U32(4).U32(5));
    Strm_MemoryStream in(const_cast<uint8_t*>(list.data.data()), list.data.size());
    Prj_ReadMemberTable(in, int64_t(list.data.size()), 1000, project);
    ASSERT_EQ(project.members.size(), 4u);   // keys 1, 2, 3 and 20; the fourth 'memb' is beyond the total
    EXPECT_EQ(project.members[3].position, 5);
    EXPECT_EQ(project.members[20].d, 1.0);   // no double before version 1001
    EXPECT_EQ(project.nextKey, 4);
}

TEST_F(WindowGroups, ProjectPreferencesAreConvertedAndKeepTheUnits) {
    auto prfs = [](Bytes members) { return Bytes().Raw(Version(3013)).Form("prfs", members); };
    Bytes real3;
    real3.F64(1).F64(2).F64(3);
    const Bytes body = Bytes()
                           .Form("grdd", Bytes().Chunk("gscl", real3))
                           .Form("unit", Bytes().Chunk("scle", Bytes().F64(2.54)).Chunk("type", Bytes().U16(3)))
                           .Form("prvw", Bytes().Chunk("detl", Bytes().U16(3)))
                           .Form("dopt", Bytes()
                                             .Chunk("dspw", Bytes().U32(1).U32(4).U32(5).U32(1).U32(0))
                                             .Chunk("bgcl", Bytes().U8(1).U8(2).U8(3).U8(4)));
    Prj_Preferences() = ProjectPreferences{};
    Prj_Preferences().ignoreProjectColours = true;
    ASSERT_TRUE(Read(prfs(body).data)) << Prj_LastReadError();
    const ProjectPreferences& p = Prj_Preferences();
    EXPECT_EQ(p.gridMajorScale[2], 15.0);
    EXPECT_EQ(p.unitScale, 1.0);
    EXPECT_EQ(p.unitType, 1);
    EXPECT_EQ(p.previewDetail, 7);
    EXPECT_EQ(p.displayNumbers[1], 5);
    EXPECT_TRUE(p.displayFlags[0]);
    EXPECT_FALSE(p.displayFlags[2]);
    EXPECT_EQ(p.displayColours[2], (PrjColour{0, 0, 0, 0}));   // colours of projects ignored
}

}  // namespace
