// The open, save and folder choosers over the window layer's common dialogs: the hooks that follow the
// shown folder and the typed or selected names, bind the program's controls, keep saved paths within
// the platform's limit and centre the choosers over the frame window.
#include "framework/tarvik/fd/FD_Choosers.h"

#include "framework/app/FWWin32Globals.h"
#include "framework/tarvik/Env_Exception.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/fd/FD_DialogTemplate.h"
#include "platform/win32/Win32Shell.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Tarvik {

namespace {

// A name text that cannot be split into names.
class ParseSelectionException {};

struct FD_PickFileState {
    FD_ControlHandler* handler = nullptr;
    FD_DialogTemplate* dialogTemplate = nullptr;
    FS_Path folder;                    // empty until the chooser reports its folder
    std::vector<FS_Path> selection;    // as typed or selected, not yet joined to the folder
    HWND hookWindow = nullptr;
};

constexpr int kNameField = 1152;

HWND FrameWindow() { return FW_GetWin32Globals().GetFrameWindow(); }

std::string ChooserText(HWND chooser, FD_ChooserText which) {
    std::vector<char> buffer;
    FD_GetChooserText(chooser, buffer, which);
    return buffer.empty() ? std::string() : std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

FS_Path PathOf(const std::string& text) {
    FS_Path path;
    if (!text.empty()) FS_SetFromNativePath(path, text.c_str());
    return path;
}

std::vector<FS_Path> SplitSelection(const std::string& text) {
    if (text.empty() || text[0] != '"') return {PathOf(text)};
    std::vector<FS_Path> names;
    size_t open = 0;
    for (;;) {
        size_t close = text.find('"', open + 1);
        if (close == std::string::npos) throw ParseSelectionException();
        names.push_back(PathOf(text.substr(open + 1, close - open - 1)));
        // Names are separated by exactly one character; a single one may trail the last.
        if (close + 1 >= text.size() || close + 2 >= text.size()) break;
        if (text[close + 2] != '"') throw ParseSelectionException();
        open = close + 2;
    }
    return names;
}

// A typed name is taken in the folder the chooser shows (never in the process's current folder); a
// full path stands for itself.
FS_Path InFolder(const FS_Path& folder, const FS_Path& entry) {
    if (entry.GetNumNames() == 0) return entry;
    if (entry.GetName(0).GetLength() == 0 || folder.GetNumNames() == 0) return entry;
    FS_Path path = folder;
    for (uint32_t i = 0; i < entry.GetNumNames(); ++i) path.AppendName(entry.GetName(i));
    path.SetFileType(entry.GetFileType());
    return path;
}

std::vector<FS_Path> Resolved(const FD_PickFileState& state) {
    std::vector<FS_Path> out;
    for (const FS_Path& entry : state.selection) out.push_back(InFolder(state.folder, entry));
    return out;
}

void ReReadSelection(FD_PickFileState& state, HWND chooser) {
    try {
        std::string text = ChooserText(chooser, FD_ChooserText::FileName);
        std::vector<FS_Path> names;
        if (!text.empty()) names = SplitSelection(text);
        if (names.size() == state.selection.size() &&
            std::equal(names.begin(), names.end(), state.selection.begin(),
                       [](const FS_Path& a, const FS_Path& b) { return FS_Path::IsEqual(a, b); }))
            return;
        for (const FS_Path& name : names)
            if (!FS_FileExists(InFolder(state.folder, name))) {
                names.clear();
                break;
            }
        state.selection = names;
    } catch (const ParseSelectionException&) {
        state.selection.clear();
    } catch (const Env_ExceptionX&) {
        state.selection.clear();
    }
    if (state.handler) state.handler->SelectionChanged(Resolved(state));
}

// Whether the desktop shows file-name extensions: only when the value exists as a number and is 0.
bool ExtensionsShown() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    bool shown = false;
    if (RegQueryValueExA(key, "HideFileExt", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_DWORD &&
        size == sizeof(DWORD)) {
        DWORD value = 1;
        if (RegQueryValueExA(key, "HideFileExt", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
            type == REG_DWORD)
            shown = value == 0;
    }
    RegCloseKey(key);
    return shown;
}

FD_PickFileState* StateOfChooser(HWND chooser) {
    return reinterpret_cast<FD_PickFileState*>(GetWindowLongPtrA(chooser, GWLP_USERDATA));
}

LRESULT PickFieldProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    LRESULT result = CallWindowProcA(old, hwnd, message, wParam, lParam);
    if (!IsWindow(hwnd)) return result;
    if ((message == WM_KEYDOWN && wParam == WPARAM(VK_DELETE)) || message == WM_CHAR) {
        HWND chooser = GetParent(hwnd);
        if (FD_PickFileState* state = StateOfChooser(chooser); state && ExtensionsShown()) ReReadSelection(*state, chooser);
    }
    return result;
}

UINT_PTR PickHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        FD_PickFileState* state = StateOfChooser(GetParent(hook));
        if (state && state->handler)
            for (FD_Control* control : state->handler->GetControls()) control->GetPAC()->Detach();
        return 1;
    }
    if (message == WM_COMMAND) {
        WORD code = HIWORD(wParam);
        FD_PickFileState* state = StateOfChooser(GetParent(hook));
        if ((code != 0 && code != 1) || !state || !state->handler) return 0;
        for (FD_Control* control : state->handler->GetControls()) {
            if (control->GetPAC()->GetWindow() != reinterpret_cast<HWND>(lParam)) continue;
            if (control->GetPAC()->ReadValue()) state->handler->ControlChanged(control);
            break;
        }
        return 0;
    }
    if (message != WM_NOTIFY) return 0;
    auto* notice = reinterpret_cast<OFNOTIFYA*>(lParam);
    auto* state = reinterpret_cast<FD_PickFileState*>(notice->lpOFN->lCustData);
    HWND chooser = notice->hdr.hwndFrom;
    switch (notice->hdr.code) {
        case CDN_INITDONE: {
            state->hookWindow = hook;
            SetWindowLongPtrA(chooser, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
            HWND field = GetDlgItem(chooser, kNameField);
            LONG_PTR old = SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PickFieldProc));
            SetWindowLongPtrA(field, GWLP_USERDATA, old);
            if (state->handler && !state->handler->GetControls().empty()) {
                for (FD_Control* control : state->handler->GetControls()) {
                    FD_ControlPAC* pac = control->GetPAC();
                    pac->SetWindow(GetDlgItem(hook, pac->GetItemId()));
                    pac->Attach(nullptr);
                }
                if (state->dialogTemplate && state->dialogTemplate->GetPictureControl())
                    for (FD_Control* control : state->handler->GetControls())
                        if (control->GetPAC() == state->dialogTemplate->GetPictureControl()) {
                            state->handler->ControlChanged(control);
                            break;
                        }
            }
            FD_CenterOverFrame(chooser);
            return 0;
        }
        case CDN_SELCHANGE: ReReadSelection(*state, chooser); return 0;
        case CDN_FOLDERCHANGE: {
            FS_Path folder = PathOf(ChooserText(chooser, FD_ChooserText::FolderPath));
            if (!FS_Path::IsEqual(folder, state->folder)) {
                if (state->handler) state->handler->FolderChanged(folder);
                state->folder = folder;
            }
            return 0;
        }
        case CDN_FILEOK:
            if (state->selection.empty()) {
                SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);   // the chooser stays open
                return 1;
            }
            return 0;
        default: return 0;
    }
}

