// The frame a framework window draws itself: border, title strip with title and icons, grow box; and
// the operations on it: icon tracking, dragging, resizing by edges and corners, zooming, and keeping
// the title strip on a screen.
//
// Sections: frame drawing; icons; grow box; tracking helpers; drag; resize; zoom and screen rules.
#include "framework/app/FWAppWindow.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWWin32App.h"
#include "framework/app/FWWin32Globals.h"
#include "framework/util/FWUtilities.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool gTrackingFrame = false;

FWRect Inset(FWRect r, int16_t n) {
    r.Grow(int16_t(-n));
    return r;
}

// Puts the frame mode and the context's state back when the frame drawing ends.
class FrameModeScope {
public:
    explicit FrameModeScope(FWAppWindow& w) : window(w), was(w.drawingFrame) { w.drawingFrame = true; }
    ~FrameModeScope() { window.drawingFrame = was; }
    FrameModeScope(const FrameModeScope&) = delete;
    FrameModeScope& operator=(const FrameModeScope&) = delete;

private:
    FWAppWindow& window;
    bool was;
};

}  // namespace

bool FW_IsTrackingFrame() { return gTrackingFrame; }

// ---- frame drawing -----------------------------------------------------------------------------------

void FWAppWindow::DrawFrame() {
    if (!GetNativeHandle()) return;
    FWDrawContext context(this);
    DrawFrame(context);
}

void FWAppWindow::PaintFrame(HDC hdc) {
    FWDrawContext context(this, hdc);
    DrawFrame(context);
}

void FWAppWindow::DrawFrame(FWDrawContext& c) {
    if (GetKind() == kFWPopupWindowKind || GetKind() == 5) return;
    FrameModeScope frameMode(*this);
    const FWColor savedFore = c.GetForeColor(), savedBack = c.GetBackColor();
    const bool savedXor = c.IsXorMode();
    const FWRect savedClip = c.SetClipRect(nullptr);
    const FWFontSpec savedFont = c.GetFont();
    const FWColor face = FW_GetStandardColor(0);
    c.SetForeColor(face);
    c.PenNormal();

    const FWRect q = FWWindow::GetClientRect();
    c.DrawRaisedFrame(q, nullptr);
    c.SetForeColor(face);
    c.FrameRect(Inset(q, 1));
    c.FrameRect(Inset(q, 2));
    const FWRect t(int16_t(q.left + 3), int16_t(q.top + 3), int16_t(q.right - 3), int16_t(q.top + 20));
    c.FrameRect(t);
    for (int16_t row : {int16_t(q.top + 20), int16_t(q.top + 21)}) {
        c.MoveTo(q.left + 3, row);
        c.LineTo(q.right - 4, row);
    }
    const FWColor strip = IsActiveWindow() ? activeFrameColor : frameColor;
    const FWRect fill(int16_t(q.left + 6), int16_t(q.top + 6), int16_t(q.right - 6), int16_t(q.top + 17));
    c.FillRectWithColor(&fill, strip);

    const FWString& title = GetTitle();
    const int32_t titleWidth = FWFontSpec::TextWidth(titleFont, title.GetText(), int32_t(title.GetLength()));
    int32_t h = 0, v = 0, available = 0;
    bool drawTitle = false;
    if (GetKind() == kFWModalDialogKind) {
        if (!title.IsEmpty()) {
            c.SetFont(titleFont);
            available = t.Width() - 15;
            const int32_t w = titleWidth + 12;
            if (w / 2 < available || available >= 30) {
                FWRect textRect = t;
                if (w < available) {
                    textRect.left = int16_t(t.left + (t.Width() - w) / 2);
                    textRect.right = int16_t(textRect.left + w);
                }
                h = textRect.left + 6;
                v = 15;
                drawTitle = true;
            }
        }
    } else {
        DrawIcons(c);
        c.SetFont(titleFont);
        FWRect textRect;
        available = GetTitleTextRect(textRect);
        if (titleWidth / 2 < available || available >= 30) {
            const bool palette = GetKind() == kFWPaletteKind;
            h = palette ? textRect.left + 2 : 46;
            v = palette ? 14 : 15;
            if (FWU_GetAlternateLook()) v += 2;
            drawTitle = true;
        }
    }
    if (drawTitle) {
        if (IsActiveWindow()) {
            c.DrawShadowedText(h, v, title, FW_White, FW_Black, available, false);
        } else {
            c.SetForeColor(titleTextColor);
            c.MoveTo(h, v);
            c.DrawStringFitted(title, available, false);
        }
    }
    c.SetFont(textFont);

    c.DrawSunkenFrame(t, false);
    c.SetForeColor(FW_Black);
    c.FrameRect(Inset(t, 1));
    c.DrawRaisedFrame(Inset(t, 2), &strip);

    c.SetForeColor(savedFore);
    c.SetBackColor(savedBack);
    c.SetPenMode(savedXor ? 1 : 0);
    c.SetClipRect(&savedClip);
    c.SetFont(savedFont);
}

