// Outline views: painting (frame, scrollers, rows with their columns, triangles, tree lines, icons and
// names), invalidation, and scrolling (rows following the scrollers, revealing, pages, automatic
// scrolling while tracking, grab scrolling, adding and removing scrollers).
#include "framework/controls/FWOutlineView.h"

#include "framework/app/FWColor.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/ImageBuffer.h"
#include "framework/app/ColorCursor.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/EditText.h"
#include "framework/controls/FWOutlineViewSupport.h"
#include "framework/controls/Scroller.h"
#include "framework/util/FWUtilities.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool Meets(const FWRect& a, const FWRect& b) { return a.Intersect(b); }

FWColor32 Standard(int32_t index) { return FW_GetStandardColor(index); }
}  // namespace

// ---- drawing ----

void FWOutlineView::Draw(FWDrawContext& c) {
    FWDrawContext* saved = context;
    context = &c;
    DrawFrame();
    if (HScrollerShown()) hScroller->Draw(c);
    if (VScrollerShown()) vScroller->Draw(c);
    DrawContent(nullptr);
    context = saved;
}

void FWOutlineView::DrawFrame() {
    if (!context) return;
    if (framed3D) {
        context->DrawSunkenFrame(GetBounds(), true);
    } else {
        FWRect r = GetBounds();
        r.Grow(-1);
        context->FrameRect(r);
    }
}

void FWOutlineView::DrawContent(const FWRect* update) {
    if (!context) return;
    FWRect area;
    GetContentRect(area);
    const FWRect u = update ? *update : area;
    FWRect x;
    if (!u.Intersect(area, &x)) return;
    const int32_t w0 = contentWidth;
    const int32_t x0 = GetRowLeft(0, false);
    {
        FWColorSaver colours(*context);
        FWPenModeSaver pen(*context);
        FWClipSaver clip(*context);
        context->SetClipRect(&x);
        context->FillRectWithColor(&x, Standard(0));
        context->SetPenMode(0);
        for (int32_t i = 0; i < rowCapacity; ++i) {
            if (rows[size_t(i)].item) DrawRow(i, &u, &x0);
            else if (!(flags & kFWOutlineNoGridLines)) DrawGridLine(u, GetRowLineY(GetRowTop(i)), Standard(7));
        }
        context->SetForeColor(Standard(2));
        int32_t column = x0;
        for (int32_t k = 0; k < 4; ++k) {
            if (!FWOutline_ColumnShown(flags, k)) continue;
            column += k == 0 ? 18 : 14;
            context->MoveTo(column, x.top);
            context->LineTo(column, x.bottom);
        }
    }
    if (hScroller && contentWidth != w0) {
        hScroller->SetRange(area.right - area.left, contentWidth - area.left + 5);
        if (!(flags & kFWOutlineHideHScroller)) hScroller->Draw(*context);
    }
}

void FWOutlineView::DrawImageInto(int32_t position, const FWRect& r) {
    if (ImageBuffer* image = SharedImage(position)) context->DrawImage(image, r);
}

