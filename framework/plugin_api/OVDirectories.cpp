// Directory references (an FS_Path each) and file references of the plug-in interface.
#include "framework/plugin_api/ApiFileRef.h"
#include "framework/plugin_api/ApiSupport.h"
#include "framework/plugin_api/OVInterface.h"

#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/fd/FD_Choosers.h"

#include <memory>
#include <vector>

namespace {

FS_Path* Dir(OV_DirectoryRef directory) { return reinterpret_cast<FS_Path*>(directory); }
OV_DirectoryRef Handle(FS_Path* path) { return reinterpret_cast<OV_DirectoryRef>(path); }
OV_FileRefRecord* File(OV_FileRef file) { return reinterpret_cast<OV_FileRefRecord*>(file); }
OV_FileRef Handle(OV_FileRefRecord* file) { return reinterpret_cast<OV_FileRef>(file); }

OV_DirectoryRef FolderCopy(int32_t folderNumber) {
    try {
        auto path = std::make_unique<FS_Path>();
        FS_GetFolderPath(folderNumber, *path);
        return Handle(path.release());
    } catch (...) {
        return nullptr;
    }
}

bool HasExtension(uint32_t type, const FWString& extension) {
    std::vector<FWDynamicString> extensions;
    FS_GetExtensionsOfType(type, extensions);
    for (const auto& known : extensions)
        if (known.IsEqual(extension)) return true;
    return false;
}

// A chosen path split into a file reference: directory and type from the path; a registered type keeps the whole
// file name and takes its primary extension, type 0 splits the name at its last '.'.
OV_FileRef FileRefFromChosenPath(const FS_Path& chosen) {
    auto file = std::make_unique<OV_FileRefRecord>();
    if (chosen.GetNumNames() == 0) return nullptr;
    FWDynamicString fullName;
    fullName.AssignString(chosen.LastName());
    file->directory = chosen;
    file->directory.RemoveLastName();
    file->type = chosen.GetFileType();
    if (file->type != 0) {
        FS_GetPrimaryExtension(file->type, file->extension);
        file->name.AssignString(fullName);
    } else {
        const char* text = fullName.GetText();
        int32_t dot = -1;
        for (uint32_t i = 0; i < fullName.GetLength(); ++i)
            if (text[i] == '.') dot = int32_t(i);
        if (dot < 0) {
            file->name.AssignString(fullName);
        } else {
            file->name.Assign(text, uint32_t(dot));
            file->extension.Assign(text + dot + 1, fullName.GetLength() - uint32_t(dot) - 1);
        }
    }
    return Handle(file.release());
}

}  // namespace

// --- Full path ----------------------------------------------------------------------------------------------------

Api_ExtensionRegistration::Api_ExtensionRegistration(const OV_FileRefRecord& file) : type(file.type) {
    if (file.extension.IsEmpty() || HasExtension(file.type, file.extension)) return;
    FS_RegisterFileType(file.type, file.extension, FS_GetCreatorOfType(file.type));
    added.AssignString(file.extension);
}

Api_ExtensionRegistration::~Api_ExtensionRegistration() {
    if (!added.IsEmpty()) FS_UnregisterExtension(type, added);
}

void Api_FileRefToPath(const OV_FileRefRecord& file, FS_Path& path) {
    path = file.directory;
    path.AppendName(file.name);
    path.SetFileType(file.type);
}

void Api_FullPathText(const OV_FileRefRecord& file, FWString& text) {
    FS_Path path;
    Api_FileRefToPath(file, path);
    FS_GetNativePath(path, text);
}

// --- Directory references -----------------------------------------------------------------------------------------