void FWAppWindow::Draw(const FWEvent&, FWDrawContext& c) {
    if (eraseContent) {
        FWRect content;
        GetContentRect(content);
        c.EraseRect(&content);
    }
    viewMngr.Draw(c);
    DrawGrowBox(c);
    if (sunkenContentFrame) {
        FrameModeScope frameMode(*this);
        FWRect content;
        GetContentRect(content);
        content.Offset(borderWidth, titleHeight);
        c.DrawSunkenFrame(Inset(content, -2), true);
    }
}

void FWAppWindow::DrawBevelBorder(FWDrawContext& c) {
    FrameModeScope frameMode(*this);
    const FWRect q = FWWindow::GetClientRect();
    c.SetForeColor(FW_Black);
    c.FrameRect(q);
    c.FrameRect(Inset(q, 6));
    static const uint8_t kBottomRight[5][3] = {{90, 82, 66}, {127, 119, 99}, {165, 156, 132}, {193, 185, 169}, {222, 214, 206}};
    static const uint8_t kTopLeft[5][3] = {{222, 214, 206}, {193, 185, 169}, {165, 156, 132}, {115, 111, 99}, {99, 99, 99}};
    for (int16_t i = 0; i < 5; ++i) {
        const FWRect r = Inset(q, int16_t(i + 1));
        c.SetForeColor(kTopLeft[i][0], kTopLeft[i][1], kTopLeft[i][2]);
        c.MoveTo(r.left, r.bottom - 1);
        c.LineTo(r.left, r.top);
        c.LineTo(r.right - 1, r.top);
        c.SetForeColor(kBottomRight[i][0], kBottomRight[i][1], kBottomRight[i][2]);
        c.MoveTo(r.right - 1, r.top + 1);
        c.LineTo(r.right - 1, r.bottom - 1);
        c.LineTo(r.left + 1, r.bottom - 1);
    }
}

// ---- icons -------------------------------------------------------------------------------------------

void FWAppWindow::CreateStandardIcons() {
    if (GetKind() == kFWModalDialogKind || GetKind() == kFWPopupWindowKind) return;
    const bool palette = GetKind() == kFWPaletteKind;
    const uint32_t argb = FW_FourCC("argb");
    auto icon = [&](int32_t id) { return DiskImage::Acquire(id, argb); };
    AddIcon(icon(palette ? 66 : 60), icon(palette ? 67 : 61), kFWCloseIcon, 0, false);
    AddIcon(icon(palette ? 70 : 64), icon(palette ? 71 : 65), kFWZoomIcon, 0, true);
    AddIcon(icon(palette ? 68 : 62), icon(palette ? 69 : 63), kFWOwnerIcon, 3, false);
    SetIconVisible(kFWCloseIcon, closable);
    SetIconVisible(kFWZoomIcon, zoomable);
    SetIconVisible(kFWOwnerIcon, ownerObject != nullptr);
}

void FWAppWindow::AddIcon(DiskImage* normal, DiskImage* pressed, int32_t id, int16_t gap, bool rightAligned) {
    if (iconCount >= kFWMaxTitleIcons) {
        // No slot is left: the images are given back rather than kept by nobody.
        DiskImage::Release(normal);
        DiskImage::Release(pressed);
        return;
    }
    icons[iconCount++] = FWTitleIcon{normal, pressed, gap, true, rightAligned, id};
}

bool FWAppWindow::HasIcon(int32_t id) const {
    for (int32_t i = 0; i < iconCount; ++i)
        if (icons[i].id == id) return true;
    return false;
}

void FWAppWindow::SetIconVisible(int32_t id, bool visible) {
    for (int32_t i = 0; i < iconCount; ++i)
        if (icons[i].id == id) {
            icons[i].visible = visible;
            return;
        }
}

