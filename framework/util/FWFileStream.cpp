// Streams on disk files: the buffered file stream, temporary files, and the safe writer.
#include "framework/util/FWFileStream.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ticks of 1/60 second on the monotonic clock; they only seed the name counters.
uint32_t TicksNow() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms * 60 / 1000);
}

const char* ConstructionMode(int32_t mode) {
    switch (mode) {
    case kFWReadOnly: return "rb";
    case kFWWriteOnly: return "wb";
    case kFWReadWrite: return "wb+";
    default: return nullptr;
    }
}

const char* ReopenMode(int32_t mode) {
    return mode == kFWReadOnly ? "rb" : "rb+";
}

// The program's own temporary folder: made on first use, mode 0700, removed at exit when empty.
std::string gTempFolder;

void RemoveTempFolder() {
    if (!gTempFolder.empty()) rmdir(gTempFolder.c_str());
}

const std::string& PrivateTempFolder() {
    if (gTempFolder.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = (base && *base) ? base : "/tmp";
        if (pattern.back() != '/') pattern += '/';
        pattern += "fw-XXXXXX";
        std::string made = pattern;
        if (!mkdtemp(made.data())) throw FWOpenFailedException();
        gTempFolder = made;
        std::atexit(RemoveTempFolder);
    }
    return gTempFolder;
}

bool PathExists(const FWString& path) {
    struct stat info;
    return lstat(path.GetText(), &info) == 0;
}

// Makes a copy of an existing file under a new name that must not exist yet.
bool CopyFileNew(const char* from, const char* to) {
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        close(in);
        return false;
    }
    char piece[65536];
    bool ok = true;
    for (;;) {
        ssize_t got = read(in, piece, sizeof piece);
        if (got == 0) break;
        if (got < 0 || write(out, piece, static_cast<size_t>(got)) != got) {
            ok = false;
            break;
        }
    }
    close(in);
    if (close(out) != 0) ok = false;
    if (!ok) unlink(to);
    return ok;
}

}  // namespace

FWFileStream::FWFileStream(int32_t mode, int32_t byteOrder, const FWString& newPath)
    : FWStream(mode, byteOrder), path(newPath) {
    const char* how = ConstructionMode(mode);
    if (!how) throw FWOpenFailedException();
    file = std::fopen(path.GetText(), how);
    if (!file) throw FWOpenFailedException();
    buffer = new char[kBufferBytes]();
    InstallBuffer();
}