// Without the hook's record (a chooser that answered without showing itself), the names come from
// the platform's buffer: a path, or the folder followed by the names.
void ResultsFromBuffer(const OPENFILENAMEA& request, std::vector<FS_Path>& results) {
    const char* buffer = request.lpstrFile;
    if (request.nFileOffset > 0 && request.nFileOffset < request.nMaxFile && buffer[request.nFileOffset - 1] == 0) {
        std::string folder = buffer;
        for (const char* name = buffer + request.nFileOffset; *name; name += std::strlen(name) + 1)
            results.push_back(PathOf(folder + "/" + name));
        return;
    }
    if (*buffer) results.push_back(PathOf(buffer));
}

bool RunPick(const char* prompt, const FD_FileFilterList& filters, FD_ControlHandler* handler, const FS_Path& folder,
             bool multiple, std::vector<FS_Path>& results) {
    FD_PickFileState state;
    state.handler = handler;
    std::unique_ptr<FD_DialogTemplate> dialogTemplate;
    if (handler && !handler->GetControls().empty()) {
        FD_LayoutOrder order(handler->GetControls());
        FWRect area = handler->GetControls().front()->GetBounds();
        for (size_t i = 1; i < handler->GetControls().size(); ++i) {
            FWRect both;
            area.Union(handler->GetControls()[i]->GetBounds(), both);
            area = both;
        }
        dialogTemplate = std::make_unique<FD_DialogTemplate>(area);
        dialogTemplate->AddControls(order);
        state.dialogTemplate = dialogTemplate.get();
    }
    FWDynamicString start;
    if (folder.GetNumNames() > 0) FS_GetNativeDirectoryPath(folder, start);
    std::vector<char> filter = FD_BuildFilterString(filters);
    char name[260] = {};
    OPENFILENAMEA request{};
    request.lStructSize = 76;
    request.hwndOwner = FrameWindow();
    request.lpstrFilter = filters.empty() ? nullptr : filter.data();
    request.nFilterIndex = filters.empty() ? 0 : 1;
    request.lpstrFile = name;
    request.nMaxFile = sizeof name;
    request.lpstrInitialDir = folder.GetNumNames() > 0 ? start.GetText() : nullptr;
    request.lpstrTitle = prompt;
    request.lpfnHook = PickHook;
    request.lCustData = reinterpret_cast<LPARAM>(&state);
    request.Flags = 0x881020 | (multiple ? 0x200 : 0) | (dialogTemplate ? 0x80 : 0);
    if (dialogTemplate)
        request.hInstance = reinterpret_cast<HINSTANCE>(const_cast<uint8_t*>(dialogTemplate->GetBytes().data()));
    BOOL answered = GetOpenFileNameA(&request);
    if (!answered && CommDlgExtendedError() != FNERR_BUFFERTOOSMALL) return false;
    size_t before = results.size();
    if (state.hookWindow) {
        for (const FS_Path& path : Resolved(state)) results.push_back(path);
    } else if (answered) {
        ResultsFromBuffer(request, results);
    }
    return results.size() > before;
}

