// The cursor stack of long operations: animated cursor sets registered at start-up, and a stack of
// cursor states whose top entry is shown and advanced as the work goes on.
#pragma once

#include "framework/app/FWPlatform.h"

#include <cstdint>
#include <vector>

// One cursor set: the frames of an 'acur' resource (or its one 'crsr' without one). Owns its cursor
// handles; a copy duplicates them.
class AnimatedCursor {
public:
    // Throws User_CursorX (id) when the set or one of its frames cannot be loaded.
    explicit AnimatedCursor(int32_t id);
    AnimatedCursor(const AnimatedCursor& other);
    AnimatedCursor& operator=(const AnimatedCursor&) = delete;
    ~AnimatedCursor();

    int32_t GetId() const { return id; }
    int32_t GetFrameCount() const { return int32_t(frames.size()); }
    int32_t GetInterval() const { return interval; }   // ticks between frames; 0 for one frame
    FWCursor GetFrame(int32_t frame) const;            // frames from 1; null outside

private:
    int32_t id;
    std::vector<FWCursor> frames;
    int32_t interval = 0;
};

// Kinds 1 to 3 are the standard cursors.
inline constexpr int32_t kCursorArrow = 1, kCursorWait = 2, kCursorTextBeam = 3;

struct CursorState {
    int32_t kind = kCursorArrow;
    int32_t set = 0;          // index in the set table
    int32_t delay = 0;        // ticks before the first frame change
    int32_t frames = 1;
    int32_t frame = 1;        // from 1
    int32_t interval = 0;
    int32_t nextChange = 0;   // tick count at which the next frame is due
};

void Cursor_AddSet(int32_t id);        // throws User_CursorX; nothing is added then
void Cursor_FreeSets();                // the table empties (at exit)
int32_t Cursor_SetCount();
const AnimatedCursor* Cursor_FindSet(int32_t id);   // the first set with the id, or null
void Cursor_SetKind(int32_t kind);     // shows a kind at once, outside the stack
void Cursor_Push(int32_t kind, int32_t delay);
// Shows the entry below, or the arrow once the stack is empty; nothing on an empty stack.
void Cursor_Pop();
void Cursor_Spin();
int32_t Cursor_Depth();
const CursorState* Cursor_Top();       // null on an empty stack
