// Tab controls: tab geometry on top or at the left, the bevelled tabs and panel frame, switching by
// click or drag hover, the stored record.
//
// Sections: construction and layout; switching; drawing; stored form.
#include "framework/controls/TabControl.h"

#include "framework/app/FWAppWindow.h"
#include "framework/app/FWColor.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"
#include "framework/util/FWException.h"

#include <algorithm>

namespace {
SubClassFactory<FWView, TabControl> gTabControlFactory("TabControl");
}  // namespace

// ---- construction and layout -------------------------------------------------------------------------

TabControl::TabControl(FWViewWindow* window, const FWRect& bounds, int32_t count, const FWStr<31>* texts) {
    TabControl::Init(window, bounds, count, texts);
}

TabControl::~TabControl() { FW_UnregisterDropTarget(this); }

void TabControl::UpdateDropArea() {
    auto* window = dynamic_cast<FWAppWindow*>(GetWindow());
    if (window && IsVisible() && IsShown()) {
        FWRect row = GetBoundsInWindow();
        row.bottom = int16_t(row.top + 17);
        FW_RegisterDropTarget(this, window->GetHandle(), row);
    } else {
        FW_UnregisterDropTarget(this);
    }
}

void TabControl::SetVisible(bool value) {
    FWBranchingControl::SetVisible(value);
    UpdateDropArea();
}

void TabControl::VisibilityChanged() {
    FWBranchingControl::VisibilityChanged();
    UpdateDropArea();
}

void TabControl::Init(FWViewWindow* window, const FWRect& bounds, int32_t count, const FWStr<31>* texts) {
    SetWindow(window);
    FWView::SetBounds(bounds);
    count = std::max<int32_t>(count, 0);
    tabs.assign(size_t(count), Tab());
    titles.assign(size_t(count), FWStr<31>());
    for (int32_t i = 0; texts && i < count; ++i) titles[size_t(i)].AssignString(texts[i]);
    SetBranchCount(count);
    SetBounds(bounds);
}

const FWString& TabControl::GetName() const {
    static FWStr<31> name("TabControl");
    return name;
}

ImageBuffer* TabControl::GetIcon() const { return FW_ControlIcon(2013); }

void TabControl::SetBounds(const FWRect& rect) {
    FWWindow* window = FW_NativeWindowOf(*this);
    const FWFontSpec font = window ? window->textFont : FWFontSpec();
    FWRect b = rect;
    const int16_t T = b.top, L = b.left;
    int32_t minimumWidth = 0;
    for (size_t i = 0; i < tabs.size(); ++i)
        tabs[i].titleWidth = FWFontSpec::TextWidth(font, titles[i].GetText(), int32_t(titles[i].GetLength()));
    if (tabsOnTop) {
        panelRect = b;
        panelRect.top = int16_t(panelRect.top + 18);
        int32_t x = L + 10;
        for (Tab& tab : tabs) {
            const int32_t w = tab.titleWidth;
            tab.titlePosition = FWPoint(int16_t(x + 6), int16_t(T + 14));
            tab.rect = FWRect(int16_t(x), T, int16_t(x + w + 12), int16_t(T + 17));
            x += w + 16;
        }
        if (!tabs.empty()) minimumWidth = tabs.back().rect.right - L + 10;
    } else {
        int32_t m = 0;
        for (const Tab& tab : tabs) m = std::max(m, tab.titleWidth);
        panelRect = b;
        panelRect.left = int16_t(panelRect.left + m + 9);
        int32_t y = T + 5;
        for (Tab& tab : tabs) {
            tab.titlePosition = FWPoint(int16_t(L + 9), int16_t(y + 17));
            tab.rect = FWRect(L, int16_t(y), int16_t(L + m + 9), int16_t(y + 25));
            y += 29;
        }
    }
    if (b.right - L < minimumWidth) b.right = int16_t(L + minimumWidth);
    if (b.bottom - T < 80) b.bottom = int16_t(T + 80);
    FWView::SetBounds(b);
    if (firstLayout) firstLayout = false;
    else LayoutBranches();
    if (IsVisible() && IsShown()) UpdateDropArea();
}

// ---- switching ---------------------------------------------------------------------------------------

int32_t TabControl::HitTab(FWPoint windowPoint) const {
    const FWPoint p = WindowToView(windowPoint);
    for (int32_t i = 0; i < GetTabCount(); ++i) {
        FWRect r = tabs[size_t(i)].rect;
        if (i == GetCurrentIndex()) r.top = int16_t(r.top - 2);
        if (r.Contains(p)) return i;
    }
    return -1;
}

