// The colour slider: its layout of track, gradient and thumb, the gradient against the colour it is
// given (in the image and on the window), dragging, the stored record, and sliders too narrow for a
// gradient.
#include "framework/controls/ColorSlider.h"

#include "ControlsFixture.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ColorSlice.h"
#include "framework/util/SerialStream.h"

#include <cstring>
#include <memory>

namespace {

class SliderWindow : public FWAppWindow {
public:
    SliderWindow() : FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300)) {}
    bool HandleControlTracking(FWView*, const FWEvent& event) override {
        codes.push_back(event.message);
        return true;
    }
    bool HandleControlHit(FWView*) override {
        ++hits;
        return true;
    }
    std::vector<int32_t> codes;
    int hits = 0;
};

class ColorSliderTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new SliderWindow;
        window->Show();
    }
    void TearDown() override {
        delete window;
        ControlsTest::TearDown();
    }
    ColorSlider* Add(const FWRect& bounds, ColorSlider::Type kind) {
        auto* slider = new ColorSlider(window, bounds, kind);
        window->GetRootView()->AddLastChild(slider);
        return slider;
    }
    uint32_t WindowPixel(int h, int v) {
        Win32Test::PumpUntilIdle();
        return Win32Test::BackingPixel(window->GetHandle(), h + window->GetBorderWidth(), v + window->GetTitleHeight());
    }
    SliderWindow* window = nullptr;
};

uint32_t ImagePixel(const ImageBuffer& image, int row, int column) {
    FWColor32 c;
    std::memcpy(&c, image.PixelAt(row, column), sizeof c);
    return c.ToARGB();
}

TEST_F(ColorSliderTest, LayoutOfTrackGradientAndThumb) {
    ColorSlider* slider = Add(FWRect(0, 0, 110, 18), ColorSlider::kRed);
    EXPECT_EQ(slider->trackRect, FWRect(5, 1, 105, 11));
    EXPECT_EQ(slider->GetGradientFrame(), FWRect(6, 2, 104, 10));
    EXPECT_EQ(slider->GetGradientImageBounds(), FWRect(1, 1, 97, 7));
    ASSERT_NE(slider->GetGradient(), nullptr);
    EXPECT_EQ(slider->GetGradient()->Width(), 96);
    EXPECT_EQ(slider->GetGradient()->Height(), 6);
    EXPECT_TRUE(slider->firstSpareFlag);

    slider->SetRange(0.0f, 1.0f, 0.5f, 0);
    EXPECT_EQ(slider->ThumbOffset(), 48);  // trunc(0.5 x 97); the tip at (54, 10)
    EXPECT_TRUE(slider->HitThumb(FWPoint(54, 14)));
    EXPECT_FALSE(slider->HitThumb(FWPoint(54, 11)));
    EXPECT_FALSE(slider->HitThumb(FWPoint(70, 14)));
    EXPECT_FLOAT_EQ(slider->ValueFromPoint(FWPoint(55, 5)), 0.5f);  // (55 - 5) / 100
    slider->SetValue(1.0f);
    EXPECT_EQ(6 + slider->ThumbOffset(), 103);  // the last column of the gradient frame
    slider->SetRange(2.0f, 2.0f, 2.0f, 0);
    EXPECT_EQ(slider->ThumbOffset(), 0);
}

TEST_F(ColorSliderTest, GradientRunsThroughTheGivenColourInImageAndWindow) {
    ColorSlider* slider = Add(FWRect(10, 20, 120, 38), ColorSlider::kRed);
    slider->SetColor(FWColor32::FromARGB(0xFF008000));
    const HorizontalColorSlice& gradient = *slider->GetGradient();
    EXPECT_EQ(ImagePixel(gradient, 0, 0), 0xFF008000u);
    EXPECT_EQ(ImagePixel(gradient, 5, 95), 0xFFFF8000u);
    for (int x = 0; x < gradient.Width(); ++x) {
        FWColor32 c;
        const_cast<HorizontalColorSlice&>(gradient).ColorAt(int16_t(x), 3, &c);
        ASSERT_EQ(ImagePixel(gradient, 3, x), c.ToARGB()) << x;
    }
    // Drawn into the gradient frame inset by 1: (17, 23) to (113, 29) in the window.
    slider->Invalidate();
    EXPECT_EQ(WindowPixel(17, 23) & 0xFFFFFF, 0x008000u);
    EXPECT_EQ(WindowPixel(112, 28) & 0xFFFFFF, 0xFF8000u);
    EXPECT_EQ(WindowPixel(16, 22) & 0xFFFFFF, 0x000000u) << "the bevel's black inner frame";
}

