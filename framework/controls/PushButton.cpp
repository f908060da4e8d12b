// Push buttons: layout of picture and title, the bevelled and flat faces, tracking a press, the
// stored record, and the OK and Cancel buttons' start-up.
//
// Sections: construction and pictures; layout; drawing; tracking and flashing; stored form and
// copies; access by view ID.
#include "framework/controls/PushButton.h"

#include "framework/app/FWColor.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"

#include <algorithm>

// ---- construction and pictures -------------------------------------------------------------------

namespace {
SubClassFactory<FWView, PushButton> gPushButtonFactory("PushButton");
SubClassFactory<FWView, OKButton> gOKButtonFactory("OKButton");
SubClassFactory<FWView, CancelButton> gCancelButtonFactory("CancelButton");
}  // namespace

PushButton::PushButton(FWViewWindow* window, const FWRect& bounds, const FWString* title, int32_t id) {
    PushButton::Init(window, bounds, title, id);
}

PushButton::~PushButton() { FW_ReleaseControlImage(image); }

void PushButton::Init(FWViewWindow* window, const FWRect& rect, const FWString* text, int32_t id) {
    SetWindow(window);
    GetBoundsRef() = rect;
    if (text) title.AssignString(*text);
    SetImage(id);
    SetBounds(GetBounds());
}

void PushButton::SetImage(int32_t id) {
    FW_ReleaseControlImage(image);
    imageId = id;
    image = FW_AcquireControlImage(id);
}

// ---- layout --------------------------------------------------------------------------------------

void PushButton::SetBounds(const FWRect& rect) {
    FWRect r = rect;
    if (r.Width() < 7) r.right = int16_t(r.left + 20);
    if (r.Height() < 7) r.bottom = int16_t(r.top + 20);
    FWView::SetBounds(r);
    Layout();
}

FWFontSpec PushButton::TitleFont() const {
    FWWindow* window = FW_NativeWindowOf(*this);
    FWFontSpec font = window ? window->textFont : FWFontSpec();
    font.style.Set(0, bold);
    return font;
}

void PushButton::Layout() {
    const FWRect bounds = GetBounds();
    if (title.GetLength() > 0 || image) {
        FWRect titleRect;
        if (title.GetLength() > 0) {
            FWFontSpec font = TitleFont();
            FWFontMetrics metrics = FWFontSpec::GetMetrics(font);
            titleRect = FWRect(0, 0, int16_t(FWFontSpec::TextWidth(font, title.GetText(), int32_t(title.GetLength()))),
                               int16_t(metrics.ascent + metrics.descent));
        }
        imageRect = image ? image->bounds : FWRect();
        const int16_t titleHeight = titleRect.Height(), imageHeight = imageRect.Height();
        const int16_t titleWidth = titleRect.Width(), imageWidth = imageRect.Width();
        auto centreVertically = [&] {
            if (titleHeight < imageHeight) titleRect.Offset(0, int16_t(imageHeight / 2 - titleHeight / 2));
            else imageRect.Offset(0, int16_t(titleHeight / 2 - imageHeight / 2));
        };
        auto centreHorizontally = [&] {
            if (titleWidth < imageWidth) titleRect.Offset(int16_t(imageWidth / 2 - titleWidth / 2), 0);
            else imageRect.Offset(int16_t(titleWidth / 2 - imageWidth / 2), 0);
        };
        switch (arrangement) {
        case kImageLeft:
            titleRect.Offset(int16_t(imageRect.right + 4), 0);
            centreVertically();
            break;
        case kTitleLeft:
            imageRect.Offset(int16_t(titleRect.right + 4), 0);
            centreVertically();
            break;
        case kImageAbove:
            titleRect.Offset(0, int16_t(imageRect.bottom + 4));
            centreHorizontally();
            break;
        case kTitleAbove:
            imageRect.Offset(0, int16_t(titleRect.bottom + 4));
            centreHorizontally();
            break;
        default: break;
        }
        FWRect block(0, 0, std::max(titleRect.right, imageRect.right), std::max(titleRect.bottom, imageRect.bottom));
        const int16_t midV = int16_t((bounds.top + bounds.bottom) / 2 - (block.top + block.bottom) / 2);
        const int16_t midH = int16_t((bounds.left + bounds.right) / 2 - (block.left + block.right) / 2);
        switch (alignment) {
        case kLeft: block.Offset(int16_t(bounds.left + 4 - block.left), midV); break;
        case kTop: block.Offset(midH, int16_t(bounds.top + 4 - block.top)); break;
        case kRight: block.Offset(int16_t(bounds.right - 4 - block.right), midV); break;
        case kBottom: block.Offset(midH, int16_t(bounds.bottom - 4 - block.bottom)); break;
        default: block.CenterIn(bounds); break;
        }
        titleRect.Offset(block.left, block.top);
        imageRect.Offset(block.left, block.top);
        if (title.GetLength() > 0) {
            titlePosition.h = std::max<int16_t>(titleRect.left, int16_t(bounds.left + 4));
            titleLimit = std::min<int32_t>(titleRect.right, bounds.right - 4);
            titlePosition.v = int16_t(titleRect.bottom - 4 + (bounds.Height() < 16 ? 2 : 1));
        }
    }
    Invalidate();
}

