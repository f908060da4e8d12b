// The controller.
//
// Sections: timers and alerts; construction and the event drain; jobs; slaves and scheduling; the handlers
// of the workers' reports.
#include "farm/controller/Sm_SkeldarControl.h"

#include <algorithm>
#include <cstdio>

#include "farm/comm/Comm_SharedMem.h"
#include "farm/comm/Net_Connection.h"
#include "farm/controller/Fwg_Window.h"
#include "farm/controller/Fwg_WindowModel.h"
#include "farm/controller/Sm_RenderLocal.h"
#include "farm/controller/Sm_RenderMaster.h"
#include "farm/controller/Sm_Stitcher.h"
#include "framework/app/FWApp.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/IPC_Launch.h"
#include "framework/app/FWWin32App.h"
#include "platform/win32/Win32.h"

// --- Timers and alerts --------------------------------------------------------------------------------------

void Fwg_PrivateTimer::Start(uint32_t periodMs) {
    periodMs_ = periodMs;
    lastMs_ = Env_Milliseconds();
    FWIdleProcess::Start();
}

void Fwg_PrivateTimer::Idle() {
    const uint32_t now = Env_Milliseconds();
    if (now - lastMs_ < periodMs_) return;
    lastMs_ = now;
    (controller_->*callback_)();
}

void Sm_Alert(const std::string& text) { MessageBoxA(FW_GetFrameWindow(), text.c_str(), "", MB_OK | MB_ICONWARNING); }

// --- Construction and the event drain ----------------------------------------------------------------------

Sm_SkeldarControl::Sm_SkeldarControl(Fwg_Window* window, Fwg_WindowModel& model, Ss_StatusBlock& block)
    : window_(window), model_(model), block_(block) {
    stitcher_ = std::make_unique<Sm_Stitcher>(queue_);
    stitcher_->Start();
    firstScan_ = true;
    ScanJobs();
    firstScan_ = false;
    AddLocalSlave();
    model_.SetGoStopText("Go");
    RefreshWindow();
    auto drain = std::make_unique<Fwg_PrivateTimer>(this, &Sm_SkeldarControl::DrainEvents);
    drain->Start(50);
    timers_.push_back(std::move(drain));
    auto scan = std::make_unique<Fwg_PrivateTimer>(this, &Sm_SkeldarControl::ScanJobs);
    scan->Start(5000);
    timers_.push_back(std::move(scan));
}

Sm_SkeldarControl::~Sm_SkeldarControl() {
    timers_.clear();
    // Removed slaves' workers too: none may outlive the queue it posts to.
    for (auto& worker : workers_) worker->RequestStop();
    for (auto& worker : workers_) worker->Join();
    workers_.clear();
    stitcher_->Post(new Sm_StitcherEventAbort);
    stitcher_->RequestStop();
    stitcher_->Join();
    stitcher_.reset();
}

void Sm_SkeldarControl::DrainEvents() {
    while (!queue_.IsEmpty()) {
        queue_.Wait();
        // The queue's mutex is held while the handler runs: a worker posting meanwhile waits.
        queue_.Lock();
        struct Unlock {
            Comm_EventQueue& queue;
            ~Unlock() { queue.Unlock(); }
        } unlock{queue_};
        std::unique_ptr<Comm_Event> event(queue_.Front());
        queue_.PopFront();
        try {
            event->Dispatch(*this);
        } catch (...) {
            // One report's failure does not hold up the others.
        }
    }
}

void Sm_SkeldarControl::ToggleRunning() {
    if (running_) {
        model_.SetGoStopText("Go");
        running_ = false;
    } else {
        model_.SetGoStopText("Stop");
        running_ = true;
        Schedule();
        StartFinishedJobs();
    }
    RefreshWindow();
}

void Sm_SkeldarControl::RefreshWindow() {
    if (window_ != nullptr) window_->Refresh(model_);
}

void Sm_SkeldarControl::Log(const std::string& line) { model_.AddLogLine(line); }