TEST_F(ColorSliderTest, KindsStartWithTheirColourAndNewKindRepaints) {
    ColorSlider* slider = Add(FWRect(0, 0, 110, 18), ColorSlider::kCyan);
    EXPECT_EQ(slider->GetColor().ToARGB(), 0xFF00FFFFu);
    slider->SetType(ColorSlider::kHue);
    EXPECT_EQ(slider->GetColor().ToARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(ImagePixel(*slider->GetGradient(), 0, 0) & 0xFFFFFF, 0xFF0000u);
    slider->SetType(40);  // no such kind: no painter, nothing painted, nothing crashes
    EXPECT_EQ(slider->GetPainter(), nullptr);
    EXPECT_EQ(ImagePixel(*slider->GetGradient(), 0, 0), 0u);
    slider->SetColor(FWColor32::FromARGB(0xFF123456));
    slider->Invalidate();
    WindowPixel(0, 0);
}

TEST_F(ColorSliderTest, DragReportsStartChangesAndEnd) {
    ColorSlider* slider = Add(FWRect(10, 10, 120, 28), ColorSlider::kGray);
    slider->SetRange(0.0f, 1.0f, 0.0f, 0);
    Win32Test::ScriptInput({At(*window, 15, 22, true, 4), At(*window, 40, 22, true, 4), At(*window, 65, 22, true, 4),
                            At(*window, 65, 22, false)});
    FWEvent down(kFWMouseDownEvent, window, 0);
    down.localPoint = FWPoint(15, 22);  // on the thumb
    EXPECT_TRUE(slider->MouseDown(down));
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);  // (65 - 15) / 100
    ASSERT_GE(window->codes.size(), 3u);
    EXPECT_EQ(window->codes.front(), 0);
    EXPECT_EQ(window->codes.back(), 2);
    for (size_t i = 1; i + 1 < window->codes.size(); ++i) EXPECT_EQ(window->codes[i], 1);
    EXPECT_EQ(window->hits, 1);
}

TEST_F(ColorSliderTest, NarrowSlidersDrawAndTrackCleanly) {
    int top = 0;
    for (int width : {0, 5, 12, 13, 14, 15, 16}) {
        top += 20;
        ColorSlider* slider = Add(FWRect(10, int16_t(top), int16_t(10 + width), int16_t(top + 18)), ColorSlider::kRed);
        slider->SetRange(0.0f, 1.0f, 0.5f, 0);
        slider->SetColor(FWColor32::FromARGB(0xFF00FF00));
        slider->Invalidate();
        WindowPixel(0, 0);
        Win32Test::ScriptInput({At(*window, 10, top + 12, true, 2), At(*window, 30, top + 12, true, 2),
                                At(*window, 30, top + 12, false)});
        FWEvent down(kFWMouseDownEvent, window, 0);
        down.localPoint = FWPoint(10, int16_t(top + 12));
        slider->MouseDown(down);
        EXPECT_GE(slider->GetValue(), 0.0f) << width;
        EXPECT_LE(slider->GetValue(), 1.0f) << width;
        if (width == 15) {
            ASSERT_NE(slider->GetGradient(), nullptr);
            EXPECT_EQ(slider->GetGradient()->Width(), 1);
            EXPECT_EQ(ImagePixel(*slider->GetGradient(), 0, 0), 0xFF00FF00u);
        }
        if (width <= 14) {
            EXPECT_EQ(slider->GetGradient(), nullptr) << width;
        }
    }
}

TEST_F(ColorSliderTest, RegisteredAndStoredRecordKeepsKindNotColour) {
    ColorSlider original(nullptr, FWRect(4, 6, 114, 24), ColorSlider::kMagenta);
    original.SetColor(FWColor32::FromARGB(0xFF123456));
    const std::string path = Path("slider.bin");
    {
        GlobalSerialStream out(FWDynamicString(path.c_str()), SerialStream::kWriting, 0);
        original.WriteTo(out);
        out.FinishWriting();
    }
    std::vector<unsigned char> bytes = ReadBytes(path);
    GlobalSerialStream in(bytes.data(), uint32_t(bytes.size()), SerialStream::kReading);
    ObjectFactory<FWView>* factory = ObjectFactory<FWView>::Find("ColorSlider");
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<FWView> made(factory->Create());
    made->ReadFrom(in, nullptr);
    auto* read = dynamic_cast<ColorSlider*>(made.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetType(), ColorSlider::kMagenta);
    EXPECT_EQ(read->GetBounds(), FWRect(4, 6, 114, 24));
    EXPECT_EQ(read->GetColor().ToARGB(), 0xFFFF00FFu) << "the kind's starting colour, not the stored one";
    EXPECT_EQ(read->GetGradientFrame(), original.GetGradientFrame());
    EXPECT_EQ(ImagePixel(*read->GetGradient(), 0, 95), 0x00FF00FFu);  // ink painters give alpha 0
    EXPECT_STREQ(read->GetClassName(), "ColorSlider");
}

}  // namespace
