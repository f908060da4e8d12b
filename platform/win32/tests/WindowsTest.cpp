// Windows and messages through the headless back end: child order, retrieval order of posted,
// paint and timer messages, keys, and a modal tracking loop that polls scripted mouse input.
#include "platform/win32/tests/LayerFixture.h"

#include <clocale>
#include <cstring>
#include <vector>

namespace {

using WindowsTest = LayerTest;

std::vector<HWND> ChildrenFrontToBack(HWND parent) {
    std::vector<HWND> out;
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) out.push_back(w);
    return out;
}

TEST_F(WindowsTest, ChildOrderFollowsCreationAndStacking) {
    HWND frame = Frame();
    HWND a = Child(frame, 1, 10, 10, 50, 50);
    HWND b = Child(frame, 2, 20, 20, 50, 50);
    HWND c = Child(frame, 3, 30, 30, 50, 50);
    EXPECT_EQ(ChildrenFrontToBack(frame), (std::vector<HWND>{c, b, a}));   // a new window is in front
    EXPECT_EQ(GetTopWindow(frame), c);

    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(ChildrenFrontToBack(frame), (std::vector<HWND>{a, c, b}));
    SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);   // directly below b
    EXPECT_EQ(ChildrenFrontToBack(frame), (std::vector<HWND>{c, b, a}));
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(ChildrenFrontToBack(frame), (std::vector<HWND>{b, a, c}));
    EXPECT_EQ(GetWindow(a, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), c);
    EXPECT_EQ(GetDlgCtrlID(c), 3);
    EXPECT_EQ(GetParent(c), frame);

    DestroyWindow(a);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(ChildrenFrontToBack(frame), (std::vector<HWND>{b, c}));
}

TEST_F(WindowsTest, GeometryCountsTheBorderAndFindsTheFrontWindowAtAPoint) {
    HWND frame = Frame();
    SetWindowPos(frame, nullptr, 100, 50, 400, 300, SWP_NOZORDER);
    RECT r{20, 30, 220, 130};
    AdjustWindowRectEx(&r, WS_CHILD | WS_BORDER, FALSE, 0);
    HWND child = Child(frame, 1, r.left, r.top, r.right - r.left, r.bottom - r.top);
    RECT client;
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 100 + 20);
    EXPECT_EQ(p.y, 50 + 30);
    POINT q{5, 5};
    MapWindowPoints(child, frame, &q, 1);
    EXPECT_EQ(q.x, 25);
    EXPECT_EQ(q.y, 35);

    HWND front = Child(frame, 2, 150, 60, 100, 100);
    EXPECT_EQ(WindowFromPoint(POINT{100 + 160, 50 + 70}), front);
    EXPECT_EQ(WindowFromPoint(POINT{100 + 30, 50 + 40}), child);
    EXPECT_EQ(WindowFromPoint(POINT{100 + 5, 50 + 5}), frame);
    ShowWindow(front, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(POINT{100 + 160, 50 + 70}), child);
    EXPECT_EQ(WindowFromPoint(POINT{2000, 2000}), nullptr);
    RECT desktop;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    EXPECT_EQ(desktop.right, 800);
    EXPECT_EQ(desktop.bottom, 600);
}

TEST_F(WindowsTest, PostedMessagesComeBeforePaintAndPaintBeforeTimers) {
    HWND frame = Frame();
    Win32Test::PumpUntilIdle();
    MessageLog().clear();
    SetTimer(frame, 7, 100, nullptr);
    InvalidateRect(frame, nullptr, FALSE);
    PostMessageA(frame, WM_USER, 1, 0);
    PostMessageA(frame, WM_USER, 2, 0);
    Win32Test::AdvanceClock(150);
    MSG msg;
    std::vector<UINT> order;
    for (int i = 0; i < 4 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        order.push_back(msg.message);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER, WM_PAINT, WM_TIMER}));
    EXPECT_EQ(MessageLog()[0].wParam, 1u);
    EXPECT_EQ(MessageLog()[1].wParam, 2u);
    EXPECT_EQ(MessageLog()[3].wParam, 7u);
    // A timer fires once per period however late it is taken.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    Win32Test::AdvanceClock(100);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    KillTimer(frame, 7);
    Win32Test::AdvanceClock(500);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowsTest, ThreadTimerReachesTheQueueWithoutAWindow) {
    UINT_PTR first = SetTimer(nullptr, 0, 50, nullptr);
    UINT_PTR second = SetTimer(nullptr, 0, 80, nullptr);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    Win32Test::AdvanceClock(60);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, first);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(KillTimer(nullptr, first));
    EXPECT_FALSE(KillTimer(nullptr, first));
    Win32Test::AdvanceClock(30);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, second);
}

