// The press-drag-release loop: hooks, axis constraint, wrapping at the screen edge, the still
// report and the step mode, driven by scripted mouse input.
#include "framework/controls/MouseTrack.h"

#include "framework/app/FWPlatform.h"
#include "ControlsFixture.h"

#include <algorithm>

namespace {

// Records each hook call with the points the hook sees.
class RecordingTracker : public MouseTrack {
public:
    struct Call {
        char hook;
        FWPoint current, previous;
    };
    std::vector<Call> calls;
    std::string Hooks() const {
        std::string s;
        for (const Call& c : calls) s += c.hook;
        return s;
    }

protected:
    void BeginTracking() override { calls.push_back({'B', currentPoint, previousPoint}); }
    void MouseMoved() override { calls.push_back({'M', currentPoint, previousPoint}); }
    void MouseStill() override {
        calls.push_back({'S', currentPoint, previousPoint});
        flagsOpposite = flagsOpposite && (LastWasMove() != LastWasStill() || calls.size() <= 2);
    }
    void EndTracking() override { calls.push_back({'E', currentPoint, previousPoint}); }

public:
    bool flagsOpposite = true;
};

class TrackingTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
        window->Show();
    }
    FWAppWindow* window = nullptr;
};

TEST_F(TrackingTest, WithoutWindowNothingHappens) {
    RecordingTracker tracker;
    EXPECT_FALSE(tracker.Track());
    EXPECT_EQ(tracker.TrackStep(), MouseTrack::kFinished);
    EXPECT_TRUE(tracker.calls.empty());
}

TEST_F(TrackingTest, ButtonsAlreadyUpOnlyBeginAndEnd) {
    Win32Test::ScriptInput({At(*window, 10, 10, false)});
    RecordingTracker tracker;
    tracker.SetStart(window, FWPoint(10, 10));
    EXPECT_FALSE(tracker.Track());
    EXPECT_EQ(tracker.Hooks(), "BE");
}

TEST_F(TrackingTest, MoveBeforeFirstPassIsReportedAgainstTheStartPoint) {
    Win32Test::ScriptInput({At(*window, 15, 12, true), At(*window, 15, 12, false)});
    RecordingTracker tracker;
    tracker.SetStart(window, FWPoint(10, 10));
    EXPECT_TRUE(tracker.Track());
    ASSERT_GE(tracker.calls.size(), 2u);
    EXPECT_EQ(tracker.calls[1].hook, 'M');
    EXPECT_EQ(tracker.calls[1].current, FWPoint(15, 12));
    EXPECT_EQ(tracker.calls[1].previous, FWPoint(10, 10));
}

TEST_F(TrackingTest, AxisConstraintHidesMovesAlongTheOtherAxis) {
    struct Case {
        int32_t axis;
        int h, v;        // where the mouse goes from (10, 10)
        bool moved;
        FWPoint seen;    // what the hook sees when it moved
    };
    const Case cases[] = {
        {MouseTrack::kHorizontalOnly, 10, 40, false, {}},
        {MouseTrack::kHorizontalOnly, 30, 40, true, FWPoint(30, 10)},
        {MouseTrack::kVerticalOnly, 40, 10, false, {}},
        {MouseTrack::kVerticalOnly, 40, 30, true, FWPoint(10, 30)},
    };
    for (const Case& c : cases) {
        Win32Test::ScriptInput({At(*window, c.h, c.v, true, 3), At(*window, c.h, c.v, false)});
        RecordingTracker tracker;
        tracker.SetConstraint(false, c.axis);
        tracker.SetStart(window, FWPoint(10, 10));
        EXPECT_EQ(tracker.Track(), c.moved) << "axis " << c.axis;
        if (c.moved) {
            EXPECT_EQ(tracker.calls[1].current, c.seen) << "axis " << c.axis;
        }
    }
}

TEST_F(TrackingTest, StillReportedOnEveryPassWithoutMovement) {
    Win32Test::ScriptInput({At(*window, 10, 10, true, 6), At(*window, 20, 10, true, 9), At(*window, 20, 10, false)});
    RecordingTracker tracker;
    tracker.SetStart(window, FWPoint(10, 10));
    tracker.Track();
    const std::string hooks = tracker.Hooks();
    EXPECT_EQ(hooks.front(), 'B');
    EXPECT_EQ(hooks.back(), 'E');
    EXPECT_NE(hooks.find("SS"), std::string::npos) << hooks;
    EXPECT_NE(hooks.find("MS"), std::string::npos) << "still after the move: " << hooks;
    EXPECT_TRUE(tracker.flagsOpposite);
    EXPECT_TRUE(tracker.LastWasStill());
    EXPECT_FALSE(tracker.LastWasMove());
}

TEST_F(TrackingTest, WrappingCarriesTheCursorToTheOppositeEdge) {
    FWRect desktop;
    FWU_GetDesktopBounds(desktop);
    // The mouse at the screen area's left edge, in frame coordinates.
    FWPoint edge(desktop.left, 50);
    window->GlobalToLocal(edge);
    Win32Test::ScriptInput({At(*window, edge.h, edge.v, true), At(*window, edge.h, edge.v, false, 1)});
    RecordingTracker tracker;
    tracker.SetConstraint(true, MouseTrack::kFree);
    FWPoint start = edge;
    start.h = int16_t(start.h + 5);
    tracker.SetStart(window, start);
    EXPECT_TRUE(tracker.Track());
    ASSERT_EQ(tracker.calls[1].hook, 'M');
    FWPoint current = tracker.calls[1].current, previous = tracker.calls[1].previous;
    window->LocalToGlobal(current);
    window->LocalToGlobal(previous);
    EXPECT_EQ(current.h, desktop.right - 2);
    EXPECT_EQ(previous.h - current.h, 1) << "a one-pixel move to the left";
    FWPoint mouse;
    FW_GetMouse(mouse);
    EXPECT_EQ(mouse.h, desktop.right - 2) << "the cursor itself was moved";
}

TEST_F(TrackingTest, StepModeEndsWhenTheButtonsAreUp) {
    Win32Test::ScriptInput({At(*window, 10, 10, true), At(*window, 14, 10, true), At(*window, 14, 10, false, 4)});
    RecordingTracker tracker;
    tracker.SetStart(window, FWPoint(10, 10));
    std::vector<int32_t> steps;
    for (int i = 0; i < 10; ++i) {
        steps.push_back(tracker.TrackStep());
        if (steps.back() == MouseTrack::kFinished) break;
    }
    ASSERT_EQ(steps.back(), MouseTrack::kFinished);
    EXPECT_NE(std::find(steps.begin(), steps.end(), MouseTrack::kMoved), steps.end());
    EXPECT_EQ(tracker.Hooks(), "BE") << "the step mode calls neither the move nor the still hook";
    EXPECT_FALSE(tracker.HasMoved());
}

}  // namespace
