// The colour slider: kinds and painters, layout of track and gradient, drawing of gradient and thumb,
// hit testing, the stored record and access by view ID.
#include "framework/controls/ColorSlider.h"

#include "framework/app/FWDrawContext.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ColorSlice.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/SlicePainters.h"
#include "framework/util/FWString.h"
#include "framework/util/SerialStream.h"

#include <cmath>

namespace {
SubClassFactory<FWView, ColorSlider> gColorSliderFactory("ColorSlider");

// The painter of a kind, and the colour the slider starts with (alpha 255 in every row).
CRGBSlicePainter* MakePainter(int32_t kind)
{
    switch (kind) {
    case ColorSlider::kGray: return new CGrayRowPainter;
    case ColorSlider::kRed: return new CRedRowPainter;
    case ColorSlider::kGreen: return new CGreenRowPainter;
    case ColorSlider::kBlue: return new CBlueRowPainter;
    case ColorSlider::kHue: return new CHueRowPainter;
    case ColorSlider::kSaturation: return new CSaturationRowPainter;
    case ColorSlider::kValue: return new CValueRowPainter;
    case ColorSlider::kCyan: return new CCyanRowPainter;
    case ColorSlider::kMagenta: return new CMagentaRowPainter;
    case ColorSlider::kYellow: return new CYellowRowPainter;
    case ColorSlider::kBlack: return new CBlackRowPainter;
    case ColorSlider::kWhiteness: return new CWhitenessRowPainter;
    case ColorSlider::kBlackness: return new CBlacknessRowPainter;
    default: return nullptr;
    }
}

constexpr uint32_t kStartingColour[ColorSlider::kTypeCount] = {
    0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFFFF0000,
    0xFF00FFFF, 0xFFFF00FF, 0xFFFFFF00, 0xFFFF0000, 0xFFFF0000, 0xFFFFFFFF,
};

void WriteRect(SerialStream& s, const FWRect& r)
{
    for (int16_t edge : {r.top, r.left, r.bottom, r.right})
        s.WriteSInt16(edge);
}

void ReadRect(SerialStream& s, FWRect& r)
{
    for (int16_t* edge : {&r.top, &r.left, &r.bottom, &r.right})
        *edge = s.ReadSInt16();
}
} // namespace

ColorSlider::ColorSlider(FWViewWindow* window, const FWRect& rect, Type k) { ColorSlider::Init(window, rect, k); }

ColorSlider::~ColorSlider()
{
    delete gradient;
    delete painter;
}

void ColorSlider::Init(FWViewWindow* window, const FWRect& rect, int32_t k)
{
    SetWindow(window);
    SetType(k);
    FWView::SetBounds(rect);
    firstSpareFlag = true;
    SetBounds(rect);
}

const FWString& ColorSlider::GetName() const
{
    static FWStr<31> name("ColorSlider");
    return name;
}

ImageBuffer* ColorSlider::GetIcon() const { return FW_ControlIcon(2004); }

void ColorSlider::SetType(int32_t k)
{
    kind = k;
    delete painter;
    CRGBSlicePainter* made = MakePainter(k);
    painter = made;
    if (made) {
        colour = FWColor32::FromARGB(kStartingColour[k]);
        made->SetColor(colour);
    }
    if (gradient) {
        gradient->SetPainter(painter);
        // Without a painter nothing is rendered: clear the old kind's gradient rather than keep it.
        if (!painter)
            gradient->Fill(FWColor32{});
        gradient->Render();
        Invalidate();
    }
}

void ColorSlider::SetColor(FWColor32 c)
{
    colour = c;
    if (auto* rgb = dynamic_cast<CRGBSlicePainter*>(painter)) {
        rgb->SetColor(c);
        UpdateSlice();
    }
}

void ColorSlider::UpdateSlice()
{
    if (!gradient)
        return;
    gradient->Render();
    if (IsShown() && IsVisible() && FW_NativeWindowOf(*this)) {
        FWDrawContext context(this);
        DrawGradient(context);
    }
}

void ColorSlider::SetBounds(const FWRect& b)
{
    FWView::SetBounds(b);
    if (b.Height() < b.Width())
        firstSpareFlag = true;
    trackRect = FWRect(int16_t(b.left + 5), int16_t(b.top + 1), int16_t(b.right - 5), int16_t(b.bottom - 7));
    gradientFrame = trackRect;
    gradientFrame.Grow(-1);
    gradientImageBounds = FWRect(1, 1, int16_t(gradientFrame.Width() - 1), int16_t(gradientFrame.Height() - 1));
    delete gradient;
    gradient = nullptr;
    // A slider too narrow or too low for even one pixel of gradient keeps none (and draws only its frame).
    if (gradientImageBounds.IsEmpty())
        return;
    gradient = new HorizontalColorSlice(gradientImageBounds, painter);
    gradient->Render();
}

int32_t ColorSlider::ThumbOffset() const
{
    if (std::fabs(static_cast<double>(maximum) - minimum) <= 1e-7)
        return 0;
    const int32_t trackWidth = trackRect.right - trackRect.left;
    return static_cast<int32_t>((value - minimum) / (maximum - minimum) * static_cast<float>(trackWidth - 3));
}

void ColorSlider::DrawGradient(FWDrawContext& context)
{
    if (!gradient || !gradient->pixels)
        return;
    FWRect destination = gradientFrame;
    destination.Grow(-1);
    context.DrawImage(gradient, destination, 0);
}

