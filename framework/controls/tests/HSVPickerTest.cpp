// The hue, saturation and value picker installed through a manager: what it shows for a colour, typed
// values (unclamped, hue reduced modulo 360, a negative hue ignored), and slider drags passing through
// the manager to another installed picker.
#include "framework/controls/HSVPicker.h"

#include "ControlsFixture.h"
#include "framework/controls/ColorSlider.h"
#include "framework/controls/EditText.h"
#include "framework/controls/FWColorPickerManager.h"

#include <string>
#include <vector>

namespace {

// Another installed picker: it only records what the manager passes on.
class ListeningPicker : public FWColorPicker {
public:
    explicit ListeningPicker(FWColorPickerManager* owner) : FWColorPicker(owner) { id = 10; }
    void BuildViews(int16_t h, int16_t v) override {
        AddView(new ColorSlider(GetWindow(), FWRect(h, v, int16_t(h + 110), int16_t(v + 18)), ColorSlider::kRed));
    }
    void UpdateColor(const ColorARGB& colour) override { updates.push_back(colour); }
    std::vector<ColorARGB> updates;
};

class HSVTestManager : public FWColorPickerManager {
protected:
    void CreatePickers(std::vector<FWColorPicker*>& into) override {
        into.push_back(new ListeningPicker(this));
        into.push_back(new HSVPicker(this));
    }
};

// The HSV picker sees its own changes through SetColor calls counted here.
class HSVPickerTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
        window->Show();
        manager = new HSVTestManager;
        manager->GetPickers();
        hsv = static_cast<HSVPicker*>(manager->FindPicker(HSVPicker::kId));
        listener = static_cast<ListeningPicker*>(manager->FindPicker(10));
        hsv->Install(window, 10, 10);
        listener->Install(window, 10, 100);
    }
    void TearDown() override {
        hsv->Uninstall(window);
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
    void Type(EditText* text, const char* typed) {
        text->SetText("");
        for (const char* c = typed; *c; ++c) text->KeyDown(KeyEvent(uint8_t(*c)));
    }
    static ColorARGB Rgb(float r, float g, float b) {
        ColorARGB c;
        c.Set(1.0f, r, g, b);
        return c;
    }

    FWAppWindow* window = nullptr;
    HSVTestManager* manager = nullptr;
    HSVPicker* hsv = nullptr;
    ListeningPicker* listener = nullptr;
};

TEST_F(HSVPickerTest, BuildsThreeRowsOfLabelSliderAndText) {
    ASSERT_EQ(hsv->Views().size(), 9u);
    EXPECT_EQ(hsv->SaturationSlider()->GetBounds(), FWRect(16, 30, 126, 48));
    const FWRect text = hsv->ValueText()->GetBounds();  // the field keeps the height its font needs
    EXPECT_EQ(text.left, 126);
    EXPECT_EQ(text.top, 50);
    EXPECT_EQ(text.right, 166);
    EXPECT_EQ(hsv->HueSlider()->GetType(), ColorSlider::kHue);
    hsv->Uninstall(window);
    EXPECT_EQ(hsv->HueSlider(), nullptr);
    EXPECT_EQ(hsv->ValueText(), nullptr);
    hsv->Install(window, 10, 10);
}

TEST_F(HSVPickerTest, ShowsColourInTextsWithOneDecimal) {
    struct Case {
        ColorARGB colour;
        const char* hue;
        const char* saturation;
        const char* value;
    } cases[] = {{Rgb(1, 0, 0), "0.0", "100.0", "100.0"},
                 {Rgb(0.5f, 0.5f, 0.5f), "0.0", "0.0", "50.0"},
                 {Rgb(0, 0.5f, 1), "210.0", "100.0", "100.0"}};
    for (const Case& c : cases) {
        manager->SetColor(c.colour);
        EXPECT_EQ(Text(hsv->HueText()), c.hue);
        EXPECT_EQ(Text(hsv->SaturationText()), c.saturation);
        EXPECT_EQ(Text(hsv->ValueText()), c.value);
    }
    EXPECT_TRUE(listener->updates.empty());  // SetColor is not a change
}

