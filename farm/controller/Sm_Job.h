// Render jobs as the controller tracks them: one record per job folder with the state of each frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "animator/render/jobfiles/JobFiles.h"

enum Sm_FrameState : int32_t { FrameDone = 0, FrameRendering = 1, FrameToDo = 2 };

struct Sm_FrameEntry {
    int32_t number = 0;
    Sm_FrameState state = FrameToDo;
};

enum Sm_JobState : int32_t { kJobWaiting = 0, kJobRendering = 1, kJobStitching = 2, kJobError = 3, kJobDone = 4 };

// "Waiting", "Rendering", "Stitching", "Error", "Done"; null for other values.
const char* Sm_JobStateName(int32_t state);
// The fraction times 100 as "%.2f %%".
std::string Sm_FormatProgress(float fraction);

class Sm_Job {
public:
    // Frames whose output is present start done, the others to do.
    Sm_Job(std::string folderName, std::string displayName, std::string timeStamp,
           const std::vector<Jf_FrameEntry>& frames);

    uint32_t GetFrameCount() const { return uint32_t(frames_.size()); }
    int32_t GetFrameNumber(uint32_t index) const { return frames_[index].number; }
    Sm_FrameState GetFrameState(uint32_t index) const { return frames_[index].state; }
    // Keeps the done and to-do counts; a frame sent out makes the job "Rendering" whatever its state.
    void SetFrameState(uint32_t index, Sm_FrameState state);
    uint32_t GetDoneCount() const { return done_; }
    uint32_t GetToDoCount() const { return toDo_; }
    Sm_JobState GetState() const { return state_; }
    void SetState(Sm_JobState state) { state_ = state; }
    bool IsDisabled() const { return disabled_; }
    void SetDisabled(bool disabled) { disabled_ = disabled; }
    const std::string& GetFolderName() const { return folderName_; }
    const std::string& GetDisplayName() const { return displayName_; }
    const std::string& GetTimeStamp() const { return timeStamp_; }
    // Done frames over all frames; 0 for a job without frames.
    float GetProgress() const;
    // The first frame still to do, -1 when none.
    int32_t FindFrameToDo() const;
    bool operator<(const Sm_Job& other) const { return timeStamp_ < other.timeStamp_; }

private:
    std::string folderName_;
    std::string displayName_;
    std::string timeStamp_;
    uint32_t done_ = 0;
    uint32_t toDo_ = 0;
    std::vector<Sm_FrameEntry> frames_;
    Sm_JobState state_ = kJobWaiting;
    bool disabled_ = false;
};
