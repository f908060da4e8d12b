// The before/after picker and its two colour squares.
#include "framework/controls/BeforeAfterPicker.h"

#include "framework/app/FWAppWindow.h"
#include "framework/app/FWDrawContext.h"

BeforeAfterPicker::ColorSquare::ColorSquare(FWViewWindow* window) { SetWindow(window); }

void BeforeAfterPicker::ColorSquare::Init(const FWRect& rect, BeforeAfterPicker* owner, uint8_t squareIndex) {
    SetBounds(rect);
    picker = owner;
    index = squareIndex;
}

void BeforeAfterPicker::ColorSquare::SetColor(FWColor32 newColour, FWDrawContext& context) {
    colour = newColour;
    if (IsVisible() && IsShown()) FillColor(context);
}

void BeforeAfterPicker::ColorSquare::FillColor(FWDrawContext& context) {
    FWRect inner = GetBounds();
    inner.Grow(-2);
    context.FillRectWithColor(&inner, colour);
}

void BeforeAfterPicker::ColorSquare::Draw(FWDrawContext& context) {
    context.DrawSunkenFrame(GetBounds(), true);
    FillColor(context);
}

bool BeforeAfterPicker::ColorSquare::MouseDown(const FWEvent&) {
    if (index != 1 || !picker) return true;
    const ColorARGB start = FW_Color32ToColorARGB(colour);
    picker->UpdateColor(start);
    int32_t code = kPickerTrackEnd;
    picker->NotifyChange(start, &code);
    return true;
}

BeforeAfterPicker::BeforeAfterPicker(FWColorPickerManager* owner) : FWColorPicker(owner) { id = kId; }

void BeforeAfterPicker::GetSize(int16_t* width, int16_t* height) {
    *width = 48;
    *height = 24;
}

void BeforeAfterPicker::BuildViews(int16_t h, int16_t v) {
    if (IsInstalled()) return;
    current = new ColorSquare(GetWindow());
    current->Init(FWRect(h, v, int16_t(h + 24), int16_t(v + 24)), this, 0);
    AddView(current);
    const int16_t r = current->GetBounds().right;
    starting = new ColorSquare(GetWindow());
    starting->Init(FWRect(r, v, int16_t(r + 24), int16_t(v + 24)), this, 1);
    AddView(starting);
}

void BeforeAfterPicker::ForgetControls() { current = starting = nullptr; }

void BeforeAfterPicker::SetColor(const ColorARGB& colour) {
    if (!IsInstalled()) return;
    FWDrawContext context(GetWindow());
    const FWColor32 c32 = FW_ColorARGBToColor32(colour);
    current->SetColor(c32, context);
    starting->SetColor(c32, context);
}

void BeforeAfterPicker::UpdateColor(const ColorARGB& colour) {
    if (!IsInstalled()) return;
    FWDrawContext context(GetWindow());
    current->SetColor(FW_ColorARGBToColor32(colour), context);
}
