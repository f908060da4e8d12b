// The cyan, magenta, yellow and black picker installed through a manager: components of known colours,
// typed components (unclamped) and every gradient following a change of one component.
#include "framework/controls/CMYKPicker.h"

#include "ControlsFixture.h"
#include "framework/controls/ColorSlice.h"
#include "framework/controls/ColorSlider.h"
#include "framework/controls/EditText.h"
#include "framework/controls/FWColorPickerManager.h"

#include <cstring>
#include <string>

namespace {

class CMYKTestManager : public FWColorPickerManager {
protected:
    void CreatePickers(std::vector<FWColorPicker*>& into) override { into.push_back(new CMYKPicker(this)); }
};

class CMYKPickerTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
        window->Show();
        manager.GetPickers();
        cmyk = static_cast<CMYKPicker*>(manager.FindPicker(CMYKPicker::kId));
        cmyk->Install(window, 10, 10);
    }
    void TearDown() override {
        cmyk->Uninstall(window);
        delete window;
        ControlsTest::TearDown();
    }
    static ColorARGB Rgb(float r, float g, float b) {
        ColorARGB c;
        c.Set(1.0f, r, g, b);
        return c;
    }
    void TypeInto(int row, const char* text) {
        cmyk->Text(row)->SetText(text);
        cmyk->Text(row)->NotifyHit();
    }
    static uint32_t GradientPixel(ColorSlider* slider, int column) {
        ImageBuffer* image = slider->GetGradient();
        FWColor32 c;
        std::memcpy(&c, image->PixelAt(0, column), sizeof c);
        return c.ToARGB() & 0xFFFFFF;
    }

    FWAppWindow* window = nullptr;
    CMYKTestManager manager;
    CMYKPicker* cmyk = nullptr;
};

TEST_F(CMYKPickerTest, ComponentsOfKnownColours) {
    struct Case {
        ColorARGB colour;
        float c, m, y, k;
    } cases[] = {{Rgb(0, 0, 0), 0, 0, 0, 1}, {Rgb(1, 1, 1), 0, 0, 0, 0}, {Rgb(1, 0, 0), 0, 1, 1, 0}};
    for (const Case& t : cases) {
        manager.SetColor(t.colour);
        EXPECT_FLOAT_EQ(cmyk->Component(0), t.c);
        EXPECT_FLOAT_EQ(cmyk->Component(1), t.m);
        EXPECT_FLOAT_EQ(cmyk->Component(2), t.y);
        EXPECT_FLOAT_EQ(cmyk->Component(3), t.k);
        EXPECT_FLOAT_EQ(cmyk->Slider(3)->GetValue(), t.k);
    }
    FWStr<31> shown;
    cmyk->Text(1)->GetText(&shown);
    EXPECT_STREQ(shown.GetText(), "100.0");
}

TEST_F(CMYKPickerTest, TypedComponentsConvertUnclamped) {
    manager.SetColor(Rgb(1, 1, 1));
    TypeInto(0, "50");
    TypeInto(3, "50");
    EXPECT_FLOAT_EQ(manager.GetColor().red, 0.25f);
    EXPECT_FLOAT_EQ(manager.GetColor().green, 0.5f);
    EXPECT_FLOAT_EQ(manager.GetColor().blue, 0.5f);

    TypeInto(1, "150");
    EXPECT_FLOAT_EQ(cmyk->Component(1), 1.5f);
    EXPECT_FLOAT_EQ(cmyk->Slider(1)->GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(manager.GetColor().green, 0.0f);  // 1 - min(1, ...)
}

TEST_F(CMYKPickerTest, ChangingOneComponentRepaintsEveryGradient) {
    manager.SetColor(Rgb(1, 1, 1));
    const uint32_t yellowEnd = GradientPixel(cmyk->Slider(2), 0);
    const uint32_t blackEnd = GradientPixel(cmyk->Slider(3), 0);
    TypeInto(0, "100");
    EXPECT_NE(GradientPixel(cmyk->Slider(2), 0), yellowEnd);  // now cyan with no yellow
    EXPECT_NE(GradientPixel(cmyk->Slider(3), 0), blackEnd);
    EXPECT_EQ(GradientPixel(cmyk->Slider(2), 0), 0x00FFFFu);
}

}  // namespace
