// Pieces shared between the portability library's source files; not for callers outside it.
#pragma once

#include "framework/tarvik/FS_Path.h"

#include <string>

namespace tarvik_internal {

void CreateFileTypeRegistry();
void DestroyFileTypeRegistry();
void CreateFolderRegistry();
void DestroyFolderRegistry();

// Removes this run's private temporary folder and its contents, when one was made.
void RemovePrivateTempFolder();

// Called by the file-system start-up after the registries exist; tests set it to make start-up fail.
extern void (*gStartupCheck)();

std::string NativeFilePath(const FS_Path& path);
std::string NativeDirectoryPath(const FS_Path& path);

// The native path as it exists on disk: when the exact text names nothing, each missing name is looked
// up without regard to ASCII case in its folder. A missing last name keeps its case in the folder found
// (a file about to be made); a missing folder gives the text unchanged.
std::string ResolveCase(const std::string& native);

}  // namespace tarvik_internal
