// The mixer picker and its colour field.
#include "framework/controls/MixerPicker.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWPlatform.h"
#include "framework/controls/ColorSlice.h"

ColorMixer::ColorMixer(FWViewWindow* window, MixerPicker* owner) : picker(owner) { SetWindow(window); }

ColorMixer::~ColorMixer() { delete slice; }

void ColorMixer::SetBounds(const FWRect& rect) {
    FWView::SetBounds(rect);
    delete slice;
    FWRect inner = rect;
    inner.Grow(-1);
    slice = new ColorSlice(inner, &painter);
    slice->Render();
}

void ColorMixer::Draw(FWDrawContext& context) {
    context.DrawSunkenFrame(GetBounds(), true);
    FWRect field = GetBounds();
    field.Grow(-2);
    if (slice) context.DrawImage(slice, field, 1);
}

FWColor32 ColorMixer::ColourUnder(FWPoint point, const FWRect& field) {
    FWColor32 colour;
    if (slice) slice->ColorAt(int16_t(point.h - field.left), int16_t(point.v - field.top), &colour);
    return colour;
}

bool ColorMixer::MouseDown(const FWEvent& event) {
    FWRect field = GetBoundsInWindow();
    field.Grow(-2);
    const FWPoint p = event.localPoint;
    if (!field.Contains(p)) return true;
    FWColor32 last = ColourUnder(p, field);
    int32_t code = kPickerTrackStart;
    picker->PickColor(last, &code);
    auto* window = dynamic_cast<FWAppWindow*>(GetWindow());
    FWPoint previous = p;
    while (window && FW_IsButtonDown()) {
        FWPoint mouse;
        window->GetMouse(mouse);
        mouse.h = mouse.h < field.left ? field.left : (mouse.h > field.right - 1 ? int16_t(field.right - 1) : mouse.h);
        mouse.v = mouse.v < field.top ? field.top : (mouse.v > field.bottom - 1 ? int16_t(field.bottom - 1) : mouse.v);
        if (mouse == previous) continue;
        last = ColourUnder(mouse, field);
        code = kPickerTrackChange;
        picker->PickColor(last, &code);
        previous = mouse;
    }
    code = kPickerTrackEnd;
    picker->PickColor(last, &code);
    return true;
}

MixerPicker::MixerPicker(FWColorPickerManager* owner) : FWColorPicker(owner) {
    id = kId;
    LoadIcon(kIconId, FW_FourCC("PICT"));
}

void MixerPicker::SetColor(const ColorARGB& newColour) { colour = newColour; }

void MixerPicker::GetSize(int16_t* width, int16_t* height) {
    *width = 130;
    *height = 90;
}

void MixerPicker::GetName(FWStr<31>& name) { name = "Mixer"; }

void MixerPicker::BuildViews(int16_t h, int16_t v) {
    mixer = new ColorMixer(GetWindow(), this);
    mixer->SetBounds(FWRect(h, v, int16_t(h + 130), int16_t(v + 90)));
    AddView(mixer);
}

void MixerPicker::PickColor(FWColor32 picked, int32_t* code) {
    colour.red = float(picked.red / 255.0);
    colour.green = float(picked.green / 255.0);
    colour.blue = float(picked.blue / 255.0);
    NotifyChange(colour, code);
}
