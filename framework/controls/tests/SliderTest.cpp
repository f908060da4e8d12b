// The slider's value model (ranges, steps, quantising), its drag and arrow clicks with their
// notifications, and its stored record.
#include "framework/controls/Slider.h"

#include "framework/app/FWDrawContext.h"
#include "ControlsFixture.h"

#include <cmath>

namespace {

// A horizontal slider: the value follows h across the bounds; it counts the thumb drawings and steps.
class LineSlider : public Slider {
public:
    float ValueFromPoint(FWPoint p) override {
        const FWRect b = GetBoundsInWindow();
        return minimum + (maximum - minimum) * float(p.h - b.left) / float(b.Width());
    }
    void DrawThumb(FWDrawContext&) override { ++thumbDrawings; }
    void Step(FWDrawContext&, bool up) override { SetValue(value + (up ? 1.0f : -1.0f)); ++steps_; }
    int thumbDrawings = 0;
    int steps_ = 0;
};

class Recorder : public FWAppWindow {
public:
    Recorder() : FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300)) {}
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

using SliderTest = ControlsTest;

TEST_F(SliderTest, FreshSliderIsContinuousFromZeroToHundred) {
    Slider slider;
    EXPECT_EQ(slider.GetMinimum(), 0.0f);
    EXPECT_EQ(slider.GetMaximum(), 100.0f);
    EXPECT_EQ(slider.GetValue(), 0.0f);
    slider.SetValue(33.3f);
    EXPECT_FLOAT_EQ(slider.GetValue(), 33.3f);
}

TEST_F(SliderTest, RangesAndStepsQuantiseTheValue) {
    Slider slider;
    slider.SetRange(0, 255, 300, 256);
    EXPECT_FLOAT_EQ(slider.GetStepSize(), 1.0f);
    EXPECT_FLOAT_EQ(slider.GetValue(), 255.0f);

    slider.SetRange(0, 1, 0, 5);
    EXPECT_FLOAT_EQ(slider.GetStepSize(), 0.25f);
    const struct {
        float in, out;
    } cases[] = {{0.3f, 0.25f}, {0.38f, 0.5f}, {0.9f, 1.0f}, {-2.0f, 0.0f}, {7.0f, 1.0f}};
    for (const auto& c : cases) {
        slider.SetValue(c.in);
        EXPECT_FLOAT_EQ(slider.GetValue(), c.out) << c.in;
    }
}

TEST_F(SliderTest, MinimumOffTheGridKeepsEveryQuantisedValueInRangeAndOnItsSteps) {
    // Steps of 0.3 from -1.0: a grid counted from zero would give -1.2 (below the minimum) for -1.0,
    // and values between the steps.
    Slider slider;
    slider.SetRange(-1.0f, 0.5f, 0.0f, 6);
    for (float v = -2.0f; v <= 1.0f; v += 0.01f) {
        const float q = slider.Quantize(v);
        EXPECT_GE(q, -1.0f) << v;
        EXPECT_LE(q, 0.5f) << v;
        const float steps = (q + 1.0f) / 0.3f;
        EXPECT_NEAR(steps, std::round(steps), 1e-4f) << v;
    }
}

TEST_F(SliderTest, MinimumAndMaximumCarryEachOtherAlong) {
    Slider slider;
    slider.SetRange(0, 10, 5, 0);
    slider.SetMinimum(20);
    EXPECT_EQ(slider.GetMaximum(), 20.0f);
    EXPECT_EQ(slider.GetValue(), 20.0f);
    slider.SetMaximum(-5);
    EXPECT_EQ(slider.GetMinimum(), -5.0f);
    EXPECT_EQ(slider.GetValue(), -5.0f);
}

TEST_F(SliderTest, DragAnnouncesStartChangesOfTheSnappedValueEndAndAHit) {
    auto* window = new Recorder;
    window->Show();
    auto* slider = new LineSlider;
    slider->SetWindow(window);
    slider->SetBounds(FWRect(10, 10, 110, 30));
    slider->SetRange(0, 100, 0, 11);   // steps of 10
    window->GetRootView()->AddLastChild(slider);
    // Press at 50, wander within the same step, then to 80, and release there.
    Win32Test::ScriptInput({At(*window, 61, 20, true, 4), At(*window, 63, 20, true, 4), At(*window, 91, 20, true, 4),
                            At(*window, 91, 20, false)});
    FWEvent down(kFWMouseDownEvent, window, 0);
    down.localPoint = FWPoint(60, 20);
    EXPECT_TRUE(slider->MouseDown(down));
    EXPECT_FLOAT_EQ(slider->GetValue(), 80.0f);
    EXPECT_EQ(window->codes, (std::vector<int32_t>{0, 1, 1, 2}));
    EXPECT_EQ(window->hits, 1);
    EXPECT_FALSE(slider->IsTracking());

    // A drag that ends where it started: start, end and a hit, no change.
    window->codes.clear();
    Win32Test::ScriptInput({At(*window, 91, 20, false)});
    down.localPoint = FWPoint(90, 20);
    EXPECT_TRUE(slider->MouseDown(down));
    EXPECT_EQ(window->codes, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(window->hits, 2);
    delete window;
}

TEST_F(SliderTest, ArrowClickStepsOnceHoweverLongItIsHeld) {
    auto* window = new Recorder;
    window->Show();
    auto* slider = new LineSlider;
    slider->SetWindow(window);
    slider->SetBounds(FWRect(10, 10, 110, 30));
    slider->SetRange(0, 100, 50, 0);
    slider->arrowsShown = true;
    slider->firstArrowRect = FWRect(110, 10, 130, 30);
    window->GetRootView()->AddLastChild(slider);
    Win32Test::ScriptInput({At(*window, 120, 20, true, 200), At(*window, 120, 20, false)});
    FWEvent down(kFWMouseDownEvent, window, 0);
    down.localPoint = FWPoint(120, 20);
    EXPECT_TRUE(slider->MouseDown(down));
    EXPECT_EQ(slider->steps_, 1);
    EXPECT_FLOAT_EQ(slider->GetValue(), 51.0f);
    EXPECT_TRUE(window->codes.empty());
    EXPECT_EQ(window->hits, 1);
    EXPECT_FALSE(slider->firstArrowPressed);

    down.localPoint = FWPoint(200, 100);   // outside every area
    EXPECT_FALSE(slider->MouseDown(down));
    delete window;
}

TEST_F(SliderTest, RecordRoundTripsAndStepsBelowTwoReadBackWithStepSizeOne) {
    Slider slider;
    slider.SetRange(2, 12, 7, 0);
    slider.trackRect = FWRect(1, 2, 3, 4);
    const std::string path = Path("slider.lay");
    {
        GlobalSerialStream out(FWStr<255>(path.c_str()), SerialStream::kWriting, 0);
        slider.WriteTo(out);
    }
    Slider read;
    {
        GlobalSerialStream in(FWStr<255>(path.c_str()), SerialStream::kReading, 0);
        read.ReadFrom(in, nullptr);
    }
    EXPECT_EQ(read.GetMinimum(), 2.0f);
    EXPECT_EQ(read.GetMaximum(), 12.0f);
    EXPECT_EQ(read.GetValue(), 7.0f);
    EXPECT_EQ(read.GetSteps(), 0);
    EXPECT_EQ(read.GetStepSize(), 1.0f);
    EXPECT_EQ(read.trackRect, FWRect(1, 2, 3, 4));
}

}  // namespace