// --- Jobs --------------------------------------------------------------------------------------------------

void Sm_SkeldarControl::RefreshJobRow(size_t jobIndex) { RefreshJobRow(jobIndex, jobs_[jobIndex].GetProgress()); }

void Sm_SkeldarControl::RefreshJobRow(size_t jobIndex, float fraction) {
    Fwg_ListRow row = model_.GetJobRow(jobIndex);
    const char* state = Sm_JobStateName(jobs_[jobIndex].GetState());
    row.texts[1] = state ? state : "";
    row.texts[2] = Sm_FormatProgress(fraction);
    model_.SetJobRow(jobIndex, row);
}

void Sm_SkeldarControl::ScanJobs() {
    std::vector<std::string> names;
    bool readError = false;
    try {
        Jf_ListJobs(names);
    } catch (...) {
        readError = true;
    }
    std::vector<Sm_Job> found;
    for (const std::string& name : names) {
        if (FindJob(name) >= 0) continue;
        try {
            std::vector<Jf_FrameEntry> frames;
            Jf_ListFrames(name, frames, nullptr, firstScan_);
            found.emplace_back(name, Jf_GetJobDisplayName(name), Jf_GetJobTimeStamp(name), frames);
        } catch (...) {
            readError = true;   // tried again at the next scan
        }
    }
    if (!found.empty()) {
        std::stable_sort(found.begin(), found.end());
        for (Sm_Job& job : found) {
            Fwg_ListRow row;
            row.texts[0] = job.GetDisplayName();
            row.texts[1] = Sm_JobStateName(job.GetState());
            row.texts[2] = Sm_FormatProgress(job.GetProgress());
            jobs_.push_back(std::move(job));
            model_.AddJobRow(row);
        }
        RefreshWindow();
        if (running_) Schedule();
    }
    if (readError)
        Sm_Alert("There are errors in the Skeldar control files generated by OV.  You may wish to exit Skeldar, delete "
                 "the Skeldar Jobs directory and regenerate the jobs in order to receive best performance.");
}

int32_t Sm_SkeldarControl::FindJob(const std::string& folderName) const {
    for (size_t i = 0; i < jobs_.size(); ++i)
        if (jobs_[i].GetFolderName() == folderName) return int32_t(i);
    return -1;
}

void Sm_SkeldarControl::RemoveJob(int32_t jobIndex) {
    if (jobIndex < 0 || size_t(jobIndex) >= jobs_.size()) return;
    bool held = false;
    for (const Sm_Slave& slave : slaves_) held = held || slave.GetJobIndex() == jobIndex;
    if (running_ || held) {
        Sm_Alert("To remove a Skeldar job, you must stop rendering and, if necessary, wait till no slave machine is "
                 "rendering from that job.");
        return;
    }
    Jf_DeleteJob(jobs_[size_t(jobIndex)].GetFolderName());
    jobs_.erase(jobs_.begin() + jobIndex);
    // Slaves still busy with a later job keep naming it.
    for (Sm_Slave& slave : slaves_)
        if (slave.GetJobIndex() > jobIndex) slave.SetJobIndex(slave.GetJobIndex() - 1);
    model_.RemoveJobRow(size_t(jobIndex));
    RefreshWindow();
}

void Sm_SkeldarControl::SetJobEnabled(int32_t jobIndex, bool enabled) {
    if (jobIndex < 0 || size_t(jobIndex) >= jobs_.size() || IsJobEnabled(jobIndex) == enabled) return;
    Sm_Job& job = jobs_[size_t(jobIndex)];
    job.SetDisabled(!enabled);
    if (enabled) {
        if (job.GetState() == kJobError) job.SetState(kJobWaiting);
        if (running_) {
            Schedule();
            // A job whose stitch failed has all its frames: enabling it stitches it again.
            StartFinishedJobs();
        }
    } else if (job.GetState() != kJobDone) {
        job.SetState(kJobWaiting);
    }
    model_.SetJobCheck(size_t(jobIndex), enabled);
    RefreshWindow();
}

