// The request record of the open and save dialogs, and the locator that finds files that have moved.
#pragma once

#include "framework/util/FWFilePath.h"

#include <cstdint>
#include <vector>

// One offered file type: 64 bytes as the dialogs' filter tables hold it.
struct FWFileType {
    uint32_t type = 0;          // four-character code of the caller's own use
    uint32_t reserved = 0;
    char extension[5] = {};     // up to 4 characters, without the point
    char description[51] = {};  // up to 50 characters
};

enum class FWFileDialogKind { Open, Save };

class FWFileChooser;

// The application core runs the platform's dialogs; until it installs its runner, RunOpen and RunSave
// answer false as if the user had cancelled. The runner sets the chosen path when it answers true.
using FWFileDialogRunner = bool (*)(FWFileChooser& chooser, FWFileDialogKind kind);
void FW_SetFileDialogRunner(FWFileDialogRunner runner);
// Called before a dialog takes over, so that the event dispatcher's idea of the active window is current.
using FWWindowListChangedFunction = void (*)();
void FW_SetWindowListChangedFunction(FWWindowListChangedFunction function);

class FWFileChooser {
public:
    explicit FWFileChooser(const FWStr<31>* title = nullptr);

    void SetDefaultName(const FWStr<31>& name) { defaultName = name; }
    void AddFileType(const FWFileType& type) { fileTypes.push_back(type); }
    void SetAnyFile();          // no listed types; any file
    void ClearFileTypes();
    void GetPath(FWString& destination) const { destination.AssignString(chosenPath); }
    void SetChosenPath(const FWString& path) { chosenPath.Assign(path); }

    bool RunOpen();
    bool RunSave();

    const FWStr<31>& GetTitle() const { return title; }
    const FWStr<31>& GetDefaultName() const { return defaultName; }
    bool OffersAnyFile() const { return anyFile; }
    const std::vector<FWFileType>& GetFileTypes() const { return fileTypes; }

private:
    FWStr<31> title;
    FWStr<31> defaultName;
    bool anyFile = false;
    std::vector<FWFileType> fileTypes;
    FWFilePath chosenPath;
};

// Asks the user, with a beep, to confirm the given sentence with OK (true) or Cancel (false). The
// application core binds it to its message box; until then the answer is Cancel.
using FWLocatePromptFunction = bool (*)(const char* sentence);
void FW_SetLocatePromptFunction(FWLocatePromptFunction prompt);

class FWFileLocator {
public:
    FWFileLocator() = default;

    // Remembers the folder of an existing file or folder; nothing for a path where nothing exists.
    void AddFolder(const FWString& path);
    // Finds the file at its path, in a remembered folder, or by asking the user. True when found; the
    // path then names the file and moved tells whether it was elsewhere.
    bool Locate(FWString& path, bool& moved);
    bool Locate(FWString& path);
    void ClearFolders();
    int32_t GetLocatedCount() const { return locatedCount; }
    int32_t GetFolderCount() const { return static_cast<int32_t>(folders.size()); }

private:
    void AppendFolder(const FWFilePath& folder);

    std::vector<FWFilePath> folders;
    int32_t locatedCount = 0;
};
