// The common file dialogs and the folder browser: modal windows of the layer built on its standard
// controls, with the hook, template and notice protocol, or answers from the test queue.
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32Controls.h"
#include "platform/win32/internal/Dialogs.h"
#include "platform/win32/internal/Layer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fnmatch.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct ITEMIDLIST {
    char path[1];   // allocated to hold the whole path
};

namespace {

constexpr int kUp = 0x4A0;
constexpr int kWidth = 460;
constexpr int kStandardHeight = 300;

DWORD gExtendedError = 0;

struct QueueState {
    std::deque<std::string> answers;
    std::vector<Win32ShellTest::FileDialogRecord> dialogs;
};

QueueState& Queue() {
    static auto* state = new QueueState;   // kept for the program's life
    return *state;
}

bool IsDirectory(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string Clean(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string ParentOf(const std::string& folder) {
    size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return folder.substr(0, slash);
}

std::string CurrentFolder() {
    std::error_code error;
    auto path = std::filesystem::current_path(error);
    return error ? std::string("/") : path.string();
}

LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer) {
    char* out = reinterpret_cast<char*>(buffer);
    if (out && size > 0) {
        size_t n = std::min(text.size(), size_t(size) - 1);
        std::memcpy(out, text.data(), n);
        out[n] = 0;
    }
    return LRESULT(text.size() + 1);
}

// Names typed into the name field: one name, or a list of quoted names.
bool SplitNames(const std::string& text, std::vector<std::string>& names) {
    names.clear();
    if (text.empty() || text[0] != '"') {
        names.push_back(text);
        return true;
    }
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        if (text[at] != '"') return false;
        size_t close = text.find('"', at + 1);
        if (close == std::string::npos) return false;
        if (close > at + 1) names.push_back(text.substr(at + 1, close - at - 1));
        at = close + 1;
    }
    return !names.empty();
}

struct Chooser {
    OPENFILENAMEA* request = nullptr;   // the file choosers
    BROWSEINFOA* browse = nullptr;      // the folder browser
    bool save = false;
    std::string folder;
    std::vector<std::vector<std::string>> filters;   // patterns of each filter line
    int filter = 0;
    HWND window = nullptr, hook = nullptr;
    bool ok = false;
    std::string chosenFolder;
    bool started = false;
};

HWND NameField(Chooser& c) { return GetDlgItem(c.window, edt1); }

std::string FieldText(HWND field) {
    if (!field) return "";
    std::string text(size_t(SendMessageA(field, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
    SendMessageA(field, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

LRESULT NotifyHook(Chooser& c, UINT code) {
    if (!c.hook || !Win32_IsLive(c.hook)) return 0;
    OFNOTIFYA notice{{c.window, 0, code}, c.request, nullptr};
    return SendMessageA(c.hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
}

bool Matches(const Chooser& c, const std::string& name) {
    if (c.filters.empty()) return true;
    for (const std::string& pattern : c.filters[size_t(c.filter)]) {
        if (pattern == "*.*" || pattern == "*") return true;
        if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    }
    return false;
}

void FillList(Chooser& c) {
    HWND list = GetDlgItem(c.window, lst1);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> folders, files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(c.folder, error)) {
        std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code kindError;
        if (entry.is_directory(kindError)) folders.push_back(name);
        else if (!c.browse && Matches(c, name)) files.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    for (const std::string& name : folders) {
        LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((name + "/").c_str()));
        SendMessageA(list, LB_SETITEMDATA, WPARAM(at), 1);
    }
    for (const std::string& name : files) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

void Navigate(Chooser& c, const std::string& folder) {
    std::string target = Clean(folder);
    if (!IsDirectory(target)) return;
    bool changed = target != c.folder;
    c.folder = target;
    SetDlgItemTextA(c.window, stc4, c.folder.c_str());
    FillList(c);
    if (c.started && changed && !c.browse) NotifyHook(c, CDN_FOLDERCHANGE);
}

std::string ListText(HWND list, int index) {
    std::string text(size_t(std::max<LRESULT>(0, SendMessageA(list, LB_GETTEXTLEN, WPARAM(index), 0))) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::vector<int> SelectedRows(HWND list) {
    std::vector<int> rows;
    LRESULT count = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
    if (count == LB_ERR) {
        LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
        if (row != LB_ERR) rows.push_back(int(row));
        return rows;
    }
    rows.resize(size_t(count));
    SendMessageA(list, LB_GETSELITEMS, WPARAM(count), reinterpret_cast<LPARAM>(rows.data()));
    return rows;
}

void ListSelectionChanged(Chooser& c) {
    HWND list = GetDlgItem(c.window, lst1);
    std::vector<std::string> names;
    for (int row : SelectedRows(list))
        if (SendMessageA(list, LB_GETITEMDATA, WPARAM(row), 0) == 0) names.push_back(ListText(list, row));
    if (!c.browse && !names.empty()) {
        std::string text;
        if (names.size() == 1) {
            text = names[0];
        } else {
            for (const std::string& name : names) text += (text.empty() ? "\"" : " \"") + name + "\"";
        }
        SetWindowTextA(NameField(c), text.c_str());
    }
    if (!c.browse) NotifyHook(c, CDN_SELCHANGE);
}

void Refuse(Chooser& c, const std::string& text) {
    const char* title = c.request && c.request->lpstrTitle ? c.request->lpstrTitle : (c.save ? "Save As" : "Open");
    MessageBoxA(c.window, text.c_str(), title, MB_OK | MB_ICONWARNING);
}

void WriteResult(Chooser& c, const std::vector<std::string>& paths) {
    OPENFILENAMEA& r = *c.request;
    std::string block;
    if (paths.size() > 1) {
        block = c.folder;
        block.push_back('\0');
        for (const std::string& path : paths) {
            block += path.substr(path.rfind('/') + 1);
            block.push_back('\0');
        }
        r.nFileOffset = WORD(c.folder.size() + 1);
        r.nFileExtension = 0;
    } else {
        block = paths[0];
        size_t slash = block.rfind('/');
        size_t dot = block.rfind('.');
        r.nFileOffset = WORD(slash + 1);
        r.nFileExtension = WORD(dot != std::string::npos && dot > slash ? dot + 1 : 0);
    }
    block.push_back('\0');
    if (block.size() > r.nMaxFile) {
        gExtendedError = FNERR_BUFFERTOOSMALL;
        if (r.nMaxFile >= 2) {   // the size the names need, as the first two bytes
            r.lpstrFile[0] = char(block.size() & 0xFF);
            r.lpstrFile[1] = char((block.size() >> 8) & 0xFF);
        }
        c.ok = false;
        EndDialog(c.window, IDCANCEL);
        return;
    }
    std::memcpy(r.lpstrFile, block.data(), block.size());
    if (r.lpstrFileTitle && r.nMaxFileTitle > 0) {
        std::string title = paths[0].substr(paths[0].rfind('/') + 1);
        CopyText(title, r.nMaxFileTitle, reinterpret_cast<LPARAM>(r.lpstrFileTitle));
    }
    c.ok = true;
    EndDialog(c.window, IDOK);
}

void Confirm(Chooser& c) {
    HWND list = GetDlgItem(c.window, lst1);
    if (c.browse) {
        std::string chosen = c.folder;
        std::vector<int> rows = SelectedRows(list);
        if (!rows.empty() && SendMessageA(list, LB_GETITEMDATA, WPARAM(rows[0]), 0) == 1)
            chosen = Join(c.folder, Clean(ListText(list, rows[0])));
        c.chosenFolder = Clean(chosen);
        c.ok = true;
        EndDialog(c.window, IDOK);
        return;
    }
    std::string text = FieldText(NameField(c));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) {
        std::vector<int> rows = SelectedRows(list);
        if (rows.size() == 1 && SendMessageA(list, LB_GETITEMDATA, WPARAM(rows[0]), 0) == 1)
            Navigate(c, Join(c.folder, Clean(ListText(list, rows[0]))));
        return;
    }
    std::vector<std::string> names;
    bool multiple = (c.request->Flags & OFN_ALLOWMULTISELECT) != 0;
    if (!SplitNames(text, names) || (names.size() > 1 && (!multiple || c.save))) {
        Refuse(c, text + "\nThe file name is not valid.");
        return;
    }
    if (names.size() == 1 && IsDirectory(Join(c.folder, names[0]))) {
        Navigate(c, Join(c.folder, names[0]));
        SetWindowTextA(NameField(c), "");
        return;
    }
    std::string extension = c.request->lpstrDefExt ? c.request->lpstrDefExt : "";
    std::vector<std::string> paths;
    for (std::string name : names) {
        std::string path = Join(c.folder, name);
        std::string last = path.substr(path.rfind('/') + 1);
        if (!extension.empty() && last.find('.') == std::string::npos && (c.save || !IsFile(path))) path += "." + extension;
        if ((c.request->Flags & OFN_FILEMUSTEXIST) && !IsFile(path)) {
            Refuse(c, name + "\nFile not found.\nCheck the file name and try again.");
            return;
        }
        if ((c.request->Flags & OFN_PATHMUSTEXIST) && !IsDirectory(ParentOf(path))) {
            Refuse(c, name + "\nThe folder does not exist.\nCheck the path and try again.");
            return;
        }
        if (c.save && (c.request->Flags & OFN_OVERWRITEPROMPT) && IsFile(path)) {
            const char* title = c.request->lpstrTitle ? c.request->lpstrTitle : "Save As";
            if (MessageBoxA(c.window, (name + " already exists.\nDo you want to replace it?").c_str(), title,
                            MB_YESNO | MB_ICONWARNING) != IDYES)
                return;
        }
        paths.push_back(path);
    }
    if (NotifyHook(c, CDN_FILEOK) != 0) return;   // the hook keeps the chooser open
    WriteResult(c, paths);
}

INT_PTR ChooserProc(Chooser& c, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto answer = [&](LRESULT value) {
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, value);
        return INT_PTR(TRUE);
    };
    if (c.browse && message == BFFM_SETSELECTIONA) {
        if (wParam && lParam) Navigate(c, reinterpret_cast<const char*>(lParam));
        return answer(TRUE);
    }
    if (!c.browse) {
        if (message == CDM_GETSPEC) return answer(CopyText(FieldText(NameField(c)), wParam, lParam));
        if (message == CDM_GETFOLDERPATH) return answer(CopyText(c.folder, wParam, lParam));
        if (message == CDM_GETFILEPATH) return answer(CopyText(Join(c.folder, FieldText(NameField(c))), wParam, lParam));
    }
    if (message != WM_COMMAND) return FALSE;
    int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
        case IDOK: Confirm(c); return TRUE;
        case IDCANCEL: EndDialog(hwnd, IDCANCEL); return TRUE;
        case kUp: Navigate(c, ParentOf(c.folder)); return TRUE;
        case lst1:
            if (code == LBN_SELCHANGE) ListSelectionChanged(c);
            if (code == LBN_DBLCLK) {
                HWND list = GetDlgItem(hwnd, lst1);
                std::vector<int> rows = SelectedRows(list);
                if (rows.size() == 1 && SendMessageA(list, LB_GETITEMDATA, WPARAM(rows[0]), 0) == 1) {
                    Navigate(c, Join(c.folder, Clean(ListText(list, rows[0]))));
                    if (!c.browse) SetWindowTextA(NameField(c), "");
                } else if (!c.browse) {
                    Confirm(c);
                }
            }
            return TRUE;
        case cmb1:
            if (code == CBN_SELCHANGE) {
                c.filter = std::max(0, int(SendDlgItemMessageA(hwnd, cmb1, CB_GETCURSEL, 0, 0)));
                FillList(c);
                NotifyHook(c, CDN_TYPECHANGE);
            }
            return TRUE;
        default: return FALSE;
    }
}

// The chooser window and its standard controls; the hook's child dialog below them.
HWND BuildChooser(Chooser& c, HWND owner, const std::string& title, const char* okLabel, bool withFileControls) {
    HWND w = Win32_CreatePlainDialog(owner, title, kWidth, kStandardHeight,
                                     [&c](HWND h, UINT m, WPARAM wp, LPARAM lp) { return ChooserProc(c, h, m, wp, lp); });
    if (!w) return nullptr;
    c.window = w;
    int top = kWin32CaptionHeight + 8;
    Win32_AddControl(w, WC_STATIC, c.browse ? "Folder:" : "Look in:", SS_LEFT, 10, top + 3, 70, 16, -1);
    Win32_AddControl(w, WC_STATIC, "", SS_LEFT, 80, top + 3, kWidth - 140, 16, stc4);
    Win32_AddControl(w, WC_BUTTON, "Up", BS_PUSHBUTTON | WS_TABSTOP, kWidth - 52, top, 42, 22, kUp);
    DWORD listStyle = LBS_NOTIFY | WS_TABSTOP | WS_BORDER;
    if (c.request && (c.request->Flags & OFN_ALLOWMULTISELECT)) listStyle |= LBS_EXTENDEDSEL;
    int listTop = top + 30;
    int listHeight = withFileControls ? 160 : 200;
    Win32_AddControl(w, WC_LISTBOX, "", listStyle, 10, listTop, kWidth - 20, listHeight, lst1);
    int row = listTop + listHeight + 10;
    if (withFileControls) {
        Win32_AddControl(w, WC_STATIC, "File name:", SS_LEFT, 10, row + 3, 80, 16, stc3);
        Win32_AddControl(w, WC_EDIT, "", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 95, row, kWidth - 200, 22, edt1);
        Win32_AddControl(w, WC_STATIC, "Files of type:", SS_LEFT, 10, row + 33, 80, 16, stc2);
        Win32_AddControl(w, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP, 95, row + 30, kWidth - 200, 120, cmb1);
    }
    Win32_AddControl(w, WC_BUTTON, okLabel, BS_DEFPUSHBUTTON | WS_TABSTOP, kWidth - 95, row, 85, 23, IDOK);
    Win32_AddControl(w, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, kWidth - 95, row + 30, 85, 23, IDCANCEL);
    return w;
}

// A template without items: the child dialog a hook gets when the caller gives no template.
std::vector<uint8_t> EmptyChildTemplate() {
    std::vector<uint8_t> bytes(24, 0);
    DWORD style = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_3DLOOK;
    for (int i = 0; i < 4; ++i) bytes[size_t(i)] = uint8_t(style >> (8 * i));
    return bytes;
}

BOOL RunQueued(OPENFILENAMEA* request, bool save) {
    Win32ShellTest::FileDialogRecord record{save, request->lpstrTitle ? request->lpstrTitle : "", {},
                                            request->lpstrDefExt ? request->lpstrDefExt : "", request->Flags};
    if (const char* p = request->lpstrFilter)
        while (*p) {
            record.filter.emplace_back(p);
            p += std::strlen(p) + 1;
        }
    QueueState& state = Queue();
    state.dialogs.push_back(record);
    if (state.answers.empty()) return FALSE;
    std::string answer = state.answers.front();
    state.answers.pop_front();
    if (answer.empty()) return FALSE;
    if (answer.size() + 1 > request->nMaxFile) {
        gExtendedError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(request->lpstrFile, answer.c_str(), answer.size() + 1);
    size_t slash = answer.rfind('/');
    request->nFileOffset = WORD(slash == std::string::npos ? 0 : slash + 1);
    return TRUE;
}

BOOL RunFileChooser(OPENFILENAMEA* request, bool save) {
    gExtendedError = 0;
    if (!request || !request->lpstrFile || request->nMaxFile == 0) return FALSE;
    if (!Win32_DialogsInteractive()) return RunQueued(request, save);

    Chooser c;
    c.request = request;
    c.save = save;
    for (const char* p = request->lpstrFilter; p && *p;) {
        std::string description = p;
        p += description.size() + 1;
        std::string patterns = p;
        p += patterns.size() + 1;
        std::vector<std::string> list;
        size_t start = 0;
        while (start <= patterns.size()) {
            size_t end = patterns.find(';', start);
            if (end == std::string::npos) end = patterns.size();
            if (end > start) list.push_back(patterns.substr(start, end - start));
            start = end + 1;
        }
        c.filters.push_back(list);
        c.filters.back().insert(c.filters.back().begin(), description);   // the description rides first
    }
    std::string title = request->lpstrTitle && *request->lpstrTitle ? request->lpstrTitle : (save ? "Save As" : "Open");
    HWND w = BuildChooser(c, request->hwndOwner, title, save ? "Save" : "Open", true);
    if (!w) return FALSE;
    HWND types = GetDlgItem(w, cmb1);
    for (auto& filter : c.filters) {
        SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter.front().c_str()));
        filter.erase(filter.begin());
    }
    if (!c.filters.empty()) {
        c.filter = request->nFilterIndex >= 1 && request->nFilterIndex <= c.filters.size() ? int(request->nFilterIndex) - 1 : 0;
        SendMessageA(types, CB_SETCURSEL, WPARAM(c.filter), 0);
    }

    // The hook's child dialog: the caller's template, or an empty one, below the standard controls.
    if (((request->Flags & OFN_ENABLEHOOK) && request->lpfnHook) || (request->Flags & OFN_ENABLETEMPLATEHANDLE)) {
        std::vector<uint8_t> empty = EmptyChildTemplate();
        const void* bytes = (request->Flags & OFN_ENABLETEMPLATEHANDLE) && request->hInstance
                                ? static_cast<const void*>(request->hInstance)
                                : empty.data();
        LPOFNHOOKPROC hook = (request->Flags & OFN_ENABLEHOOK) ? request->lpfnHook : nullptr;
        Win32DialogProc proc;
        if (hook) proc = [hook](HWND h, UINT m, WPARAM wp, LPARAM lp) { return INT_PTR(hook(h, m, wp, lp)); };
        c.hook = Win32_CreateDialog(bytes, w, proc, reinterpret_cast<LPARAM>(request));
        if (c.hook) {
            SetWindowPos(c.hook, nullptr, 0, kStandardHeight, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            int width = std::max(kWidth, c.hook->rect.width());
            SetWindowPos(w, nullptr, 0, 0, width, kStandardHeight + c.hook->rect.height() + 6, SWP_NOMOVE | SWP_NOZORDER);
        }
    }

    std::string start = request->lpstrInitialDir && *request->lpstrInitialDir ? Clean(request->lpstrInitialDir) : "";
    std::string name = request->lpstrFile;
    if (size_t slash = name.rfind('/'); slash != std::string::npos) {
        if (start.empty()) start = slash == 0 ? "/" : name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    if (!IsDirectory(start)) start = CurrentFolder();
    Navigate(c, start);
    SetWindowTextA(NameField(c), name.c_str());
    Win32_CentreDialog(w);
    SetFocus(NameField(c));
    c.started = true;
    NotifyHook(c, CDN_INITDONE);
    NotifyHook(c, CDN_FOLDERCHANGE);
    Win32_RunDialog(w);
    return c.ok ? TRUE : FALSE;
}

class ShellMalloc final : public IMalloc {
public:
    void* Alloc(size_t bytes) override { return std::malloc(bytes); }
    void Free(void* block) override { std::free(block); }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

LPITEMIDLIST MakeItem(const std::string& path) {
    auto* item = static_cast<ITEMIDLIST*>(std::malloc(path.size() + 1));
    if (item) std::memcpy(item->path, path.c_str(), path.size() + 1);
    return item;
}

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* request) { return RunFileChooser(request, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* request) { return RunFileChooser(request, true); }
DWORD CommDlgExtendedError() { return gExtendedError; }

HRESULT SHGetMalloc(IMalloc** allocator) {
    static ShellMalloc shared;
    if (!allocator) return E_FAIL;
    *allocator = &shared;
    return S_OK;
}

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* request) {
    if (!request) return nullptr;
    if (!Win32_DialogsInteractive()) {
        QueueState& state = Queue();
        state.dialogs.push_back(Win32ShellTest::FileDialogRecord{false, request->lpszTitle ? request->lpszTitle : "", {}, "", 0});
        if (state.answers.empty()) return nullptr;
        std::string answer = state.answers.front();
        state.answers.pop_front();
        return answer.empty() ? nullptr : MakeItem(Clean(answer));
    }
    Chooser c;
    c.browse = request;
    HWND w = BuildChooser(c, request->hwndOwner, request->lpszTitle ? request->lpszTitle : "Browse for Folder", "OK", false);
    if (!w) return nullptr;
    Navigate(c, CurrentFolder());
    Win32_CentreDialog(w);
    SetFocus(GetDlgItem(w, lst1));
    c.started = true;
    if (request->lpfn) request->lpfn(w, BFFM_INITIALIZED, 0, request->lParam);
    Win32_RunDialog(w);
    if (!c.ok) return nullptr;
    if (request->pszDisplayName) CopyText(c.chosenFolder.substr(c.chosenFolder.rfind('/') + 1), 260,
                                          reinterpret_cast<LPARAM>(request->pszDisplayName));
    return MakeItem(c.chosenFolder);
}

BOOL SHGetPathFromIDListA(const ITEMIDLIST* item, char* path) {
    if (!item || !path) return FALSE;
    size_t length = std::strlen(item->path);
    if (length + 1 > 260) return FALSE;
    std::memcpy(path, item->path, length + 1);
    return TRUE;
}

void Win32ShellTest::QueueFileDialogAnswer(const std::string& path) { Queue().answers.push_back(path); }
std::vector<Win32ShellTest::FileDialogRecord> Win32ShellTest::FileDialogs() { return Queue().dialogs; }
void Win32_ResetFileDialogQueue() {
    Queue().answers.clear();
    Queue().dialogs.clear();
}
