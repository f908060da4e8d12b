// The multi-icon button.
#include "animator/layout/MultiIconButton.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWEvent.h"
#include "framework/app/FWViewMngr.h"
#include "util/ResourceData.h"

FWMultiIconButton::FWMultiIconButton(FWViewWindow* window, const FWRect& bounds, int32_t base, bool f)
    : iconBase(base), framed(f) {
    SetWindow(window);
    SetBounds(bounds);
}

FWMultiIconButton::FWMultiIconButton(FWViewWindow* window, const FWRect& bounds, ImageBuffer* odd, ImageBuffer* even,
                                     bool f)
    : evenImage(even), oddImage(odd), framed(f) {
    SetWindow(window);
    SetBounds(bounds);
}

FWMultiIconButton::FWMultiIconButton(FWViewWindow* window, const FWRect& bounds, ImageBuffer* odd, ImageBuffer* even,
                                     const char* text, bool f)
    : FWMultiIconButton(window, bounds, odd, even, f) {
    caption.Set(text);
}

bool FWMultiIconButton::MouseDown(const FWEvent& event) {
    FWEventHandler* owner = GetEventHook() ? GetEventHook() : GetNextHandler();
    if (owner) owner->HandleControlHitEvent(this, &event);
    return true;
}

void FWMultiIconButton::Draw(FWDrawContext& c) {
    if (!IsVisible()) return;
    const FWColor fore = c.SetForeColor(0, 0, 0);
    const FWColor back = c.SetBackColor(255, 255, 255);
    const FWRect b = GetBounds();
    c.FillRectWithColor(&b, back);
    FWRect picture = b;
    if (framed) {
        picture.Grow(-1);
        c.FrameRect(b);
    }
    if (iconBase != 0) {
        if (DiskImage* icon = DiskImage::Acquire(iconBase + value, FourCC("cicn"))) {
            c.DrawImage(icon, picture);
            DiskImage::Release(icon);
        }
    } else if (ImageBuffer* image = value % 2 ? oddImage : evenImage) {
        c.DrawImage(image, picture);
        if (!caption.IsEmpty()) c.DrawCenteredText(picture, caption, false);
    }
    c.SetForeColor(fore);
    c.SetBackColor(back);
}

void FWMultiIconButton::SetValue(int32_t v, FWDrawContext* c) {
    value = v;
    if (c) Draw(*c);
}

void FWMultiIconButton::SetIconBase(int32_t base, FWDrawContext* c) {
    iconBase = base;
    if (c) Draw(*c);
}

void AppCtl_SetMultiIconValue(FWAppWindow* window, int32_t viewId, int32_t value, FWDrawContext* context) {
    if (!window) return;
    if (auto* button = dynamic_cast<FWMultiIconButton*>(window->ViewMngr().FindView(viewId)))
        button->SetValue(value, context);
}

FWMultiIconButton* AppCtl_PlaceMultiIconButton(FWAppWindow* window, int32_t placeholderId, int32_t newId,
                                               int32_t iconBase, bool framed) {
    if (!window) return nullptr;
    FWView* placeholder = window->ViewMngr().FindView(placeholderId);
    if (!placeholder) return nullptr;
    auto* button = new FWMultiIconButton(placeholder->GetWindow(), placeholder->GetBounds(), iconBase, framed);
    placeholder->AddLastChild(button);
    button->SetID(newId);
    return button;
}

FWMultiIconButton* AppCtl_AddMultiIconButton(FWAppWindow* window, const FWRect& bounds, int32_t newId, int32_t iconBase,
                                             bool framed) {
    if (!window) return nullptr;
    auto* button = new FWMultiIconButton(window, bounds, iconBase, framed);
    button->SetID(newId);
    window->GetRootView()->AddLastChild(button);
    return button;
}
