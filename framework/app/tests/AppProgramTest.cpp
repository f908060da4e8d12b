// A framework program from start to quit: resource file, frame window and menu bar, idle work and
// timers, documents from the command line, drops and a second start, the message translation, the
// main loop's reports, and the document commands' handling of unsaved changes.
#include "framework/app/tests/AppFixture.h"

#include "framework/app/FWMenu.h"
#include "framework/tarvik/Env_Exception.h"
#include "framework/util/FWFileChooser.h"

#include "framework/app/FWWin32App.h"
#include "platform/win32/Win32Controls.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32Test.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <cstring>

namespace {
int gCountPerformed = 0;
void CountPerform(FWUserOp*) { ++gCountPerformed; }

class CountingIdle : public FWIdleProcess {
public:
    void Idle() override { ++runs; }
    int runs = 0;
};

std::string MenuText(HMENU menu, UINT position) {
    char buffer[128] = {};
    GetMenuStringA(menu, position, buffer, sizeof buffer, MF_BYPOSITION);
    return buffer;
}

// Hands every queued message to its window procedure, so the key state follows the keys.
void Drain() { Win32Test::PumpUntilIdle(); }

class BrokenX : public Env_ExceptionX {
public:
    const char* name() const override { return "Test_BrokenX"; }
};
}  // namespace

