// Popup controls: menu and selection, label layout, drawing, the click that tracks the popup menu,
// the stored record with its item texts, printed source and access by view ID.
#include "framework/controls/Popup.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWColor.h"
#include "framework/app/FWMenu.h"
#include "framework/app/FWPopupInfo.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/FWPopupMenu.h"
#include "framework/util/FWStream.h"

#include <algorithm>

namespace {
SubClassFactory<FWView, Popup> gPopupFactory("Popup");
constexpr int32_t kArrowImageId = 700;
}  // namespace

Popup::Popup(FWViewWindow* window, const FWRect& bounds, const FWString* text) {
    Popup::Init(window, bounds, text, 0, true);
}

Popup::~Popup() {
    delete popupMenu;
    DiskImage::Release(arrowImage);
}

const FWString& Popup::GetName() const {
    static FWStr<31> name("Popup");
    return name;
}

ImageBuffer* Popup::GetIcon() const { return FW_ControlIcon(2002); }

int32_t Popup::AdjustMode(int32_t mode) const { return FW_WidthOnlyMode(mode); }

void Popup::ReplacePopupMenu(FWPopupMenu* menu) {
    if (popupMenu != menu) delete popupMenu;
    popupMenu = menu;
}

void Popup::Init(FWViewWindow* window, const FWRect& bounds, const FWString* text, int32_t selectedIndex,
                 bool show) {
    SetWindow(window);
    showSelection = show;
    selected = selectedIndex;
    FWRect r = bounds;
    if (showSelection && r.bottom - r.top < 16) r.bottom = int16_t(r.top + 16);
    if (showSelection && selected != -1 && popupMenu && popupMenu->GetOpMenu())
        if (FWUserOp* op = popupMenu->GetOpMenu()->GetOpAt(selected)) displayedText.AssignString(op->GetText());
    if (text) title.AssignString(*text);
    else title.Set("");
    LoadArrow();
    SetBounds(r);
}

void Popup::InitWithMenu(FWViewWindow* window, FWOpMenu* menu, bool owns) {
    SetWindow(window);
    ownsMenu = owns;
    if (menu) ReplacePopupMenu(new FWPopupMenu(menu, owns));
}

void Popup::SetMenu(FWOpMenu* menu, bool owns) {
    ownsMenu = owns;
    ReplacePopupMenu(new FWPopupMenu(menu, owns));
    selected = 0;
    if (menu)
        if (FWUserOp* first = menu->GetFirstChild()) SetDisplayedText(first->GetText());
}

void Popup::SetTitle(const FWString& text) {
    title.AssignString(text);
    LayoutLabel();
}

const FWDynamicString* Popup::GetSelectedText() const {
    if (selected == -1 || !popupMenu || !popupMenu->GetOpMenu()) return nullptr;
    FWUserOp* op = popupMenu->GetOpMenu()->GetOpAt(selected);
    return op ? &op->GetText() : nullptr;
}

int32_t Popup::GetItemCount() const {
    if (!popupMenu || !popupMenu->GetOpMenu()) return 0;
    int32_t n = 0;
    for (FWUserOp* op = popupMenu->GetOpMenu()->GetFirstChild(); op; op = op->GetNextSibling()) ++n;
    return n;
}

void Popup::SetSelected(int32_t index) {
    const int32_t count = popupMenu && popupMenu->GetOpMenu() ? popupMenu->GetOpMenu()->GetCount() : 0;
    if (index < 0) index = -1;
    else if (index >= count) index = count - 1;
    if (index == selected) return;
    selected = index;
    if (!showSelection || selected == -1) return;
    FWUserOp* op = popupMenu->GetOpMenu()->GetOpAt(selected);
    if (op && !(op->GetFlags() & kFWOpCommandItem)) SetDisplayedText(op->GetText());
}

void Popup::SetDisplayedText(const FWString& text) {
    displayedText.AssignString(text);
    if (showSelection) Invalidate();
}

void Popup::LoadArrow() {
    if (arrowImage) DiskImage::Release(arrowImage);
    arrowImage = DiskImage::Acquire(kArrowImageId, FW_FourCC("argb"));
}

