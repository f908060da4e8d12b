// The base of controls that pick a real number between a minimum and a maximum by dragging: the value
// model (range, value, optional snapping to evenly spaced steps), the press-drag-release loop with its
// notifications, two optional arrow buttons and the stored record. It draws nothing itself: a subclass
// supplies the drawing, the mapping from a mouse point to a value and the arrow behaviour.
#pragma once

#include "framework/app/FWView.h"

#include <cstdint>

class FWDrawContext;

class Slider : public FWView {
public:
    Slider() = default;

    bool MouseDown(const FWEvent& event) override;
    void SetWindow(FWViewWindow* window) override { FWView::SetWindow(window); }
    const char* GetClassName() const override { return "Slider"; }
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void WriteTo(SerialStream& s) override;

    // Hooks of a subclass; the base does nothing (HitThumb false, ValueFromPoint 0).
    virtual void Step(FWDrawContext& /*context*/, bool /*up*/) {}
    virtual bool HitThumb(FWPoint /*point*/) { return false; }
    virtual void DrawArrow(FWDrawContext& /*context*/, int32_t /*arrow*/) {}
    // The point is in the window's local coordinates.
    virtual float ValueFromPoint(FWPoint /*point*/) { return 0.0f; }
    virtual void DrawThumb(FWDrawContext& /*context*/) {}

    // The value clamped to [minimum, maximum] and, with more than one step over a non-empty range,
    // snapped to the nearest step counted from the minimum and clamped again, so a minimum that lies
    // off a grid counted from zero cannot push a value out of the range.
    float Quantize(float value) const;
    // Stores the quantised value; when it changed and the slider is shown, its thumb is drawn at once.
    void SetValue(float value);
    // Stores the range and steps, then the value as a change even when it equals the old one.
    void SetRange(float newMinimum, float newMaximum, float newValue, int32_t newSteps);
    void SetSteps(int32_t n);
    // A minimum above the maximum carries the maximum along (and a maximum below the minimum the
    // minimum); the value is quantised again and drawn even when it did not change.
    void SetMinimum(float m);
    void SetMaximum(float m);

    // A solid triangle for arrow buttons: direction 0 points left, 1 right; moved by (1, 1) when pressed.
    static void DrawArrowGlyph(FWDrawContext& context, const FWRect& rect, int32_t direction, bool pressed);

    float GetMinimum() const { return minimum; }
    float GetMaximum() const { return maximum; }
    float GetValue() const { return value; }
    int32_t GetSteps() const { return steps; }
    float GetStepSize() const { return stepSize; }
    bool IsTracking() const { return tracking; }

    // Stored fields; the base uses the arrows, the pressed flags, tracking and the value model.
    bool firstSpareFlag = false;
    FWRect spareRect;
    bool arrowsShown = false;
    FWRect firstArrowRect;
    bool firstArrowPressed = false;
    bool secondSpareFlag = false;
    FWRect secondArrowRect;
    bool secondArrowPressed = false;
    bool thirdSpareFlag = false;
    int32_t spareNumbers[3] = {0, 0, 0};
    FWRect trackRect;

protected:
    void RecomputeStepSize();
    void DrawThumbNow();

    bool tracking = false;
    float minimum = 0.0f;
    float maximum = 100.0f;
    float value = 0.0f;
    int32_t steps = 0;
    float stepSize = 0.0f;
};
