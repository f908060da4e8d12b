// The renderer front end: modes, the render queue, the engine's poll callback, quitting, preferences.
//
// Sections: program-wide state; counted strings; parameter block; render; poll callback; timers and
// quitting; preferences; menu; the application.
#include "renderer/CamApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "farm/comm/Comm_SharedMem.h"
#include "framework/app/FWEvent.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWMenu.h"
#include "framework/controls/FWUserMsg.h"
#include "framework/tarvik/FS_DateTime.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Strm_FileStream.h"

CameraParamBlock gCamParamBlock{};

namespace {

// --- Program-wide state ------------------------------------------------------------------------------------------

uint8_t gPaused = 0;
uint8_t gQuitting = 0;
uint32_t gMemoryMegabytes = 128;
uint8_t gMemoryChanged = 0;
std::unique_ptr<Cam_QuitTimer> gQuitTimer;
int32_t gQuitTimeout = 0;
Ss_StatusBlockAccess* gRegisteredAccess = nullptr;
std::string gApplicationPath;
std::string gPlugInFolderText;
std::string gLastPrintedStatus;

constexpr uint32_t kPreferencesTag = 0x43505246;   // 'CPRF'
constexpr uint32_t kPreferencesVersion = 1;
constexpr const char* kFormatMismatch =
    "Error: Incorrect shared memory block format (incompatible Skeldar Slave/Zedivu)";
constexpr const char* kOsException = "An OS exception occurred inside Zedivu.";

int32_t ReservedCallback() { return 0; }

std::string CountedText(const unsigned char* counted) {
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// The engine sets statusFlags bit 1 when its status line changed.
constexpr uint32_t kStatusTextChanged = 0x2;

FWEventDispatcher* Dispatcher() { return FW_GetEventDispatcher(); }

void ShowAlert(const std::string& text) {
    if (Cam_IsUnattended()) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    // The text is shown as it stands, never used as a format.
    FWUserMsg alert("%s", text.c_str());
    alert.RunModal();
}

}  // namespace

// --- Counted strings ---------------------------------------------------------------------------------------------

unsigned char* Str_CToCounted(const char* text, unsigned char* buffer) {
    static unsigned char ring[20][256];
    static int next = 0;
    if (buffer == nullptr) {
        buffer = ring[next];
        next = (next + 1) % 20;
    }
    const size_t n = text != nullptr ? std::min<size_t>(std::strlen(text), 255) : 0;
    buffer[0] = uint8_t(n);
    if (n != 0) std::memcpy(buffer + 1, text, n);
    return buffer;
}

bool Cam_IsUnattended() {
    const char* windows = std::getenv("SUITE_WINDOWS");
    if (windows != nullptr && std::strcmp(windows, "headless") == 0) return true;
    if (windows != nullptr && std::strcmp(windows, "qt") == 0) return false;
    const char* display = std::getenv("DISPLAY");
    return display == nullptr || display[0] == '\0';
}

// --- Parameter block ---------------------------------------------------------------------------------------------

void Cam_ControlFileRef(FS_Path& result) {
    FS_GetFolderPath(-2, result);
    result.AppendCName("Zedivu.ccn");
}

bool Cam_ControlFileExists() {
    FS_Path path;
    Cam_ControlFileRef(path);
    return FS_FileExists(path);
}

void Cam_PlugInFolderRef(FS_Path& result) {
    FS_GetFolderPath(-2, result);
    result.AppendCName("OV Rivaded");
}

void Cam_InitParamBlock() {
    CameraParamBlock& b = gCamParamBlock;
    b.version = 1;
    b.statusFlags = 0;
    b.statusText[0] = 0;
    b.countLabel[0] = 0;
    b.countFirst = b.countLast = b.countCurrent = 0;
    b.bandTop = b.bandBottom = b.stageProgress = b.bandProgress = 0.0f;
    std::memset(b.progressColors, 0, sizeof b.progressColors);
    b.frameFlags = 0;
    b.frameCurrent = b.frameFirst = b.frameLast = b.frameStep = 0;
    for (int32_t t = 0; t <= kCameraInfoItems; ++t) b.infoFlags[t] = 1;
    for (int32_t t = 0; t < kCameraInfoItems; ++t) b.infoText[t][0] = 0;
    Str_CToCounted("Talvern Zedivu, the renderer of the Talvern suite", b.infoText[0]);
    Str_CToCounted("3.1", b.infoText[2]);
    FS_Path program;
    FS_GetFolderPath(-1, program);
    char date[32] = "";
    try {
        FS_DateTime modified;
        FS_GetModificationTime(program, modified);
        std::snprintf(date, sizeof date, "%02d/%02d/%4d", modified.GetMonth() + 1, modified.GetDay() + 1,
                      modified.GetYear());
    } catch (const std::exception&) {
        date[0] = 0;
    } catch (const Env_ExceptionX&) {
        date[0] = 0;
    }
    Str_CToCounted(date, b.infoText[3]);
    std::memset(b.previewRect, 0, sizeof b.previewRect);
    std::memset(b.previewDirty, 0, sizeof b.previewDirty);
    b.previewPixels = nullptr;
    b.previewRowBytes = 0;
    b.headerOption30 = 1;
    b.headerOption31 = 1;
    b.previewAllRenders = 0;
    b.cancel.store(0);
    b.pollRequest.store(1);
    b.progressRequest.store(1);
    if (gApplicationPath.empty()) {
        FWDynamicString text;
        FS_GetNativePath(program, text);
        gApplicationPath = text.GetText();
    }
    b.applicationPath = gApplicationPath.c_str();
    b.controlFilePath = nullptr;
    // Plug-ins and shader libraries load only from the program's own plug-in folder.
    FS_Path plugIns;
    Cam_PlugInFolderRef(plugIns);
    FWDynamicString plugInText;
    FS_GetNativePath(plugIns, plugInText);
    gPlugInFolderText = plugInText.GetText();
    b.plugInFolder = gPlugInFolderText.c_str();
    b.shaderFolder = gPlugInFolderText.c_str();
    b.outputFolder = nullptr;
}

// --- Render ------------------------------------------------------------------------------------------------------

void Cam_RenderControlFile(const FS_Path& controlFile, Ss_StatusBlockAccess& access, std::string& errorText) {
    errorText.clear();
    CameraParamBlock& b = gCamParamBlock;
    b.memoryBudget = uint64_t(gMemoryMegabytes) << 20;
    FWDynamicString native;
    FS_GetNativePath(controlFile, native);
    const std::string path = native.GetText();
    b.controlFilePath = path.c_str();
    b.cancel.store(0);
    b.errorNumber = b.errorLibrary = b.errorKind = 0;
    b.errorMessage[0] = 0;
    gLastPrintedStatus.clear();
    if (Cam_IsUnattended()) std::printf("Rendering %s\n", path.c_str());
    bool caught = false;
    uint8_t result = 0;
    try {
        result = ZizeruVadi(&b);
    } catch (...) {
        caught = true;
    }
    if (caught) {
        errorText = kOsException;
        access.SetError(-1, 0, 0, Str_CToCounted(kOsException, nullptr));
    } else if (result != 0 && b.errorNumber != 0) {
        errorText = "Zedivu Error: " + CountedText(b.errorMessage);
        access.SetError(b.errorNumber, b.errorLibrary, b.errorKind, b.errorMessage);
    } else if (result == 0) {
        // Nothing was rendered (the control file could not be opened, or the block was refused): a failure,
        // never a finished render.
        const std::string reason =
            b.errorMessage[0] != 0 ? CountedText(b.errorMessage) : std::string("The control file could not be rendered.");
        errorText = "Zedivu Error: " + reason;
        access.SetError(b.errorNumber != 0 ? b.errorNumber : -1, b.errorLibrary, b.errorKind,
                        Str_CToCounted(reason.c_str(), nullptr));
    } else {
        access.SetFinished(1);
        if (Cam_IsUnattended()) std::printf("%s\n", b.cancel.load() != 0 ? "Render stopped." : "Render finished.");
    }
    b.controlFilePath = nullptr;
}

// --- Poll callback -----------------------------------------------------------------------------------------------

void Cam_PollCallback() {
    CameraParamBlock& b = gCamParamBlock;
    if ((b.statusFlags & kStatusTextChanged) != 0) {
        if (gRegisteredAccess != nullptr) gRegisteredAccess->SetStatusText(b.statusText);
        const std::string line = CountedText(b.statusText);
        if (Cam_IsUnattended() && !line.empty() && line != gLastPrintedStatus) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
            gLastPrintedStatus = line;
        }
    }
    if (FWApp* app = FW_FindApp(); app != nullptr) {
        FWEvent event;
        if (Dispatcher()->PollEvent(event)) Dispatcher()->Dispatch(event);
        // A paused render stays here, with the window and menus working, until it is resumed or quit.
        while (gPaused != 0 && gQuitting == 0 && !FW_GetEventManager()->IsQuitRequested()) {
            FWEvent next;
            Dispatcher()->GetNextEvent(next);
            Dispatcher()->Dispatch(next);
        }
    }
    if (Cam_IsWindowShown()) Cam_UpdateView();
    if (gQuitting != 0) {
        b.cancel.store(1);
        if (gRegisteredAccess != nullptr) gRegisteredAccess->SetQuitByUser(1);
    } else if (gRegisteredAccess != nullptr && gRegisteredAccess->IsAbortRequested()) {
        b.cancel.store(1);
    }
    b.pollRequest.store(0);
}

