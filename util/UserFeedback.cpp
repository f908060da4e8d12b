// What long operations ask of the user interface while they work.
#include "util/UserFeedback.h"

namespace {
UserFeedback gDefaultFeedback;
UserFeedback* gFeedback = &gDefaultFeedback;   // process-wide, not thread-safe
}  // namespace

void User_SetFeedback(UserFeedback* feedback) { gFeedback = feedback ? feedback : &gDefaultFeedback; }
UserFeedback* User_GetFeedback() { return gFeedback; }

void User_SpinCursor() { gFeedback->SpinCursor(); }
void User_SetProgress(uint64_t position) { gFeedback->SetProgress(position); }
bool User_IsCancelKeyDown() { return gFeedback->IsCancelKeyDown(); }
bool User_AskYesNo(const FWString& question) { return gFeedback->AskYesNo(question); }
