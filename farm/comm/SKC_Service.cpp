// The node's half of the render-control protocol.
//
// Sections: reservation; folders; parsing; answers; handlers; dispatch.
#include "farm/comm/SKC_Service.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

#include "farm/comm/ControlFileTable.h"
#include "farm/comm/Thds_Thread.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/IPC_Launch.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "framework/util/IFFDispatcher.h"

namespace {

struct Reservation {
    Thds_Mutex lock;
    uint32_t ownerId = 0;
    std::string jobFolderName;
    std::string jobName;
};

Reservation& TheReservation() {
    static Reservation reservation;
    return reservation;
}

Thds_Mutex gFolderLock;
bool gHasServiceFolder = false;
FS_Path gServiceFolder;

std::string OwnerFolderName(uint32_t id) {
    return std::to_string(id >> 24) + "_" + std::to_string((id >> 16) & 255) + "_" + std::to_string((id >> 8) & 255) +
           "_" + std::to_string(id & 255);
}

// Appends a folder and makes it when missing; a plain file of that name stays and fails the request.
void AppendFolder(FS_Path& path, const std::string& name) {
    path.AppendCName(name.c_str());
    if (FS_DirectoryExists(path)) return;
    if (FS_FileExists(path)) throw FS_NotADirectoryX();
    FS_CreateDirectoryPath(path);
}

// The file of a file command: the job folder and the name, with the request's type (which gives the
// extension).
FS_Path JobFile(const std::string& name, uint32_t type) {
    if (!SKC_IsValidName(name)) throw SKC_BadFileNameX();
    FS_Path file;
    SKC_MakeJobFolder(file);
    file.AppendCName(name.c_str());
    file.SetFileType(type);
    FWStr<255> native;
    FS_GetFileName(file, native);
    if (!SKC_IsValidName(std::string(native.GetText(), native.GetLength()))) throw SKC_BadFileNameX();
    return file;
}

// Reads the header and checks the owner and the command byte of a file command.
void ParseFileCommand(SKC_Reader& in, uint8_t expected) {
    SKC_CommandHeader header;
    SKC_ReadCommandHeader(in, header);
    if (header.masterId != SKC_GetOwnerId()) {
        uint32_t owner;
        std::string job, folder;
        SKC_GetOwner(&owner, &job, &folder);
        throw SKC_SlaveIsBusyX(owner, job);
    }
    if (in.U8() != expected || in.U8() != 1) throw SKC_BadRequestX();
}

void Respond(SKT_Server& server, const SKT_Request& request, const SKC_Writer& out) {
    server.Respond(request, out.bytes.data(), out.bytes.size());
}

}  // namespace

// --- Reservation -------------------------------------------------------------------------------------------------

bool SKC_TryReserve(uint32_t masterId, const std::string& jobFolderName, const std::string& jobName,
                    uint32_t* ownerId, std::string* ownerFolderName, std::string* ownerJobName) {
    Reservation& r = TheReservation();
    Thds_MutexLock lock(r.lock);
    if (r.ownerId != 0 && r.ownerId != masterId) {
        if (ownerId) *ownerId = r.ownerId;
        if (ownerFolderName) *ownerFolderName = r.jobFolderName;
        if (ownerJobName) *ownerJobName = r.jobName;
        return false;
    }
    r.ownerId = masterId;
    r.jobFolderName = jobFolderName;
    r.jobName = jobName;
    return true;
}

void SKC_ClearReservation() {
    Reservation& r = TheReservation();
    Thds_MutexLock lock(r.lock);
    r.ownerId = 0;
    r.jobFolderName.clear();
    r.jobName.clear();
}

bool SKC_ReleaseBy(uint32_t masterId) {
    Reservation& r = TheReservation();
    Thds_MutexLock lock(r.lock);
    if (r.ownerId != 0 && r.ownerId != masterId) return false;
    r.ownerId = 0;
    r.jobFolderName.clear();
    r.jobName.clear();
    return true;
}

void SKC_GetOwner(uint32_t* ownerId, std::string* jobName, std::string* jobFolderName) {
    Reservation& r = TheReservation();
    Thds_MutexLock lock(r.lock);
    *ownerId = r.ownerId;
    *jobName = r.jobName;
    *jobFolderName = r.jobFolderName;
}

uint32_t SKC_GetOwnerId() {
    Reservation& r = TheReservation();
    Thds_MutexLock lock(r.lock);
    return r.ownerId;
}

void SKC_GetOwnerJobName(std::string& jobName) {
    Reservation& r = TheReservation();
    Thds_MutexLock lock(r.lock);
    jobName = r.jobName;
}

