// The render-control commands and the controller's client.
#include "farm/comm/SKC_Commands.h"

#include <cstring>

#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Strm_FileStream.h"

namespace {

constexpr char kCommandMagic[8] = {'S', 'K', 'C', ' ', 'C', 'm', 'n', 'd'};
constexpr char kResultMagic[8] = {'S', 'K', 'C', ' ', 'R', 's', 'l', 't'};

std::string LastNameText(const FS_Path& path) {
    if (path.GetNumNames() == 0) return std::string();
    const FWString& name = path.LastName();
    return std::string(name.GetText(), name.GetLength());
}

}  // namespace

// --- Messages ----------------------------------------------------------------------------------------------------

void SKC_Writer::U16(uint16_t v) {
    U8(uint8_t(v >> 8));
    U8(uint8_t(v));
}

void SKC_Writer::U32(uint32_t v) {
    U16(uint16_t(v >> 16));
    U16(uint16_t(v));
}

void SKC_Writer::Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
}

void SKC_Writer::CountedString(const std::string& text) {
    U32(uint32_t(text.size()));
    Bytes(text.data(), text.size());
}

void SKC_Writer::DateTime(const FS_DateTime& time) {
    U16(uint16_t(time.GetYear()));
    U8(time.GetMonth());
    U8(time.GetDay());
    U8(time.GetHour());
    U8(time.GetMinute());
    U8(time.GetSecond());
}

void SKC_Reader::Fail() const {
    if (side_ == Side::Node) throw SKC_BadRequestX();
    throw SKC_BadResponseX();
}

uint8_t SKC_Reader::U8() {
    Need(1);
    return data_[offset_++];
}

uint16_t SKC_Reader::U16() {
    const uint16_t high = U8();
    return uint16_t((high << 8) | U8());
}

uint32_t SKC_Reader::U32() {
    const uint32_t high = U16();
    return (high << 16) | U16();
}

void SKC_Reader::Bytes(void* out, size_t n) {
    Need(n);
    if (n != 0) std::memcpy(out, data_ + offset_, n);
    offset_ += n;
}

const uint8_t* SKC_Reader::Skip(size_t n) {
    Need(n);
    const uint8_t* at = data_ + offset_;
    offset_ += n;
    return at;
}

std::string SKC_Reader::CountedString() {
    const uint32_t n = U32();
    Need(n);
    std::string text(reinterpret_cast<const char*>(data_ + offset_), n);
    offset_ += n;
    return text;
}

FS_DateTime SKC_Reader::DateTime() {
    FS_DateTime time;
    const uint16_t year = U16();
    const uint8_t month = U8(), day = U8(), hour = U8(), minute = U8(), second = U8();
    time.Set(year, month, day, hour, minute, second);
    return time;
}

void SKC_WriteCommandHeader(SKC_Writer& out, const SKC_CommandHeader& header) {
    out.Bytes(kCommandMagic, 8);
    out.U8(1);
    out.U32(header.masterId);
    out.CountedString(header.jobFolderName);
    out.CountedString(header.jobName);
}

void SKC_ReadCommandHeader(SKC_Reader& in, SKC_CommandHeader& header) {
    char magic[8];
    in.Bytes(magic, 8);
    if (std::memcmp(magic, kCommandMagic, 8) != 0 || in.U8() != 1) throw SKC_BadRequestX();
    header.masterId = in.U32();
    header.jobFolderName = in.CountedString();
    header.jobName = in.CountedString();
}

void SKC_WriteResultHeader(SKC_Writer& out, uint16_t code) {
    out.Bytes(kResultMagic, 8);
    out.U8(1);
    out.U16(code);
}

void SKC_WriteCountedString(SKC_Writer& out, const std::string& text) { out.CountedString(text); }
std::string SKC_ReadCountedString(SKC_Reader& in) { return in.CountedString(); }
void SKC_WriteDateTime(SKC_Writer& out, const FS_DateTime& time) { out.DateTime(time); }
FS_DateTime SKC_ReadDateTime(SKC_Reader& in) { return in.DateTime(); }

void SKC_RaiseForCode(uint16_t code, const uint8_t* data, size_t size, size_t dataOffset) {
    switch (code) {
    case kSKC_Ok: return;
    case kSKC_BadRequest: throw SKC_BadRequestX();
    case kSKC_Busy: {
        SKC_Reader in(data, size, SKC_Reader::Side::Client, dataOffset);
        const uint32_t owner = in.U32();
        throw SKC_SlaveIsBusyX(owner, in.CountedString());
    }
    case kSKC_FileNotFound: throw FS_FileNotFoundX();
    case kSKC_DiskFull: throw FS_DiskFullX();
    case kSKC_EndOfData: throw FS_EndOfDataX();
    case kSKC_ReadError: throw FS_ReadErrorX();
    case kSKC_WriteError: throw FS_WriteErrorX();
    case kSKC_NoAccess: throw FS_InvalidPrivilegeX();
    case kSKC_CameraNotFound: throw SKC_CameraNotFoundX();
    case kSKC_CantLaunchCamera: throw SKC_CantLaunchCameraX();
    case kSKC_CameraError: throw SKC_CameraErrorX();
    case kSKC_CameraAborted: throw SKC_CameraWasAbortedX();
    default: throw SKC_ExceptionX();
    }
}

