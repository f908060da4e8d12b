// Telling the user during long work: the calls forwarded to the installed user interface.
#include "util/UserFeedback.h"

#include "framework/util/FWString.h"
#include "util/CountedStrings.h"
#include "util/StringLists.h"

namespace {
UserFeedback gHeadless;
UserFeedback* gFeedback = &gHeadless;   // process-wide, not thread-safe
bool gCancelPolling = true;
}  // namespace

void User_SetFeedback(UserFeedback* feedback) { gFeedback = feedback ? feedback : &gHeadless; }
UserFeedback* User_GetFeedback() { return gFeedback; }

// ---- cancel key and cursors -------------------------------------------------------------------------

bool User_IsCancelKeyDown() { return gFeedback->IsCancelKeyDown(); }

bool User_CheckCancel() {
    if (User_IsCancelKeyDown()) throw User_KeyCancelX();
    return false;
}

void User_SetCancelPolling(bool on) { gCancelPolling = on; }
bool User_IsCancelPolling() { return gCancelPolling; }

void User_AddCursorSet(int32_t id) { gFeedback->AddCursorSet(id); }
void User_SetCursorKind(int32_t kind) { gFeedback->SetCursorKind(kind); }
void User_SpinCursor() { gFeedback->SpinCursor(); }

User_Cursor::User_Cursor(int32_t kind, int32_t delay) { gFeedback->PushCursor(kind, delay); }
User_Cursor::~User_Cursor() { gFeedback->PopCursor(); }

// ---- progress and status ------------------------------------------------------------------------------

User_Progress::User_Progress(const FWString& title, int32_t delay) { gFeedback->PushProgress(title, delay); }
User_Progress::~User_Progress() { gFeedback->PopProgress(); }

User_ProgressStep::User_ProgressStep(const FWString& first, const FWString& second, int32_t start, int32_t end,
                                     int32_t interval) {
    gFeedback->AddProgressStep(first, second, start, end, interval);
}
User_ProgressStep::~User_ProgressStep() { gFeedback->EndProgressStep(); }

void User_PushProgress(const FWString& title, int32_t delay) { gFeedback->PushProgress(title, delay); }
void User_ResetProgress() { gFeedback->ResetProgress(); }
void User_AddProgressStep(const FWString& first, const FWString& second, int32_t start, int32_t end, int32_t interval) {
    gFeedback->AddProgressStep(first, second, start, end, interval);
}
void User_SetProgress(uint64_t position) { gFeedback->SetProgress(position); }
void User_SetProgressRange(int32_t position, int32_t end) { gFeedback->SetProgressRange(position, end); }
void User_StepProgress() { gFeedback->StepProgress(); }

void User_ShowStatusTitle(const FWString& title) { gFeedback->ShowStatusTitle(title); }
void User_ShowStatusText(const FWString& text) { gFeedback->ShowStatusText(text); }
void User_CloseStatus() { gFeedback->CloseStatus(); }

// ---- messages --------------------------------------------------------------------------------------

bool User_ShowError(const FWString& text) { return gFeedback->ShowError(text); }

bool User_ShowErrorCode(const FWString& text, int32_t code) {
    if (code == 0) return User_ShowError(text);
    FWStr<255> message, codeMessage, number;
    MacRes_GetString(message, 13, 1);
    ErrMsg_GetMessage(codeMessage, code);
    number.SetInteger(code);
    Str_ReplaceParam(message, text, 0);
    Str_ReplaceParam(message, codeMessage, 1);
    Str_ReplaceParam(message, number, 2);
    return User_ShowError(message);
}

void User_ShowWarning(const FWString& text) { gFeedback->ShowWarning(text); }
void User_ShowMessage(const FWString& text) { gFeedback->ShowMessage(text); }
bool User_AskYesNo(const FWString& question) { return gFeedback->AskYesNo(question); }
int32_t User_AskYesNoCancel(const FWString& question) { return gFeedback->AskYesNoCancel(question); }

bool User_CheckRange(const FWString& name, double minimum, double maximum, double defaultValue, double value,
                     int32_t kind, double* result) {
    if (!result) return false;
    if (minimum <= *result && *result <= maximum) return true;
    return gFeedback->CheckRange(name, minimum, maximum, defaultValue, value, kind, result);
}
