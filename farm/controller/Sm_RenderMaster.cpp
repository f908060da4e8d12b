// A render master.
#include "farm/controller/Sm_RenderMaster.h"

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "farm/comm/ControlFileTable.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Strm_FileStream.h"

namespace {

std::map<std::string, std::string> gErrorTexts;

}  // namespace

void Sm_FillErrorTexts() {
    gErrorTexts = {
        {"SKC_ExceptionX", "Master/slave communication error"},
        {"SKC_BadRequestX", "The slave received a bad request"},
        {"SKC_BadResponseX", "The slave sent a bad response"},
        {"SKC_SlaveIsBusyX", "The slave was busy with another job"},
        {"SKC_BadFileNameX", "An illegal filename was encountered"},
        {"SKC_CameraNotFoundX", "The camera application couldn't be found"},
        {"SKC_CantLaunchCameraX", "The camera application couldn't be launched"},
        {"SKC_CameraErrorX", "An error occurred while rendering"},
        {"SKC_CameraWasAbortedX", "The camera application was terminated before finishing"},
    };
}

const char* Sm_ErrorText(const std::string& className) {
    auto it = gErrorTexts.find(className);
    return it == gErrorTexts.end() ? nullptr : it->second.c_str();
}

uint32_t Sm_Adler32(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; ++i) {
        a = (a + bytes[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

bool Sm_KeepsOwnName(const FS_Path& path) {
    if (path.GetNumNames() == 0) return false;
    FWDynamicString name;
    FS_GetFileName(path, name);
    const std::string text(name.GetText(), name.GetLength());
    return text.find_first_of("~$") != std::string::npos;
}

std::string Sm_MakeTransferName(const FS_Path& path, std::set<uint32_t>& used) {
    FWDynamicString native;
    FS_GetNativePath(path, native);
    uint32_t id = Sm_Adler32(native.GetText(), native.GetLength());
    while (used.count(id) != 0) ++id;
    used.insert(id);
    FWDynamicString extension;
    FS_GetPrimaryExtension(path.GetFileType(), extension);
    char text[32];
    std::snprintf(text, sizeof text, "mat_%08X.", id);
    return std::string(text) + extension.GetText();
}

void Sm_SKC::ReportProgress(const std::string& name, uint8_t sending, uint64_t done, uint64_t total) {
    const uint16_t value = total == 0 ? 0 : uint16_t(done * 1000 / total);
    controllerQueue_.Post(new Sm_MainEventFile(source_, value, name, sending));
}

Sm_RenderMaster::~Sm_RenderMaster() {
    RequestStop();
    Join();
}

void Sm_RenderMaster::Run() {
    controllerQueue_.Post(new Sm_MainEventIdle(this));
    RunLoop(*this);
}

void Sm_RenderMaster::RequestStop() {
    Comm_QueueThread::RequestStop();
    Post(new Sm_RenderEventAbort);
    std::lock_guard<std::mutex> lock(clientLock_);
    if (client_ != nullptr) client_->Abort();
}

void Sm_RenderMaster::HandleAbort(const Sm_RenderEventAbort&) { Comm_QueueThread::RequestStop(); }

void Sm_RenderMaster::SetClient(Sm_SKC* client) {
    std::lock_guard<std::mutex> lock(clientLock_);
    client_ = client;
}

void Sm_RenderMaster::SendFrameFiles(SKC_RenderControl& client, const FS_Path& controlFile) {
    std::vector<ControlFileEntry> entries;
    {
        Strm_FileStream in(controlFile, kStrm_Read);
        ControlFileTable_Read(in, entries);
    }
    std::set<uint32_t> used;
    struct Put {
        FS_Path local;
        std::string name;
    };
    std::vector<Put> puts;
    for (ControlFileEntry& entry : entries) {
        CheckStop();
        if (entry.GetFlags() == 0) {
            FS_Path first = entry.GetFirstPath();
            first.SetFileType(entry.GetFileType());
            std::string name;
            if (Sm_KeepsOwnName(first)) {
                FWDynamicString own;
                FS_GetFileName(first, own);
                name.assign(own.GetText(), own.GetLength());
            } else {
                name = Sm_MakeTransferName(first, used);
            }
            entry.SetSecondNames({name});
            puts.push_back({first, name});
        } else if (entry.GetFlags() == 1) {
            entry.SetSecondNames({"Skeldar_Output.img"});
        }
    }
    {
        Strm_FileStream out(controlFile, kStrm_ReadWrite);
        ControlFileTable_Write(out, entries);
    }
    for (const Put& put : puts) {
        CheckStop();
        client.PutFile(put.local, put.name);
    }
    // Every frame has its own control file under this one name on the node: never skipped as already there.
    client.PutFile(controlFile, "Camera_temp", true);
}

void Sm_RenderMaster::HandleRender(const Sm_RenderEventRender& event) {
    auto client = std::make_unique<Sm_SKC>(node_, controllerQueue_, this);
    SetClient(client.get());
    struct Forget {
        Sm_RenderMaster* master;
        ~Forget() { master->SetClient(nullptr); }
    } forget{this};

    if (event.GetDelay() > 0) Sleep(uint32_t(event.GetDelay()));
    try {
        CheckStop();
        client->Reserve(event.GetJobFolderName(), event.GetJobName());
    } catch (const Thds_TerminateThreadX&) {
        throw;
    } catch (const SKC_SlaveIsBusyX& busy) {
        controllerQueue_.Post(new Sm_MainEventSlaveBusy(this, busy.GetOwnerId(), busy.GetJobName()));
        return;
    } catch (...) {
        controllerQueue_.Post(new Sm_MainEventError(this, "Couldn't access slave machine"));
        return;
    }
    try {
        SendFrameFiles(*client, event.GetControlFile());
        controllerQueue_.Post(new Sm_MainEventRendering(this, 0));
        client->Render();
        for (;;) {
            CheckStop();
            Sleep(kPollPeriodMs);
            CheckStop();
            uint8_t rendering = 0;
            uint16_t progress = 0;
            client->GetStatus(rendering, progress);
            if (progress >= 1000) break;
            controllerQueue_.Post(new Sm_MainEventRendering(this, progress));
        }
        client->GetFile(event.GetOutputFile(), "Skeldar_Output.img");
        client->Release();
        controllerQueue_.Post(new Sm_MainEventRendering(this, 1000));
        controllerQueue_.Post(new Sm_MainEventIdle(this));
    } catch (const Thds_TerminateThreadX&) {
        // Quitting or removed: nothing is reported, and the node is left free for others. The frame's own
        // client was aborted by the stop, so a fresh connection (the same master) releases it.
        try {
            Sm_SKC release(node_, controllerQueue_, this);
            release.Release();
        } catch (...) {
        }
        throw;
    } catch (const SKC_ExceptionX& failure) {
        const char* text = Sm_ErrorText(failure.name());
        controllerQueue_.Post(new Sm_MainEventError(this, text ? text : "Master/slave communication error"));
        client->Release();
    } catch (...) {
        controllerQueue_.Post(new Sm_MainEventError(this, "Unknown error"));
        client->Release();
    }
}
