// The jog controller's layout, drawing and tracking.
#include "animator/layout/JogController.h"

#include "framework/app/FWAppWindow.h"
#include "framework/app/FWColor.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWViewMngr.h"
#include "framework/controls/ControlSupport.h"

#include <algorithm>
#include <cmath>

FWJogController::FWJogController(FWViewWindow* w, const FWRect& b, int32_t min, int32_t max, int32_t v, bool show)
    : value(v), minimum(min), maximum(max), showNumber(show) {
    SetWindow(w);
    SetBounds(b);
}
FWJogController::FWJogController(FWViewWindow* w, const FWRect& b, int32_t max, int32_t v, bool show)
    : FWJogController(w, b, 1, max, v, show) {}
FWJogController::FWJogController(FWViewWindow* w, const FWRect& b, int32_t max, bool show)
    : FWJogController(w, b, 1, max, 1, show) {}

void FWJogController::SetBounds(const FWRect& r) {
    FWView::SetBounds(r);
    if (showNumber) Layout();
}

void FWJogController::Layout() {
    const FWRect b = GetBounds();
    numberBox = FWRect(b.left, b.top, int16_t(b.left + 40), b.bottom);
    downArrow = FWRect(int16_t(b.left + 39), b.top, int16_t(b.left + 54), b.bottom);
    upArrow = FWRect(int16_t(b.right - 15), b.top, b.right, b.bottom);
    track = FWRect(int16_t(b.left + 53), b.top, int16_t(b.right - 14), b.bottom);
}

int32_t FWJogController::ValueToPixel(int32_t v) const {
    const int32_t l = track.left + 4, r = track.right - 5;
    const float span = float(maximum - minimum);
    if (span <= 0) return l;
    return l + int32_t(std::floor(double(v - minimum) * (r - l) / span));
}

int32_t FWJogController::PixelToValue(int32_t h) const {
    const int32_t l = track.left + 4, r = track.right - 5;
    if (r <= l) return minimum;
    h = std::clamp(h, l, r);
    const float span = float(maximum - minimum);
    return minimum + int32_t(std::floor(double(h - l) * span / (r - l) + 0.5));
}

// ---- Drawing ------------------------------------------------------------------------------------------------------
namespace {
void Face(FWDrawContext& c) {
    const FWColor32 grey = FW_GetStandardColor(0);
    c.SetForeColor(grey.red, grey.green, grey.blue);
}
void Line(FWDrawContext& c, int32_t h0, int32_t v0, int32_t h1, int32_t v1) {
    c.MoveTo(h0, v0);
    c.LineTo(h1, v1);
}
}  // namespace

void FWJogController::Draw(FWDrawContext& c) {
    if (!showNumber) return;   // without the number the control has no parts
    DrawTrack(c);
    DrawArrow(c, false, false);
    DrawArrow(c, true, false);
    DrawNumber(c);
}

void FWJogController::DrawTrack(FWDrawContext& c) {
    c.SetForeColor(0, 0, 0);
    c.FrameRect(track);
    FWRect inner = track;
    inner.Grow(-1);
    Face(c);
    c.PaintRect(&inner);
    FWRect groove = track;
    groove.Grow(-5);
    c.SetForeColor(160, 150, 200);
    c.PaintRect(&groove);
    c.SetForeColor(0, 0, 0);
    c.FrameRect(groove);
    if (maximum - minimum <= 0) return;
    const int32_t x = ValueToPixel(value);
    const FWRect thumb(int16_t(x - 4), track.top, int16_t(x + 5), track.bottom);
    c.FrameRect(thumb);
    FWRect face = thumb;
    face.Grow(-1);
    Face(c);
    c.PaintRect(&face);
    c.SetForeColor(0, 0, 0);
    Line(c, x - 3, track.bottom - 2, x + 3, track.bottom - 2);
    Line(c, x + 3, track.bottom - 2, x + 3, track.top + 1);
    Line(c, x, track.top + 2, x, track.bottom - 4);
}