void FWOutlineView::DrawRow(int32_t slot, const FWRect* update, const int32_t* rowLeft) {
    if (!context || slot < 0 || slot >= rowCapacity) return;
    FWOutlineRow& row = rows[size_t(slot)];
    FWViewableNode* item = row.item;
    if (!item) return;
    FWFontSaver font(*context);
    const bool small = flags & kFWOutlineSmallRows;
    const int32_t v = GetRowTop(slot);
    const int32_t lineY = GetRowLineY(v);
    const int32_t h = EffectiveRowHeight();
    int32_t x = rowLeft ? *rowLeft : GetRowLeft(slot, false);
    row.selected = item->IsSelected();
    FWRect area;
    GetContentRect(area);
    const FWRect u = update ? *update : area;
    if (!(flags & kFWOutlineNoGridLines)) DrawGridLine(u, lineY, Standard(7));
    
    // Row number: its first two digits, right-aligned 2 pixels before the column's end.
    if (!(flags & kFWOutlineNoRowNumbers)) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", firstRow + slot + 1);
        digits[2] = 0;
        const int32_t length = int32_t(std::strlen(digits));
        const int32_t width = FWFontSpec::TextWidth(context->GetFont(), digits, length);
        FWColorSaver colours(*context, FWColorSaver::Keep::kForegroundOnly);
        context->SetForeColor(Standard(2));
        context->MoveTo(x + 18 - 2 - width, v + h - (small ? 3 : (rowHeight - 8) / 2));
        context->DrawString(FWStr<15>(digits));
        x += 18;
    }
    FWRect box;
    if (!(flags & kFWOutlineNoCheck1Column)) {
        GetCheck1Rect(FWPoint(int16_t(x), int16_t(v)), box);
        if (item->HasCheck1() && Meets(box, u) && item->GetCheck1()) {
            DrawImageInto(5, box);
            if (!item->IsCheck1Enabled()) context->TintRect(box, 0.6, Standard(0), nullptr);
        }
        x += 14;
    }
    if (!(flags & kFWOutlineNoCheck2Column)) {
        GetCheck2Rect(FWPoint(int16_t(x), int16_t(v)), box);
        // The second column shows the state without asking whether the item has the box.
        if (Meets(box, u) && item->GetCheck2()) {
            DrawImageInto(6, box);
            if (!item->IsCheck2Enabled()) context->TintRect(box, 0.6, Standard(0), nullptr);
        }
        x += 14;
    }
    if (!(flags & kFWOutlineNoMarkColumn)) {
        GetMarkRect(FWPoint(int16_t(x), int16_t(v)), box);
        if (item->IsMarked() && Meets(box, u)) DrawImageInto(7, box);
        x += 14;
    }
    const FWPoint origin{int16_t(x), int16_t(v)};
    if (!(flags & kFWOutlineNoTriangles) && item->GetFirstChild()) {
        FWRect triangle;
        GetTriangleRect(row.level, origin, triangle);
        if (Meets(triangle, u)) DrawImageInto(item->IsExpanded() ? 0 : 1, triangle);
    }
    ImageBuffer* icon = small ? nullptr : item->GetIcon();
    if (!small) GetIconRect(row.level, origin, row.iconCell);
    if (!(flags & kFWOutlineNoTreeLines) && row.level > 0) {
        FWRect cell;
        GetLinesRect(0, origin, cell);
        FWColorSaver colours(*context, FWColorSaver::Keep::kForegroundOnly);
        context->SetForeColor(Standard(2));
        for (int32_t k = 0; k < row.level && k < FWOutlineRow::kLineCodes - 1 && row.lines[k]; ++k) {
            FWRect r = cell;
            if (k == row.level - 1) {
                if (!small && icon) r.right = int16_t(row.iconCell.left - 3);
                else r.right = int16_t(r.right - 4);
            }
            DrawTreeLine(r, row.lines[k]);
            cell.Offset(12, 0);
        }
    }
    if (icon && Meets(row.iconCell, u)) {
        FWRect drawn = row.iconCell;
        if (!(icon->Width() >= drawn.Width() && icon->Height() >= drawn.Height())) {
            drawn = FWRect(0, 0, int16_t(icon->Width()), int16_t(icon->Height()));
            drawn.CenterIn(row.iconCell);
        }
        context->DrawImage(icon, drawn);
        if (row.selected) {
            const FWColor32 spared = Standard(0);
            context->TintRect(drawn, 0.5, selectionColour, &spared);
        }
        if (item->IsDimmed()) context->TintRect(drawn, 0.6, Standard(0), nullptr);
    }
    const FWPoint t = GetTextOrigin(row.level, origin);
    FWRect q(t.h, int16_t(t.v - 10), int16_t(t.h + item->GetItemWidth(*context)), int16_t(t.v + 2));
    context->SetForeColor(FW_Black);
    if (Meets(q, u)) {
        if (editor && item == editingItem) {
            editor->Draw(*context);
            return;
        }
        FWColorSaver colours(*context);
        const bool styled = item->IsItalic() || item->IsBold();
        if (styled) {
            FWFontSpec f = context->GetFont();
            f.style.Set(1, item->IsItalic());
            f.style.Set(0, item->IsBold());
            context->SetFont(f);
        }
        context->SetForeColor(item->IsDimmed() ? Standard(10) : item->GetTextColor());
        context->SetBackColor(Standard(0));
        q.right = int16_t(t.h + item->GetItemWidth(*context));
        row.textCell = q;
        context->EraseRect(&q);
        item->DrawItem(*context, t);
        context->SetForeColor(FW_Black);
        if (styled) {
            FWFontSpec f = context->GetFont();
            f.style.Set(1, false);
            f.style.Set(0, false);
            context->SetFont(f);
        }
        // Two exact swaps (black text to the selection text colour, the background to the selection
        // colour): the context's highlight inverts a complementary pair instead, which would leave
        // the background grey.
        if (row.selected) {
            context->SwapColorsInRect(row.textCell, selectionTextColour, FW_Black);
            context->SwapColorsInRect(row.textCell, selectionColour, Standard(0));
        }
        if (hScroller) contentWidth = std::max(contentWidth, HPosition() + row.textCell.right);
    }
}

