// Check boxes: the value and its dependents, size from the title, drawing, the click's tracker, the
// stored record and access by view ID.
#include "framework/controls/CheckBox.h"

#include "framework/app/FWAppWindow.h"
#include "framework/app/FWColor.h"
#include "framework/app/FWViewMngr.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"

namespace {
SubClassFactory<FWView, CheckBox> gCheckBoxFactory("CheckBox");
}  // namespace

CheckBox::CheckBox(FWViewWindow* window, const FWPoint& topLeft, const FWString* text) {
    CheckBox::Init(window, topLeft, text);
}

void CheckBox::Init(FWViewWindow* window, const FWPoint& topLeft, const FWString* text) {
    SetWindow(window);
    for (int32_t& id : dependents) id = 0;
    if (text) title.AssignString(*text);
    SetBounds(FWRect(topLeft.h, topLeft.v, int16_t(topLeft.h + 16), int16_t(topLeft.v + 16)));
}

const FWString& CheckBox::GetName() const {
    static FWStr<31> name("CheckBox");
    return name;
}

ImageBuffer* CheckBox::GetIcon() const { return FW_ControlIcon(2000); }

void CheckBox::SetValue(bool newValue) {
    value = newValue;
    const bool disable = value == invertDependents;
    auto* window = dynamic_cast<FWAppWindow*>(GetWindow());
    if (!window) return;
    for (int32_t id : dependents)
        if (id != 0) window->ViewMngr().SetViewDisabled(id, disable, nullptr);
}

void CheckBox::SetTitle(const FWString& text) {
    title.AssignString(text);
    SetBounds(GetBounds());
}

void CheckBox::SetBounds(const FWRect& rect) {
    FWWindow* window = FW_NativeWindowOf(*this);
    const FWFontSpec font = window ? window->textFont : FWFontSpec();
    FWRect r = rect;
    r.bottom = int16_t(r.top + 16);
    r.right = int16_t(r.left + 16 + FWFontSpec::TextWidth(font, title.GetText(), int32_t(title.GetLength())));
    FWView::SetBounds(r);
}

void CheckBox::ResetValue() { SetValue(false); }

FWRect CheckBox::BoxRect() const {
    const FWRect b = GetBounds();
    return FWRect(b.left, int16_t(b.top + 2), int16_t(b.left + 12), int16_t(b.top + 14));
}

void CheckBox::Draw(FWDrawContext& c) {
    FWColorSaver colours(c);
    const FWRect b = GetBounds();
    if (lightLabel) c.DrawShadowedText(b.left + 15, b.bottom - 4, title, FW_White, FW_Black, 0, false);
    else c.DrawEngravedText(b.left + 15, b.bottom - 4, title, IsDisabled(), 0, false);
    FWRect box = BoxRect();
    c.SetForeColor(FW_Black);
    c.FrameRect(box);
    box.Grow(-1);
    c.DrawRaisedFrame(box, nullptr);
    box.Grow(-1);
    if (IsDisabled()) {
        c.EraseRectWithColor(&box, FW_GetStandardColor(0));
        if (DiskImage* mark = FW_GetSharedImage(5010, FW_FourCC("PICT"))) c.DrawImage(mark, box);
    } else if (value) {
        if (DiskImage* mark = FW_GetSharedImage(5008, FW_FourCC("argb"))) c.DrawImage(mark, box);
    } else {
        c.EraseRectWithColor(&box, FW_GetStandardColor(0));
    }
}

void CheckBox::Hilite(bool on) {
    if (!FW_NativeWindowOf(*this)) return;
    FWDrawContext c(static_cast<FWView*>(this));
    c.SetForeColor(on ? FW_Yellow : FW_Black);
    c.FrameRect(BoxRect());
}

CheckBoxTracker::CheckBoxTracker(CheckBox* box) : box(box), startingValue(box->GetValue()) { box->Hilite(true); }

void CheckBoxTracker::MouseMoved() {
    const bool nowInside = box->Contains(box->WindowToView(GetCurrentPoint()));
    if (nowInside == inside) return;
    inside = nowInside;
    box->Hilite(inside);
}

void CheckBoxTracker::EndTracking() {
    if (inside) box->SetValue(!startingValue);
}

bool CheckBox::MouseDown(const FWEvent& event) {
    CheckBoxTracker tracker(this);
    tracker.SetStart(FW_NativeWindowOf(*this), event.localPoint);
    tracker.Track();
    if (tracker.IsInside()) NotifyHit();
    FW_DrawViewNow(*this);
    return true;
}

FWView* CheckBox::Duplicate(FWPoint offset) {
    const FWRect b = GetBounds();
    return new CheckBox(GetWindow(), FWPoint(int16_t(b.left + offset.h), int16_t(b.top + offset.v)), &title);
}

void CheckBox::PrintSource(int32_t index, int32_t, std::FILE* out) {
    const FWRect b = GetBounds();
    std::fprintf(out, "\t\tpoint.Set(%d, %d);\n", b.left, b.top);
    std::fputs("\t\tstring.Set(\"", out);
    FW_PrintEscaped(out, title);
    std::fputs("\");\n", out);
    std::fprintf(out, "\t\tviewArray[%d] = new CheckBox(window, point, &string);\n", index);
}

void CheckBox::WriteTo(SerialStream& s) {
    s.WriteClassVersion("CheckBox", 1);
    FWView::WriteTo(s);
    s.WriteString(title);
    for (int32_t id : dependents) s.WriteSInt32(id);
    s.WriteUInt8(invertDependents ? 1 : 0);
    s.WriteUInt8(value ? 1 : 0);
    s.WriteUInt8(lightLabel ? 1 : 0);
}

void CheckBox::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    const uint8_t version = s.ReadClassVersion("CheckBox");
    FWView::ReadFrom(s, readingWindow);
    if (version != 1) return;
    s.ReadString(title);
    for (int32_t& id : dependents) id = s.ReadSInt32();
    invertDependents = s.ReadUInt8() != 0;
    value = s.ReadUInt8() != 0;
    lightLabel = s.ReadUInt8() != 0;
}

void Ctl_SetCheckBox(FWViewWindow* window, int32_t id, bool value, FWDrawContext* context) {
    auto* box = dynamic_cast<CheckBox*>(FW_FindViewByID(window, id));
    if (!box) return;
    box->SetValue(value);
    if (context && box->IsShown() && box->IsVisible()) FW_DrawViewNow(*box);
}

bool Ctl_GetCheckBox(FWViewWindow* window, int32_t id, FWView* view) {
    auto* box = dynamic_cast<CheckBox*>(view ? view : FW_FindViewByID(window, id));
    return box && box->GetValue();
}
