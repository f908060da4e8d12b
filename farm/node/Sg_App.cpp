// The render node program.
//
// Sections: options; the window; the listener; the application; the node module; the program.
#include "farm/node/Sg_App.h"

#include <csignal>
#include <cstdlib>

#include "farm/comm/Comm_Modules.h"
#include "framework/app/FWMenu.h"
#include "framework/app/FWWin32App.h"
#include "framework/controls/FWUserMsg.h"
#include "framework/controls/StaticText.h"
#include "framework/tarvik/Env_Init.h"
#include "framework/tarvik/IPC_Launch.h"
#include "framework/util/IFFDispatcher.h"
#include "platform/win32/Win32Test.h"

namespace {

std::atomic<bool> gQuitRequested{false};
constexpr int32_t kQuitCommand = 300;

bool ParseNumber(const std::string& text, uint64_t low, uint64_t high, uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10) return false;
    value = std::stoull(text);
    return value >= low && value <= high;
}

FWRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return FWRect(int16_t(left), int16_t(top), int16_t(right), int16_t(bottom));
}

}  // namespace

// --- Options -----------------------------------------------------------------------------------------------------

bool Sg_ParseOptions(const std::vector<std::string>& arguments, Sg_Options& options, std::string& error) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (i + 1 >= arguments.size()) {
            error = "missing value after " + option;
            return false;
        }
        const std::string& value = arguments[++i];
        uint64_t number = 0;
        if (option == "--listen") {
            std::string host = value;
            uint16_t port = Net_GetDefaultPort();
            const size_t colon = value.rfind(':');
            if (colon != std::string::npos) {
                if (!ParseNumber(value.substr(colon + 1), 0, 65535, number)) {
                    error = "bad port in " + value;
                    return false;
                }
                host = value.substr(0, colon);
                port = uint16_t(number);
            }
            try {
                options.listenAt = Net_Address(host, port);
            } catch (const Net_BadNameX&) {
                error = "unknown host " + host;
                return false;
            }
        } else if (option == "--block-id") {
            if (!ParseNumber(value, 1, 2147483647u, number)) {
                error = "bad block id " + value;
                return false;
            }
            options.blockId = int32_t(number);
        } else if (option == "--idle-seconds") {
            if (!ParseNumber(value, 1, 86400, number)) {
                error = "bad idle limit " + value;
                return false;
            }
            options.idleLimitMs = uint32_t(number * 1000);
        } else if (option == "--window-png") {
            options.windowPng = value;
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    return true;
}

// --- The window --------------------------------------------------------------------------------------------------

Sg_Window::Sg_Window(int32_t kind) : FWAppWindow(kind) {
    FWStr<63> title;
    title.AssignCString("Orvane Skeldar Slave");
    SetTitle(title, false);
    SetFrameColor(FWColor32{90, 90, 30, 255});
}

bool Sg_Window::OpenAt(FWDocument* document, const FWRect& rect) {
    if (!FWAppWindow::OpenAt(document, rect)) return false;
    FWRect content;
    GetContentRect(content);
    const FWStr<15> none("None");
    for (int32_t i = 0; i < 3; ++i) {
        // The lines span the window: a status line names files and texts far wider than 50 pixels.
        const int32_t top = 10 + 20 * i;
        lines_[i] = new StaticText(this, Rect(10, top, content.right - content.left - 10, top + 14), &none);
        GetRootView()->AddLastChild(lines_[i]);
    }
    return true;
}

void Sg_Window::UpdateLines(Sg_StatusLines& lines) {
    const struct {
        bool changed;
        const char* label;
        const std::string& text;
    } rows[3] = {{lines.masterChanged, "Master:  ", lines.master},
                 {lines.jobChanged, "Job:  ", lines.job},
                 {lines.statusChanged, "Status:  ", lines.status}};
    for (int32_t i = 0; i < 3; ++i) {
        if (!rows[i].changed || lines_[i] == nullptr) continue;
        FWDynamicString text(rows[i].label);
        text.Append(rows[i].text.data(), uint32_t(rows[i].text.size()));
        lines_[i]->SetText(text);
        lines_[i]->Invalidate();
    }
    lines.ClearChanged();
}

const FWString& Sg_Window::LineText(int32_t line) const { return lines_[line]->GetText(); }

