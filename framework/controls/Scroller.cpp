// Scrollers: range and thumb geometry, dragging with tracking codes or an owner's callback, drawing,
// the stored record.
#include "framework/controls/Scroller.h"

#include "framework/app/FWAppWindow.h"
#include "framework/app/FWColor.h"
#include "framework/app/FWIdle.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"

#include <algorithm>

namespace {
SubClassFactory<FWView, Scroller> gScrollerFactory("Scroller");
}  // namespace

Scroller::Scroller(FWViewWindow* window, const FWRect* bounds) { Scroller::Init(window, bounds); }

void Scroller::Init(FWViewWindow* window, const FWRect* bounds) {
    SetWindow(window);
    if (bounds) SetBounds(*bounds);
    SetRange(20, 50);
}

void Scroller::SetRange(int32_t newVisible, int32_t newTotal) {
    if (newVisible == visible && newTotal == total) return;
    const int32_t m = std::max(newTotal - newVisible, 0);
    if (m != maximum) {
        maximum = m;
        position = std::min(position, maximum);
    }
    visible = newVisible;
    total = newTotal;
    ComputeThumb();
}

void Scroller::SetTotal(int32_t newTotal) { SetRange(newTotal / 10 >= 2 ? newTotal / 10 : 1, newTotal); }

void Scroller::SetBounds(const FWRect& rect) {
    FWView::SetBounds(rect);
    ComputeThumb();
}

bool Scroller::IsVertical() const {
    const FWRect b = GetBounds();
    return b.bottom - b.top > b.right - b.left;
}

int32_t Scroller::GetLongSide() const {
    const FWRect b = GetBounds();
    return std::max(b.right - b.left, b.bottom - b.top);
}

void Scroller::ComputeThumb() {
    const int32_t side = GetLongSide();
    if (total <= 0) {
        thumbLength = 0;
    } else {
        thumbLength = int32_t(int64_t(side) * visible / total);
        if (thumbLength < 10) thumbLength = 10;
    }
    trackLength = side - thumbLength;
}

void Scroller::GetThumbRect(FWRect& out) const {
    out = GetBounds();
    const int32_t offset = maximum != 0 ? int32_t(int64_t(position) * trackLength / maximum) : 0;
    if (IsVertical()) {
        out.top = int16_t(out.top + offset);
        out.bottom = int16_t(out.top + thumbLength);
    } else {
        out.left = int16_t(out.left + offset);
        out.right = int16_t(out.left + thumbLength);
    }
}

void Scroller::Track(FWPoint windowPoint, ScrollerCallback callback, void* userData) {
    // A track of no length cannot map mouse movement to positions: no drag then.
    if (maximum < 1 || trackLength <= 0) return;
    const bool vertical = IsVertical();
    const FWPoint start = WindowToView(windowPoint);
    auto along = [vertical](FWPoint p) { return int32_t(vertical ? p.v : p.h); };
    int32_t last = along(start);
    int32_t p0 = position;
    const bool keptBuffered = SetBuffered(true);
    const bool inside = GetBounds().Contains(start);
    auto moveTo = [&](int32_t wanted, int32_t code) {
        wanted = std::clamp(wanted, 0, maximum);
        if (wanted == position) return false;
        lastChange = wanted - position;
        position = wanted;
        FW_DrawViewNow(*this);
        if (callback) callback(lastChange, userData, this);
        else NotifyTracking(code);
        return true;
    };
    FWRect thumb;
    GetThumbRect(thumb);
    if (inside && !thumb.Contains(start)) {
        const int32_t centre = vertical ? (thumb.top + thumb.bottom) / 2 : (thumb.left + thumb.right) / 2;
        const int32_t wanted = std::clamp(p0 + (along(start) - centre) * maximum / trackLength, 0, maximum);
        lastChange = wanted - position;
        position = wanted;
        p0 = wanted;
        FW_DrawViewNow(*this);
        if (callback) callback(lastChange, userData, this);
        else NotifyTracking(0);
    } else if (!callback) {
        FW_DrawViewNow(*this);
        NotifyTracking(0);
    }
    auto* window = dynamic_cast<FWAppWindow*>(GetWindow());
    FW_ResetMouseMoveTracking();
    int16_t h = windowPoint.h, v = windowPoint.v;
    while (window && FW_WaitMouseMove(window, h, v)) {
        const int32_t now = along(WindowToView(FWPoint(h, v)));
        if (now == last) continue;
        const int32_t d = now - along(start);
        moveTo(inside ? p0 + d * maximum / trackLength : p0 - d, 1);
        last = now;
    }
    if (!callback) {
        NotifyTracking(2);
        NotifyHit();
    }
    SetBuffered(keptBuffered);
}

