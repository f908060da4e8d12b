// A render node's conversation with one controller.
//
// Sections: status events; the renderer process; result codes; the request loop; render; status.
#include "farm/node/Ss_SlaveTransaction.h"

#include <cerrno>
#include <map>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "farm/comm/ControlFileTable.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "framework/util/IFFDispatcher.h"

extern char** environ;

// --- Status events -----------------------------------------------------------------------------------------------

void Ss_SlaveEventStatus::Dispatch(Comm_EventHandler& handler) {
    if (auto* slave = dynamic_cast<Ss_SlaveEventHandler*>(&handler)) slave->HandleSlaveStatus(*this);
}

// --- The renderer process ----------------------------------------------------------------------------------------

namespace {

std::string NativeText(const FS_Path& path) {
    FWStr<4095> native;
    FS_GetNativePath(path, native);
    return std::string(native.GetText(), native.GetLength());
}

}  // namespace

void Ss_Renderer::ProgramPath(FS_Path& path) {
    SKC_GetServiceFolder(path);
    path.AppendCName("Zedivu");
    path.SetFileType(FW_FourCC("APPL"));
}

bool Ss_Renderer::Launch() {
    FS_Path program;
    ProgramPath(program);
    std::string native = NativeText(program);
    std::lock_guard<std::mutex> lock(mutex_);
    char* argv[] = {native.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, native.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    pid_ = pid;
    return true;
}

void Ss_Renderer::Reap() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pid_ == 0) return;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno == ECHILD)) pid_ = 0;
}

bool Ss_Renderer::HasLiveChild() {
    Reap();
    std::lock_guard<std::mutex> lock(mutex_);
    return pid_ != 0;
}

bool Ss_Renderer::IsRunning() {
    Reap();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pid_ != 0) return true;
    }
    FS_Path program;
    ProgramPath(program);
    return IPC_IsProgramFileRunning(NativeText(program));
}

// --- Result codes ------------------------------------------------------------------------------------------------

uint16_t Ss_ResultCodeOf(const char* className) {
    static const std::map<std::string, uint16_t> table = {
        {"FS_Exception", 1}, {"FS_FileNotFoundX", 4}, {"FS_DirectoryNotFoundX", 4}, {"FS_DuplicateFileX", 8},
        {"FS_DuplicateDirectoryX", 8}, {"FS_FileNotOpenX", 1}, {"FS_FileAlreadyOpenX", 1}, {"FS_NotAFileX", 1},
        {"FS_NotADirectoryX", 1}, {"FS_ReadErrorX", 7}, {"FS_WriteErrorX", 8}, {"FS_EndOfDataX", 6},
        {"FS_InvalidPrivilegeX", 9}, {"FS_InvalidAccessX", 9}, {"FS_BadPathNameX", 1}, {"FS_DiskFullX", 5},
        {"FS_DirectoryNotEmptyX", 1}, {"SKC_ExceptionX", 1}, {"SKC_BadRequestX", 1}, {"SKC_BadResponseX", 1},
        {"SKC_SlaveIsBusyX", 3}, {"SKC_BadFileNameX", 1}, {"SKC_CameraNotFoundX", 10},
        {"SKC_CantLaunchCameraX", 11}, {"SKC_CameraErrorX", 12}, {"SKC_CameraWasAbortedX", 13},
    };
    if (className == nullptr) return 1;
    const auto found = table.find(className);
    return found == table.end() ? 1 : found->second;
}

uint16_t Ss_ResultCodeOfCurrentException() {
    try {
        throw;
    } catch (const Env_ExceptionX& failure) {
        return Ss_ResultCodeOf(failure.name());
    } catch (...) {
        return 1;
    }
}

// --- The request loop --------------------------------------------------------------------------------------------

Ss_SlaveTransaction::Ss_SlaveTransaction(Comm_EventQueue& queue, std::unique_ptr<Net_Connection> connection,
                                         Ss_StatusBlock& block, Ss_Renderer& renderer)
    : queue_(queue), server_(std::move(connection)), block_(block), renderer_(renderer),
      peer_(server_.Connection().GetPeerAddress().GetAddress()) {}