bool TabControl::SwitchTo(int32_t index) {
    if (index < 0 || index == GetCurrentIndex()) return false;
    SelectBranch(index);
    if (FW_NativeWindowOf(*this)) {
        FWDrawContext context(static_cast<FWView*>(this));
        ErasePanel(context, GetBounds());
    }
    if (auto* window = dynamic_cast<FWAppWindow*>(GetWindow())) {
        FWDrawContext context(static_cast<FWWindow*>(window));
        window->ViewMngr().DrawTree(context, this);
    }
    return true;
}

bool TabControl::MouseDown(const FWEvent& event) {
    if (!SwitchTo(HitTab(event.localPoint))) return false;
    NotifyHit();
    return true;
}

void TabControl::DragOver(FWPoint windowPoint) { SwitchTo(HitTab(windowPoint)); }

// ---- drawing -----------------------------------------------------------------------------------------

namespace {
struct Pen {
    FWDrawContext& c;
    bool disabled;
    void Black() { c.SetForeColor(disabled ? FW_GetStandardColor(10) : FW_Black); }
    void Std(int32_t n) { c.SetForeColor(FW_GetStandardColor(n)); }
    void Line(int32_t h1, int32_t v1, int32_t h2, int32_t v2) {
        c.MoveTo(h1, v1);
        c.LineTo(h2, v2);
    }
    void Dot(int32_t h, int32_t v) { Line(h, v, h, v); }
};
}  // namespace

void TabControl::ErasePanel(FWDrawContext& c, const FWRect& b) {
    FWRect inside(int16_t(b.left + 3), int16_t(b.top + 21), int16_t(b.right - 5), int16_t(b.bottom - 5));
    c.EraseRectWithColor(&inside, FW_GetStandardColor(0));
}

void TabControl::DrawPanelFrame(FWDrawContext& c) {
    Pen p{c, IsDisabled()};
    const int32_t T = panelRect.top, L = panelRect.left, B = panelRect.bottom - 3, R = panelRect.right - 3;
    p.Black();
    p.Line(L + 2, T, R - 2, T);
    p.Line(L + 2, B, R - 2, B);
    p.Line(L, T + 2, L, B - 2);
    p.Line(R, T + 2, R, B - 2);
    p.Dot(L + 1, T + 1);
    p.Dot(R - 1, T + 1);
    p.Dot(L + 1, B - 1);
    p.Dot(R - 1, B - 1);
    p.Std(1);
    p.Line(L + 2, T + 1, R - 3, T + 1);
    p.Line(L + 1, T + 2, R - 4, T + 2);
    p.Line(L + 1, T + 3, L + 1, B - 3);
    p.Line(L + 2, T + 3, L + 2, B - 4);
    p.Std(2);
    p.Line(L + 4, B - 2, R - 1, B - 2);
    p.Line(L + 3, B - 1, R - 2, B - 1);
    p.Line(R - 2, B - 3, R - 2, T + 4);
    p.Line(R - 1, B - 3, R - 1, T + 3);
    p.Std(3);
    p.Dot(R - 1, T + 2);
    p.Dot(R - 2, T + 3);
    p.Dot(L + 2, B - 1);
    p.Dot(L + 3, B - 2);
    p.Std(4);
    p.Dot(R - 3, B - 3);
    p.Std(5);
    p.Dot(R - 2, T + 2);
    p.Dot(L + 2, B - 2);
    p.Std(6);
    p.Dot(R - 3, T + 3);
    p.Dot(L + 3, B - 3);
    p.Std(7);
    p.Dot(R - 2, T + 1);
    p.Dot(R - 3, T + 2);
    p.Dot(L + 1, B - 2);
    p.Dot(L + 2, B - 3);
    p.Std(8);
    p.Dot(L + 3, T + 3);
    const int32_t R2 = R + 2, B2 = B + 2;
    p.Std(9);
    p.Line(R2 - 1, T + 3, R2 - 1, B2 - 2);
    p.Line(R2, T + 4, R2, B2 - 3);
    p.Line(R2 - 3, B2 - 2, R2 - 2, B2 - 2);
    p.Dot(R2 - 2, B2 - 3);
    p.Line(L + 3, B2 - 1, R2 - 2, B2 - 1);
    p.Line(L + 5, B2, R2 - 3, B2);
}

