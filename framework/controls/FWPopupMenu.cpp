// Popup menus: item metrics, opening and placing levels, drawing, hit testing, scrolling, and the
// modal tracking loop with its sticky mode, idle close, submenu delay and grace, and the choice flash.
#include "framework/controls/FWPopupMenu.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWMenu.h"
#include "framework/app/FWPlatform.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool gPaintsAll = false;

constexpr int32_t kBand = 10;              // height of each scroll band
constexpr int32_t kIdleTicks = 900;        // a sticky menu closes after this long without movement
constexpr int32_t kStickyTicks = 30;       // a release this soon after opening keeps the menu open
constexpr int32_t kGraceTicks = 60;
constexpr int32_t kFlashTicks = 4;

FWColor32 Halfway(FWColor32 c, FWColor32 target) {
    auto mix = [](uint8_t a, uint8_t b) { return uint8_t(int32_t(a) + (int32_t(b) - int32_t(a)) / 2); };
    return FWColor32{mix(c.blue, target.blue), mix(c.green, target.green), mix(c.red, target.red), c.alpha};
}

void HLine(FWDrawContext& c, int32_t h, int32_t v, int32_t length, FWColor32 colour) {
    if (length <= 0) return;
    FWRect r(int16_t(h), int16_t(v), int16_t(h + length), int16_t(v + 1));
    c.FillRectWithColor(&r, colour);
}

void VLine(FWDrawContext& c, int32_t h, int32_t v, int32_t length, FWColor32 colour) {
    if (length <= 0) return;
    FWRect r(int16_t(h), int16_t(v), int16_t(h + 1), int16_t(v + length));
    c.FillRectWithColor(&r, colour);
}

FWUserOp* NextOp(const FWUserOp* op) { return op ? op->GetNextSibling() : nullptr; }

FWUserOp* LastOp(const FWOpMenu* m) {
    FWUserOp* last = nullptr;
    for (FWUserOp* op = m->GetFirstChild(); op; op = op->GetNextSibling()) last = op;
    return last;
}

}  // namespace

void FW_SetPopupMenuPaintsAll(bool on) { gPaintsAll = on; }
bool FW_IsPopupWindow(const FWAppWindow* window) { return window && window->GetKind() == kFWPopupWindowKind; }

// ---- the level window -----------------------------------------------------------------------------

FWPopupMenu::FWPopupWindow::FWPopupWindow(FWPopupMenu* owner, Level* level, const FWRect& frame)
    : FWAppWindow(kFWPopupWindowKind, frame), owner(owner), level(level) {
    SetDraggable(false);
    SetContentOffsets(0, 0);
    SetOriginH(0);
    SetOriginV(0);
}

void FWPopupMenu::FWPopupWindow::Draw(const FWEvent&, FWDrawContext& c) {
    owner->DrawLevel(*level, c);
}

// ---- the object ---------------------------------------------------------------------------------

FWPopupMenu::FWPopupMenu(FWOpMenu* menu, bool owns) : menu(menu), owns(owns) {
    font.fontNumber = 1;
    font.size = 9;
    MeasureFont();
}

FWPopupMenu::~FWPopupMenu() {
    while (levels) DeleteLevel(levels);
    if (owns) delete menu;
}

void FWPopupMenu::SetOpMenu(FWOpMenu* newMenu, bool newOwns) {
    if (owns && newMenu != menu) delete menu;
    menu = newMenu;
    owns = newOwns;
}

void FWPopupMenu::MeasureFont() {
    const FWFontMetrics m = FWFontSpec::GetMetrics(font);
    lineHeight = int16_t(m.ascent + m.descent + m.leading + 2);
    ascent = int16_t(m.ascent);
}

void FWPopupMenu::SetColours() {
    const FWColor32 black = FW_Black;
    textColour = black;
    backgroundColour = FW_GetStandardColor(0);
    highlightColour = FW_GetStandardColor(11);
    disabledColour = Halfway(backgroundColour, FWColor32{0, 0, 0, backgroundColour.alpha});
    shadowColour = FW_White;
    lightEdge = FW_White;
    darkEdge = disabledColour;
}

