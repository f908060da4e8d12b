// The cancel key and the cursor stack as the user sees them: the shown cursor through pushes and pops,
// the animation's timing, and sets that cannot be loaded.
#include "util/ui/CursorStack.h"

#include "FeedbackFixture.h"
#include "util/UserFeedback.h"

namespace {

class CursorStackTest : public FeedbackTest {};

HCURSOR Standard(const char* name) { return LoadCursorA(nullptr, name); }

TEST_F(CursorStackTest, PushesAndPopsShowTheStateBelowThenTheArrow) {
    User_AddCursorSet(4000);
    const AnimatedCursor* busy = Cursor_FindSet(4000);
    ASSERT_NE(busy, nullptr);
    std::vector<HCURSOR> shown;
    {
        User_Cursor wait(2);
        shown.push_back(Win32Test::ShownCursor());
        {
            User_Cursor files(4000);
            shown.push_back(Win32Test::ShownCursor());
        }
        shown.push_back(Win32Test::ShownCursor());
    }
    shown.push_back(Win32Test::ShownCursor());
    const std::vector<HCURSOR> expected = {Standard(IDC_WAIT), busy->GetFrame(1), Standard(IDC_WAIT), Standard(IDC_ARROW)};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(Cursor_Depth(), 0);
}

TEST_F(CursorStackTest, AnimationWaitsForTheDelayThenMovesAtMostOncePerInterval) {
    User_AddCursorSet(4000);
    const AnimatedCursor* busy = Cursor_FindSet(4000);
    ASSERT_EQ(busy->GetFrameCount(), 8);
    ASSERT_EQ(busy->GetInterval(), 5);
    FreezeOnTick();
    const int32_t start = FW_TickCount();
    User_Cursor cursor(4000, 60);
    struct Change {
        int32_t tick;
        int32_t frame;
    };
    std::vector<Change> changes;
    int32_t frame = 1;
    // Spun many times a tick, as a tight loop would.
    while (FW_TickCount() < start + 120) {
        User_SpinCursor();
        if (Cursor_Top()->frame != frame) {
            frame = Cursor_Top()->frame;
            changes.push_back({FW_TickCount() - start, frame});
            EXPECT_EQ(Win32Test::ShownCursor(), busy->GetFrame(frame));
        }
        Win32Test::AdvanceClock(4);
    }
    ASSERT_GE(changes.size(), 9u) << "past the last frame and back to the first";
    EXPECT_GE(changes[0].tick, 60) << "nothing moves during the delay";
    for (size_t i = 1; i < changes.size(); ++i) {
        EXPECT_GE(changes[i].tick - changes[i - 1].tick, 5) << "change " << i;
        EXPECT_EQ(changes[i].frame, changes[i - 1].frame % 8 + 1) << "change " << i;
    }
    EXPECT_EQ(changes[7].frame, 1) << "frame 8 wraps to frame 1";
}

TEST_F(CursorStackTest, OneFrameSetNeverChangesAndMissingSetNamesItsId) {
    User_AddCursorSet(4003);   // a 'crsr' without an 'acur': its own only frame
    FreezeOnTick();
    User_Cursor cursor(4003, 0);
    const HCURSOR first = Win32Test::ShownCursor();
    for (int i = 0; i < 30; ++i) {
        AdvanceTicks(1);
        User_SpinCursor();
    }
    EXPECT_EQ(Win32Test::ShownCursor(), first);
    EXPECT_EQ(Cursor_Top()->frame, 1);

    const int32_t before = Cursor_SetCount();
    try {
        User_AddCursorSet(4999);
        ADD_FAILURE() << "a set with neither resource loads";
    } catch (const User_CursorX& e) {
        EXPECT_EQ(e.GetId(), 4999);
        EXPECT_STREQ(e.name(), "User_CursorX");
    }
    EXPECT_EQ(Cursor_SetCount(), before) << "nothing is appended";
}

TEST_F(CursorStackTest, CancelKeyIsSeenOnlyWhileHeld) {
    EXPECT_FALSE(User_CheckCancel());
    Win32Test::KeyDown(VK_ESCAPE);
    EXPECT_TRUE(User_IsCancelKeyDown());
    EXPECT_THROW(User_CheckCancel(), User_KeyCancelX);
    Win32Test::KeyUp(VK_ESCAPE);
    EXPECT_FALSE(User_IsCancelKeyDown()) << "a released press is not seen";
}

}  // namespace