void SKC_GetDefaultStatus(uint8_t& rendering, uint16_t& progress) {
    rendering = 1;
    progress = 500;
}

// --- Folders -----------------------------------------------------------------------------------------------------

void SKC_SetServiceFolder(const FS_Path& folder) {
    Thds_MutexLock lock(gFolderLock);
    gServiceFolder = folder;
    gHasServiceFolder = true;
}

void SKC_GetServiceFolder(FS_Path& folder) {
    {
        Thds_MutexLock lock(gFolderLock);
        if (gHasServiceFolder) {
            folder = gServiceFolder;
            return;
        }
    }
    FS_GetFolderPath(-2, folder);
}

void SKC_MakeJobFolder(FS_Path& folder) {
    uint32_t owner;
    std::string job, folderName;
    SKC_GetOwner(&owner, &job, &folderName);
    if (!job.empty() && !SKC_IsValidName(job)) throw SKC_BadFileNameX();
    SKC_GetServiceFolder(folder);
    AppendFolder(folder, OwnerFolderName(owner));
    if (!job.empty()) AppendFolder(folder, job);
}

void SKC_SetModificationTime(const FS_Path& file, const FS_DateTime& time) {
    std::tm fields{};
    fields.tm_year = time.GetYear() - 1900;
    fields.tm_mon = time.GetMonth();
    fields.tm_mday = time.GetDay() + 1;
    fields.tm_hour = time.GetHour();
    fields.tm_min = time.GetMinute();
    fields.tm_sec = time.GetSecond();
    const time_t seconds = timegm(&fields);
    FWStr<4095> native;
    FS_GetNativePath(file, native);
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    if (utimensat(AT_FDCWD, native.GetText(), times, AT_SYMLINK_NOFOLLOW) != 0) throw FS_WriteErrorX();
}

// --- Parsing -----------------------------------------------------------------------------------------------------

uint8_t SKC_ParseCommand(const SKT_Request& request, SKC_CommandHeader& header, size_t* offset) {
    SKC_Reader in(request.GetPayloadData(), request.GetPayloadSize(), SKC_Reader::Side::Node);
    SKC_ReadCommandHeader(in, header);
    const uint8_t code = in.U8();
    if (offset != nullptr) *offset = in.Offset();
    return code;
}

uint32_t SKC_GetMasterId(const SKT_Request& request) {
    SKC_Reader in(request.GetPayloadData(), request.GetPayloadSize(), SKC_Reader::Side::Node);
    SKC_CommandHeader header;
    SKC_ReadCommandHeader(in, header);
    return header.masterId;
}

void SKC_ParseBlockRequest(const SKT_Request& request, std::string& name, uint32_t& index) {
    SKC_CommandHeader header;
    size_t offset = 0;
    const uint8_t code = SKC_ParseCommand(request, header, &offset);
    SKC_Reader in(request.GetPayloadData(), request.GetPayloadSize(), SKC_Reader::Side::Node, offset);
    in.U8();                  // command version
    name = in.CountedString();
    in.U32();                 // file type
    if (code == kSKC_PutBlock) in.DateTime();
    index = in.U32();
}

// --- Answers -----------------------------------------------------------------------------------------------------

void SKC_ReplyCode(SKT_Server& server, const SKT_Request& request, uint16_t code) {
    SKC_Writer out;
    SKC_WriteResultHeader(out, code);
    Respond(server, request, out);
}

void SKC_ReplyBusy(SKT_Server& server, const SKT_Request& request) {
    uint32_t owner;
    std::string job, folder;
    SKC_GetOwner(&owner, &job, &folder);
    SKC_Writer out;
    SKC_WriteResultHeader(out, kSKC_Busy);
    out.U32(owner);
    out.CountedString(job);
    Respond(server, request, out);
}

void SKC_ReplyCheckFile(SKT_Server& server, const SKT_Request& request, uint8_t present) {
    SKC_Writer out;
    SKC_WriteResultHeader(out, kSKC_Ok);
    out.U8(present);
    Respond(server, request, out);
}

void SKC_ReplyStatusValues(SKT_Server& server, const SKT_Request& request, uint8_t rendering, uint16_t progress) {
    SKC_Writer out;
    SKC_WriteResultHeader(out, kSKC_Ok);
    out.U8(1);
    out.U8(rendering);
    out.U16(progress);
    Respond(server, request, out);
}

void SKC_ReplyStatus(SKT_Server& server, const SKT_Request& request, bool running, bool finished, bool error,
                     bool aborted) {
    SKC_Writer out;
    SKC_WriteResultHeader(out, error ? kSKC_CameraError : aborted ? kSKC_CameraAborted : kSKC_Ok);
    out.U8(1);
    out.U8(running && !finished && !error && !aborted ? 1 : 0);
    out.U16(finished ? 1000 : 0);
    Respond(server, request, out);
}