FWRect FWAppWindow::GetIconRect(int32_t index) {
    const FWRect q = FWWindow::GetClientRect();
    int32_t left = 9, right = q.right - (GetKind() == kFWPaletteKind ? 20 : 24);
    for (int32_t i = 0; i < iconCount && i <= index; ++i) {
        const FWTitleIcon& icon = icons[i];
        const FWRect b = icon.normal ? icon.normal->bounds : FWRect();
        FWRect r(0, 0, b.Width(), b.Height());
        if (icon.rightAligned) {
            r.Offset(int16_t(right), 7);
            right -= b.Width() + icon.gap + 3;
        } else {
            r.Offset(int16_t(left), 7);
            left += b.Width() + icon.gap + 3;
        }
        if (i == index) return r;
    }
    return FWRect();
}

void FWAppWindow::DrawIcons(FWDrawContext& c) {
    FrameModeScope frameMode(*this);
    for (int32_t i = 0; i < iconCount; ++i)
        if (icons[i].visible && icons[i].normal) c.DrawImage(icons[i].normal, GetIconRect(i));
}

int32_t FWAppWindow::GetTitleTextRect(FWRect& rect) {
    const FWRect q = FWWindow::GetClientRect();
    rect = FWRect(int16_t(q.left + 3), int16_t(q.top + 3), int16_t(q.right - 3), int16_t(q.top + 22));
    bool anyRight = false;
    for (int32_t i = 0; i < iconCount; ++i) {
        if (!icons[i].visible || !icons[i].normal) continue;
        const FWRect r = GetIconRect(i);
        if (icons[i].rightAligned) {
            rect.right = r.left;
            anyRight = true;
        } else {
            rect.left = r.right;
        }
    }
    rect.left = int16_t(rect.left + 6);
    rect.right = int16_t(rect.right - (anyRight ? 6 : 4));
    rect.top = int16_t(rect.top + 4);
    rect.bottom = int16_t(rect.bottom - 4);
    return rect.right - rect.left;
}

int32_t FWAppWindow::HitTestIcons(FWPoint framePoint) {
    int32_t h = 0, v = 0;
    GetPosition(h, v);
    const FWPoint p(int16_t(framePoint.h - h), int16_t(framePoint.v - v));
    for (int32_t i = 0; i < iconCount; ++i)
        if (icons[i].visible && icons[i].normal && GetIconRect(i).Contains(p)) return icons[i].id;
    return 0;
}

bool FWAppWindow::TrackIcon(int32_t id, FWPoint) {
    FrameModeScope frameMode(*this);
    int32_t index = -1;
    for (int32_t i = 0; i < iconCount && index < 0; ++i)
        if (icons[i].id == id) index = i;
    if (index < 0 || !icons[index].normal) return false;
    const FWRect r = GetIconRect(index);
    DiskImage* normal = icons[index].normal;
    DiskImage* pressed = icons[index].pressed ? icons[index].pressed : normal;
    int32_t h = 0, v = 0;
    GetPosition(h, v);
    // The pressed image shows while the mouse is inside the icon, the normal one when it leaves.
    bool inside = true;
    {
        FWDrawContext c(this);
        c.DrawImage(pressed, r);
    }
    while (FW_IsButtonDown()) {
        FWPoint mouse;
        FW_GetMouse(mouse);
        const bool now = r.Contains(FWPoint(int16_t(mouse.h - h), int16_t(mouse.v - v)));
        if (now != inside) {
            inside = now;
            FWDrawContext c(this);
            c.DrawImage(inside ? pressed : normal, r);
        }
        FW_Delay(1);
    }
    FWDrawContext c(this);
    c.DrawImage(normal, r);
    return inside;
}

// ---- grow box ----------------------------------------------------------------------------------------

FWRect FWAppWindow::GetGrowBoxRect() {
    if (growBoxWidth <= 0 || growBoxHeight <= 0) return FWRect();
    FWRect content;
    GetContentRect(content);
    FWRect r(int16_t(content.right - growBoxWidth), int16_t(content.bottom - growBoxHeight), content.right, content.bottom);
    if (sunkenContentFrame) r.Offset(1, 1);
    return r;
}

