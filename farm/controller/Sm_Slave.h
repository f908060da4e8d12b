// The controller's slaves: the local render slot (always slave 0) and the remote nodes.
#pragma once

#include <cstdint>
#include <string>

class Comm_QueueThread;

enum Sm_SlaveState : int32_t {
    kSlaveTransferring = 0, kSlaveRendering = 1, kSlaveIdle = 2, kSlaveError = 3, kSlaveBusy = 4,
};

// "Transferring File", "Rendering", "Idle", "Error", "Busy"; null for other values.
const char* Sm_SlaveStateName(int32_t state);

class Sm_Slave {
public:
    Sm_Slave(std::string address, Comm_QueueThread* worker) : address_(std::move(address)), worker_(worker) {}

    void Assign(int32_t jobIndex, int32_t frameIndex) {
        jobIndex_ = jobIndex;
        frameIndex_ = frameIndex;
        state_ = kSlaveRendering;
    }
    void SetIdle() {
        jobIndex_ = -1;
        state_ = kSlaveIdle;
    }
    void ClearJob() { jobIndex_ = -1; }
    bool HoldsFrame() const { return jobIndex_ >= 0; }

    const std::string& GetAddress() const { return address_; }
    Sm_SlaveState GetState() const { return state_; }
    void SetState(Sm_SlaveState state) { state_ = state; }
    bool IsDisabled() const { return disabled_; }
    void SetDisabled(bool disabled) { disabled_ = disabled; }
    Comm_QueueThread* GetWorker() const { return worker_; }
    int32_t GetJobIndex() const { return jobIndex_; }
    void SetJobIndex(int32_t index) { jobIndex_ = index; }
    int32_t GetFrameIndex() const { return frameIndex_; }

private:
    std::string address_;
    Sm_SlaveState state_ = kSlaveIdle;
    Comm_QueueThread* worker_;
    int32_t frameIndex_ = 0;
    int32_t jobIndex_ = -1;
    bool disabled_ = false;
};
