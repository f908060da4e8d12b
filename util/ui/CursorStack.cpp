// The cursor stack of long operations: loading cursor sets, pushing, popping and spinning states.
#include "util/ui/CursorStack.h"

#include "framework/app/ColorCursor.h"
#include "util/ResourceData.h"
#include "util/UserFeedback.h"

#include <memory>

namespace {

// 'acur': frame count, interval in ticks, then per frame a 'crsr' id and two bytes not read.
constexpr size_t kAcurHeaderBytes = 2 + 2;
constexpr size_t kAcurEntryBytes = 2 + 2;

uint16_t BigU16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Process-wide, user-interface thread only.
std::vector<std::unique_ptr<AnimatedCursor>> gSets;
std::vector<CursorState> gStack;

void Show(const CursorState& state) {
    switch (state.kind) {
    case kCursorArrow: FW_SetStandardCursor(0); return;
    case kCursorWait: FW_SetStandardCursor(1); return;
    case kCursorTextBeam: FW_SetStandardCursor(2); return;
    default: break;
    }
    if (state.set >= 0 && size_t(state.set) < gSets.size()) FW_SetCursor(gSets[size_t(state.set)]->GetFrame(state.frame));
}

}  // namespace

AnimatedCursor::AnimatedCursor(int32_t id) : id(id) {
    // A failed load must not leak the frames already made.
    struct Frames {
        std::vector<FWCursor> list;
        ~Frames() {
            for (FWCursor c : list) FW_DisposeCursor(c);
        }
    } loaded;
    const ResourceBytes acur = Rsrc_FindBytes(FourCC("acur"), int16_t(id));
    int32_t newInterval = 0;
    if (acur.data) {
        if (acur.size < kAcurHeaderBytes) throw User_CursorX(id);
        const uint16_t count = BigU16(acur.data);
        newInterval = BigU16(acur.data + 2);
        if (acur.size < kAcurHeaderBytes + size_t(count) * kAcurEntryBytes) throw User_CursorX(id);
        for (uint16_t i = 0; i < count; ++i) {
            const int16_t frameId = int16_t(BigU16(acur.data + kAcurHeaderBytes + size_t(i) * kAcurEntryBytes));
            FWCursor cursor = FW_GetColorCursor(frameId);
            if (!cursor) throw User_CursorX(id);
            loaded.list.push_back(cursor);
        }
        if (loaded.list.empty()) throw User_CursorX(id);
    } else {
        FWCursor cursor = FW_GetColorCursor(id);
        if (!cursor) throw User_CursorX(id);
        loaded.list.push_back(cursor);
    }
    frames.swap(loaded.list);
    interval = frames.size() > 1 ? newInterval : 0;
}

AnimatedCursor::AnimatedCursor(const AnimatedCursor& other) : id(other.id), interval(other.interval) {
    for (FWCursor c : other.frames) frames.push_back(FW_CopyCursor(c));
}

AnimatedCursor::~AnimatedCursor() {
    for (FWCursor c : frames) FW_DisposeCursor(c);
}

FWCursor AnimatedCursor::GetFrame(int32_t frame) const {
    if (frame < 1 || size_t(frame) > frames.size()) return nullptr;
    return frames[size_t(frame - 1)];
}

void Cursor_AddSet(int32_t id) { gSets.push_back(std::make_unique<AnimatedCursor>(id)); }

void Cursor_FreeSets() {
    gStack.clear();
    gSets.clear();
}

int32_t Cursor_SetCount() { return int32_t(gSets.size()); }

const AnimatedCursor* Cursor_FindSet(int32_t id) {
    for (const auto& set : gSets)
        if (set->GetId() == id) return set.get();
    return nullptr;
}

void Cursor_SetKind(int32_t kind) {
    CursorState state;
    state.kind = kind;
    if (kind < kCursorArrow || kind > kCursorTextBeam) {
        state.set = -1;
        for (size_t i = 0; i < gSets.size(); ++i)
            if (gSets[i]->GetId() == kind) {
                state.set = int32_t(i);
                break;
            }
    }
    Show(state);
}

void Cursor_Push(int32_t kind, int32_t delay) {
    CursorState state;
    state.kind = kind;
    state.delay = delay;
    if (kind < kCursorArrow || kind > kCursorTextBeam) {
        // A kind no set was registered for shows the first set; with no set at all, nothing changes.
        state.set = gSets.empty() ? -1 : 0;
        for (size_t i = 0; i < gSets.size(); ++i)
            if (gSets[i]->GetId() == kind) {
                state.set = int32_t(i);
                break;
            }
        if (state.set >= 0) {
            state.frames = gSets[size_t(state.set)]->GetFrameCount();
            state.interval = gSets[size_t(state.set)]->GetInterval();
        }
        state.nextChange = FW_TickCount() + delay;
    }
    gStack.push_back(state);
    Show(state);
}

void Cursor_Pop() {
    if (gStack.empty()) return;
    gStack.pop_back();
    if (gStack.empty()) Cursor_SetKind(kCursorArrow);
    else Show(gStack.back());
}

void Cursor_Spin() {
    if (gStack.empty()) return;
    CursorState& top = gStack.back();
    if (top.frames < 2) return;
    const int32_t now = FW_TickCount();
    if (now < top.nextChange) return;
    top.nextChange = now + top.interval;
    top.frame = top.frame >= top.frames ? 1 : top.frame + 1;
    Show(top);
}

int32_t Cursor_Depth() { return int32_t(gStack.size()); }
const CursorState* Cursor_Top() { return gStack.empty() ? nullptr : &gStack.back(); }