void TabControl::DrawTabOnTop(FWDrawContext& c, int32_t index, bool current) {
    const FWRect& tr = tabs[size_t(index)].rect;
    const int32_t t = tr.top, l = tr.left, b = tr.bottom, r = tr.right;
    if (current) {
        FWRect strip(int16_t(l), int16_t(t), int16_t(r), int16_t(t + 5));
        c.EraseRectWithColor(&strip, FW_GetStandardColor(0));
        FWRect below(int16_t(l), int16_t(b + 1), int16_t(r), int16_t(b + 4));
        c.EraseRectWithColor(&below, FW_GetStandardColor(0));
    } else {
        FWRect strip(int16_t(l), int16_t(t), int16_t(r + 1), int16_t(t + 4));
        c.EraseRectWithColor(&strip, FW_GetStandardColor(0));
    }
    const int32_t tt = current ? t : t + 2, e = current ? 1 : -1;
    Pen p{c, IsDisabled()};
    p.Black();
    p.Line(l + 2, tt, r - 2, tt);
    p.Line(l, tt + 2, l, b - 1);
    p.Line(r, tt + 2, r, b - 1);
    p.Dot(l + 1, tt + 1);
    p.Dot(r - 1, tt + 1);
    p.Std(1);
    p.Line(l + 2, tt + 1, r - 3, tt + 1);
    p.Line(l + 1, tt + 2, r - 4, tt + 2);
    p.Line(l + 1, tt + 3, l + 1, b + e);
    p.Line(l + 2, tt + 3, l + 2, b + e);
    p.Std(2);
    p.Line(r - 2, b + e, r - 2, tt + 4);
    p.Line(r - 1, b + e, r - 1, tt + 3);
    p.Std(3);
    p.Dot(r - 1, tt + 2);
    p.Dot(r - 2, tt + 3);
    p.Std(5);
    p.Dot(r - 2, tt + 2);
    p.Std(6);
    p.Dot(r - 3, tt + 3);
    p.Std(7);
    p.Dot(r - 2, tt + 1);
    p.Dot(r - 3, tt + 2);
    p.Std(8);
    p.Dot(l + 3, tt + 3);
    p.Std(0);
    p.Line(r + 1, tt + 3, r + 1, b - 1);
    p.Line(r + 2, tt + 5, r + 2, b - 1);
}

void TabControl::DrawTabAtLeft(FWDrawContext& c, int32_t index, bool current) {
    const FWRect& tr = tabs[size_t(index)].rect;
    const int32_t t = tr.top, l = tr.left, b = tr.bottom, r = tr.right;
    if (current) {
        FWRect strip(int16_t(r), int16_t(t + 3), int16_t(r + 3), int16_t(b - 2));
        c.EraseRectWithColor(&strip, FW_GetStandardColor(0));
    } else {
        FWRect strip(int16_t(l), int16_t(t), int16_t(l + 4), int16_t(b + 1));
        c.EraseRectWithColor(&strip, FW_GetStandardColor(0));
    }
    const int32_t ll = current ? l : l + 2, x = current ? r : r - 1;
    Pen p{c, IsDisabled()};
    p.Black();
    p.Line(ll + 2, t, r - 1, t);
    p.Line(ll + 2, b, r - 1, b);
    p.Line(ll, t + 2, ll, b - 2);
    p.Dot(ll + 1, t + 1);
    p.Dot(ll + 1, b - 1);
    p.Std(current ? 2 : 1);
    p.Line(ll + 2, t + 1, x, t + 1);
    p.Line(ll + 1, t + 2, x, t + 2);
    p.Line(ll + 1, t + 3, ll + 1, b - 3);
    p.Line(ll + 2, t + 3, ll + 2, b - 4);
    p.Std(current ? 1 : 2);
    p.Line(ll + 4, b - 2, x, b - 2);
    p.Line(ll + 3, b - 1, x, b - 1);
    p.Std(current ? 1 : 3);
    p.Dot(ll + 2, b - 1);
    p.Dot(ll + 3, b - 2);
    p.Std(current ? 8 : 5);
    p.Dot(ll + 2, b - 2);
    p.Std(current ? 7 : 6);
    p.Dot(ll + 3, b - 3);
    p.Std(current ? 6 : 7);
    p.Dot(ll + 1, b - 2);
    p.Dot(ll + 2, b - 3);
    p.Std(current ? 6 : 8);
    p.Dot(ll + 3, t + 3);
    p.Std(9);
    p.Line(ll + 3, b + 1, r - 2, b + 1);
}

