// File-system operations on file references, folder listings, name checks, temporary names and the
// registry of numbered folders.
//
// Failures throw the FS_Exception subclass of their FS error code. The existence tests, the listings
// and the name check never throw. A reference whose exact text names nothing is looked up again
// without regard to ASCII case, name by name, in its folders.
#pragma once

#include "framework/tarvik/FS_DateTime.h"
#include "framework/tarvik/FS_Exception.h"
#include "framework/tarvik/FS_Path.h"

#include <cstdint>

class FS_FileAction {
public:
    virtual ~FS_FileAction() = default;
    virtual void operator()(const FS_Path& file) = 0;
};

class FS_DirectoryAction {
public:
    virtual ~FS_DirectoryAction() = default;
    virtual void operator()(const FS_Path& folder) = 0;
};

// Standard folder numbers. The preferences folder is the user's own configuration folder
// ($XDG_CONFIG_HOME/Talvern/Preferences); the temporary folder is private to this run (mode 0700).
enum : int32_t {
    kFS_ProgramFileFolder = -1,   // the running program file itself
    kFS_ProgramFolder = -2,
    kFS_PreferencesFolder = -3,
    kFS_TempFolder = -4,
};

bool FS_FileExists(const FS_Path& path);        // an existing entry that is not a folder
bool FS_DirectoryExists(const FS_Path& path);
// Renames or moves; fails with a plain FS_Exception when the target exists (nothing is replaced).
void FS_MoveFile(const FS_Path& from, const FS_Path& to);
void FS_MoveDirectory(const FS_Path& from, const FS_Path& to);
void FS_DeleteFile(const FS_Path& path);
void FS_DeleteDirectory(const FS_Path& path);   // must be empty: FS_DirectoryNotEmptyX
void FS_CreateFile(const FS_Path& path);        // an existing file: FS_DuplicateFileX
uint64_t FS_GetFileSize(const FS_Path& path);
// Last write time in UTC: year; month from 0; day of the month from 0; hour; minute; second.
void FS_GetModificationTime(const FS_Path& path, FS_DateTime& time);
void FS_CopyFile(const FS_Path& from, const FS_Path& to);   // replaces an existing target
// Creates every missing folder along the reference; on failure removes what this call created.
void FS_CreateDirectoryPath(const FS_Path& path);
// One call per plain file (or subfolder, never "." or ".."); a folder that cannot be listed gives none.
void FS_ForEachFile(const FS_Path& folder, FS_FileAction& action);
void FS_ForEachDirectory(const FS_Path& folder, FS_DirectoryAction& action);
// False for "", ".", "..", longer than 255 bytes, exactly "aux", "con" or "prn" (lower case), and any
// text holding \ / : * ? " < > | or a control character.
bool FS_IsValidName(const FWString& name);
// A not yet existing file "__tmp<n>" in the folder (carrying the folder reference's type). Missing
// folder: FS_DirectoryNotFoundX. The name can be taken by someone else before it is created: files
// that must not be raced are created exclusively (Strm_TempFileStream, FS_SafeSaveFile).
void FS_MakeTempFileName(const FS_Path& folder, FS_Path& result);

void FS_RegisterFolder(int32_t number, const FS_Path& path);
void FS_RegisterRelativeFolder(int32_t number, const FS_Path& relative, int32_t parentNumber);
// A number without entry clears the result. Relative entries resolve through their parents.
void FS_GetFolderPath(int32_t number, FS_Path& result);
// Applies the names of a relative reference to a base: an empty name goes one folder up
// (FS_BadPathNameX above the base). The result keeps the base's type.
void FS_AppendRelativePath(const FS_Path& base, const FS_Path& relative, FS_Path& result);
void FS_InitStandardFolders();
bool FS_CanSaveToOpenedFile();   // true on this platform
