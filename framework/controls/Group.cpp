// Group boxes: frame and title placement, the six frame styles, panels, the stored record.
#include "framework/controls/Group.h"

#include "framework/app/FWAppWindow.h"
#include "framework/app/FWColor.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"

namespace {
SubClassFactory<FWView, Group> gGroupFactory("Group");

void WriteRect(SerialStream& s, const FWRect& r) {
    s.WriteSInt16(r.top);
    s.WriteSInt16(r.left);
    s.WriteSInt16(r.bottom);
    s.WriteSInt16(r.right);
}
FWRect ReadRect(SerialStream& s) {
    FWRect r;
    r.top = s.ReadSInt16();
    r.left = s.ReadSInt16();
    r.bottom = s.ReadSInt16();
    r.right = s.ReadSInt16();
    return r;
}
}  // namespace

Group::Group(FWViewWindow* window, const FWRect& bounds, const FWString* text, LabelPosition position, Style newStyle) {
    Group::Init(window, &bounds, text, position, newStyle);
}

void Group::Init(FWViewWindow* window, const FWRect* bounds, const FWString* text, int32_t position, int32_t newStyle) {
    SetWindow(window);
    style = newStyle;
    labelPosition = position;
    if (text) title.AssignString(*text);
    SetBounds(bounds ? *bounds : GetBounds());
}

const FWString& Group::GetName() const {
    static FWStr<31> name("Group");
    return name;
}

ImageBuffer* Group::GetIcon() const { return FW_ControlIcon(2007); }

void Group::SetTitle(const FWString& text) {
    title.AssignString(text);
    SetBounds(GetBounds());
}

void Group::SetBounds(const FWRect& rect) {
    FWRect b = rect;
    if (b.right - b.left < 10) b.right = int16_t(b.left + 60);
    if (b.bottom - b.top < 10) b.bottom = int16_t(b.top + 60);
    FWView::SetBounds(b);
    frameRect = b;
    if ((style == kEngraved || style == kEmbossed) && title.GetLength() > 0) {
        FWWindow* window = FW_NativeWindowOf(*this);
        const FWFontSpec font = window ? window->textFont : FWFontSpec();
        const int32_t w = FWFontSpec::TextWidth(font, title.GetText(), int32_t(title.GetLength()));
        int32_t h = 0;
        switch (labelPosition) {
        case kTopCentre:
        case kBottomCentre: h = int32_t(b.left + (b.right - b.left) / 2.0 - w / 2.0); break;
        case kTopRight:
        case kBottomRight: h = b.right - w - 12; break;
        default: h = b.left + 12; break;
        }
        int32_t v = 0;
        if (labelPosition <= kTopRight) {
            v = b.top + 10;
            frameRect.top = int16_t(frameRect.top + 5);
        } else {
            v = b.bottom - 2;
            frameRect.bottom = int16_t(frameRect.bottom - 5);
        }
        titlePosition = FWPoint(int16_t(h), int16_t(v));
        labelRect = FWRect(int16_t(h - 3), int16_t(v - 10), int16_t(h + w + 3), int16_t(v));
    }
    contentRect = frameRect;
    if (style == kRaised || style == kSunken) contentRect.Grow(-1);
    else if (style != kDrawnByWindow) contentRect.Grow(-2);
    contentRect.right = int16_t(contentRect.right - 1);
    contentRect.bottom = int16_t(contentRect.bottom - 1);
    if (firstLayout) {
        firstLayout = false;
        return;
    }
    LayoutBranches();
}

void Group::Draw(FWDrawContext& c) {
    FWColorSaver colours(c);
    if (GetBranchCount() > 1) {
        FWRect b = GetBounds();
        c.EraseRectWithColor(&b, FW_GetStandardColor(0));
    }
    const FWRect& F = frameRect;
    switch (style) {
    case kRaised: c.DrawRaisedFrame(F, nullptr); break;
    case kSunken: c.DrawSunkenFrame(F, false); break;
    case kSunkenFramed: {
        c.DrawSunkenFrame(F, false);
        FWRect inner = F;
        inner.Grow(-1);
        c.SetForeColor(FW_Black);
        c.FrameRect(inner);
        break;
    }
    case kDrawnByWindow:
        if (auto* window = dynamic_cast<FWAppWindow*>(GetWindow())) window->DrawUserItem(c, this);
        break;
    case kEngraved:
    case kEmbossed: {
        FWRect R = F;
        R.right = int16_t(R.right - 1);
        R.bottom = int16_t(R.bottom - 1);
        const FWColor32 outline = FW_GetStandardColor(style == kEngraved ? 2 : 1);
        const FWColor32 other = FW_GetStandardColor(style == kEngraved ? 1 : 2);
        c.SetForeColor(outline);
        c.FrameRect(R);
        c.SetForeColor(other);
        c.MoveTo(R.right - 2, R.top + 1);
        c.LineTo(R.left + 1, R.top + 1);
        c.LineTo(R.left + 1, R.bottom - 2);
        c.MoveTo(R.left, R.bottom);
        c.LineTo(R.right, R.bottom);
        c.LineTo(R.right, R.top);
        if (title.GetLength() > 0) {
            FWRect erase = labelRect;
            c.EraseRectWithColor(&erase, FW_GetStandardColor(0));
            c.DrawEngravedText(titlePosition.h, titlePosition.v, title, IsDisabled(), 0, false);
        }
        break;
    }
    default: break;
    }
}

bool Group::MouseDown(const FWEvent&) {
    NotifyHit();
    return true;
}

FWView* Group::Duplicate(FWPoint offset) {
    FWRect moved = GetBounds();
    moved.Offset(offset.h, offset.v);
    auto* copy = new Group;
    copy->Init(GetWindow(), &moved, &title, labelPosition, style);
    return copy;
}

void Group::PrintSource(int32_t index, int32_t, std::FILE* out) {
    const FWRect r = GetBounds();
    std::fprintf(out, "\t\trect.Set(%d, %d, %d, %d);\n", r.left, r.top, r.right, r.bottom);
    std::fputs("\t\tstring.Set(\"", out);
    FW_PrintEscaped(out, title);
    std::fputs("\");\n", out);
    std::fprintf(out,
                 "\t\tviewArray[%d] = new Group(window, rect, &string, (Group::LabelPosition) %d, (Group::Style) %d);\n",
                 index, labelPosition, style);
}

void Group::WriteTo(SerialStream& s) {
    s.WriteClassVersion("Group", 1);
    FWBranchingControl::WriteTo(s);
    s.WriteUInt8(uint8_t(labelPosition));
    s.WriteUInt8(uint8_t(style));
    WriteRect(s, contentRect);
    WriteRect(s, labelRect);
    WriteRect(s, frameRect);
    FWView::WritePositionedText(s, titlePosition, title);
    s.WriteSInt32(0);
    s.WriteSInt32(0);
    s.WriteUInt8(firstLayout ? 1 : 0);
}

void Group::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    const uint8_t version = s.ReadClassVersion("Group");
    FWBranchingControl::ReadFrom(s, readingWindow);
    if (version != 1) return;
    labelPosition = s.ReadUInt8();
    style = s.ReadUInt8();
    contentRect = ReadRect(s);
    labelRect = ReadRect(s);
    frameRect = ReadRect(s);
    FWView::ReadPositionedText(s, titlePosition, title);
    s.ReadSInt32();
    s.ReadSInt32();
    firstLayout = s.ReadUInt8() != 0;
}
