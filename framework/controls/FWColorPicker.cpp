// The colour picker base: installing and removing its controls, moving them, the icon and its
// darkened copy, and the conversions between the float and the 32-bit colour.
#include "framework/controls/FWColorPicker.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWView.h"
#include "framework/app/ImageBuffer.h"
#include "framework/controls/FWColorPickerManager.h"

#include <cmath>
#include <cstring>

namespace {

uint8_t ChannelByte(float c) {
    if (!(c > 0.0f)) return 0;  // NaN too
    if (c >= 1.0f) return 255;
    return uint8_t(std::trunc(double(c) * 255.0));
}

// Tints every colour channel halfway toward black: c + (0 - c) x 50 / 100, the division truncating
// toward zero (so odd values round up). Alpha is kept.
void FadeHalfTowardBlack(ImageBuffer& image) {
    if (!image.pixels || image.depth != 32) return;
    for (int32_t row = 0; row < image.Height(); ++row) {
        for (int32_t column = 0; column < image.Width(); ++column) {
            uint8_t* p = image.PixelAt(row, column);
            for (int i = 0; i < 3; ++i) p[i] = uint8_t(p[i] + (0 - int(p[i])) * 50 / 100);
        }
    }
}

}  // namespace

FWColor32 FW_ColorARGBToColor32(const ColorARGB& colour) {
    FWColor32 c;
    c.alpha = ChannelByte(colour.alpha);
    c.red = ChannelByte(colour.red);
    c.green = ChannelByte(colour.green);
    c.blue = ChannelByte(colour.blue);
    return c;
}

ColorARGB FW_Color32ToColorARGB(FWColor32 colour) {
    ColorARGB c;
    c.Set(float(colour.alpha / 255.0), float(colour.red / 255.0), float(colour.green / 255.0),
          float(colour.blue / 255.0));
    return c;
}

void FW_OffsetView(FWView* view, int16_t dh, int16_t dv) {
    FWViewWindow* viewWindow = view->GetWindow();
    auto* window = dynamic_cast<FWAppWindow*>(viewWindow);
    const FWColor32 background = FW_GetStandardColor(0);
    FWRect bounds = view->GetBounds();
    if (window) {
        FWDrawContext context(window);
        FWRect old = view->GetBoundsInWindow();
        context.EraseRectWithColor(&old, background);
    }
    bounds.Offset(dh, dv);
    view->SetBounds(bounds);
    if (window) {
        FWDrawContext context(window);
        FWRect now = view->GetBoundsInWindow();
        context.EraseRectWithColor(&now, background);
    }
}

FWColorPicker::FWColorPicker(FWColorPickerManager* owner) : manager(owner) {}

FWColorPicker::~FWColorPicker() {
    if (icon) DiskImage::Release(icon);
    delete iconImage;
}

void FWColorPicker::SetColor(const ColorARGB&) {}

void FWColorPicker::UpdateColor(const ColorARGB& colour) { SetColor(colour); }

void FWColorPicker::Install(FWAppWindow* host, int16_t h, int16_t v) {
    window = host;
    originH = h;
    originV = v;
    BuildViews(h, v);
}

void FWColorPicker::Uninstall(FWAppWindow*) {
    for (FWView* view : views) {
        view->Unlink();
        delete view;
    }
    views.clear();
    ForgetControls();
    if (FWEventDispatcher* dispatcher = FW_FindEventDispatcher()) dispatcher->ForgetViews();
}

void FWColorPicker::MoveBy(int16_t dh, int16_t dv) {
    if (dh == 0 && dv == 0) return;
    originH = int16_t(originH + dh);
    originV = int16_t(originV + dv);
    for (FWView* view : views) FW_OffsetView(view, dh, dv);
}

void FWColorPicker::MoveTo(int16_t h, int16_t v) { MoveBy(int16_t(h - originH), int16_t(v - originV)); }

void FWColorPicker::GetSize(int16_t* width, int16_t* height) {
    *width = 120;
    *height = 80;
}

DiskImage* FWColorPicker::GetIcon() { return icon; }

ImageBuffer* FWColorPicker::GetIconImage() { return iconImage; }

void FWColorPicker::GetName(FWStr<31>& name) { name = ""; }

bool FWColorPicker::IsInstalled() { return !views.empty(); }

void FWColorPicker::BuildViews(int16_t, int16_t) {}

void FWColorPicker::NotifyChange(const ColorARGB& colour, int32_t* code) {
    if (manager) manager->ReportChange(this, colour, code);
}

void FWColorPicker::LoadIcon(int32_t resourceId, uint32_t resourceType) {
    icon = DiskImage::Acquire(resourceId, resourceType);
    if (!icon) return;
    iconImage = new ImageBuffer(icon->bounds, 32, 1);
    FWDrawContext context(iconImage);
    context.DrawImage(icon, icon->bounds, 0);
    iconImage->CopyMaskFrom(*icon);
    FadeHalfTowardBlack(*iconImage);
}

void FWColorPicker::AddView(FWView* view) {
    window->GetRootView()->AddLastChild(view);
    views.push_back(view);
    view->SetNextHandler(this);
}
