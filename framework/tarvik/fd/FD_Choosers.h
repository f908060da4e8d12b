// The file choosers: open one or several existing files (with filters, a start folder and optional
// controls of the program's own), save a file (with the path kept within the platform's limit while
// the user types) and choose a folder. All are modal, owned by the application's frame window and
// centred over it.
#pragma once

#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/fd/FD_Controls.h"
#include "framework/util/FWString.h"
#include "platform/win32/Win32.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Tarvik {

inline constexpr uint32_t kFD_AllFiles = 0x2A2A2A2A;   // '****'

struct FD_FileFilter {
    FWDynamicString description;
    std::deque<uint32_t> types;
};

class FD_FileFilterList : public std::deque<FD_FileFilter> {
public:
    void AddFilter(const char* description, const uint32_t* types, int32_t count);
};

class FD_PickFileDialog {
public:
    FD_PickFileDialog() = default;
    void SetControlHandler(FD_ControlHandler* handler) { this->handler = handler; }
    void SetFolder(const FS_Path& path) { folder = path; }
    // The first chosen file with its type code; false on cancel or failure (result unchanged).
    bool Run(const char* prompt, FS_Path& result);
    // Appends the chosen files in selection order.
    bool RunMultiple(const char* prompt, std::vector<FS_Path>& results);

    FD_FileFilterList filters;

private:
    FD_ControlHandler* handler = nullptr;   // not owned
    FS_Path folder;
};

class FD_SaveFileDialog {
public:
    FD_SaveFileDialog();
    ~FD_SaveFileDialog();
    void SetDirectory(const FS_Path& path);
    void SetDefaultName(const char* name);
    // The chosen path carrying the given type code; false on cancel or failure (result unchanged).
    bool Run(const char* prompt, uint32_t type, FS_Path& result);

private:
    struct Record;
    std::unique_ptr<Record> record;
};

class FD_PickFolderDialog {
public:
    void SetFolder(const FS_Path& path) { folder = path; }
    bool Run(const char* prompt, FS_Path& result);

private:
    FS_Path folder;
};

// Moves the window (a chooser) so that it is centred over the frame window and inside the desktop.
void FD_CenterOverFrame(HWND window);
enum class FD_ChooserText : UINT { FileName = 1124, FolderPath = 1126 };
// One of the chooser's texts, asked with a 261-byte buffer and again with a larger one when needed.
void FD_GetChooserText(HWND chooser, std::vector<char>& buffer, FD_ChooserText which);
// The filter text the open chooser gets: description, 0, patterns joined by ';', 0, ..., 0.
std::vector<char> FD_BuildFilterString(const FD_FileFilterList& filters);

}  // namespace Tarvik