void Cam_TaskTimeThread::Run() {
    for (;;) {
        gCamParamBlock.pollRequest.store(1);
        gCamParamBlock.progressRequest.store(1);
        Sleep(1000);
        CheckStop();
    }
}

// --- Timers and quitting -----------------------------------------------------------------------------------------

void Cam_RenderTimer::Enqueue(const FS_Path& controlFile) {
    Cam_StopQuitTimer();
    queue_.push_back(controlFile);
}

void Cam_RenderTimer::Fire() {
    if (queue_.empty()) return;
    const FS_Path controlFile = queue_.front();
    queue_.pop_front();
    FW_StopTimer(this);
    Cam_StopQuitTimer();
    std::string errorText;
    Cam_RenderControlFile(controlFile, *access_, errorText);
    const FWApp* app = FW_FindApp();
    const bool node = app != nullptr && static_cast<const Cam_App*>(app)->Mode() == kCamNodeMode;
    if (!errorText.empty()) {
        FW_SetExitStatus(1);
        // Nothing further is rendered in this run. An unattended node never waits on an alert: the node has
        // the error and the program ends.
        if (node) {
            std::fprintf(stderr, "%s\n", errorText.c_str());
            Dispatcher()->Quit();
            return;
        }
        if (alertOnError_ != 0) ShowAlert(errorText);
    } else {
        FW_StartTimer(this, 100);
    }
    Cam_RearmQuitTimer();
}