size_t SKC_CheckResult(const SKT_Payload& payload) {
    if (payload.size() < kSKC_ResultHeaderBytes || std::memcmp(payload.data(), kResultMagic, 8) != 0 ||
        payload[8] != 1)
        throw SKC_BadResponseX();
    const uint16_t code = uint16_t((payload[9] << 8) | payload[10]);
    SKC_RaiseForCode(code, payload.data(), payload.size(), kSKC_ResultHeaderBytes);
    return kSKC_ResultHeaderBytes;
}

bool SKC_IsValidName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// --- Client ------------------------------------------------------------------------------------------------------

SKC_RenderControl::SKC_RenderControl(const Net_Address& node) : client_(node) {}

SKC_RenderControl::~SKC_RenderControl() = default;

SKT_Payload SKC_RenderControl::Send(uint8_t code, const SKC_Writer& arguments, size_t* dataOffset) {
    // Connected first, so that the master id is the address the node sees this side at.
    client_.EnsureConnected();
    masterId_ = client_.GetLocalAddress().GetAddress();
    SKC_Writer out;
    SKC_WriteCommandHeader(out, SKC_CommandHeader{masterId_, jobFolderName_, jobName_});
    out.U8(code);
    out.U8(1);
    out.Bytes(arguments.bytes.data(), arguments.bytes.size());
    SKT_Payload response = client_.Request(out.bytes.data(), out.bytes.size());
    const size_t offset = SKC_CheckResult(response);
    if (dataOffset != nullptr) *dataOffset = offset;
    return response;
}

void SKC_RenderControl::Reserve(const std::string& jobFolderName, const std::string& jobName) {
    jobFolderName_ = jobFolderName;
    jobName_ = jobName;
    Send(kSKC_Reserve, SKC_Writer(), nullptr);
}

void SKC_RenderControl::Release() {
    Send(kSKC_Release, SKC_Writer(), nullptr);
    jobFolderName_.clear();
    jobName_.clear();
}

void SKC_RenderControl::PutFile(const FS_Path& local, const std::string& name, bool always) {
    const uint32_t type = local.GetFileType();
    const uint64_t size = FS_GetFileSize(local);
    FS_DateTime modified;
    FS_GetModificationTime(local, modified);

    if (!always) {
        SKC_Writer check;
        check.CountedString(name);
        check.U32(type);
        check.U32(uint32_t(size));
        check.DateTime(modified);
        size_t offset = 0;
        const SKT_Payload answer = Send(kSKC_CheckFile, check, &offset);
        SKC_Reader in(answer.data(), answer.size(), SKC_Reader::Side::Client, offset);
        if (in.U8() == 1) return;
    }

    const std::string shown = LastNameText(local);
    Strm_FileStream file(local, kStrm_Read);
    const uint64_t blocks = size / kSKC_BlockSize + 1;
    ReportProgress(shown, 1, 0, size);
    std::vector<uint8_t> block(kSKC_BlockSize);
    auto put = [&](uint64_t index, uint32_t length) {
        SKC_Writer out;
        out.CountedString(name);
        out.U32(type);
        out.DateTime(modified);
        out.U32(uint32_t(index));
        out.U32(kSKC_BlockSize);
        out.U32(length);
        out.Bytes(block.data(), length);
        Send(kSKC_PutBlock, out, nullptr);
    };
    for (uint64_t i = 0; i + 1 < blocks; ++i) {
        file.Read(block.data(), kSKC_BlockSize);
        put(i, kSKC_BlockSize);
        ReportProgress(shown, 1, (i + 1) * kSKC_BlockSize, size);
    }
    const uint32_t rest = uint32_t(size % kSKC_BlockSize);
    if (rest != 0) {
        file.Read(block.data(), rest);
        put(blocks - 1, rest);
        ReportProgress(shown, 1, size, size);
    } else if (size == 0) {
        // Without a block the node would keep an older copy under this name.
        put(0, 0);
    }
}

void SKC_RenderControl::GetFile(const FS_Path& local, const std::string& name) {
    Strm_FileStream file(local, kStrm_Write);
    const std::string shown = LastNameText(local);
    uint64_t written = 0;
    for (uint32_t index = 0;; ++index) {
        SKC_Writer out;
        out.CountedString(name);
        out.U32(local.GetFileType());
        out.U32(index);
        out.U32(kSKC_BlockSize);
        size_t offset = 0;
        const SKT_Payload answer = Send(kSKC_GetBlock, out, &offset);
        SKC_Reader in(answer.data(), answer.size(), SKC_Reader::Side::Client, offset);
        const uint32_t count = in.U32();
        if (count > kSKC_BlockSize || count > in.Remaining()) throw SKC_BadResponseX();
        file.Write(in.Skip(count), count);
        written += count;
        if (count < kSKC_BlockSize) {
            ReportProgress(shown, 0, written, written);
            return;
        }
        ReportProgress(shown, 0, written, 0);
    }
}

void SKC_RenderControl::Render() { Send(kSKC_Render, SKC_Writer(), nullptr); }

void SKC_RenderControl::GetStatus(uint8_t& rendering, uint16_t& progress) {
    size_t offset = 0;
    const SKT_Payload answer = Send(kSKC_Status, SKC_Writer(), &offset);
    SKC_Reader in(answer.data(), answer.size(), SKC_Reader::Side::Client, offset);
    if (in.U8() != 1) throw SKC_BadResponseX();
    rendering = in.U8();
    if (rendering > 1) throw SKC_BadResponseX();
    progress = in.U16();
}