void FWOutlineView::DrawTreeLine(const FWRect& r, char code) {
    const int32_t b = r.bottom + 3;
    const int32_t m = (r.top + r.bottom) / 2;
    switch (code) {
    case 'I':
        context->MoveTo(r.left, r.top);
        context->LineTo(r.left, b);
        break;
    case 'L':
        context->MoveTo(r.left, r.top);
        context->LineTo(r.left, m);
        context->LineTo(r.right, m);
        break;
    case 'T':
        context->MoveTo(r.left, r.top);
        context->LineTo(r.left, b);
        context->MoveTo(r.left, m);
        context->LineTo(r.right, m);
        break;
    default:
        break;
    }
}

void FWOutlineView::DrawGridLine(const FWRect& r, int32_t y, FWColor32 colour) {
    if (!context) return;
    FWColorSaver colours(*context, FWColorSaver::Keep::kForegroundOnly);
    FWPenModeSaver pen(*context);
    context->SetForeColor(colour);
    context->SetPenMode(0);
    context->MoveTo(r.left, y);
    context->LineTo(r.right, y);
}

void FWOutlineView::DrawXorFrame(FWDrawContext& c, const FWRect& r) {
    FWPenModeSaver pen(c);
    c.SetPenMode(0);
    c.SetPenMode(1);
    c.FrameRect(r);
}

void FWOutlineView::InvalidateViewRect(const FWRect& r) {
    if (FWViewWindow* window = GetWindow()) window->InvalidateRect(ViewToWindow(r));
}

void FWOutlineView::InvalidateItem(FWViewableNode* item) {
    const int32_t slot = SlotOf(item);
    if (slot < 0) return;
    InvalidateViewRect(rows[size_t(slot)].iconCell);
    InvalidateViewRect(rows[size_t(slot)].textCell);
}

void FWOutlineView::RedrawItem(FWViewableNode* item) {
    const int32_t slot = SlotOf(item);
    if (slot < 0) return;
    FWOutlineContextScope scope(*this, context);
    if (!context) return;
    FWRect area;
    GetContentRect(area);
    FWClipSaver clip(*context);
    FWPenModeSaver pen(*context);
    context->SetClipRect(&area);
    context->SetPenMode(0);
    const int32_t left = GetRowLeft(slot, false);
    FWRect box;
    GetCheck2Rect(FWPoint(int16_t(left), int16_t(GetRowTop(slot))), box);
    const FWRect* cleared[3] = {&rows[size_t(slot)].iconCell, &rows[size_t(slot)].textCell, &box};
    for (const FWRect* r : cleared) context->FillRectWithColor(r, Standard(0));
    DrawRow(slot, &area, &left);
}

namespace {
void InvalidateColumn(FWOutlineView& view, int32_t column) {
    if (!FWOutline_ColumnShown(view.GetFlags(), column)) return;
    const int32_t x = FWOutline_ColumnLeft(view.GetFlags(), column, view.GetRowLeft(0, false));
    FWRect box, area;
    view.GetCheck1Rect(FWPoint(int16_t(x), int16_t(view.GetRowTop(0))), box);
    view.GetContentRect(area);
    box.top = area.top;
    box.bottom = area.bottom;
    if (FWViewWindow* window = view.GetWindow()) window->InvalidateRect(view.ViewToWindow(box));
}
}  // namespace

void FWOutlineView::InvalidateCheck1Column() { InvalidateColumn(*this, 1); }
void FWOutlineView::InvalidateCheck2Column() { InvalidateColumn(*this, 2); }
void FWOutlineView::InvalidateMarkColumn() { InvalidateColumn(*this, 3); }

// ---- scrolling ----

