// The alpha, red, green and blue picker installed through a manager: its rows with and without alpha,
// per cent and byte texts, the mode switch, typed values and a red drag's effect on the other gradients.
#include "framework/controls/ARGBPicker.h"

#include "ControlsFixture.h"
#include "framework/controls/ColorSlider.h"
#include "framework/controls/EditText.h"
#include "framework/controls/FWColorPickerManager.h"
#include "framework/controls/RadioButtonSet.h"

#include <string>
#include <vector>

namespace {

class ListeningPicker : public FWColorPicker {
public:
    explicit ListeningPicker(FWColorPickerManager* owner) : FWColorPicker(owner) { id = 40; }
    void BuildViews(int16_t h, int16_t v) override {
        AddView(new ColorSlider(GetWindow(), FWRect(h, v, int16_t(h + 110), int16_t(v + 18)), ColorSlider::kRed));
    }
    void UpdateColor(const ColorARGB& colour) override { updates.push_back(colour); }
    std::vector<ColorARGB> updates;
};

class ARGBTestManager : public FWColorPickerManager {
protected:
    void CreatePickers(std::vector<FWColorPicker*>& into) override {
        into.push_back(new ARGBPicker(this));
        into.push_back(new ListeningPicker(this));
    }
};

class ARGBPickerTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
        window->Show();
        manager = new ARGBTestManager;
        manager->GetPickers();
        argb = static_cast<ARGBPicker*>(manager->FindPicker(ARGBPicker::kId));
        listener = static_cast<ListeningPicker*>(manager->FindPicker(40));
        listener->Install(window, 10, 150);
    }
    void TearDown() override {
        argb->Uninstall(window);
        listener->Uninstall(window);
        delete manager;
        delete window;
        ControlsTest::TearDown();
    }
    static std::string Text(EditText* text) {
        FWStr<255> s;
        text->GetText(&s);
        return std::string(s.GetText(), s.GetLength());
    }
    static ColorARGB Argb(float a, float r, float g, float b) {
        ColorARGB c;
        c.Set(a, r, g, b);
        return c;
    }

    FWAppWindow* window = nullptr;
    ARGBTestManager* manager = nullptr;
    ARGBPicker* argb = nullptr;
    ListeningPicker* listener = nullptr;
};

TEST_F(ARGBPickerTest, AlphaRowOnlyWhenTheManagerShowsAlpha) {
    int16_t width = 0, height = 0;
    argb->Install(window, 10, 40);
    argb->GetSize(&width, &height);
    EXPECT_EQ(width, 153);
    EXPECT_EQ(height, 58);
    EXPECT_EQ(argb->Slider(0), nullptr);
    EXPECT_EQ(argb->Slider(1)->GetBounds(), FWRect(16, 40, 126, 58));
    argb->Uninstall(window);
    EXPECT_EQ(argb->Slider(1), nullptr);
    EXPECT_EQ(argb->ModeSet(), nullptr);

    manager->SetAlphaShown(true);
    argb->Install(window, 10, 40);
    argb->GetSize(&width, &height);
    EXPECT_EQ(height, 78);
    ASSERT_NE(argb->Slider(0), nullptr);
    EXPECT_EQ(argb->Slider(0)->GetBounds(), FWRect(16, 40, 126, 58));
    EXPECT_EQ(argb->Slider(3)->GetBounds(), FWRect(16, 100, 126, 118));
}

TEST_F(ARGBPickerTest, ModeSwitchReformatsTextsAndKeepsTheColour) {
    argb->Install(window, 10, 40);
    manager->SetColor(Argb(1, 0.5f, 1, 0));
    EXPECT_EQ(Text(argb->Text(1)), "50.0");
    EXPECT_EQ(Text(argb->Text(2)), "100.0");
    EXPECT_TRUE(argb->IsPercentMode());

    argb->ModeSet()->SetSelected(1);
    argb->ModeSet()->NotifyHit();
    EXPECT_FALSE(argb->IsPercentMode());
    EXPECT_EQ(Text(argb->Text(1)), "127");
    EXPECT_EQ(Text(argb->Text(2)), "255");
    ASSERT_EQ(listener->updates.size(), 1u);  // still reported, unchanged
    EXPECT_FLOAT_EQ(listener->updates[0].red, 0.5f);
    EXPECT_FLOAT_EQ(argb->GetColor().red, 0.5f);

    // The mode outlives the controls.
    argb->Uninstall(window);
    EXPECT_FALSE(argb->IsPercentMode());
    argb->SetPercentMode(true);
    argb->Install(window, 10, 40);
    EXPECT_EQ(argb->ModeSet()->GetSelected(), 0);
}

TEST_F(ARGBPickerTest, TypedPercentIsNotClampedButTheSliderIs) {
    argb->Install(window, 10, 40);
    manager->SetColor(Argb(1, 0, 0, 0));
    argb->Text(1)->SetText("150");
    argb->Text(1)->NotifyHit();
    EXPECT_FLOAT_EQ(argb->GetColor().red, 1.5f);
    EXPECT_FLOAT_EQ(argb->Slider(1)->GetValue(), 1.0f);
    ASSERT_FALSE(listener->updates.empty());
    EXPECT_FLOAT_EQ(listener->updates.back().red, 1.5f);
    EXPECT_EQ(FW_ColorARGBToColor32(listener->updates.back()).red, 255);

    argb->SetPercentMode(false);
    argb->Text(3)->SetText("51");
    argb->Text(3)->NotifyHit();
    EXPECT_FLOAT_EQ(argb->GetColor().blue, 0.2f);
}

TEST_F(ARGBPickerTest, RedDragRecoloursGreenAndBlueGradientsOnly) {
    argb->Install(window, 10, 10);
    manager->SetColor(Argb(1, 0, 0.5f, 0));
    ColorSlider* red = argb->Slider(1);
    const FWColor32 redBefore = red->GetColor();
    const FWRect b = red->GetBounds();
    const int y = b.top + 12;
    Win32Test::ScriptInput({At(*window, b.left + 5, y, true, 4), At(*window, b.left + 30, y, true, 4),
                            At(*window, b.left + 55, y, true, 4), At(*window, b.left + 55, y, false)});
    FWEvent down(kFWMouseDownEvent, window, 0);
    down.localPoint = FWPoint(int16_t(b.left + 5), int16_t(y));
    EXPECT_TRUE(red->MouseDown(down));
    EXPECT_FLOAT_EQ(argb->GetColor().red, 0.5f);
    EXPECT_EQ(Text(argb->Text(1)), "50.0");
    EXPECT_EQ(red->GetColor().ToARGB(), redBefore.ToARGB());
    EXPECT_EQ(argb->Slider(2)->GetColor().red, 127);
    EXPECT_EQ(argb->Slider(3)->GetColor().red, 127);
    ASSERT_GE(listener->updates.size(), 3u);
    EXPECT_FLOAT_EQ(listener->updates.back().red, 0.5f);
}

}  // namespace
