// The colour button and the colour scrap it drags.
#include "framework/controls/ColorButton.h"

#include "framework/app/FWAppWindow.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/ImageBuffer.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ColorConversions.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/MouseTrack.h"
#include "framework/util/SerialStream.h"

namespace {
SubClassFactory<FWView, ColorButton> gColorButtonFactory("ColorButton");
FWButtonColorPicker gButtonColorPicker = nullptr;
}  // namespace

ColorButton* ColorButton::dragSource = nullptr;

// ---- the scrap -----------------------------------------------------------------------------------

ColorScrap::ColorScrap(FWColor32 colour) : bytes{colour.alpha, colour.red, colour.green, colour.blue} {}

void ColorScrap::GetData(const void*& data, int32_t& byteCount) const {
    data = bytes;
    byteCount = 4;
}

// ---- making and placing --------------------------------------------------------------------------

ColorButton::ColorButton(FWViewWindow* window, const FWRect& bounds, FWColor32 colour) {
    ColorButton::Init(window, bounds, colour);
}

ColorButton::~ColorButton() { FW_UnregisterDropTarget(this); }

void ColorButton::Init(FWViewWindow* window, const FWRect& bounds, FWColor32 c) {
    PushButton::Init(window, bounds, nullptr, 0);
    ColorButton::SetBounds(bounds);
    colour = c;
}

void ColorButton::UpdateDropArea() {
    auto* window = dynamic_cast<FWAppWindow*>(GetWindow());
    if (window && IsVisible() && IsShown()) FW_RegisterDropTarget(this, window->GetHandle(), GetBoundsInWindow());
    else FW_UnregisterDropTarget(this);
}

void ColorButton::SetBounds(const FWRect& rect) {
    FWRect r = rect;
    if (r.Width() < 10) r.right = int16_t(r.left + 15);
    if (r.Height() < 10) r.bottom = int16_t(r.top + 15);
    FWView::SetBounds(r);
    Layout();
    if (IsVisible() && IsShown()) UpdateDropArea();
}

void ColorButton::SetVisible(bool value) {
    PushButton::SetVisible(value);
    UpdateDropArea();
}

void ColorButton::VisibilityChanged() {
    PushButton::VisibilityChanged();
    UpdateDropArea();
}

void ColorButton::ResetValue() { colour = FW_GetStandardColor(0); }

FWView* ColorButton::Duplicate(FWPoint offset) {
    FWRect moved = GetBounds();
    moved.Offset(offset.h, offset.v);
    auto* copy = new ColorButton;
    copy->Init(GetWindow(), moved, colour);
    return copy;
}

// ---- the mouse -----------------------------------------------------------------------------------

bool ColorButton::MouseDown(const FWEvent& event) {
    FWWindow* native = FW_NativeWindowOf(*this);
    bool dropped = false;
    if (native) {
        MouseTrack track;
        track.SetStart(native, event.localPoint);
        const FWRect inWindow = GetBoundsInWindow();
        for (;;) {
            const int32_t step = track.TrackStep();
            if (step == MouseTrack::kFinished) break;
            if (step == MouseTrack::kNotMoved || inWindow.Contains(track.GetCurrentPoint())) continue;
            FWDragItem drag;
            drag.AddScrap(new ColorScrap(colour));
            ImageBuffer picture(FWRect(0, 0, 32, 32), 32, 0);
            {
                FWDrawContext c(&picture);
                const FWRect square(0, 0, 32, 32);
                c.FillRectWithColor(&square, colour);
                c.FrameRect(square);
            }
            drag.SetImage(&picture);
            dragSource = this;
            dropped = FW_StartDrag(event, dynamic_cast<FWAppWindow*>(GetWindow()), &drag) == 2;
            dragSource = nullptr;
            // The drag ended the press, whatever it answered.
            while (track.TrackStep() != MouseTrack::kFinished) {}
            break;
        }
    }
    if (!dropped) {
        FW_PickButtonColor(this);
        NotifyHit();
    }
    return true;
}