void FWAppWindow::DrawGrowBox(FWDrawContext& c) {
    const FWRect r = GetGrowBoxRect();
    if (r.IsEmpty()) return;
    c.SetForeColor(FW_Black);
    c.FrameRect(r);
    const bool large = r.Width() >= 7 && r.Height() >= 7;
    if (large) {
        c.SetForeColor(204, 204, 204);
        c.PlotPixel(r.left + 1, r.bottom - 2);
        c.PlotPixel(r.right - 2, r.top + 1);
        c.SetForeColor(FW_White);
        c.MoveTo(r.left + 1, r.bottom - 3);
        c.LineTo(r.left + 1, r.top + 1);
        c.LineTo(r.right - 3, r.top + 1);
        c.SetForeColor(153, 153, 153);
        c.MoveTo(r.left + 2, r.bottom - 2);
        c.LineTo(r.right - 2, r.bottom - 2);
        c.LineTo(r.right - 2, r.top + 2);
    }
    if (growBoxPicture) c.FillWithTiles(growBoxPicture, 0, 0, Inset(r, large ? 2 : 1));
}

void FWAppWindow::SetGrowBox(int32_t width, int32_t height) {
    const int32_t oldWidth = growBoxWidth, oldHeight = growBoxHeight;
    if (width < 4 || height < 4) {
        if (oldWidth == 0 && oldHeight == 0) return;
        growBoxWidth = growBoxHeight = 0;
    } else {
        if (width == oldWidth && height == oldHeight) return;
        growBoxWidth = width;
        growBoxHeight = height;
    }
    const int32_t w = std::max(oldWidth, growBoxWidth), h = std::max(oldHeight, growBoxHeight);
    if (w <= 0 || h <= 0 || !GetNativeHandle()) return;
    FWRect content;
    GetContentRect(content);
    const FWRect area(int16_t(content.right - w), int16_t(content.bottom - h), content.right, content.bottom);
    FWDrawContext c(this);
    c.EraseRect(&area);
    FWWindow::InvalidateRect(&area);
}

void FWAppWindow::RedrawGrowBox() {
    const FWRect r = GetGrowBoxRect();
    if (r.IsEmpty() || !GetNativeHandle()) return;
    FWDrawContext c(this);
    c.EraseRect(&r);
    FWWindow::InvalidateRect(&r);
}

// ---- tracking helpers --------------------------------------------------------------------------------

namespace {

// The rectangle shown on the frame window while a window is dragged or resized: an inverted outline
// drawn and removed with the same operation.
class FrameOutline {
public:
    explicit FrameOutline(const FWRect& r) : frame(FW_GetFrameWindow()), shown(r) { Toggle(); }
    ~FrameOutline() { Toggle(); }
    FrameOutline(const FrameOutline&) = delete;
    FrameOutline& operator=(const FrameOutline&) = delete;
    void MoveTo(const FWRect& r) {
        if (r == shown) return;
        Toggle();
        shown = r;
        Toggle();
    }

private:
    void Toggle() {
        if (!frame) return;
        HDC dc = GetDC(frame);
        if (!dc) return;
        RECT r{shown.left, shown.top, shown.right, shown.bottom};
        DrawFocusRect(dc, &r);
        ReleaseDC(frame, dc);
    }
    HWND frame;
    FWRect shown;
};

class TrackingFlag {
public:
    TrackingFlag() : was(gTrackingFrame) { gTrackingFrame = true; }
    ~TrackingFlag() { gTrackingFrame = was; }
    TrackingFlag(const TrackingFlag&) = delete;
    TrackingFlag& operator=(const TrackingFlag&) = delete;

private:
    bool was;
};

bool WithinFour(const FWRect& a, const FWRect& b) {
    return std::abs(a.left - b.left) <= 4 && std::abs(a.top - b.top) <= 4 && std::abs(a.right - b.right) <= 4 &&
           std::abs(a.bottom - b.bottom) <= 4;
}

}  // namespace

FWRect FWAppWindow::GetFrameRect() {
    FWRect r = FWWindow::GetClientRect();
    int32_t h = 0, v = 0;
    GetPosition(h, v);
    r.Offset(int16_t(h), int16_t(v));
    return r;
}

bool FWAppWindow::WaitWhileMouseStill(FWPoint point, int32_t ticks) {
    if (ticks <= 0) return true;
    const int32_t end = FW_TickCount() + ticks;
    while (FW_TickCount() < end) {
        FWPoint mouse;
        FW_GetMouse(mouse);
        if (!(mouse == point)) return false;
        FW_Delay(1);
    }
    return true;
}

bool FWAppWindow::WaitForDrag(FWPoint point, FWPoint& where, bool checkOnce, int32_t tolerance) {
    while (FW_IsButtonDown()) {
        FWPoint mouse;
        FW_GetMouse(mouse);
        if (std::abs(mouse.h - point.h) > tolerance || std::abs(mouse.v - point.v) > tolerance) {
            where = mouse;
            return true;
        }
        if (checkOnce) return true;
        FW_Delay(1);
    }
    return false;
}

