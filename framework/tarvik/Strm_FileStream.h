// Byte streams on files: a file opened for the stream's life, and a temporary file deleted with it.
#pragma once

#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_Stream.h"

// Stream modes.
enum : int32_t {
    kStrm_Read = 0,        // the file must exist; its size is taken once at opening
    kStrm_Write = 1,       // creates the file or truncates an existing one
    kStrm_ReadWrite = 2,   // creates the file when missing, keeps its content otherwise
};

// How a writing stream creates its file.
enum class Strm_CreateKind {
    AsMode,      // as the mode says
    Exclusive,   // the file must not exist yet; created private to the user (0600), no link followed
};

// Unbuffered: every Read and Write is one system call.
class Strm_FileStream : public Strm_Stream {
public:
    // Mode 0 on a missing file: FS_FileNotFoundX before anything is created. A file that cannot be
    // opened: FS_FileNotOpenX.
    Strm_FileStream(const FS_Path& path, int32_t mode, Strm_CreateKind create = Strm_CreateKind::AsMode);
    ~Strm_FileStream() override;

    // A short read throws FS_EndOfDataX after the position has grown by the bytes read.
    void Read(void* buffer, uint64_t n) override;
    void Write(const void* buffer, uint64_t n) override;   // FS_WriteErrorX on failure
    // A position past the end is accepted: a later write extends the file.
    void SetPosition(uint64_t position) override;
    uint64_t GetPosition() override { return position; }
    uint64_t GetSize() override;   // mode 0: the size at opening

    const FS_Path& GetPath() const { return path; }
    // Flushes the written data to the disk; FS_WriteErrorX when the system reports a failure.
    void Sync();

private:
    FS_Path path;
    int fd = -1;
    int32_t mode;
    uint64_t sizeAtOpen = 0;
    uint64_t position = 0;
};

// Deletes its file when destroyed (a failure to delete is not reported). Writing modes create the file
// exclusively and private to the user: the caller passes a fresh name (FS_MakeTempFileName).
class Strm_TempFileStream final : public Strm_FileStream {
public:
    Strm_TempFileStream(const FS_Path& path, int32_t mode);
    ~Strm_TempFileStream() override;
};
