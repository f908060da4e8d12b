// The render-control commands: the command and result payloads, the result codes with their exceptions, the
// message routines both sides share, and the client through which a controller drives one node.
//
// Command: "SKC Cmnd", version 1, master id (32-bit), job folder name and job name (counted strings: 32-bit
// count and the bytes), command code, command version 1, arguments. Result: "SKC Rslt", version 1, 16-bit
// code, data. Big-endian throughout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "farm/comm/SKT_Transport.h"
#include "framework/tarvik/FS_DateTime.h"
#include "framework/tarvik/FS_Path.h"

#define SKC_DECLARE_EXCEPTION(Class, Base)                       \
    class Class : public Base {                                  \
    public:                                                      \
        const char* name() const override { return #Class; }     \
    }
SKC_DECLARE_EXCEPTION(SKC_ExceptionX, Env_ExceptionX);
SKC_DECLARE_EXCEPTION(SKC_BadRequestX, SKC_ExceptionX);
SKC_DECLARE_EXCEPTION(SKC_BadResponseX, SKC_ExceptionX);
SKC_DECLARE_EXCEPTION(SKC_BadFileNameX, SKC_ExceptionX);
SKC_DECLARE_EXCEPTION(SKC_CameraNotFoundX, SKC_ExceptionX);
SKC_DECLARE_EXCEPTION(SKC_CantLaunchCameraX, SKC_ExceptionX);
SKC_DECLARE_EXCEPTION(SKC_CameraErrorX, SKC_ExceptionX);
SKC_DECLARE_EXCEPTION(SKC_CameraWasAbortedX, SKC_ExceptionX);
#undef SKC_DECLARE_EXCEPTION

class SKC_SlaveIsBusyX : public SKC_ExceptionX {
public:
    SKC_SlaveIsBusyX(uint32_t ownerId, std::string jobName) : ownerId_(ownerId), jobName_(std::move(jobName)) {}
    const char* name() const override { return "SKC_SlaveIsBusyX"; }
    uint32_t GetOwnerId() const { return ownerId_; }
    const std::string& GetJobName() const { return jobName_; }

private:
    uint32_t ownerId_;
    std::string jobName_;
};

enum SKC_CommandCode : uint8_t {
    kSKC_Reserve = 1, kSKC_Release = 2, kSKC_CheckFile = 3, kSKC_PutBlock = 4, kSKC_GetBlock = 5,
    kSKC_Render = 6, kSKC_Status = 7, kSKC_Abort = 8,
};

enum SKC_ResultCode : uint16_t {
    kSKC_Ok = 0, kSKC_Failed = 1, kSKC_BadRequest = 2, kSKC_Busy = 3, kSKC_FileNotFound = 4, kSKC_DiskFull = 5,
    kSKC_EndOfData = 6, kSKC_ReadError = 7, kSKC_WriteError = 8, kSKC_NoAccess = 9, kSKC_CameraNotFound = 10,
    kSKC_CantLaunchCamera = 11, kSKC_CameraError = 12, kSKC_CameraAborted = 13,
};

// Files travel in blocks of exactly this size; the last, short block carries the sender's date-time.
inline constexpr uint32_t kSKC_BlockSize = 10240;
inline constexpr size_t kSKC_ResultHeaderBytes = 11;

// A growing payload with the big-endian writers.
class SKC_Writer {
public:
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void Bytes(const void* data, size_t n);
    void CountedString(const std::string& text);
    void DateTime(const FS_DateTime& time);
    std::vector<uint8_t> bytes;
};

// Reads a payload with checks: running past its end, or a counted string longer than what is left, throws
// the exception that the reader was made for (SKC_BadRequestX on the node, SKC_BadResponseX on the client).
class SKC_Reader {
public:
    enum class Side { Node, Client };
    SKC_Reader(const uint8_t* data, size_t size, Side side, size_t offset = 0)
        : data_(data), size_(size), offset_(offset), side_(side) {}
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    void Bytes(void* out, size_t n);
    const uint8_t* Skip(size_t n);   // the position of the n bytes skipped
    std::string CountedString();
    FS_DateTime DateTime();
    size_t Offset() const { return offset_; }
    size_t Remaining() const { return size_ - offset_; }

private:
    [[noreturn]] void Fail() const;
    void Need(size_t n) const {
        if (n > size_ - offset_) Fail();
    }
    const uint8_t* data_;
    size_t size_;
    size_t offset_;
    Side side_;
};

struct SKC_CommandHeader {
    uint32_t masterId = 0;
    std::string jobFolderName;
    std::string jobName;
};

void SKC_WriteCommandHeader(SKC_Writer& out, const SKC_CommandHeader& header);
// Wrong magic or version: SKC_BadRequestX.
void SKC_ReadCommandHeader(SKC_Reader& in, SKC_CommandHeader& header);
void SKC_WriteResultHeader(SKC_Writer& out, uint16_t code);
void SKC_WriteCountedString(SKC_Writer& out, const std::string& text);
std::string SKC_ReadCountedString(SKC_Reader& in);
void SKC_WriteDateTime(SKC_Writer& out, const FS_DateTime& time);
FS_DateTime SKC_ReadDateTime(SKC_Reader& in);
// Checks a response and raises per its code; answers the offset where the data of code 0 begins.
size_t SKC_CheckResult(const SKT_Payload& payload);
// Raises the exception of a result code (returns for 0).
void SKC_RaiseForCode(uint16_t code, const uint8_t* data, size_t size, size_t dataOffset);

// A name that becomes one component of a path on the node: 1 to 255 bytes, no '/', no NUL, not "." or "..".
bool SKC_IsValidName(const std::string& name);

class SKC_RenderControl {
public:
    explicit SKC_RenderControl(const Net_Address& node);
    virtual ~SKC_RenderControl();

    // The master id is the address this side is connected from: what the node sees as its peer.
    void Reserve(const std::string& jobFolderName, const std::string& jobName);
    void Release();
    // Sends the file unless the node holds it with this size and date-time already (`always` sends it in any
    // case: content that changes under one name, each frame's control file, can share size and date to the
    // second); a file whose size is a multiple of the block size (an empty one included) ends with a block
    // that stamps the date-time too only when it is short: an empty file is sent as one empty block 0, which
    // empties the node's copy.
    void PutFile(const FS_Path& local, const std::string& name, bool always = false);
    void GetFile(const FS_Path& local, const std::string& name);
    void Render();
    void GetStatus(uint8_t& rendering, uint16_t& progress);
    // From any thread: the running request ends with Net_AbortedX.
    void Abort() { client_.Abort(); }
    SKT_Client& Transport() { return client_; }
    uint32_t GetMasterId() const { return masterId_; }

protected:
    // Progress of a transfer: the file's last name, sending (1) or fetching (0), bytes done and the total.
    virtual void ReportProgress(const std::string& name, uint8_t sending, uint64_t done, uint64_t total) = 0;

private:
    SKT_Payload Send(uint8_t code, const SKC_Writer& arguments, size_t* dataOffset);

    SKT_Client client_;
    uint32_t masterId_ = 0;
    std::string jobFolderName_;
    std::string jobName_;
};
