// Events and handlers, idle processes and timers, the menu tree and its native bar, the open-command
// parser and document types, and the framework clipboard.
#include "framework/app/tests/AppFixture.h"

#include "framework/app/FWClipboard.h"
#include "framework/app/FWMenu.h"
#include "framework/app/ImageBuffer.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {
class RecordingHandler : public FWEventHandler {
public:
    bool MouseDown(const FWEvent& event) override {
        downs.push_back(event);
        return true;
    }
    bool HandleControlHit(FWView*) override { return ++hits, true; }
    bool HandleControlContextHit(FWView*) override { return ++contextHits, true; }
    std::vector<FWEvent> downs;
    int hits = 0, contextHits = 0;
};

class NamedIdle : public FWIdleProcess {
public:
    NamedIdle(std::string& log, char name) : log(log), name(name) {}
    void Idle() override {
        log += name;
        if (then) then();
    }
    std::string& log;
    char name;
    std::function<void()> then;
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32Test::UseBackend(Win32Test::BackendKind::Headless);
        Win32Test::Reset();
        Win32ShellTest::ResetShell();
        FW_ResetShellDocuments();
    }
    void TearDown() override {
        FW_SetIdleTimeSlice(30);
        FW_DeleteMenuMgr();
        FW_DeleteEventDispatcher();
        FW_DeleteEventManager();
        FW_DeleteClipboard();
        FW_ResetShellDocuments();
        Win32Test::Reset();
        Win32ShellTest::ResetShell();
    }
    // Every queued message through the translation, as the loop would take them.
    void PumpEvents() {
        FWEvent event;
        while (FW_GetEventDispatcher()->PollEvent(event)) FW_GetEventDispatcher()->Dispatch(event);
    }
};

int gPerformed = 0;
void Perform(FWUserOp*) { ++gPerformed; }
bool gCheckedWhenPerformed = false;
void PerformNotingCheck(FWUserOp* op) { gCheckedWhenPerformed = op->IsChecked(); }
}  // namespace

// ---- events ---------------------------------------------------------------------------------------

TEST_F(CoreTest, FreshEventIsEmptyAndModifierMaskLeavesTheSpaceBarOut) {
    FWEvent event;
    EXPECT_EQ(event.type, kFWNullEvent);
    EXPECT_EQ(event.localPoint, FWPoint(0, 0));
    EXPECT_EQ(event.framePoint, FWPoint(0, 0));
    EXPECT_EQ(event.modifiers, 0);
    event.modifiers = kFWModSpace;
    EXPECT_EQ(event.GetModifiers(), 0);
    event.modifiers = kFWModSpace | kFWModShift | kFWModContext;
    EXPECT_EQ(event.GetModifiers(), kFWModShift | kFWModContext);
    event.message = 0x418A;
    EXPECT_EQ(event.GetCharCode(), 0x8A);
    EXPECT_EQ(event.GetKeyCode(), 0x41);
}

TEST_F(CoreTest, ContextClickReachesMouseDownAndNullControlEventIsAPlainHit) {
    RecordingHandler handler;
    FWEvent event(kFWMouseDownEvent, nullptr, kFWModContext);
    EXPECT_TRUE(handler.ContextMouseDown(event));
    ASSERT_EQ(handler.downs.size(), 1u);
    EXPECT_TRUE(handler.downs[0].IsContextClick());
    EXPECT_TRUE(handler.HandleControlHitEvent(nullptr, nullptr));
    EXPECT_TRUE(handler.HandleControlHitEvent(nullptr, &event));
    EXPECT_EQ(handler.hits, 1);
    EXPECT_EQ(handler.contextHits, 1);
}

TEST_F(CoreTest, TargetHandlerStartsEveryChain) {
    RecordingHandler target;
    FWEventDispatcher* dispatcher = FW_GetEventDispatcher();
    EXPECT_EQ(dispatcher->SetTargetHandler(&target), nullptr);
    FWEvent event(kFWMouseDownEvent, nullptr, 0);
    dispatcher->Dispatch(event);
    EXPECT_EQ(target.downs.size(), 1u);
    dispatcher->RestoreTargetHandler(nullptr);
    EXPECT_EQ(dispatcher->GetTargetHandler(), nullptr);
}