bool FWPopupMenu::OpensSubmenu(const FWUserOp* op) {
    return op && (op->GetFlags() & kFWOpIsMenu) && op->GetFirstChild();
}

void FWPopupMenu::GetKeyText(const FWUserOp* op, FWString& text) {
    char buffer[6] = {'C', 'm', 'd', '-', char(op->GetKeyChar()), 0};
    text.Set(buffer);
}

int32_t FWPopupMenu::GetItemHeight(const FWUserOp* op) const {
    if (op->GetFlags() & kFWOpSeparator) return 6;
    int32_t h = lineHeight;
    if (const DiskImage* image = op->GetPicture1()) h = std::max(h, int32_t(image->Height()) + 2);
    return h;
}

int32_t FWPopupMenu::GetItemWidth(const FWUserOp* op) const {
    if (op->GetFlags() & kFWOpSeparator) return 0;
    const FWDynamicString& text = op->GetText();
    int32_t w = FWFontSpec::TextWidth(font, text.GetText(), int32_t(text.GetLength()));
    w += OpensSubmenu(op) || (op->GetFlags() & kFWOpIsMenu) ? 27 : 19;
    if (const DiskImage* image = op->GetPicture1()) w += image->Width() + 4;
    if (op->GetKeyChar()) {
        FWStr<15> key;
        GetKeyText(op, key);
        w += FWFontSpec::TextWidth(font, key.GetText(), int32_t(key.GetLength())) + 8;
    }
    return w;
}

int32_t FWPopupMenu::GetMenuWidth(const FWOpMenu* m) const {
    int32_t w = 10;
    for (FWUserOp* op = m->GetFirstChild(); op; op = op->GetNextSibling()) w = std::max(w, GetItemWidth(op));
    return w;
}

FWRect FWPopupMenu::ComputeBounds(FWPoint point, int32_t startIndex, const FWOpMenu* m, int32_t place) const {
    const int32_t width = GetMenuWidth(m);
    int32_t height = 0, before = 0, i = 0;
    for (FWUserOp* op = m->GetFirstChild(); op; op = op->GetNextSibling(), ++i) {
        if (i < startIndex) before += GetItemHeight(op);
        height += GetItemHeight(op);
    }
    height = std::max(height, 4);
    int32_t left = point.h, top = point.v - before;
    if (place == kCentredOnPoint) {
        left = point.h - width / 2;
        top = point.v - height / 2;
    } else if (place == kRightEdgeAtPoint) {
        left = point.h - width;
    }
    return FWRect(int16_t(left), int16_t(top), int16_t(left + width), int16_t(top + height));
}

void FWPopupMenu::GetSize(int16_t& width, int16_t& height) {
    width = height = 0;
    if (!menu) return;
    const FWRect r = ComputeBounds(FWPoint(0, 0), 0, menu, kStartItemAtPoint);
    width = r.Width();
    height = r.Height();
}

FWUserOp* FWPopupMenu::FindStartItem(const FWOpMenu* m, int32_t& index) const {
    if (index < 0) return nullptr;
    FWUserOp* op = m->GetOpAt(index);
    if (!op) {
        index = 0;
        op = m->GetFirstChild();
    }
    return op;
}

FWRect FWPopupMenu::WindowFrame(const Level& level) const { return level.window->GetFrameRect(); }

bool FWPopupMenu::HiddenAbove(const Level& l) {
    return l.scrollState == 1 || (l.scrollState == 0 && l.firstVisibleIndex > 0);
}

bool FWPopupMenu::HiddenBelow(const Level& l) {
    return l.scrollState == 2 || (l.scrollState == 0 && l.lastVisible && l.lastVisible->GetNextSibling());
}

// ---- opening a level ----------------------------------------------------------------------------

