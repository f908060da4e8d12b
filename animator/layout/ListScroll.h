// The program's own scroll bar (FWListScroll) and the scroll range (ScrollRange) that ties one bar to what a
// view shows along one axis: a continuous range of values at a scale (kind 1) or a list of items (kind 2).
#pragma once

#include "framework/app/FWView.h"
#include "framework/util/FWRect.h"

#include <cstdint>

class FWDrawContext;
class FWWindow;

// Two arrow buttons, a track and a thumb; the value moves in whole units between the minimum and maximum.
// Horizontal when the bounds are wider than high, else vertical (a square bar is vertical).
class FWListScroll : public FWView {
public:
    using Callback = void (*)(void* userData, FWListScroll* bar);

    FWListScroll() = default;
    FWListScroll(FWViewWindow* window, const FWRect& bounds, float minimum, float maximum, float value);
    FWListScroll(FWViewWindow* window, const FWRect& bounds, float maximum, float value);
    FWListScroll(FWViewWindow* window, const FWRect& bounds, float maximum);
    ~FWListScroll() override = default;

    bool MouseDown(const FWEvent& event) override;
    void SetBounds(const FWRect& r) override;
    void Draw(FWDrawContext& context) override;

    // Follows the mouse from a press at the point (view coordinates) until release, calling the callback after
    // every change. Auto-repeat of the arrows steps once a tick. A point outside the bounds does nothing.
    void Track(FWPoint point, Callback callback, void* userData);

    void SetValue(float v) { value = v; }
    void SetValue(float v, FWDrawContext& context);
    void SetMin(float v) { minimum = v; }
    void SetMin(float v, FWDrawContext& context);
    void SetMax(float v) { maximum = v; }
    void SetMax(float v, FWDrawContext& context);
    float GetValue() const { return value; }
    float GetMin() const { return minimum; }
    float GetMax() const { return maximum; }

    int32_t Orientation() const;   // 1 horizontal, 2 vertical
    const FWRect& TrackRect() const { return track; }
    const FWRect& BackArrowRect() const { return backArrow; }
    const FWRect& ForwardArrowRect() const { return forwardArrow; }
    float PixelToValue(int32_t pixel) const;
    int32_t ValueToPixel(float v) const;

private:
    void SplitBounds();
    void DrawArrow(FWDrawContext& c, bool forward, bool pressed);
    void DrawTrack(FWDrawContext& c);
    float Clamp(float v) const;

    float value = 0, minimum = 0, maximum = 0;
    FWRect track, backArrow, forwardArrow;
};

// Scroll part codes.
inline constexpr int32_t kScrollLineBack = 20, kScrollLineForward = 21, kScrollPageBack = 22,
                         kScrollPageForward = 23;

struct ScrollRange {
    ScrollRange() = default;
    ScrollRange(const ScrollRange&) = delete;
    ScrollRange& operator=(const ScrollRange&) = delete;

    int32_t kind = 0;         // 1 continuous values, 2 a list of items
    int32_t boundsMode = 1;   // 1 loose, 2 tight
    FWRect viewRect;
    FWRect fitRect;
    int32_t axis = 1;         // 1 horizontal, 2 vertical (values grow upwards)
    FWListScroll bar;
    // Kind 1.
    double start = 0, length = 0;
    double scale = 0;         // pixels per unit
    double origin = 0;        // the value at the view's left edge (axis 1) or bottom edge (axis 2)
    double visibleSpan = 0;   // units across the view
    double barValue = 0, barMaximum = 0;
    // Kind 2.
    int32_t count = 0, visibleCount = 0, first = 0, step = 0;

    FWRect GetViewRect() const { return viewRect; }
    void SetBarBounds(const FWRect& r) { bar.SetBounds(r); }
    FWListScroll* GetBar() { return &bar; }
    void Show(bool) {}
};

void Scroll_Init(ScrollRange* range, FWViewWindow* window, int32_t kind, int32_t axis, int32_t viewId);
void Scroll_SetBoundsMode(ScrollRange* range, int32_t mode);
void Scroll_SetRects(ScrollRange* range, const FWRect& view, const FWRect& fit);
void Scroll_FitRange(ScrollRange* range);
void Scroll_Zoom(ScrollRange* range, double centreX, double centreY, double factor);
void Scroll_SetScaleAt(ScrollRange* range, double centreX, double centreY, double scale);
void Scroll_SetRange(ScrollRange* range, float x0, float y0, float x1, float y1);
void Scroll_SetView(ScrollRange* range, double originX, double originY, double scale);
void Scroll_SetCount(ScrollRange* range, int32_t count);
void Scroll_SetFirst(ScrollRange* range, int32_t first);
void Scroll_SetStep(ScrollRange* range, int32_t step);
void Scroll_GetCentre(const ScrollRange* range, double* x, double* y);
void Scroll_GetScale(const ScrollRange* range, double* scale);
void Scroll_GetOrigin(const ScrollRange* range, double* x, double* y);
void Scroll_GetVisibleSpan(const ScrollRange* range, double* x, double* y);
void Scroll_GetRangeStart(const ScrollRange* range, double* x, double* y);
void Scroll_GetRangeLength(const ScrollRange* range, double* x, double* y);
bool Scroll_CanScroll(const ScrollRange* range);
// Clamps the origin or first item, with the redraw flag sets the bar, and invalidates the view rectangle when
// the clamp moved the view; answers whether it moved. Tight kind-1 ranges clamp into
// [start, start + length - visible span].
bool Scroll_Update(ScrollRange* range, bool redraw);
double Scroll_GetBarStep(const ScrollRange* range, int32_t part, bool* canMove);
int32_t Scroll_GetPixelStep(const ScrollRange* range, bool horizontal, int32_t part);
void Scroll_SetBarValue(ScrollRange* range, double value);
double Scroll_GetBarValue(const ScrollRange* range);