Ss_SlaveTransaction::~Ss_SlaveTransaction() {
    Interrupt();
    RequestStop();
    Join();
}

void Ss_SlaveTransaction::Post(const char* master, const char* job, const char* status) {
    queue_.Post(new Ss_SlaveEventStatus(master, job, status));
}

void Ss_SlaveTransaction::Run() {
    try {
        for (;;) {
            CheckStop();
            std::unique_ptr<SKT_Request> request;
            try {
                request = server_.ReceiveRequest();
            } catch (const SKT_RequestX&) {
                // A header that cannot be trusted leaves no way to find the next message: close.
                Post(nullptr, nullptr, "Closed a connection after an unreadable request header");
                break;
            }
            if (!Serve(*request)) break;
        }
    } catch (...) {
        // The controller went away, the connection was idle too long, or the node quits.
    }
    server_.Connection().Shutdown();
    finished_.store(true);
}

bool Ss_SlaveTransaction::Serve(const SKT_Request& request) {
    if (!request.IsIntact()) {
        SKC_ReplyCode(server_, request, kSKC_BadRequest);
        Post(nullptr, nullptr, "Bad request: the checksum does not match");
        return true;
    }
    SKC_CommandHeader header;
    uint8_t code = 0;
    try {
        code = SKC_ParseCommand(request, header, nullptr);
    } catch (const SKC_BadRequestX&) {
        SKC_ReplyCode(server_, request, kSKC_BadRequest);
        Post(nullptr, nullptr, "Bad request: not a render-control command");
        return true;
    }
    if (header.masterId != peer_) {
        SKC_ReplyCode(server_, request, kSKC_BadRequest);
        Post(nullptr, nullptr, "Bad request: the master id is not the address it comes from");
        return true;
    }
    if (code == kSKC_Render) {
        Render(server_, request);
        return true;
    }
    if (code == kSKC_Status) {
        Status(server_, request);
        return true;
    }
    const uint32_t ownerBefore = SKC_GetOwnerId();
    SKC_Dispatch(server_, request, code, header, peer_);
    switch (code) {
    case kSKC_Reserve: {
        if (SKC_GetOwnerId() != header.masterId) return false;
        std::string host;
        Net_LookupHostName(header.masterId, host);
        Post(host.c_str(), header.jobName.c_str(), "Acquired by a master");
        return true;
    }
    case kSKC_Release:
        if (ownerBefore == header.masterId) Post("None", "None", "Released from last master");
        return false;
    case kSKC_CheckFile: return true;
    case kSKC_PutBlock:
    case kSKC_GetBlock: {
        if (SKC_GetOwnerId() != header.masterId) return false;
        try {
            std::string name;
            uint32_t index = 0;
            SKC_ParseBlockRequest(request, name, index);
            const std::string text =
                std::string(code == kSKC_PutBlock ? "Receiving file " : "Sending file ") + name + ", block " +
                std::to_string(index);
            Post(nullptr, nullptr, text.c_str());
        } catch (const SKC_ExceptionX&) {
            // Answered already; nothing to show.
        }
        return true;
    }
    case kSKC_Abort:
        if (ownerBefore == header.masterId) block_.SetAbortRequest(true);
        return false;
    default: {
        const std::string text = "Bad request: unknown command " + std::to_string(code);
        Post(nullptr, nullptr, text.c_str());
        return true;
    }
    }
}

// --- Render ------------------------------------------------------------------------------------------------------

namespace {

// The name an entry keeps: the last of its second folder list, or of its first when the second is empty;
// empty when both are empty (such an entry is left as it is).
std::string EntryName(const ControlFileEntry& entry) {
    const auto& names = entry.SecondNames().empty() ? entry.FirstNames() : entry.SecondNames();
    return names.empty() ? std::string() : names.back();
}

}  // namespace