void Popup::SetBounds(const FWRect& r) {
    FWView::SetBounds(r);
    LayoutLabel();
}

void Popup::LayoutLabel() {
    const FWRect b = GetBounds();
    labelPosition = FWPoint(b.left, int16_t(b.top + 11));
    if (title.GetLength() == 0) {
        labelWidth = 0;
        return;
    }
    FWWindow* window = FW_NativeWindowOf(*this);
    const FWFontSpec font = window ? window->textFont : FWFontSpec();
    int32_t room = b.Width() - 6;
    if (arrowImage) room -= arrowImage->Width();
    if (showSelection && displayedText.GetLength() != 0) room -= 15;
    const int32_t width = FWFontSpec::TextWidth(font, title.GetText(), int32_t(title.GetLength()));
    labelWidth = int16_t(std::min(width, room) + 2);
}

void Popup::DrawBox(FWDrawContext& c) {
    FWColorSaver colours(c, FWColorSaver::Keep::kForegroundOnly);
    FWRect r = GetBounds();
    r.left = int16_t(labelPosition.h + labelWidth);
    FWRect inner = r;
    inner.Grow(-1);
    c.FillRectWithColor(&inner, FW_GetStandardColor(0));
    const int32_t l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
    c.SetForeColor(FW_Black);
    auto line = [&](int32_t h1, int32_t v1, int32_t h2, int32_t v2) {
        c.MoveTo(h1, v1);
        c.LineTo(h2, v2);
        c.PlotPixel(h2, v2);
    };
    line(l + 1, t, rr - 1, t);
    line(rr, t + 1, rr, b - 1);
    line(rr - 1, b, l + 1, b);
    line(l, b - 1, l, t + 1);
    const FWRect bevel(int16_t(l + 1), int16_t(t + 1), int16_t(rr), int16_t(b));
    c.DrawRaisedFrame(bevel, nullptr);
}

void Popup::Draw(FWDrawContext& c) {
    const bool disabled = IsDisabled() || HasDisabledAncestor(this);
    if (title.GetLength() != 0)
        c.DrawEngravedText(labelPosition.h, labelPosition.v, title, disabled, labelWidth, true);
    DrawBox(c);
    const FWRect b = GetBounds();
    int32_t arrowLeft = b.right;
    if (arrowImage) {
        arrowLeft = b.right - arrowImage->Width() - 4;
        const FWRect at(int16_t(arrowLeft), int16_t(b.top + 2), int16_t(arrowLeft + arrowImage->Width()),
                        int16_t(b.top + 2 + arrowImage->Height()));
        c.DrawImage(arrowImage, at);
        if (disabled) c.TintRect(at, 0.6, FW_GetStandardColor(0), nullptr);
    }
    if (displayedText.GetLength() != 0) {
        const int32_t h = labelPosition.h + labelWidth + 4;
        const int32_t limit = (arrowImage ? arrowLeft : b.right) - 4;
        c.DrawEngravedText(h, labelPosition.v, displayedText, disabled, std::max(limit - h, 1), true);
    }
}

bool Popup::MouseDown(const FWEvent&) {
    if (!popupMenu) return false;
    const FWRect b = GetBoundsInWindow();
    FWPoint anchor(int16_t(showSelection ? b.left + labelWidth + 1 : b.right + labelWidth), int16_t(b.top + 1));
    if (FWWindow* window = FW_NativeWindowOf(*this)) window->LocalToGlobal(anchor);
    NotifyTracking(0);
    FWUserOp* chosenOp = nullptr;
    const int32_t chosen = popupMenu->Track(anchor, showSelection ? selected : -1, &chosenOp);
    if (chosen == -1) return true;
    NotifyTracking(2);
    const uint32_t flags = chosenOp ? chosenOp->GetFlags() : 0;
    if (chosen != selected && !(flags & (kFWOpDisabled | kFWOpSeparator))) {
        const int32_t previous = selected;
        SetSelected(chosen);
        if (!hitOnEveryChoice) {
            FW_HidePopupInfo();
            NotifyHit();
        }
        if (flags & kFWOpCommandItem) selected = previous;
    }
    if (hitOnEveryChoice) NotifyHit();
    return true;
}

