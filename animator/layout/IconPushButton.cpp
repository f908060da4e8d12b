// The icon push button.
#include "animator/layout/IconPushButton.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWEvent.h"
#include "framework/app/FWViewMngr.h"
#include "util/ResourceData.h"

FWIconPushButton::FWIconPushButton(FWViewWindow* window, const FWRect& bounds, int32_t on, int32_t off, bool f)
    : onId(on), offId(off), framed(f) {
    SetWindow(window);
    SetBounds(bounds);
    onIcon = DiskImage::Acquire(on, FourCC("cicn"));
    offIcon = DiskImage::Acquire(off, FourCC("cicn"));
}

FWIconPushButton::~FWIconPushButton() {
    if (onIcon) DiskImage::Release(onIcon);
    if (offIcon) DiskImage::Release(offIcon);
}

void FWIconPushButton::Report(const FWEvent& event) {
    FWEventHandler* owner = GetEventHook() ? GetEventHook() : GetNextHandler();
    if (owner) owner->HandleControlHitEvent(this, &event);
}

bool FWIconPushButton::MouseDown(const FWEvent& event) {
    Report(event);
    return true;
}

bool FWIconPushButton::ContextMouseDown(const FWEvent& event) {
    Report(event);
    return true;
}

void FWIconPushButton::Draw(FWDrawContext& c) {
    if (!IsVisible()) return;
    // The previous colours come back at the end; the bounds are erased with the previous background.
    const FWColor fore = c.SetForeColor(0, 0, 0);
    const FWColor back = c.SetBackColor(255, 255, 255);
    const FWRect b = GetBounds();
    c.FillRectWithColor(&b, back);
    DiskImage* icon = state == 1 ? onIcon : offIcon;
    if (framed) {
        FWRect inner = b;
        inner.Grow(-1);
        if (icon) c.DrawImage(icon, inner);
        c.FrameRect(b);
    } else if (icon) {
        c.DrawImage(icon, b);
    }
    c.SetForeColor(fore);
    c.SetBackColor(back);
}

void FWIconPushButton::SetState(bool on, FWDrawContext* c) {
    state = on ? 1 : 0;
    if (c) Draw(*c);
}

void FWIconPushButton::Replace(DiskImage*& icon, int32_t& currentId, int32_t id) {
    if (id == currentId) return;
    if (icon) DiskImage::Release(icon);
    icon = DiskImage::Acquire(id, FourCC("cicn"));
    currentId = id;
    if (IsVisible()) Invalidate();
}

void FWIconPushButton::SetOnIcon(int32_t id) { Replace(onIcon, onId, id); }
void FWIconPushButton::SetOffIcon(int32_t id) { Replace(offIcon, offId, id); }

FWIconPushButton* AppCtl_PlaceIconPushButton(FWAppWindow* window, int32_t placeholderId, int32_t newId, int32_t on,
                                             int32_t off, bool framed) {
    if (!window) return nullptr;
    FWView* placeholder = window->ViewMngr().FindView(placeholderId);
    if (!placeholder) return nullptr;
    auto* button = new FWIconPushButton(placeholder->GetWindow(), placeholder->GetBounds(), on, off, framed);
    placeholder->AddLastChild(button);
    button->SetID(newId);
    return button;
}

void AppCtl_SetIconPushButton(FWAppWindow* window, int32_t viewId, bool on, FWDrawContext* context) {
    if (!window) return;
    if (auto* button = dynamic_cast<FWIconPushButton*>(window->ViewMngr().FindView(viewId))) button->SetState(on, context);
}