TEST_F(HSVPickerTest, TypedValuesSendTheColourToOtherPickersOnly) {
    manager->SetColor(Rgb(1, 0, 0));
    Type(hsv->HueText(), "120");
    Type(hsv->SaturationText(), "100");
    Type(hsv->ValueText(), "100");
    ASSERT_FALSE(listener->updates.empty());
    const ColorARGB& last = listener->updates.back();
    EXPECT_FLOAT_EQ(last.red, 0.0f);
    EXPECT_FLOAT_EQ(last.green, 1.0f);
    EXPECT_FLOAT_EQ(last.blue, 0.0f);
    EXPECT_FLOAT_EQ(last.alpha, 1.0f);
    EXPECT_FLOAT_EQ(manager->GetColor().green, 1.0f);
    // The picker kept its own typing: the texts were not rewritten by an echo.
    EXPECT_EQ(Text(hsv->HueText()), "120");
    EXPECT_FLOAT_EQ(hsv->HueSlider()->GetValue(), 120.0f);
}

TEST_F(HSVPickerTest, TypedHueAbove360WrapsAndNegativeHueKeepsTheColour) {
    manager->SetColor(Rgb(0.2f, 0.4f, 0.6f));
    Type(hsv->SaturationText(), "100");
    Type(hsv->ValueText(), "100");
    Type(hsv->HueText(), "400");
    ASSERT_EQ(Text(hsv->HueText()), "400");
    ASSERT_EQ(Text(hsv->SaturationText()), "100");
    EXPECT_FLOAT_EQ(hsv->GetColor().red, 1.0f);
    EXPECT_NEAR(hsv->GetColor().green, 40.0f / 60.0f, 1e-6);
    EXPECT_FLOAT_EQ(hsv->GetColor().blue, 0.0f);
    EXPECT_FLOAT_EQ(hsv->HueSlider()->GetValue(), 360.0f);

    // Typed key by key, "-" alone would read as hue 0; the finished text is what counts here.
    const ColorARGB before = hsv->GetColor();
    hsv->HueText()->SetText("-30");
    hsv->HueText()->NotifyHit();
    EXPECT_FLOAT_EQ(hsv->GetColor().red, before.red);
    EXPECT_FLOAT_EQ(hsv->GetColor().green, before.green);
    EXPECT_FLOAT_EQ(hsv->GetColor().blue, before.blue);
    EXPECT_FLOAT_EQ(hsv->HueSlider()->GetValue(), 0.0f);
}

TEST_F(HSVPickerTest, TypedSaturationIsNotClampedButTheSliderIs) {
    manager->SetColor(Rgb(1, 0, 0));
    Type(hsv->SaturationText(), "150");
    EXPECT_FLOAT_EQ(hsv->SaturationSlider()->GetValue(), 1.0f);
    EXPECT_LT(hsv->GetColor().green, 0.0f);  // v x (1 - 1.5)
    EXPECT_EQ(FW_ColorARGBToColor32(hsv->GetColor()).green, 0);  // bytes are clamped, not wrapped
}

TEST_F(HSVPickerTest, DragOnValueSliderRenewsOnlyItsTextAndReachesTheOthers) {
    manager->SetColor(Rgb(0, 0, 0));  // value 0: the thumb sits at the slider's left end
    ColorSlider* slider = hsv->ValueSlider();
    const FWRect b = slider->GetBounds();
    const int y = b.top + 12;
    Win32Test::ScriptInput({At(*window, b.left + 5, y, true, 4), At(*window, b.left + 30, y, true, 4),
                            At(*window, b.left + 55, y, true, 4), At(*window, b.left + 55, y, false)});
    FWEvent down(kFWMouseDownEvent, window, 0);
    down.localPoint = FWPoint(int16_t(b.left + 5), int16_t(y));
    EXPECT_TRUE(slider->MouseDown(down));
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
    ASSERT_GE(listener->updates.size(), 3u);
    EXPECT_FLOAT_EQ(listener->updates.back().red, 0.5f);
    EXPECT_FLOAT_EQ(listener->updates.back().blue, 0.5f);
    EXPECT_EQ(Text(hsv->ValueText()), "50.0");
    EXPECT_EQ(Text(hsv->HueText()), "0.0");
    EXPECT_EQ(Text(hsv->SaturationText()), "0.0");
}

}  // namespace