// ---- idle processes and timers -------------------------------------------------------------------

TEST_F(CoreTest, IdleProcessesRegisterOnceAndSurviveStoppingWhileTheyRun) {
    std::string log;
    NamedIdle a(log, 'a'), b(log, 'b'), c(log, 'c');
    a.Start();
    a.Start();
    b.Start();
    c.Start();
    NamedIdle unregistered(log, 'x');
    unregistered.Stop();
    FW_RunIdleProcesses();
    EXPECT_EQ(log, "abc");

    // A process that stops itself and the next one while it runs ends only those two.
    log.clear();
    a.then = [&] {
        a.Stop();
        b.Stop();
    };
    FW_RunIdleProcesses();
    FW_RunIdleProcesses();
    EXPECT_EQ(log, "acc");
    c.Stop();
}

TEST_F(CoreTest, IdleSliceRunsProcessesInTurnAndResumesWhereItStopped) {
    std::string log;
    NamedIdle a(log, 'a'), b(log, 'b'), c(log, 'c');
    a.Start();
    b.Start();
    c.Start();
    FW_SetIdleTimeSlice(1);
    b.then = [] { Win32Test::AdvanceClock(20); };   // b uses up more than one tick
    FW_RunIdleProcesses();
    EXPECT_EQ(log, "ab");

    // The next call begins with c; a pass ends once every process has run.
    b.then = nullptr;
    log.clear();
    FW_SetIdleTimeSlice(600);
    FW_RunIdleProcesses();
    EXPECT_EQ(log, "cab");

    // Without a slice every call runs the whole list in order, wherever the turn stands.
    b.then = [] { Win32Test::AdvanceClock(20); };
    FW_SetIdleTimeSlice(1);
    log.clear();
    FW_RunIdleProcesses();
    EXPECT_EQ(log, "cab");
    FW_SetIdleTimeSlice(0);
    log.clear();
    FW_RunIdleProcesses();
    EXPECT_EQ(log, "abc");

    // Stopping the process whose turn is next passes the turn to the one after it.
    FW_SetIdleTimeSlice(1);
    log.clear();
    FW_RunIdleProcesses();   // "cab" again: after b the turn stands on c
    c.Stop();
    log.clear();
    FW_RunIdleProcesses();
    EXPECT_EQ(log, "ab");
    a.Stop();
    b.Stop();
}

TEST_F(CoreTest, TimersFireOnceOrRepeatAndADeletedTimerIsIgnored) {
    int deadFires = 0;
    CallbackTimer oneShot(nullptr);
    FW_StartOneShotTimer(&oneShot, 10);
    CallbackTimer periodic(nullptr);
    FW_StartTimer(&periodic, 10);
    CallbackTimer restarted(nullptr);
    FW_StartTimer(&restarted, 10);
    FW_StartTimer(&restarted, 100000);   // replaces the 10 ms timer
    auto* dead = new CallbackTimer([&] { ++deadFires; });
    const uint32_t deadId = dead->GetId();
    FW_StartTimer(dead, 10);
    delete dead;                          // without stopping it
    EXPECT_FALSE(FW_TimerIsAlive(deadId));

    for (int i = 0; i < 3; ++i) {
        Win32Test::AdvanceClock(15);
        PumpEvents();
    }
    EXPECT_EQ(oneShot.fired, 1);
    EXPECT_FALSE(FW_TimerIsRunning(&oneShot));
    EXPECT_GE(periodic.fired, 2);
    EXPECT_EQ(restarted.fired, 0);
    EXPECT_EQ(deadFires, 0);
    FW_StopTimer(&periodic);
    FW_StopTimer(&restarted);
    EXPECT_FALSE(FW_KillTimer(&periodic));
}

// ---- menus ----------------------------------------------------------------------------------------