uint16_t SKC_CodeOfCurrentException() {
    try {
        throw;
    } catch (const FS_FileNotFoundX&) {
        return kSKC_FileNotFound;
    } catch (const FS_DirectoryNotFoundX&) {
        return kSKC_FileNotFound;
    } catch (const FS_EndOfDataX&) {
        return kSKC_EndOfData;
    } catch (const FS_ReadErrorX&) {
        return kSKC_ReadError;
    } catch (const FS_WriteErrorX&) {
        return kSKC_WriteError;
    } catch (const FS_InvalidPrivilegeX&) {
        return kSKC_NoAccess;
    } catch (const FS_InvalidAccessX&) {
        return kSKC_NoAccess;
    } catch (const SKC_BadRequestX&) {
        return kSKC_BadRequest;
    } catch (const SKC_BadFileNameX&) {
        return kSKC_BadRequest;
    } catch (const SKC_CameraNotFoundX&) {
        return kSKC_CameraNotFound;
    } catch (const SKC_CantLaunchCameraX&) {
        return kSKC_CantLaunchCamera;
    } catch (const SKC_SlaveIsBusyX&) {
        return kSKC_Busy;
    } catch (...) {
        return kSKC_Failed;
    }
}

// --- Handlers ----------------------------------------------------------------------------------------------------

namespace {

void CheckFile(SKT_Server& server, const SKT_Request& request) {
    SKC_Reader in(request.GetPayloadData(), request.GetPayloadSize(), SKC_Reader::Side::Node);
    ParseFileCommand(in, kSKC_CheckFile);
    const std::string name = in.CountedString();
    const uint32_t type = in.U32();
    const uint32_t size = in.U32();
    const FS_DateTime time = in.DateTime();
    const FS_Path file = JobFile(name, type);
    uint8_t present = 0;
    if (FS_FileExists(file) && FS_GetFileSize(file) == size) {
        FS_DateTime stamped;
        FS_GetModificationTime(file, stamped);
        present = stamped.IsEqual(time) ? 1 : 0;
    }
    SKC_ReplyCheckFile(server, request, present);
}

void PutBlock(SKT_Server& server, const SKT_Request& request) {
    SKC_Reader in(request.GetPayloadData(), request.GetPayloadSize(), SKC_Reader::Side::Node);
    ParseFileCommand(in, kSKC_PutBlock);
    const std::string name = in.CountedString();
    const uint32_t type = in.U32();
    const FS_DateTime time = in.DateTime();
    const uint32_t index = in.U32();
    const uint32_t blockSize = in.U32();
    const uint32_t length = in.U32();
    if (blockSize != kSKC_BlockSize || length > kSKC_BlockSize || length != in.Remaining()) throw SKC_BadRequestX();
    const uint8_t* data = in.Skip(length);
    const FS_Path file = JobFile(name, type);
    if (length == 0 && index != 0) {
        SKC_ReplyCode(server, request, kSKC_Ok);
        return;
    }
    {
        // Block 0 starts the file afresh; later blocks go into what is there.
        Strm_FileStream stream(file, index == 0 ? kStrm_Write : kStrm_ReadWrite);
        stream.SetPosition(uint64_t(index) * kSKC_BlockSize);
        if (length != 0) stream.Write(data, length);
    }
    if (length < kSKC_BlockSize) SKC_SetModificationTime(file, time);
    SKC_ReplyCode(server, request, kSKC_Ok);
}

void GetBlock(SKT_Server& server, const SKT_Request& request) {
    SKC_Reader in(request.GetPayloadData(), request.GetPayloadSize(), SKC_Reader::Side::Node);
    ParseFileCommand(in, kSKC_GetBlock);
    const std::string name = in.CountedString();
    const uint32_t type = in.U32();
    const uint32_t index = in.U32();
    const uint32_t requested = in.U32();
    if (requested == 0 || requested > kSKC_BlockSize) throw SKC_BadRequestX();
    const FS_Path file = JobFile(name, type);
    Strm_FileStream stream(file, kStrm_Read);
    const uint64_t position = uint64_t(index) * requested;
    const uint64_t size = stream.GetSize();
    // A start past the end asks for the whole length, and the read then fails with the end of the data.
    const uint64_t count = position <= size ? std::min<uint64_t>(requested, size - position) : requested;
    if (position > size) throw FS_EndOfDataX();
    stream.SetPosition(position);
    std::vector<uint8_t> bytes(count);
    if (count != 0) stream.Read(bytes.data(), count);
    SKC_Writer out;
    SKC_WriteResultHeader(out, kSKC_Ok);
    out.U32(uint32_t(count));
    out.Bytes(bytes.data(), bytes.size());
    Respond(server, request, out);
}

// The shared render: the job's control file becomes the working one, its plain entries point into the job
// folder, and the renderer is started.
void DefaultRender(SKT_Server& server, const SKT_Request& request) {
    FS_Path jobFolder;
    SKC_MakeJobFolder(jobFolder);
    FS_Path source = jobFolder;
    source.AppendCName("Camera_temp");
    source.SetFileType(FW_FourCC("OVDC"));
    FS_Path target;
    SKC_GetServiceFolder(target);
    target.AppendCName("Zedivu.ccn");
    {
        std::vector<ControlFileEntry> entries;
        Strm_FileStream check(source, kStrm_Read);
        ControlFileTable_Read(check, entries);
        for (ControlFileEntry& entry : entries) {
            if ((entry.GetFlags() & 0x30) != 0) continue;
            const auto& names = entry.SecondNames().empty() ? entry.FirstNames() : entry.SecondNames();
            if (names.empty() || !SKC_IsValidName(names.back())) throw SKC_BadFileNameX();
        }
    }
    if (FS_FileExists(target)) FS_DeleteFile(target);
    FS_CopyFile(source, target);
    {
        Strm_FileStream stream(target, kStrm_ReadWrite);
        std::vector<ControlFileEntry> entries;
        ControlFileTable_Read(stream, entries);
        for (ControlFileEntry& entry : entries) {
            if ((entry.GetFlags() & 0x30) != 0) continue;
            const auto& names = entry.SecondNames().empty() ? entry.FirstNames() : entry.SecondNames();
            FS_Path relocated = jobFolder;
            relocated.AppendCName(names.back().c_str());
            entry.SetSecondPath(relocated);
        }
        ControlFileTable_Write(stream, entries);
    }
    FS_Path program;
    SKC_GetServiceFolder(program);
    program.AppendCName("Zedivu");
    if (!FS_FileExists(program)) throw SKC_CameraNotFoundX();
    try {
        IPC_LaunchApplication(program);
    } catch (...) {
        throw SKC_CantLaunchCameraX();
    }
    SKC_ReplyCode(server, request, kSKC_Ok);
}

}  // namespace