void Sm_SkeldarControl::SendToStitcher(size_t jobIndex) {
    Sm_Job& job = jobs_[jobIndex];
    stitcher_->Post(new Sm_StitcherEventStitch(job.GetFolderName()));
    job.SetState(kJobStitching);
    RefreshJobRow(jobIndex, 0.0f);
}

void Sm_SkeldarControl::StartFinishedJobs() {
    for (size_t i = 0; i < jobs_.size(); ++i) {
        const Sm_Job& job = jobs_[i];
        if (job.GetState() == kJobWaiting && job.GetDoneCount() == job.GetFrameCount())
            SendToStitcher(i);
    }
}

// A job without an output of its own is stitched into its "Output" folder, which goes with the job: the
// result moves beside the jobs root first, under the job's name.
bool Sm_SkeldarControl::KeepDefaultOutput(const Sm_Job& job) {
    FS_Path output, folder;
    try {
        Jf_GetFinalOutputPath(job.GetFolderName(), output);
    } catch (...) {
        return true;   // nothing of the job's own to keep
    }
    Jf_GetOutputFolder(job.GetFolderName(), folder);
    FS_Path parent = output;
    parent.RemoveLastName();
    if (!FS_Path::IsEqual(parent, folder) || !FS_FileExists(output)) return true;
    FS_Path kept;
    Jf_GetJobsRoot(kept);
    kept.RemoveLastName();
    kept.AppendName(FWDynamicString(job.GetDisplayName().c_str()));
    kept.SetFileType(output.GetFileType());
    if (FS_FileExists(kept)) {
        kept.RemoveLastName();
        kept.AppendName(FWDynamicString(job.GetFolderName().c_str()));
    }
    try {
        FS_MoveFile(output, kept);
        FWDynamicString where;
        FS_GetNativePath(kept, where);
        Log("The output of job " + job.GetDisplayName() + " was kept as " + where.GetText());
        return true;
    } catch (...) {
        Log("The output of job " + job.GetDisplayName() + " couldn't be moved out of its job folder, so the job's "
            "files were kept");
        return false;
    }
}

// --- Slaves and scheduling ----------------------------------------------------------------------------------

int32_t Sm_SkeldarControl::FindSlaveByWorker(const void* worker) const {
    if (worker == nullptr) return -1;
    for (size_t i = 0; i < slaves_.size(); ++i)
        if (slaves_[i].GetWorker() == worker) return int32_t(i);
    return -1;
}

void Sm_SkeldarControl::RefreshSlaveRow(size_t slaveIndex) {
    const Sm_Slave& slave = slaves_[slaveIndex];
    Fwg_ListRow row = model_.GetSlaveRow(slaveIndex);
    const char* state = Sm_SlaveStateName(slave.GetState());
    row.texts[2] = state ? state : "";
    row.texts[1] = "No Frame";
    if ((slave.GetState() == kSlaveTransferring || slave.GetState() == kSlaveRendering) && slave.HoldsFrame() &&
        size_t(slave.GetJobIndex()) < jobs_.size()) {
        char number[16];
        std::snprintf(number, sizeof number, "%u",
                      unsigned(jobs_[size_t(slave.GetJobIndex())].GetFrameNumber(uint32_t(slave.GetFrameIndex()))));
        row.texts[1] = number;
    }
    model_.SetSlaveRow(slaveIndex, row);
    if (model_.GetSlaveCheck(slaveIndex) != !slave.IsDisabled()) model_.SetSlaveCheck(slaveIndex, !slave.IsDisabled());
}

void Sm_SkeldarControl::RefreshSlaveRowForFile(size_t slaveIndex, uint8_t direction, const std::string& fileName) {
    RefreshSlaveRow(slaveIndex);
    Fwg_ListRow row = model_.GetSlaveRow(slaveIndex);
    row.texts[2] = (direction == 1 ? "-> " : "<- ") + fileName;
    model_.SetSlaveRow(slaveIndex, row);
}