void Cam_SkeldarTimer::Fire() {
    if (!access_->IsRenderRequested()) return;
    FS_Path controlFile;
    Cam_ControlFileRef(controlFile);
    renderTimer_->Enqueue(controlFile);
    access_->SetRenderRequest(0);
}

void Cam_QuitTimer::Fire() { Dispatcher()->Quit(); }

void Cam_SetQuitTimeout(int32_t milliseconds) {
    if (!gQuitTimer) gQuitTimer = std::make_unique<Cam_QuitTimer>();
    gQuitTimeout = milliseconds;
    if (milliseconds >= 0) FW_StartOneShotTimer(gQuitTimer.get(), uint32_t(milliseconds));
}

void Cam_RearmQuitTimer() {
    if (!gQuitTimer) gQuitTimer = std::make_unique<Cam_QuitTimer>();
    if (gQuitTimeout == 0) Dispatcher()->Quit();
    else if (gQuitTimeout > 0) FW_StartOneShotTimer(gQuitTimer.get(), uint32_t(gQuitTimeout));
}

void Cam_StopQuitTimer() {
    if (gQuitTimer) FW_StopTimer(gQuitTimer.get());
}

bool Cam_IsPaused() { return gPaused != 0; }
bool Cam_IsQuitting() { return gQuitting != 0; }
void Cam_TogglePause() { gPaused = gPaused != 0 ? 0 : 1; }

void Cam_Quit() {
    gQuitting = 1;
    Dispatcher()->Quit();
}

// --- Preferences ---------------------------------------------------------------------------------------------------

uint32_t Cam_GetMemoryMegabytes() { return gMemoryMegabytes; }

void Cam_SetMemoryMegabytes(uint32_t megabytes) {
    if (megabytes == gMemoryMegabytes) return;
    gMemoryMegabytes = megabytes;
    gMemoryChanged = 1;
}

void Cam_PreferencesRef(FS_Path& result) {
    FS_GetFolderPath(-3, result);
    result.AppendCName("Zedivu Preferences");
}

void Cam_ReadPreferences() {
    try {
        FS_Path path;
        Cam_PreferencesRef(path);
        Strm_FileStream stream(path, 0);
        if (Strm_ReadUInt32(stream) != kPreferencesTag || Strm_ReadUInt32(stream) != kPreferencesVersion)
            throw std::runtime_error("not a preferences file of this version");
        gMemoryMegabytes = Strm_ReadUInt32(stream);
    } catch (...) {
        gMemoryMegabytes = 128;
    }
}

void Cam_WritePreferences() {
    if (gMemoryChanged == 0) return;
    try {
        FS_Path path;
        Cam_PreferencesRef(path);
        Strm_FileStream stream(path, 1);
        Strm_WriteUInt32(stream, kPreferencesTag);
        Strm_WriteUInt32(stream, kPreferencesVersion);
        Strm_WriteUInt32(stream, gMemoryMegabytes);
        gMemoryChanged = 0;
    } catch (...) {
        // The setting stays marked as changed; the next change tries again.
    }
}

// --- Menu --------------------------------------------------------------------------------------------------------