TEST_F(WindowsTest, GetMessageWaitsForATimerInRealTime) {
    UINT_PTR id = SetTimer(nullptr, 0, 30, nullptr);
    MSG msg;
    uint32_t before = Win32Test::ClockMs();
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, id);
    EXPECT_GE(Win32Test::ClockMs() - before, 29u);
}

TEST_F(WindowsTest, QuitComesAfterPostedMessagesAndEndsGetMessage) {
    HWND frame = Frame();
    Win32Test::PumpUntilIdle();
    PostMessageA(frame, WM_USER, 0, 0);
    PostQuitMessage(3);
    InvalidateRect(frame, nullptr, FALSE);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_PAINT);
}

TEST_F(WindowsTest, PaintCoversTheInvalidRegionAndValidatesIt) {
    HWND frame = Frame();
    Win32Test::PumpUntilIdle();
    RECT a{10, 10, 20, 20}, b{50, 40, 60, 45};
    InvalidateRect(frame, &a, FALSE);
    InvalidateRect(frame, &b, FALSE);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(frame, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.top, 10);
    EXPECT_EQ(update.right, 60);
    EXPECT_EQ(update.bottom, 45);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(frame, &ps);
    EXPECT_EQ(ps.rcPaint.right, 60);
    // Drawing during the paint is clipped to the invalid region.
    RECT all{0, 0, 100, 100};
    FillRect(dc, &all, GetStockObject(BLACK_BRUSH));
    EndPaint(frame, &ps);
    EXPECT_EQ(Win32Test::BackingPixel(frame, 15, 15) & 0xFFFFFF, 0u);
    EXPECT_NE(Win32Test::BackingPixel(frame, 30, 30) & 0xFFFFFF, 0u);
    EXPECT_FALSE(GetUpdateRect(frame, nullptr, FALSE));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowsTest, KeyDownTranslatesToCharacters) {
    HWND frame = Frame();
    SetFocus(frame);
    Win32Test::PumpUntilIdle();
    MessageLog().clear();
    Win32Test::KeyDown('A');
    Win32Test::KeyUp('A');
    Win32Test::KeyDown(VK_SHIFT);
    Win32Test::KeyDown('B');
    Win32Test::KeyUp('B');
    Win32Test::KeyUp(VK_SHIFT);
    Win32Test::KeyDown(VK_NUMPAD5);
    Win32Test::PumpUntilIdle();
    std::vector<std::pair<UINT, WPARAM>> chars;
    for (const Logged& m : MessageLog())
        if (m.message == WM_CHAR) chars.emplace_back(m.message, m.wParam);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].second, WPARAM('a'));
    EXPECT_EQ(chars[1].second, WPARAM('B'));
    EXPECT_EQ(chars[2].second, WPARAM('5'));
    // The character directly follows its key-down.
    auto messages = Messages();
    EXPECT_EQ(messages[0], WM_KEYDOWN);
    EXPECT_EQ(messages[1], WM_CHAR);
    EXPECT_EQ(MapVirtualKeyA('Q', MAPVK_VK_TO_CHAR), UINT('Q'));
    EXPECT_EQ(MapVirtualKeyA(VK_F1, MAPVK_VK_TO_CHAR), 0u);
}

TEST_F(WindowsTest, AsyncKeyStateRemembersAPressSinceTheLastQuery) {
    Win32Test::KeyDown(VK_ESCAPE);
    Win32Test::KeyUp(VK_ESCAPE);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 1);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    Win32Test::KeyDown(VK_SHIFT);
    EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
    // GetKeyState follows the key messages taken from the queue.
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    Win32Test::PumpUntilIdle();
    EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
    Win32Test::KeyDown(VK_CAPITAL);
    Win32Test::KeyUp(VK_CAPITAL);
    Win32Test::PumpUntilIdle();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
}

// A modal tracking loop as the framework's controls run it: it reads the button and the mouse
// directly and takes no messages until the button is up.
std::vector<POINT> gTracked;