FWFileStream::FWFileStream(int32_t mode, int32_t byteOrder, const FWString& newPath, CreateKind)
    : FWStream(mode, byteOrder), path(newPath) {
    int flags = mode == kFWReadOnly ? O_RDONLY : mode == kFWWriteOnly ? O_WRONLY : O_RDWR;
    if (!ConstructionMode(mode)) throw FWOpenFailedException();
    int fd = open(path.GetText(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw FWOpenFailedException();
    file = fdopen(fd, mode == kFWReadOnly ? "rb" : mode == kFWWriteOnly ? "wb" : "w+b");
    if (!file) {
        close(fd);
        unlink(path.GetText());
        throw FWOpenFailedException();
    }
    buffer = new char[kBufferBytes]();
    InstallBuffer();
}

FWFileStream::~FWFileStream() {
    if (file) std::fclose(file);
    delete[] buffer;
}

void FWFileStream::InstallBuffer() {
    std::setvbuf(file, buffer, _IOFBF, kBufferBytes);
    last = LastOp::None;
}

void FWFileStream::Close() {
    if (!file) return;
    int result = std::fclose(file);
    file = nullptr;
    if (result != 0) throw FWWriteFailedException();
}

void FWFileStream::Open() {
    if (file) return;
    file = std::fopen(path.GetText(), ReopenMode(GetMode()));
    if (!file) throw FWOpenFailedException();
    InstallBuffer();
}

void FWFileStream::EnsureOpen() {
    if (!file) Open();
}

// The buffered file needs a seek between a write and a read that follow each other.
void FWFileStream::SwitchTo(LastOp op) {
    if (last != LastOp::None && last != op) std::fseek(file, 0, SEEK_CUR);
    last = op;
}

uint32_t FWFileStream::Read(void* out, uint32_t count) {
    CheckReadable();
    EnsureOpen();
    SwitchTo(LastOp::Read);
    size_t got = count ? std::fread(out, 1, count, file) : 0;
    if (got < count) {
        if (std::ferror(file)) {
            std::clearerr(file);
            throw FWReadFailedException();
        }
        std::clearerr(file);
        std::memset(static_cast<char*>(out) + got, 0, count - got);
    }
    return static_cast<uint32_t>(got);
}

void FWFileStream::Write(const void* in, uint32_t count) {
    CheckWritable();
    EnsureOpen();
    SwitchTo(LastOp::Write);
    if (count && std::fwrite(in, 1, count, file) != count) {
        std::clearerr(file);
        throw FWWriteFailedException();
    }
}

uint32_t FWFileStream::GetPosition() {
    EnsureOpen();
    long position = std::ftell(file);
    if (position < 0 || position > static_cast<long>(UINT32_MAX)) throw FWGetPositionFailedException();
    return static_cast<uint32_t>(position);
}

void FWFileStream::SetPosition(uint32_t position) {
    EnsureOpen();
    if (std::fseek(file, static_cast<long>(position), SEEK_SET) != 0) throw FWSetPositionFailedException();
    last = LastOp::None;
}

uint32_t FWFileStream::GetSize() {
    EnsureOpen();
    long remembered = std::ftell(file);
    if (remembered < 0) throw FWGetSizeFailedException();
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long end = ok ? std::ftell(file) : -1;
    bool back = std::fseek(file, remembered, SEEK_SET) == 0;
    last = LastOp::None;
    if (!ok || end < 0 || !back || end > static_cast<long>(UINT32_MAX)) throw FWGetSizeFailedException();
    return static_cast<uint32_t>(end);
}

const FWFilePath& FWU_MakeTempFilePath() {
    static FWFilePath result;
    static uint32_t counter = TicksNow();
    const std::string& folder = PrivateTempFolder();
    for (;;) {
        uint32_t n = counter++;
        result.AssignCString(folder.c_str());
        result.AppendComponent((std::to_string(n) + ".tmp").c_str());
        if (!PathExists(result)) return result;
    }
}

namespace {

FWFilePath CopyOfNewTempPath() {
    return FWU_MakeTempFilePath();
}

}  // namespace

FWTempFileStream::FWTempFileStream(int32_t mode, int32_t byteOrder)
    : FWFileStream(mode, byteOrder, CopyOfNewTempPath(), CreateKind::NewOnly) {}

FWTempFileStream::~FWTempFileStream() {
    try {
        Close();
    } catch (const FWException&) {
        // The file is deleted next; what it could not flush no longer matters.
    }
    std::remove(GetPath().GetText());
}

void FWSafeFileWriter::MakeTempName(const FWString& target, FWFilePath& result) {
    FWFilePath path(target);
    if (!PathExists(path)) {
        result = path;
        return;
    }
    static uint32_t counter = TicksNow();
    for (;;) {
        result = path;
        result.ReplaceName(std::to_string(counter++).c_str());
        if (!PathExists(result)) return;
    }
}

void FWSafeFileWriter::MakeBackupName(const FWString& target, FWFilePath& result, int32_t generation) {
    result = FWFilePath(target);
    if (generation <= 0) return;
    FWDynamicString name;
    if (std::strchr(result.GetText(), result.GetSeparator()))
        result.GetName(name);
    else
        name.AssignString(result);   // a bare name without a folder
    name.AppendCString(".bak");
    if (generation >= 2) name.AppendCString((" " + std::to_string(generation)).c_str());
    result.SetName(name);
}

FWSafeFileWriter::FWSafeFileWriter(int32_t byteOrder, const FWString& newTarget, int32_t newBackups)
    : target(newTarget), backups(newBackups < 0 ? 0 : newBackups) {
    // A fresh name is made with an exclusive create; a name taken in between is passed over.
    for (int attempt = 0; !stream; ++attempt) {
        MakeTempName(target, temporary);
        try {
            stream = new FWFileStream(kFWWriteOnly, byteOrder, temporary, FWFileStream::CreateKind::NewOnly);
        } catch (const FWOpenFailedException&) {
            if (!PathExists(temporary) || attempt >= 100) throw;
        }
    }
    // The fresh file was made private; the saved document keeps the permissions it had, and a new
    // document gets the ones the user's file-creation mask gives.
    struct stat info;
    mode_t permissions;
    if (stat(target.GetText(), &info) == 0 && !temporary.IsEqual(target)) {
        permissions = info.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        permissions = 0666 & ~mask;
    }
    chmod(temporary.GetText(), permissions);
}

FWSafeFileWriter::~FWSafeFileWriter() {
    if (committed) return;
    delete stream;
    // Nothing of a failed save stays behind: when the document did not exist, the partial file written
    // under its name goes too.
    std::remove(temporary.GetText());
}

void FWSafeFileWriter::Commit() {
    if (committed) return;
    stream->Close();   // a failed flush throws: the old document is untouched
    delete stream;
    stream = nullptr;
    if (temporary.IsEqual(target)) {
        committed = true;
        return;
    }

    auto fail = []() { throw FWWriteFailedException(); };
    FWFilePath name;
    FWFilePath older;
    // Make room: stale backups from generation k on (from 1 on when none are kept) are deleted.
    for (int32_t g = backups > 0 ? backups : 1;; ++g) {
        MakeBackupName(target, name, g);
        if (!PathExists(name)) break;
        if (std::remove(name.GetText()) != 0) fail();
    }
    if (backups > 0) {
        // Shift the backups up one generation, oldest first.
        for (int32_t g = backups; g >= 2; --g) {
            MakeBackupName(target, older, g - 1);
            MakeBackupName(target, name, g);
            if (PathExists(older) && std::rename(older.GetText(), name.GetText()) != 0) fail();
        }
        // The document becomes generation 1 while it also stays under its own name.
        if (PathExists(target)) {
            MakeBackupName(target, name, 1);
            if (link(target.GetText(), name.GetText()) != 0 && !CopyFileNew(target.GetText(), name.GetText()))
                fail();
        }
    }
    // One rename replaces the document with the new content.
    if (std::rename(temporary.GetText(), target.GetText()) != 0) fail();
    committed = true;
}