void ColorSlider::Draw(FWDrawContext& context)
{
    DrawGradient(context);
    FWRect bevel = gradientFrame;
    bevel.Grow(1);
    context.DrawSunkenFrame(bevel, true);
    DrawThumb(context);
}

void ColorSlider::DrawThumb(FWDrawContext& c)
{
    const FWColor savedFore = c.GetForeColor();
    const FWColor savedBack = c.GetBackColor();
    const int32_t o = ThumbOffset();
    const int32_t L = gradientFrame.left, y = gradientFrame.bottom, x = L + o;
    if (o != drawnThumbOffset) {
        const int32_t d = drawnThumbOffset;
        c.SetBackColor(FW_GetStandardColor(0));
        const FWRect old(int16_t(L + d - 6), int16_t(y + 1), int16_t(L + d + 7), int16_t(y + 7));
        c.EraseRect(&old);
        // Mends the bevel's bottom edge where the old tip touched it.
        c.SetForeColor(FW_GetStandardColor(1));
        c.MoveTo(L + d, y);
        c.LineTo(L + d + 1, y);
        drawnThumbOffset = o;
    }
    const auto line = [&c](int32_t h1, int32_t v1, int32_t h2, int32_t v2) {
        c.MoveTo(h1, v1);
        c.LineTo(h2, v2);
    };
    c.SetForeColor(FW_Black);
    c.MoveTo(x, y);
    c.LineTo(x + 6, y + 6);
    c.LineTo(x - 6, y + 6);
    c.LineTo(x, y);
    c.SetForeColor(FW_GetStandardColor(tracking ? 2 : 1));
    line(x - 3, y + 4, x, y + 1);
    line(x - 2, y + 4, x, y + 2);
    c.SetForeColor(FW_GetStandardColor(tracking ? 2 : 0));
    line(x - 1, y + 4, x + 2, y + 4);
    line(x, y + 3, x + 1, y + 3);
    line(x + 1, y + 2, x + 3, y + 4);
    c.SetForeColor(FW_GetStandardColor(2));
    line(x - 4, y + 5, x + 4, y + 5);
    c.SetForeColor(savedFore);
    c.SetBackColor(savedBack);
}

bool ColorSlider::HitThumb(FWPoint p)
{
    const int32_t o = ThumbOffset();
    const FWRect zone(int16_t(trackRect.left + o - 7), int16_t(trackRect.bottom + 1), int16_t(trackRect.left + o + 7),
                      int16_t(trackRect.bottom + 8));
    return zone.Contains(p);
}

float ColorSlider::ValueFromPoint(FWPoint p)
{
    const int32_t width = trackRect.right - trackRect.left;
    if (width == 0)
        return minimum;
    return minimum + static_cast<float>(p.h - trackRect.left) / static_cast<float>(width) * (maximum - minimum);
}

FWView* ColorSlider::Duplicate(FWPoint offset)
{
    FWRect moved = GetBounds();
    moved.Offset(offset.h, offset.v);
    auto* copy = new ColorSlider;
    copy->Init(GetWindow(), moved, kind);
    return copy;
}

void ColorSlider::PrintSource(int32_t index, int32_t, std::FILE* out)
{
    const FWRect r = GetBounds();
    std::fprintf(out, "\t\trect.Set(%d, %d, %d, %d);\n", r.left, r.top, r.right, r.bottom);
    std::fprintf(out, "\t\tviewArray[%d] = new ColorSlider(window, rect, (ColorSlider::Type) %d);\n", index, kind);
}

void ColorSlider::WriteTo(SerialStream& s)
{
    s.WriteClassVersion("ColorSlider", 1);
    Slider::WriteTo(s);
    s.WriteUInt8(static_cast<uint8_t>(kind & 0xFF));  // the low byte, read back sign-extended
    s.WriteSInt32(static_cast<int32_t>(colour.ToARGB()));  // 0xAARRGGBB
    WriteRect(s, gradientFrame);
    WriteRect(s, gradientImageBounds);
}

void ColorSlider::ReadFrom(SerialStream& s, FWViewWindow* readingWindow)
{
    const uint8_t version = s.ReadClassVersion("ColorSlider");
    Slider::ReadFrom(s, readingWindow);
    if (version == 1) {
        kind = static_cast<int8_t>(s.ReadUInt8());
        colour = FWColor32::FromARGB(static_cast<uint32_t>(s.ReadSInt32()));
        ReadRect(s, gradientFrame);
        ReadRect(s, gradientImageBounds);
    }
    // The stored gradient and colour are rebuilt from the bounds and the kind.
    delete gradient;
    gradient = nullptr;
    delete painter;
    painter = nullptr;
    drawnThumbOffset = 0;
    SetBounds(GetBounds());
    SetType(kind);
}

void Ctl_SetColorSlider(FWViewWindow* window, int32_t id, float value, FWDrawContext*)
{
    if (auto* slider = dynamic_cast<ColorSlider*>(FW_FindViewByID(window, id)))
        slider->SetValue(value);
}

float Ctl_GetColorSlider(FWViewWindow* window, int32_t id, FWView* view)
{
    auto* slider = dynamic_cast<ColorSlider*>(view ? view : FW_FindViewByID(window, id));
    return slider ? slider->GetValue() : 0.0f;
}