void FWOutlineView::ScrollBy(int32_t dh, int32_t dv, bool redraw) {
    const int32_t d = GetScrolledFirstRow();
    if (d != firstRow) {
        const int32_t n = d - firstRow;
        firstRow = d;
        if (std::abs(n) < rowCapacity && n > 0) {
            std::copy(rows.begin() + n, rows.end(), rows.begin());
            for (int32_t i = rowCapacity - n; i < rowCapacity; ++i) NextVisibleRow(&rows[size_t(i - 1)], rows[size_t(i)]);
        } else if (std::abs(n) < rowCapacity && n < 0) {
            const int32_t m = -n;
            std::copy_backward(rows.begin(), rows.end() - m, rows.end());
            for (int32_t i = m - 1; i >= 0; --i) PrevVisibleRow(&rows[size_t(i + 1)], rows[size_t(i)]);
        } else {
            RebuildRows();
        }
    }
    // The cells follow the rows until each row is next drawn.
    const int32_t top = GetRowTop(0);
    const int32_t left = GetRowLeft(0, true);
    const int32_t pitch = GetRowPitch();
    for (int32_t i = 0; i < rowCapacity && rows[size_t(i)].item; ++i) {
        FWOutlineRow& row = rows[size_t(i)];
        const FWPoint origin(int16_t(left), int16_t(top + i * pitch));
        GetIconRect(row.level, origin, row.iconCell);
        const FWPoint t = GetTextOrigin(row.level, origin);
        const int32_t w = row.textCell.Width();
        row.textCell = FWRect(int16_t(t.h - 2), int16_t(t.v - 10), int16_t(t.h + w), int16_t(t.v + 2));
    }
    FWWindow* window = FW_NativeWindowOf(*this);
    if (!redraw || !window || !window->IsShown()) return;
    const int32_t w0 = contentWidth;
    FWOutlineContextScope scope(*this, context);
    if (!context) return;
    FWRect area, uncovered;
    GetContentRect(area);
    {
        FWClipSaver clip(*context);
        context->SetClipRect(&area);
        context->ScrollRectAndErase(area, uncovered, -dh, -dv);
    }
    // Only the band the move exposed is painted; the scrollers show their new positions.
    if (!uncovered.IsEmpty()) DrawContent(&uncovered);
    if (HScrollerShown()) hScroller->Draw(*context);
    if (VScrollerShown()) vScroller->Draw(*context);
    if (HScrollerShown() && contentWidth != w0) InvalidateViewRect(hScroller->GetBounds());
}

void FWOutlineView::ScrollerMoved(Scroller* scroller, int32_t change) {
    if (scroller == vScroller && scroller) ScrollBy(0, change, true);
    else if (scroller == hScroller && scroller) ScrollBy(change, 0, true);
}

void FWOutlineView_ScrollerAction(int32_t change, void* outlineView, Scroller* scroller) {
    static_cast<FWOutlineView*>(outlineView)->ScrollerMoved(scroller, change);
}

int32_t FWOutlineView::RevealItem(FWViewableNode* item, bool select) {
    if (!item || !root || !vScroller) return -1;
    int32_t index = 0;
    FWViewableWalk walk(root, false, true);
    FWViewableNode* at = walk.Current();
    while (at && at != item) {
        at = walk.Next();
        ++index;
    }
    if (!at) return -1;
    const int32_t c = std::max(index - rowCapacity / 2, 0);
    const int32_t wanted = std::min(c == 0 ? 0 : GetRowPitch() * c + 3, vScroller->maximum);
    int32_t dh = 0, dv = 0;
    if (wanted != vScroller->position) {
        dv = wanted - vScroller->position;
        vScroller->position = wanted;
        InvalidateViewRect(vScroller->GetBounds());
    }
    if (hScroller && hScroller->position != 0) {
        dh = -hScroller->position;
        hScroller->position = 0;
        InvalidateViewRect(hScroller->GetBounds());
    }
    if (dh || dv) {
        EndEdit(false);
        ScrollBy(dh, dv, true);
    }
    if (select && !item->IsSelected()) item->SetSelected(true);
    return index;
}

void FWOutlineView::PageScroll(int32_t character) {
    if (!vScroller) return;
    FWRect area;
    GetContentRect(area);
    const int32_t page = (area.bottom - area.top) - EffectiveRowHeight();
    const int32_t old = vScroller->position;
    const int32_t wanted = std::clamp(character == kFWKeyPageUp ? old - page : old + page, 0, vScroller->maximum);
    if (wanted == old) return;
    EndEdit(false);
    vScroller->position = wanted;
    InvalidateViewRect(vScroller->GetBounds());
    ScrollBy(0, wanted - old, true);
}

