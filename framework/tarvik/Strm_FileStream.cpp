// Byte streams on files over POSIX file descriptors.
#include "framework/tarvik/Strm_FileStream.h"

#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/internal/TarvikInternal.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int OpenFlags(int32_t mode, Strm_CreateKind create) {
    int flags = O_CLOEXEC;
    switch (mode) {
    case kStrm_Read: flags |= O_RDONLY; break;
    case kStrm_Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    default: flags |= O_RDWR | O_CREAT; break;
    }
    if (create == Strm_CreateKind::Exclusive && mode != kStrm_Read) flags = (flags & ~O_TRUNC) | O_EXCL;
    return flags;
}

}  // namespace

Strm_FileStream::Strm_FileStream(const FS_Path& path, int32_t mode, Strm_CreateKind create)
    : path(path), mode(mode) {
    if (mode == kStrm_Read && !FS_FileExists(path)) throw FS_FileNotFoundX();
    std::string native = tarvik_internal::ResolveCase(tarvik_internal::NativeFilePath(path));
    mode_t permissions = create == Strm_CreateKind::Exclusive ? 0600 : 0666;
    fd = open(native.c_str(), OpenFlags(mode, create), permissions);
    if (fd < 0) throw FS_FileNotOpenX();
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        throw FS_FileNotOpenX();
    }
    if (mode == kStrm_Read) sizeAtOpen = static_cast<uint64_t>(info.st_size);
}

Strm_FileStream::~Strm_FileStream() {
    if (fd >= 0) close(fd);
}

void Strm_FileStream::Read(void* buffer, uint64_t n) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < n) {
        ssize_t got = read(fd, bytes + done, n - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            position += done;
            throw FS_ReadErrorX();
        }
        if (got == 0) break;
        done += static_cast<uint64_t>(got);
    }
    position += done;
    if (done < n) throw FS_EndOfDataX();
}

void Strm_FileStream::Write(const void* buffer, uint64_t n) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < n) {
        ssize_t put = write(fd, bytes + done, n - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            position += done;
            throw FS_WriteErrorX();
        }
        done += static_cast<uint64_t>(put);
    }
    position += done;
}

void Strm_FileStream::SetPosition(uint64_t newPosition) {
    if (newPosition > static_cast<uint64_t>(INT64_MAX) ||
        lseek(fd, static_cast<off_t>(newPosition), SEEK_SET) < 0) {
        if (newPosition > GetSize()) throw FS_EndOfDataX();
        throw FS_Exception("An error occurred while setting a file position");
    }
    position = newPosition;
}

uint64_t Strm_FileStream::GetSize() {
    if (mode == kStrm_Read) return sizeAtOpen;
    struct stat info;
    if (fstat(fd, &info) != 0) throw FS_ReadErrorX();
    return static_cast<uint64_t>(info.st_size);
}

void Strm_FileStream::Sync() {
    if (fsync(fd) != 0) throw FS_WriteErrorX();
}

Strm_TempFileStream::Strm_TempFileStream(const FS_Path& path, int32_t mode)
    : Strm_FileStream(path, mode, Strm_CreateKind::Exclusive) {}

Strm_TempFileStream::~Strm_TempFileStream() {
    try {
        FS_DeleteFile(GetPath());
    } catch (const FS_Exception&) {
    }
}
