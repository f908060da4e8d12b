// The program's scroll bar and scroll ranges.
//
// Sections: the bar's geometry and values; drawing; tracking; the scroll range.
#include "animator/layout/ListScroll.h"

#include "framework/app/FWDrawContext.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWWindow.h"
#include "framework/controls/ControlSupport.h"

#include <algorithm>
#include <climits>
#include <cmath>

// ---- The bar's geometry and values --------------------------------------------------------------------------------
FWListScroll::FWListScroll(FWViewWindow* w, const FWRect& r, float min, float max, float v)
    : value(v), minimum(min), maximum(max) {
    SetWindow(w);
    SetBounds(r);
}
FWListScroll::FWListScroll(FWViewWindow* w, const FWRect& r, float max, float v) : FWListScroll(w, r, 0, max, v) {}
FWListScroll::FWListScroll(FWViewWindow* w, const FWRect& r, float max) : FWListScroll(w, r, 0, max, 0) {}

int32_t FWListScroll::Orientation() const {
    const FWRect b = GetBounds();
    return b.Height() < b.Width() ? 1 : 2;
}

void FWListScroll::SetBounds(const FWRect& r) {
    FWView::SetBounds(r);
    SplitBounds();
}

void FWListScroll::SplitBounds() {
    const FWRect b = GetBounds();
    if (Orientation() == 1) {
        backArrow = FWRect(b.left, b.top, int16_t(b.left + 15), b.bottom);
        forwardArrow = FWRect(int16_t(b.right - 15), b.top, b.right, b.bottom);
        track = FWRect(int16_t(backArrow.right - 1), b.top, int16_t(forwardArrow.left + 1), b.bottom);
    } else {
        backArrow = FWRect(b.left, b.top, b.right, int16_t(b.top + 15));
        forwardArrow = FWRect(b.left, int16_t(b.bottom - 15), b.right, b.bottom);
        track = FWRect(b.left, int16_t(backArrow.bottom - 1), b.right, int16_t(forwardArrow.top + 1));
    }
}

namespace {
void Run(const FWRect& t, int32_t orientation, int32_t& lo, int32_t& hi) {
    lo = (orientation == 1 ? t.left : t.top) + 7;
    hi = (orientation == 1 ? t.right : t.bottom) - 8;
}
}  // namespace

float FWListScroll::PixelToValue(int32_t p) const {
    int32_t lo, hi;
    Run(track, Orientation(), lo, hi);
    if (hi <= lo) return minimum;
    p = std::clamp(p, lo, hi);
    const float span = maximum - minimum;
    return minimum + static_cast<float>(std::floor(double(span) * (p - lo) / (hi - lo) + 0.5));
}

int32_t FWListScroll::ValueToPixel(float v) const {
    int32_t lo, hi;
    Run(track, Orientation(), lo, hi);
    const float span = maximum - minimum;
    if (span <= 0) return lo;
    return lo + static_cast<int32_t>(std::floor((double(v) - minimum) * (hi - lo) / span));
}

float FWListScroll::Clamp(float v) const {
    return std::clamp(v, std::trunc(minimum), std::trunc(maximum));
}

void FWListScroll::SetValue(float v, FWDrawContext& c) { value = v; DrawTrack(c); }
void FWListScroll::SetMin(float v, FWDrawContext& c) { minimum = v; DrawTrack(c); }
void FWListScroll::SetMax(float v, FWDrawContext& c) { maximum = v; DrawTrack(c); }

// ---- Drawing ------------------------------------------------------------------------------------------------------
void FWListScroll::Draw(FWDrawContext& c) {
    DrawArrow(c, false, false);
    DrawArrow(c, true, false);
    DrawTrack(c);
}