FWPopupMenu::Level* FWPopupMenu::OpenLevel(FWPoint point, int32_t startIndex, FWOpMenu* m, int32_t place,
                                           bool leftwards) {
    for (FWUserOp* op = m->GetFirstChild(); op; op = op->GetNextSibling())
        op->SetFlags(op->GetFlags() & ~kFWOpHighlighted);
    FWUserOp* start = FindStartItem(m, startIndex);

    // Fit the menu to the screen: cut to its width, move in from the sides, cut to whole lines that
    // fit, move in from the top or the bottom.
    FWRect r = ComputeBounds(point, start ? startIndex : -1, m, place);
    const int32_t screenWidth = screen.Width(), screenHeight = screen.Height();
    if (r.Width() > screenWidth) r.right = int16_t(r.left + screenWidth);
    if (r.left < screen.left) r.Offset(int16_t(screen.left - r.left), 0);
    else if (r.right > screen.right) r.Offset(int16_t(screen.right - r.right), 0);
    if (r.Height() > screenHeight && lineHeight > 0) r.bottom = int16_t(r.top + screenHeight / lineHeight * lineHeight);
    if (r.top < screen.top) r.Offset(0, int16_t(screen.top - r.top));
    else if (r.bottom > screen.bottom) r.Offset(0, int16_t(screen.bottom - r.bottom));

    auto* level = new Level;
    level->menu = m;
    level->opensLeftwards = leftwards;
    FWRect frame = r;
    frame.Grow(1);
    level->window = new FWPopupWindow(this, level, frame);
    level->context = new FWDrawContext(level->window);
    level->itemRect = FWRect(1, 1, int16_t(1 + r.Width()), int16_t(1 + r.Height()));
    level->visibleArea = level->itemRect;
    level->visibleArea.top = int16_t(level->visibleArea.top + kBand);
    level->visibleArea.bottom = int16_t(level->visibleArea.bottom - kBand);
    level->next = levels;
    levels = level;
    openedFrames.push_back(frame);

    level->window->Show();
    const FWRect area(0, 0, frame.Width(), frame.Height());
    level->context->SetClipRect(&area);
    PlaceStartItem(*level, point.v - frame.top, start, startIndex);
    DrawLevel(*level, *level->context);
    return level;
}

int32_t FWPopupMenu::FirstItemTop(const Level& l) const {
    int32_t top = l.offset;
    int32_t i = 0;
    for (FWUserOp* op = l.menu->GetFirstChild(); op && i < l.firstVisibleIndex; op = op->GetNextSibling(), ++i)
        top -= GetItemHeight(op);
    return top;
}

void FWPopupMenu::SetFirstFromTop(Level& l, int32_t firstItemTop) {
    int32_t top = firstItemTop, i = 0;
    FWUserOp* op = l.menu->GetFirstChild();
    while (op) {
        if (top >= (i == 0 ? 0 : kBand)) break;
        top += GetItemHeight(op);
        op = op->GetNextSibling();
        ++i;
    }
    if (!op) {   // nothing fits below the band: keep the last item
        op = LastOp(l.menu);
        top -= GetItemHeight(op);
        --i;
    }
    l.firstVisible = op;
    l.firstVisibleIndex = i;
    l.offset = int16_t(top);
}

void FWPopupMenu::PlaceStartItem(Level& l, int32_t pointV, FWUserOp* start, int32_t startIndex) {
    l.scrollState = 0;
    FWUserOp* first = l.menu->GetFirstChild();
    if (!start) {
        l.firstVisible = first;
        l.firstVisibleIndex = 0;
        l.offset = 0;
        FindLastVisible(l);
        return;
    }
    const int32_t end = pointV + GetItemHeight(start);
    if (end > l.itemRect.bottom || (start->GetNextSibling() && end > l.visibleArea.bottom)) {
        l.scrollState = 2;
        l.firstVisible = first;
        l.firstVisibleIndex = 0;
        l.offset = 0;
        l.lastVisible = nullptr;
        return;
    }
    // Walk back from the start item while the earlier item still fits.
    int32_t index = startIndex, top = pointV;
    FWUserOp* op = start;
    auto fits = [&](int32_t i, int32_t t) { return i == 0 ? t >= l.itemRect.top : t >= l.visibleArea.top; };
    while (index > 0) {
        FWUserOp* previous = l.menu->GetOpAt(index - 1);
        const int32_t previousTop = top - GetItemHeight(previous);
        if (!fits(index - 1, previousTop)) break;
        op = previous;
        --index;
        top = previousTop;
    }
    if (!fits(index, top)) {
        l.scrollState = 1;
        l.firstVisible = LastOp(l.menu);
        l.firstVisibleIndex = l.menu->GetCount() - 1;
        l.offset = kBand;
        l.lastVisible = nullptr;
        return;
    }
    l.firstVisible = op;
    l.firstVisibleIndex = index;
    l.offset = int16_t(top - l.itemRect.top);
    FindLastVisible(l);
}