namespace {

constexpr int32_t kPauseCommand = 200, kWindowCommand = 201, kMemoryCommand = 202, kQuitCommand = 203;

void UpdatePauseItem(FWUserOp* item) { item->SetText(gPaused != 0 ? "Resume" : "Pause"); }
void TogglePauseItem(FWUserOp*) { Cam_TogglePause(); }
void UpdateWindowItem(FWUserOp* item) { item->SetText(Cam_IsWindowShown() ? "Hide Window" : "Show Window"); }
void ToggleWindowItem(FWUserOp*) { Cam_ToggleWindow(); }
void UpdateMemoryItem(FWUserOp* item) { item->SetDisabled(false); }
// The memory dialog needs a number field, which the controls do not have yet: as for a layout without one,
// nothing happens.
void ShowMemoryDialog(FWUserOp*) {}
void QuitItem(FWUserOp*) { Cam_Quit(); }

}  // namespace

void Cam_CreateMenu() {
    FW_SetCommandBindings({{kPauseCommand, UpdatePauseItem, TogglePauseItem},
                           {kWindowCommand, UpdateWindowItem, ToggleWindowItem},
                           {kMemoryCommand, UpdateMemoryItem, ShowMemoryDialog},
                           {kQuitCommand, nullptr, QuitItem}});
}

// --- The application -----------------------------------------------------------------------------------------------

int32_t Cam_DecideMode(bool controlFileExists, bool nodeAttached, bool renderRequested) {
    if (controlFileExists) return nodeAttached && renderRequested ? kCamNodeMode : kCamLocalMode;
    return nodeAttached ? kCamNodeMode : kCamIdleMode;
}

// The block id comes from the environment, so that a node run with an id of its own reaches the renderer it starts.
Cam_App::Cam_App()
    : statusAccess_(Ss_GetBlockId()), renderTimer_(&statusAccess_), nodeTimer_(&statusAccess_, &renderTimer_) {
    Cam_PlugInFolderRef(plugInFolder_);
    try {
        statusAccess_.Attach();
        Cam_InitParamBlock();
        Cam_ReadPreferences();
        mode_ = Cam_DecideMode(Cam_ControlFileExists(), statusAccess_.IsNodeAttached(),
                               statusAccess_.IsRenderRequested());
        Cam_CreateWindow();
        Cam_CreateMenu();
        if (mode_ == kCamLocalMode) {
            FS_Path controlFile;
            Cam_ControlFileRef(controlFile);
            renderTimer_.Enqueue(controlFile);
        } else if (mode_ == kCamNodeMode) {
            Cam_SetQuitTimeout(300000);
            FW_StartTimer(&nodeTimer_, 1000);
        } else {
            Cam_SetQuitTimeout(-1);
            if (Cam_IsUnattended()) {
                // Without a window nothing else would show that the program is alive and what it waits for.
                FS_Path controlFile;
                Cam_ControlFileRef(controlFile);
                FWDynamicString native;
                FS_GetNativePath(controlFile, native);
                std::printf("Zedivu is waiting for control files (%s, or files it is asked to open); "
                            "press Ctrl+C to stop it.\n", native.GetText());
                std::fflush(stdout);
            }
        }
        FW_StartTimer(&renderTimer_, 100);
        gCamParamBlock.pollCallback = Cam_PollCallback;
        gCamParamBlock.spareCallback = ReservedCallback;
        gRegisteredAccess = &statusAccess_;
    } catch (const Ss_ExceptionX&) {
        ShowAlert(kFormatMismatch);
        FW_SetExitStatus(1);
        FW_StopTimer(&renderTimer_);
        Cam_StopQuitTimer();
        Dispatcher()->Quit();
    } catch (const std::exception& failure) {
        ShowAlert(std::string("Zedivu could not start: ") + failure.what());
        FW_SetExitStatus(1);
        FW_StopTimer(&renderTimer_);
        Cam_StopQuitTimer();
        Dispatcher()->Quit();
    } catch (...) {
        ShowAlert("Zedivu could not start: an unexpected error occurred.");
        FW_SetExitStatus(1);
        FW_StopTimer(&renderTimer_);
        Cam_StopQuitTimer();
        Dispatcher()->Quit();
    }
    workerThread_.Start();
}

Cam_App::~Cam_App() {
    statusAccess_.SetCameraAttached(0);
    gRegisteredAccess = nullptr;
    workerThread_.RequestStop();
    workerThread_.Join();
    FW_StopTimer(&nodeTimer_);
    FW_StopTimer(&renderTimer_);
    Cam_StopQuitTimer();
    gQuitTimer.reset();
    Cam_DestroyWindow();
}

void Cam_App::OpenFiles(const std::vector<std::string>& paths) {
    if (mode_ == kCamLocalMode) return;
    for (const std::string& text : paths) {
        FS_Path path;
        FS_SetFromNativePath(path, text.c_str());
        renderTimer_.Enqueue(path);
    }
}
