// The dialog manager's inner calls, shared by the controls, the message boxes and the common dialogs.
#pragma once

#include "platform/win32/Win32Controls.h"
#include "platform/win32/internal/Layer.h"

#include <functional>
#include <string>

using Win32DialogProc = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;

// The window procedure of the dialog class: the dialog procedure first, then the defaults.
LRESULT Win32_DialogProcOfLayer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A dialog from an in-memory template, with a procedure of any kind.
HWND Win32_CreateDialog(const void* dialogTemplate, HWND parent, Win32DialogProc proc, LPARAM initParam);
// A dialog window without a template, for the layer's own dialogs (message boxes, choosers): a child
// of the owner's top-level window (a top-level window without an owner), hidden, with a title strip
// of kWin32CaptionHeight pixels at the top of its client area when it has a caption.
inline constexpr int kWin32CaptionHeight = 20;
HWND Win32_CreatePlainDialog(HWND owner, const std::string& caption, int width, int height, Win32DialogProc proc);
// Places the dialog over the middle of its owner's top-level window (the screen without one).
void Win32_CentreDialog(HWND dialog);
// Shows the dialog, gives the focus to its first tab stop, runs it modally until EndDialog and
// destroys it. The result EndDialog gave (IDCANCEL when it was closed otherwise).
INT_PTR Win32_RunDialog(HWND dialog);
// A child control of a dialog, in the interface font.
HWND Win32_AddControl(HWND dialog, const char* className, const char* text, DWORD style, int x, int y, int width,
                      int height, int id);
