// The framework's platform services: ticks, mouse and keyboard state, cursors, sounds, folders,
// the screen and the running processes. Positions are client coordinates of the frame window.
#pragma once

#include "framework/app/FWColor.h"
#include "framework/util/FWRect.h"
#include "platform/win32/Win32.h"

#include <cstdint>

class FWString;

using FWCursor = HCURSOR;

// Modifier word bits.
inline constexpr uint16_t kFWSpaceKeyBit = 0x0002, kFWControlKeyBit = 0x0100, kFWShiftKeyBit = 0x0200,
                          kFWCapsLockBit = 0x0400, kFWAltKeyBit = 0x0800, kFWHelpKeyBit = 0x1000;

// Framework key codes (the platform's virtual-key codes).
inline constexpr uint16_t kFWKeyShift = 0x10, kFWKeyTab = 0x09, kFWKeySpace = 0x20, kFWKeyCapsLock = 0x14,
                          kFWKeyAlt = 0x12, kFWKeyHelp = 0x70, kFWKeyControl = 0x11, kFWKeyReturn = 0x0D,
                          kFWKeyEnter = 0x0D, kFWKeyBackspace = 0x08, kFWKeyDelete = 0x2E, kFWKeyEscape = 0x1B,
                          kFWKeyUp = 0x26, kFWKeyDown = 0x28, kFWKeyLeft = 0x25, kFWKeyRight = 0x27;

// Time, in ticks of 1/60 s since the program started, from the monotonic clock.
int32_t FW_TickCount();
void FW_Delay(int32_t ticks);                 // sleeps ticks x 16.667 ms
int32_t FW_GetDoubleClickTicks();
int32_t FW_GetCaretBlinkTicks();

// Mouse.
void FW_GetMouse(FWPoint& point);
void FW_SetMousePosition(FWPoint point);
bool FW_AnyButtonDown();                      // down now, or pressed since the previous query
bool FW_IsButtonDown();
bool FW_InputPending();                       // always false

// Keyboard.
bool FW_GetKeyState(uint16_t keyCode);        // the help key also while the right button is down
bool FW_IsEscapeDown();
uint16_t FW_GetModifiers();
int32_t FW_KeyCharacter(int32_t keyCode);     // unshifted, low 8 bits; 0 without a character
int32_t FW_KeyCodeForChar(char c);            // -1 when no listed key types it

// Cursors.
void FW_SetStandardCursor(int32_t kind);      // 0 arrow, 1 wait, 2 text beam; others do nothing
FWCursor FW_SetCursor(FWCursor cursor);       // the previous one; null does nothing
FWCursor FW_CopyCursor(FWCursor cursor);
void FW_DisposeCursor(FWCursor cursor);       // null is ignored
void FW_HideCursor();
void FW_ShowCursor();

// Sounds and colours.
void FW_Beep();
void FW_WarningBeep();
void FW_GetSystemTextColor(FWColor32& colour);  // alpha 0

// Folders (at most 255 characters; empty when the system cannot tell).
void FW_GetTempFolder(FWString& path);
// The folder of per-user settings (on this platform the user's configuration folder).
void FW_GetWindowsFolder(FWString& path);

// Screen: one device, the frame window's client area.
FWScreenDevice* FW_GetScreenDevices();
void FW_GetFrameClientRect(FWRect& rect);

// Installs these services where the framework's utilities look for them (key table and key
// state, standard cursors, the screen-device list); the application's start-up calls it.
void FW_InstallPlatformServices();

// Processes. The visitor answers non-zero to go on, 0 to stop.
using FWProcessVisitor = int32_t (*)(uint32_t processId, uint16_t task, const char* path, void* userData);
bool FW_EnumProcesses(FWProcessVisitor visitor, void* userData);
// True when a process of the current user runs an executable whose file name, without folder and
// extension, equals the name exactly.
bool FW_IsProgramRunning(const FWString& name);