void FWListScroll::DrawArrow(FWDrawContext& c, bool forward, bool pressed) {
    const FWRect r = forward ? forwardArrow : backArrow;
    c.SetForeColor(0, 0, 0);
    c.SetBackColor(255, 255, 255);
    c.FrameRect(r);
    FWRect inner = r;
    inner.Grow(-1);
    c.SetForeColor(204, 204, 204);
    c.PaintRect(&inner);
    c.SetForeColor(119, 119, 119);
    c.MoveTo(inner.left, inner.bottom - 1);
    c.LineTo(inner.right - 1, inner.bottom - 1);
    c.LineTo(inner.right - 1, inner.top);
    c.SetForeColor(255, 255, 255);
    c.MoveTo(inner.left, inner.bottom - 2);
    c.LineTo(inner.left, inner.top);
    c.LineTo(inner.right - 2, inner.top);

    // The head: 8 pixels at the base, 4 deep.
    const bool horizontal = Orientation() == 1;
    FWPoint head[3];
    if (horizontal) {
        const int16_t base = int16_t(inner.right - (forward ? 9 : 6));
        const int16_t top = int16_t(inner.top + 3);
        const int16_t tip = int16_t(forward ? base + 4 : base - 4);
        head[0] = FWPoint(base, top);
        head[1] = FWPoint(base, int16_t(top + 7));
        head[2] = FWPoint(tip, int16_t(top + 3));
    } else {
        const int16_t base = int16_t(inner.bottom - (forward ? 9 : 6));
        const int16_t left = int16_t(inner.left + 3);
        const int16_t tip = int16_t(forward ? base + 4 : base - 4);
        head[0] = FWPoint(left, base);
        head[1] = FWPoint(int16_t(left + 7), base);
        head[2] = FWPoint(int16_t(left + 3), tip);
    }
    if (pressed) c.SetForeColor(0, 255, 0);
    else c.SetForeColor(160, 150, 200);
    c.DrawPolygon(head, 3, true);
    const int16_t dh = pressed ? int16_t(horizontal && !forward ? 2 : 1) : 0, dv = pressed ? 1 : 0;
    for (FWPoint& p : head) {
        p.h = int16_t(p.h + dh);
        p.v = int16_t(p.v + dv);
    }
    if (pressed) c.SetForeColor(0, 200, 0);
    else c.SetForeColor(100, 90, 160);
    c.DrawPolygon(head, 3, false);
}

void FWListScroll::DrawTrack(FWDrawContext& c) {
    FWRect inner = track;
    inner.Grow(-1);
    c.SetForeColor(0, 0, 0);
    c.FrameRect(track);
    if (maximum - minimum <= 0) {
        c.SetForeColor(204, 204, 204);
        c.PaintRect(&inner);
        return;
    }
    c.SetForeColor(119, 119, 119);
    c.PaintRect(&inner);
    const int32_t p = ValueToPixel(value);
    FWRect thumb = Orientation() == 1 ? FWRect(int16_t(p - 7), track.top, int16_t(p + 8), track.bottom)
                                      : FWRect(track.left, int16_t(p - 7), track.right, int16_t(p + 8));
    c.SetForeColor(0, 0, 0);
    c.FrameRect(thumb);
    FWRect face = thumb;
    face.Grow(-1);
    c.SetForeColor(204, 204, 204);
    c.PaintRect(&face);
    c.SetForeColor(0, 0, 0);
    c.MoveTo(thumb.left + 2, thumb.bottom - 2);
    c.LineTo(thumb.right - 2, thumb.bottom - 2);
    c.LineTo(thumb.right - 2, thumb.top + 2);
    if (Orientation() == 1) {
        c.MoveTo(p, thumb.top + 2);
        c.LineTo(p, thumb.bottom - 3);
    } else {
        c.MoveTo(thumb.left + 2, p);
        c.LineTo(thumb.right - 3, p);
    }
}

// ---- Tracking -----------------------------------------------------------------------------------------------------
bool FWListScroll::MouseDown(const FWEvent& event) {
    // The bar's rectangles are in its window's coordinates: owners place it there and forward presses.
    const FWPoint p = event.localPoint;
    if (!GetBounds().Contains(p)) return false;
    Track(p, nullptr, nullptr);
    return true;
}

