// The window layer's menus, common file dialogs, dropped files, message-box answers and debugger output:
// the Win32 calls the application core makes beyond windows, messages and GDI.
#pragma once

#include "platform/win32/Win32.h"
#include "platform/win32/Win32Controls.h"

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
    OFN_ENABLETEMPLATEHANDLE = 0x80, OFN_ALLOWMULTISELECT = 0x200, OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000, OFN_EXPLORER = 0x80000, OFN_ENABLESIZING = 0x800000;

// The chooser's notices to its hook (WM_NOTIFY to the hook's dialog, an OFNOTIFYA from the chooser
// window) and the questions a hook may ask the chooser window (the hook dialog's parent).
inline constexpr UINT CDN_INITDONE = UINT(-601), CDN_SELCHANGE = UINT(-602), CDN_FOLDERCHANGE = UINT(-603),
    CDN_SHAREVIOLATION = UINT(-604), CDN_HELP = UINT(-605), CDN_FILEOK = UINT(-606), CDN_TYPECHANGE = UINT(-607);
// wParam: the buffer's size, lParam: the buffer; the answer is the size the text needs with its 0.
inline constexpr UINT CDM_GETSPEC = WM_USER + 100, CDM_GETFILEPATH = WM_USER + 101, CDM_GETFOLDERPATH = WM_USER + 102;
struct OFNOTIFYA {
    NMHDR hdr;
    OPENFILENAMEA* lpOFN;
    char* pszFile;
};
// Item ids of the chooser window's own controls.
inline constexpr int stc2 = 0x441, stc3 = 0x442, stc4 = 0x443, lst1 = 0x460, cmb1 = 0x470, edt1 = 0x480;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// The layer's own modal choosers, inside the owner's top-level window, with the hook protocol, an
// in-memory template (OFN_ENABLETEMPLATEHANDLE: hInstance holds the template bytes) and multiple
// selection (the folder, then each name, each ended by a 0 byte, and one more 0). Names typed are
// taken in the folder the chooser shows; the process's current folder never changes. Without
// interactive dialogs (headless tests) they answer from the test queue below and cancel when it is
// empty. FALSE on cancel or failure; CommDlgExtendedError tells which failure.
BOOL GetOpenFileNameA(OPENFILENAMEA* request);
BOOL GetSaveFileNameA(OPENFILENAMEA* request);
DWORD CommDlgExtendedError();

// ---- the folder browser -------------------------------------------------------------------------
struct ITEMIDLIST;                 // a folder chosen in the browser
using LPITEMIDLIST = ITEMIDLIST*;
using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);
struct BROWSEINFOA {
    HWND hwndOwner;
    LPITEMIDLIST pidlRoot;
    char* pszDisplayName;
    const char* lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x1;
inline constexpr UINT BFFM_INITIALIZED = 1, BFFM_SELCHANGED = 2, BFFM_SETSELECTIONA = WM_USER + 102;
using HRESULT = int32_t;
using ULONG = uint32_t;
inline constexpr HRESULT S_OK = 0, E_FAIL = HRESULT(0x80004005u);
// The shell's allocator, which frees what the browser hands out.
struct IMalloc {
    virtual void* Alloc(size_t bytes) = 0;
    virtual void Free(void* block) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
protected:
    ~IMalloc() = default;
};
HRESULT SHGetMalloc(IMalloc** allocator);
// Null on cancel. The callback hears BFFM_INITIALIZED once the browser window exists; the window takes
// BFFM_SETSELECTIONA (wParam TRUE, lParam a path) to show a folder.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* request);
BOOL SHGetPathFromIDListA(const ITEMIDLIST* item, char* path);   // path: 260 bytes

// ---- registry (read side) -------------------------------------------------------------------------
// Values come from the layer's per-user settings file ($XDG_CONFIG_HOME/Talvern/registry.ini: lines
// such as [HKEY_CURRENT_USER\Key\Path], "Name"=dword:0000001f and "Name"="text"), over the layer's defaults
// (the desktop's "HideFileExt" is 0: extensions are shown).
struct Win32Key;
using HKEY = Win32Key*;
using REGSAM = DWORD;
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t(0x80000000));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t(0x80000001));
inline constexpr LONG ERROR_SUCCESS = 0, ERROR_FILE_NOT_FOUND = 2, ERROR_MORE_DATA = 234;
inline constexpr DWORD REG_SZ = 1, REG_DWORD = 4;
inline constexpr REGSAM KEY_READ = 0x20019, KEY_QUERY_VALUE = 0x1;
LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD options, REGSAM access, HKEY* key);
// A null data pointer asks for the size only.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegCloseKey(HKEY key);

// ---- the program, errors and text ---------------------------------------------------------------
DWORD GetModuleFileNameA(HINSTANCE module, char* buffer, DWORD size);   // the running program's path
DWORD GetLastError();
void SetLastError(DWORD code);
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x200, FORMAT_MESSAGE_FROM_SYSTEM = 0x1000;
// The system's text for an error code (errno values): the number of characters written.
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId, char* buffer, DWORD size,
                     void* arguments);
// The layer's ANSI code page is Mac Roman (10000); wide text is UTF-16.
inline constexpr UINT CP_ACP = 0, CP_MACCP = 2;
inline constexpr DWORD MB_PRECOMPOSED = 0x1;
UINT GetACP();
// length -1: up to and with the terminating 0. A null buffer or size 0 asks for the size. The number
// of UTF-16 units written (or needed); 0 when the buffer is too small.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, char16_t* wide, int size);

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