void Sm_SkeldarControl::AppendSlave(const std::string& address, Comm_QueueThread* worker) {
    slaves_.emplace_back(address, worker);
    Fwg_ListRow row;
    row.texts[0] = address;
    model_.AddSlaveRow(row);
    RefreshSlaveRow(slaves_.size() - 1);
}

void Sm_SkeldarControl::AddLocalSlave() {
    auto local = std::make_unique<Sm_RenderLocal>(queue_, block_);
    Comm_QueueThread* worker = local.get();
    workers_.push_back(std::move(local));
    AppendSlave("local", worker);
    worker->Start();
}

void Sm_SkeldarControl::AddSlave(const std::string& address) {
    const Net_Address node(address, Net_GetDefaultPort());
    auto master = std::make_unique<Sm_RenderMaster>(queue_, node);
    Comm_QueueThread* worker = master.get();
    workers_.push_back(std::move(master));
    AppendSlave(address, worker);
    worker->Start();
    RefreshWindow();
}

void Sm_SkeldarControl::AddSlaveWithWorker(const std::string& address, Comm_QueueThread* worker) {
    AppendSlave(address, worker);
    RefreshWindow();
}

void Sm_SkeldarControl::GiveFrameBack(Sm_Slave& slave) {
    if (!slave.HoldsFrame() || size_t(slave.GetJobIndex()) >= jobs_.size()) return;
    Sm_Job& job = jobs_[size_t(slave.GetJobIndex())];
    if (job.GetFrameState(uint32_t(slave.GetFrameIndex())) == FrameRendering)
        job.SetFrameState(uint32_t(slave.GetFrameIndex()), FrameToDo);
}

void Sm_SkeldarControl::RemoveSlave(int32_t slaveIndex) {
    if (slaveIndex < 0 || size_t(slaveIndex) >= slaves_.size()) return;
    if (slaveIndex == 0) {
        Sm_Alert("You can't remove the local slave.  Please disable it instead.");
        return;
    }
    Sm_Slave& slave = slaves_[size_t(slaveIndex)];
    // The worker ends after the frame in hand; it stays ours until the controller goes, so that it is
    // joined and freed before the queue it posts to.
    slave.GetWorker()->Post(new Sm_RenderEventAbort);
    // A slave transferring, rendering or retrying after a busy node holds a frame: it goes back.
    GiveFrameBack(slave);
    slaves_.erase(slaves_.begin() + slaveIndex);
    model_.RemoveSlaveRow(size_t(slaveIndex));
    RefreshWindow();
    if (running_) Schedule();
}

void Sm_SkeldarControl::SetSlaveEnabled(int32_t slaveIndex, bool enabled) {
    if (slaveIndex < 0 || size_t(slaveIndex) >= slaves_.size() || IsSlaveEnabled(slaveIndex) == enabled) return;
    Sm_Slave& slave = slaves_[size_t(slaveIndex)];
    if (enabled) {
        slave.SetDisabled(false);
        if (slave.GetState() == kSlaveError) slave.SetState(kSlaveIdle);
        if (running_) Schedule();
        model_.SetSlaveCheck(size_t(slaveIndex), true);
    } else {
        slave.SetDisabled(true);
        model_.SetSlaveCheck(size_t(slaveIndex), false);
    }
    RefreshSlaveRow(size_t(slaveIndex));
    RefreshWindow();
}

void Sm_SkeldarControl::Schedule() {
    for (size_t s = 0; s < slaves_.size(); ++s) {
        Sm_Slave& slave = slaves_[s];
        if (slave.GetState() != kSlaveIdle || slave.IsDisabled()) continue;
        int32_t chosen = -1;
        for (size_t j = 0; j < jobs_.size() && chosen < 0; ++j) {
            Sm_Job& job = jobs_[j];
            if (job.IsDisabled()) {
                if (job.GetState() == kJobRendering) job.SetState(kJobWaiting);
                continue;
            }
            if (job.GetState() == kJobStitching || job.GetState() == kJobError || job.GetState() == kJobDone) continue;
            if (job.GetToDoCount() > 0) chosen = int32_t(j);
        }
        if (chosen < 0) return;
        const int32_t frame = jobs_[size_t(chosen)].FindFrameToDo();
        slave.Assign(chosen, frame);
        SendFrame(int32_t(s), chosen, frame, 0);
    }
}

