// The framework's platform services on the window layer and Linux.
#include "framework/app/FWPlatform.h"

#include "platform/ipc/Processes.h"

#include "framework/app/FWWin32Globals.h"
#include "framework/util/FWPlatformServices.h"
#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// One tick in milliseconds: a single-precision constant when converting milliseconds to ticks, and
// 16.667 when converting ticks into a wait.
constexpr float kMsPerTick = 16.666666f;
constexpr double kMsPerTickWait = 16.667;

int32_t MsToTicks(uint32_t ms) { return int32_t(double(ms) / double(kMsPerTick)); }

HWND Frame() { return FW_GetWin32Globals().GetFrameWindow(); }

void SetPath(FWString& path, const std::string& text) {
    path.Set(text.size() > 255 ? "" : text.c_str());
}

int32_t gKeyTable[256];
bool gKeyTableBuilt = false;

void BuildKeyTable() {
    for (int32_t& entry : gKeyTable) entry = -1;
    for (int32_t key = 0x41; key <= 0x5A; ++key) {
        int c = FW_KeyCharacter(key);
        gKeyTable[std::tolower(c) & 0xFF] = key;
        gKeyTable[std::toupper(c) & 0xFF] = key;
    }
    // Keypad digits only: typed digits map to the keypad codes.
    static const int32_t keypad[] = {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x60};
    for (int32_t key : keypad) gKeyTable[FW_KeyCharacter(key) & 0xFF] = key;
    static const int32_t others[] = {0x20, 0x0D, 0x0D, 0x08, 0x2E, 0x1B, 0x26, 0x28, 0x25, 0x27};
    for (int32_t key : others) gKeyTable[FW_KeyCharacter(key) & 0xFF] = key;
    gKeyTableBuilt = true;
}

}  // namespace

int32_t FW_TickCount() { return MsToTicks(GetTickCount()); }

void FW_Delay(int32_t ticks) {
    if (ticks <= 0) return;
    Sleep(DWORD(double(ticks) * kMsPerTickWait));
}

int32_t FW_GetDoubleClickTicks() { return MsToTicks(GetDoubleClickTime()); }
int32_t FW_GetCaretBlinkTicks() { return MsToTicks(GetCaretBlinkTime()); }

void FW_GetMouse(FWPoint& point) {
    POINT p;
    GetCursorPos(&p);
    if (HWND frame = Frame()) ScreenToClient(frame, &p);
    point.h = int16_t(p.x);
    point.v = int16_t(p.y);
}

void FW_SetMousePosition(FWPoint point) {
    POINT p{point.h, point.v};
    if (HWND frame = Frame()) ClientToScreen(frame, &p);
    SetCursorPos(p.x, p.y);
}

bool FW_AnyButtonDown() { return GetAsyncKeyState(VK_LBUTTON) != 0 || GetAsyncKeyState(VK_RBUTTON) != 0; }
bool FW_IsButtonDown() { return FW_AnyButtonDown(); }
bool FW_InputPending() { return false; }

bool FW_GetKeyState(uint16_t keyCode) {
    if (GetAsyncKeyState(keyCode) < 0) return true;
    return keyCode == kFWKeyHelp && GetAsyncKeyState(VK_RBUTTON) < 0;
}

bool FW_IsEscapeDown() { return FW_GetKeyState(kFWKeyEscape); }

uint16_t FW_GetModifiers() {
    struct { int key; uint16_t bit; } const keys[] = {
        {VK_SPACE, kFWSpaceKeyBit}, {VK_CONTROL, kFWControlKeyBit}, {VK_SHIFT, kFWShiftKeyBit},
        {VK_CAPITAL, kFWCapsLockBit}, {VK_MENU, kFWAltKeyBit}, {kFWKeyHelp, kFWHelpKeyBit},
    };
    uint16_t word = 0;
    for (const auto& k : keys)
        if (GetAsyncKeyState(k.key) != 0) word |= k.bit;
    return word;
}