// ---- drag ----------------------------------------------------------------------------------------------

void FWAppWindow::DragWindow(const FWEvent& event) {
    FWRect start = GetFrameRect();
    start.Grow(1);
    const FWPoint from = event.framePoint;
    FWRect r = start;
    if (FW_IsButtonDown()) {
        TrackingFlag tracking;
        MoveRectOnScreen(r, from);
        if (r.IsEmpty()) r = start;
        FrameOutline outline(r);
        FWPoint last = from;
        while (FW_IsButtonDown()) {
            FWPoint mouse;
            FW_GetMouse(mouse);
            if (std::abs(mouse.h - last.h) <= 1 && std::abs(mouse.v - last.v) <= 1) {
                FW_Delay(1);
                continue;
            }
            FWRect moved = start;
            moved.Offset(int16_t(mouse.h - from.h), int16_t(mouse.v - from.v));
            MoveRectOnScreen(moved, mouse);
            if (!moved.IsEmpty()) r = moved;
            outline.MoveTo(r);
            last = mouse;
        }
    }
    if (!(r == start)) {
        MoveTo(r.left + 1, r.top + 1);
        RememberUnzoomedRect();
    }
}

// ---- resize --------------------------------------------------------------------------------------------

bool FWAppWindow::TrackResize(const FWEvent& event) {
    FWAppWindow* active = FW_GetEventDispatcher()->GetActiveWindow();
    if (active && active != this && active->GetKind() == kFWModalDialogKind) return false;
    FWRect f = GetFrameRect();
    f.Grow(1);
    const FWPoint p = event.framePoint;
    Select();

    enum Edge { kNone, kLow, kHigh };
    Edge horizontal = kNone, vertical = kNone;
    const int32_t border = borderWidth;
    if (growBoxWidth > 0 && f.right - growBoxWidth - border <= p.h && p.h <= f.right &&
        f.bottom - growBoxHeight - border <= p.v && p.v <= f.bottom) {
        horizontal = vertical = kHigh;
    } else {
        auto pick = [](int32_t x, int32_t low, int32_t high, int32_t near, int32_t far) {
            if (std::abs(x - low) <= near) return kLow;
            if (std::abs(x - high) < far) return kHigh;
            return kNone;
        };
        horizontal = pick(p.h, f.left, f.right, 4, 5);
        vertical = pick(p.v, f.top, f.bottom, 4, 5);
        if (horizontal != kNone && vertical == kNone) vertical = pick(p.v, f.top, f.bottom, 12, 13);
        else if (vertical != kNone && horizontal == kNone) horizontal = pick(p.h, f.left, f.right, 12, 13);
    }
    auto edgeBit = [](Edge e, int32_t low, int32_t high) { return e == kLow ? low : high; };
    if (horizontal != kNone && vertical != kNone) {
        const int32_t corner = vertical == kLow ? (horizontal == kLow ? 0x10 : 0x20) : (horizontal == kLow ? 0x40 : 0x80);
        if (!(resizeEdges & corner)) {
            if (resizeEdges & edgeBit(horizontal, 0x01, 0x04)) vertical = kNone;
            else if (resizeEdges & edgeBit(vertical, 0x02, 0x08)) horizontal = kNone;
            else horizontal = vertical = kNone;
        }
    } else if (horizontal != kNone) {
        if (!(resizeEdges & edgeBit(horizontal, 0x01, 0x04))) horizontal = kNone;
    } else if (vertical != kNone) {
        if (!(resizeEdges & edgeBit(vertical, 0x02, 0x08))) vertical = kNone;
    }
    if (horizontal == kNone && vertical == kNone) return false;

    FWRect r = f;
    {
        TrackingFlag tracking;
        FrameOutline outline(f);
        FWPoint last = p;
        while (FW_IsButtonDown()) {
            FWPoint mouse;
            FW_GetMouse(mouse);
            if (mouse == last) {
                FW_Delay(1);
                continue;
            }
            last = mouse;
            const int32_t dh = mouse.h - p.h, dv = mouse.v - p.v;
            int32_t left = f.left, top = f.top, right = f.right, bottom = f.bottom;
            if (horizontal == kLow) left += dh;
            if (horizontal == kHigh) right += dh;
            if (vertical == kLow) top += dv;
            if (vertical == kHigh) bottom += dv;
            int32_t width = std::clamp<int32_t>(right - left, sizeLimits.left, sizeLimits.right);
            int32_t height = std::clamp<int32_t>(bottom - top, sizeLimits.top, sizeLimits.bottom);
            // The moving edge goes to the limit; the other one stays.
            if (horizontal == kLow) left = right - width;
            if (vertical == kLow) top = bottom - height;
            FWPoint size{int16_t(width), int16_t(height)};
            AdjustResize(size, horizontal == kNone, vertical == kNone);
            if (horizontal == kLow) left = right - size.h;
            if (vertical == kLow) top = bottom - size.v;
            FWRect candidate(int16_t(left), int16_t(top), int16_t(left + size.h), int16_t(top + size.v));
            ClipRectToScreen(candidate, mouse);
            if (candidate.IsEmpty()) candidate = f;
            if (!(candidate == r)) {
                r = candidate;
                outline.MoveTo(r);
            }
        }
    }
    if (r == f) return false;
    r.Grow(-1);
    const FWRect before = GetFrameRect();
    const bool moved = r.left != before.left || r.top != before.top;
    const bool wasShown = IsShown();
    if (moved) {
        Hide();
        MoveTo(r.left, r.top);
    }
    SetSizeAndRemember(r.Width(), r.Height());
    if (moved && wasShown) Show();
    else FWWindow::InvalidateRect(nullptr);
    if (FWView* root = viewMngr.GetViewTree()) {
        FWRect content;
        GetContentRect(content);
        root->SetBounds(content);
    }
    Resized();
    return true;
}

