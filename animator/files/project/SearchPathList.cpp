// The search folders of files that moved.
#include "animator/files/project/SearchPathList.h"

#include <cstddef>

#include "framework/tarvik/FS_FileSystem.h"

int32_t SearchPathList::AddFolder(const FS_Path& folder) {
    if (!FS_DirectoryExists(folder)) return 0;
    for (int32_t i = Count(); i >= 1; --i)
        if (FS_Path::IsEqual(folders[std::size_t(i - 1)], folder)) return i;
    folders.push_back(folder);
    return Count();
}

int32_t SearchPathList::AddFolderOf(const FS_Path& file) {
    FS_Path folder = file;
    folder.RemoveLastName();
    return AddFolder(folder);
}

int16_t SearchPathList::FindFile(const FWString& name, uint32_t fileType) const {
    for (int32_t i = Count(); i >= 1; --i) {
        FS_Path path = folders[std::size_t(i - 1)];
        path.AppendName(name);
        path.SetFileType(fileType);
        if (FS_FileExists(path)) return int16_t(i);
    }
    return 0;
}

bool SearchPathList::GetFolder(int32_t position, FS_Path& path) const {
    if (position < 1 || position > Count()) return false;
    const uint32_t type = path.GetFileType();
    path = folders[std::size_t(position - 1)];
    path.SetFileType(type);
    return true;
}

bool SearchPathList::MakePath(int32_t position, const FWString& name, FS_Path& path) const {
    if (!GetFolder(position, path)) return false;
    path.AppendName(name);
    return true;
}