void FWJogController::DrawArrow(FWDrawContext& c, bool up, bool pressed) {
    const FWRect a = up ? upArrow : downArrow;
    FWRect r = a;
    r.Grow(-1);
    c.SetForeColor(0, 0, 0);
    c.FrameRect(a);
    Face(c);
    c.PaintRect(&r);
    c.SetForeColor(0, 0, 0);
    if (!pressed) {
        Line(c, r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
        Line(c, r.right - 1, r.bottom - 1, r.right - 1, r.top);
        c.SetForeColor(255, 255, 255);
        Line(c, r.left, r.bottom - 2, r.left, r.top);
        Line(c, r.left, r.top, r.right - 2, r.top);
    } else {
        Line(c, r.left, r.bottom - 1, r.left, r.top);
        Line(c, r.left, r.top, r.right - 1, r.top);
    }
    const int32_t shift = pressed ? 1 : 0;
    const int32_t h = (up ? r.right - 9 : r.right - 7) + shift, v = r.top + 3 + shift;
    const int32_t dir = up ? 1 : -1;
    if (pressed) c.SetForeColor(0, 255, 0);
    else c.SetForeColor(160, 150, 200);
    for (int32_t k = 0; k < 4; ++k) Line(c, h + dir * k, v + k, h + dir * k, v + 7 - k);
    if (pressed) c.SetForeColor(0, 200, 0);
    else c.SetForeColor(100, 90, 160);
    c.MoveTo(h, v);
    c.LineTo(h, v + 7);
    c.LineTo(h + dir, v + 7);
    c.LineTo(h + 4 * dir, v + 4);
    c.LineTo(h + 4 * dir, v + 3);
    c.LineTo(h + dir, v);
}

void FWJogController::DrawNumber(FWDrawContext& c) {
    if (!showNumber) return;
    c.SetForeColor(0, 0, 0);
    c.FrameRect(numberBox);
    FWRect inner = numberBox;
    inner.Grow(-1);
    c.SetForeColor(255, 255, 255);
    c.PaintRect(&inner);
    c.SetForeColor(0, 0, 0);
    FWStr<15> text;
    text.SetInteger(value);
    c.DrawCenteredText(inner, text, false);
}

void FWJogController::Redraw(FWDrawContext& c, int32_t direction) {
    DrawTrack(c);
    if (direction != 0) {
        DrawArrow(c, false, direction < 0);
        DrawArrow(c, true, direction > 0);
    }
    DrawNumber(c);
}

// ---- Values -------------------------------------------------------------------------------------------------------
void FWJogController::SetValue(int32_t v, FWDrawContext* c) {
    if (v < minimum) v = minimum;
    else if (v > maximum) v = maximum;
    if (v == value) return;
    value = v;
    if (c) Redraw(*c, 0);
}

void FWJogController::SetMin(int32_t v, FWDrawContext* c) {
    if (v == minimum) return;
    minimum = v;
    if (maximum < minimum) maximum = minimum;
    if (value < minimum) value = minimum;
    if (c) Redraw(*c, 0);
}

void FWJogController::SetMax(int32_t v, FWDrawContext* c) {
    if (v == maximum) return;
    maximum = v;
    if (maximum < minimum) minimum = maximum;
    if (value > maximum) value = maximum;
    if (c) Redraw(*c, 0);
}

// ---- Tracking -----------------------------------------------------------------------------------------------------
bool FWJogController::MouseDown(const FWEvent& event) {
    const FWPoint p = event.localPoint;
    if (!GetBounds().Contains(p)) return false;
    enum { kTrack, kDown, kUp, kNumber } part;
    if (track.Contains(p)) part = kTrack;
    else if (downArrow.Contains(p)) part = kDown;
    else if (upArrow.Contains(p)) part = kUp;
    else if (showNumber && numberBox.Contains(p)) part = kNumber;
    else return false;

    FWWindow* window = FW_NativeWindowOf(*this);
    FWDrawContext c(this);
    auto mouse = [&] {
        FWPoint m = p;
        if (window) window->GetMouse(m);
        return m;
    };
    auto change = [&](int32_t v, int32_t direction) {
        value = v;
        Redraw(c, direction);
        NotifyTracking(1);
    };
    NotifyTracking(0);
    switch (part) {
    case kTrack: {
        FWPoint last = p;
        bool first = true;
        while (FW_IsButtonDown()) {
            const FWPoint m = mouse();
            if (!first && m == last) continue;
            first = false;
            last = m;
            const int32_t v = std::clamp(PixelToValue(m.h), minimum, std::max(minimum, maximum));
            if (v != value) change(v, v > value ? 1 : -1);
        }
        break;
    }
    case kDown:
    case kUp: {
        // One step on the press, then one for every tick the button stays down.
        DrawArrow(c, part == kUp, true);
        DrawArrow(c, part != kUp, false);
        int32_t lastTick = FW_TickCount() - 1;
        while (FW_IsButtonDown()) {
            const int32_t now = FW_TickCount();
            if (now == lastTick) continue;
            lastTick = now;
            const int32_t v = part == kUp ? std::min(value + 1, maximum) : std::max(value - 1, minimum);
            if (v != value) change(v, 0);
        }
        break;
    }
    case kNumber: {
        FWPoint last = p;
        while (FW_IsButtonDown()) {
            const FWPoint m = mouse();
            if (m == last) continue;
            last = m;
            const int32_t v = std::clamp(value + (m.h - p.h) / 4, minimum, std::max(minimum, maximum));
            if (v != value) change(v, v > value ? 1 : -1);
        }
        break;
    }
    }
    NotifyTracking(2);
    DrawArrow(c, false, false);
    DrawArrow(c, true, false);
    NotifyHit();
    return true;
}

// ---- By view id ---------------------------------------------------------------------------------------------------
namespace {
FWJogController* Jog(FWAppWindow* window, int32_t id) {
    return window ? dynamic_cast<FWJogController*>(window->ViewMngr().FindView(id)) : nullptr;
}
}  // namespace

FWJogController* AppCtl_PlaceJogController(FWAppWindow* window, int32_t placeholderId, int32_t newId, int32_t minimum,
                                           int32_t maximum, int32_t value, bool showNumber) {
    if (!window) return nullptr;
    FWView* placeholder = window->ViewMngr().FindView(placeholderId);
    if (!placeholder) return nullptr;
    auto* jog = new FWJogController(placeholder->GetWindow(), placeholder->GetBounds(), minimum, maximum, value,
                                    showNumber);
    placeholder->AddLastChild(jog);
    jog->SetID(newId);
    return jog;
}

void AppCtl_SetJogValue(FWAppWindow* w, int32_t id, int32_t v, FWDrawContext* c) {
    if (FWJogController* jog = Jog(w, id)) jog->SetValue(v, c);
}
void AppCtl_SetJogMin(FWAppWindow* w, int32_t id, int32_t v, FWDrawContext* c) {
    if (FWJogController* jog = Jog(w, id)) jog->SetMin(v, c);
}
void AppCtl_SetJogMax(FWAppWindow* w, int32_t id, int32_t v, FWDrawContext* c) {
    if (FWJogController* jog = Jog(w, id)) jog->SetMax(v, c);
}
int32_t AppCtl_GetJogValue(FWAppWindow* w, int32_t id) {
    FWJogController* jog = Jog(w, id);
    return jog ? jog->GetValue() : 0;
}
int32_t AppCtl_GetJogMin(FWAppWindow* w, int32_t id) {
    FWJogController* jog = Jog(w, id);
    return jog ? jog->GetMin() : 0;
}
int32_t AppCtl_GetJogMax(FWAppWindow* w, int32_t id) {
    FWJogController* jog = Jog(w, id);
    return jog ? jog->GetMax() : 0;
}
