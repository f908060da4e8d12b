// The window layer's dropped files and debugger output.
#include "platform/win32/Win32Shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <algorithm>
#include <string>

void Win32_ResetFileDialogQueue();

namespace {
struct ShellState {
    std::vector<std::string> debugOutput;
};

ShellState& State() {
    static auto* state = new ShellState;   // kept for the program's life
    return *state;
}

}  // namespace


void OutputDebugStringA(const char* text) {
    if (!text) return;
    State().debugOutput.emplace_back(text);
    if (std::getenv("SUITE_DEBUG_OUTPUT")) std::fprintf(stderr, "%s\n", text);
}

std::vector<std::string> Win32ShellTest::DebugOutput() { return State().debugOutput; }
void Win32ShellTest::ResetShell() {
    ShellState& state = State();
    Win32_ResetFileDialogQueue();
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
