// The window half of the feedback services, installed behind the library's seams.
#include "util/ui/WindowFeedback.h"

#include "framework/app/FWPlatform.h"
#include "util/ui/CursorStack.h"
#include "util/ui/FrameworkClipboard.h"
#include "util/ui/IconCache.h"
#include "util/ui/MessageBoxes.h"
#include "util/ui/ProgressStack.h"

#include <algorithm>

bool WindowFeedback::IsCancelKeyDown() { return FW_GetKeyState(kFWKeyEscape); }
void WindowFeedback::AddCursorSet(int32_t id) { Cursor_AddSet(id); }
void WindowFeedback::SetCursorKind(int32_t kind) { Cursor_SetKind(kind); }
void WindowFeedback::PushCursor(int32_t kind, int32_t delay) { Cursor_Push(kind, delay); }
void WindowFeedback::PopCursor() { Cursor_Pop(); }
void WindowFeedback::SpinCursor() { Cursor_Spin(); }

void WindowFeedback::PushProgress(const FWString& title, int32_t delay) { Progress_Push(title, delay); }
void WindowFeedback::PopProgress() { Progress_Pop(); }
void WindowFeedback::AddProgressStep(const FWString& first, const FWString& second, int32_t start, int32_t end,
                                     int32_t interval) {
    Progress_AddStep(first, second, start, end, interval);
}
void WindowFeedback::EndProgressStep() { Progress_EndStep(); }
// Positions past the 32-bit range (files above 2 GB) show as the largest one.
void WindowFeedback::SetProgress(uint64_t position) { Progress_Set(int32_t(std::min<uint64_t>(position, INT32_MAX))); }
void WindowFeedback::SetProgressRange(int32_t position, int32_t end) { Progress_SetRange(position, end); }
void WindowFeedback::StepProgress() { Progress_Step(); }
void WindowFeedback::ResetProgress() { Progress_Reset(); }
void WindowFeedback::ShowStatusTitle(const FWString& title) { Status_ShowTitle(title); }
void WindowFeedback::ShowStatusText(const FWString& text) { Status_ShowText(text); }
void WindowFeedback::CloseStatus() { Status_Close(); }

bool WindowFeedback::ShowError(const FWString& text) { return Box_ShowError(text); }
void WindowFeedback::ShowWarning(const FWString& text) { Box_ShowWarning(text); }
void WindowFeedback::ShowMessage(const FWString& text) { Box_ShowMessage(text); }
bool WindowFeedback::AskYesNo(const FWString& question) { return Box_AskYesNo(question); }
int32_t WindowFeedback::AskYesNoCancel(const FWString& question) { return Box_AskYesNoCancel(question); }
bool WindowFeedback::CheckRange(const FWString& name, double minimum, double maximum, double defaultValue,
                                double value, int32_t kind, double* result) {
    return Box_CheckRange(name, minimum, maximum, defaultValue, value, kind, result);
}

namespace {
WindowFeedback gWindowFeedback;
FrameworkClipboardHost gFrameworkClipboard;
}  // namespace

void User_InstallWindowFeedback() {
    User_SetFeedback(&gWindowFeedback);
    Clip_SetHost(&gFrameworkClipboard);
}

void User_RemoveWindowFeedback() {
    Progress_Reset();
    Status_Close();
    Box_DeleteMessage();
    Cursor_FreeSets();
    Icon_FreeAll();
    if (User_GetFeedback() == &gWindowFeedback) User_SetFeedback(nullptr);
    Clip_SetHost(nullptr);
}