namespace {
const FWOpDescriptor kFileItems[] = {
    {"New", 1, 0, 0, 0, nullptr, Perform, nullptr, 'N', 0x100, nullptr, 0},
    {"-", 0, 8, 0, 0, nullptr, nullptr, nullptr, 0, 0, nullptr, 0},
    {"Save", 4, 0, 0, 0, nullptr, Perform, nullptr, 'S', 0x100, nullptr, 0},
    {"Locked", 9, 0x10, 0, 0, nullptr, Perform, nullptr, 'L', 0x100, nullptr, 0},
    {"Plain", 10, 0, 0, 0, nullptr, nullptr, nullptr, 'P', 0x100, nullptr, 0},
    {"Grid", 11, 4, 0, 0, nullptr, PerformNotingCheck, nullptr, 'G', 0x100, nullptr, 0},
};
const FWOpDescriptor kEmpty[] = {{"", 0, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, nullptr, 0}};
const FWOpDescriptor kViewItems[] = {
    {"Empty", 30, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, kEmpty, 0},
    {"Zoom", 31, 0, 0, 0, nullptr, Perform, nullptr, 0, 0, nullptr, 0},
    {"Save", 32, 0, 0, 0, nullptr, Perform, nullptr, 0, 0, nullptr, 0},
};
const FWOpDescriptor kTitles[] = {
    {"File", 0, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, kFileItems, 6},
    {"View", 0, 0x10, 0, 0, nullptr, nullptr, nullptr, 0, 0, kViewItems, 3},
};

FWOpMenu* MakeTree() { return new FWOpMenu("Root", 0, 0, 0, 0, nullptr, nullptr, nullptr, kTitles, 2); }
}  // namespace

TEST_F(CoreTest, MenuTreeFlagsLabelsAndLookups) {
    std::unique_ptr<FWOpMenu> root(MakeTree());
    FWUserOp* separator = FWUserOp::FindByPath(root.get(), "File:-");
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(separator->GetFlags(), 0x18u);
    EXPECT_TRUE(root->GetOpAt(0)->GetFlags() & kFWOpNoImages);
    const FWOpDescriptor pictured[] = {{"P", 1, 0, 128, 0, nullptr, nullptr, nullptr, 0, 0, nullptr, 0}};
    FWOpMenu withPicture("M", 0, 0, 0, 0, nullptr, nullptr, nullptr, pictured, 1);
    EXPECT_FALSE(withPicture.GetFlags() & kFWOpNoImages);
    FWOpMenu told("M", 0, kFWOpNoImages, 0, 0, nullptr, nullptr, nullptr, pictured, 1);
    EXPECT_TRUE(told.GetFlags() & kFWOpNoImages);

    EXPECT_EQ(FWUserOp::FindByKey(root.get(), 'S', 0x100)->GetCommandId(), 4);
    EXPECT_EQ(FWUserOp::FindByKey(root.get(), 'S', 0x500), nullptr);
    // A path's second name is sought after the first: View:Save is not File's Save.
    EXPECT_EQ(FWUserOp::FindByPath(root.get(), "View:Save")->GetCommandId(), 32);
    EXPECT_EQ(FWUserOp::FindByPath(root.get(), "View:Nothing"), nullptr);
    EXPECT_EQ(FWUserOp::FindAllByName(root.get(), "Save").size(), 2u);
    // Searches by id run past the menu's own items.
    auto* file = static_cast<FWOpMenu*>(root->GetOpAt(0));
    EXPECT_EQ(file->FindSubOpById(31)->GetCommandId(), 31);

    struct LabelRow {
        uint8_t key;
        uint16_t modifiers;
        const char* label;
    };
    const LabelRow rows[] = {
        {'S', 0x300, "Op\tCtrl+S"},
        {'1', 0x300, "Op\tCtrl+Shift+1"},
        {'X', 0x900, "Op\tCtrl+Alt+X"},
        {27, 0, "Op\tEsc"},
        {'S', 0, "Op"},
    };
    for (const LabelRow& row : rows) {
        FWOpItem op("Op", 1, 0, 0, 0, nullptr, nullptr, nullptr, row.key, row.modifiers);
        FWDynamicString label;
        FWUserOp::GetMenuLabel(&op, label);
        EXPECT_STREQ(label.GetText(), row.label);
    }
}