void FWPopupMenu::FindLastVisible(Level& l) {
    int32_t y = l.itemRect.top + l.offset;
    FWUserOp* last = l.firstVisible;
    std::vector<std::pair<FWUserOp*, int32_t>> shown;   // item and its bottom
    for (FWUserOp* op = l.firstVisible; op; op = op->GetNextSibling()) {
        y += GetItemHeight(op);
        if (y > l.itemRect.bottom) break;
        shown.emplace_back(op, y);
    }
    while (shown.size() > 1 && shown.back().first->GetNextSibling() && shown.back().second > l.visibleArea.bottom)
        shown.pop_back();
    if (!shown.empty()) last = shown.back().first;
    l.lastVisible = last;
}

// ---- drawing ------------------------------------------------------------------------------------

void FWPopupMenu::DrawScrollArrow(FWDrawContext& c, const Level& l, bool up) {
    const int32_t h0 = l.itemRect.left + 15;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t v = up ? l.itemRect.top + 6 - i : l.itemRect.bottom - 7 + i;
        HLine(c, h0 + i, v, 7 - 2 * i, textColour);
    }
}

void FWPopupMenu::DrawLevel(Level& l, FWDrawContext& c) {
    const FWRect& r = l.itemRect;
    HLine(c, r.left - 1, r.top - 1, r.Width() + 1, lightEdge);
    VLine(c, r.left - 1, r.top - 1, r.Height() + 1, lightEdge);
    HLine(c, r.left - 1, r.bottom, r.Width() + 2, darkEdge);
    VLine(c, r.right, r.top - 1, r.Height() + 2, darkEdge);
    c.FillRectWithColor(&r, backgroundColour);
    if (l.scrollState == 1) {
        DrawScrollArrow(c, l, true);
        return;
    }
    if (l.scrollState == 2) {
        DrawScrollArrow(c, l, false);
        return;
    }
    int32_t y = r.top + l.offset;
    for (FWUserOp* op = l.firstVisible; op; op = op->GetNextSibling()) {
        const int32_t h = GetItemHeight(op);
        DrawItem(l, c, op, FWRect(r.left, int16_t(y), r.right, int16_t(y + h)));
        y += h;
        if (op == l.lastVisible) break;
    }
    // The bands go over whatever item reaches into them.
    if (HiddenAbove(l)) {
        const FWRect band(r.left, r.top, r.right, l.visibleArea.top);
        c.FillRectWithColor(&band, backgroundColour);
        DrawScrollArrow(c, l, true);
    }
    if (HiddenBelow(l)) {
        const FWRect band(r.left, l.visibleArea.bottom, r.right, r.bottom);
        c.FillRectWithColor(&band, backgroundColour);
        DrawScrollArrow(c, l, false);
    }
}

void FWPopupMenu::DrawCheckMark(FWDrawContext& c, int32_t h, int32_t v, FWColor32 colour) {
    static const int8_t kOffsets[10][2] = {{0, 3}, {1, 4}, {1, 5}, {2, 6}, {3, 5}, {3, 4}, {4, 3}, {4, 2}, {5, 1}, {5, 0}};
    for (const auto& o : kOffsets) HLine(c, h + o[0], v + o[1], 1, colour);
}

