// Dividers: orientation and size from the bounds, the engraved line, the stored record.
#include "framework/controls/Divider.h"

#include "framework/app/FWColor.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"

namespace {
SubClassFactory<FWView, Divider> gDividerFactory("Divider");
}  // namespace

Divider::Divider(FWViewWindow* window, const FWRect& bounds) { Divider::Init(window, bounds); }

void Divider::Init(FWViewWindow* window, const FWRect& bounds) {
    SetWindow(window);
    SetBounds(bounds);
}

const FWString& Divider::GetName() const {
    static FWStr<31> name("Divider");
    return name;
}

ImageBuffer* Divider::GetIcon() const { return FW_ControlIcon(2005); }

void Divider::SetBounds(const FWRect& rect) {
    FWRect b = rect;
    horizontal = b.bottom - b.top < b.right - b.left;
    if (horizontal) {
        if (b.right - b.left < 10) b.right = int16_t(b.left + 10);
        b.bottom = int16_t(b.top + 2);
    } else {
        if (b.bottom - b.top < 10) b.bottom = int16_t(b.top + 10);
        b.right = int16_t(b.left + 2);
    }
    FWView::SetBounds(b);
}

bool Divider::HitTest(FWPoint p) const {
    FWRect r = GetBounds();
    if (horizontal) {
        r.top = int16_t(r.top - 1);
        r.bottom = int16_t(r.bottom + 1);
    } else {
        r.left = int16_t(r.left - 1);
        r.right = int16_t(r.right + 1);
    }
    return r.Contains(p);
}

int32_t Divider::AdjustMode(int32_t mode) const { return horizontal ? FW_WidthOnlyMode(mode) : FW_HeightOnlyMode(mode); }

void Divider::Draw(FWDrawContext& c) {
    FWColorSaver colours(c, FWColorSaver::Keep::kForegroundOnly);
    const FWRect b = GetBounds();
    c.SetForeColor(FW_GetStandardColor(2));
    if (horizontal) {
        c.MoveTo(b.left, b.top);
        c.LineTo(b.right - 1, b.top);
        c.SetForeColor(FW_GetStandardColor(1));
        c.MoveTo(b.left, b.top + 1);
        c.LineTo(b.right - 1, b.top + 1);
    } else {
        c.MoveTo(b.left, b.top);
        c.LineTo(b.left, b.bottom - 1);
        c.SetForeColor(FW_GetStandardColor(1));
        c.MoveTo(b.left + 1, b.top);
        c.LineTo(b.left + 1, b.bottom - 1);
    }
}

FWView* Divider::Duplicate(FWPoint offset) {
    FWRect moved = GetBounds();
    moved.Offset(offset.h, offset.v);
    return new Divider(GetWindow(), moved);
}

void Divider::PrintSource(int32_t index, int32_t, std::FILE* out) {
    const FWRect r = GetBounds();
    std::fprintf(out, "\t\trect.Set(%d, %d, %d, %d);\n", r.left, r.top, r.right, r.bottom);
    std::fprintf(out, "\t\tviewArray[%d] = new Divider(window, rect);\n", index);
}

void Divider::WriteTo(SerialStream& s) {
    s.WriteClassVersion("Divider", 1);
    FWView::WriteTo(s);
    s.WriteUInt8(horizontal ? 1 : 0);
}

void Divider::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    const uint8_t version = s.ReadClassVersion("Divider");
    FWView::ReadFrom(s, readingWindow);
    if (version == 1) horizontal = s.ReadUInt8() != 0;
}
