// The local render slot.
#include "farm/controller/Sm_RenderLocal.h"

#include <string>
#include <vector>

#include "farm/comm/Comm_SharedMem.h"
#include "farm/comm/ControlFileTable.h"
#include "farm/comm/SKC_Commands.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/IPC_Launch.h"
#include "framework/tarvik/Strm_FileStream.h"

namespace {

constexpr uint32_t kApplicationType = 0x4150504C;   // 'APPL'

FS_Path InProgramFolder(const char* name, uint32_t type) {
    FS_Path path;
    FS_GetFolderPath(kFS_ProgramFolder, path);
    path.AppendCName(name);
    path.SetFileType(type);
    return path;
}

std::string NativeFile(const FS_Path& path) {
    FWDynamicString text;
    FS_GetNativePath(path, text);
    return std::string(text.GetText(), text.GetLength());
}

}  // namespace

Sm_RenderLocal::~Sm_RenderLocal() {
    RequestStop();
    Join();
}

void Sm_RenderLocal::Run() {
    controllerQueue_.Post(new Sm_MainEventIdle(this));
    RunLoop(*this);
}

void Sm_RenderLocal::RequestStop() {
    Comm_QueueThread::RequestStop();
    Post(new Sm_RenderEventAbort);
}

void Sm_RenderLocal::HandleAbort(const Sm_RenderEventAbort&) { Comm_QueueThread::RequestStop(); }

void Sm_RenderLocal::PrepareControlFile(const FS_Path& controlFile) {
    std::vector<ControlFileEntry> entries;
    Strm_FileStream stream(controlFile, kStrm_ReadWrite);
    ControlFileTable_Read(stream, entries);
    for (ControlFileEntry& entry : entries) {
        CheckStop();
        if (entry.GetFlags() == 1) {
            localOutput_ = InProgramFolder("Skeldar_Output.img", 0);
            entry.SetSecondPath(localOutput_);
        } else {
            entry.SetSecondNames({});
        }
    }
    ControlFileTable_Write(stream, entries);
}

void Sm_RenderLocal::HandleRender(const Sm_RenderEventRender& event) {
    try {
        const FS_Path control = InProgramFolder("Zedivu.ccn", 0x4F564443);   // 'OVDC'
        if (FS_FileExists(control)) FS_DeleteFile(control);
        FS_CopyFile(event.GetControlFile(), control);
        const FS_Path program = InProgramFolder("Zedivu", kApplicationType);
        if (!FS_FileExists(program)) throw SKC_CameraNotFoundX();
        PrepareControlFile(control);

        // One locked step clears what an earlier frame left (error, quit, finished, abort) and asks anew.
        block_.RequestRender();
        if (!block_.IsCameraAttached()) {
            try {
                IPC_LaunchApplication(program);
            } catch (...) {
                if (!block_.IsCameraAttached()) throw SKC_CantLaunchCameraX();
            }
        }
        controllerQueue_.Post(new Sm_MainEventRendering(this, 0));
        const std::string programFile = NativeFile(program);
        for (;;) {
            CheckStop();
            Sleep(kPollPeriodMs);
            CheckStop();
            if (block_.IsRenderFinished()) break;
            int32_t number = 0, library = 0, kind = 0;
            std::string message;
            block_.GetError(&number, &library, &kind, &message);
            if (!message.empty()) {
                controllerQueue_.Post(new Sm_MainEventError(this, message));
                return;
            }
            if (block_.HasCameraQuit()) {
                controllerQueue_.Post(new Sm_MainEventError(this, "The camera application was terminated"));
                return;
            }
            if (block_.IsCameraAttached()) {
                // Only this folder's renderer counts: another one on the machine is no sign of ours.
                if (IPC_IsProgramFileRunning(programFile)) {
                    controllerQueue_.Post(new Sm_MainEventRendering(this, 0));
                } else {
                    controllerQueue_.Post(new Sm_MainEventError(this, "The local Zedivu application crashed."));
                    return;
                }
            }
        }
        try {
            FS_DeleteFile(event.GetOutputFile());
        } catch (...) {
            // The copy below overwrites it anyway.
        }
        FS_CopyFile(InProgramFolder("Skeldar_Output.img", 0), event.GetOutputFile());
        controllerQueue_.Post(new Sm_MainEventRendering(this, 1000));
        controllerQueue_.Post(new Sm_MainEventIdle(this));
    } catch (const SKC_CameraNotFoundX&) {
        controllerQueue_.Post(
            new Sm_MainEventError(this, "The Zedivu application couldn't be found on the local machine"));
    } catch (const SKC_CantLaunchCameraX&) {
        controllerQueue_.Post(
            new Sm_MainEventError(this, "The Zedivu application couldn't be launched on the local machine"));
    } catch (const FS_Exception&) {
        controllerQueue_.Post(new Sm_MainEventError(this, "File system error"));
    } catch (const Thds_TerminateThreadX&) {
        block_.SetAbortRequest(true);
        throw;
    } catch (...) {
        controllerQueue_.Post(new Sm_MainEventError(this, "Unspecified error"));
        throw;
    }
}