TEST_F(CoreTest, MenuManagerPerformsByKeyAndPathAndRefusesDisabledOperations) {
    FWMenuMgr* mgr = FW_GetMenuMgr();
    mgr->SetRootMenu(MakeTree());
    gPerformed = 0;
    EXPECT_TRUE(mgr->PerformKey('s', 0x100));
    EXPECT_TRUE(mgr->PerformKey('S', 0x100));
    EXPECT_EQ(gPerformed, 2);
    EXPECT_FALSE(mgr->PerformKey('s', 0x500));
    EXPECT_FALSE(mgr->PerformKey('L', 0x100)) << "disabled";
    EXPECT_TRUE(mgr->PerformKey('P', 0x100)) << "enabled without a perform callback";
    EXPECT_EQ(gPerformed, 2);
    EXPECT_TRUE(mgr->PerformByPath("View:Zoom"));
    EXPECT_EQ(gPerformed, 3);

    EXPECT_EQ(mgr->AddItem(FWDynamicString("Nowhere"), kFileItems[0]), nullptr);
    EXPECT_FALSE(mgr->RemoveById(999));
    ASSERT_NE(mgr->AddItem(FWDynamicString("View"), kFileItems[4]), nullptr);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(mgr->GetMenuBarHandle(), 1)), 4);   // Empty, Zoom, Save, Plain
    EXPECT_TRUE(mgr->RemoveById(31));
    EXPECT_EQ(FWUserOp::FindById(mgr->GetRootMenu(), 31), nullptr);
}

