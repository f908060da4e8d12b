// Sliders: the value model with its snapping, the press-drag-release loop, the arrow glyph and the
// stored record.
#include "framework/controls/Slider.h"

#include "framework/app/FWDrawContext.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWWindow.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"

#include <cmath>

namespace {
SubClassFactory<FWView, Slider> gSliderFactory("Slider");

// A drawing context on the slider's window for the time of a mouse-down, in the view's coordinates.
struct SliderDrawing {
    explicit SliderDrawing(Slider& slider) : context(&slider) {}
    FWDrawContext context;
};
// Rectangles in the record: four int16 in the order top, left, bottom, right.
void WriteRect(SerialStream& s, const FWRect& r) {
    for (int16_t edge : {r.top, r.left, r.bottom, r.right}) s.WriteSInt16(edge);
}

void ReadRect(SerialStream& s, FWRect& r) {
    for (int16_t* edge : {&r.top, &r.left, &r.bottom, &r.right}) *edge = s.ReadSInt16();
}
}  // namespace

void Slider::RecomputeStepSize() {
    if (steps > 1) stepSize = (maximum - minimum) / float(steps - 1);
}

float Slider::Quantize(float v) const {
    auto clamp = [this](float x) { return x < minimum ? minimum : (x > maximum ? maximum : x); };
    v = clamp(v);
    if (steps > 1 && std::fabs(maximum - minimum) > 1e-7f && stepSize != 0.0f) {
        const float n = std::trunc((v - minimum) / stepSize + 0.5f);
        v = clamp(minimum + stepSize * n);
    }
    return v;
}

void Slider::DrawThumbNow() {
    if (!IsVisible() || !IsShown() || !FW_NativeWindowOf(*this)) return;
    FWDrawContext context(this);
    DrawThumb(context);
}

void Slider::SetValue(float newValue) {
    const float q = Quantize(newValue);
    if (q == value) return;
    value = q;
    DrawThumbNow();
}

void Slider::SetRange(float newMinimum, float newMaximum, float newValue, int32_t newSteps) {
    minimum = newMinimum;
    maximum = newMaximum;
    steps = newSteps;
    RecomputeStepSize();
    value = minimum - 1.0f;
    SetValue(newValue);
}

void Slider::SetSteps(int32_t n) {
    if (n == steps) return;
    steps = n;
    RecomputeStepSize();
    SetValue(value);
}

void Slider::SetMinimum(float m) {
    if (m == minimum) return;
    if (m > maximum) maximum = m;
    minimum = m;
    RecomputeStepSize();
    value = Quantize(value);
    DrawThumbNow();
}

void Slider::SetMaximum(float m) {
    if (m == maximum) return;
    if (m < minimum) minimum = m;
    maximum = m;
    RecomputeStepSize();
    value = Quantize(value);
    DrawThumbNow();
}

bool Slider::MouseDown(const FWEvent& event) {
    FWWindow* window = FW_NativeWindowOf(*this);
    SliderDrawing drawing(*this);
    FWDrawContext& context = drawing.context;
    const FWPoint p = event.localPoint;

    // One press is one step, however long the button is held.
    auto pressArrow = [&](int32_t arrow, bool& pressed, bool up) {
        pressed = true;
        DrawArrow(context, arrow);
        Step(context, up);
        while (FW_IsButtonDown()) {
        }
        pressed = false;
        DrawArrow(context, arrow);
        NotifyHit();
        return true;
    };
    if (arrowsShown && firstArrowRect.Contains(p)) return pressArrow(0, firstArrowPressed, true);
    if (arrowsShown && secondArrowRect.Contains(p)) return pressArrow(1, secondArrowPressed, false);
    if (!GetBoundsInWindow().Contains(p)) return false;

    tracking = true;
    float announced = value;
    value = Quantize(ValueFromPoint(p));
    DrawThumb(context);
    NotifyTracking(0);
    FWPoint previous = p;
    while (window && FW_IsButtonDown()) {
        FWPoint mouse;
        window->GetMouse(mouse);
        if (mouse == previous) continue;
        value = Quantize(ValueFromPoint(mouse));
        DrawThumb(context);
        if (value != announced) {
            announced = value;
            NotifyTracking(1);
        }
        previous = mouse;
    }
    tracking = false;
    DrawThumb(context);
    NotifyTracking(2);
    NotifyHit();
    return true;
}

void Slider::DrawArrowGlyph(FWDrawContext& c, const FWRect& rect, int32_t direction, bool pressed) {
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    const int32_t n = height - 4;
    const bool even = n % 2 == 0;
    int32_t upper = even ? rect.top + height / 2 - 1 : rect.top + (height - 1) / 2;
    int32_t lower = even ? rect.top + height / 2 : upper;
    const int32_t k = even ? n / 2 : (n + 1) / 2;
    const int32_t w = int32_t(std::trunc((width - k) / 2.0));
    int32_t h = direction == 0 ? rect.left + w : rect.right - w;
    const int32_t dh = direction == 0 ? 1 : -1;
    const int32_t shift = pressed ? 1 : 0;
    bool first = true;
    while (first || upper >= rect.top + 2) {
        c.MoveTo(h + shift, upper + shift);
        c.LineTo(h + shift, lower + shift);
        first = false;
        h += dh;
        --upper;
        ++lower;
    }
}

void Slider::WriteTo(SerialStream& s) {
    s.WriteClassVersion("Slider", 1);
    FWView::WriteTo(s);
    s.WriteUInt8(firstSpareFlag ? 1 : 0);
    WriteRect(s, spareRect);
    s.WriteUInt8(arrowsShown ? 1 : 0);
    WriteRect(s, firstArrowRect);
    s.WriteUInt8(firstArrowPressed ? 1 : 0);
    s.WriteUInt8(secondSpareFlag ? 1 : 0);
    WriteRect(s, secondArrowRect);
    s.WriteUInt8(secondArrowPressed ? 1 : 0);
    s.WriteUInt8(thirdSpareFlag ? 1 : 0);
    for (int32_t n : spareNumbers) s.WriteSInt32(n);
    WriteRect(s, trackRect);
    s.WriteUInt8(tracking ? 1 : 0);
    s.WriteFloat32(minimum);
    s.WriteFloat32(maximum);
    s.WriteFloat32(value);
    s.WriteSInt32(steps);
}

void Slider::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    const uint8_t version = s.ReadClassVersion("Slider");
    FWView::ReadFrom(s, readingWindow);
    if (version == 1) {
        firstSpareFlag = (s.ReadUInt8() != 0);
        ReadRect(s, spareRect);
        arrowsShown = (s.ReadUInt8() != 0);
        ReadRect(s, firstArrowRect);
        firstArrowPressed = (s.ReadUInt8() != 0);
        secondSpareFlag = (s.ReadUInt8() != 0);
        ReadRect(s, secondArrowRect);
        secondArrowPressed = (s.ReadUInt8() != 0);
        thirdSpareFlag = (s.ReadUInt8() != 0);
        for (int32_t& n : spareNumbers) n = s.ReadSInt32();
        ReadRect(s, trackRect);
        tracking = (s.ReadUInt8() != 0);
        minimum = s.ReadFloat32();
        maximum = s.ReadFloat32();
        value = s.ReadFloat32();
        steps = s.ReadSInt32();
    }
    // The value read is kept as stored; the step size follows the stored steps.
    stepSize = steps < 2 ? 1.0f : (maximum - minimum) / float(steps - 1);
}