void FWListScroll::Track(FWPoint point, Callback callback, void* userData) {
    if (!GetBounds().Contains(point)) return;
    FWWindow* window = FW_NativeWindowOf(*this);
    FWDrawContext context(this);
    auto mouse = [&] {
        FWPoint m = point;
        if (window) window->GetMouse(m);
        return m;
    };
    auto along = [&](FWPoint m) { return Orientation() == 1 ? m.h : m.v; };
    auto changed = [&](float v) {
        value = v;
        DrawTrack(context);
        NotifyTracking(1);
        if (callback) callback(userData, this);
    };
    auto finish = [&] {
        NotifyTracking(2);
        DrawArrow(context, false, false);
        DrawArrow(context, true, false);
        NotifyHit();
    };
    value = std::trunc(value);

    if (track.Contains(point) && !backArrow.Contains(point) && !forwardArrow.Contains(point)) {
        bool dragging = false;
        while (FW_IsButtonDown()) {
            const FWPoint m = mouse();
            if (!dragging && m == point) continue;
            if (!dragging) {
                dragging = true;
                NotifyTracking(0);
            }
            const float v = Clamp(PixelToValue(along(m)));
            if (v == value) continue;
            DrawArrow(context, false, v < value);
            DrawArrow(context, true, v > value);
            changed(v);
        }
        if (dragging) {
            finish();
            return;
        }
        const float v = Clamp(PixelToValue(along(point)));
        if (v == value) return;
        NotifyTracking(0);
        changed(v);
        finish();
        return;
    }
    const bool forward = forwardArrow.Contains(point);
    if (!forward && !backArrow.Contains(point)) return;
    DrawArrow(context, forward, true);
    DrawArrow(context, !forward, false);
    NotifyTracking(0);
    // One step on the press, then one for every tick the button stays down.
    int32_t lastTick = FW_TickCount() - 1;
    while (FW_IsButtonDown()) {
        const int32_t now = FW_TickCount();
        if (now == lastTick) continue;
        lastTick = now;
        const float v = forward ? std::min(value + 1, std::trunc(maximum)) : std::max(value - 1, std::trunc(minimum));
        if (v != value) changed(v);
    }
    finish();
}

// ---- The scroll range ---------------------------------------------------------------------------------------------
namespace {
constexpr double kMinScale = double(1e-25f), kMaxScale = double(1e25f);

double AxisLength(const FWRect& r, int32_t axis) { return axis == 1 ? r.Width() : r.Height(); }
void RecomputeSpan(ScrollRange* r) {
    r->visibleSpan = r->scale != 0 ? AxisLength(r->viewRect, r->axis) / r->scale : 0;
}
void RecomputeVisibleCount(ScrollRange* r) {
    r->visibleCount = r->step > 0 ? int32_t(AxisLength(r->viewRect, r->axis)) / r->step : 0;
}
void ToAxis(const ScrollRange* r, double value, double* x, double* y) {
    if (r->axis == 1) *x = value;
    else *y = value;
}
void SetBar(ScrollRange* r) {
    r->bar.SetValue(static_cast<float>(r->barValue));
    r->bar.SetMax(static_cast<float>(r->barMaximum));
    if (r->bar.GetWindow() && r->bar.GetWindow()->IsWindowShown()) {
        FWDrawContext context(&r->bar);
        r->bar.SetMax(static_cast<float>(r->barMaximum), context);
    }
}
}  // namespace

void Scroll_Init(ScrollRange* r, FWViewWindow* window, int32_t kind, int32_t axis, int32_t viewId) {
    if (!r) return;
    if (window) r->bar.SetWindow(window);
    r->bar.SetID(viewId);
    r->kind = kind;
    r->axis = axis;
    r->boundsMode = 1;
    r->viewRect = r->fitRect = FWRect();
    r->start = r->length = r->scale = r->origin = r->visibleSpan = r->barValue = r->barMaximum = 0;
    r->count = r->visibleCount = r->first = r->step = 0;
}

void Scroll_SetBoundsMode(ScrollRange* r, int32_t mode) { if (r) r->boundsMode = mode; }

void Scroll_SetRects(ScrollRange* r, const FWRect& view, const FWRect& fit) {
    if (!r) return;
    r->viewRect = view;
    r->fitRect = fit;
    if (r->kind == 1) RecomputeSpan(r);
}

