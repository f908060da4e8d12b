// The window half of the feedback services: programs with windows install it at start-up, so the
// library's cursor, progress, cancel and message calls and its clipboard reach the framework.
#pragma once

#include "util/UserFeedback.h"

class WindowFeedback final : public UserFeedback {
public:
    bool IsCancelKeyDown() override;
    void AddCursorSet(int32_t id) override;
    void SetCursorKind(int32_t kind) override;
    void PushCursor(int32_t kind, int32_t delay) override;
    void PopCursor() override;
    void SpinCursor() override;

    void PushProgress(const FWString& title, int32_t delay) override;
    void PopProgress() override;
    void AddProgressStep(const FWString& first, const FWString& second, int32_t start, int32_t end,
                         int32_t interval) override;
    void EndProgressStep() override;
    void SetProgress(uint64_t position) override;
    void SetProgressRange(int32_t position, int32_t end) override;
    void StepProgress() override;
    void ResetProgress() override;
    void ShowStatusTitle(const FWString& title) override;
    void ShowStatusText(const FWString& text) override;
    void CloseStatus() override;

    bool ShowError(const FWString& text) override;
    void ShowWarning(const FWString& text) override;
    void ShowMessage(const FWString& text) override;
    bool AskYesNo(const FWString& question) override;
    int32_t AskYesNoCancel(const FWString& question) override;
    bool CheckRange(const FWString& name, double minimum, double maximum, double defaultValue, double value,
                    int32_t kind, double* result) override;
};

// Installs the window half (feedback and clipboard). Removing it (at exit) closes the progress, status
// and message windows, empties the cursor stack and set table and the icon cache, and brings back the
// headless answers and the in-process clipboard.
void User_InstallWindowFeedback();
void User_RemoveWindowFeedback();
