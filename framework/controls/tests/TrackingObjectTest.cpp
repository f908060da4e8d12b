// The simpler tracker: no window, the loop that runs once with the buttons up, and wrapping with the
// cursor hidden during the drag and put back at the start point.
#include "framework/controls/TrackingObject.h"

#include "framework/app/FWPlatform.h"
#include "ControlsFixture.h"

namespace {

class Recording : public TrackingObject {
public:
    std::string hooks;
    int cursorCountDuringMove = 1;

protected:
    void BeginTracking() override { hooks += 'B'; }
    void MouseMoved() override {
        hooks += 'M';
        cursorCountDuringMove = Win32Test::CursorDisplayCount();
    }
    void MouseStill() override { hooks += 'S'; }
    void EndTracking() override { hooks += 'E'; }
};

class TrackingObjectTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
        window->Show();
    }
    FWAppWindow* window = nullptr;
};

TEST_F(TrackingObjectTest, WithoutWindowNoHookRuns) {
    Recording tracker;
    EXPECT_FALSE(tracker.Track());
    EXPECT_EQ(tracker.hooks, "");
}

TEST_F(TrackingObjectTest, ButtonsAlreadyUpStillRunTheBodyOnce) {
    Win32Test::ScriptInput({At(*window, 30, 12, false)});
    Recording tracker;
    tracker.SetStart(window, FWPoint(10, 10));
    EXPECT_TRUE(tracker.Track());
    EXPECT_EQ(tracker.hooks, "BME") << "the one pass sees the mouse away from the start";
}

TEST_F(TrackingObjectTest, WrappingHidesTheCursorAndPutsItBackAtTheStart) {
    FWRect client;
    FW_GetFrameClientRect(client);
    // The frame's exact left edge wraps to the right edge less one.
    FWPoint edge(client.left, 150);
    window->GlobalToLocal(edge);
    Win32Test::ScriptInput({At(*window, 40, 40, true, 3), At(*window, edge.h, edge.v, true, 3), At(*window, 60, 40, false)});
    Recording tracker;
    tracker.SetConstraint(true, TrackingObject::kFree);
    tracker.SetStart(window, FWPoint(20, 20));
    const int before = Win32Test::CursorDisplayCount();
    EXPECT_TRUE(tracker.Track());
    EXPECT_LT(tracker.cursorCountDuringMove, before) << "hidden during the drag";
    EXPECT_EQ(Win32Test::CursorDisplayCount(), before);
    FWPoint mouse;
    window->GetMouse(mouse);
    EXPECT_EQ(mouse, FWPoint(20, 20));
}

TEST_F(TrackingObjectTest, OnlyTheExactLeftEdgeWraps) {
    FWRect client;
    FW_GetFrameClientRect(client);
    struct Case {
        int frameH;
        bool wraps;
    } const cases[] = {{client.left, true}, {client.left - 3, false}};
    for (const Case& c : cases) {
        FWPoint p(int16_t(c.frameH), 150);
        window->GlobalToLocal(p);
        Win32Test::ScriptInput({At(*window, p.h, p.v, false)});
        struct Last : TrackingObject {
            FWPoint raw;
            void MouseMoved() override { raw = rawPoint; }
        } tracker;
        tracker.SetConstraint(true, TrackingObject::kFree);
        tracker.SetStart(window, FWPoint(20, 20));
        tracker.Track();
        FWPoint raw = tracker.raw;
        window->LocalToGlobal(raw);
        EXPECT_EQ(raw.h == client.right - 2, c.wraps) << c.frameH;
    }
}

}  // namespace
