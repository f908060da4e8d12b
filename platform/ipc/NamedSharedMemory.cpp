#include "platform/ipc/NamedSharedMemory.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ipc {

namespace {

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The object must be ours and closed to everybody else; anything else could be a planted object.
bool Trusted(int fd, std::string* error) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        *error = Reason("fstat");
        return false;
    }
    if (st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        *error = "shared object is not private to this user";
        return false;
    }
    return true;
}

// Opens or creates the object; created tells which. The descriptor is closed after mapping.
int OpenObject(const std::string& posixName, bool* created, std::string* error) {
    *created = false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        int fd = shm_open(posixName.c_str(), O_RDWR | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            if (!Trusted(fd, error)) {
                close(fd);
                return -1;
            }
            return fd;
        }
        if (errno != ENOENT) {
            *error = Reason("shm_open");
            return -1;
        }
        fd = shm_open(posixName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            fchmod(fd, 0600);  // the creation mode is cut by the umask; make it exact
            *created = true;
            return fd;
        }
        if (errno != EEXIST) {
            *error = Reason("shm_open");
            return -1;
        }
        // Somebody created it between the two calls: open theirs.
    }
    *error = "shared object keeps appearing and disappearing";
    return -1;
}

}  // namespace

std::string PosixName(const std::string& name) { return "/talvern-" + std::to_string(geteuid()) + "-" + name; }

SharedMemory::~SharedMemory() { Close(); }

void SharedMemory::Close() {
    if (data_ != nullptr) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

bool SharedMemory::OpenOrCreate(const std::string& name, std::size_t bytes, bool* created, std::string* error) {
    Close();
    const int fd = OpenObject(PosixName(name), created, error);
    if (fd < 0) return false;
    std::size_t size = bytes;
    if (*created) {
        if (ftruncate(fd, off_t(bytes)) != 0) {
            *error = Reason("ftruncate");
            close(fd);
            shm_unlink(PosixName(name).c_str());
            return false;
        }
    } else {
        struct stat st {};
        if (fstat(fd, &st) != 0) {
            *error = Reason("fstat");
            close(fd);
            return false;
        }
        size = std::size_t(st.st_size);
    }
    if (size == 0) {
        *error = "shared object is empty";
        close(fd);
        return false;
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED) {
        *error = Reason("mmap");
        return false;
    }
    data_ = p;
    size_ = size;
    return true;
}

// The mutex object: the mutex, and a word set once the creator has initialised it.
struct NamedMutex::Shared {
    pthread_mutex_t mutex;
    uint32_t ready;
};

namespace {
constexpr uint32_t kReady = 0x52454459;  // set last by the creator
}

NamedMutex::~NamedMutex() { Close(); }

void NamedMutex::Close() {
    if (mutex_ != nullptr) munmap(mutex_, sizeof(Shared));
    mutex_ = nullptr;
}

bool NamedMutex::OpenOrCreate(const std::string& name, std::string* error) {
    Close();
    bool created = false;
    const std::string posixName = PosixName(name);
    const int fd = OpenObject(posixName, &created, error);
    if (fd < 0) return false;
    if (created && ftruncate(fd, sizeof(Shared)) != 0) {
        *error = Reason("ftruncate");
        close(fd);
        shm_unlink(posixName.c_str());
        return false;
    }
    // An object being created by another program may not have its size yet.
    struct stat st {};
    for (int i = 0; i < 200 && fstat(fd, &st) == 0 && std::size_t(st.st_size) < sizeof(Shared); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (std::size_t(st.st_size) < sizeof(Shared)) {
        *error = "mutex object too small";
        close(fd);
        return false;
    }
    void* p = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED) {
        *error = Reason("mmap");
        return false;
    }
    auto* shared = static_cast<Shared*>(p);
    if (created) {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
        pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
        pthread_mutex_init(&shared->mutex, &attributes);
        pthread_mutexattr_destroy(&attributes);
        __atomic_store_n(&shared->ready, kReady, __ATOMIC_RELEASE);
    } else {
        for (int i = 0; i < 200 && __atomic_load_n(&shared->ready, __ATOMIC_ACQUIRE) != kReady; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (__atomic_load_n(&shared->ready, __ATOMIC_ACQUIRE) != kReady) {
            *error = "mutex object never initialised";
            munmap(p, sizeof(Shared));
            return false;
        }
    }
    mutex_ = shared;
    return true;
}

bool NamedMutex::Lock() {
    if (mutex_ == nullptr) return false;
    const int result = pthread_mutex_lock(&mutex_->mutex);
    if (result == EOWNERDEAD) {
        // Its holder died: what it guarded is taken over as it stands.
        pthread_mutex_consistent(&mutex_->mutex);
        return true;
    }
    return result == 0;
}

void NamedMutex::Unlock() {
    if (mutex_ != nullptr) pthread_mutex_unlock(&mutex_->mutex);
}

}  // namespace ipc