void Scroll_FitRange(ScrollRange* r) {
    if (!r || r->kind != 1 || r->length <= 0) return;
    const double fit = AxisLength(r->fitRect, r->axis);
    r->scale = std::clamp(fit / r->length, kMinScale, kMaxScale);
    const double offset = r->axis == 1 ? r->fitRect.left - r->viewRect.left : r->viewRect.bottom - r->fitRect.bottom;
    r->origin = r->start + r->length / 2 - (fit / 2 + offset) / r->scale;
    RecomputeSpan(r);
}

void Scroll_Zoom(ScrollRange* r, double cx, double cy, double factor) {
    if (!r || r->kind != 1 || r->length <= 0 || factor == 0) return;
    const double scale = r->scale / factor;
    if (!(scale >= kMinScale && scale <= kMaxScale)) return;
    const double centre = r->axis == 1 ? cx : cy;
    r->origin = centre - factor * r->visibleSpan / 2;
    r->scale = scale;
    RecomputeSpan(r);
}

void Scroll_SetScaleAt(ScrollRange* r, double cx, double cy, double scale) {
    if (!r || r->kind != 1 || r->length <= 0) return;
    if (!(scale >= kMinScale && scale <= kMaxScale)) return;
    r->scale = scale;
    RecomputeSpan(r);
    r->origin = (r->axis == 1 ? cx : cy) - r->visibleSpan / 2;
}

void Scroll_SetRange(ScrollRange* r, float x0, float y0, float x1, float y1) {
    if (!r || r->kind != 1) return;
    r->start = r->axis == 1 ? x0 : y0;
    r->length = r->axis == 1 ? double(x1) - x0 : double(y1) - y0;
}

void Scroll_SetView(ScrollRange* r, double ox, double oy, double scale) {
    if (!r || r->kind != 1) return;
    r->scale = scale;
    r->origin = r->axis == 1 ? ox : oy;
    RecomputeSpan(r);
}

void Scroll_SetCount(ScrollRange* r, int32_t n) { if (r && r->kind == 2) r->count = n; }
void Scroll_SetFirst(ScrollRange* r, int32_t n) { if (r && r->kind == 2) r->first = n; }
void Scroll_SetStep(ScrollRange* r, int32_t n) { if (r && r->kind == 2) r->step = n; }

void Scroll_GetCentre(const ScrollRange* r, double* x, double* y) {
    if (!r) return;
    *x = *y = 0;
    if (r->kind == 1) ToAxis(r, r->origin + r->visibleSpan / 2, x, y);
}

void Scroll_GetScale(const ScrollRange* r, double* scale) {
    if (r) *scale = r->kind == 1 ? r->scale : 1.0;
}

void Scroll_GetOrigin(const ScrollRange* r, double* x, double* y) {
    if (!r) return;
    *x = *y = 0;
    if (r->kind == 1) ToAxis(r, r->origin, x, y);
    else if (r->kind == 2) ToAxis(r, r->first, x, y);
}

void Scroll_GetVisibleSpan(const ScrollRange* r, double* x, double* y) {
    if (!r) return;
    *x = *y = 0;
    if (r->kind == 1) ToAxis(r, r->visibleSpan, x, y);
}

void Scroll_GetRangeStart(const ScrollRange* r, double* x, double* y) {
    if (!r) return;
    *x = *y = 0;
    if (r->kind == 1) ToAxis(r, r->start, x, y);
}

void Scroll_GetRangeLength(const ScrollRange* r, double* x, double* y) {
    if (!r) return;
    *x = *y = 0;
    if (r->kind == 1) ToAxis(r, r->length, x, y);
    else if (r->kind == 2) ToAxis(r, r->count, x, y);
}

bool Scroll_CanScroll(const ScrollRange* r) {
    if (!r) return false;
    if (r->kind == 1) return true;
    return r->kind == 2 && r->boundsMode == 2 && r->visibleCount < r->count;
}

