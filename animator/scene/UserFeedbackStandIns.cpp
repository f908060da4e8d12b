// Least behaviour of the busy cursor and progress guards.
#include "animator/scene/UserFeedbackStandIns.h"

#include "util/UserFeedback.h"

namespace {
int64_t gPosition = 0;
}  // namespace

User_Progress::User_Progress(int16_t, int16_t, int32_t) { gPosition = 0; }
User_Progress::~User_Progress() { gPosition = 0; }

void User_ProgressStep(int16_t, int16_t, int16_t, int16_t, int64_t start, int64_t) { gPosition = start; }

void User_StepProgress() {
    ++gPosition;
    User_SetProgress(uint64_t(gPosition < 0 ? 0 : gPosition));
}
