// Telling the user during long work: the cancel key, the cursor stack, the progress stack and status
// window, and the small modal message boxes. The library holds no window: these calls go to the user
// interface the program installs (User_SetFeedback). Without one, nothing is shown, the cancel key is
// never down, and a question gets its default answer.
//
// Sections: exceptions; the installed interface; cancel and cursors; progress and status; messages.
// Times are ticks of 1/60 second. Everything here belongs to the user-interface thread.
#pragma once
#include <cstdint>

#include "framework/tarvik/Env_Exception.h"

class FWString;

// ---- exceptions -----------------------------------------------------------------------------------

// The user's cancel; operations that start long work catch it and stop without a message.
class User_KeyCancelX : public Env_ExceptionX {
public:
    const char* name() const override { return "User_KeyCancelX"; }
};

// A cursor set that cannot be loaded; carries the set's resource id.
class User_CursorX : public Env_ExceptionX {
public:
    explicit User_CursorX(int32_t id) : id(id) {}
    const char* name() const override { return "User_CursorX"; }
    int32_t GetId() const { return id; }

private:
    int32_t id;
};

// ---- the installed interface ------------------------------------------------------------------------

// What a user interface does for these services. Every operation has the headless answer as its
// default, so a program without windows (and a test double) overrides only what it needs.
class UserFeedback {
public:
    virtual ~UserFeedback() = default;

    // Cancel key and cursor stack.
    virtual bool IsCancelKeyDown() { return false; }   // Escape down at this moment
    virtual void AddCursorSet(int32_t id) { (void)id; }
    virtual void SetCursorKind(int32_t kind) { (void)kind; }
    virtual void PushCursor(int32_t kind, int32_t delay) { (void)kind, (void)delay; }
    virtual void PopCursor() {}
    virtual void SpinCursor() {}

    // Progress stack and status window.
    virtual void PushProgress(const FWString& title, int32_t delay) { (void)title, (void)delay; }
    virtual void PopProgress() {}
    virtual void AddProgressStep(const FWString& first, const FWString& second, int32_t start, int32_t end,
                                 int32_t interval) {
        (void)first, (void)second, (void)start, (void)end, (void)interval;
    }
    virtual void EndProgressStep() {}
    virtual void SetProgress(uint64_t position) { (void)position; }
    virtual void SetProgressRange(int32_t position, int32_t end) { (void)position, (void)end; }
    virtual void StepProgress() {}
    virtual void ResetProgress() {}
    virtual void ShowStatusTitle(const FWString& title) { (void)title; }
    virtual void ShowStatusText(const FWString& text) { (void)text; }
    virtual void CloseStatus() {}

    // Message boxes.
    virtual bool ShowError(const FWString& text) { (void)text; return true; }
    virtual void ShowWarning(const FWString& text) { (void)text; }
    virtual void ShowMessage(const FWString& text) { (void)text; }
    // True for "yes" (OK), false for "no".
    virtual bool AskYesNo(const FWString& question) { (void)question; return kDefaultAnswer; }
    // 1 yes, 0 no, -1 cancel.
    virtual int32_t AskYesNoCancel(const FWString& question) { (void)question; return kCancelAnswer; }
    // Only asked for a value out of range; true with *result set when the user confirmed a value in
    // range, false (and *result unchanged) otherwise.
    virtual bool CheckRange(const FWString& name, double minimum, double maximum, double defaultValue, double value,
                            int32_t kind, double* result) {
        (void)name, (void)minimum, (void)maximum, (void)defaultValue, (void)value, (void)kind, (void)result;
        return false;
    }

    // Without a user to ask, the reading goes on: an empty group is read as empty.
    static constexpr bool kDefaultAnswer = true;
    // A question that may lose work ("save changes?") is never answered "no" for the user.
    static constexpr int32_t kCancelAnswer = -1;
};

// Process-wide, for the user-interface thread only; null restores the headless answers.
void User_SetFeedback(UserFeedback* feedback);
UserFeedback* User_GetFeedback();

// ---- cancel key and cursors -------------------------------------------------------------------------