bool Scroll_Update(ScrollRange* r, bool redraw) {
    if (!r) return false;
    bool moved = false;
    if (r->kind == 1) {
        const double before = r->origin;
        if (r->boundsMode != 2) {
            if (r->origin > r->start + r->length) r->origin = r->start + r->length;
            else if (r->origin < r->start - r->visibleSpan) r->origin = r->start - r->visibleSpan;
        } else if (r->length > 0) {
            // The view stays inside the range: never before its start, never past its end.
            const double last = r->start + r->length - r->visibleSpan;
            if (r->origin > last) r->origin = last;
            if (r->origin < r->start) r->origin = r->start;
        }
        moved = r->origin != before;
    } else if (r->kind == 2) {
        const int32_t before = r->first;
        RecomputeVisibleCount(r);
        if (r->boundsMode == 2) {
            if (r->count >= r->visibleCount && r->first > r->count - r->visibleCount)
                r->first = r->count - r->visibleCount;
            if (r->count < r->visibleCount && r->first > 0) r->first = 0;
        }
        moved = r->first != before;
    }
    if (redraw) {
        r->barValue = r->barMaximum = 0;
        if (r->kind == 1 && r->length > 0 && r->visibleSpan > 0) {
            if (r->boundsMode != 2) {
                r->barValue = (r->origin - r->start + r->visibleSpan) / r->visibleSpan * 20;
                r->barMaximum = (r->length + r->visibleSpan) / r->visibleSpan * 20;
            } else if (r->visibleSpan < r->length) {
                r->barValue = (r->origin - r->start) / r->visibleSpan * 20;
                r->barMaximum = (r->length - r->visibleSpan) / r->visibleSpan * 20;
            }
        } else if (r->kind == 2 && r->count > 0) {
            if (r->boundsMode != 2) {
                r->barValue = r->first;
                r->barMaximum = double(r->count) + r->visibleCount;
            } else if (r->visibleCount < r->count) {
                r->barValue = r->first;
                r->barMaximum = double(r->count) - r->visibleCount;
            }
        }
        SetBar(r);
    }
    if (moved && r->bar.GetWindow()) r->bar.GetWindow()->InvalidateRect(r->viewRect);
    return moved;
}

double Scroll_GetBarStep(const ScrollRange* r, int32_t part, bool* canMove) {
    if (!r) return 0;
    const bool back = r->barValue > 0, forward = r->barValue < r->barMaximum;
    const double page = r->kind == 2 ? r->visibleCount : 20;
    switch (part) {
    case kScrollLineBack: *canMove = back; return -1;
    case kScrollLineForward: *canMove = forward; return 1;
    case kScrollPageBack: *canMove = back; return -page;
    case kScrollPageForward: *canMove = forward; return page;
    default: *canMove = false; return 0;
    }
}

int32_t Scroll_GetPixelStep(const ScrollRange* r, bool horizontal, int32_t part) {
    if (!r) return 0;
    const int32_t across = horizontal ? r->viewRect.Width() : r->viewRect.Height();
    const int32_t line = r->kind == 2 ? r->step : across / 20;
    switch (part) {
    case kScrollLineBack: return line;
    case kScrollLineForward: return -line;
    case kScrollPageBack: return across;
    case kScrollPageForward: return -across;
    default: return 0;
    }
}

void Scroll_SetBarValue(ScrollRange* r, double v) {
    if (!r || (r->kind != 1 && r->kind != 2)) return;
    r->barValue = std::clamp(v, 0.0, std::max(0.0, r->barMaximum));
    if (v < 0) r->barValue = 0;
    if (r->kind == 1 && r->length > 0) {
        if (r->boundsMode != 2) r->origin = r->barValue * r->visibleSpan / 20 + r->start - r->visibleSpan;
        else if (r->visibleSpan < r->length) r->origin = r->barValue * r->visibleSpan / 20 + r->start;
    } else if (r->kind == 2 && r->count > 0 && (r->boundsMode != 2 || r->visibleCount < r->count)) {
        r->first = static_cast<int32_t>(std::clamp(std::floor(r->barValue), double(INT_MIN), double(INT_MAX)));
    }
    SetBar(r);
}

double Scroll_GetBarValue(const ScrollRange* r) {
    return r && (r->kind == 1 || r->kind == 2) ? r->barValue : 0;
}