void FWPopupMenu::DrawSubmenuArrow(FWDrawContext& c, const FWRect& r, FWColor32 colour) {
    const int32_t centre = (r.top + r.bottom) / 2;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t length = 1 + 2 * i;
        VLine(c, r.right - 5 - i, centre - i, length, colour);
    }
}

void FWPopupMenu::DrawItem(Level& l, FWDrawContext& c, FWUserOp* op, const FWRect& r) {
    const uint32_t flags = op->GetFlags();
    if (flags & kFWOpSeparator) {
        const int32_t v = (r.top + r.bottom) / 2 - 1;
        HLine(c, r.left, v, r.Width(), darkEdge);
        HLine(c, r.left, v + 1, r.Width(), lightEdge);
        return;
    }
    const bool disabled = flags & kFWOpDisabled;
    const bool highlighted = !disabled && (flags & kFWOpHighlighted);
    FWColor32 text = disabled ? disabledColour : textColour;
    FWColor32 back = highlighted ? highlightColour : backgroundColour;
    FWColor32 light = highlighted ? Halfway(lightEdge, highlightColour) : lightEdge;
    FWColor32 dark = highlighted ? Halfway(darkEdge, highlightColour) : darkEdge;
    c.FillRectWithColor(&r, back);
    VLine(c, r.left - 1, r.top, r.Height(), light);
    if (r.top == l.itemRect.top) HLine(c, r.left - 1, r.top - 1, r.Width() + 1, light);
    VLine(c, r.right, r.top, r.Height(), dark);
    if (r.bottom == l.itemRect.bottom && !op->GetNextSibling()) HLine(c, r.left - 1, r.bottom, r.Width() + 2, dark);
    if (flags & kFWOpChecked) {
        DrawCheckMark(c, r.left + 5, r.top + 4, shadowColour);
        DrawCheckMark(c, r.left + 4, r.top + 3, text);
    }
    int32_t h = r.left + 15;
    int32_t baseline = r.top + ascent;
    if (DiskImage* image = op->GetPicture1()) {
        const int32_t d = (image->Height() - ascent) / 2 + 1;
        int32_t top = r.top + 1;
        if (d < 0) top -= d;
        else baseline += d;
        const FWRect at(int16_t(h), int16_t(top), int16_t(h + image->Width()), int16_t(top + image->Height()));
        c.DrawImage(image, at);
        h += image->Width() + 4;
    }
    FWStr<15> key;
    int32_t limit = r.right - 4;
    if (OpensSubmenu(op)) {
        limit = r.right - 12;
    } else if (op->GetKeyChar()) {
        GetKeyText(op, key);
        limit = r.right - FWFontSpec::TextWidth(font, key.GetText(), int32_t(key.GetLength())) - 12;
    }
    FWFontSpec kept = c.GetFont();
    c.SetFont(font);
    c.DrawShadowedText(h, baseline, op->GetText(), text, shadowColour, std::max(limit - h, 1), true);
    if (OpensSubmenu(op)) DrawSubmenuArrow(c, r, text);
    else if (op->GetKeyChar()) c.DrawShadowedText(limit + 8, baseline, key, text, shadowColour, 0, true);
    c.SetFont(kept);
}

void FWPopupMenu::RedrawLevel(Level& l) {
    DrawLevel(l, *l.context);
}

void FWPopupMenu::HighlightItem(Level& l, FWUserOp* op, const FWRect& rect) {
    if (!op || (op->GetFlags() & kFWOpSeparator)) return;
    op->SetFlags(op->GetFlags() | kFWOpHighlighted);
    DrawItem(l, *l.context, op, rect);
}

void FWPopupMenu::UnhighlightItem(Level& l) {
    FWUserOp* op = l.highlightOp;
    if (!op || (op->GetFlags() & kFWOpSeparator)) return;
    op->SetFlags(op->GetFlags() & ~kFWOpHighlighted);
    DrawItem(l, *l.context, op, l.highlightRect);
}

// ---- hit testing and levels -----------------------------------------------------------------------

