// The busy cursor and progress guards long scene operations hold. The user-feedback services that show
// them are not part of the program yet: until they are, the guards show nothing, and a progress step
// only reports its position through the feedback interface (User_SetProgress), so nothing claims work
// that was not shown.
#pragma once
#include <cstdint>

// A busy cursor of a kind that would show after the delay (ticks of 1/60 s) while the guard lives.
class User_Cursor {
public:
    User_Cursor(int32_t kind, int32_t delayTicks) : kind(kind), delay(delayTicks) {}
    ~User_Cursor() = default;
    User_Cursor(const User_Cursor&) = delete;
    User_Cursor& operator=(const User_Cursor&) = delete;

private:
    int32_t kind;
    int32_t delay;
};

// A progress section titled by a string-list item, shown after the delay while the guard lives.
class User_Progress {
public:
    User_Progress(int16_t titleList, int16_t titleItem, int32_t delayTicks);
    ~User_Progress();
    User_Progress(const User_Progress&) = delete;
    User_Progress& operator=(const User_Progress&) = delete;
};

// A step of the open section with two texts (string-list items) ranging from start to end.
void User_ProgressStep(int16_t list1, int16_t item1, int16_t list2, int16_t item2, int64_t start, int64_t end);
// Advances the step by one.
void User_StepProgress();