void Sm_SkeldarControl::SendFrame(int32_t slaveIndex, int32_t jobIndex, int32_t frameIndex, int32_t delayMs) {
    Sm_Job& job = jobs_[size_t(jobIndex)];
    job.SetFrameState(uint32_t(frameIndex), FrameRendering);
    const int32_t number = job.GetFrameNumber(uint32_t(frameIndex));
    FS_Path control, output;
    Jf_GetControlFilePath(job.GetFolderName(), number, control);
    Jf_GetOutputFilePath(job.GetFolderName(), number, output);
    slaves_[size_t(slaveIndex)].GetWorker()->Post(
        new Sm_RenderEventRender(job.GetDisplayName(), job.GetFolderName(), control, output, delayMs));
}

// --- The handlers of the workers' reports ------------------------------------------------------------------

void Sm_SkeldarControl::HandleIdle(const Sm_MainEventIdle& event) {
    const int32_t index = FindSlaveByWorker(event.GetSource());
    if (index < 0) return;
    Sm_Slave& slave = slaves_[size_t(index)];
    // A worker reports idle when its thread starts and after each frame. A slave that holds a frame got it
    // after that report was posted (a pass ran before the report was drained): it is not idle, and making it
    // so would hand it a second frame while the first is under way.
    if (slave.GetState() != kSlaveIdle && !slave.HoldsFrame()) {
        slave.SetState(kSlaveIdle);
        RefreshSlaveRow(size_t(index));
        RefreshWindow();
    }
    if (running_) Schedule();
}

void Sm_SkeldarControl::HandleRendering(const Sm_MainEventRendering& event) {
    const int32_t index = FindSlaveByWorker(event.GetSource());
    if (index < 0) return;
    Sm_Slave& slave = slaves_[size_t(index)];
    slave.SetState(kSlaveRendering);
    RefreshSlaveRow(size_t(index));
    if (event.GetValue() == 1000 && slave.HoldsFrame() && size_t(slave.GetJobIndex()) < jobs_.size()) {
        const size_t jobIndex = size_t(slave.GetJobIndex());
        Sm_Job& job = jobs_[jobIndex];
        const int32_t number = job.GetFrameNumber(uint32_t(slave.GetFrameIndex()));
        job.SetFrameState(uint32_t(slave.GetFrameIndex()), FrameDone);
        if (job.GetDoneCount() == job.GetFrameCount()) SendToStitcher(jobIndex);
        else RefreshJobRow(jobIndex);
        slave.SetIdle();
        RefreshSlaveRow(size_t(index));
        Log("Slave " + slave.GetAddress() + " finished rendering frame " + std::to_string(number) + " of job " +
            job.GetDisplayName());
    }
    RefreshWindow();
}

void Sm_SkeldarControl::HandleStitching(const Sm_MainEventStitching& event) {
    if (stitcher_ == nullptr || event.GetSource() != stitcher_.get()) return;
    const float fraction = float(event.GetValue()) / 1000.0f;
    const int32_t jobIndex = FindJob(event.GetJobFolderName());
    if (event.GetValue() == 0) {
        Log("Started stitching job " + Jf_GetJobDisplayName(event.GetJobFolderName()));
        RefreshWindow();
        return;
    }
    if (jobIndex < 0) return;
    Sm_Job& job = jobs_[size_t(jobIndex)];
    if (event.GetValue() == 1000) {
        Log("Finished stitching job " + job.GetDisplayName());
        job.SetState(kJobDone);
        RefreshJobRow(size_t(jobIndex), fraction);
        if (KeepDefaultOutput(job)) Jf_DeleteJob(job.GetFolderName());
    } else {
        RefreshJobRow(size_t(jobIndex), fraction);
    }
    RefreshWindow();
}

