// The application's window tools: picking a window with a click, following the mouse with an
// outline, and the reduced map of the windows.
#include "framework/app/FWApp.h"

#include "framework/app/FWDrawContext.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/ImageBuffer.h"
#include "ControlsFixture.h"

namespace {

class WindowPickingTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
        window->Show();
    }
    FWAppWindow* window = nullptr;
};

TEST_F(WindowPickingTest, ClickPicksTheWindowUnderItAndAKeyPicksNone) {
    Click(*window, 50, 50);
    EXPECT_EQ(app->PickWindow(), window);
    Win32Test::PumpUntilIdle();

    Type('A');
    EXPECT_EQ(app->PickWindow(), nullptr);
}

TEST_F(WindowPickingTest, OutlineFollowsTheMouseUntilRelease) {
    Win32Test::ScriptInput({At(*window, 30, 30, true, 3), At(*window, 45, 38, true, 3), At(*window, 45, 38, false)});
    FWRect rect(10, 10, 50, 40);
    app->TrackOutline(rect, FWPoint(30, 30), window);
    EXPECT_EQ(rect, FWRect(25, 18, 65, 48));
    // The inverted outline is taken away again: its corners show the content as before.
    const int dh = window->GetBorderWidth(), dv = window->GetTitleHeight();
    const uint32_t content = Win32Test::BackingPixel(window->GetHandle(), dh + 150, dv + 150);
    for (FWPoint corner : {FWPoint(10, 10), FWPoint(25, 18), FWPoint(64, 47)})
        EXPECT_EQ(Win32Test::BackingPixel(window->GetHandle(), dh + corner.h, dv + corner.v), content);
}

TEST_F(WindowPickingTest, MapIsScaledToOneHundredSixtyPixelsWithGreyTitleBars) {
    ImageBuffer image(FWRect(0, 0, 300, 200), 32, 0);
    FWDrawContext c(&image);
    app->DrawWindowMap(c);
    FWRect screen;
    FW_GetFrameClientRect(screen);
    const double scale = 160.0 / screen.Height();
    // The window's title bar in the map: grey 82 just below the scaled top-left corner.
    const FWRect frame = window->GetFrameRect();
    const int h = int((frame.left - screen.left) * scale) + 2;
    const int v = int((frame.top - screen.top) * scale) + 2;
    ColorARGB pixel;
    image.GetPixelColor(FWPoint(int16_t(h), int16_t(v)), pixel);
    EXPECT_EQ(int(pixel.red * 255.0f + 0.5f), 82);
    EXPECT_EQ(int(pixel.green * 255.0f + 0.5f), 82);
    image.GetPixelColor(FWPoint(5, 159), pixel);
    EXPECT_EQ(int(pixel.red * 255.0f + 0.5f), 0) << "the screen's frame ends at 160 pixels";
}

}  // namespace
