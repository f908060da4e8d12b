// The controller program's application, preferences and start-up.
#include "farm/controller/Fwg_App.h"

#include <atomic>

#include "animator/render/jobfiles/JobFiles.h"
#include "farm/comm/Comm_Modules.h"
#include "farm/comm/Thds_Thread.h"
#include "farm/controller/Fwg_Window.h"
#include "farm/controller/Sm_RenderMaster.h"
#include "farm/controller/Sm_SkeldarControl.h"
#include "framework/app/FWMenu.h"
#include "framework/controls/FWGetTextDlog.h"
#include "framework/tarvik/Env_Init.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/FS_SafeSaveFile.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "framework/util/IFFDispatcher.h"

namespace {

constexpr int32_t kQuitCommand = 300;
std::atomic<bool> gQuitRequested{false};

Fwg_App* TheApp() {
    FWApp* app = FW_FindApp();
    return app != nullptr ? dynamic_cast<Fwg_App*>(app) : nullptr;
}

}  // namespace

// --- Preferences -------------------------------------------------------------------------------------------

void Fwg_Prefs::GetPath(FS_Path& path) {
    FS_GetFolderPath(kFS_PreferencesFolder, path);
    path.AppendCName("SkeldarPrefs");
    path.SetFileType(0);
}

void Fwg_Prefs::Read(const FS_Path& file) {
    if (!FS_FileExists(file)) return;
    Strm_FileStream in(file, kStrm_Read);
    const uint32_t version = Strm_ReadUInt32(in);
    bool local = true;
    if (version >= 2) local = Strm_ReadUInt8(in) != 0;
    const uint16_t count = Strm_ReadUInt16(in);
    std::vector<std::string> readAddresses;
    std::vector<uint8_t> readEnabled;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t length = Strm_ReadUInt16(in);
        std::string address(length, '\0');
        in.Read(address.data(), length);
        readAddresses.push_back(address);
        readEnabled.push_back(Strm_ReadUInt8(in) != 0 ? 1 : 0);
    }
    localEnabled = local;
    addresses = std::move(readAddresses);
    enabled = std::move(readEnabled);
}

void Fwg_Prefs::Write(const FS_Path& file) const {
    try {
        FS_Path folder = file;
        folder.RemoveLastName();
        FS_CreateDirectoryPath(folder);
        FS_SafeSaveFile save(file, kStrm_Write);
        Strm_Stream& out = *save.GetStream();
        Strm_WriteUInt32(out, 2);
        Strm_WriteUInt8(out, localEnabled ? 1 : 0);
        Strm_WriteUInt16(out, uint16_t(addresses.size()));
        for (size_t i = 0; i < addresses.size(); ++i) {
            Strm_WriteUInt16(out, uint16_t(addresses[i].size()));
            out.Write(addresses[i].data(), addresses[i].size());
            Strm_WriteUInt8(out, i < enabled.size() && enabled[i] != 0 ? 1 : 0);
        }
        save.Commit();
    } catch (...) {
        // The previous file stays.
    }
}

// --- The application ---------------------------------------------------------------------------------------

bool Fwg_ParseOptions(const std::vector<std::string>& arguments, Fwg_Options& options, std::string& error) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--go") {
            options.go = true;
        } else if ((option == "--log-file" || option == "--state-file") && i + 1 < arguments.size()) {
            (option == "--log-file" ? options.logFile : options.stateFile) = arguments[++i];
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    return true;
}

Fwg_App::Fwg_App(const Fwg_Options& options)
    : model_(std::make_unique<Fwg_WindowModel>()), block_(Ss_GetBlockId()), options_(options) {}

void Fwg_RequestQuit() { gQuitRequested.store(true); }

void Fwg_App::Idle() {
    if (gQuitRequested.exchange(false)) Quit();
}

void Fwg_App::Open() {
    FW_SetCommandBindings({{kQuitCommand, nullptr, [](FWUserOp*) { Fwg_App_Quit(); }}});
    window_ = new Fwg_Window();
    window_->SetTrace(options_.logFile, options_.stateFile);
    window_->OpenAt(nullptr, FWRect(50, 50, 690, 570));
    // Shared memory outlives its programs: a block whose renderer is gone must not fail the first frame.
    FS_Path renderer;
    FS_GetFolderPath(kFS_ProgramFolder, renderer);
    renderer.AppendCName("Zedivu");
    FWDynamicString rendererFile;
    FS_GetNativePath(renderer, rendererFile);
    if (block_.IsCameraAttached() && !IPC_IsProgramFileRunning(rendererFile.GetText())) block_.SetCameraAttached(false);
    try {
        block_.AttachNode();
    } catch (const Ss_ExceptionX&) {
        Sm_Alert("Skeldar can't start: a Zedivu of another version is running on this machine.  Quit it and start "
                 "Skeldar again.");
        throw;
    }
    controller_ = new Sm_SkeldarControl(window_, *model_, block_);
    RestoreSlaves();
    window_->Show();
    FWIdleProcess::Start();
    if (options_.go) controller_->ToggleRunning();
}

void Fwg_App::RestoreSlaves() {
    Fwg_Prefs prefs;
    FS_Path file;
    Fwg_Prefs::GetPath(file);
    try {
        prefs.Read(file);
    } catch (...) {
        Sm_Alert("Sorry, the preferences couldn't be read. The slave IP addresses will have to be entered again.");
        return;
    }
    controller_->SetSlaveEnabled(0, prefs.localEnabled);
    int32_t failures = 0;
    for (size_t i = 0; i < prefs.addresses.size(); ++i) {
        try {
            controller_->AddSlave(prefs.addresses[i]);
            controller_->SetSlaveEnabled(controller_->GetSlaveCount() - 1, prefs.enabled[i] != 0);
        } catch (...) {
            ++failures;
        }
    }
    if (failures == 1)
        Sm_Alert("One of the slave IP addresses couldn't be read from the preference file and must be entered again.");
    else if (failures > 1)
        Sm_Alert("Some slave IP addresses couldn't be read from the preference file and must be entered again.");
}