// ---- dropping ------------------------------------------------------------------------------------

bool ColorButton::AcceptsDrag(FWDragItem* drag) const {
    return IsVisible() && IsShown() && dragSource != this && drag && drag->HasScrap(kColorScrapType);
}

void ColorButton::DragEnter(FWPoint, FWDragItem* drag) {
    if (!AcceptsDrag(drag)) return;
    FWColor32 light, dark;
    light.red = uint8_t(colour.red + (2 * (255 - colour.red)) / 3);
    light.green = uint8_t(colour.green + (2 * (255 - colour.green)) / 3);
    light.blue = uint8_t(colour.blue + (2 * (255 - colour.blue)) / 3);
    dark.red = uint8_t(colour.red / 3);
    dark.green = uint8_t(colour.green / 3);
    dark.blue = uint8_t(colour.blue / 3);
    DrawDropHighlight(light, dark);
}

void ColorButton::DragLeave(FWPoint, FWDragItem* drag) {
    if (!AcceptsDrag(drag)) return;
    DrawDropHighlight(colour, colour);
}

void ColorButton::Drop(FWDragItem* drag) {
    if (!drag || !IsVisible() || !IsShown()) return;
    FWDragScrap* scrap = drag->FindScrap(kColorScrapType);
    if (!scrap) return;
    const void* data = nullptr;
    int32_t size = 0;
    scrap->GetData(data, size);
    if (!data || size < 4) return;
    const auto* b = static_cast<const uint8_t*>(data);
    FWColor32 dropped;
    dropped.alpha = b[0];
    dropped.red = b[1];
    dropped.green = b[2];
    dropped.blue = b[3];
    SetColor(dropped);
    Invalidate();
    NotifyHit();
}

void ColorButton::DrawDropHighlight(FWColor32 light, FWColor32 dark) {
    FWWindow* window = FW_NativeWindowOf(*this);
    if (!window) return;
    FWDrawContext c(window);
    FWColorSaver saved(c);
    const FWRect r0 = GetBoundsInWindow();
    const int32_t l = r0.left + 3, t = r0.top + 3, r = r0.right - 4, b = r0.bottom - 4;
    auto polyline = [&c](std::initializer_list<FWPoint> points) {
        const FWPoint* p = points.begin();
        c.MoveTo(p->h, p->v);
        for (++p; p != points.end(); ++p) c.LineTo(p->h, p->v);
    };
    auto at = [](int32_t h, int32_t v) { return FWPoint(int16_t(h), int16_t(v)); };
    c.SetForeColor(light);
    polyline({at(l, b - 2), at(l, t), at(r - 2, t)});
    polyline({at(l + 3, b - 3), at(r - 3, b - 3), at(r - 3, t + 3)});
    c.SetForeColor(dark);
    polyline({at(l + 1, b - 1), at(r - 1, b - 1), at(r - 1, t + 1)});
    polyline({at(l + 2, b - 4), at(l + 2, t + 2), at(r - 4, t + 2)});
}

// ---- drawing -------------------------------------------------------------------------------------

