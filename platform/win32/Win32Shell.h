// The window layer's menus, common file dialogs, dropped files, message-box answers and debugger output:
// the Win32 calls the application core makes beyond windows, messages and GDI.
#pragma once

#include "platform/win32/Win32.h"

#include <string>
#include <vector>

// ---- message boxes --------------------------------------------------------------------------------
inline constexpr UINT MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4;
inline constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;

// ---- menus ----------------------------------------------------------------------------------------
// A menu is a list of entries: command items, separators and popup entries that hold a submenu.
inline constexpr UINT MF_STRING = 0x0, MF_ENABLED = 0x0, MF_UNCHECKED = 0x0, MF_GRAYED = 0x1,
    MF_DISABLED = 0x2, MF_CHECKED = 0x8, MF_POPUP = 0x10, MF_BYCOMMAND = 0x0, MF_BYPOSITION = 0x400,
    MF_SEPARATOR = 0x800;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);                      // with every submenu it holds
// idOrPopup: the command id, or for MF_POPUP the submenu handle cast to UINT_PTR.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, const char* text);
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);   // the previous state, 0xFFFFFFFF when missing
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL ModifyMenuA(HMENU menu, UINT item, UINT flags, UINT_PTR idOrPopup, const char* text);
int GetMenuItemCount(HMENU menu);                  // -1 for a bad handle
int GetMenuStringA(HMENU menu, UINT item, char* buffer, int size, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);      // MF_ bits; 0xFFFFFFFF when missing
HMENU GetSubMenu(HMENU menu, int position);
UINT GetMenuItemID(HMENU menu, int position);      // 0xFFFFFFFF for popups and missing entries
BOOL IsMenu(HMENU menu);
BOOL SetMenu(HWND hwnd, HMENU menu);               // the window's menu bar
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);

// ---- common file dialogs --------------------------------------------------------------------------
using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    const char* lpstrFilter;       // pairs of texts ending in zero bytes, the list in a second zero
    char* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    char* lpstrFile;               // in: initial name; out: the chosen path
    DWORD nMaxFile;
    char* lpstrFileTitle;
    DWORD nMaxFileTitle;
    const char* lpstrInitialDir;
    const char* lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    const char* lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    const char* lpTemplateName;
};
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4, OFN_ENABLEHOOK = 0x20,
    OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000, OFN_EXPLORER = 0x80000;

// FALSE on cancel. The dialogs answer from the test queue below; with nothing queued they cancel.
BOOL GetOpenFileNameA(OPENFILENAMEA* request);
BOOL GetSaveFileNameA(OPENFILENAMEA* request);

// ---- debugger output ------------------------------------------------------------------------------
void OutputDebugStringA(const char* text);

namespace Win32ShellTest {
// The next file dialog chooses this path; an empty text cancels it.
void QueueFileDialogAnswer(const std::string& path);
struct FileDialogRecord {
    bool save;
    std::string title;             // empty when none
    std::vector<std::string> filter;   // the zero-separated texts of the filter, in order
    std::string defaultExtension;  // empty when none
    DWORD flags;
};
std::vector<FileDialogRecord> FileDialogs();
std::vector<std::string> DebugOutput();
void ResetShell();                 // forgets queued answers and records
}  // namespace Win32ShellTest

// ---- dropped files --------------------------------------------------------------------------------
// WM_DROPFILES carries an HDROP in wParam; DragFinish frees it.
struct Win32Drop;
using HDROP = Win32Drop*;
void DragAcceptFiles(HWND hwnd, BOOL accept);
BOOL Win32_AcceptsFiles(HWND hwnd);
// index 0xFFFFFFFF: the number of files; a null buffer: the length of that file's path.
UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size);
void DragFinish(HDROP drop);

namespace Win32ShellTest {
// Posts WM_DROPFILES with the paths to the window, as the desktop does when files are dropped on it.
bool DropFiles(HWND hwnd, const std::vector<std::string>& paths);
}  // namespace Win32ShellTest