// ---- drawing -------------------------------------------------------------------------------------

namespace {
struct Strokes {
    FWDrawContext& c;
    void Line(int32_t h1, int32_t v1, int32_t h2, int32_t v2) {
        c.MoveTo(h1, v1);
        c.LineTo(h2, v2);
    }
    void Pixel(int32_t h, int32_t v) { c.PlotPixel(h, v); }
    void Colour(FWColor32 colour) { c.SetForeColor(colour); }
    void Standard(int32_t index) { c.SetForeColor(FW_GetStandardColor(index)); }
};
}  // namespace

void PushButton::DrawDefaultRing(FWDrawContext& c) {
    FWRect r = GetBounds();
    r.Grow(-1);
    c.FillRectWithColor(&r, FW_GetStandardColor(5));
    // Right and bottom stay one inside the bounds and name the last pixel.
    const int32_t l = r.left - 1, t = r.top - 1, rr = r.right, b = r.bottom;
    Strokes s{c};
    s.Standard(1);
    s.Line(l, b - 3, l, t + 3);
    s.Line(l, t + 3, l + 3, t);
    s.Line(l + 3, t, rr - 3, t);
    s.Standard(2);
    s.Line(rr, t + 3, rr, b - 3);
    s.Line(rr, b - 3, rr - 3, b);
    s.Line(rr - 3, b, l + 3, b);
}

void PushButton::DrawFrame(FWDrawContext& c, FWRect& R) {
    R = GetBounds();
    if (IsDefaultButton()) {
        DrawDefaultRing(c);
        R.Grow(-3);
    }
    Strokes s{c};
    const bool down = pressed;
    if (frameStyle == kBevelled) {
        FWRect face = R;
        face.Grow(-2);
        c.SetBackColor(FW_GetStandardColor(down ? 5 : 0));
        c.EraseRect(&face);
        const int32_t l = R.left, t = R.top;
        int32_t r = R.right - 1, b = R.bottom - 1;
        IsDisabled() ? s.Standard(10) : s.Colour(FW_Black);
        s.Line(l + 2, t, r - 2, t);
        s.Line(l + 2, b, r - 2, b);
        s.Line(l, t + 2, l, b - 2);
        s.Line(r, t + 2, r, b - 2);
        s.Pixel(l + 1, t + 1);
        s.Pixel(r - 1, t + 1);
        s.Pixel(l + 1, b - 1);
        s.Pixel(r - 1, b - 1);
        s.Standard(down ? 2 : 1);
        s.Line(l + 2, t + 1, r - 3, t + 1);
        s.Line(l + 1, t + 2, r - 4, t + 2);
        s.Line(l + 1, t + 3, l + 1, b - 3);
        s.Line(l + 2, t + 3, l + 2, b - 4);
        s.Standard(down ? 0 : 2);
        s.Line(l + 4, b - 2, r - 1, b - 2);
        s.Line(l + 3, b - 1, r - 2, b - 1);
        s.Line(r - 2, b - 3, r - 2, t + 4);
        s.Line(r - 1, b - 3, r - 1, t + 3);
        s.Standard(down ? 1 : 3);
        s.Pixel(r - 1, t + 2);
        s.Pixel(r - 2, t + 3);
        s.Pixel(l + 2, b - 1);
        s.Pixel(l + 3, b - 2);
        s.Standard(down ? 8 : 4);
        s.Pixel(r - 3, b - 3);
        s.Standard(down ? 8 : 5);
        s.Pixel(r - 2, t + 2);
        s.Pixel(l + 2, b - 2);
        s.Standard(down ? 7 : 6);
        s.Pixel(r - 3, t + 3);
        s.Pixel(l + 3, b - 3);
        s.Standard(down ? 6 : 7);
        s.Pixel(r - 2, t + 1);
        s.Pixel(r - 3, t + 2);
        s.Pixel(l + 1, b - 2);
        s.Pixel(l + 2, b - 3);
        s.Standard(down ? 6 : 8);
        s.Pixel(l + 3, t + 3);
        r += 1;
        b += 1;
        s.Standard(0);
        s.Line(l + 3, b, r - 3, b);
        s.Pixel(r - 2, b - 1);
        s.Pixel(r - 1, b - 2);
        s.Line(r, b - 3, r, t + 3);
    } else if (frameStyle == kFlat) {
        FWRect face = R;
        face.Grow(-1);
        c.FillRectWithColor(&face, FW_GetStandardColor(0));
        if (down) c.DrawSunkenFrame(face, false);
        else c.DrawRaisedFrame(face, nullptr);
        const int32_t l = R.left, t = R.top, r = R.right - 1, b = R.bottom - 1;
        IsDisabled() ? s.Standard(10) : s.Colour(FW_Black);
        s.Line(l + 1, t, r - 1, t);
        s.Line(r, t + 1, r, b - 1);
        s.Line(r - 1, b, l + 1, b);
        s.Line(l, b - 1, l, t + 1);
    }
}

