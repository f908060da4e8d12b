// The window layer's inner records, shared by its source files (Qt types allowed here only).
#pragma once

#include "platform/win32/Win32.h"
#include "platform/win32/Win32Test.h"

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QVector>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct Win32GdiObject {
    enum class Kind { Pen, Brush, Font, Bitmap, Region };
    Kind kind;
    bool stock = false;
    // pens and brushes
    COLORREF colour = 0;
    int penStyle = PS_SOLID;
    bool nullBrush = false;
    // fonts
    LOGFONTA logFont{};
    QFont font;
    // bitmaps: top-down rows of rowBytes, depth 1, 8 or 32; palette for 1 and 8
    int width = 0, height = 0, depth = 32, rowBytes = 0;
    uint8_t* pixels = nullptr;
    std::vector<uint8_t> storage;
    QVector<QRgb> palette;
    // regions
    QRegion region;

    explicit Win32GdiObject(Kind k) : kind(k) {}
    QImage View() const;  // a QImage over the pixels (no copy)
};

struct Win32Dc {
    enum class Kind { Window, Memory, Info };
    Kind kind = Kind::Memory;
    HWND hwnd = nullptr;
    HGDIOBJ bitmap = nullptr;     // the surface: a window's backing or a selected bitmap
    HGDIOBJ defaultBitmap = nullptr;
    HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr;
    COLORREF textColour = 0, bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    POINT pos{0, 0};
    UINT textAlign = TA_LEFT | TA_TOP;
    int stretchMode = BLACKONWHITE;
    POINT viewport{0, 0};
    bool hasClip = false;
    QRegion clip;                 // the selected clip, in surface coordinates
    bool inPaint = false;
    QRegion paintClip;            // the invalid region while painting
};

struct Win32Class {
    WNDCLASSA wc{};
    std::string name;
};

struct Win32Window {
    std::string className;
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    HBRUSH classBrush = nullptr;
    HINSTANCE instance = nullptr;
    DWORD style = 0, exStyle = 0;
    HWND parent = nullptr;
    std::vector<HWND> children;   // front to back
    QRect rect;                   // in the parent's client coordinates (screen for top-level)
    bool shown = false;
    LONG_PTR id = 0, userData = 0;
    std::string text;
    std::thread::id thread;
    HGDIOBJ backing = nullptr;    // client-area bitmap, 32-bit
    QRegion invalid;              // client coordinates
    bool eraseWanted = false;
    bool destroying = false;
    std::shared_ptr<void> control;            // a standard control's or dialog's own state
    std::map<int, LONG_PTR> windowWords;      // window words at offsets >= 0 (a dialog's DWLP_ words)

    int Border() const { return (style & WS_CHILD) && (style & WS_BORDER) ? 1 : 0; }
    QSize ClientSize() const { return QSize(std::max(0, rect.width() - 2 * Border()), std::max(0, rect.height() - 2 * Border())); }
};

struct Win32Cursor {
    int standard = 0;             // the IDC number, 0 for a made cursor
    QImage image;
    QImage mask;
    int hotX = 0, hotY = 0;
    bool shared = false;          // standard cursors are never destroyed
};

struct Win32Timer {
    HWND hwnd;
    UINT_PTR id;
    uint32_t interval;
    uint64_t due;
    TIMERPROC proc;
    std::thread::id thread;
};

struct Win32Queue {
    std::deque<MSG> posted;
    bool quitWanted = false;
    int quitCode = 0;
};