LRESULT TrackingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        gTracked.push_back(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        while (GetAsyncKeyState(VK_LBUTTON) & 0x8000) {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(hwnd, &p);
            gTracked.push_back(p);
        }
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(WindowsTest, TrackingLoopPollsScriptedMouseUntilTheButtonIsUp) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = TrackingProc;
    wc.lpszClassName = "Tracker";
    RegisterClassA(&wc);
    HWND frame = Frame();
    HWND tracker = CreateWindowExA(0, "Tracker", "", WS_CHILD | WS_VISIBLE, 100, 100, 200, 100, frame, nullptr, nullptr, nullptr);
    gTracked.clear();
    Win32Test::MoveMouse(110, 120);
    Win32Test::PressButton(VK_LBUTTON);
    // Each loop round queries twice (button, then position).
    Win32Test::ScriptInput({{130, 125, true, false, 2}, {150, 130, true, false, 2}, {170, 140, false, false, 2}});
    Win32Test::PumpUntilIdle();
    ASSERT_GE(gTracked.size(), 3u);
    EXPECT_EQ(gTracked[0].x, 10);
    EXPECT_EQ(gTracked[0].y, 20);
    EXPECT_EQ(gTracked[1].x, 30);
    EXPECT_EQ(gTracked[2].x, 50);
    EXPECT_EQ(Win32Test::ScriptStepsLeft(), 0u);
    EXPECT_FALSE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    (void)tracker;
}

TEST_F(WindowsTest, SecondQuickClickIsADoubleClickForClassesThatAskForIt) {
    HWND frame = Frame();
    Win32Test::PumpUntilIdle();
    MessageLog().clear();
    Win32Test::ClickAt(50, 50);
    Win32Test::ClickAt(50, 50);
    Win32Test::AdvanceClock(1000);
    Win32Test::ClickAt(50, 50);
    Win32Test::PumpUntilIdle();
    std::vector<UINT> buttons;
    for (UINT m : Messages())
        if (m != WM_MOUSEMOVE && m != WM_PAINT) buttons.push_back(m);
    EXPECT_EQ(buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                          WM_LBUTTONUP}));
    EXPECT_EQ(MessageLog().back().hwnd, frame);
}

TEST_F(WindowsTest, CursorsAreSharedOrOwnedAndShowCountsPair) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    EXPECT_EQ(arrow, LoadCursorA(nullptr, IDC_ARROW));
    SetCursor(arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(Win32Test::ShownCursor(), wait);
    EXPECT_EQ(SetCursor(nullptr), nullptr);
    EXPECT_EQ(Win32Test::ShownCursor(), wait);
    HCURSOR copy = CopyCursor(wait);
    EXPECT_NE(copy, wait);
    EXPECT_TRUE(DestroyCursor(copy));
    EXPECT_FALSE(DestroyCursor(wait));
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

TEST_F(WindowsTest, MessageBoxesAnswerFromTheQueueAndRecordTheirText) {
    Win32Test::QueueMessageBoxAnswer(2);
    EXPECT_EQ(MessageBoxA(nullptr, "Unable to load application resource file.", "Application Error", MB_ICONERROR), 2);
    EXPECT_EQ(MessageBoxA(nullptr, "second", "x", MB_OK), 1);
    EXPECT_EQ(Win32Test::MessageBoxTexts(), (std::vector<std::string>{"Unable to load application resource file.", "second"}));
}

}  // namespace

namespace {

TEST(LayerStart, NumbersStayInTheCLocaleAfterQtStarts) {
    if (!std::setlocale(LC_NUMERIC, "de_DE.utf8")) GTEST_SKIP() << "no decimal-comma locale installed";
    std::setlocale(LC_NUMERIC, "C");
    std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "win32_number_after_start").string();
    FILE* p = popen(("LC_ALL=de_DE.utf8 '" + program + "' 2>/dev/null").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
    EXPECT_EQ(pclose(p), 0);
    EXPECT_STREQ(line, "1.5\n");
}

}  // namespace

namespace {

using ClipboardTest = LayerTest;

TEST_F(ClipboardTest, TextGoesOutAndComesBackWhole) {
    std::string text(100, 'x');   // longer than any fixed buffer of the callers
    text += "\x8A";               // Mac Roman a with diaeresis
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));
    EmptyClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    HGLOBAL block = GlobalAlloc(GHND, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
    CloseClipboard();

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    auto data = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT));
    ASSERT_NE(data, nullptr);
    const char* got = static_cast<const char*>(GlobalLock(data));
    EXPECT_EQ(lstrlenA(got), int(text.size()));
    EXPECT_EQ(std::string(got), text);
    GlobalUnlock(data);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
    CloseClipboard();
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);   // only while open
}

}  // namespace