TEST_F(AppTest, RunsFromStartToQuitWithMenuTimersIdleWorkAndCommandLineDocuments) {
    FW_SetCommandBindings({{100, nullptr, CountPerform}});
    gCountPerformed = 0;
    const std::string project = Touch("first.prj");
    const std::string withBlank = Touch("with blank.prj");
    const std::string text = Touch("notes.txt");
    TestApp* app = Start({project, text, withBlank});
    app->SetKeepsSeveralDocuments(true);

    HWND frame = FW_GetFrameWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(IsWindowVisible(frame));
    HMENU bar = GetMenu(frame);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(MenuText(bar, 0), "File");
    EXPECT_EQ(MenuText(bar, 2), "Test");
    EXPECT_EQ(MenuText(GetSubMenu(bar, 0), 0), "New\tCtrl+N");
    EXPECT_EQ(MenuText(GetSubMenu(bar, 0), 5), "Save As...\tCtrl+S");
    EXPECT_EQ(GetMenuState(GetSubMenu(bar, 0), 3, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);

    CountingIdle idle;
    idle.Start();
    CallbackTimer periodic(nullptr);
    FW_StartTimer(&periodic, 20);
    CallbackTimer oneShot(nullptr);
    FW_StartOneShotTimer(&oneShot, 30);
    bool performed = false;
    CallbackTimer finish([&] {
        performed = FW_GetMenuMgr()->PerformByPath("Test:Count");
        FW_QuitCommand(nullptr);
    });
    FW_StartOneShotTimer(&finish, 250);

    FW_RunApplication(app);

    EXPECT_TRUE(performed);
    EXPECT_EQ(gCountPerformed, 1);
    EXPECT_TRUE(FWUserOp::FindByPath(FW_GetMenuMgr()->GetRootMenu(), "Test:Count")->IsChecked());
    EXPECT_EQ(oneShot.fired, 1);
    EXPECT_FALSE(FW_TimerIsRunning(&oneShot));
    EXPECT_GE(periodic.fired, 3);
    EXPECT_GE(idle.runs, 5);
    ASSERT_EQ(app->batches.size(), 1u);
    EXPECT_EQ(app->batches[0], (std::vector<std::string>{project, withBlank}));
    // The quit closed both documents, which had no changes.
    EXPECT_TRUE(app->GetDocuments().empty());
    FW_StopTimer(&periodic);
}

TEST_F(AppTest, WithoutItsResourceFileTheProgramNamesTheFileAndQuits) {
    std::filesystem::remove(folder / "prog.rsrc");
    TestApp* app = Start();
    EXPECT_EQ(FW_GetFrameWindow(), nullptr);
    EXPECT_EQ(Win32Test::MessageBoxTexts(),
              (std::vector<std::string>{"Unable to locate application resource file \"prog.rsrc\"."}));
    FW_RunApplication(app);   // returns at once: the quit was requested during start-up
    EXPECT_TRUE(FW_GetEventManager()->IsQuitRequested());
}

TEST_F(AppTest, ResourceFileIsFoundBesideTheProgramWithItsExtensionReplaced) {
    std::filesystem::rename(folder / "prog.rsrc", folder / "tool.rsrc");
    program = (folder / "tool.bin").string();
    Start();
    EXPECT_NE(FW_GetFrameWindow(), nullptr);
    EXPECT_GT(FW_GetAppResFile(), 0);
}

TEST_F(AppTest, KeysTranslateAsTheTableSays) {
    Start();
    TestWindow window(kFWDocumentWindowKind, FWRect(10, 10, 210, 160));
    window.Show();
    HWND hwnd = window.GetHandle();
    struct Row {
        const char* what;
        UINT message;
        UINT vk;
        bool repeat;
        int waitingChar;     // a WM_CHAR queued for the window; -1 none
        bool ctrl, shift, capsToggled;
        int32_t type;
        int32_t code;        // the event's message
    };
    const Row rows[] = {
        {"letter, no character waiting", WM_KEYDOWN, 'A', false, -1, false, false, false, kFWKeyDownEvent, 'a' | 'A' << 8},
        {"held letter repeats", WM_KEYDOWN, 'A', true, -1, false, false, false, kFWAutoKeyEvent, 'a' | 'A' << 8},
        {"key up", WM_KEYUP, 'A', false, -1, false, false, false, kFWKeyUpEvent, 'a' | 'A' << 8},
        {"shift gives the capital", WM_KEYDOWN, 'A', false, -1, false, true, false, kFWKeyDownEvent, 'A' | 'A' << 8},
        {"caps lock gives the capital", WM_KEYDOWN, 'A', false, -1, false, false, true, kFWKeyDownEvent, 'A' | 'A' << 8},
        {"caps lock and shift give lower case", WM_KEYDOWN, 'A', false, -1, false, true, true, kFWKeyDownEvent, 'a' | 'A' << 8},
        {"ctrl letter becomes the capital", WM_KEYDOWN, 'C', false, 3, true, false, false, kFWKeyDownEvent, 'C' | 'C' << 8},
        {"waiting character is taken", WM_KEYDOWN, '1', false, '!', false, true, false, kFWKeyDownEvent, '!' | '1' << 8},
        {"high character keeps its key", WM_KEYDOWN, 'E', false, 0x8E, false, false, false, kFWKeyDownEvent, 0x8E | 'E' << 8},
        {"home", WM_KEYDOWN, VK_HOME, false, -1, false, false, false, kFWKeyDownEvent, 1 | VK_HOME << 8},
        {"forward delete", WM_KEYDOWN, VK_DELETE, false, -1, false, false, false, kFWKeyDownEvent, 127 | VK_DELETE << 8},
        {"escape", WM_KEYDOWN, VK_ESCAPE, false, -1, false, false, false, kFWKeyDownEvent, 27 | VK_ESCAPE << 8},
        {"modifier key alone", WM_KEYDOWN, VK_SHIFT, false, -1, false, false, false, kFWNullEvent, 0},
    };
    bool capsOn = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.capsToggled != capsOn) {
            Win32Test::KeyDown(VK_CAPITAL);
            Win32Test::KeyUp(VK_CAPITAL);
            Drain();
            capsOn = row.capsToggled;
        }
        if (row.ctrl) Win32Test::KeyDown(VK_CONTROL);
        if (row.shift) Win32Test::KeyDown(VK_SHIFT);
        Drain();
        if (row.waitingChar >= 0) PostMessageA(hwnd, WM_CHAR, WPARAM(row.waitingChar), 1);
        MSG message{hwnd, row.message, row.vk, LPARAM(1) | (row.repeat ? LPARAM(1) << 30 : 0), 0, {0, 0}};
        FWEvent event;
        bool keepWaiting = true;
        FW_TranslateMessage(message, event, keepWaiting);
        EXPECT_EQ(event.type, row.type);
        if (row.type != kFWNullEvent) {
            EXPECT_EQ(event.message, row.code);
            EXPECT_EQ(event.window, &window);
            EXPECT_EQ(event.IsControlDown(), row.ctrl);
        }
        if (row.ctrl) Win32Test::KeyUp(VK_CONTROL);
        if (row.shift) Win32Test::KeyUp(VK_SHIFT);
        Drain();
        FW_GetModifierState();   // clears the pressed-since-last-query marks
    }
}

