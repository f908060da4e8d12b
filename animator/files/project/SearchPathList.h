// The folders where files that moved are looked for: the search-path link file's folders, the folders
// where earlier missing files were found, and the program's default folders.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/tarvik/FS_Path.h"
#include "framework/util/FWString.h"

// Folders in the order they were added, addressed from 1; 0 means none. Folders are never removed.
// Searches run from the last folder to the first, so a folder added later wins.
class SearchPathList {
public:
    // 0 when the folder does not exist; else the position of an equal folder already listed, or the
    // new last position.
    int32_t AddFolder(const FS_Path& folder);
    // AddFolder with the file's folder.
    int32_t AddFolderOf(const FS_Path& file);
    // The last position whose folder holds a file of the name (with the file-type code); 0 when none.
    int16_t FindFile(const FWString& name, uint32_t fileType) const;
    // False, path unchanged, for a position outside 1..count; else the folder, keeping path's file type.
    bool GetFolder(int32_t position, FS_Path& path) const;
    // GetFolder, then the name appended.
    bool MakePath(int32_t position, const FWString& name, FS_Path& path) const;
    int32_t Count() const { return int32_t(folders.size()); }

private:
    std::vector<FS_Path> folders;
};