bool User_IsCancelKeyDown();
// Throws User_KeyCancelX while the cancel key is down; otherwise false. Long loops call it each round.
bool User_CheckCancel();
// The chunk readers' poll of the cancel key: on from start-up.
void User_SetCancelPolling(bool on);
bool User_IsCancelPolling();

// Registers the cursor set of a resource id; throws User_CursorX (id) when it cannot be loaded.
void User_AddCursorSet(int32_t id);
// Shows a kind at once, outside the stack: 1 arrow, 2 wait, 3 text beam, else a registered set's first frame.
void User_SetCursorKind(int32_t kind);
// Advances the top cursor's animation when it is due; nothing with an empty stack.
void User_SpinCursor();

// A cursor state for the guard's lifetime; the state below (or the arrow) comes back at its end.
class User_Cursor {
public:
    explicit User_Cursor(int32_t kind) : User_Cursor(kind, 0) {}
    User_Cursor(int32_t kind, int32_t delay);
    ~User_Cursor();
    User_Cursor(const User_Cursor&) = delete;
    User_Cursor& operator=(const User_Cursor&) = delete;
};

// Kept inside a reader: set once the cancel key has been seen down while polling is on, and never
// cleared again.
class CancelLatch {
public:
    void Poll() {
        if (!set && User_IsCancelPolling() && User_IsCancelKeyDown()) set = true;
    }
    bool IsSet() const { return set; }

private:
    bool set = false;
};

// ---- progress and status ------------------------------------------------------------------------------

// A progress section for the guard's lifetime. Nothing shows before the first progress report made
// after the delay that the first section of an empty stack sets (0: at once).
class User_Progress {
public:
    explicit User_Progress(const FWString& title) : User_Progress(title, 0) {}
    User_Progress(const FWString& title, int32_t delay);
    ~User_Progress();
    User_Progress(const User_Progress&) = delete;
    User_Progress& operator=(const User_Progress&) = delete;
};

// A step of the current section (nothing with no section open). The step stays current after the
// guard ends, until a later step is added or the section is popped.
class User_ProgressStep {
public:
    User_ProgressStep(const FWString& first, const FWString& second, int32_t start, int32_t end,
                      int32_t interval = 0);
    ~User_ProgressStep();
    User_ProgressStep(const User_ProgressStep&) = delete;
    User_ProgressStep& operator=(const User_ProgressStep&) = delete;
};

void User_PushProgress(const FWString& title, int32_t delay);   // popped by User_ResetProgress
void User_ResetProgress();                                       // pops every section
void User_AddProgressStep(const FWString& first, const FWString& second, int32_t start, int32_t end, int32_t interval);
// The last three do nothing without a section holding a step.
void User_SetProgress(uint64_t position);
void User_SetProgressRange(int32_t position, int32_t end);
void User_StepProgress();

void User_ShowStatusTitle(const FWString& title);
void User_ShowStatusText(const FWString& text);   // nothing before a title
void User_CloseStatus();

// ---- messages --------------------------------------------------------------------------------------

// Texts longer than 255 characters show their first 255.
bool User_ShowError(const FWString& text);
// Code 0: the text alone. Otherwise string 1 of list 13 with ^0 the text, ^1 the code's message and
// ^2 the code in decimal.
bool User_ShowErrorCode(const FWString& text, int32_t code);
void User_ShowWarning(const FWString& text);
// Shows the text in the one message window of the run and returns at once.
void User_ShowMessage(const FWString& text);
bool User_AskYesNo(const FWString& question);
// 1 yes, 0 no, -1 cancel (also when the box cannot be built or run).
int32_t User_AskYesNoCancel(const FWString& question);
// True at once when minimum <= *result <= maximum. Otherwise asks for a value in range, starting from
// value, with buttons for the minimum, maximum and default; kinds 1 to 4 whole numbers (1 and 3
// signed), 5 signed reals, 6 unsigned reals. False (and *result unchanged) when the user cancels.
bool User_CheckRange(const FWString& name, double minimum, double maximum, double defaultValue, double value,
                     int32_t kind, double* result);