void Sm_SkeldarControl::HandleError(const Sm_MainEventError& event) {
    if (stitcher_ != nullptr && event.GetSource() == stitcher_.get()) {
        // A failed stitch leaves the job in "Error", unchecked: checking it again stitches it again.
        const int32_t jobIndex = FindJob(event.GetJobFolderName());
        if (jobIndex < 0) return;
        Sm_Job& job = jobs_[size_t(jobIndex)];
        job.SetState(kJobError);
        job.SetDisabled(true);
        model_.SetJobCheck(size_t(jobIndex), false);
        RefreshJobRow(size_t(jobIndex));
        Log("An error was encountered while stitching job " + job.GetDisplayName() + ": " + event.GetMessage());
        RefreshWindow();
        return;
    }
    const int32_t index = FindSlaveByWorker(event.GetSource());
    if (index < 0) return;
    Sm_Slave& slave = slaves_[size_t(index)];
    GiveFrameBack(slave);
    slave.ClearJob();
    slave.SetState(kSlaveError);
    slave.SetDisabled(true);
    RefreshSlaveRow(size_t(index));
    if (running_) Schedule();
    Log("An error was encountered at slave " + slave.GetAddress() + ": " + event.GetMessage());
    RefreshWindow();
}

void Sm_SkeldarControl::HandleFile(const Sm_MainEventFile& event) {
    const int32_t index = FindSlaveByWorker(event.GetSource());
    if (index < 0) return;
    Sm_Slave& slave = slaves_[size_t(index)];
    slave.SetState(kSlaveTransferring);
    RefreshSlaveRowForFile(size_t(index), event.GetDirection(), event.GetFileName());
    if (event.GetValue() == 1000)
        Log("Slave " + slave.GetAddress() +
            (event.GetDirection() == 1 ? " finished receiving file " : " finished sending file ") + event.GetFileName());
    RefreshWindow();
}

void Sm_SkeldarControl::HandleSlaveBusy(const Sm_MainEventSlaveBusy& event) {
    const int32_t index = FindSlaveByWorker(event.GetSource());
    if (index < 0) return;
    Sm_Slave& busy = slaves_[size_t(index)];
    Log("Slave " + busy.GetAddress() + " was busy with another job");
    auto abandon = [&] {
        if (busy.HoldsFrame() && size_t(busy.GetJobIndex()) < jobs_.size())
            Log(busy.GetAddress() + " abandoned frame " +
                std::to_string(jobs_[size_t(busy.GetJobIndex())].GetFrameNumber(uint32_t(busy.GetFrameIndex()))));
        GiveFrameBack(busy);
        busy.ClearJob();
        busy.SetState(kSlaveIdle);
    };
    if (running_ && busy.HoldsFrame()) {
        busy.SetState(kSlaveBusy);
        int32_t other = -1;
        for (size_t i = 0; i < slaves_.size() && other < 0; ++i)
            if (int32_t(i) != index && slaves_[i].GetState() == kSlaveIdle && !slaves_[i].IsDisabled()) other = int32_t(i);
        if (other >= 0) {
            Sm_Slave& taker = slaves_[size_t(other)];
            taker.Assign(busy.GetJobIndex(), busy.GetFrameIndex());
            SendFrame(other, busy.GetJobIndex(), busy.GetFrameIndex(), 0);
            busy.ClearJob();
            Log("Frame was reassigned to " + taker.GetAddress());
            RefreshSlaveRow(size_t(other));
        } else if (busy.IsDisabled()) {
            abandon();
        } else {
            SendFrame(index, busy.GetJobIndex(), busy.GetFrameIndex(), 3000);
        }
    } else {
        abandon();
    }
    RefreshSlaveRow(size_t(index));
    RefreshWindow();
}