TEST_F(AppTest, ClicksTranslateAsTheTableSays) {
    Start();
    TestWindow window(kFWDocumentWindowKind, FWRect(10, 10, 210, 160));
    window.SetContentOffsets(16, 2);
    window.Show();
    HWND hwnd = window.GetHandle();
    struct Row {
        const char* what;
        UINT message;
        int x, y;
        int32_t type;
        int32_t clickCount;
        bool context;
    };
    const Row rows[] = {
        {"left click", WM_LBUTTONDOWN, 50, 60, kFWMouseDownEvent, 0, false},
        {"double click", WM_LBUTTONDBLCLK, 50, 60, kFWMouseDownEvent, 1, false},
        {"right click asks for the context", WM_RBUTTONDOWN, 50, 60, kFWMouseDownEvent, 0, true},
        {"click in the title strip", WM_LBUTTONDOWN, 50, 8, kFWTitleClickEvent, 0, false},
        {"button up", WM_LBUTTONUP, 50, 60, kFWMouseUpEvent, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MSG message{hwnd, row.message, 0, MAKELPARAM(row.x, row.y), 0, {0, 0}};
        FWEvent event;
        bool keepWaiting = true;
        FW_TranslateMessage(message, event, keepWaiting);
        EXPECT_EQ(event.type, row.type);
        EXPECT_EQ(event.message, row.clickCount);
        EXPECT_EQ(event.IsContextClick(), row.context);
        EXPECT_EQ(event.localPoint, FWPoint(int16_t(row.x - 2), int16_t(row.y - 16)));
        EXPECT_EQ(event.framePoint, FWPoint(int16_t(row.x + 10), int16_t(row.y + 10)));
    }

    // A right click reaches a handler that only knows MouseDown, with the context bit set.
    MSG right{hwnd, WM_RBUTTONDOWN, 0, MAKELPARAM(40, 40), 0, {0, 0}};
    FWEvent event;
    bool keepWaiting = true;
    FW_TranslateMessage(right, event, keepWaiting);
    FW_GetEventDispatcher()->Dispatch(event);
    ASSERT_EQ(window.clicks.size(), 1u);
    EXPECT_TRUE(window.clicks[0].IsContextClick());
    EXPECT_EQ(FW_GetEventDispatcher()->GetActiveWindow(), &window);
}

TEST_F(AppTest, FocusActivatesTheWindowWhateverTheEventBeforeIt) {
    Start();
    TestWindow window(kFWDocumentWindowKind, FWRect(10, 10, 210, 160));
    window.Show();
    // A single click (message 0) first, then the focus message: each message gets a fresh record.
    PostMessageA(window.GetHandle(), WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    FWEventDispatcher* dispatcher = FW_GetEventDispatcher();
    FWEvent event;
    ASSERT_TRUE(dispatcher->PollEvent(event));
    EXPECT_EQ(event.message, 0);
    window.Activate(false);
    PostMessageA(window.GetHandle(), WM_SETFOCUS, 0, 0);
    ASSERT_TRUE(dispatcher->PollEvent(event));
    ASSERT_EQ(event.type, kFWActivateEvent);
    dispatcher->Dispatch(event);
    EXPECT_TRUE(window.IsActiveWindow());
}

namespace {
int gForeignMessages = 0;
LRESULT ForeignProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 7) ++gForeignMessages;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
}  // namespace

TEST_F(AppTest, ModalDialogInFrontBlocksOtherWindows) {
    Start();
    WNDCLASSA wc{};
    wc.lpfnWndProc = ForeignProc;
    wc.lpszClassName = "Foreign";
    RegisterClassA(&wc);
    HWND foreign = CreateWindowExA(0, "Foreign", "", WS_CHILD | WS_VISIBLE, 300, 300, 50, 50, FW_GetFrameWindow(),
                                   nullptr, nullptr, nullptr);
    TestWindow document(kFWDocumentWindowKind, FWRect(10, 10, 210, 160));
    document.Show();
    gForeignMessages = 0;
    auto post = [&](HWND hwnd, UINT m, LPARAM lParam = 0) {
        MSG message{hwnd, m, 0, lParam, 0, {0, 0}};
        FWEvent event;
        bool keepWaiting = true;
        FW_TranslateMessage(message, event, keepWaiting);
        return event;
    };
    post(foreign, WM_USER + 7);
    EXPECT_EQ(gForeignMessages, 1);

    TestWindow dialog(kFWModalDialogKind, FWRect(100, 100, 300, 200));
    dialog.Show();
    dialog.Select();
    FW_EnterModal(&dialog);
    post(foreign, WM_USER + 7);
    EXPECT_EQ(gForeignMessages, 1) << "dropped while the modal dialog is in front";

    const int beeps = Win32Test::BeepCount();
    FWEvent click = post(document.GetHandle(), WM_LBUTTONDOWN, MAKELPARAM(20, 40));   // in the content, below the title strip
    ASSERT_EQ(click.type, kFWMouseDownEvent);
    FW_GetEventDispatcher()->Dispatch(click);
    EXPECT_EQ(Win32Test::BeepCount(), beeps + 1);
    EXPECT_TRUE(document.clicks.empty());
    EXPECT_NE(FW_GetEventDispatcher()->GetActiveWindow(), &document);
    EXPECT_FALSE(FW_GetApp()->CanQuit());
    FW_LeaveModal();
}

TEST_F(AppTest, MainLoopReportsEveryEscapingExceptionAndGoesOn) {
    TestApp* app = Start();
    TestWindow window(kFWDocumentWindowKind, FWRect(10, 10, 210, 160));
    window.Show();
    SetFocus(window.GetHandle());
    int thrown = 0;
    auto post = [&](std::function<void()> thrower) {
        window.throwOnKey = std::move(thrower);
        PostMessageA(window.GetHandle(), WM_KEYDOWN, 'K', 1);
    };
    CallbackTimer step(nullptr);
    step.function = [&] {
        switch (thrown++) {
        case 0: post([] { throw FWException("the disk is full"); }); break;
        case 1: post([] { throw BrokenX(); }); break;
        case 2: post([] { throw std::runtime_error("bad things"); }); break;
        case 3: post(nullptr); break;
        default: FW_QuitCommand(nullptr); break;
        }
    };
    FW_StartTimer(&step, 20);
    FW_RunApplication(app);
    FW_StopTimer(&step);
    EXPECT_EQ(window.keys.size(), 4u) << "the loop went on after each report";
    EXPECT_EQ(Win32Test::MessageBoxTexts(),
              (std::vector<std::string>{"Sorry, the disk is full.", "Sorry, Test_BrokenX.", "Sorry, bad things."}));
}

TEST_F(AppTest, SecondStartHandsItsDocumentOverThroughTheLocalSocket) {
    TestApp* app = Start();
    ASSERT_TRUE(FW_DDEServerRunning());
    const std::string socketPath = FW_DDESocketPath();
    struct stat info;
    ASSERT_EQ(stat(std::filesystem::path(socketPath).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const std::string document = Touch("handed over (v2).prj");
    ASSERT_TRUE(FW_SendToRunningInstance({document}));
    FWEvent event;
    FW_GetEventDispatcher()->PollEvent(event);
    ASSERT_EQ(app->batches.size(), 1u);
    EXPECT_EQ(app->batches[0], std::vector<std::string>{document});
    ASSERT_EQ(app->GetDocuments().size(), 1u);

    // Only the user who runs the program may send commands.
    EXPECT_TRUE(FW_DDEPeerAllowed(geteuid()));
    EXPECT_FALSE(FW_DDEPeerAllowed(geteuid() + 1));
    EXPECT_FALSE(FW_DDEPeerAllowed(0) && geteuid() != 0);
}

// The second start, run as a program of its own by the test below.
TEST(SecondStartChild, HandsItsDocumentToTheRunningProgram) {
    const char* document = std::getenv("FW_APP_SECOND_START_DOC");
    if (!document) GTEST_SKIP() << "runs only as the second start";
    const char* argv[] = {"prog", document};
    FW_SetProgramArguments(2, argv);
    EXPECT_TRUE(FW_HandOffToRunningInstance());
}

TEST_F(AppTest, SecondStartInAnotherProcessHandsOverItsDocument) {
    TestApp* app = Start();
    ASSERT_TRUE(FW_DDEServerRunning());
    const std::string document = Touch("second start.prj");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "env FW_APP_SECOND_START_DOC='" + document + "' '" + self +
                                "' --gtest_filter=SecondStartChild.* >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    FWEvent event;
    FW_GetEventDispatcher()->PollEvent(event);
    ASSERT_EQ(app->batches.size(), 1u);
    EXPECT_EQ(app->batches[0], std::vector<std::string>{document});
}

TEST_F(AppTest, NoServerWithoutAPrivateFolder) {
    const std::filesystem::path run = folder / "run";
    std::filesystem::create_directories(run / "fw-dde");
    chmod((run / "fw-dde").c_str(), 0755);
    EXPECT_EQ(FW_DDESocketPath(), "");
    EXPECT_FALSE(FW_SendToRunningInstance({"/x.prj"}));
}

TEST_F(AppTest, DroppedProjectsOpenInOneBatch) {
    TestApp* app = Start();
    app->SetKeepsSeveralDocuments(true);
    const std::string a = Touch("a.prj"), b = Touch("b.prj"), c = Touch("c.PRJ");
    ASSERT_TRUE(Win32ShellTest::DropFiles(FW_GetFrameWindow(), {a, c, b}));
    FWEvent event;
    FW_GetEventDispatcher()->PollEvent(event);   // translates the drop
    FW_GetEventDispatcher()->PollEvent(event);   // opens what was queued
    ASSERT_EQ(app->batches.size(), 1u);
    EXPECT_EQ(app->batches[0], (std::vector<std::string>{a, b}));
}

// ---- unsaved changes ------------------------------------------------------------------------------

TEST_F(AppTest, CloseKeepsAModifiedDocumentWhenItsSaveAsIsCancelled) {
    TestApp* app = Start();
    FWDocument* document = app->NewCommand();
    document->SetModified(true);
    Win32Test::QueueMessageBoxAnswer(IDYES);        // "Save"
    Win32ShellTest::QueueFileDialogAnswer("");      // the Save As dialog is cancelled
    EXPECT_FALSE(app->CloseCommand());
    EXPECT_EQ(app->GetCurrentDocument(), document);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(Win32Test::MessageBoxTexts(), std::vector<std::string>{"Save changes to \"Untitled\"?"});
}

TEST_F(AppTest, CloseKeepsAModifiedDocumentWhoseSaveFails) {
    TestApp* app = Start();
    auto* document = static_cast<TestDocument*>(app->NewCommand());
    const std::string path = Touch("kept.prj");
    document->SetPath(FWDynamicString(path.c_str()));
    document->SetModified(true);
    document->failWrites = true;
    Win32Test::QueueMessageBoxAnswer(IDYES);
    EXPECT_FALSE(app->CloseCommand());
    EXPECT_EQ(app->GetCurrentDocument(), document);
    EXPECT_EQ(Win32Test::MessageBoxTexts().back(),
              "Could not save the document \"" + path + "\" because the disk is full.");
}

TEST_F(AppTest, QuitStopsAtCancelAndGoesOnAfterDontSaveOrASuccessfulSave) {
    TestApp* app = Start();
    app->SetKeepsSeveralDocuments(true);
    auto* saved = static_cast<TestDocument*>(app->NewCommand());
    saved->SetModified(true);
    auto* dropped = static_cast<TestDocument*>(app->NewCommand());
    dropped->SetModified(true);

    Win32Test::QueueMessageBoxAnswer(IDCANCEL);
    FW_QuitCommand(nullptr);
    EXPECT_FALSE(FW_GetEventManager()->IsQuitRequested());
    EXPECT_EQ(app->GetDocuments().size(), 2u);

    // "Don't Save" for the current one, then "Save" with a chosen path for the other.
    const std::string target = (folder / "saved.prj").string();
    Win32Test::QueueMessageBoxAnswer(IDNO);
    Win32Test::QueueMessageBoxAnswer(IDYES);
    Win32ShellTest::QueueFileDialogAnswer(target);
    FW_QuitCommand(nullptr);
    EXPECT_TRUE(FW_GetEventManager()->IsQuitRequested());
    EXPECT_TRUE(app->GetDocuments().empty());
    EXPECT_TRUE(std::filesystem::exists(target));
}

TEST_F(AppTest, OpenAndSaveDialogsGetTheirTitlesFiltersAndExtensions) {
    TestApp* app = Start();
    Win32ShellTest::QueueFileDialogAnswer("");
    app->OpenCommand();
    auto dialogs = Win32ShellTest::FileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].title, "Open project:");
    EXPECT_EQ(dialogs[0].filter, (std::vector<std::string>{"All Files (*.*)", "*.*"}));
    EXPECT_EQ(dialogs[0].flags, 0x81824u);

    FWFileChooser request;
    FWFileType project{}, model{};
    std::strcpy(project.extension, "prj");
    std::strcpy(project.description, "Project");
    std::strcpy(model.extension, "fac");
    std::strcpy(model.description, "Model");
    request.AddFileType(project);
    request.AddFileType(model);
    static const char kTwoTypes[] = "Project (*.prj)\0*.prj\0Model (*.fac)\0*.fac\0\0";
    EXPECT_EQ(FW_BuildFileFilter(request), std::string(kTwoTypes, sizeof kTwoTypes - 1));
    EXPECT_EQ(FW_DefaultExtension(request), "");
    FWFileChooser single;
    FWFileType fact{};
    std::strcpy(fact.extension, "fact");
    single.AddFileType(fact);
    EXPECT_EQ(FW_DefaultExtension(single), "fac");
}

TEST_F(AppTest, StandardWindowRectanglesAreQuartersOfTheFrame) {
    TestApp* app = Start();
    RECT want{0, 0, 640, 480};
    AdjustWindowRectEx(&want, WS_OVERLAPPEDWINDOW, TRUE, 0);
    MoveWindow(FW_GetFrameWindow(), 0, 0, want.right - want.left, want.bottom - want.top, TRUE);
    FWRect screen;
    FW_GetScreenRect(screen);
    if (!(screen == FWRect(0, 0, 640, 480))) GTEST_SKIP() << "the frame's client area could not be set to 640 x 480";
    FWRect rect;
    app->GetStandardWindowRect(3, rect);
    EXPECT_EQ(rect, FWRect(0, 240, 319, 480));
    app->GetStandardWindowRect(0, rect);
    EXPECT_EQ(rect, FWRect(0, 0, 319, 239));
    FWRect unchanged(1, 2, 3, 4);
    app->GetStandardWindowRect(7, unchanged);
    EXPECT_EQ(unchanged, FWRect(1, 2, 3, 4));
}

TEST_F(AppTest, CtrlTabCyclesTheShownWindows) {
    TestApp* app = Start();
    TestWindow a(kFWDocumentWindowKind, FWRect(10, 10, 110, 110));
    TestWindow b(kFWDocumentWindowKind, FWRect(20, 20, 120, 120));
    a.Show();
    b.Show();
    b.Select();
    FWEventDispatcher* dispatcher = FW_GetEventDispatcher();
    dispatcher->ActivateWindow(&b);
    FWEvent tab(kFWKeyDownEvent, nullptr, kFWModControl);
    tab.message = kFWCharTab | (VK_TAB << 8);
    EXPECT_TRUE(app->KeyDown(tab));
    EXPECT_EQ(dispatcher->GetActiveWindow(), &a);
    EXPECT_TRUE(app->KeyDown(tab));
    EXPECT_EQ(dispatcher->GetActiveWindow(), &b);

    // Ctrl+N is the menu's key equivalent for New.
    FWEvent n(kFWKeyDownEvent, nullptr, kFWModControl);
    n.message = 'n' | ('N' << 8);
    EXPECT_TRUE(app->KeyDown(n));
    EXPECT_EQ(app->GetDocuments().size(), 1u);
}

namespace {

// The framework's open dialog is the layer's real chooser: typing a folder goes there, typing a name
// there opens that document; the chooser sits in the middle of the frame window.
TEST_F(AppTest, TheOpenDialogOpensADocumentByItsTypedName) {
    TestApp* app = Start();
    const std::string path = Touch("scene.prj");
    Win32Test::UseInteractiveDialogs(true);
    RECT chooser{}, frame{};
    auto steps = std::make_shared<std::vector<std::function<void(HWND)>>>(std::vector<std::function<void(HWND)>>{
        [&](HWND dialog) {
            GetWindowRect(dialog, &chooser);
            GetWindowRect(FW_GetFrameWindow(), &frame);
            SetFocus(GetDlgItem(dialog, edt1));
            Win32Test::TypeText(folder.string());
        },
        [](HWND) { Win32Test::KeyDown(VK_RETURN); },
        [](HWND) { Win32Test::TypeText("scene.prj"); },
        [](HWND) { Win32Test::KeyDown(VK_RETURN); },
    });
    Win32Test::SetDialogDriver([steps](HWND dialog) {
        if (steps->empty()) return false;
        auto step = steps->front();
        steps->erase(steps->begin());
        step(dialog);
        return true;
    });
    app->OpenCommand();
    Win32Test::SetDialogDriver(nullptr);
    ASSERT_EQ(app->GetDocuments().size(), 1u);
    EXPECT_STREQ(app->GetDocuments().front()->GetPath().GetText(), path.c_str());
    EXPECT_NEAR((chooser.left + chooser.right) / 2, (frame.left + frame.right) / 2, 1);
    EXPECT_NEAR((chooser.top + chooser.bottom) / 2, (frame.top + frame.bottom) / 2, 1);
}

}  // namespace