void ColorButton::Draw(FWDrawContext& c) {
    FWColorSaver colours(c);
    FWFontSaver font(c);
    FWRect R = GetBounds();
    const int32_t l = R.left, t = R.top, b = R.bottom, r = R.right;
    FWColor32 face = colour;
    face.alpha = 0;
    const FWColor32 frame = IsDisabled() ? FW_GetStandardColor(10) : FW_Black;
    c.SetForeColor(FW_GetStandardColor(0));
    if (IsPressed()) {
        c.MoveTo(l, b);
        c.LineTo(l, t);
        c.LineTo(r - 1, t);
        R.top = int16_t(R.top + 1);
        R.left = int16_t(R.left + 1);
        c.DrawSunkenFrame(R, false);
    } else {
        c.MoveTo(l + 1, b - 1);
        c.LineTo(l + 2, b - 1);
        c.LineTo(r - 1, b - 1);
        c.LineTo(r - 1, t + 2);
        R.right = int16_t(R.right - 1);
        R.bottom = int16_t(R.bottom - 1);
        c.DrawRaisedFrame(R, nullptr);
    }
    R.Grow(-1);
    c.SetForeColor(frame);
    c.FrameRect(R);
    R.Grow(-1);
    c.SetForeColor(face);
    c.PaintRect(&R);

    const FWString& title = GetTitle();
    if (title.GetLength() == 0) return;
    FWFontSpec titleFont = c.GetFont();
    titleFont.style.Set(0, IsBold());
    c.SetFont(titleFont);
    const int32_t shift = IsPressed() ? 1 : 0;
    const int32_t width = GetTitleLimit() - GetTitlePosition().h;
    const FWPoint at = GetTitlePosition();
    const bool dark = FW_Luminance8(colour.red, colour.green, colour.blue) < 128;
    const FWColor32 disabled = FW_GetStandardColor(10);
    if (dark)
        c.DrawShadowedText(at.h + shift, at.v + shift, title, IsDisabled() ? disabled : FW_GetStandardColor(1), FW_Black,
                           width, false);
    else
        c.DrawShadowedText(at.h + shift, at.v + shift, title, IsDisabled() ? disabled : FW_Black,
                           FW_GetStandardColor(1), width, false);
}

// ---- stored form ---------------------------------------------------------------------------------

void ColorButton::WriteTo(SerialStream& s) {
    s.WriteClassVersion("ColorButton", 1);
    PushButton::WriteTo(s);
    s.WriteUInt8(colour.alpha);
    s.WriteUInt8(colour.red);
    s.WriteUInt8(colour.green);
    s.WriteUInt8(colour.blue);
    s.WriteUInt8(alphaShown ? 1 : 0);
    s.WriteString(prompt);
}

void ColorButton::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    const uint8_t version = s.ReadClassVersion("ColorButton");
    PushButton::ReadFrom(s, readingWindow);
    if (version == 1) {
        colour.alpha = s.ReadUInt8();
        colour.red = s.ReadUInt8();
        colour.green = s.ReadUInt8();
        colour.blue = s.ReadUInt8();
        alphaShown = s.ReadUInt8() != 0;
        s.ReadString(prompt);
    }
}

void ColorButton::PrintSource(int32_t index, int32_t, std::FILE* out) {
    const FWRect r = GetBounds();
    std::fprintf(out, "\t\trect.Set(%d, %d, %d, %d);\n", r.left, r.top, r.right, r.bottom);
    std::fprintf(out, "\t\tcolor.Set(%u, %u, %u, %u);\n", colour.alpha, colour.red, colour.green, colour.blue);
    std::fprintf(out, "\t\tviewArray[%d] = new ColorButton(window, rect, color);\n", index);
}

const FWString& ColorButton::GetName() const {
    static FWStr<31> name("ColorButton");
    return name;
}

ImageBuffer* ColorButton::GetIcon() const { return FW_ControlIcon(2003); }

// ---- the picker hook and control access ----------------------------------------------------------

bool FW_PickButtonColor(ColorButton* button) {
    if (!button || !gButtonColorPicker) return false;
    return gButtonColorPicker(button);
}

FWButtonColorPicker FW_SetButtonColorPicker(FWButtonColorPicker picker) {
    FWButtonColorPicker previous = gButtonColorPicker;
    gButtonColorPicker = picker;
    return previous;
}

void Ctl_SetColorButton(FWViewWindow* window, int32_t id, FWColor32 colour, FWDrawContext* context) {
    auto* button = dynamic_cast<ColorButton*>(FW_FindViewByID(window, id));
    if (!button) return;
    button->SetColor(colour);
    if (context && button->IsShown() && button->IsVisible()) FW_DrawViewNow(*button);
}

FWColor32 Ctl_GetColorButton(FWViewWindow* window, int32_t id) {
    auto* button = dynamic_cast<ColorButton*>(FW_FindViewByID(window, id));
    return button ? button->GetColor() : FW_Black;
}