// The display back end: where top-level windows are shown and where the host's input comes from.
class Win32Display {
public:
    virtual ~Win32Display() = default;
    virtual void TopLevelChanged(HWND hwnd) = 0;     // created, shown, hidden, moved or resized
    virtual void TopLevelDestroyed(HWND hwnd) = 0;
    virtual void ContentChanged(HWND topLevel) = 0;  // pixels changed: show them
    virtual void Pump(int waitMs) = 0;               // take the host's events, waiting at most waitMs
    virtual QRect ScreenRect() = 0;
    virtual void CursorChanged(HCURSOR cursor, int displayCount) = 0;
    virtual void SetScreenSize(int width, int height) = 0;
    // The system clipboard's text, Mac Roman; empty when it holds none.
    virtual bool HasClipboardText() = 0;
    virtual std::string ClipboardText() = 0;
    virtual void SetClipboardText(const std::string& macRoman) = 0;
    virtual void ClearClipboard() = 0;
    // The system clipboard's picture, 32-bit with alpha; a null image when it holds none.
    virtual QImage ClipboardImage() = 0;
    virtual void SetClipboardImage(const QImage& image) = 0;
};
std::unique_ptr<Win32Display> Win32_MakeHeadlessDisplay();
std::unique_ptr<Win32Display> Win32_MakeQtDisplay();

struct Win32Layer {
    std::recursive_mutex mutex;   // guards queues and timers against other threads' posts
    std::vector<HWND> topLevels;  // front to back
    std::map<std::string, Win32Class> classes;
    std::map<std::thread::id, Win32Queue> queues;
    std::vector<Win32Timer> timers;
    UINT_PTR nextTimerId = 0x7F00;
    std::vector<HWND> all;        // every live window, for IsWindow
    HWND focus = nullptr, capture = nullptr;
    uint64_t clockOffsetMs = 0;
    bool clockFrozen = false;      // the real part of the clock stands still at frozenMs
    uint64_t frozenMs = 0;
    Win32Test::BackendKind backend = Win32Test::BackendKind::Headless;
    std::unique_ptr<Win32Display> display;
    // input
    bool keyDown[256] = {};
    bool keyLatch[256] = {};
    // The state as of the last key message taken from the queue (what GetKeyState and
    // TranslateMessage see), as opposed to the state of the keyboard now.
    bool syncDown[256] = {};
    bool syncToggled[256] = {};
    POINT cursor{0, 0};
    std::deque<Win32Test::InputStep> script;
    int scriptPollsLeft = 0;
    int scriptMsPerPoll = 0;   // the clock advance of each query while the current step is in force
    uint64_t lastClickMs = 0;
    POINT lastClickPoint{-1000, -1000};
    HWND lastClickWindow = nullptr;
    int lastClickButton = 0;
    HCURSOR shownCursor = nullptr;
    int cursorCount = 0;
    std::deque<int> messageBoxAnswers;
    std::vector<std::string> messageBoxTexts;
    int beeps = 0;
    // Common dialogs and message boxes: real modal windows, or answers from the test queues.
    bool interactiveDialogs = false;
    std::function<bool(HWND)> dialogDriver;
};

// The layer, created on first use together with Qt's application object.
Win32Layer& Win32_Layer();
uint64_t Win32_NowMs();
bool Win32_IsLive(HWND hwnd);
HWND Win32_TopLevelOf(HWND hwnd);
QPoint Win32_ClientOrigin(HWND hwnd);      // the client area's top-left in screen coordinates
QImage Win32_Compose(HWND topLevel);
void Win32_NotifyContent(HWND hwnd);       // the window's pixels changed
void Win32_ResizeBacking(HWND hwnd);
void Win32_PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void Win32_ApplyScriptPoll();             // advances the scripted input by one query
COLORREF Win32_ToColorRef(QRgb rgb);
QRgb Win32_FromColorRef(COLORREF c);
void Win32_DeleteGdi(HGDIOBJ object);
// The standard control classes and the dialog class, registered when first asked for (and again
// after a test reset). Returns the registered name for a standard name given in any case, or null.
const char* Win32_StandardClass(const char* name);
// Whether a common dialog or message box shows a real window (the Qt back end always does; the
// headless one when a test switched them on).
bool Win32_DialogsInteractive();
// Runs a modal loop until *done: input to windows outside `dialog` is dropped; Return and Escape
// press the dialog's OK and Cancel; when the queue runs dry, the test's driver (if any) acts, and a
// headless run without one (or whose driver has finished) sends the dialog IDCANCEL.
void Win32_RunModalLoop(HWND dialog, const bool* done);
