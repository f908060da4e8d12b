// Safe saving: new content in a private file beside the target, put in place by one atomic rename.
#include "framework/tarvik/FS_SafeSaveFile.h"

#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/internal/TarvikInternal.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using tarvik_internal::NativeFilePath;

FS_SafeSaveFile::FS_SafeSaveFile(const FS_Path& target, int32_t mode, int32_t backupCount)
    : target(target), working(target), backupCount(backupCount) {
    if (FS_FileExists(target)) {
        FS_Path folder = target;
        folder.RemoveLastName();
        // The temporary name could be taken between the test and the creation: try the next one.
        for (;;) {
            FS_MakeTempFileName(folder, working);
            try {
                stream = std::make_unique<Strm_FileStream>(working, mode, Strm_CreateKind::Exclusive);
                break;
            } catch (const FS_FileNotOpenX&) {
                if (!FS_FileExists(working)) throw;
            }
        }
    } else {
        stream = std::make_unique<Strm_FileStream>(target, mode);
    }
}

FS_SafeSaveFile::~FS_SafeSaveFile() {
    if (committed) return;
    stream.reset();
    // The working file is the only copy when a failed commit already moved the target away: keep it.
    bool workingIsTarget = FS_Path::IsEqual(working, target);
    if (!workingIsTarget && !FS_FileExists(target)) return;
    try {
        FS_DeleteFile(working);
    } catch (const FS_Exception&) {
        // A destructor must not throw; the file stays on disk.
    }
}

FS_Path FS_SafeSaveFile::BackupPath(const FS_Path& target, int32_t k) {
    if (k <= 0) return target;
    std::string name(target.LastName().GetText(), target.LastName().GetLength());
    name += ".bak";
    if (k >= 2) name += " " + std::to_string(k);
    FS_Path backup = target;
    backup.RemoveLastName();
    backup.AppendCName(name.c_str());
    return backup;
}

void FS_SafeSaveFile::Commit() {
    if (committed) return;
    stream->Sync();   // the new content is on the disk before any old copy goes
    stream.reset();
    if (!FS_Path::IsEqual(working, target)) {
        std::string targetNative = tarvik_internal::ResolveCase(NativeFilePath(target));
        std::string workingNative = NativeFilePath(working);

        // The new file takes the old one's permissions (it was created private to the user).
        struct stat info;
        if (stat(targetNative.c_str(), &info) == 0) chmod(workingNative.c_str(), info.st_mode & 07777);

        if (backupCount >= 1) {
            // Backups from the count upward that follow without a gap go, then each moves up by one.
            for (int32_t n = backupCount; FS_FileExists(BackupPath(target, n)); ++n) FS_DeleteFile(BackupPath(target, n));
            for (int32_t k = backupCount; k >= 2; --k)
                if (FS_FileExists(BackupPath(target, k - 1))) FS_MoveFile(BackupPath(target, k - 1), BackupPath(target, k));
            // The old target becomes backup 1 while staying in place.
            if (FS_FileExists(target)) {
                std::string backupNative = NativeFilePath(BackupPath(target, 1));
                if (link(targetNative.c_str(), backupNative.c_str()) != 0)
                    FS_CopyFile(target, BackupPath(target, 1));
            }
        }
        if (rename(workingNative.c_str(), targetNative.c_str()) != 0)
            FS_ThrowError(FS_ErrorFromErrno(errno, targetNative.c_str()));
        if (backupCount == 0) {
            // Without backups, stale ones of an earlier save with backups go as well.
            for (int32_t n = 1; FS_FileExists(BackupPath(target, n)); ++n) FS_DeleteFile(BackupPath(target, n));
        }
    }
    committed = true;
}
