// The controller: the job table and the slave table, the workers that render on the slaves, the stitcher,
// and the handlers of what the workers report. Everything here runs on the user-interface thread; workers
// reach it only through its event queue, which a 50 ms timer drains.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "farm/comm/Comm_Event.h"
#include "farm/controller/Sm_Events.h"
#include "farm/controller/Sm_Job.h"
#include "farm/controller/Sm_Slave.h"
#include "framework/app/FWIdleProcess.h"

class Fwg_Window;
class Fwg_WindowModel;
class Ss_StatusBlock;
class Sm_SkeldarControl;
class Sm_Stitcher;

// Calls an operation of the controller once its period has passed, from the framework's idle processing;
// it never catches up periods it missed.
class Fwg_PrivateTimer : public FWIdleProcess {
public:
    using Callback = void (Sm_SkeldarControl::*)();
    Fwg_PrivateTimer(Sm_SkeldarControl* controller, Callback callback) : controller_(controller), callback_(callback) {}
    void Start(uint32_t periodMs);
    void Idle() override;

private:
    Sm_SkeldarControl* controller_;
    Callback callback_;
    uint32_t periodMs_ = 0;
    uint32_t lastMs_ = 0;
};

// The alerts of the controller and its application: the layer's message box, which tests answer and read.
void Sm_Alert(const std::string& text);

class Sm_SkeldarControl : public Sm_MainEventHandler {
public:
    // Scans the jobs (verifying their output files), adds the local slave as slave 0 and starts the timers.
    // A null window leaves the model to whoever reads it.
    Sm_SkeldarControl(Fwg_Window* window, Fwg_WindowModel& model, Ss_StatusBlock& block);
    ~Sm_SkeldarControl() override;
    Sm_SkeldarControl(const Sm_SkeldarControl&) = delete;
    Sm_SkeldarControl& operator=(const Sm_SkeldarControl&) = delete;

    void DrainEvents();
    void ToggleRunning();
    bool IsRunning() const { return running_; }

    // Jobs.
    void ScanJobs();
    void RemoveJob(int32_t jobIndex);
    void ToggleJobEnabled(int32_t jobIndex) { SetJobEnabled(jobIndex, !IsJobEnabled(jobIndex)); }
    void SetJobEnabled(int32_t jobIndex, bool enabled);
    bool IsJobEnabled(int32_t jobIndex) const { return !jobs_.at(size_t(jobIndex)).IsDisabled(); }
    void StartFinishedJobs();
    size_t GetJobCount() const { return jobs_.size(); }
    const Sm_Job& GetJob(size_t index) const { return jobs_.at(index); }

    // Slaves.
    void AddLocalSlave();
    // Resolves the address now (the socket layer's exception reaches the caller, and nothing is added).
    void AddSlave(const std::string& address);
    void RemoveSlave(int32_t slaveIndex);
    void SetSlaveEnabled(int32_t slaveIndex, bool enabled);
    void ToggleSlaveEnabled(int32_t slaveIndex) { SetSlaveEnabled(slaveIndex, !IsSlaveEnabled(slaveIndex)); }
    bool IsSlaveEnabled(int32_t slaveIndex) const { return !slaves_.at(size_t(slaveIndex)).IsDisabled(); }
    int32_t GetSlaveCount() const { return int32_t(slaves_.size()); }
    const std::string& GetSlaveAddress(int32_t slaveIndex) const { return slaves_.at(size_t(slaveIndex)).GetAddress(); }
    const Sm_Slave& GetSlave(size_t index) const { return slaves_.at(index); }

    // The scheduling pass: each idle, enabled slave gets the next to-do frame of the first job that has one.
    void Schedule();
    void SendFrame(int32_t slaveIndex, int32_t jobIndex, int32_t frameIndex, int32_t delayMs);
    int32_t FindSlaveByWorker(const void* worker) const;

    Comm_EventQueue& Queue() { return queue_; }
    Fwg_WindowModel& Model() { return model_; }
    const Sm_Stitcher* GetStitcher() const { return stitcher_.get(); }

    // For tests: a slave whose worker the test drives itself (the controller neither starts nor stops it).
    void AddSlaveWithWorker(const std::string& address, Comm_QueueThread* worker);

protected:
    void HandleSlaveBusy(const Sm_MainEventSlaveBusy& event) override;
    void HandleFile(const Sm_MainEventFile& event) override;
    void HandleError(const Sm_MainEventError& event) override;
    void HandleStitching(const Sm_MainEventStitching& event) override;
    void HandleRendering(const Sm_MainEventRendering& event) override;
    void HandleIdle(const Sm_MainEventIdle& event) override;

private:
    void RefreshWindow();
    void RefreshJobRow(size_t jobIndex);
    void RefreshJobRow(size_t jobIndex, float fraction);
    void RefreshSlaveRow(size_t slaveIndex);
    void RefreshSlaveRowForFile(size_t slaveIndex, uint8_t direction, const std::string& fileName);
    void AppendSlave(const std::string& address, Comm_QueueThread* worker);
    void SendToStitcher(size_t jobIndex);
    void GiveFrameBack(Sm_Slave& slave);
    int32_t FindJob(const std::string& folderName) const;
    bool KeepDefaultOutput(const Sm_Job& job);
    void Log(const std::string& line);

    Fwg_Window* window_;
    Fwg_WindowModel& model_;
    Comm_EventQueue queue_;
    Ss_StatusBlock& block_;
    bool running_ = false;
    std::unique_ptr<Sm_Stitcher> stitcher_;
    std::vector<std::unique_ptr<Fwg_PrivateTimer>> timers_;
    bool firstScan_ = false;

    std::vector<Sm_Job> jobs_;
    std::vector<Sm_Slave> slaves_;
    // The workers the controller started: those of the slave table and those of removed slaves, which are
    // stopped, joined and deleted with the controller so that none posts to a queue that is gone.
    std::vector<std::unique_ptr<Comm_QueueThread>> workers_;
};