// --- Dispatch ----------------------------------------------------------------------------------------------------

void SKC_Dispatch(SKT_Server& server, const SKT_Request& request, uint8_t code, const SKC_CommandHeader& header,
                  uint32_t peerAddress) {
    try {
        if (!request.IsIntact() || header.masterId != peerAddress) throw SKC_BadRequestX();
        switch (code) {
        case kSKC_Reserve: {
            if (!header.jobName.empty() && !SKC_IsValidName(header.jobName)) throw SKC_BadFileNameX();
            uint32_t owner;
            std::string folder, job;
            if (SKC_TryReserve(header.masterId, header.jobFolderName, header.jobName, &owner, &folder, &job))
                SKC_ReplyCode(server, request, kSKC_Ok);
            else
                SKC_ReplyBusy(server, request);
            return;
        }
        case kSKC_Release:
            if (SKC_ReleaseBy(header.masterId)) SKC_ReplyCode(server, request, kSKC_Ok);
            else SKC_ReplyBusy(server, request);
            return;
        case kSKC_CheckFile: CheckFile(server, request); return;
        case kSKC_PutBlock: PutBlock(server, request); return;
        case kSKC_GetBlock: GetBlock(server, request); return;
        case kSKC_Render:
            if (header.masterId != SKC_GetOwnerId()) throw SKC_SlaveIsBusyX(0, std::string());
            DefaultRender(server, request);
            return;
        case kSKC_Status: {
            uint8_t rendering;
            uint16_t progress;
            SKC_GetDefaultStatus(rendering, progress);
            SKC_ReplyStatusValues(server, request, rendering, progress);
            return;
        }
        case kSKC_Abort:
            if (SKC_GetOwnerId() != 0 && header.masterId != SKC_GetOwnerId()) throw SKC_SlaveIsBusyX(0, std::string());
            SKC_ReplyCode(server, request, kSKC_Ok);
            return;
        default: throw SKC_BadRequestX();
        }
    } catch (const Net_ExceptionX&) {
        throw;
    } catch (const SKT_ExceptionX&) {
        throw;
    } catch (const SKC_SlaveIsBusyX&) {
        SKC_ReplyBusy(server, request);
    } catch (...) {
        SKC_ReplyCode(server, request, SKC_CodeOfCurrentException());
    }
}
