// The window layer's standard controls (button, edit, static, drop-down list combo box, list box) and
// its dialog manager: dialogs made from in-memory templates, dialog procedures, modal runs. Every
// control is a window of the layer, drawn with its GDI and driven by its messages.
#pragma once

#include "platform/win32/Win32.h"

using INT_PTR = intptr_t;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

inline constexpr WPARAM MAKEWPARAM(int lo, int hi) { return WPARAM(DWORD(WORD(lo)) | (DWORD(WORD(hi)) << 16)); }

// ---- messages --------------------------------------------------------------------------------------
inline constexpr UINT WM_NOTIFY = 0x004E, WM_SETFONT = 0x0030, WM_GETFONT = 0x0031, WM_CLEAR = 0x0303;

// buttons
inline constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_CLICK = 0x00F5;
inline constexpr DWORD BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3,
    BS_RADIOBUTTON = 0x4, BS_GROUPBOX = 0x7, BS_AUTORADIOBUTTON = 0x9, BS_TYPEMASK = 0xF;
inline constexpr WPARAM BST_UNCHECKED = 0, BST_CHECKED = 1;
inline constexpr WORD BN_CLICKED = 0;

// edit fields
inline constexpr UINT EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_REPLACESEL = 0x00C2, EM_LIMITTEXT = 0x00C5;
inline constexpr DWORD ES_LEFT = 0x0, ES_AUTOHSCROLL = 0x80;
inline constexpr WORD EN_CHANGE = 0x0300;

// statics
inline constexpr DWORD SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_BITMAP = 0xE, SS_TYPEMASK = 0x1F;

// combo boxes (drop-down lists)
inline constexpr UINT CB_ADDSTRING = 0x0143, CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146,
    CB_GETCURSEL = 0x0147, CB_GETLBTEXT = 0x0148, CB_GETLBTEXTLEN = 0x0149, CB_INSERTSTRING = 0x014A,
    CB_RESETCONTENT = 0x014B, CB_SETCURSEL = 0x014E, CB_SHOWDROPDOWN = 0x014F, CB_GETITEMDATA = 0x0150,
    CB_SETITEMDATA = 0x0151, CB_GETDROPPEDSTATE = 0x0157;
inline constexpr DWORD CBS_DROPDOWN = 0x2, CBS_DROPDOWNLIST = 0x3;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr LRESULT CB_ERR = -1;

// list boxes
inline constexpr UINT LB_ADDSTRING = 0x0180, LB_INSERTSTRING = 0x0181, LB_DELETESTRING = 0x0182,
    LB_RESETCONTENT = 0x0184, LB_SETSEL = 0x0185, LB_SETCURSEL = 0x0186, LB_GETSEL = 0x0187,
    LB_GETCURSEL = 0x0188, LB_GETTEXT = 0x0189, LB_GETTEXTLEN = 0x018A, LB_GETCOUNT = 0x018B,
    LB_GETTOPINDEX = 0x018E, LB_GETSELCOUNT = 0x0190, LB_GETSELITEMS = 0x0191, LB_SETTOPINDEX = 0x0197,
    LB_GETITEMDATA = 0x0199, LB_SETITEMDATA = 0x019A, LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr DWORD LBS_NOTIFY = 0x1, LBS_MULTIPLESEL = 0x8, LBS_EXTENDEDSEL = 0x800;
inline constexpr WORD LBN_SELCHANGE = 1, LBN_DBLCLK = 2;
inline constexpr LRESULT LB_ERR = -1;

// dialogs
inline constexpr DWORD DS_3DLOOK = 0x4, DS_SETFONT = 0x40, DS_CONTROL = 0x400, WS_TABSTOP = 0x00010000,
    WS_GROUP = 0x00020000;
// Window words of a dialog window (the 64-bit offsets).
inline constexpr int DWLP_MSGRESULT = 0, DWLP_DLGPROC = 8, DWLP_USER = 16;

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

// Class names of the standard controls (compared ignoring case, as Win32 does).
inline constexpr const char* WC_BUTTON = "Button";
inline constexpr const char* WC_EDIT = "Edit";
inline constexpr const char* WC_STATIC = "Static";
inline constexpr const char* WC_COMBOBOX = "ComboBox";
inline constexpr const char* WC_LISTBOX = "ListBox";
inline constexpr const char* WC_DIALOG = "#32770";

// An in-memory template: a DLGTEMPLATE header and DLGITEMTEMPLATE items, little-endian, items on
// 4-byte boundaries; predefined item classes 0x80 button, 0x81 edit, 0x82 static, 0x83 list box,
// 0x85 combo box. A negative point size word is a pixel height.
HWND CreateDialogIndirectParamA(HINSTANCE instance, const void* dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM initParam);
// Runs the dialog modally (its owner's top-level window takes no input meanwhile) until EndDialog.
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size);
BOOL SetDlgItemTextA(HWND dialog, int id, const char* text);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// Dialog units of the dialog's font to pixels: x * average width / 4, y * character height / 8.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// The base units of a font as the dialog manager measures them: the average width of the 52 letters
// ((extent / 26 + 1) / 2) and the cell height.
void Win32_FontBaseUnits(HFONT font, int* averageWidth, int* height);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
