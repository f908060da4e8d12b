// What tests (and the layer's own programs) may do to the window layer beyond the Win32 calls:
// choose the back end, inject input, drive the clock, read backing images and take screenshots.
#pragma once

#include "platform/win32/Win32.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Win32Test {

enum class BackendKind { Headless, Qt };

// Chooses the back end; only before the layer's first use. Without a choice the layer uses Qt when
// SUITE_WINDOWS is "qt", headless when it is "headless", and otherwise Qt when DISPLAY is set.
void UseBackend(BackendKind kind);
BackendKind CurrentBackend();

// Destroys every window of the thread, every class, timer and queued message, and clears the
// input state and the clock offset: each test starts from a clean layer.
void Reset();

// The headless screen's size (the Qt back end reports the real screen's).
void SetScreenSize(int width, int height);

// Input as a user would give it: the state that polling loops read changes, and the messages go
// to the window under the mouse (or the capture window) or to the focus window.
void MoveMouse(int screenX, int screenY);
void PressButton(int vkButton);      // VK_LBUTTON or VK_RBUTTON
void ReleaseButton(int vkButton);
void KeyDown(int vk);
void KeyUp(int vk);
void ClickAt(int screenX, int screenY);  // move, press and release the left button

// A scripted mouse for modal polling loops that pump no messages: each step stays in force for
// `polls` queries of the input state (GetCursorPos, GetAsyncKeyState, GetKeyState), then the next
// step applies as MoveMouse/PressButton/ReleaseButton would. While a step is in force each query
// also advances the clock by msPerPoll, so loops that wait on the tick counter see time pass.
struct InputStep {
    int x = 0, y = 0;
    bool left = false, right = false;
    int polls = 1;
    int msPerPoll = 0;
};
void ScriptInput(const std::vector<InputStep>& steps);
size_t ScriptStepsLeft();

// The layer's clock (milliseconds, monotonic since start) plus an offset that tests advance.
void AdvanceClock(uint32_t ms);
// While frozen the clock moves only by AdvanceClock and the scripted input's msPerPoll, so timing
// rules are tested independently of how fast the machine runs (Reset thaws it).
void FreezeClock(bool frozen);
uint32_t ClockMs();

// Dispatches every queued message and every pending paint; timers only when due. The number of
// messages dispatched.
int PumpUntilIdle();

// A client pixel of the window's backing image as 0xAARRGGBB; 0 outside.
uint32_t BackingPixel(HWND hwnd, int x, int y);
// The window and its shown children composed as the screen shows them, written as a PNG file.
bool Screenshot(HWND topLevel, const std::string& pngPath);

HCURSOR ShownCursor();
int CursorDisplayCount();

// Message boxes answer from this queue (IDOK when it is empty) and record their texts.
void QueueMessageBoxAnswer(int answer);
std::vector<std::string> MessageBoxTexts();
int BeepCount();

}  // namespace Win32Test

namespace Win32Test {
// Common dialogs and message boxes: by default (headless) they answer from the test queues; switched
// on, they are the layer's real modal windows, which a test drives through its driver. The driver is
// called whenever a modal loop has run out of queued messages, with the dialog being run; it answers
// false when it has nothing more to do, and the dialog is then cancelled.
void UseInteractiveDialogs(bool on);
bool InteractiveDialogs();
void SetDialogDriver(std::function<bool(HWND dialog)> driver);
// Types each byte as a WM_CHAR to the focus window (without key-down messages).
void TypeText(const std::string& macRoman);
}  // namespace Win32Test