// --- The listener ------------------------------------------------------------------------------------------------

Ss_Listener::Ss_Listener(Comm_EventQueue& queue, Ss_StatusBlock& block, Ss_Renderer& renderer, const Net_Address& at,
                         uint32_t idleLimitMs)
    : queue_(queue), block_(block), renderer_(renderer), listenAt_(at), idleLimitMs_(idleLimitMs) {
    socket_ = std::make_unique<Net_Connection>();
    socket_->Listen(at);
    listenAt_ = Net_Address(at.GetAddress(), socket_->GetLocalAddress().GetPort());
}

Ss_Listener::~Ss_Listener() {
    RequestStop();
    Join();
}

void Ss_Listener::Post(const char* status) { queue_.Post(new Ss_SlaveEventStatus(nullptr, nullptr, status)); }

void Ss_Listener::RequestStop() {
    Thds_Thread::RequestStop();
    std::lock_guard<std::mutex> lock(socketLock_);
    if (socket_) socket_->Abort();
}

void Ss_Listener::BreakListeningSocket() {
    std::lock_guard<std::mutex> lock(socketLock_);
    if (socket_) socket_->Shutdown();
}

void Ss_Listener::ReapFinished(std::vector<std::unique_ptr<Ss_SlaveTransaction>>& list) {
    for (auto it = list.begin(); it != list.end();) {
        if ((*it)->IsFinished()) it = list.erase(it);   // the destructor joins the ended thread
        else ++it;
    }
}

void Ss_Listener::Run() {
    std::vector<std::unique_ptr<Ss_SlaveTransaction>> list;
    while (!IsStopRequested()) {
        try {
            Net_Connection* listening = nullptr;
            {
                std::lock_guard<std::mutex> lock(socketLock_);
                if (!socket_) {
                    auto fresh = std::make_unique<Net_Connection>();
                    fresh->Listen(listenAt_);
                    socket_ = std::move(fresh);
                    Post("Listening again");
                }
                listening = socket_.get();
            }
            ReapFinished(list);
            Net_Address peer;
            std::unique_ptr<Net_Connection> connection = listening->Accept(peer);
            if (!connection) continue;
            ReapFinished(list);
            if (list.size() >= kMaxConnections) {
                connection->Shutdown();
                Post("Refused a controller: too many open connections");
                continue;
            }
            connection->SetReceiveTimeout(idleLimitMs_);
            auto transaction = std::make_unique<Ss_SlaveTransaction>(queue_, std::move(connection), block_, renderer_);
            // A transaction that cannot start is dropped at once, which closes its connection.
            if (transaction->Start()) list.push_back(std::move(transaction));
        } catch (...) {
            if (IsStopRequested()) break;
            Post("The listener failed; listening again shortly");
            {
                std::lock_guard<std::mutex> lock(socketLock_);
                socket_.reset();
            }
            Sleep(1000);
        }
    }
    // Quitting: open connections are shut, so no transaction waits for its controller.
    for (auto& transaction : list) {
        transaction->RequestStop();
        transaction->Interrupt();
    }
    list.clear();
}

// --- The application ---------------------------------------------------------------------------------------------

Sg_App::Sg_App(const Sg_Options& options) : options_(options), block_(options.blockId) {
    lastDrain_ = Env_Milliseconds();
}

void Sg_App::Open() {
    FW_SetCommandBindings({{kQuitCommand, nullptr, [](FWUserOp*) { static_cast<Sg_App*>(FW_GetApp())->Quit(); }}});
    window_ = new Sg_Window(0);
    if (window_->OpenAt(nullptr, Rect(50, 50, 400, 170))) window_->Show();
    lines_.SetMaster("No Master");
    lines_.SetJob("No Job");
    lines_.SetStatus("Waiting");
    window_->UpdateLines(lines_);
    if (!block_.HasBlock()) throw Comm_SharedMemX();
    listener_ = std::make_unique<Ss_Listener>(queue_, block_, renderer_, options_.listenAt, options_.idleLimitMs);
    // A block left by a renderer that is gone (shared memory outlives its programs) must not stop renders.
    if (block_.IsCameraAttached() && !renderer_.IsRunning()) block_.SetCameraAttached(false);
    block_.AttachNode();
    listener_->Start();
    FWIdleProcess::Start();
    WritePng();
}