FWView* Popup::Duplicate(FWPoint offset) {
    auto* copy = new Popup;
    FWRect r = GetBounds();
    r.Offset(offset.h, offset.v);
    copy->Init(GetWindow(), r, &title, 0, true);
    return copy;
}

void Popup::PrintSource(int32_t index, int32_t, std::FILE* out) {
    const FWRect r = GetBounds();
    std::fprintf(out, "\t\trect.Set(%d, %d, %d, %d);\n", r.left, r.top, r.right, r.bottom);
    std::fprintf(out, "\t\tstring.Set(\"");
    FW_PrintEscaped(out, title);
    std::fprintf(out, "\");\n");
    std::fprintf(out, "\t\tviewArray[%d] = new Popup(window, rect, &string);\n", index);
}

void Popup::WriteTo(SerialStream& s) {
    s.WriteClassVersion("Popup", 2);
    FWView::WriteTo(s);
    s.WriteString(title);
    s.WriteUInt8(showSelection ? 1 : 0);
    s.WriteSInt32(selected);
    s.WriteUInt8(hitOnEveryChoice ? 1 : 0);
    s.WriteSInt16(labelWidth);
    const int32_t n = GetItemCount();
    s.WriteSInt32(n);
    if (n > 0)
        for (FWUserOp* op = popupMenu->GetOpMenu()->GetFirstChild(); op; op = op->GetNextSibling())
            s.WriteString(op->GetText());
}

void Popup::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    const uint8_t version = s.ReadClassVersion("Popup");
    FWView::ReadFrom(s, readingWindow);
    ownsMenu = true;
    if (version != 1 && version != 2) return;
    FWDynamicString storedTitle;
    s.ReadString(storedTitle);
    const bool show = (s.ReadUInt8() != 0);
    const int32_t index = s.ReadSInt32();
    hitOnEveryChoice = (s.ReadUInt8() != 0);
    const int16_t storedLabelWidth = version == 2 ? s.ReadSInt16() : 0;
    const int32_t n = s.ReadSInt32();
    // Every text takes at least its 0 byte: a count beyond the bytes left is damage.
    if (n > 0 && uint32_t(n) > s.GetSize() - s.GetPosition()) throw FWReadFailedException();
    FWPopupMenu* made = nullptr;
    if (n > 0) {
        auto* menu = new FWOpMenu("", 0, kFWOpIsMenu, 0, 0, nullptr, nullptr, nullptr);
        for (int32_t i = 0; i < n; ++i) {
            FWDynamicString text;
            s.ReadString(text);
            menu->AppendOp(new FWOpItem(text.GetText(), 0, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0));
        }
        made = new FWPopupMenu(menu, true);
    }
    ReplacePopupMenu(made);
    DiskImage::Release(arrowImage);
    arrowImage = nullptr;
    FWViewWindow* window = readingWindow ? readingWindow : GetWindow();
    Init(window, GetBounds(), &storedTitle, index, show);
    if (version == 2) {
        FWWindow* native = FW_NativeWindowOf(*this);
        const FWFontSpec font = native ? native->textFont : FWFontSpec();
        const int32_t d = storedLabelWidth -
                          (FWFontSpec::TextWidth(font, storedTitle.GetText(), int32_t(storedTitle.GetLength())) + 2);
        FWRect& b = GetBoundsRef();
        b.left = int16_t(b.left + d);
        labelPosition.h = int16_t(labelPosition.h + d);
    }
}

int32_t Ctl_GetPopup(FWViewWindow* window, int32_t id, FWView* view) {
    auto* popup = dynamic_cast<Popup*>(view ? view : FW_FindViewByID(window, id));
    return popup ? popup->GetSelected() : -1;
}

void Ctl_SetPopup(FWViewWindow* window, int32_t id, int32_t index, FWDrawContext* context) {
    auto* popup = dynamic_cast<Popup*>(FW_FindViewByID(window, id));
    if (!popup) return;
    popup->SetSelected(index);
    if (context && popup->IsShown() && popup->IsVisible()) FW_DrawViewNow(*popup);
}
