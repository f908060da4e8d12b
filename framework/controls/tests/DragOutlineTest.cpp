// The drag outline: drawn over the frame window in exclusive-or fashion, one at a time.
#include "framework/controls/FWDragOutline.h"

#include "ControlsFixture.h"

#include <memory>

namespace {

class DragOutlineTest : public ControlsTest {
protected:
    // The frame window's pixels over an area that holds every rectangle of these tests.
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) pixels.push_back(Win32Test::BackingPixel(FW_GetFrameWindow(), x, y));
        return pixels;
    }
};

TEST_F(DragOutlineTest, ShownOutlineLeavesNoTraceWhenDestroyed) {
    const std::vector<uint32_t> before = Pixels();
    {
        FWDragOutline outline(nullptr, FWRect(10, 10, 60, 40));
        EXPECT_EQ(Pixels(), before) << "nothing drawn before Show";
        outline.Show();
        EXPECT_NE(Pixels(), before);
        outline.SetRect(FWRect(20, 30, 90, 100));
        outline.SetRect(FWRect(20, 30, 90, 100));   // the same rectangle again draws nothing
    }
    EXPECT_EQ(Pixels(), before);
}

TEST_F(DragOutlineTest, SameRectangleTwiceEqualsOnce) {
    FWDragOutline outline(FWRect(10, 10, 60, 40));
    outline.Show();
    const std::vector<uint32_t> once = Pixels();
    outline.SetRect(FWRect(10, 10, 60, 40));
    EXPECT_EQ(Pixels(), once);
    outline.Hide();
    outline.Show();
    EXPECT_EQ(Pixels(), once) << "hide then show draws the rectangle once";
}

TEST_F(DragOutlineTest, EmptyRectangleErasesAndDrawsNothing) {
    const std::vector<uint32_t> before = Pixels();
    FWDragOutline outline(FWRect(10, 10, 60, 40));
    outline.Show();
    outline.SetRect(FWRect(70, 10, 70, 40));   // no width
    EXPECT_EQ(Pixels(), before);
    EXPECT_TRUE(outline.IsShown());
}

TEST_F(DragOutlineTest, SecondOutlineIsRefusedAndTheFirstStaysValid) {
    const std::vector<uint32_t> before = Pixels();
    auto first = std::make_unique<FWDragOutline>(FWRect(10, 10, 60, 40));
    first->Show();
    EXPECT_THROW(FWDragOutline second(FWRect(0, 0, 5, 5)), FWOutlineBusyException);
    first->SetRect(FWRect(15, 15, 50, 50));
    first.reset();
    EXPECT_EQ(Pixels(), before);
    FWDragOutline again(FWRect(0, 0, 5, 5));   // the screen context is free again
    EXPECT_FALSE(again.IsShown());
}

}  // namespace
