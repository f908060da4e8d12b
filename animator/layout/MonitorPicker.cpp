// The monitor picker's map and the mouse horizon's angle.
#include "animator/layout/MonitorPicker.h"

#include "framework/app/FWAppWindow.h"
#include "framework/app/FWColor.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWEvent.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWViewMngr.h"
#include "framework/controls/ControlSupport.h"

#include <cmath>
#include <vector>

// ---- The monitor picker -------------------------------------------------------------------------------------------
namespace {
struct Map {
    std::vector<FWRect> rects;   // by device, in list order
    int32_t mainIndex = -1;
};

Map MapDevices(const FWRect& b) {
    Map map;
    std::vector<const FWScreenDevice*> devices;
    for (const FWScreenDevice* d = FW_GetScreenDevices(); d; d = d->next) devices.push_back(d);
    if (devices.empty()) return map;
    FWRect desktop = devices[0]->bounds;
    for (const FWScreenDevice* d : devices) desktop.UnionInPlace(d->bounds);
    FWRect area = b;
    area.Grow(-5);
    const double cx = b.left + b.Width() / 2, cy = b.top + b.Height() / 2;
    const double dw = desktop.Width(), dh = desktop.Height(), aw = area.Width(), ah = area.Height();
    if (dw <= 0 || dh <= 0 || aw <= 0 || ah <= 0) return map;
    const double f = dw / dh < aw / ah ? dh / ah : dw / aw;
    const double mLeft = std::floor(cx - dw / f / 2 + 0.5), mTop = std::floor(cy - dh / f / 2 + 0.5);
    for (size_t i = 0; i < devices.size(); ++i) {
        const FWRect& r = devices[i]->bounds;
        map.rects.push_back(FWRect(int16_t(std::floor(mLeft + (r.left - desktop.left) / f + 0.5)),
                                   int16_t(std::floor(mTop + (r.top - desktop.top) / f + 0.5)),
                                   int16_t(std::floor(mLeft + (r.right - desktop.left) / f + 0.5)),
                                   int16_t(std::floor(mTop + (r.bottom - desktop.top) / f + 0.5))));
        if (devices[i]->main && map.mainIndex < 0) map.mainIndex = int32_t(i);
    }
    return map;
}
}  // namespace

FWMonitorPicker::FWMonitorPicker(FWViewWindow* window, const FWRect& bounds) {
    SetWindow(window);
    SetBounds(bounds);
}

bool FWMonitorPicker::MapRect(int32_t n, FWRect& out) const {
    const Map map = MapDevices(GetBounds());
    if (n < 1 || n > int32_t(map.rects.size())) return false;
    out = map.rects[n - 1];
    return true;
}

void FWMonitorPicker::Draw(FWDrawContext& c) {
    const Map map = MapDevices(GetBounds());
    if (map.rects.empty()) return;
    const FWRect b = GetBounds();
    c.SetForeColor(210, 200, 255);
    c.PaintRect(&b);
    const FWFontMetrics metrics = FWFontSpec::GetMetrics(c.GetFont());
    const int32_t lineHeight = metrics.ascent + metrics.descent;
    const int32_t selected = selection == 0 ? map.mainIndex : selection - 1;
    for (size_t i = 0; i < map.rects.size(); ++i) {
        const FWRect& m = map.rects[i];
        FWStr<15> number;
        number.SetInteger(int32_t(i + 1));
        const int32_t width = FWFontSpec::TextWidth(c.GetFont(), number.GetText(), int32_t(number.GetLength()));
        const int32_t cx = (m.left + m.right) / 2, cy = (m.top + m.bottom) / 2;
        const FWRect label(int16_t(cx - width), int16_t(std::floor(cy - lineHeight / 2.0)), int16_t(cx + width),
                           int16_t(std::floor(cy + lineHeight / 2.0)));
        c.SetForeColor(160, 150, 200);
        c.PaintRect(&m);
        c.SetForeColor(0, 0, 0);
        c.FrameRect(m);
        if (int32_t(i) == map.mainIndex) {
            const FWRect strip(m.left, m.top, m.right, int16_t(m.top + 10));
            c.SetForeColor(255, 255, 255);
            c.PaintRect(&strip);
            c.SetForeColor(0, 0, 0);
            c.FrameRect(strip);
        }
        c.SetForeColor(255, 255, 255);
        c.PaintRect(&label);
        c.SetForeColor(0, 0, 0);
        c.DrawCenteredText(label, number, false);
        c.FrameRect(label);
        if (int32_t(i) == selected) {
            FWRect inside = label;
            inside.Grow(-1);
            c.HiliteRect(inside, FWColor32::FromARGB(0xFFFFFF00), FWColor32::FromARGB(0xFFFFFFFF));
            FWRect second = m;
            second.Grow(-1);
            c.FrameRect(second);
        }
    }
    c.SetForeColor(0, 0, 0);
    c.FrameRect(b);
}

bool FWMonitorPicker::MouseDown(const FWEvent& event) {
    const FWPoint p = event.localPoint;
    if (!GetBounds().Contains(p)) return false;
    const Map map = MapDevices(GetBounds());
    for (size_t i = 0; i < map.rects.size(); ++i) {
        if (!map.rects[i].Contains(p)) continue;
        if (selection != int32_t(i + 1)) {
            selection = int32_t(i + 1);
            if (GetWindow() && GetWindow()->IsWindowShown()) {
                FWDrawContext c(this);
                Draw(c);
            }
        }
        break;
    }
    NotifyHit();
    return true;
}