bool Scroller::MouseDown(const FWEvent& event) {
    Track(event.localPoint, nullptr, nullptr);
    return true;
}

void Scroller::Draw(FWDrawContext& c) {
    if (!IsVisible()) return;
    FWRect surface;
    c.GetBounds(surface);
    const FWRect b = GetBounds();
    const FWRect inWindow = GetBoundsInWindow();
    const bool meets = inWindow.left < surface.right && surface.left < inWindow.right && inWindow.top < surface.bottom &&
                       surface.top < inWindow.bottom;
    if (!surface.IsEmpty() && !meets) return;
    FWColorSaver colours(c);
    FWPenModeSaver pen(c);
    c.SetForeColor(FW_Black);
    c.SetBackColor(FW_GetStandardColor(0));
    c.SetPenMode(0);
    c.FrameRect(b);
    FWRect well = b;
    well.Grow(-1);
    c.FillRectWithColor(&well, FW_GetStandardColor(5));
    c.DrawSunkenFrame(well, false);
    if (maximum <= 0) return;
    FWRect T;
    GetThumbRect(T);
    const bool vertical = IsVertical();
    c.SetForeColor(FW_Black);
    if (vertical) {
        c.MoveTo(T.left, T.top);
        c.LineTo(T.right - 1, T.top);
        c.MoveTo(T.left, T.bottom - 1);
        c.LineTo(T.right - 1, T.bottom - 1);
    } else {
        c.MoveTo(T.left, T.top);
        c.LineTo(T.left, T.bottom - 1);
        c.MoveTo(T.right - 1, T.top);
        c.LineTo(T.right - 1, T.bottom - 1);
    }
    FWRect face = T;
    face.Grow(-1);
    c.FillRectWithColor(&face, FW_GetStandardColor(0));
    c.DrawRaisedFrame(face, nullptr);
    if (thumbLength <= 20) return;
    FWRect grip = T;
    grip.Grow(-2);
    if (vertical) grip.right = int16_t(grip.right - 1);
    else grip.bottom = int16_t(grip.bottom - 1);
    const int32_t m = vertical ? (grip.top + grip.bottom) / 2 : (grip.left + grip.right) / 2;
    auto line = [&](int32_t at) {
        if (vertical) {
            c.MoveTo(grip.left, at);
            c.LineTo(grip.right, at);
        } else {
            c.MoveTo(at, grip.top);
            c.LineTo(at, grip.bottom);
        }
    };
    c.SetForeColor(FW_GetStandardColor(2));
    for (int32_t d : {-3, 0, 3}) line(m + d);
    c.SetForeColor(FW_GetStandardColor(1));
    for (int32_t d : {-2, 1, 4}) line(m + d);
}

void Scroller::PrintSource(int32_t index, int32_t, std::FILE* out) {
    const FWRect r = GetBounds();
    std::fprintf(out, "\t\trect.Set(%d, %d, %d, %d);\n", r.left, r.top, r.right, r.bottom);
    std::fprintf(out, "\t\tviewArray[%d] = new Scroller(window, rect);\n", index);
}

void Scroller::WriteTo(SerialStream& s) {
    s.WriteClassVersion("Scroller", 1);
    FWView::WriteTo(s);
    for (int32_t value : {visible, total, position, maximum, lastChange, thumbLength, trackLength}) s.WriteSInt32(value);
}

void Scroller::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    const uint8_t version = s.ReadClassVersion("Scroller");
    FWView::ReadFrom(s, readingWindow);
    if (version != 1) return;
    for (int32_t* value : {&visible, &total, &position, &maximum, &lastChange, &thumbLength, &trackLength})
        *value = s.ReadSInt32();
}
