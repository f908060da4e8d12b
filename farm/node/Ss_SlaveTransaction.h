// A render node's conversation with one controller: the request loop of one connection on a thread of its
// own, the node's render and status commands, the status events it posts for the window, and the renderer
// process the node started.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "farm/comm/Comm_Event.h"
#include "farm/comm/Comm_SharedMem.h"
#include "farm/comm/SKC_Service.h"

class Ss_SlaveEventStatus;

class Ss_SlaveEventHandler : public Comm_EventHandler {
public:
    virtual void HandleSlaveStatus(const Ss_SlaveEventStatus& event) = 0;
};

// Three texts for the window's lines (master, job, status); an empty text leaves its line as it is.
class Ss_SlaveEventStatus : public Comm_Event {
public:
    Ss_SlaveEventStatus(const char* master, const char* job, const char* status)
        : master_(master ? master : ""), job_(job ? job : ""), status_(status ? status : "") {}
    void Dispatch(Comm_EventHandler& handler) override;
    const std::string& GetMaster() const { return master_; }
    const std::string& GetJob() const { return job_; }
    const std::string& GetStatus() const { return status_; }

private:
    std::string master_, job_, status_;
};

// The renderer program of the node's folder: the process the node started (kept, reaped and asked), or one
// it did not start, found by the program file among the user's live processes.
class Ss_Renderer {
public:
    // The program file "Zedivu" in the service folder.
    static void ProgramPath(FS_Path& path);
    // Starts the program with no arguments (its own path as argv[0]), the node's environment and folder.
    // False when it cannot be started.
    bool Launch();
    // The renderer runs: the started process has not ended, or another process runs the program file.
    bool IsRunning();
    // A process this node started has not ended yet.
    bool HasLiveChild();
    // Forgets and reaps a started process that has ended; never waits.
    void Reap();

private:
    std::mutex mutex_;
    int pid_ = 0;
};

// The result code of a failure by its class name (1 for a name not in the table or a foreign failure).
uint16_t Ss_ResultCodeOf(const char* className);
uint16_t Ss_ResultCodeOfCurrentException();

class Ss_SlaveTransaction : public Thds_Thread {
public:
    Ss_SlaveTransaction(Comm_EventQueue& queue, std::unique_ptr<Net_Connection> connection, Ss_StatusBlock& block,
                        Ss_Renderer& renderer);
    ~Ss_SlaveTransaction() override;
    bool IsFinished() const { return finished_.load(); }
    // From another thread: ends a pending receive at once (the node quits).
    void Interrupt() { server_.Connection().Shutdown(); }

    void Render(SKT_Server& server, const SKT_Request& request);
    void Status(SKT_Server& server, const SKT_Request& request);

protected:
    void Run() override;

private:
    void Post(const char* master, const char* job, const char* status);
    // One request; false ends the conversation.
    bool Serve(const SKT_Request& request);

    Comm_EventQueue& queue_;
    SKT_Server server_;
    Ss_StatusBlock& block_;
    Ss_Renderer& renderer_;
    uint32_t peer_;
    std::atomic<bool> finished_{false};
};
