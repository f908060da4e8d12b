// Labels: measuring an engraved line, drawing both kinds, the stored record and access by view ID.
#include "framework/controls/StaticText.h"

#include "framework/app/FWColor.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"

namespace {
SubClassFactory<FWView, StaticText> gStaticTextFactory("StaticText");
}  // namespace

StaticText::StaticText(FWViewWindow* window, const FWRect& bounds, const FWString* newText, int32_t newStyle) {
    StaticText::Init(window, bounds, newText, newStyle);
}

void StaticText::Init(FWViewWindow* window, const FWRect& bounds, const FWString* newText, int32_t newStyle) {
    SetWindow(window);
    style = newStyle;
    if (newText) text.AssignString(*newText);
    SetBounds(bounds);
}

void StaticText::SetBounds(const FWRect& rect) {
    FWRect r = rect;
    if (style == kEngraved) {
        FWWindow* window = FW_NativeWindowOf(*this);
        const FWFontSpec font = window ? window->textFont : FWFontSpec();
        r.right = int16_t(r.left + FWFontSpec::TextWidth(font, text.GetText(), int32_t(text.GetLength())));
        r.bottom = int16_t(r.top + 13);
        textOrigin = FWPoint(r.left, int16_t(r.bottom - 3));
    }
    FWView::SetBounds(r);
}

void StaticText::SetText(const FWString& newText) {
    if (IsVisible() && IsShown()) {
        if (FWWindow* window = FW_NativeWindowOf(*this)) {
            FWDrawContext context(window);
            EnterLocalCoordinates(context);
            FWRect bounds = GetBounds();
            context.EraseRectWithColor(&bounds, FW_GetStandardColor(0));
            LeaveLocalCoordinates(context);
        }
    }
    text.AssignString(newText);
    SetBounds(GetBounds());
}

void StaticText::Draw(FWDrawContext& c) {
    FWRect bounds = GetBounds();
    switch (style) {
    case kEngraved: c.DrawEngravedText(textOrigin.h, textOrigin.v, text, IsDisabled(), 0, false); break;
    case kWrappedBold: {
        FWFontSaver saved(c);
        FWFontSpec bold;
        bold.fontNumber = 1;
        bold.size = 9;
        bold.style.Set(0, true);
        c.SetFont(bold);
        c.DrawTextInRect(bounds, text);
        break;
    }
    case kWrapped: c.DrawTextInRect(bounds, text); break;
    default: break;
    }
}

bool StaticText::MouseDown(const FWEvent&) { return NotifyHit(); }

void StaticText::WriteTo(SerialStream& s) {
    s.WriteClassVersion("StaticText", 1);
    FWView::WriteTo(s);
    s.WriteUInt8(uint8_t(style));
    s.WriteSInt16(textOrigin.v);
    s.WriteSInt16(textOrigin.h);
    s.WriteString(text);
}

void StaticText::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    const uint8_t version = s.ReadClassVersion("StaticText");
    FWView::ReadFrom(s, readingWindow);
    if (version != 1) return;
    style = s.ReadUInt8();
    textOrigin.v = s.ReadSInt16();
    textOrigin.h = s.ReadSInt16();
    s.ReadString(text);
}

FWView* StaticText::Duplicate(FWPoint offset) {
    FWRect moved = GetBounds();
    moved.Offset(offset.h, offset.v);
    return new StaticText(GetWindow(), moved, &text, style);
}

void StaticText::PrintSource(int32_t index, int32_t, std::FILE* out) {
    const FWRect r = GetBounds();
    std::fprintf(out, "\t\trect.Set(%d, %d, %d, %d);\n", r.left, r.top, r.right, r.bottom);
    std::fputs("\t\tstring.Set(\"", out);
    FW_PrintEscaped(out, text);
    std::fputs("\");\n", out);
    std::fprintf(out, "\t\tviewArray[%d] = new StaticText(window, rect, &string);\n", index);
}

int32_t Ctl_SetStaticText(FWViewWindow* window, int32_t id, const FWString& text, FWDrawContext* context) {
    auto* label = dynamic_cast<StaticText*>(FW_FindViewByID(window, id));
    if (!label) return 0;
    label->SetText(text);
    if (context && label->IsVisible() && label->IsShown()) FW_DrawViewNow(*label);
    return 1;
}

void Ctl_SetStaticTextNumber(FWViewWindow* window, int32_t id, int32_t number, FWDrawContext* context) {
    FWStr<31> text;
    text.SetInteger(number);
    Ctl_SetStaticText(window, id, text, context);
}

// ---- outline item: the class name and its palette icon ----

const FWString& StaticText::GetName() const {
    static FWStr<31> name("StaticText");
    return name;
}

ImageBuffer* StaticText::GetIcon() const { return FW_ControlIcon(2012); }