FWPopupMenu::Hit FWPopupMenu::HitTest(FWPoint p) {
    Hit hit;
    Level* column = nullptr;
    for (Level* l = levels; l; l = l->next) {
        const FWRect f = WindowFrame(*l);
        if (p.h >= f.left && p.h < f.right && p.v >= f.top && p.v < f.bottom) {
            hit.level = l;
            hit.inside = true;
            break;
        }
        if (!column && p.h >= f.left && p.h < f.right) column = l;
    }
    if (hit.inside) {
        Level& l = *hit.level;
        const FWRect f = WindowFrame(l);
        const int32_t v = p.v - f.top;
        if (v >= l.visibleArea.bottom && HiddenBelow(l)) hit.index = kBottomBand;
        else if (v < l.visibleArea.top && HiddenAbove(l)) hit.index = kTopBand;
        else if (l.scrollState == 0 && v >= l.itemRect.top + l.offset) {
            int32_t y = l.itemRect.top + l.offset, index = l.firstVisibleIndex;
            for (FWUserOp* op = l.firstVisible; op; op = op->GetNextSibling(), ++index) {
                const int32_t h = GetItemHeight(op);
                if (v >= y && v < y + h) {
                    if (!(op->GetFlags() & (kFWOpSeparator | kFWOpDisabled))) {
                        hit.op = op;
                        hit.rect = FWRect(l.itemRect.left, int16_t(y), l.itemRect.right, int16_t(y + h));
                        hit.index = index;
                    }
                    break;
                }
                y += h;
                if (op == l.lastVisible) break;
            }
        }
    } else if (column) {
        const int32_t v = p.v - WindowFrame(*column).top;
        hit.level = column;
        if (v >= column->visibleArea.bottom && HiddenBelow(*column)) hit.index = kBelowLevel;
        else if (v < column->visibleArea.top && HiddenAbove(*column)) hit.index = kAboveLevel;
    }

    // A freshly opened submenu keeps its item under the mouse while the mouse heads for it.
    if (grace.parent) {
        bool keep = hit.inside && hit.level == grace.parent && FW_TickCount() - grace.tick < kGraceTicks;
        if (keep) {
            const FWRect sub = WindowFrame(*grace.submenu);
            keep = p.v >= sub.top && p.v < sub.bottom &&
                   (grace.submenu->opensLeftwards ? p.h <= lastPoint.h : p.h >= lastPoint.h);
        }
        if (keep) {
            hit.op = grace.op;
            hit.rect = grace.rect;
            hit.index = grace.index;
        } else {
            grace = Grace{};
        }
    }
    return hit;
}

FWPopupMenu::Level* FWPopupMenu::FindLevel(const FWUserOp* op) const {
    for (Level* l = levels; l; l = l->next)
        if (l->menu == op) return l;
    return nullptr;
}

void FWPopupMenu::DeleteLevel(Level* level) {
    if (levels == level) levels = level->next;
    if (grace.parent == level || grace.submenu == level) grace = Grace{};
    if (overLevel == level) overLevel = nullptr;
    if (pendingLevel == level) {
        pendingLevel = nullptr;
        pendingSubmenu = nullptr;
    }
    delete level->context;
    delete level->window;
    delete level;
}

void FWPopupMenu::CloseLevelsAbove(Level* level) {
    while (levels && levels != level) DeleteLevel(levels);
}

void FWPopupMenu::OpenSubmenu(Level& parent, FWUserOp* op, const FWRect& itemRect, int32_t index) {
    const FWRect f = WindowFrame(parent);
    const FWPoint right(int16_t(f.left + itemRect.right - 2), int16_t(f.top + itemRect.top));
    const FWPoint left(int16_t(f.left + itemRect.left + 2), int16_t(f.top + itemRect.top));
    auto* sub = static_cast<FWOpMenu*>(op);
    const int32_t w = GetMenuWidth(sub);
    bool leftwards = parent.opensLeftwards;
    if (leftwards) {
        if (left.h - w < screen.left && right.h + w <= screen.right) leftwards = false;
    } else if (right.h + w > screen.right && left.h - w >= screen.left) {
        leftwards = true;
    }
    Level* level = OpenLevel(leftwards ? left : right, -1, sub, leftwards ? kRightEdgeAtPoint : kStartItemAtPoint,
                             leftwards);
    grace.parent = &parent;
    grace.submenu = level;
    grace.op = op;
    grace.rect = itemRect;
    grace.index = index;
    grace.tick = FW_TickCount();
}