// ---- The mouse horizon --------------------------------------------------------------------------------------------
int32_t Horizon_AngleFor(FWPoint centre, FWPoint mouse) {
    // Single precision throughout, as the drag's angles are whole degrees of a float bearing.
    const float dh = float(mouse.h - centre.h), dv = float(centre.v - mouse.v);
    const float k = 57.29578f;
    float b;
    if (dh == 0) b = dv >= 0 ? 0.0f : 180.0f;
    else if (dv == 0) b = dh > 0 ? 90.0f : 270.0f;
    else if (dh > 0 && dv > 0) b = std::atan(dh / dv) * k;
    else if (dh > 0) b = 180.0f - std::atan(-dh / dv) * k;
    else if (dv > 0) b = 360.0f - std::atan(-dh / dv) * k;
    else b = std::atan(dh / dv) * k + 180.0f;
    float line;
    if (b <= 90) line = 90.0f - b;
    else if (b <= 270) line = 270.0f - b;
    else line = 450.0f - b;
    return int32_t(std::floor(line));
}

FWMouseHorizon::FWMouseHorizon(FWViewWindow* window, const FWRect& bounds) {
    SetWindow(window);
    SetBounds(bounds);
}

void FWMouseHorizon::Draw(FWDrawContext& c) {
    if (!IsVisible()) return;
    const FWRect b = GetBounds();
    FWRect inner = b;
    inner.Grow(-1);
    const int32_t r = inner.Height() / 2;
    const int32_t ch = inner.left + inner.Width() / 2, cv = inner.top + inner.Height() / 2;
    const double a = angle * double(0.017453292f);
    const int32_t dx = int32_t(std::floor(std::cos(a) * r)), dy = int32_t(std::floor(std::sin(a) * r));
    const FWColor back = c.SetBackColor(255, 255, 255);
    c.SetBackColor(back);
    c.FillRectWithColor(&b, back);
    const FWColor32 white = FW_GetStandardColor(1);
    for (int32_t pass = 0; pass < 2; ++pass) {
        const int16_t shift = pass == 0 ? 1 : 0;
        if (pass == 0) c.SetForeColor(white.red, white.green, white.blue);
        else c.SetForeColor(0, 0, 0);
        FWRect oval = inner;
        oval.Offset(shift, shift);
        c.FrameOval(oval);
        c.MoveTo(ch + dx + shift, cv - dy + shift);
        c.LineTo(ch - dx + shift, cv + dy + shift);
    }
}

void FWMouseHorizon::SetAngle(int32_t degrees, FWDrawContext* context) {
    angle = degrees;
    if (context && IsVisible()) Draw(*context);
}

bool FWMouseHorizon::MouseDown(const FWEvent& event) {
    const FWPoint p = event.localPoint;
    if (!IsVisible() || !GetBounds().Contains(p)) return false;
    FWWindow* window = FW_NativeWindowOf(*this);
    FWDrawContext c(this);
    const FWRect b = GetBounds();
    const FWPoint centre(int16_t((b.left + b.right) / 2), int16_t((b.top + b.bottom) / 2));
    NotifyTracking(0);
    FWPoint last = p;
    while (FW_IsButtonDown()) {
        FWPoint m = p;
        if (window) window->GetMouse(m);
        if (m == last) continue;
        last = m;
        const int32_t a = Horizon_AngleFor(centre, m);
        if (a == angle) continue;
        SetAngle(a, &c);
        NotifyTracking(1);
    }
    NotifyTracking(2);
    NotifyHit();
    return true;
}

// ---- By view id ---------------------------------------------------------------------------------------------------
namespace {
template <class T>
T* Find(FWAppWindow* window, int32_t id) {
    return window ? dynamic_cast<T*>(window->ViewMngr().FindView(id)) : nullptr;
}
template <class T>
T* Place(FWAppWindow* window, int32_t placeholderId, int32_t newId) {
    if (!window) return nullptr;
    FWView* placeholder = window->ViewMngr().FindView(placeholderId);
    if (!placeholder) return nullptr;
    auto* view = new T(placeholder->GetWindow(), placeholder->GetBounds());
    placeholder->AddLastChild(view);
    view->SetID(newId);
    return view;
}
}  // namespace

FWMonitorPicker* AppCtl_PlaceMonitorPicker(FWAppWindow* w, int32_t placeholderId, int32_t newId) {
    return Place<FWMonitorPicker>(w, placeholderId, newId);
}
void AppCtl_SetMonitor(FWAppWindow* w, int32_t id, int32_t screen) {
    if (auto* picker = Find<FWMonitorPicker>(w, id)) picker->SetSelection(screen);
}
int32_t AppCtl_GetMonitor(FWAppWindow* w, int32_t id) {
    auto* picker = Find<FWMonitorPicker>(w, id);
    return picker ? picker->GetSelection() : 0;
}
FWMouseHorizon* AppCtl_PlaceMouseHorizon(FWAppWindow* w, int32_t placeholderId, int32_t newId) {
    return Place<FWMouseHorizon>(w, placeholderId, newId);
}
void AppCtl_SetHorizonAngle(FWAppWindow* w, int32_t id, int32_t degrees, FWDrawContext* context) {
    if (auto* horizon = Find<FWMouseHorizon>(w, id)) horizon->SetAngle(degrees, context);
}
int32_t AppCtl_GetHorizonAngle(FWAppWindow* w, int32_t id) {
    auto* horizon = Find<FWMouseHorizon>(w, id);
    return horizon ? horizon->GetAngle() : 0;
}