// ---- zoom and screen rules -------------------------------------------------------------------------------

FWRect FWAppWindow::ZoomedRect(const FWRect& current) {
    FWRect zoomed = current;
    if (FWApp* app = FW_FindApp()) app->GetWindowLimitRect(zoomed);
    return zoomed;
}

void FWAppWindow::RememberUnzoomedRect() {
    const FWRect current = GetFrameRect();
    if (!WithinFour(current, ZoomedRect(current))) unzoomedRect = current;
}

void FWAppWindow::SetSizeAndRemember(int16_t width, int16_t height) {
    SetSize(width, height);
    RememberUnzoomedRect();
}

void FWAppWindow::Zoom() {
    if (!resizable) return;
    const FWRect current = GetFrameRect();
    const FWRect zoomed = ZoomedRect(current);
    const FWRect target = WithinFour(current, zoomed) ? unzoomedRect : zoomed;
    MoveTo(target.left, target.top);
    SetSize(target.Width(), target.Height());
    FWWindow::InvalidateRect(nullptr);
    FWRect content;
    GetContentRect(content);
    if (FWView* root = viewMngr.GetViewTree()) root->SetBounds(content);
    {
        FWDrawContext c(this);
        c.EraseRect(&content);
    }
    Resized();
}

namespace {

// Step 1 of the screen rules: the top may not rise above the main screen when the point is on it.
bool TopAboveMainScreen(const FWRect& rect, FWPoint point, int16_t& limit) {
    FWScreenDevice* main = FWU_GetMainDevice();
    if (!main) return false;
    const FWRect& first = main->first;
    const bool onMain = first.left <= point.h && point.h < first.right && first.top <= point.v && point.v < first.bottom;
    limit = int16_t(main->bounds.top - 1);
    return onMain && rect.top < limit;
}

// Step 2: at least 10 pixels of the title strip, both ways, on one screen.
bool TitleStripVisible(const FWRect& rect) {
    const FWRect strip(rect.left, rect.top, rect.right, int16_t(rect.top + kFWDefaultTitleHeight));
    int32_t widest = 0, highest = 0;
    for (FWScreenDevice* d = FW_GetScreenDevices(); d; d = d->next) {
        FWRect overlap;
        if (!strip.Intersect(d->first, &overlap)) continue;
        widest = std::max<int32_t>(widest, overlap.Width());
        highest = std::max<int32_t>(highest, overlap.Height());
    }
    return widest >= 10 && highest >= 10;
}

}  // namespace

void FWAppWindow::MoveRectOnScreen(FWRect& rect, FWPoint point) {
    int16_t limit = 0;
    if (TopAboveMainScreen(rect, point, limit)) rect.Offset(0, int16_t(limit - rect.top));
    if (!TitleStripVisible(rect)) rect = FWRect();
}

void FWAppWindow::ClipRectToScreen(FWRect& rect, FWPoint point) {
    int16_t limit = 0;
    if (TopAboveMainScreen(rect, point, limit)) rect.top = limit;
    if (!TitleStripVisible(rect)) rect = FWRect();
}
