// Streams on disk files: the buffered file stream, temporary files, and the safe writer that never
// leaves a half-written document under its name.
#pragma once

#include "framework/util/FWFilePath.h"
#include "framework/util/FWStream.h"

#include <cstdio>

// A stream on a file with a 256 KB buffer. It may be closed and used again: every operation reopens a
// closed file first (without truncating) at position 0.
class FWFileStream : public FWStream {
public:
    static constexpr uint32_t kBufferBytes = 262144;

    // Modes 0 "rb", 1 "wb", 2 "wb+"; FWOpenFailedException when the file cannot be opened.
    FWFileStream(int32_t mode, int32_t byteOrder, const FWString& path);
    ~FWFileStream() override;

    enum class CreateKind { NewOnly };
    // Creates a file that must not exist yet (never through a link), readable by its owner only;
    // FWOpenFailedException when it exists or cannot be made.
    FWFileStream(int32_t mode, int32_t byteOrder, const FWString& path, CreateKind);

    void Close();   // flushes; FWWriteFailedException when buffered data cannot be written
    void Open();    // reopens a closed file without truncating, at position 0
    bool IsOpen() const { return file != nullptr; }
    const FWFilePath& GetPath() const { return path; }

    // At the end of the file fewer bytes are delivered (the rest of the buffer is zeroed); typed reads
    // then throw FWReadFailedException.
    uint32_t Read(void* buffer, uint32_t count) override;
    void Write(const void* buffer, uint32_t count) override;
    uint32_t GetPosition() override;
    void SetPosition(uint32_t position) override;   // beyond the end is allowed
    uint32_t GetSize() override;

private:
    enum class LastOp { None, Read, Write };
    void EnsureOpen();
    void InstallBuffer();
    void SwitchTo(LastOp op);

    FILE* file = nullptr;
    FWFilePath path;
    char* buffer = nullptr;
    LastOp last = LastOp::None;
};

// A file stream on a new file in the program's private temporary folder, deleted with the stream.
class FWTempFileStream : public FWFileStream {
public:
    FWTempFileStream(int32_t mode, int32_t byteOrder);
    ~FWTempFileStream() override;
};

// A path in the program's private temporary folder (made once, readable by its owner only) that does
// not exist yet: the counter's value followed by ".tmp". One static path, overwritten by each call.
const FWFilePath& FWU_MakeTempFilePath();

// Writes a document to a fresh file beside it; Commit rotates numbered backups and puts the new file in
// place. The old document stays under its name until the new one replaces it in one rename.
class FWSafeFileWriter {
public:
    FWSafeFileWriter(int32_t byteOrder, const FWString& target, int32_t backups);
    ~FWSafeFileWriter();
    FWSafeFileWriter(const FWSafeFileWriter&) = delete;
    FWSafeFileWriter& operator=(const FWSafeFileWriter&) = delete;

    FWFileStream& GetStream() { return *stream; }
    // Throws FWWriteFailedException when a step fails; the old document survives every failure.
    void Commit();
    bool IsCommitted() const { return committed; }
    const FWFilePath& GetTemporaryPath() const { return temporary; }

    // The target itself when it does not exist; else the target's folder and a counter value.
    static void MakeTempName(const FWString& target, FWFilePath& result);
    // Generation 0 is the target, 1 the name followed by ".bak", g the name, ".bak", a blank and g.
    static void MakeBackupName(const FWString& target, FWFilePath& result, int32_t generation);

private:
    FWFilePath target;
    FWFilePath temporary;
    FWFileStream* stream = nullptr;
    int32_t backups = 0;
    bool committed = false;
};