void PushButton::Draw(FWDrawContext& c) {
    FWColorSaver colours(c);
    FWFontSaver font(c);
    FWRect R;
    DrawFrame(c, R);
    if (image) {
        FWRect at = imageRect;
        if (pressed) at.Offset(1, 1);
        c.DrawImage(image, at);
        if (IsDisabled()) c.TintRect(at, 0.6, FW_GetStandardColor(0), nullptr);
    }
    if (title.GetLength() > 0) {
        FWFontSpec font = c.GetFont();
        font.style.Set(0, bold);
        c.SetFont(font);
        const int32_t shift = pressed ? 1 : 0;
        const int32_t width = titleLimit - titlePosition.h;
        c.DrawEngravedText(titlePosition.h + shift, titlePosition.v + shift, title, IsDisabled(), width > 0 ? width : 1,
                           false);
    }
}

// ---- tracking and flashing -----------------------------------------------------------------------

PushButtonTracker::PushButtonTracker(PushButton* button) : button(button) {
    button->SetPressed(!button->IsPressed());
    FW_DrawViewNow(*button);
}

void PushButtonTracker::MouseMoved() {
    const bool nowInside = button->Contains(button->WindowToView(GetCurrentPoint()));
    if (nowInside != inside) {
        button->SetPressed(!button->IsPressed());
        FW_DrawViewNow(*button);
        inside = nowInside;
    }
}

void PushButtonTracker::EndTracking() {
    if (inside && !button->IsToggle()) {
        button->SetPressed(false);
        FW_DrawViewNow(*button);
    }
}

bool PushButton::MouseDown(const FWEvent& event) {
    PushButtonTracker tracker(this);
    tracker.SetStart(FW_NativeWindowOf(*this), event.localPoint);
    tracker.Track();
    if (tracker.IsInside()) NotifyHit();
    return true;
}

void PushButton::Flash() {
    pressed = true;
    FW_DrawViewNow(*this);
    FW_Delay(6);
    pressed = false;
    FW_DrawViewNow(*this);
}

// ---- stored form and copies ----------------------------------------------------------------------

void PushButton::WriteTo(SerialStream& s) {
    s.WriteClassVersion(GetClassName(), 1);
    FWView::WriteTo(s);
    s.WriteUInt8(uint8_t(frameStyle));
    s.WriteUInt8(uint8_t(toggle));
    s.WriteUInt8(uint8_t(arrangement));
    s.WriteUInt8(uint8_t(alignment));
    s.WriteSInt32(imageId);
    s.WriteSInt16(imageRect.top);
    s.WriteSInt16(imageRect.left);
    s.WriteSInt16(imageRect.bottom);
    s.WriteSInt16(imageRect.right);
    s.WriteUInt8(pressed ? 1 : 0);
    s.WriteString(title);
    s.WriteUInt8(bold ? 1 : 0);
    s.WriteSInt16(titlePosition.v);
    s.WriteSInt16(titlePosition.h);
    s.WriteSInt32(titleLimit);
}