TEST_F(CoreTest, NativeBarCommandsAndMenuOpening) {
    FWMenuMgr* mgr = FW_GetMenuMgr();
    FWOpMenu* tree = MakeTree();
    auto* viewMenu = static_cast<FWOpMenu*>(tree->GetOpAt(1));
    viewMenu->AppendOp(new FWOpMenu("Sub", 40, 0, 0, 0, nullptr, nullptr, nullptr));
    viewMenu->AppendOp(new FWOpItem("After", 41, 0, 0, 0, nullptr, Perform, nullptr, 0, 0));
    mgr->SetRootMenu(tree);
    HMENU bar = mgr->GetMenuBarHandle();
    ASSERT_NE(bar, nullptr);
    HMENU file = GetSubMenu(bar, 0);
    HMENU view = GetSubMenu(bar, 1);
    // A disabled title is still enabled in the bar; its items are greyed.
    EXPECT_FALSE(GetMenuState(bar, 1, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(view, 1, MF_BYPOSITION) & MF_GRAYED);
    // The empty submenu stays empty; the item after it belongs to View.
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(view, 3)), 0);
    EXPECT_EQ(GetMenuItemCount(view), 5);

    LRESULT result = -1;
    const int gridId = int(GetMenuItemID(file, 5));
    gCheckedWhenPerformed = false;
    EXPECT_TRUE(mgr->HandleMenuMessage(MSG{nullptr, WM_COMMAND, WPARAM(gridId), 0, 0, {0, 0}}, result));
    EXPECT_TRUE(gCheckedWhenPerformed) << "the check mark flips before the perform callback";
    EXPECT_FALSE(mgr->HandleMenuMessage(MSG{nullptr, WM_COMMAND, 0x8000, 0, 0, {0, 0}}, result));
    EXPECT_FALSE(mgr->HandleMenuMessage(MSG{nullptr, WM_COMMAND, 500, 0, 0, {0, 0}}, result));

    // Opening the menu shows the state the tree holds now.
    FWUserOp::FindById(mgr->GetRootMenu(), 4)->SetText("Save Now");
    EXPECT_TRUE(mgr->HandleMenuMessage(MSG{nullptr, WM_INITMENUPOPUP, WPARAM(file), 0, 0, {0, 0}}, result));
    char text[64] = {};
    GetMenuStringA(file, 2, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Save Now\tCtrl+S");
    EXPECT_TRUE(GetMenuState(file, 5, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_FALSE(mgr->HandleMenuMessage(MSG{nullptr, WM_INITMENUPOPUP, WPARAM(file), MAKELPARAM(0, 1), 0, {0, 0}}, result));
}

TEST_F(CoreTest, WhileAModalDialogIsActiveMenusWithoutPicturesGreyOnOpening) {
    TestApp* app = nullptr;
    (void)app;
    FWMenuMgr* mgr = FW_GetMenuMgr();
    mgr->SetRootMenu(MakeTree());
    struct ModalStub : FWAppWindow {
        ModalStub() : FWAppWindow(kFWModalDialogKind, FWRect(0, 0, 10, 10)) {}
    } dialog;
    FW_GetEventDispatcher()->ActivateWindow(&dialog);
    HMENU file = GetSubMenu(mgr->GetMenuBarHandle(), 0);
    LRESULT result = 0;
    EXPECT_TRUE(mgr->HandleMenuMessage(MSG{nullptr, WM_INITMENUPOPUP, WPARAM(file), 0, 0, {0, 0}}, result));
    for (int i = 0; i < GetMenuItemCount(file); ++i) EXPECT_TRUE(GetMenuState(file, UINT(i), MF_BYPOSITION) & MF_GRAYED);
    FW_GetEventDispatcher()->ActivateWindow(nullptr);
}

TEST_F(CoreTest, MenuResourceRecordsBuildTheTree) {
    // Title "A" with item "B" (id 5, Ctrl+b stored as B), then a malformed depth jump.
    const uint8_t good[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'A', 0,
                            2, 'b', 1, 0, 0, 0, 0, 5, 0, 0, 0, 0, 'B', 0};
    std::unique_ptr<FWOpMenu> root(FW_ReadMenuResource(good, sizeof good));
    ASSERT_NE(root, nullptr);
    FWUserOp* b = FWUserOp::FindByPath(root.get(), "A:B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetCommandId(), 5);
    EXPECT_EQ(b->GetKeyChar(), 'B');
    const uint8_t jump[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'A', 0,
                            3, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 'B', 0};
    EXPECT_EQ(FW_ReadMenuResource(jump, sizeof jump), nullptr);
    EXPECT_EQ(FW_ReadMenuResource(good, sizeof good - 1), nullptr) << "text without its end";
    // An item carrying the menu bit (0x80) was once built as an item and later used as a menu.
    const uint8_t itemAsMenu[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 'A', 0,
                                  2, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0x80, 'B', 0};
    EXPECT_EQ(FW_ReadMenuResource(itemAsMenu, sizeof itemAsMenu), nullptr);
    const uint8_t titleMarked[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 'A', 0,
                                   2, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 'B', 0};
    EXPECT_NE(std::unique_ptr<FWOpMenu>(FW_ReadMenuResource(titleMarked, sizeof titleMarked)), nullptr);
    FWOpItem item("C", 6, kFWOpIsMenu, 0, 0, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(item.GetFlags() & kFWOpIsMenu, 0u);
}

// ---- open commands and document types -----------------------------------------------------------

TEST_F(CoreTest, OpenCommandParsingIsBoundedAndStrict) {
    struct Row {
        std::string data;
        bool valid;
        const char* queued;
    };
    const Row rows[] = {
        {"[Open(/a/b.prj)]", true, "/a/b.prj"},
        {"[open(/x/(1) y.prj)]", true, "/x/(1) y.prj"},
        {"[OPEN(/c.prj)]", true, "/c.prj"},
        {std::string("[Open(/d.prj)]\0tail", 19), true, "/d.prj"},
        {"[Open()]", false, nullptr},
        {"Open(/a.prj)]", false, nullptr},
        {"[Open(/a.prj)", false, nullptr},
        {"[Open(/a.prj)]x", false, nullptr},
        {std::string("[Open(/a.prj\0)]", 15), false, nullptr},
        {"[Close(/a.prj)]", false, nullptr},
        {"", false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.data);
        Win32ShellTest::ResetShell();
        EXPECT_EQ(FW_DDEExecute(row.data.data(), row.data.size()), row.valid);
        auto log = Win32ShellTest::DebugOutput();
        if (row.valid) EXPECT_EQ(log.back(), row.queued);
        else EXPECT_EQ(log.back(), "Invalid Execute Command");
    }
    FW_ResetShellDocuments();
}

// ---- clipboard ------------------------------------------------------------------------------------

namespace {
class OtherItem : public FWClipboardData {};
class DerivedText : public FWClipboardText {
public:
    DerivedText() : FWClipboardText("derived") {}
};
}  // namespace

TEST_F(CoreTest, ClipboardHoldsOneItemPerDynamicType) {
    FWClipboard clipboard;
    clipboard.PutData(new FWClipboardText("one"));
    clipboard.PutData(new OtherItem);
    clipboard.PutData(new FWClipboardText("two"));
    ASSERT_EQ(clipboard.GetCount(), 2);
    EXPECT_STREQ(static_cast<FWClipboardText*>(clipboard.GetItem(0))->GetText().GetText(), "two");
    EXPECT_NE(dynamic_cast<OtherItem*>(clipboard.GetItem(1)), nullptr);
    EXPECT_EQ(clipboard.GetItem(2), nullptr);
    EXPECT_FALSE(clipboard.HasData(typeid(FWClipboardData)));
    clipboard.PutData(new DerivedText);
    EXPECT_EQ(clipboard.GetCount(), 3);
    clipboard.Clear();
    EXPECT_EQ(clipboard.GetCount(), 0);
}

TEST_F(CoreTest, ClipboardTextRoundTripsWithTheSystemClipboard) {
    FWClipboard* clipboard = FW_GetClipboard();
    const std::string text = "Caf\x8E \xAA and a line longer than sixty-six characters to cross the old limit";
    clipboard->PutData(new FWClipboardText(text.c_str()));
    clipboard->ExportToSystem();
    clipboard->Clear();
    clipboard->PutData(new OtherItem);
    clipboard->ImportFromSystem();
    auto* item = static_cast<FWClipboardText*>(clipboard->GetData(typeid(FWClipboardText)));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(std::string(item->GetText().GetText()), text);
    EXPECT_TRUE(clipboard->HasData(typeid(OtherItem))) << "import keeps items of other kinds";

    // Exporting an empty framework clipboard empties the system's; importing nothing changes nothing.
    clipboard->Clear();
    clipboard->ExportToSystem();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    CloseClipboard();
    clipboard->ImportFromSystem();
    EXPECT_EQ(clipboard->GetCount(), 0);
}

namespace {
// A 3 x 2 picture whose every pixel differs, alpha included (bytes blue, green, red, alpha).
void PaintTestPicture(ImageBuffer& image) {
    for (int32_t row = 0; row < image.Height(); ++row)
        for (int32_t column = 0; column < image.Width(); ++column) {
            uint8_t* p = image.PixelAt(row, column);
            p[0] = uint8_t(10 * column + row);
            p[1] = uint8_t(100 + row);
            p[2] = uint8_t(200 + column);
            p[3] = uint8_t(0xFF - 0x20 * (row * 3 + column));
        }
}

void ExpectSamePicture(const ImageBuffer& a, const ImageBuffer& b) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int32_t row = 0; row < a.Height(); ++row)
        for (int32_t column = 0; column < a.Width(); ++column)
            EXPECT_EQ(std::memcmp(a.PixelAt(row, column), b.PixelAt(row, column), 4), 0) << "row " << row << ", column " << column;
}
}  // namespace

TEST_F(CoreTest, ClipboardImageIsAPrivateCopyAndRoundTripsWithTheSystemClipboard) {
    ImageBuffer picture(FWRect(0, 0, 3, 2), 32, 0);
    PaintTestPicture(picture);
    auto* item = new FWClipboardImage(picture);
    picture.Fill(FWColor32::FromARGB(0));   // the item keeps its own pixels
    ImageBuffer expected(FWRect(0, 0, 3, 2), 32, 0);
    PaintTestPicture(expected);
    ExpectSamePicture(item->GetImage(), expected);
    EXPECT_EQ(item->GetImage().depth, 32);

    FWClipboard* clipboard = FW_GetClipboard();
    clipboard->PutData(item);
    clipboard->ExportToSystem();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    BITMAP info{};
    ASSERT_NE(GetObjectA(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)), int(sizeof info), &info), 0);
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    CloseClipboard();

    // Import brings the whole picture back (full width and height) and leaves the text item alone.
    clipboard->Clear();
    clipboard->PutData(new FWClipboardText("kept"));
    clipboard->ImportFromSystem();
    auto* back = static_cast<FWClipboardImage*>(clipboard->GetData(typeid(FWClipboardImage)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetImage().bounds, FWRect(0, 0, 3, 2));
    ExpectSamePicture(back->GetImage(), expected);
    EXPECT_TRUE(clipboard->HasData(typeid(FWClipboardText)));

    // With text and a picture on the framework clipboard only the text goes out.
    clipboard->ExportToSystem();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    CloseClipboard();
    clipboard->Clear();
    clipboard->ExportToSystem();
}

TEST_F(CoreTest, DragItemKeepsACopyOfItsImage) {
    FWDragItem item;
    EXPECT_EQ(item.GetImage(), nullptr);
    ImageBuffer picture(FWRect(0, 0, 3, 2), 32, 0);
    PaintTestPicture(picture);
    item.SetImage(&picture);
    ASSERT_NE(item.GetImage(), nullptr);
    EXPECT_NE(item.GetImage(), &picture);
    EXPECT_EQ(item.GetImage()->bounds, picture.bounds);
    ExpectSamePicture(*item.GetImage(), picture);

    // A second picture replaces the first (of another depth too); a null one leaves no image.
    ImageBuffer mask(FWRect(0, 0, 9, 1), 1, 0);
    mask.pixels[0] = 0xA5;
    mask.pixels[1] = 0x80;
    item.SetImage(&mask);
    ASSERT_NE(item.GetImage(), nullptr);
    EXPECT_EQ(item.GetImage()->depth, 1);
    EXPECT_EQ(item.GetImage()->pixels[0], 0xA5);
    EXPECT_EQ(item.GetImage()->pixels[1], 0x80);
    item.SetImage(nullptr);
    EXPECT_EQ(item.GetImage(), nullptr);
    item.SetImage(&picture);   // freed with the item
}

// Runs inside a program of its own under Xvfb with the Qt back end (see the test below).
TEST(ClipboardQtChild, TextAndPictureRoundTripThroughTheHostClipboard) {
    if (!std::getenv("FW_APP_QT_CLIPBOARD_CHILD")) GTEST_SKIP() << "runs only as the Xvfb child";
    Win32Test::UseBackend(Win32Test::BackendKind::Qt);
    ASSERT_EQ(Win32Test::CurrentBackend(), Win32Test::BackendKind::Qt);
    FWClipboard* clipboard = FW_GetClipboard();
    const std::string text = "Qt \x8E clipboard";
    clipboard->PutData(new FWClipboardText(text.c_str()));
    clipboard->ExportToSystem();
    clipboard->Clear();
    clipboard->ImportFromSystem();
    auto* item = static_cast<FWClipboardText*>(clipboard->GetData(typeid(FWClipboardText)));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(std::string(item->GetText().GetText()), text);

    ImageBuffer picture(FWRect(0, 0, 3, 2), 32, 0);
    PaintTestPicture(picture);
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 3; ++column) picture.PixelAt(row, column)[3] = 0xFF;   // hosts may premultiply
    clipboard->Clear();
    clipboard->PutData(new FWClipboardImage(picture));
    clipboard->ExportToSystem();
    clipboard->Clear();
    clipboard->ImportFromSystem();
    auto* image = static_cast<FWClipboardImage*>(clipboard->GetData(typeid(FWClipboardImage)));
    ASSERT_NE(image, nullptr);
    ExpectSamePicture(image->GetImage(), picture);
    FW_DeleteClipboard();
}

TEST(ClipboardQt, TextAndPictureRoundTripUnderXvfb) {
    if (std::getenv("FW_APP_QT_CLIPBOARD_CHILD")) GTEST_SKIP();
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    const std::string display = ":" + std::to_string(70 + getpid() % 200);
    std::vector<std::string> xvfbArgs{"Xvfb", display, "-screen", "0", "640x480x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : xvfbArgs) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t xvfb = 0;
    ASSERT_EQ(posix_spawnp(&xvfb, "Xvfb", nullptr, nullptr, argv.data(), environ), 0);
    const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
    for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!std::filesystem::exists(socket)) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
        GTEST_SKIP() << "Xvfb did not start";
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string log = (std::filesystem::temp_directory_path() / ("fwapp-qt-" + std::to_string(getpid()) + ".log")).string();
    const std::string command = "env FW_APP_QT_CLIPBOARD_CHILD=1 SUITE_WINDOWS=qt QT_QPA_PLATFORM=xcb DISPLAY=" + display +
                                " '" + self + "' --gtest_filter=ClipboardQtChild.* >'" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    std::ifstream in(log);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(log);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[       OK ] ClipboardQtChild."), std::string::npos) << output;
}