// ---- save chooser ----

// One save chooser is open at a time: the name field the user typed into, and whether the long-name
// message was shown in this run.
HWND gRememberedField = nullptr;
bool gFirstWarning = true;

int Excess(HWND chooser) {
    std::vector<char> folder, name;
    FD_GetChooserText(chooser, folder, FD_ChooserText::FolderPath);
    FD_GetChooserText(chooser, name, FD_ChooserText::FileName);
    return int(folder.size()) + int(name.size()) - 259;
}

void ShortenName(HWND chooser, int excess) {
    std::string name = ChooserText(chooser, FD_ChooserText::FileName);
    name.resize(name.size() - std::min(name.size(), size_t(excess)));
    HWND field = GetDlgItem(chooser, kNameField);
    SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageA(field, EM_SETSEL, WPARAM(name.size()), LPARAM(name.size()));
}

LRESULT SaveFieldProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    LRESULT result = CallWindowProcA(old, hwnd, message, wParam, lParam);
    if (!IsWindow(hwnd)) return result;
    if ((message == WM_KEYDOWN && wParam == WPARAM(VK_DELETE)) || message == WM_CHAR) {
        if (!gRememberedField) gRememberedField = hwnd;
        HWND chooser = GetParent(hwnd);
        int excess = Excess(chooser);
        if (excess > 0) {
            ShortenName(chooser, excess);
            if (gFirstWarning) {
                gFirstWarning = false;
                MessageBoxA(chooser, "The file name is too long!", "Error", MB_ICONWARNING);
            } else {
                MessageBeep(MB_ICONWARNING);
            }
        }
    }
    return result;
}

UINT_PTR SaveHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_NOTIFY) return 0;
    auto* notice = reinterpret_cast<OFNOTIFYA*>(lParam);
    HWND chooser = GetParent(hook);
    if (notice->hdr.code == CDN_INITDONE) {
        gRememberedField = nullptr;
        gFirstWarning = true;
        HWND field = GetDlgItem(chooser, kNameField);
        LONG_PTR old = SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SaveFieldProc));
        SetWindowLongPtrA(field, GWLP_USERDATA, old);
        FD_CenterOverFrame(chooser);
    } else if (notice->hdr.code == CDN_FOLDERCHANGE && gRememberedField) {
        int excess = Excess(chooser);
        if (excess > 0) {
            MessageBoxA(chooser, "The file path is too long, the file name will be truncated!", "Error", MB_ICONWARNING);
            ShortenName(chooser, excess);
        }
    }
    return 0;
}

int BrowseCallback(HWND browser, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED) {
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
        FD_CenterOverFrame(browser);
    }
    return 0;
}

}  // namespace

void FD_FileFilterList::AddFilter(const char* description, const uint32_t* types, int32_t count) {
    FD_FileFilter filter;
    filter.description = FWDynamicString(description);
    for (int32_t i = 0; i < count; ++i) filter.types.push_back(types[i]);
    push_back(filter);
}

std::vector<char> FD_BuildFilterString(const FD_FileFilterList& filters) {
    std::string text;
    for (const FD_FileFilter& filter : filters) {
        text.append(filter.description.GetText(), filter.description.GetLength());
        text.push_back('\0');
        std::string patterns;
        for (uint32_t type : filter.types) {
            std::string own;
            if (type == kFD_AllFiles) {
                own = "*.*";
            } else {
                std::vector<FWDynamicString> extensions;
                FS_GetExtensionsOfType(type, extensions);
                for (const FWDynamicString& extension : extensions)
                    own += (own.empty() ? "*." : ";*.") + std::string(extension.GetText(), extension.GetLength());
            }
            if (own.empty()) continue;   // a type without extensions adds no pattern
            patterns += (patterns.empty() ? "" : ";") + own;
        }
        // A filter none of whose types has an extension shows every file rather than ending the list.
        text += patterns.empty() ? "*.*" : patterns;
        text.push_back('\0');
    }
    text.push_back('\0');
    return std::vector<char>(text.begin(), text.end());
}

