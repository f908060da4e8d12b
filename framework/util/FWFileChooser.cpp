// The request record of the open and save dialogs, and the locator that finds files that have moved.
#include "framework/util/FWFileChooser.h"

namespace {

FWFileDialogRunner gRunner = nullptr;
FWWindowListChangedFunction gWindowListChanged = nullptr;
FWLocatePromptFunction gLocatePrompt = nullptr;

}  // namespace

void FW_SetFileDialogRunner(FWFileDialogRunner runner) { gRunner = runner; }
void FW_SetWindowListChangedFunction(FWWindowListChangedFunction function) { gWindowListChanged = function; }
void FW_SetLocatePromptFunction(FWLocatePromptFunction prompt) { gLocatePrompt = prompt; }

FWFileChooser::FWFileChooser(const FWStr<31>* newTitle) {
    if (gWindowListChanged) gWindowListChanged();
    if (newTitle) title = *newTitle;
}

void FWFileChooser::SetAnyFile() {
    fileTypes.clear();
    anyFile = true;
}

void FWFileChooser::ClearFileTypes() {
    fileTypes.clear();
    anyFile = false;
}

bool FWFileChooser::RunOpen() {
    return gRunner && gRunner(*this, FWFileDialogKind::Open);
}

bool FWFileChooser::RunSave() {
    return gRunner && gRunner(*this, FWFileDialogKind::Save);
}

void FWFileLocator::AppendFolder(const FWFilePath& folder) {
    for (const FWFilePath& known : folders)
        if (known.IsEqual(folder)) return;
    folders.push_back(folder);
}

void FWFileLocator::AddFolder(const FWString& path) {
    FWFilePath folder(path);
    if (!folder.Exists()) return;
    if (!folder.IsDirectory()) folder.RemoveLastComponent();
    AppendFolder(folder);
}

bool FWFileLocator::Locate(FWString& path, bool& moved) {
    moved = false;
    FWFilePath given(path);
    if (given.Exists()) return true;

    FWStr<31> name;
    given.GetName(name);
    for (const FWFilePath& folder : folders) {
        FWFilePath candidate(folder);
        candidate.AppendComponent(name.GetText());
        if (candidate.Exists()) {
            path.AssignString(candidate);
            moved = true;
            ++locatedCount;
            return true;
        }
    }

    // The name goes into the sentence as text, never as a format.
    FWDynamicString sentence("Please locate the file \"");
    sentence.AppendString(name);
    sentence.AppendCString("\".");
    if (!gLocatePrompt || !gLocatePrompt(sentence.GetText())) return false;

    FWFileChooser chooser;
    chooser.SetAnyFile();
    if (!chooser.RunOpen()) return false;
    FWFilePath chosen;
    chooser.GetPath(chosen);
    path.AssignString(chosen);
    chosen.RemoveLastComponent();
    AppendFolder(chosen);
    moved = true;
    ++locatedCount;
    return true;
}

bool FWFileLocator::Locate(FWString& path) {
    bool moved;
    return Locate(path, moved);
}

void FWFileLocator::ClearFolders() {
    folders.clear();
    locatedCount = 0;
}