bool FWOutlineView::NeedsAutoScroll(FWPoint p, const FWRect& r) const {
    FWRect inner = r;
    inner.top = int16_t(inner.top + 1);
    inner.left = int16_t(inner.left + 1);
    if (inner.Contains(p)) return false;
    if (vScroller && ((p.v < inner.top && vScroller->position > 0) ||
                      (p.v > inner.bottom && vScroller->position < vScroller->maximum)))
        return true;
    return hScroller && ((p.h < inner.left && hScroller->position > 0) ||
                         (p.h > inner.right && hScroller->position < hScroller->maximum));
}

void FWOutlineView::AutoScrollStep(FWPoint p, const FWRect& r, int32_t& dh, int32_t& dv) {
    const int32_t pitch = GetRowPitch();
    dh = 0;
    dv = 0;
    if (p.h < r.left) dh = p.h < r.left - 11 ? -pitch : -2;
    else if (p.h > r.right) dh = p.h > r.right + 11 ? pitch : 2;
    const int32_t far = (flags & kFWOutlineHideHScroller) ? 8 : 11;
    if (p.v < r.top) dv = p.v < r.top - 11 ? -pitch : -2;
    else if (p.v > r.bottom) dv = p.v > r.bottom + far ? pitch : 2;
    dh = hScroller ? std::clamp(dh, -hScroller->position, hScroller->maximum - hScroller->position) : 0;
    dv = vScroller ? std::clamp(dv, -vScroller->position, vScroller->maximum - vScroller->position) : 0;
    if (!dh && !dv) return;
    if (dh) {
        hScroller->position += dh;
        if (HScrollerShown()) InvalidateViewRect(hScroller->GetBounds());
    }
    if (dv) {
        vScroller->position += dv;
        if (VScrollerShown()) InvalidateViewRect(vScroller->GetBounds());
    }
    ScrollBy(dh, dv, true);
}

namespace {
HCURSOR GrabCursor(bool pressed) {
    static HCURSOR open = nullptr, closed = nullptr;
    HCURSOR& cursor = pressed ? closed : open;
    if (!cursor) cursor = FW_GetColorCursor(pressed ? 10002 : 10001);
    return cursor;
}
}  // namespace

HCURSOR FWOutline_GrabCursor(bool pressed) { return GrabCursor(pressed); }

HCURSOR FWOutline_HelpCursor() {
    static HCURSOR help = nullptr;
    if (!help) help = FW_GetColorCursor(1000);
    return help;
}

void FWOutlineView::GrabScroll(FWPoint p) {
    const bool canH = hScroller && hScroller->maximum >= 1;
    const bool canV = vScroller && vScroller->maximum >= 1;
    if (!canH && !canV) return;
    FW_SetCursor(GrabCursor(true));
    FWPoint last = p, q;
    StartMouseTracking(p);
    while (WaitMouse(q)) {
        const int32_t dh = hScroller ? std::clamp(last.h - q.h, -hScroller->position, hScroller->maximum - hScroller->position) : 0;
        const int32_t dv = vScroller ? std::clamp(last.v - q.v, -vScroller->position, vScroller->maximum - vScroller->position) : 0;
        if (dh || dv) {
            if (dh) {
                hScroller->position += dh;
                if (HScrollerShown()) InvalidateViewRect(hScroller->GetBounds());
            }
            if (dv) {
                vScroller->position += dv;
                if (VScrollerShown()) InvalidateViewRect(vScroller->GetBounds());
            }
            ScrollBy(dh, dv, true);
        }
        last = q;
    }
}

void FWOutlineView::AddHorizontalScroller() {
    if (hScroller || !GetWindow()) return;
    hScroller = new Scroller;
    FWRect r;
    GetHScrollRect(r);
    hScroller->Init(GetWindow(), &r);
    UpdateRowCapacity();
    RebuildRows();
}

void FWOutlineView::AddVerticalScroller() {
    if (vScroller || !GetWindow()) return;
    vScroller = new Scroller;
    FWRect r;
    GetVScrollRect(r);
    vScroller->Init(GetWindow(), &r);
    UpdateRowCapacity();
    RebuildRows();
}

void FWOutlineView::RemoveHorizontalScroller() {
    if (!hScroller) return;
    delete hScroller;
    hScroller = nullptr;
    UpdateRowCapacity();
    RebuildRows();
}

void FWOutlineView::RemoveVerticalScroller() {
    if (!vScroller) return;
    delete vScroller;
    vScroller = nullptr;
    UpdateRowCapacity();
    RebuildRows();
}