void PushButton::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    const uint8_t version = s.ReadClassVersion(GetClassName());
    FWView::ReadFrom(s, readingWindow);
    if (version == 1) {
        frameStyle = int8_t(s.ReadUInt8());
        toggle = int8_t(s.ReadUInt8());
        arrangement = int8_t(s.ReadUInt8());
        alignment = int8_t(s.ReadUInt8());
        imageId = s.ReadSInt32();
        imageRect.top = s.ReadSInt16();
        imageRect.left = s.ReadSInt16();
        imageRect.bottom = s.ReadSInt16();
        imageRect.right = s.ReadSInt16();
        pressed = s.ReadUInt8() != 0;
        s.ReadString(title);
        bold = s.ReadUInt8() != 0;
        titlePosition.v = s.ReadSInt16();
        titlePosition.h = s.ReadSInt16();
        titleLimit = s.ReadSInt32();
    }
    SetImage(imageId);
    SetBounds(GetBounds());
}

FWView* PushButton::Duplicate(FWPoint offset) {
    FWRect moved = GetBounds();
    moved.Offset(offset.h, offset.v);
    auto* copy = new PushButton(GetWindow(), moved, &title, imageId);
    copy->frameStyle = frameStyle;
    copy->toggle = toggle;
    copy->alignment = alignment;
    copy->Layout();
    copy->arrangement = arrangement;
    copy->Layout();
    copy->bold = bold;
    copy->Layout();
    return copy;
}

void PushButton::PrintSource(int32_t index, int32_t, std::FILE* out) {
    const FWRect r = GetBounds();
    std::fprintf(out, "\t\trect.Set(%d, %d, %d, %d);\n", r.left, r.top, r.right, r.bottom);
    std::fputs("\t\tstring.Set(\"", out);
    FW_PrintEscaped(out, title);
    std::fputs("\");\n", out);
    std::fprintf(out, "\t\tviewArray[%d] = new PushButton(window, rect, &string, %d);\n", index, imageId);
}

// ---- OK and Cancel -------------------------------------------------------------------------------

namespace {
// The shared start of both dialog buttons: picture, a default size for a rectangle given without
// one, a bold title.
void InitDialogButton(PushButton& button, FWViewWindow* window, const FWRect& bounds, const FWString* title,
                      int32_t imageId, int16_t width, int16_t height, const char* defaultTitle) {
    button.PushButton::Init(window, bounds, title, imageId);
    FWRect& r = button.GetBoundsRef();
    if (r.Width() < 10) r.right = int16_t(r.left + width);
    if (r.Height() < 10) r.bottom = int16_t(r.top + height);
    if (title) button.SetTitle(*title);
    else button.SetTitle(FWStr<31>(defaultTitle));
    button.SetBold(true);
    button.Layout();
}
}  // namespace

OKButton::OKButton(FWViewWindow* window, const FWRect& bounds, const FWString* title) {
    OKButton::Init(window, bounds, title);
}

void OKButton::Init(FWViewWindow* window, const FWRect& bounds, const FWString* title) {
    InitDialogButton(*this, window, bounds, title, 131, 74, 29, "OK");
}

CancelButton::CancelButton(FWViewWindow* window, const FWRect& bounds, const FWString* title) {
    CancelButton::Init(window, bounds, title);
}

void CancelButton::Init(FWViewWindow* window, const FWRect& bounds, const FWString* title) {
    InitDialogButton(*this, window, bounds, title, 130, 66, 24, "Cancel");
}

// ---- access by view ID ---------------------------------------------------------------------------

void Ctl_SetPushButton(FWViewWindow* window, int32_t id, bool on, FWDrawContext* context) {
    auto* button = dynamic_cast<PushButton*>(FW_FindViewByID(window, id));
    if (!button || button->IsPressed() == on) return;
    button->SetPressed(on);
    if (context && button->IsShown() && button->IsVisible()) FW_DrawViewNow(*button);
}

bool Ctl_GetPushButton(FWViewWindow* window, int32_t id, FWView* view) {
    auto* button = dynamic_cast<PushButton*>(view ? view : FW_FindViewByID(window, id));
    return button && button->IsPressed();
}

// ---- outline item: the class name and its palette icon ----

const FWString& PushButton::GetName() const {
    static FWStr<31> name("PushButton");
    return name;
}

ImageBuffer* PushButton::GetIcon() const { return FW_ControlIcon(2009); }

const FWString& OKButton::GetName() const {
    static FWStr<31> name("OKButton");
    return name;
}

ImageBuffer* OKButton::GetIcon() const { return FW_ControlIcon(2016); }

const FWString& CancelButton::GetName() const {
    static FWStr<31> name("CancelButton");
    return name;
}

ImageBuffer* CancelButton::GetIcon() const { return FW_ControlIcon(2017); }