void Ss_SlaveTransaction::Render(SKT_Server& server, const SKT_Request& request) {
    try {
        const uint32_t master = SKC_GetMasterId(request);
        uint32_t owner;
        std::string job, folderName;
        SKC_GetOwner(&owner, &job, &folderName);
        if (master != owner) throw SKC_SlaveIsBusyX(owner, job);

        FS_Path jobFolder, source, work, plugIns, shaders;
        SKC_MakeJobFolder(jobFolder);
        source = jobFolder;
        source.AppendCName("Camera_temp");
        source.SetFileType(FW_FourCC("OVDC"));
        SKC_GetServiceFolder(work);
        plugIns = shaders = work;
        work.AppendCName("Zedivu.ccn");
        plugIns.AppendCName("OV Rivaded");
        shaders.AppendCName("OV Shaders");

        // Every name that will become a path is checked before anything is touched.
        {
            Strm_FileStream in(source, kStrm_Read);
            std::vector<ControlFileEntry> entries;
            ControlFileTable_Read(in, entries);
            for (const ControlFileEntry& entry : entries) {
                const std::string name = EntryName(entry);
                if (!name.empty() && !SKC_IsValidName(name)) throw SKC_BadFileNameX();
            }
        }
        if (FS_FileExists(work)) FS_DeleteFile(work);
        FS_CopyFile(source, work);
        {
            Strm_FileStream stream(work, kStrm_ReadWrite);
            std::vector<ControlFileEntry> entries;
            ControlFileTable_Read(stream, entries);
            for (ControlFileEntry& entry : entries) {
                const std::string name = EntryName(entry);
                if (name.empty()) continue;
                FS_Path location = (entry.GetFlags() & 0x10) != 0   ? plugIns
                                   : (entry.GetFlags() & 0x20) != 0 ? shaders
                                                                    : jobFolder;
                location.AppendCName(name.c_str());
                entry.SetSecondPath(location);
            }
            ControlFileTable_Write(stream, entries);
        }

        block_.RequestRender();
        // A renderer that died without detaching would never take the request.
        if (block_.IsCameraAttached() && !renderer_.IsRunning()) block_.SetCameraAttached(false);
        // A renderer this node started that has not attached yet takes the request when it does.
        if (!block_.IsCameraAttached() && !renderer_.HasLiveChild()) {
            FS_Path program;
            Ss_Renderer::ProgramPath(program);
            if (!FS_FileExists(program)) throw SKC_CameraNotFoundX();
            if (!renderer_.Launch() && !block_.IsCameraAttached()) throw SKC_CantLaunchCameraX();
        }
        SKC_ReplyCode(server, request, kSKC_Ok);
        Post(nullptr, nullptr, "Rendering");
    } catch (const Net_ExceptionX&) {
        throw;
    } catch (const SKT_ExceptionX&) {
        throw;
    } catch (const SKC_SlaveIsBusyX&) {
        Post(nullptr, nullptr, "Error while commencing/continuing rendering");
        SKC_ReplyBusy(server, request);
    } catch (const SKC_BadFileNameX&) {
        Post(nullptr, nullptr, "Error while commencing/continuing rendering");
        SKC_ReplyCode(server, request, kSKC_BadRequest);
    } catch (...) {
        const uint16_t code = Ss_ResultCodeOfCurrentException();
        Post(nullptr, nullptr, "Error while commencing/continuing rendering");
        SKC_ReplyCode(server, request, code);
    }
}

// --- Status ------------------------------------------------------------------------------------------------------

void Ss_SlaveTransaction::Status(SKT_Server& server, const SKT_Request& request) {
    bool finished = false, error = false, aborted = false, rendering = false;
    std::string text;
    if (block_.IsRenderFinished()) {
        finished = true;
    } else {
        int32_t number = 0, library = 0, kind = 0;
        std::string message;
        block_.GetError(&number, &library, &kind, &message);
        if (!message.empty()) {
            error = true;
        } else if (block_.HasCameraQuit()) {
            aborted = true;
        } else if (block_.IsCameraAttached()) {
            if (renderer_.IsRunning()) {
                rendering = true;
                text = block_.GetStatusText();
            } else {
                error = true;   // gone without detaching
            }
        }
    }
    renderer_.Reap();
    SKC_ReplyStatus(server, request, rendering, finished, error, aborted);
    if (rendering) Post(nullptr, nullptr, ("Rendering: " + text).c_str());
}
