// The window layer's clipboard, common file dialogs and debugger output.
#include "platform/win32/Win32Shell.h"

#include "platform/win32/MacRoman.h"
#include "platform/win32/Win32Test.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <algorithm>
#include <optional>
#include <string>

namespace {
struct GlobalBlock {
    size_t size;
    // the bytes follow
    char* Bytes() { return reinterpret_cast<char*>(this + 1); }
};

struct ShellState {
    bool clipboardOpen = false;
    std::optional<std::string> headlessText;    // the in-process clipboard
    HGLOBAL handedOut = nullptr;                 // the block GetClipboardData gave, freed at close
    std::deque<std::string> dialogAnswers;
    std::vector<Win32ShellTest::FileDialogRecord> dialogs;
    std::vector<std::string> debugOutput;
};

ShellState& State() {
    static auto* state = new ShellState;   // kept for the program's life
    return *state;
}

QClipboard* HostClipboard() {
    if (Win32Test::CurrentBackend() != Win32Test::BackendKind::Qt || !QGuiApplication::instance()) return nullptr;
    return QGuiApplication::clipboard();
}

std::optional<std::string> ClipboardText() {
    if (QClipboard* host = HostClipboard()) {
        QString text = host->text();
        if (text.isNull()) return std::nullopt;
        return MacRoman_FromUtf8(text.toStdString());
    }
    return State().headlessText;
}

void SetClipboardText(const std::optional<std::string>& text) {
    if (QClipboard* host = HostClipboard()) {
        if (text) host->setText(QString::fromStdString(MacRoman_ToUtf8(*text)));
        else host->clear();
        return;
    }
    State().headlessText = text;
}

BOOL RunFileDialog(OPENFILENAMEA* request, bool save) {
    if (!request || !request->lpstrFile || request->nMaxFile == 0) return FALSE;
    Win32ShellTest::FileDialogRecord record{save, request->lpstrTitle ? request->lpstrTitle : "", {},
                                            request->lpstrDefExt ? request->lpstrDefExt : "", request->Flags};
    if (const char* p = request->lpstrFilter)
        while (*p) {
            record.filter.emplace_back(p);
            p += std::strlen(p) + 1;
        }
    ShellState& state = State();
    state.dialogs.push_back(record);
    if (state.dialogAnswers.empty()) return FALSE;
    std::string answer = state.dialogAnswers.front();
    state.dialogAnswers.pop_front();
    if (answer.empty() || answer.size() + 1 > request->nMaxFile) return FALSE;
    std::memcpy(request->lpstrFile, answer.c_str(), answer.size() + 1);
    return TRUE;
}
}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
    void* memory = flags & GMEM_ZEROINIT ? std::calloc(1, sizeof(GlobalBlock) + bytes)
                                         : std::malloc(sizeof(GlobalBlock) + bytes);
    if (!memory) return nullptr;
    auto* block = static_cast<GlobalBlock*>(memory);
    block->size = bytes;
    return block;
}

void* GlobalLock(HGLOBAL block) { return block ? static_cast<GlobalBlock*>(block)->Bytes() : nullptr; }
BOOL GlobalUnlock(HGLOBAL block) { return block ? TRUE : FALSE; }
size_t GlobalSize(HGLOBAL block) { return block ? static_cast<GlobalBlock*>(block)->size : 0; }
HGLOBAL GlobalFree(HGLOBAL block) {
    std::free(block);
    return nullptr;
}

BOOL OpenClipboard(HWND) {
    ShellState& state = State();
    if (state.clipboardOpen) return FALSE;
    state.clipboardOpen = true;
    return TRUE;
}

BOOL CloseClipboard() {
    ShellState& state = State();
    if (!state.clipboardOpen) return FALSE;
    state.clipboardOpen = false;
    GlobalFree(state.handedOut);
    state.handedOut = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!State().clipboardOpen) return FALSE;
    SetClipboardText(std::nullopt);
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    return format == CF_TEXT && ClipboardText().has_value() ? TRUE : FALSE;
}

void* SetClipboardData(UINT format, void* data) {
    if (!State().clipboardOpen || format != CF_TEXT || !data) return nullptr;
    auto* block = static_cast<GlobalBlock*>(data);
    // The text ends at its first zero byte, or at the block's end.
    SetClipboardText(std::string(block->Bytes(), strnlen(block->Bytes(), block->size)));
    GlobalFree(data);
    return data;
}

void* GetClipboardData(UINT format) {
    ShellState& state = State();
    if (!state.clipboardOpen || format != CF_TEXT) return nullptr;
    std::optional<std::string> text = ClipboardText();
    if (!text) return nullptr;
    GlobalFree(state.handedOut);
    state.handedOut = GlobalAlloc(GHND, text->size() + 1);
    if (!state.handedOut) return nullptr;
    std::memcpy(GlobalLock(state.handedOut), text->c_str(), text->size() + 1);
    return state.handedOut;
}

BOOL GetOpenFileNameA(OPENFILENAMEA* request) { return RunFileDialog(request, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* request) { return RunFileDialog(request, true); }

void OutputDebugStringA(const char* text) {
    if (!text) return;
    State().debugOutput.emplace_back(text);
    if (std::getenv("SUITE_DEBUG_OUTPUT")) std::fprintf(stderr, "%s\n", text);
}

void Win32ShellTest::QueueFileDialogAnswer(const std::string& path) { State().dialogAnswers.push_back(path); }
std::vector<Win32ShellTest::FileDialogRecord> Win32ShellTest::FileDialogs() { return State().dialogs; }
std::vector<std::string> Win32ShellTest::DebugOutput() { return State().debugOutput; }
void Win32ShellTest::ResetShell() {
    ShellState& state = State();
    state.dialogAnswers.clear();
    state.dialogs.clear();
    state.debugOutput.clear();
    state.headlessText.reset();
    if (state.clipboardOpen) CloseClipboard();
}

struct Win32Drop {
    std::vector<std::string> paths;
};

namespace {
std::vector<HWND>& Acceptors() {
    static auto* windows = new std::vector<HWND>;
    return *windows;
}
}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    auto& windows = Acceptors();
    std::erase(windows, hwnd);
    if (accept && hwnd) windows.push_back(hwnd);
}

BOOL Win32_AcceptsFiles(HWND hwnd) {
    for (HWND w : Acceptors())
        if (w == hwnd) return IsWindow(hwnd);
    return FALSE;
}

UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size) {
    if (!drop) return 0;
    if (index == 0xFFFFFFFF) return UINT(drop->paths.size());
    if (index >= drop->paths.size()) return 0;
    const std::string& path = drop->paths[index];
    if (!buffer) return UINT(path.size());
    if (size == 0) return 0;
    UINT n = std::min(UINT(path.size()), size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = 0;
    return n;
}

void DragFinish(HDROP drop) { delete drop; }

bool Win32ShellTest::DropFiles(HWND hwnd, const std::vector<std::string>& paths) {
    if (!Win32_AcceptsFiles(hwnd)) return false;
    auto* drop = new Win32Drop{paths};
    if (PostMessageA(hwnd, WM_DROPFILES, WPARAM(drop), 0)) return true;
    delete drop;
    return false;
}