void Fwg_App::SavePreferences() {
    Fwg_Prefs prefs;
    prefs.localEnabled = controller_->IsSlaveEnabled(0);
    for (int32_t i = 1; i < controller_->GetSlaveCount(); ++i) {
        prefs.addresses.push_back(controller_->GetSlaveAddress(i));
        prefs.enabled.push_back(controller_->IsSlaveEnabled(i) ? 1 : 0);
    }
    FS_Path file;
    Fwg_Prefs::GetPath(file);
    prefs.Write(file);
}

Fwg_App::~Fwg_App() {
    FWIdleProcess::Stop();
    if (controller_ != nullptr) SavePreferences();
    block_.SetNodeAttached(false);
    delete window_;
    window_ = nullptr;
    delete controller_;
    controller_ = nullptr;
}

void Fwg_App::ShowAbout() { Sm_Alert("Orvane Skeldar.  The render farm controller of the Talvern suite."); }
void Fwg_App::GetShortName(FWString& name) { name.AssignCString("Skeldar"); }
void Fwg_App::GetLongName(FWString& name) { name.AssignCString("Skeldar"); }

void Fwg_App::GoStop() { controller_->ToggleRunning(); }
void Fwg_App::Quit() { FW_QuitCommand(nullptr); }
void Fwg_App::RemoveJob(int32_t row) { controller_->RemoveJob(row); }
void Fwg_App::ToggleJob(int32_t row) { controller_->ToggleJobEnabled(row); }
void Fwg_App::RemoveSlave(int32_t row) { controller_->RemoveSlave(row); }
void Fwg_App::ToggleSlave(int32_t row) { controller_->ToggleSlaveEnabled(row); }

void Fwg_App::AddSlaveDialog() {
    FWDynamicString text;
    if (!FW_GetText("Enter the IP address of the slave machine", &text, nullptr)) return;
    try {
        controller_->AddSlave(std::string(text.GetText(), text.GetLength()));
    } catch (...) {
        Sm_Alert("Couldn't use that slave machine\n");
    }
}

void Fwg_App_GoStop() {
    if (Fwg_App* app = TheApp()) app->GoStop();
}
void Fwg_App_RemoveJob(int32_t row) {
    if (Fwg_App* app = TheApp()) app->RemoveJob(row);
}
void Fwg_App_ToggleJob(int32_t row) {
    if (Fwg_App* app = TheApp()) app->ToggleJob(row);
}
void Fwg_App_AddSlaveDialog() {
    if (Fwg_App* app = TheApp()) app->AddSlaveDialog();
}
void Fwg_App_RemoveSlave(int32_t row) {
    if (Fwg_App* app = TheApp()) app->RemoveSlave(row);
}
void Fwg_App_ToggleSlave(int32_t row) {
    if (Fwg_App* app = TheApp()) app->ToggleSlave(row);
}
void Fwg_App_Quit() {
    if (Fwg_App* app = TheApp()) app->Quit();
}

// --- The controller module ---------------------------------------------------------------------------------

namespace {

Env_InitCounter gController;

void RegisterFileTypes() {
    // The renderer's program file has no extension here, so 'APPL' names files as they are.
    const struct {
        const char type[5];
        const char* extension;
        const char creator[5];
    } types[] = {{"TEXT", "txt", "ttxt"}, {"PICT", "pct", "ogle"}, {"MooV", "mov", "TVOD"},
                 {"OVDI", "img", "OVAM"}, {"VIRU", "fac", "OVAM"}, {"OVDC", "ccn", "OVAR"}};
    for (const auto& t : types) FS_RegisterFileType(FW_FourCC(t.type), FWDynamicString(t.extension), FW_FourCC(t.creator));
}

}  // namespace

void Sm_Initialize() {
    if (!gController.Acquire()) return;
    try {
        Env_Initializer core;
        Comm_ModuleGuard<FS_Initialize, FS_Terminate> files;
        Comm_ModuleGuard<Jf_Initialize, Jf_Terminate> jobs;
        Net_Initializer sockets;
        Comm_Initializer comm;
        SKC_Initializer commands;
        RegisterFileTypes();
        Sm_FillErrorTexts();
        commands.Initializer_Disarm();
        comm.Initializer_Disarm();
        sockets.Initializer_Disarm();
        jobs.Initializer_Disarm();
        files.Initializer_Disarm();
        core.Initializer_Disarm();
    } catch (...) {
        gController.Release();
        throw;
    }
}

void Sm_Terminate() {
    if (!gController.Release()) return;
    SKC_Terminate();
    Comm_Terminate();
    Net_Terminate();
    Jf_Terminate();
    FS_Terminate();
    Env_TerminateCore();
}

// --- The program -------------------------------------------------------------------------------------------

int Fwg_Main(const Fwg_Options& options) {
    int status = 1;
    try {
        Comm_ModuleGuard<FS_Initialize, FS_Terminate> files;
        Comm_ModuleGuard<Env_Initialize, Env_Terminate> environment;
        Core_Initializer core;
        Comm_ModuleGuard<Sm_Initialize, Sm_Terminate> controller;
        try {
            if (FW_StartFramework()) {
                auto* app = new Fwg_App(options);
                // Opened once it is the application, so that a failure leaves nothing half made behind.
                app->Open();
                FW_RunApplication(app);
                status = 0;
            }
        } catch (...) {
            // A start-up that failed has told the user why.
        }
        FW_DeleteApplication();
    } catch (...) {
    }
    return status;
}