extern "C" {

OV_DirectoryRef OV_MakeDirectoryRef(void) {
    try {
        return Handle(new FS_Path);
    } catch (...) {
        return nullptr;
    }
}

void OV_DestroyDirectoryRef(OV_DirectoryRef directory) { delete Dir(directory); }

int OV_AppendDirectoryName(OV_DirectoryRef directory, const char* name) {
    if (directory == nullptr || name == nullptr) return -1;
    try {
        Dir(directory)->AppendName(OV_TempString(name));
        return 0;
    } catch (...) {
        return -2;
    }
}

void OV_RemoveLastDirectoryName(OV_DirectoryRef directory) {
    if (directory != nullptr) Dir(directory)->RemoveLastName();
}

int OV_GetNumDirectoryNames(OV_DirectoryRef directory) {
    return directory != nullptr ? int(Dir(directory)->GetNumNames()) : 0;
}

int OV_GetDirectoryNameSize(OV_DirectoryRef directory, int n) {
    if (directory == nullptr || n < 0 || uint32_t(n) >= Dir(directory)->GetNumNames()) return 0;
    return Api_TextSize(Dir(directory)->GetName(uint32_t(n)));
}

// An index past the end copies the last name; an empty reference has no name to copy and writes nothing.
void OV_GetDirectoryName(OV_DirectoryRef directory, int n, char* buffer, int* size) {
    if (directory == nullptr || buffer == nullptr || size == nullptr) return;
    const FS_Path& path = *Dir(directory);
    if (path.GetNumNames() == 0) return;
    uint32_t index = n < 0 ? 0u : uint32_t(n);
    Api_CopyOut(path.GetName(index), buffer, size);
}

int OV_GetDirectoryPathNameSize(OV_DirectoryRef directory) {
    if (directory == nullptr) return 0;
    try {
        FWDynamicString text;
        FS_GetNativeDirectoryPath(*Dir(directory), text);
        return Api_TextSize(text);
    } catch (...) {
        return 0;
    }
}

void OV_GetDirectoryPathName(OV_DirectoryRef directory, char* buffer, int* size) {
    if (directory == nullptr || buffer == nullptr || size == nullptr) return;
    try {
        FWDynamicString text;
        FS_GetNativeDirectoryPath(*Dir(directory), text);
        Api_CopyOut(text, buffer, size);
    } catch (...) {
    }
}

OV_DirectoryRef OV_GetHomeDirectory(void) {
    const FS_Path* home = Api_GetHomeDirectoryRef();
    if (home == nullptr) return nullptr;
    try {
        return Handle(new FS_Path(*home));
    } catch (...) {
        return nullptr;
    }
}

OV_DirectoryRef OV_GetPreferencesDirectory(void) { return FolderCopy(kFS_PreferencesFolder); }

OV_DirectoryRef OV_GetTemporaryDirectory(void) { return FolderCopy(kFS_TempFolder); }

int OV_CreateDirectory(OV_DirectoryRef directory) {
    if (directory == nullptr) return -1;
    try {
        FS_CreateDirectoryPath(*Dir(directory));
        return 0;
    } catch (...) {
        return -2;
    }
}

// --- File references ----------------------------------------------------------------------------------------------

OV_FileRef OV_MakeEmptyFileRef(void) {
    try {
        return Handle(new OV_FileRefRecord);
    } catch (...) {
        return nullptr;
    }
}

OV_FileRef OV_MakeFileRef(OV_DirectoryRef directory, const char* name, uint32_t type, const char* extension) {
    if (directory == nullptr || name == nullptr || extension == nullptr) return nullptr;
    try {
        auto file = std::make_unique<OV_FileRefRecord>();
        file->directory = *Dir(directory);
        file->name.AssignCString(name);
        file->type = type;
        file->extension.AssignCString(extension);
        return Handle(file.release());
    } catch (...) {
        return nullptr;
    }
}

void OV_DestroyFileRef(OV_FileRef file) { delete File(file); }

OV_DirectoryRef OV_GetFileDirectory(OV_FileRef file) {
    return file != nullptr ? Handle(&File(file)->directory) : nullptr;
}

int OV_SetFileDirectory(OV_FileRef file, OV_DirectoryRef directory) {
    if (file == nullptr || directory == nullptr) return -1;
    try {
        File(file)->directory = *Dir(directory);
        return 0;
    } catch (...) {
        return -2;
    }
}

int OV_SetFileRefType(OV_FileRef file, uint32_t type) {
    if (file == nullptr) return -1;
    File(file)->type = type;
    return 0;
}

uint32_t OV_GetFileRefType(OV_FileRef file) { return file != nullptr ? File(file)->type : 0; }

int OV_SetFileRefExtension(OV_FileRef file, const char* extension) {
    if (file == nullptr || extension == nullptr) return -1;
    try {
        File(file)->extension.AssignCString(extension);
        return 0;
    } catch (...) {
        return -2;
    }
}

int OV_GetFileRefExtensionSize(OV_FileRef file) {
    return file != nullptr ? Api_TextSize(File(file)->extension) : 0;
}

void OV_GetFileRefExtension(OV_FileRef file, char* buffer, int* size) {
    if (file != nullptr) Api_CopyOut(File(file)->extension, buffer, size);
}

int OV_SetFileName(OV_FileRef file, const char* name) {
    if (file == nullptr || name == nullptr) return -1;
    try {
        File(file)->name.AssignCString(name);
        return 0;
    } catch (...) {
        return -2;
    }
}

int OV_GetFileNameSize(OV_FileRef file) { return file != nullptr ? Api_TextSize(File(file)->name) : 0; }

void OV_GetFileName(OV_FileRef file, char* buffer, int* size) {
    if (file != nullptr) Api_CopyOut(File(file)->name, buffer, size);
}

int OV_GetFilePathNameSize(OV_FileRef file) {
    if (file == nullptr) return 0;
    try {
        Api_ExtensionRegistration registration(*File(file));
        FWDynamicString text;
        Api_FullPathText(*File(file), text);
        return Api_TextSize(text);
    } catch (...) {
        return 0;
    }
}

void OV_GetFilePathName(OV_FileRef file, char* buffer, int* size) {
    if (file == nullptr || buffer == nullptr || size == nullptr) return;
    try {
        Api_ExtensionRegistration registration(*File(file));
        FWDynamicString text;
        Api_FullPathText(*File(file), text);
        Api_CopyOut(text, buffer, size);
    } catch (...) {
    }
}

OV_FileRef OV_AskUserForNewFile(const char* prompt) {
    if (prompt == nullptr) return nullptr;
    try {
        Tarvik::FD_SaveFileDialog dialog;
        FS_Path chosen;
        if (!dialog.Run(prompt, 0, chosen)) return nullptr;
        chosen.SetFileType(0);
        return FileRefFromChosenPath(chosen);
    } catch (...) {
        return nullptr;
    }
}

OV_FileRef OV_AskUserForExistingFile(const char* prompt) {
    if (prompt == nullptr) return nullptr;
    try {
        Tarvik::FD_PickFileDialog dialog;
        FS_Path chosen;
        if (!dialog.Run(prompt, chosen)) return nullptr;
        return FileRefFromChosenPath(chosen);
    } catch (...) {
        return nullptr;
    }
}

int OV_DeleteFile(OV_FileRef file) {
    if (file == nullptr) return -1;
    try {
        Api_ExtensionRegistration registration(*File(file));
        FS_Path path;
        Api_FileRefToPath(*File(file), path);
        FS_DeleteFile(path);
        return 0;
    } catch (...) {
        return -2;
    }
}

// There is no movie toolbox on this platform to hand a file reference to.
int OV_FileRefToFSSpec(OV_FileRef file, void* fileSpecification) {
    if (file == nullptr || fileSpecification == nullptr) return -1;
    return -2;
}

}  // extern "C"