// ---- scrolling ----------------------------------------------------------------------------------

void FWPopupMenu::ScrollTowardStart(Level& l) {
    if (l.scrollState == 2) return;
    int32_t total = 0;
    for (FWUserOp* op = l.menu->GetFirstChild(); op; op = op->GetNextSibling()) total += GetItemHeight(op);
    int32_t top;
    if (l.scrollState == 1) {
        l.scrollState = 0;
        top = l.itemRect.Height() - total;   // the last item ends at the bottom
    } else {
        if (l.firstVisibleIndex == 0 && l.offset >= 0) return;
        FWUserOp* previous = l.firstVisibleIndex > 0 ? l.menu->GetOpAt(l.firstVisibleIndex - 1) : nullptr;
        top = FirstItemTop(l) + (previous ? GetItemHeight(previous) : 0);
        top = std::min(top, 0);
    }
    SetFirstFromTop(l, top);
    FindLastVisible(l);
    RedrawLevel(l);
}

void FWPopupMenu::ScrollTowardEnd(Level& l) {
    if (l.scrollState == 1) return;
    int32_t total = 0;
    for (FWUserOp* op = l.menu->GetFirstChild(); op; op = op->GetNextSibling()) total += GetItemHeight(op);
    int32_t top;
    if (l.scrollState == 2) {
        l.scrollState = 0;
        top = 0;
    } else {
        FWUserOp* next = NextOp(l.lastVisible);
        if (!next) return;
        top = FirstItemTop(l) - GetItemHeight(next);
        top = std::max(top, l.itemRect.Height() - total);
    }
    SetFirstFromTop(l, top);
    FindLastVisible(l);
    RedrawLevel(l);
}

// ---- tracking -----------------------------------------------------------------------------------

void FWPopupMenu::WaitTicks(int32_t ticks) {
    const int32_t start = FW_TickCount();
    FWPoint mouse;
    while (FW_TickCount() - start < ticks) FW_GetMouse(mouse);
}

void FWPopupMenu::FlashItem(Level& l) {
    FWUserOp* op = l.highlightOp;
    for (int32_t i = 0; i < 3; ++i) {
        op->SetFlags(op->GetFlags() & ~kFWOpHighlighted);
        DrawItem(l, *l.context, op, l.highlightRect);
        WaitTicks(kFlashTicks);
        op->SetFlags(op->GetFlags() | kFWOpHighlighted);
        DrawItem(l, *l.context, op, l.highlightRect);
        WaitTicks(kFlashTicks);
    }
    UnhighlightItem(l);
}

bool FWPopupMenu::NextEvent() {
    FWEvent event;
    if (FW_GetEventDispatcher()->PollEvent(event)) {
        if (event.type == kFWMouseDownEvent) clicked = true;
        else if (event.type == kFWPaintEvent && (gPaintsAll || FW_IsPopupWindow(event.window)))
            FW_GetEventDispatcher()->Dispatch(event);
    }
    FWPoint mouse;
    FW_GetMouse(mouse);
    if (clicked) return FW_IsButtonDown();
    if (FW_IsButtonDown()) return true;
    if (sticky) {
        if (!(mouse == lastPoint) || FW_TickCount() < idleDeadline) return true;
        idleExpired = true;
        return false;
    }
    if (FW_TickCount() < stickyDeadline && std::abs(mouse.h - rootOpenPoint.h) <= 1 &&
        std::abs(mouse.v - rootOpenPoint.v) <= 1) {
        sticky = true;
        return true;
    }
    return false;
}

