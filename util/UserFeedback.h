// What long operations ask of the user interface while they work: spin the busy cursor, report
// progress, notice the cancel key, ask a yes/no question. The program installs its interface; without
// one the services do the least: no cursor, no progress, no cancel, and a question gets its default.
#pragma once
#include <cstdint>

#include "framework/tarvik/Env_Exception.h"

class FWString;

// The user's cancel; operations that start long work catch it and stop without a message.
class User_KeyCancelX : public Env_ExceptionX {
public:
    const char* name() const override { return "User_KeyCancelX"; }
};

class UserFeedback {
public:
    virtual ~UserFeedback() = default;
    virtual void SpinCursor() {}
    virtual void SetProgress(uint64_t position) { (void)position; }
    // True while the cancel key (Escape) is down at this moment.
    virtual bool IsCancelKeyDown() { return false; }
    // True for "yes" (OK), false for "no".
    virtual bool AskYesNo(const FWString& question) { (void)question; return kDefaultAnswer; }
    // Without a user to ask, the reading goes on: an empty group is read as empty.
    static constexpr bool kDefaultAnswer = true;
};

// Process-wide, for the user-interface thread only; null restores the default.
void User_SetFeedback(UserFeedback* feedback);
UserFeedback* User_GetFeedback();

void User_SpinCursor();
void User_SetProgress(uint64_t position);
bool User_IsCancelKeyDown();
bool User_AskYesNo(const FWString& question);

// Kept inside a reader: set once the cancel key has been seen down, and never cleared again.
class CancelLatch {
public:
    void Poll() {
        if (!set && User_IsCancelKeyDown()) set = true;
    }
    bool IsSet() const { return set; }

private:
    bool set = false;
};
