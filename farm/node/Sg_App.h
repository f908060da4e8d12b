// The render node program: its application with the status window, the listener that accepts controllers,
// the node module's start-up, and the program's start-up with its options.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "farm/node/Ss_SlaveTransaction.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWIdleProcess.h"

class StaticText;

// How a node is started: the defaults are every interface, port 1616 and status block 13159.
struct Sg_Options {
    Net_Address listenAt{0, 1616};
    int32_t blockId = 13159;
    uint32_t idleLimitMs = 120000;   // a connection without a request for this long is closed
    std::string windowPng;           // when set, the window is written there as a PNG at each update
};
// "--listen HOST[:PORT]", "--block-id N", "--idle-seconds N", "--window-png FILE". False on anything else.
bool Sg_ParseOptions(const std::vector<std::string>& arguments, Sg_Options& options, std::string& error);

// The texts of the window's three lines and whether each changed.
struct Sg_StatusLines {
    void SetMaster(const std::string& text) { master = text; masterChanged = true; }
    void SetJob(const std::string& text) { job = text; jobChanged = true; }
    void SetStatus(const std::string& text) { status = text; statusChanged = true; }
    void ClearChanged() { masterChanged = jobChanged = statusChanged = false; }
    std::string master, job, status;
    bool masterChanged = false, jobChanged = false, statusChanged = false;
};

class Sg_Window : public FWAppWindow {
public:
    explicit Sg_Window(int32_t kind);
    bool OpenAt(FWDocument* document, const FWRect& rect) override;
    // Shows "Master:  ", "Job:  " and "Status:  " with each changed line's text; clears the changed flags.
    void UpdateLines(Sg_StatusLines& lines);
    const FWString& LineText(int32_t line) const;

private:
    StaticText* lines_[3] = {nullptr, nullptr, nullptr};
};

// Accepts controllers and runs one transaction per connection. At most kMaxConnections run at once; a
// failure of the accept loop is shown and the listener listens afresh.
class Ss_Listener : public Thds_Thread {
public:
    static constexpr size_t kMaxConnections = 8;
    // Listens at once: a port that cannot be had fails the construction.
    Ss_Listener(Comm_EventQueue& queue, Ss_StatusBlock& block, Ss_Renderer& renderer, const Net_Address& at,
                uint32_t idleLimitMs);
    ~Ss_Listener() override;
    void RequestStop() override;
    Net_Address GetListenAddress() const { return listenAt_; }
    // Shuts the listening socket down under the running accept, as a failing network would; the listener
    // then shows the failure and listens afresh.
    void BreakListeningSocket();

protected:
    void Run() override;

private:
    void ReapFinished(std::vector<std::unique_ptr<Ss_SlaveTransaction>>& list);
    void Post(const char* status);

    Comm_EventQueue& queue_;
    Ss_StatusBlock& block_;
    Ss_Renderer& renderer_;
    Net_Address listenAt_;
    uint32_t idleLimitMs_;
    std::mutex socketLock_;
    std::unique_ptr<Net_Connection> socket_;
};

class Sg_App : public FWApp, public FWIdleProcess, public Ss_SlaveEventHandler {
public:
    explicit Sg_App(const Sg_Options& options);
    ~Sg_App() override;
    // Opens the window, listens, attaches to the status block and starts the idle work. Throws when the
    // node cannot serve (the address is taken, no status block, a renderer of another format attached).
    void Open();

    void Started() override {}
    void ShowAbout() override;
    void GetShortName(FWString& name) override;
    void GetLongName(FWString& name) override;
    void GetPreferencesFolder(FWString&) override {}

    void Idle() override;
    void HandleSlaveStatus(const Ss_SlaveEventStatus& event) override;
    // The "Quit" command: stops the listener (which ends every connection) and ends the event loop.
    void Quit();

    Sg_Window* Window() { return window_; }
    Comm_EventQueue& Queue() { return queue_; }
    Ss_StatusBlock& Block() { return block_; }
    Ss_Listener* Listener() { return listener_.get(); }

private:
    void StopListener();
    void WritePng();

    Sg_Options options_;
    Sg_Window* window_ = nullptr;
    Comm_EventQueue queue_;
    Ss_StatusBlock block_;
    Ss_Renderer renderer_;
    Sg_StatusLines lines_;
    std::unique_ptr<Ss_Listener> listener_;
    int32_t drainInterval_ = 20;
    uint32_t lastDrain_ = 0;
};

// Counted start-up of the node module: environment core, file system, sockets, communication base and
// commands, then the file types the node names files by.
void Ss_Initialize();
void Ss_Terminate();

// Asks a running node program to quit at its next idle time (from a signal handler too).
void Sg_RequestQuit();

// Start-up, event loop and clean-up of the program; the exit status.
int Sg_Main(const Sg_Options& options);