int32_t FWPopupMenu::Track(FWPoint point, int32_t startIndex, FWUserOp** chosen) {
    if (chosen) *chosen = nullptr;
    openedFrames.clear();
    if (!menu || !menu->GetFirstChild()) return -1;
    clicked = sticky = idleExpired = false;
    lastPoint = FWPoint(0, 0);
    idleDeadline = FW_TickCount() + kIdleTicks;
    pendingSubmenu = nullptr;
    pendingLevel = nullptr;
    grace = Grace{};
    overLevel = nullptr;
    SetColours();
    MeasureFont();
    if (FWScreenDevice* device = FW_GetScreenDevices()) screen = device->bounds;
    screen.Grow(-6);

    OpenLevel(point, startIndex, menu, placement, false);
    FW_GetMouse(rootOpenPoint);
    stickyDeadline = FW_TickCount() + kStickyTicks;

    do {
        FWPoint mouse;
        FW_GetMouse(mouse);
        Hit hit = HitTest(mouse);
        const bool scroll = hit.index <= kBottomBand;
        if (hit.inside) {
            Level& l = *hit.level;
            if (hit.level != overLevel || hit.index != l.highlightIndex || scroll) {
                Level* open = OpensSubmenu(hit.op) ? FindLevel(hit.op) : nullptr;
                if (open) {
                    CloseLevelsAbove(open);
                    UnhighlightItem(*open);
                    open->highlightOp = nullptr;
                    open->highlightIndex = kNoItem;
                } else {
                    CloseLevelsAbove(&l);
                }
                if (hit.index != l.highlightIndex) {
                    UnhighlightItem(l);
                    if (hit.op) HighlightItem(l, hit.op, hit.rect);
                    if (OpensSubmenu(hit.op) && !open) {
                        pendingSubmenu = hit.op;
                        pendingLevel = &l;
                        pendingRect = hit.rect;
                        pendingIndex = hit.index;
                        pendingTick = FW_TickCount();
                    } else {
                        pendingSubmenu = nullptr;
                        pendingLevel = nullptr;
                    }
                }
            }
        }
        if (scroll && hit.level) {
            const bool towardStart = hit.index == kTopBand || hit.index == kAboveLevel;
            WaitTicks(hit.index == kTopBand || hit.index == kBottomBand ? 20 : 2);
            if (towardStart) ScrollTowardStart(*hit.level);
            else ScrollTowardEnd(*hit.level);
        }
        if (hit.inside) {
            hit.level->highlightOp = hit.op;
            hit.level->highlightRect = hit.rect;
            hit.level->highlightIndex = hit.index;
            overLevel = hit.level;
        } else {
            if (overLevel) {
                CloseLevelsAbove(overLevel);
                UnhighlightItem(*overLevel);
                overLevel->highlightOp = nullptr;
                overLevel->highlightIndex = kNoItem;
            }
            pendingSubmenu = nullptr;
            pendingLevel = nullptr;
        }
        if (pendingSubmenu && pendingLevel && FW_TickCount() > pendingTick) {
            FWUserOp* op = pendingSubmenu;
            Level* parent = pendingLevel;
            pendingSubmenu = nullptr;
            pendingLevel = nullptr;
            OpenSubmenu(*parent, op, pendingRect, pendingIndex);
        }
        if (!(mouse == lastPoint)) {
            lastPoint = mouse;
            idleDeadline = FW_TickCount() + kIdleTicks;
        }
    } while (NextEvent());

    int32_t result = -1;
    FWPoint mouse;
    FW_GetMouse(mouse);
    Hit hit = HitTest(mouse);
    if (!idleExpired && hit.inside && hit.index >= 0 && hit.op) {
        Level& l = *hit.level;
        if (l.highlightOp != hit.op) {
            UnhighlightItem(l);
            HighlightItem(l, hit.op, hit.rect);
            l.highlightOp = hit.op;
            l.highlightRect = hit.rect;
        }
        if (!OpensSubmenu(hit.op)) FlashItem(l);
        result = hit.index;
        if (chosen) *chosen = hit.op;
    }
    while (levels) DeleteLevel(levels);
    overLevel = nullptr;
    return result;
}
