// Render jobs as the controller tracks them.
#include "farm/controller/Sm_Job.h"

#include <cstdio>

const char* Sm_JobStateName(int32_t state) {
    static const char* const kNames[] = {"Waiting", "Rendering", "Stitching", "Error", "Done"};
    return state >= 0 && state < 5 ? kNames[state] : nullptr;
}

std::string Sm_FormatProgress(float fraction) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %%", double(fraction) * 100.0);
    return text;
}

Sm_Job::Sm_Job(std::string folderName, std::string displayName, std::string timeStamp,
               const std::vector<Jf_FrameEntry>& frames)
    : folderName_(std::move(folderName)), displayName_(std::move(displayName)), timeStamp_(std::move(timeStamp)) {
    frames_.reserve(frames.size());
    for (const Jf_FrameEntry& f : frames) {
        frames_.push_back({f.number, f.finished ? FrameDone : FrameToDo});
        ++(f.finished ? done_ : toDo_);
    }
}

void Sm_Job::SetFrameState(uint32_t index, Sm_FrameState state) {
    if (state == FrameRendering) state_ = kJobRendering;
    Sm_FrameEntry& frame = frames_[index];
    if (frame.state == state) return;
    if (frame.state == FrameDone) --done_;
    if (frame.state == FrameToDo) --toDo_;
    if (state == FrameDone) ++done_;
    if (state == FrameToDo) ++toDo_;
    frame.state = state;
}

float Sm_Job::GetProgress() const {
    if (frames_.empty()) return 0.0f;
    return float(done_) / float(uint32_t(frames_.size()));
}

int32_t Sm_Job::FindFrameToDo() const {
    for (size_t i = 0; i < frames_.size(); ++i)
        if (frames_[i].state == FrameToDo) return int32_t(i);
    return -1;
}
