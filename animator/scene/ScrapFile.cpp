// The scrap file on POSIX files.
#include "animator/scene/ScrapFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <random>

namespace {

std::string gPath;

void RemoveAtExit() {
    if (!gPath.empty()) unlink(gPath.c_str());
}

const std::string& Path() {
    if (gPath.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::random_device random;
        const std::string dir = tmp && *tmp ? tmp : "/tmp";
        gPath = dir + "/scrap-" + std::to_string(getpid()) + "-" + std::to_string(random());
        std::atexit(RemoveAtExit);
    }
    return gPath;
}

// Opens the scrap file as a new file of this process; -1 when it exists or cannot be made.
int CreateExclusive() { return open(Path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); }

bool WriteAllBytes(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t done = write(fd, p, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        p += done;
        n -= size_t(done);
    }
    return true;
}

}  // namespace

void Scrap_MakePath(std::string* path) {
    if (path) *path = Path();
}

bool Scrap_Prepare(std::string* path) {
    Scrap_MakePath(path);
    const int fd = CreateExclusive();
    if (fd >= 0) {
        close(fd);
        return true;
    }
    // Only a regular file of this user left by this process counts as existing.
    struct stat st {};
    return errno == EEXIST && lstat(Path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
}

void Scrap_Delete() { unlink(Path().c_str()); }

uint8_t* Scrap_ReadAll(int32_t* size) {
    if (size) *size = 0;
    const int fd = open(Path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    uint8_t* buffer = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= 0x7FFFFFFF) {
        const size_t n = size_t(st.st_size);
        buffer = new (std::nothrow) uint8_t[n ? n : 1];
        size_t got = 0;
        while (buffer && got < n) {
            const ssize_t done = read(fd, buffer + got, n - got);
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) {
                delete[] buffer;
                buffer = nullptr;
                break;
            }
            got += size_t(done);
        }
        if (buffer && size) *size = int32_t(n);
    }
    close(fd);
    return buffer;
}

bool Scrap_WriteAll(const void* data, int32_t size, std::string* path) {
    Scrap_MakePath(path);
    if (size < 0 || (size > 0 && !data)) return false;
    const int fd = CreateExclusive();
    if (fd < 0) return false;
    const bool ok = WriteAllBytes(fd, static_cast<const uint8_t*>(data), size_t(size));
    close(fd);
    if (!ok) Scrap_Delete();
    return ok;
}