void FD_GetChooserText(HWND chooser, std::vector<char>& buffer, FD_ChooserText which) {
    buffer.assign(261, 0);
    LRESULT size = SendMessageA(chooser, UINT(which), WPARAM(buffer.size()), reinterpret_cast<LPARAM>(buffer.data()));
    if (size < 1) size = 0;
    buffer.resize(size_t(size));
    if (size >= 262)
        SendMessageA(chooser, UINT(which), WPARAM(buffer.size()), reinterpret_cast<LPARAM>(buffer.data()));
}

void FD_CenterOverFrame(HWND window) {
    HWND frame = FrameWindow();
    if (!frame || !window) return;
    RECT frameRect, windowRect;
    GetWindowRect(frame, &frameRect);
    GetWindowRect(window, &windowRect);
    int width = windowRect.right - windowRect.left, height = windowRect.bottom - windowRect.top;
    int left = frameRect.left + ((frameRect.right - frameRect.left) - width) / 2;
    int top = frameRect.top + ((frameRect.bottom - frameRect.top) - height) / 2;
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    int desktopWidth = GetDeviceCaps(display, 118), desktopHeight = GetDeviceCaps(display, 117);
    DeleteDC(display);
    if (left < 0) left = 0;
    else if (left + width > desktopWidth) left = desktopWidth - width;
    if (top < 0) top = 0;
    else if (top + height > desktopHeight) top = desktopHeight - height;
    // The chooser lives inside the frame window here: the screen position becomes its parent's.
    POINT at{left, top};
    if (HWND parent = GetParent(window)) ScreenToClient(parent, &at);
    SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool FD_PickFileDialog::Run(const char* prompt, FS_Path& result) {
    std::vector<FS_Path> results;
    if (!RunPick(prompt, filters, handler, folder, false, results)) return false;
    result = results.front();
    return true;
}

bool FD_PickFileDialog::RunMultiple(const char* prompt, std::vector<FS_Path>& results) {
    return RunPick(prompt, filters, handler, folder, true, results);
}

struct FD_SaveFileDialog::Record {
    std::string name;
    std::string folder;
};

FD_SaveFileDialog::FD_SaveFileDialog() : record(std::make_unique<Record>()) {}
FD_SaveFileDialog::~FD_SaveFileDialog() = default;

void FD_SaveFileDialog::SetDirectory(const FS_Path& path) {
    FWDynamicString text;
    FS_GetNativeDirectoryPath(path, text);
    record->folder.assign(text.GetText(), text.GetLength());
}

void FD_SaveFileDialog::SetDefaultName(const char* name) { record->name = name ? name : ""; }

bool FD_SaveFileDialog::Run(const char* prompt, uint32_t type, FS_Path& result) {
    std::vector<char> buffer(std::max<size_t>(260, record->name.size() + 1), 0);
    std::memcpy(buffer.data(), record->name.c_str(), record->name.size() + 1);
    FWDynamicString extension;
    FS_GetPrimaryExtension(type, extension);
    OPENFILENAMEA request{};
    request.lStructSize = 76;
    request.hwndOwner = FrameWindow();
    request.lpstrFile = buffer.data();
    request.nMaxFile = DWORD(buffer.size());
    request.lpstrInitialDir = record->folder.c_str();
    request.lpstrTitle = prompt;
    request.Flags = 0x80822;
    request.lpfnHook = SaveHook;
    request.lpstrDefExt = extension.GetText();
    if (!GetSaveFileNameA(&request)) return false;
    FS_SetFromNativePath(result, buffer.data());
    result.SetFileType(type);
    return true;
}

bool FD_PickFolderDialog::Run(const char* prompt, FS_Path& result) {
    IMalloc* allocator = nullptr;
    if (SHGetMalloc(&allocator) != S_OK || !allocator) return false;
    FWDynamicString start;
    if (folder.GetNumNames() > 0) FS_GetNativeDirectoryPath(folder, start);
    BROWSEINFOA request{};
    request.hwndOwner = FrameWindow();
    request.ulFlags = BIF_RETURNONLYFSDIRS;
    request.lpszTitle = prompt;
    request.lpfn = BrowseCallback;
    request.lParam = reinterpret_cast<LPARAM>(start.GetText());
    bool chosen = false;
    if (LPITEMIDLIST item = SHBrowseForFolderA(&request)) {
        char path[260];
        if (SHGetPathFromIDListA(item, path)) {
            FS_SetFromNativePath(result, path);
            chosen = true;
        }
        allocator->Free(item);
    }
    allocator->Release();
    return chosen;
}

}  // namespace Tarvik
