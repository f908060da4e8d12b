// Writing a file without damaging the existing one until the new content is complete, with numbered backups.
#pragma once

#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_FileStream.h"

#include <cstdint>
#include <memory>

// When the target exists, the new content goes to a fresh private file beside it, and only Commit puts
// it in place. At no moment of Commit is the target missing while the old content exists only as the
// working file: the old target becomes backup 1 by a hard link (or a copy), and the new file replaces
// the target by one atomic rename. Destroying the object without Commit deletes the new file and
// leaves the target as it was.
class FS_SafeSaveFile {
public:
    FS_SafeSaveFile(const FS_Path& target, int32_t mode, int32_t backupCount = 0);
    ~FS_SafeSaveFile();
    FS_SafeSaveFile(const FS_SafeSaveFile&) = delete;
    FS_SafeSaveFile& operator=(const FS_SafeSaveFile&) = delete;

    // The stream to write to, owned by this object; null after Commit.
    Strm_FileStream* GetStream() { return stream.get(); }
    // Closes the stream and puts the new file in place, shifting backups 1..count up by one. Throws the
    // file-system exception of a failed step; the object then stays uncommitted and the target intact.
    void Commit();

    const FS_Path& GetWorkingPath() const { return working; }
    // The reference of backup k: the target for k <= 0; else the target's last name with ".bak"
    // (k = 1) or ".bak k" appended, never shortened, so two documents never share backups.
    static FS_Path BackupPath(const FS_Path& target, int32_t k);

private:
    FS_Path target;
    FS_Path working;   // the target itself, or a temporary file beside it
    std::unique_ptr<Strm_FileStream> stream;
    int32_t backupCount;
    bool committed = false;
};