int32_t FW_KeyCharacter(int32_t keyCode) { return int32_t(MapVirtualKeyA(UINT(keyCode), MAPVK_VK_TO_CHAR) & 0xFF); }

int32_t FW_KeyCodeForChar(char c) {
    if (!gKeyTableBuilt) BuildKeyTable();
    return gKeyTable[static_cast<unsigned char>(c)];
}

void FW_SetStandardCursor(int32_t kind) {
    static HCURSOR cursors[3] = {};
    static const char* const names[3] = {IDC_ARROW, IDC_WAIT, IDC_IBEAM};
    if (kind < 0 || kind > 2) return;
    if (!cursors[kind]) cursors[kind] = LoadCursorA(nullptr, names[kind]);
    FW_SetCursor(cursors[kind]);
}

FWCursor FW_SetCursor(FWCursor cursor) {
    if (!cursor) return nullptr;
    return SetCursor(cursor);
}

FWCursor FW_CopyCursor(FWCursor cursor) { return CopyCursor(cursor); }

void FW_DisposeCursor(FWCursor cursor) {
    if (cursor) DestroyCursor(cursor);
}

void FW_HideCursor() { ShowCursor(FALSE); }
void FW_ShowCursor() { ShowCursor(TRUE); }

void FW_Beep() { MessageBeep(MB_OK); }
void FW_WarningBeep() { MessageBeep(MB_ICONWARNING); }

void FW_GetSystemTextColor(FWColor32& colour) {
    COLORREF c = GetSysColor(COLOR_WINDOWTEXT);
    colour = FWColor32{GetBValue(c), GetGValue(c), GetRValue(c), 0};
}

void FW_GetTempFolder(FWString& path) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    if (folder.back() != '/') folder += '/';
    SetPath(path, folder);
}

void FW_GetWindowsFolder(FWString& path) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && *config) folder = config;
    else if (const char* home = std::getenv("HOME"); home && *home) folder = std::string(home) + "/.config";
    SetPath(path, folder);
}

FWScreenDevice* FW_GetScreenDevices() {
    static FWScreenDevice device;
    FWRect client;
    FW_GetFrameClientRect(client);
    device.next = nullptr;
    device.first = client;
    device.bounds = client;
    HDC info = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    device.depth = int16_t(GetDeviceCaps(info, BITSPIXEL));
    DeleteDC(info);
    device.main = 1;
    return &device;
}

void FW_GetFrameClientRect(FWRect& rect) {
    RECT r{0, 0, 0, 0};
    if (HWND frame = Frame()) GetClientRect(frame, &r);
    else r = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    rect = FWRect(int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom));
}

bool FW_EnumProcesses(FWProcessVisitor visitor, void* userData) {
    if (!visitor) return false;
    DIR* proc = opendir("/proc");
    if (!proc) return false;
    while (dirent* entry = readdir(proc)) {
        const char* name = entry->d_name;
        if (!*name || std::strspn(name, "0123456789") != std::strlen(name)) continue;
        // A process that cannot be read (another user's, or gone) still counts, with an empty path.
        char path[4096] = {};
        std::string link = std::string("/proc/") + name + "/exe";
        ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
        path[n > 0 ? n : 0] = 0;
        if (visitor(uint32_t(std::strtoul(name, nullptr, 10)), 0, path, userData) == 0) break;
    }
    closedir(proc);
    return true;
}

bool FW_IsProgramRunning(const FWString& name) {
    // One scan serves every caller: the current user's live processes, zombies skipped.
    return ipc::IsProgramRunning(std::string(name.GetText(), name.GetLength()));
}

void FW_InstallPlatformServices() {
    static const FWKeyServices keys{
        [](int8_t c) { return int16_t(FW_KeyCodeForChar(char(c))); },
        [](int32_t key) { return int16_t(GetAsyncKeyState(key)); },
    };
    FW_SetKeyServices(&keys);
    FW_SetCursorFunction([](int16_t kind) { FW_SetStandardCursor(kind); });
    FWU_SetScreenDeviceSource(FW_GetScreenDevices);
}