Sg_App::~Sg_App() {
    block_.SetNodeAttached(false);
    FWIdleProcess::Stop();
    StopListener();
    delete window_;
    window_ = nullptr;
}

void Sg_App::ShowAbout() {
    FWUserMsg about("%s", "Skeldar Slave: a render node of the Talvern render farm.");
    about.RunModal();
}

void Sg_App::GetShortName(FWString& name) { name.AssignCString("Skeldar Slave"); }
void Sg_App::GetLongName(FWString& name) { name.AssignCString("Skeldar Slave"); }

void Sg_App::StopListener() {
    if (!listener_) return;
    listener_->RequestStop();
    listener_->Join();
}

void Sg_App::Quit() {
    StopListener();
    FW_QuitCommand(nullptr);
}

void Sg_App::Idle() {
    if (gQuitRequested.exchange(false)) {
        Quit();
        return;
    }
    const uint32_t now = Env_Milliseconds();
    if (now - lastDrain_ < uint32_t(drainInterval_)) return;
    renderer_.Reap();   // a renderer that ended between polls leaves no defunct process behind
    if (queue_.Drain(*this) != 0) WritePng();
    lastDrain_ = now;
}

void Sg_App::HandleSlaveStatus(const Ss_SlaveEventStatus& event) {
    if (!event.GetMaster().empty()) lines_.SetMaster(event.GetMaster());
    if (!event.GetJob().empty()) lines_.SetJob(event.GetJob());
    if (!event.GetStatus().empty()) lines_.SetStatus(event.GetStatus());
    if (window_ != nullptr) window_->UpdateLines(lines_);
}

void Sg_App::WritePng() {
    if (options_.windowPng.empty()) return;
    Win32Test::PumpUntilIdle();
    Win32Test::Screenshot(FW_GetFrameWindow(), options_.windowPng);
}

void Sg_RequestQuit() { gQuitRequested.store(true); }

// --- The node module ---------------------------------------------------------------------------------------------

namespace {

Env_InitCounter gNode;

void RegisterFileTypes() {
    // The renderer's program file has no extension on this platform, so 'APPL' names files as they are.
    const struct {
        const char type[5];
        const char* extension;
        const char creator[5];
    } types[] = {{"TEXT", "txt", "ttxt"}, {"PICT", "pct", "ogle"}, {"MooV", "mov", "TVOD"},
                 {"OVDI", "img", "OVAM"}, {"VIRU", "fac", "OVAM"}, {"OVDC", "ccn", "OVAR"}};
    for (const auto& t : types) FS_RegisterFileType(FW_FourCC(t.type), FWDynamicString(t.extension), FW_FourCC(t.creator));
}

}  // namespace

void Ss_Initialize() {
    if (!gNode.Acquire()) return;
    try {
        Env_Initializer core;
        Comm_ModuleGuard<FS_Initialize, FS_Terminate> files;
        Net_Initializer sockets;
        Comm_Initializer comm;
        SKC_Initializer commands;
        RegisterFileTypes();
        commands.Initializer_Disarm();
        comm.Initializer_Disarm();
        sockets.Initializer_Disarm();
        files.Initializer_Disarm();
        core.Initializer_Disarm();
    } catch (...) {
        gNode.Release();
        throw;
    }
}

void Ss_Terminate() {
    if (!gNode.Release()) return;
    SKC_Terminate();
    Comm_Terminate();
    Net_Terminate();
    FS_Terminate();
    Env_TerminateCore();
}

// --- The program -------------------------------------------------------------------------------------------------

int Sg_Main(const Sg_Options& options) {
    int status = 1;
    try {
        Comm_ModuleGuard<FS_Initialize, FS_Terminate> files;
        Comm_ModuleGuard<Env_Initialize, Env_Terminate> environment;
        Core_Initializer core;
        Comm_Initializer comm;
        Comm_ModuleGuard<Ss_Initialize, Ss_Terminate> node;
        try {
            if (FW_StartFramework()) {
                auto* app = new Sg_App(options);
                // Opened once it is the application, so that a failure leaves nothing half made behind.
                app->Open();
                FW_RunApplication(app);
                status = 0;
            }
        } catch (...) {
            // A failed start-up (port taken, no status block, a renderer of another format) ends quietly.
        }
        FW_DeleteApplication();
    } catch (...) {
    }
    return status;
}