void TabControl::Draw(FWDrawContext& c) {
    FWColorSaver colours(c);
    for (int32_t i = 0; i < GetTabCount(); ++i) {
        const Tab& tab = tabs[size_t(i)];
        c.DrawEngravedText(tab.titlePosition.h, tab.titlePosition.v, titles[size_t(i)], IsDisabled(), 0, false);
    }
    DrawPanelFrame(c);
    for (int32_t i = 0; i < GetTabCount(); ++i) {
        if (tabsOnTop) DrawTabOnTop(c, i, i == GetCurrentIndex());
        else DrawTabAtLeft(c, i, i == GetCurrentIndex());
    }
}

// ---- copies, source and stored form --------------------------------------------------------------------

FWView* TabControl::Duplicate(FWPoint offset) {
    FWRect moved = GetBounds();
    moved.Offset(offset.h, offset.v);
    // Titles copied for exactly as many tabs as there are.
    const std::vector<FWStr<31>> copied = titles;
    return new TabControl(GetWindow(), moved, GetTabCount(), copied.data());
}

void TabControl::PrintSource(int32_t index, int32_t, std::FILE* out) {
    for (int32_t i = 0; i < GetTabCount(); ++i) {
        std::fprintf(out, "\t\tstrings[%d].Set(\"", i);
        FW_PrintEscaped(out, titles[size_t(i)]);
        std::fputs("\");\n", out);
    }
    const FWRect r = GetBounds();
    std::fprintf(out, "\t\trect.Set(%d, %d, %d, %d);\n", r.left, r.top, r.right, r.bottom);
    std::fprintf(out, "\t\tviewArray[%d] = new TabControl(window, rect, %d, strings);\n", index, GetTabCount());
}

void TabControl::WriteTo(SerialStream& s) {
    s.WriteClassVersion("TabControl", 1);
    FWBranchingControl::WriteTo(s);
    s.WriteSInt32(0);
    s.WriteSInt32(0);
    s.WriteUInt8(spare ? 1 : 0);
    s.WriteSInt16(panelRect.top);
    s.WriteSInt16(panelRect.left);
    s.WriteSInt16(panelRect.bottom);
    s.WriteSInt16(panelRect.right);
    s.WriteUInt8(tabsOnTop ? 1 : 0);
    for (int32_t i = 0; i < GetTabCount(); ++i) {
        const Tab& tab = tabs[size_t(i)];
        s.WriteSInt16(tab.rect.top);
        s.WriteSInt16(tab.rect.left);
        s.WriteSInt16(tab.rect.bottom);
        s.WriteSInt16(tab.rect.right);
        s.WriteSInt16(tab.titlePosition.v);
        s.WriteSInt16(tab.titlePosition.h);
        s.WriteSInt32(tab.titleWidth);
        s.WriteString(titles[size_t(i)]);
    }
}

void TabControl::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    const uint8_t version = s.ReadClassVersion("TabControl");
    FWBranchingControl::ReadFrom(s, readingWindow);
    if (version != 1) return;
    const int32_t count = GetBranchCount();
    s.ReadSInt32();
    s.ReadSInt32();
    spare = s.ReadUInt8() != 0;
    panelRect.top = s.ReadSInt16();
    panelRect.left = s.ReadSInt16();
    panelRect.bottom = s.ReadSInt16();
    panelRect.right = s.ReadSInt16();
    tabsOnTop = s.ReadUInt8() != 0;
    // A tab takes at least its rectangle, position, width and a 0 byte: a count the record cannot hold
    // is refused before anything is allocated.
    constexpr uint32_t kSmallestTab = 8 + 4 + 4 + 1;
    if (count < 0 || uint32_t(count) > (s.GetSize() - s.GetPosition()) / kSmallestTab) throw FWReadFailedException();
    tabs.assign(size_t(count), Tab());
    titles.assign(size_t(count), FWStr<31>());
    for (int32_t i = 0; i < count; ++i) {
        Tab& tab = tabs[size_t(i)];
        tab.rect.top = s.ReadSInt16();
        tab.rect.left = s.ReadSInt16();
        tab.rect.bottom = s.ReadSInt16();
        tab.rect.right = s.ReadSInt16();
        tab.titlePosition.v = s.ReadSInt16();
        tab.titlePosition.h = s.ReadSInt16();
        tab.titleWidth = s.ReadSInt32();
        s.ReadString(titles[size_t(i)]);
    }
    // The branches keep their stored state while the tabs are measured again.
    firstLayout = true;
    SetBounds(GetBounds());
}

int32_t Ctl_GetTabControl(FWViewWindow* window, int32_t id, FWView* view) {
    auto* tabs = dynamic_cast<TabControl*>(view ? view : FW_FindViewByID(window, id));
    return tabs ? tabs->GetCurrentIndex() : 0;
}
