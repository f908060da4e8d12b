// The projection button's face, axis corner and letters.
#include "animator/layout/ProjectionButton.h"

#include "framework/app/FWAppWindow.h"
#include "framework/app/FWColor.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWEvent.h"
#include "framework/app/FWViewMngr.h"

FWProjectionButton::FWProjectionButton(FWViewWindow* window, const FWRect& bounds, int32_t f) : flags(f) {
    SetWindow(window);
    SetBounds(bounds);
}

bool FWProjectionButton::MouseDown(const FWEvent& event) {
    FWEventHandler* owner = GetEventHook() ? GetEventHook() : GetNextHandler();
    if (owner) owner->HandleControlHitEvent(this, &event);
    return true;
}

void FWProjectionButton::SetProjection(int32_t f, FWDrawContext* context) {
    flags = f;
    if (context) Draw(*context);
}

namespace {
void Line(FWDrawContext& c, int32_t h0, int32_t v0, int32_t h1, int32_t v1) {
    c.MoveTo(h0, v0);
    c.LineTo(h1, v1);
}
void Standard(FWDrawContext& c, int32_t index) {
    const FWColor32 colour = FW_GetStandardColor(index);
    c.SetForeColor(colour.red, colour.green, colour.blue);
}

// 5 by 5 line glyphs from their top-left point; axis 0 X, 1 Y, 2 Z.
void Letter(FWDrawContext& c, int32_t axis, int32_t x, int32_t y) {
    switch (axis) {
    case 0:
        Line(c, x, y, x + 4, y + 4);
        Line(c, x + 4, y, x, y + 4);
        break;
    case 1:
        Line(c, x, y, x + 2, y + 2);
        Line(c, x + 4, y, x + 2, y + 2);
        Line(c, x + 2, y + 2, x + 2, y + 4);
        break;
    case 2:
        c.MoveTo(x, y);
        c.LineTo(x + 4, y);
        c.LineTo(x, y + 4);
        c.LineTo(x + 4, y + 4);
        break;
    default: break;
    }
}

// The first set bit of three starting at `first`; -1 for none.
int32_t AxisOf(int32_t flags, int32_t first) {
    for (int32_t i = 0; i < 3; ++i)
        if (flags & (1 << (first + i))) return i;
    return -1;
}
}  // namespace

void FWProjectionButton::Draw(FWDrawContext& c) {
    const FWRect b = GetBounds();
    const FWColor32 grey = FW_GetStandardColor(0);
    c.SetForeColor(0, 0, 0);
    c.SetBackColor(grey.red, grey.green, grey.blue);
    Standard(c, 0);
    c.PaintRect(&b);
    if (framed) {
        c.SetForeColor(0, 0, 0);
        c.FrameRect(b);
    } else {
        Standard(c, 1);
        Line(c, b.left, b.bottom - 1, b.left, b.top);
        Line(c, b.left, b.top, b.right - 1, b.top);
        Standard(c, 2);
        Line(c, b.left, b.bottom - 1, b.right - 1, b.bottom - 1);
        Line(c, b.right - 1, b.bottom - 1, b.right - 1, b.top);
    }
    FWRect inner = b;
    inner.Grow(-1);
    c.SetForeColor(0, 0, 0);
    if (flags & 0x800) return;
    if (flags & 0x200) {
        const uint8_t bars[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        for (int32_t i = 0; i < 3; ++i) {
            const FWRect bar(int16_t(inner.left + 2 + 3 * i), int16_t(inner.top + 2), int16_t(inner.left + 5 + 3 * i),
                             int16_t(inner.top + 12));
            c.SetForeColor(bars[i][0], bars[i][1], bars[i][2]);
            c.PaintRect(&bar);
        }
        return;
    }
    if (flags & 0x400) {
        const FWRect block(int16_t(inner.left + 2), int16_t(inner.top + 2), int16_t(inner.left + 11),
                           int16_t(inner.top + 12));
        c.PaintRect(&block);
        return;
    }
    const int32_t horizontal = AxisOf(flags, 0), vertical = AxisOf(flags, 3);
    const bool hReversed = horizontal >= 0 && (flags & (0x1000 << horizontal));
    const bool vReversed = vertical >= 0 && (flags & (0x1000 << vertical));
    // Letter offsets from I's top-left, the corner point and its two arms, by case.
    struct Arrangement {
        int32_t hh, hv, vh, vv;
        bool right, bottom;   // the corner point's side
        int32_t armH, armV;
    };
    const Arrangement a = vReversed && !hReversed ? Arrangement{7, 1, 1, 7, false, false, 3, 4}
                          : vReversed && hReversed ? Arrangement{1, 1, 7, 7, true, false, -3, 4}
                          : !hReversed             ? Arrangement{7, 7, 1, 1, false, true, 3, -4}
                                                   : Arrangement{1, 7, 7, 1, true, true, -3, -4};
    const int32_t ch = a.right ? inner.right - 3 : inner.left + 2;
    const int32_t cv = a.bottom ? inner.bottom - 3 : inner.top + 2;
    Line(c, ch, cv, ch + a.armH, cv);
    Line(c, ch, cv, ch, cv + a.armV);
    if (horizontal >= 0) Letter(c, horizontal, inner.left + a.hh, inner.top + a.hv);
    if (vertical >= 0) Letter(c, vertical, inner.left + a.vh, inner.top + a.vv);
}

FWProjectionButton* AppCtl_PlaceProjectionButton(FWAppWindow* window, int32_t placeholderId, int32_t newId, bool framed) {
    if (!window) return nullptr;
    FWView* placeholder = window->ViewMngr().FindView(placeholderId);
    if (!placeholder) return nullptr;
    auto* button = new FWProjectionButton(placeholder->GetWindow(), placeholder->GetBounds());
    placeholder->AddLastChild(button);
    button->SetID(newId);
    button->SetFramed(framed);
    return button;
}

void AppCtl_SetProjection(FWAppWindow* window, int32_t viewId, int32_t flags, FWDrawContext* context) {
    if (!window) return;
    if (auto* button = dynamic_cast<FWProjectionButton*>(window->ViewMngr().FindView(viewId)))
        button->SetProjection(flags, context);
}
