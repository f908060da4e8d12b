// The window layer's common file dialogs, dropped files and debugger output.
#include "platform/win32/Win32Shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <algorithm>
#include <string>

namespace {
struct ShellState {
    std::deque<std::string> dialogAnswers;
    std::vector<Win32ShellTest::FileDialogRecord> dialogs;
    std::vector<std::string> debugOutput;
};

ShellState& State() {
    static auto* state = new ShellState;   // kept for the program's life
    return *state;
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
