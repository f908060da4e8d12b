// The before/after picker with the other pickers through the default manager: both squares start with
// the dialog's colour, changes elsewhere reach only the current square, and a click on the starting
// square takes the starting colour back everywhere.
#include "framework/controls/BeforeAfterPicker.h"

#include "ControlsFixture.h"
#include "framework/controls/ARGBPicker.h"
#include "framework/controls/EditText.h"
#include "framework/controls/FWColorPickerManager.h"
#include "framework/controls/HSVPicker.h"

namespace {

class BeforeAfterPickerTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
        window->Show();
        manager = new FWColorPickerManager;
        manager->GetPickers();
        before = static_cast<BeforeAfterPicker*>(manager->FindPicker(BeforeAfterPicker::kId));
        argb = static_cast<ARGBPicker*>(manager->FindPicker(ARGBPicker::kId));
        hsv = static_cast<HSVPicker*>(manager->FindPicker(HSVPicker::kId));
        before->Install(window, 0, 0);
        argb->Install(window, 0, 40);
        hsv->Install(window, 0, 120);
    }
    void TearDown() override {
        delete manager;  // the pickers' controls stay with the window
        delete window;
        ControlsTest::TearDown();
    }
    uint32_t WindowPixel(int h, int v) {
        Win32Test::PumpUntilIdle();
        return Win32Test::BackingPixel(window->GetHandle(), h + window->GetBorderWidth(), v + window->GetTitleHeight()) &
               0xFFFFFF;
    }

    FWAppWindow* window = nullptr;
    FWColorPickerManager* manager = nullptr;
    BeforeAfterPicker* before = nullptr;
    ARGBPicker* argb = nullptr;
    HSVPicker* hsv = nullptr;
};

TEST_F(BeforeAfterPickerTest, SquaresSitSideBySideAndReinstallBuildsNoSecondPair) {
    EXPECT_EQ(before->CurrentSquare()->GetBounds(), FWRect(0, 0, 24, 24));
    EXPECT_EQ(before->StartingSquare()->GetBounds(), FWRect(24, 0, 48, 24));
    before->BuildViews(0, 0);
    EXPECT_EQ(before->Views().size(), 2u);
}

TEST_F(BeforeAfterPickerTest, ClickOnStartingSquareRestoresTheStartingColourEverywhere) {
    ColorARGB start;
    start.Set(1.0f, 0.5f, 0.25f, 1.0f);
    manager->SetColor(start);
    EXPECT_EQ(before->CurrentSquare()->GetColor().ToARGB(), 0xFF7F3FFFu);
    EXPECT_EQ(before->StartingSquare()->GetColor().ToARGB(), 0xFF7F3FFFu);
    EXPECT_EQ(WindowPixel(12, 12), 0x7F3FFFu);

    // Pure green typed into the HSV picker reaches the ARGB picker and the current square only.
    hsv->HueText()->SetText("120");
    hsv->SaturationText()->SetText("100");
    hsv->ValueText()->SetText("100");
    hsv->ValueText()->NotifyHit();
    EXPECT_EQ(before->CurrentSquare()->GetColor().ToARGB(), 0xFF00FF00u);
    EXPECT_EQ(before->StartingSquare()->GetColor().ToARGB(), 0xFF7F3FFFu);
    EXPECT_FLOAT_EQ(argb->GetColor().green, 1.0f);

    // A click on the current square does nothing.
    FWEvent press(kFWMouseDownEvent, window, 0);
    EXPECT_TRUE(before->CurrentSquare()->MouseDown(press));
    EXPECT_FLOAT_EQ(manager->GetColor().green, 1.0f);

    EXPECT_TRUE(before->StartingSquare()->MouseDown(press));
    // The starting colour comes back as bytes: 0.5 returns as 127 / 255.
    EXPECT_FLOAT_EQ(manager->GetColor().red, 127 / 255.0f);
    EXPECT_FLOAT_EQ(argb->GetColor().red, 127 / 255.0f);
    EXPECT_FLOAT_EQ(hsv->GetColor().blue, 1.0f);
    EXPECT_EQ(before->CurrentSquare()->GetColor().ToARGB(), 0xFF7F3FFFu);
    EXPECT_EQ(WindowPixel(12, 12), 0x7F3FFFu);
}

}  // namespace
