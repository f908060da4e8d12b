// Outline views: the mouse and the keyboard. Cursor and click routing, selection with Shift and Alt,
// double clicks, the rubber band and the keys; in-place renaming; row dragging; the box columns and
// the disclosure triangles.
#include "framework/controls/FWOutlineView.h"

#include "framework/app/FWAppWindow.h"
#include "framework/app/FWColor.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWIdle.h"
#include "framework/app/FWPlatform.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/EditText.h"
#include "framework/controls/FWOutlineViewSupport.h"
#include "framework/controls/Scroller.h"
#include "framework/util/FWUtilities.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace {
bool IsDescendantOrSelf(const FWViewableNode* item, const FWViewableNode* ancestor) {
    for (const FWViewableNode* at = item; at; at = at->GetParent())
        if (at == ancestor) return true;
    return false;
}

// The item and all its descendants, collapsed ones included, in tree order.
std::vector<FWViewableNode*> Subtree(FWViewableNode* item) {
    std::vector<FWViewableNode*> out;
    FWViewableWalk walk(item, true, false);
    for (FWViewableNode* at = walk.Current(); at; at = walk.Next()) out.push_back(at);
    return out;
}
}  // namespace

// ---- mouse input of tracking loops ----

namespace {
FWPoint gTrackStart;
bool gTrackStartPending = false;

// The mouse in the window's content and whether a button is down, read at once.
bool PollMouse(FWAppWindow* window, FWPoint& p) {
    POINT screen{0, 0};
    GetCursorPos(&screen);
    ScreenToClient(window->GetHandle(), &screen);
    p = FWPoint(int16_t(screen.x - window->GetBorderWidth()), int16_t(screen.y - window->GetTitleHeight()));
    return (GetAsyncKeyState(VK_LBUTTON) | GetAsyncKeyState(VK_RBUTTON)) & 0x8000;
}
}  // namespace

void FWOutlineView::StartMouseTracking(FWPoint p) {
    FW_ResetMouseMoveTracking();
    gTrackStart = p;
    gTrackStartPending = true;
}

bool FWOutlineView::WaitMouse(FWPoint& p) {
    auto* window = dynamic_cast<FWAppWindow*>(GetWindow());
    if (!window) return false;
    for (;;) {
        int16_t h = 0, v = 0;
        const bool down = FW_WaitMouseMove(window, h, v);
        p = WindowToView(FWPoint(h, v));
        // The first answer after a start only counts when the mouse left the start point.
        if (gTrackStartPending) {
            gTrackStartPending = false;
            if (down && p == gTrackStart) continue;
        }
        return down;
    }
}

namespace {
// The current mouse point in the view, and whether the button is still down, without waiting.
bool CurrentMouse(FWOutlineView& view, FWPoint& p) {
    auto* window = dynamic_cast<FWAppWindow*>(view.GetWindow());
    if (!window) return false;
    FW_RunIdleProcesses();
    const bool down = PollMouse(window, p);
    p = view.WindowToView(p);
    return down;
}

bool SpaceDown() { return FW_GetKeyState(kFWKeySpace); }
bool HelpDown() { return FW_GetKeyState(kFWKeyHelp); }
}  // namespace

// ---- cursor and clicks ----

bool FWOutlineView::MouseOver() {
    FWRect area;
    GetContentRect(area);
    FWPoint mouse;
    if (FWWindow* window = FW_NativeWindowOf(*this)) window->GetMouse(mouse);
    mouse = WindowToView(mouse);
    if (SpaceDown()) {
        const bool scrollable = (hScroller && hScroller->maximum > 0) || (vScroller && vScroller->maximum > 0);
        if (scrollable && area.Contains(mouse)) FW_SetCursor(FWOutline_GrabCursor(FW_AnyButtonDown()));
        else FW_SetStandardCursor(0);
    } else if (HelpDown() && !(flags & kFWOutlineNoHelpClick) && FWOutline_HelpCursor()) {
        FW_SetCursor(FWOutline_HelpCursor());
    } else {
        FW_SetStandardCursor(0);
    }
    return true;
}

bool FWOutlineView::MouseDown(const FWEvent& event) {
    const FWPoint p = WindowToView(event.localPoint);
    if (!GetBounds().Contains(p)) return false;
    if (HelpDown() && !(flags & kFWOutlineNoHelpClick)) {
        Notify(kFWOutlineHelpClick, nullptr);
        return true;
    }
    FWOutlineContextScope scope(*this, context);
    if (editor) {
        if (editor->GetBounds().Contains(p)) {
            if (editor->MouseDown(event)) return true;
        } else {
            EndEdit(true);
        }
    }
    if (HScrollerShown() && hScroller->GetBounds().Contains(p)) {
        hScroller->Track(event.localPoint, FWOutlineView_ScrollerAction, this);
        return true;
    }
    if (VScrollerShown() && vScroller->GetBounds().Contains(p)) {
        vScroller->Track(event.localPoint, FWOutlineView_ScrollerAction, this);
        return true;
    }
    if (SpaceDown()) GrabScroll(p);
    else Click(p, event.modifiers);
    return true;
}

void FWOutlineView::Click(FWPoint p, uint16_t modifiers) {
    int32_t slot = -1;
    FWRect rect;
    const int32_t part = HitTest(p, slot, rect);
    switch (part) {
    case kFWOutlinePartCheck1:
    case kFWOutlinePartCheck2:
    case kFWOutlinePartMark:
        TrackCheckColumn(slot, part, rect, p, modifiers);
        break;
    case kFWOutlinePartTriangle:
        if (TrackTriangle(p, slot, rect)) ToggleExpansion(slot, rect, modifiers);
        break;
    case kFWOutlinePartIcon:
        if (FWViewableNode* item = rows[size_t(slot)].item; item && item->HasIconAction()) {
            item->DoIconAction();
            break;
        }
        ClickRow(p, modifiers, slot);
        break;
    case kFWOutlinePartName:
        ClickRow(p, modifiers, slot);
        break;
    case kFWOutlinePartEmpty:
        if (!(modifiers & kFWModShift)) DeselectAll();
        TrackMarquee(p, modifiers);
        break;
    default:
        break;
    }
}

void FWOutlineView::ClickRow(FWPoint p, uint16_t modifiers, int32_t slot) {
    if (slot < 0 || slot >= rowCapacity || !rows[size_t(slot)].item) return;
    FWViewableNode* x = rows[size_t(slot)].item;
    const bool shift = modifiers & kFWModShift;
    const bool alt = modifiers & kFWModAlt;
    std::vector<FWViewableNode*> changed;
    const int32_t now = FW_TickCount();
    if (!x->IsSelected()) {
        if (!shift || (flags & kFWOutlineSingleSelection)) DeselectAll();
        if (!alt) {
            SetRowsSelected(slot, slot, true, &changed);
        } else {
            for (FWViewableNode* item : Subtree(x)) {
                item->SetSelected(true);
                changed.push_back(item);
            }
        }
    } else if (!shift && !alt) {
        if (x == lastClickedItem && now - lastClickTime < FW_GetDoubleClickTicks()) {
            x->Open();
            Notify(kFWOutlineDoubleClick, x);
        } else {
            x->Pick();
        }
    } else if (!alt) {
        SetRowsSelected(slot, slot, false, &changed);
    } else {
        for (FWViewableNode* item : Subtree(x)) {
            item->SetSelected(false);
            changed.push_back(item);
        }
    }
    lastClickTime = now;
    lastClickedItem = x;
    if (!shift && rows[size_t(slot)].iconCell.Contains(p)) Notify(kFWOutlineIconClick, x);
    if (x->IsSelected() && TrackRowDrag(p, modifiers)) {
        Notify(kFWOutlineItemsMoved, nullptr);
        return;
    }
    // The rows of an Alt change were not redrawn one by one.
    if (alt && !changed.empty()) Invalidate();
    if (!changed.empty()) Notify(kFWOutlineSelectionChanged, x);
}

bool FWOutlineView::SetRowsSelected(int32_t a, int32_t b, bool select, std::vector<FWViewableNode*>* changed) {
    if (b < a) std::swap(a, b);
    b = std::min(b, rowCapacity - 1);
    a = std::max(a, 0);
    bool any = false;
    FWRect area;
    GetContentRect(area);
    std::unique_ptr<FWClipSaver> clip;
    std::unique_ptr<FWPenModeSaver> pen;
    if (context) {
        clip = std::make_unique<FWClipSaver>(*context);
        pen = std::make_unique<FWPenModeSaver>(*context);
        context->SetPenMode(0);
        context->SetClipRect(&area);
    }
    for (int32_t i = a; i <= b; ++i) {
        FWViewableNode* item = rows[size_t(i)].item;
        if (!item || item->IsSelected() == select) continue;
        item->SetSelected(select);
        DrawRow(i, nullptr);
        any = true;
        if (changed) changed->push_back(item);
    }
    return any;
}

void FWOutlineView::DeselectAll() {
    SetRowsSelected(0, rowCapacity - 1, false, nullptr);
    FWViewableWalk walk(root, true, true);
    for (FWViewableNode* item = walk.Current(); item; item = walk.Next())
        if (item->IsSelected()) item->SetSelected(false);
    Notify(kFWOutlineSelectionChanged, nullptr);
}

void FWOutlineView::TrackMarquee(FWPoint p, uint16_t) {
    if (flags & kFWOutlineNoRubberBand) return;
    FWPoint q;
    StartMouseTracking(p);
    if (!WaitMouse(q)) return;
    FWPoint anchor = p;
    FWPoint last(-32000, -32000);
    FWRect previous;
    bool drawn = false;
    bool anyChange = false;
    FWRect area;
    GetContentRect(area);
    FWRect keptClip;
    if (context) {
        keptClip = context->GetClipRect();
        context->SetClipRect(&area);
    }
    auto removeBand = [&] {
        if (drawn && context) DrawXorFrame(*context, previous);
        drawn = false;
    };
    while (CurrentMouse(*this, q)) {
        const bool moved = !(q == last);
        const bool autoScroll = NeedsAutoScroll(q, area);
        if (!moved && !autoScroll) continue;
        removeBand();
        if (autoScroll) {
            int32_t dh = 0, dv = 0;
            if (context) context->SetClipRect(&keptClip);
            AutoScrollStep(q, area, dh, dv);
            if (context) context->SetClipRect(&area);
            anchor.Offset(int16_t(-dh), int16_t(-dv));
            previous.Offset(int16_t(-dh), int16_t(-dv));
        }
        FWPoint pinned = q;
        pinned.PinToRect(area);
        const FWRect band(std::min(anchor.h, pinned.h), std::min(anchor.v, pinned.v), std::max(anchor.h, pinned.h),
                          std::max(anchor.v, pinned.v));
        anyChange |= UpdateMarquee(previous, band);
        last = q;
        if (context) DrawXorFrame(*context, band);
        drawn = true;
        previous = band;
    }
    removeBand();
    if (anyChange) Notify(kFWOutlineSelectionChanged, nullptr);
    if (context) context->SetClipRect(&keptClip);
}

bool FWOutlineView::UpdateMarquee(const FWRect& previous, const FWRect& band) {
    bool changed = false;
    // A band of no width or height still catches the rows its line crosses.
    auto meets = [](const FWRect& cell, const FWRect& r) {
        return !cell.IsEmpty() && cell.left <= r.right && r.left <= cell.right && cell.top <= r.bottom &&
               r.top <= cell.bottom && !(r.left == 0 && r.right == 0 && r.top == 0 && r.bottom == 0);
    };
    for (int32_t i = 0; i < rowCapacity && rows[size_t(i)].item; ++i) {
        const FWOutlineRow& row = rows[size_t(i)];
        const bool inOld = meets(row.iconCell, previous) || meets(row.textCell, previous);
        const bool inNew = meets(row.iconCell, band) || meets(row.textCell, band);
        if (inOld == inNew) continue;
        SetRowsSelected(i, i, !row.item->IsSelected(), nullptr);
        changed = true;
    }
    return changed;
}

// ---- keys ----

bool FWOutlineView::KeyDown(const FWEvent& event) {
    if (!root) return false;
    FWOutlineContextScope scope(*this, context);
    const uint8_t c = event.GetCharCode();
    if (c == kFWCharReturn) {
        if (editor) EndEdit(true);
        else BeginEdit();
        return true;
    }
    if (editor && ((c >= 32 && c <= 126) || c == kFWCharEscape || c == 8 || c == kFWCharDelete || FWU_IsArrowKey(c))) {
        if (c == kFWCharEscape) {
            EndEdit(false);
            return true;
        }
        return editor->KeyDown(event);
    }
    if (c == 8 || c == kFWCharDelete) GatherClearable();
    else if (FWU_IsNavigationKey(c)) NavigateKey(c);
    return false;
}

bool FWOutlineView::AutoKey(const FWEvent& event) {
    const uint8_t c = event.GetCharCode();
    if (FWU_IsNavigationKey(c) || (editor && (c == 8 || c == kFWCharDelete))) {
        if (editor) {
            editor->AutoKey(event);
        } else {
            FWOutlineContextScope scope(*this, context);
            NavigateKey(c);
        }
    }
    return true;
}

void FWOutlineView::NavigateKey(int32_t c) {
    if (c == kFWKeyPageUp || c == kFWKeyPageDown) {
        PageScroll(c);
        return;
    }
    const bool upward = c == kFWKeyUpArrow || c == kFWKeyLeftArrow;
    const bool downward = c == kFWKeyDownArrow || c == kFWKeyRightArrow;
    if (!upward && !downward) return;
    int32_t s = -1;
    for (int32_t i = 0; i < rowCapacity; ++i) {
        if (rows[size_t(i)].item && rows[size_t(i)].item->IsSelected()) {
            s = i;
            if (upward) break;
        }
    }
    if (s < 0) return;
    const bool nearEdge = upward ? s <= 1 : s >= rowCapacity - 3;
    const int32_t step = upward ? -1 : 1;
    const int32_t edge = upward ? 0 : rowCapacity - 1;
    int32_t at = s;
    FWViewableNode* target = nullptr;
    while (at != edge) {
        at += step;
        FWViewableNode* item = rows[size_t(at)].item;
        if (item && (!item->GetCheck1() || item->CanAdopt(nullptr))) {
            target = item;
            break;
        }
    }
    if (!target) return;
    target->Pick();
    if (nearEdge) RevealItem(target, false);
    Invalidate();
}

// ---- in-place editing ----

bool FWOutlineView::BeginEdit() {
    if (editor || (flags & kFWOutlineNoRenaming)) return editor != nullptr;
    FWOutlineRow* e = nullptr;
    int32_t count = 0;
    for (int32_t i = 0; i < rowCapacity; ++i)
        if (rows[size_t(i)].item && rows[size_t(i)].item->IsSelected()) {
            e = &rows[size_t(i)];
            ++count;
        }
    if (count != 1 || !e->item->CanRename()) return false;
    FWRect q = e->textCell, area;
    GetContentRect(area);
    if (!q.Intersect(area) || !(q.left < area.right - 10)) return false;
    q.Grow(3);
    q.left = int16_t(q.left - 1);
    if (q.right < area.right) q.right = int16_t(area.right - 2);
    editor = new EditText;
    editor->Init(GetWindow(), q, nullptr);
    editor->SetText(e->item->GetName());
    editor->SetKeyFocus(true);
    editor->SetSelection(0, editor->GetLength());
    editor->undoKey = true;
    q.bottom = int16_t(q.bottom + 1);
    editingItem = e->item;
    InvalidateViewRect(q);
    return true;
}

void FWOutlineView::EndEdit(bool commit) {
    if (!editor) return;
    if (commit && editingItem) {
        FWDynamicString text;
        editor->GetText(&text);
        if (text.GetLength() > 0 && text.IsNotEqual(editingItem->GetName())) {
            FWOutline_MarkDocumentModified();
            editingItem->SetName(text.GetText());
            FWOutline_UpdateDocumentWindows();
        }
    }
    EditText* closing = editor;
    editor = nullptr;
    Dependable::NotifyDependents(closing, 1);
    closing->SetKeyFocus(false);
    delete closing;
    Invalidate();
    editingItem = nullptr;
}

// ---- row dragging ----

bool FWOutlineView::TrackRowDrag(FWPoint p, uint16_t) {
    if (flags & kFWOutlineNoRowDrag) return false;
    const bool small = flags & kFWOutlineSmallRows;
    std::vector<FWRect> ghost;
    int32_t threshold = INT32_MAX;
    for (int32_t i = 0; i < rowCapacity && rows[size_t(i)].item; ++i) {
        const FWOutlineRow& row = rows[size_t(i)];
        if (!row.item->CanDrag()) continue;
        bool inGhost = false;
        if (row.level > threshold) {
            inGhost = true;
        } else if (row.selected) {
            inGhost = true;
            threshold = row.level;
        } else {
            threshold = INT32_MAX;
        }
        if (!inGhost) continue;
        if (!small) ghost.push_back(row.iconCell);
        ghost.push_back(row.textCell);
    }
    // The dragged set in row order: the order in which the items land.
    std::vector<FWViewableNode*> dragged;
    if (root) {
        FWViewableWalk walk(root, false, true);
        for (FWViewableNode* item = walk.Current(); item; item = walk.Next())
            if (item->IsSelected() && item->CanDrag() && std::find(dragged.begin(), dragged.end(), item) == dragged.end())
                dragged.push_back(item);
    }
    if (dragged.empty()) return false;
    FWPoint q;
    StartMouseTracking(p);
    if (!WaitMouse(q)) return false;
    FWRect area;
    GetContentRect(area);
    FWRect keptClip;
    if (context) {
        keptClip = context->GetClipRect();
        context->SetClipRect(&area);
    }
    FWPoint last = p;
    bool ghostDrawn = false;
    int32_t target = -1, previous = -1;
    int32_t part = kFWOutlinePartOutside, previousPart = kFWOutlinePartOutside;
    auto drawGhost = [&] {
        if (!context) return;
        for (const FWRect& r : ghost) DrawXorFrame(*context, r);
    };
    auto removeFeedback = [&](int32_t slot, int32_t feedbackPart) {
        if (slot < 0 || slot >= rowCapacity) return;
        if (feedbackPart == kFWOutlinePartIcon || feedbackPart == kFWOutlinePartName) {
            SetRowsSelected(slot, slot, false, nullptr);
        } else {
            const FWColor32 grid = FW_GetStandardColor((flags & kFWOutlineNoGridLines) ? 0 : 7);
            DrawGridLine(area, GetRowLineY(GetRowTop(slot)), grid);
        }
    };
    while (CurrentMouse(*this, q)) {
        const bool moved = !(q == last);
        const bool autoScroll = NeedsAutoScroll(q, area);
        if (!moved && !autoScroll) continue;
        if (ghostDrawn) drawGhost();
        ghostDrawn = false;
        FWRect hitRect;
        int32_t t = target;
        // Outside the rows area the slot stays as the previous pass left it (and then climbs one row a
        // pass while the mouse is above the area).
        int32_t hitPart = HitTest(q, t, hitRect);
        if (t != -1) {
            if (hitPart == kFWOutlinePartIcon || hitPart == kFWOutlinePartName) {
                FWViewableNode* item = t >= 0 && t < rowCapacity ? rows[size_t(t)].item : nullptr;
                if (!(item && item->CanAdopt(dragged.front()))) hitPart = kFWOutlinePartEmpty;
            }
            if (hitPart != kFWOutlinePartIcon && hitPart != kFWOutlinePartName) {
                const int32_t top = GetRowTop(t);
                if (q.v < (top + GetRowLineY(top)) / 2) --t;
            }
        }
        if (t >= 0 && t < rowCapacity) {
            FWViewableNode* item = rows[size_t(t)].item;
            if (!item) {
                t = -1;
            } else {
                for (FWViewableNode* d : dragged)
                    if (IsDescendantOrSelf(item, d)) t = -1;
            }
        }
        const bool changed = t != previous || hitPart != previousPart;
        if ((changed || autoScroll) && previous != -1) removeFeedback(previous, previousPart);
        if (autoScroll) {
            int32_t dh = 0, dv = 0;
            if (context) context->SetClipRect(&keptClip);
            AutoScrollStep(q, area, dh, dv);
            if (context) context->SetClipRect(&area);
            last.Offset(int16_t(-dh), int16_t(-dv));
        }
        target = t;
        part = hitPart;
        if (changed || autoScroll) {
            if (t >= 0 && t < rowCapacity) {
                if (hitPart == kFWOutlinePartIcon || hitPart == kFWOutlinePartName) {
                    SetRowsSelected(t, t, true, nullptr);
                } else {
                    const FWOutlineRow& row = rows[size_t(t)];
                    const int32_t left = small ? row.textCell.left : row.iconCell.left - 3;
                    DrawGridLine(FWRect(int16_t(left), 0, int16_t(row.textCell.right + 20), 0),
                                 GetRowLineY(GetRowTop(t)), FW_Black);
                }
            }
            previous = t;
            previousPart = hitPart;
        }
        if (moved)
            for (FWRect& r : ghost) r.Offset(int16_t(q.h - last.h), int16_t(q.v - last.v));
        last = q;
        drawGhost();
        ghostDrawn = true;
    }
    if (ghostDrawn) drawGhost();
    bool movedItems = false;
    if (target >= 0 && target < rowCapacity && rows[size_t(target)].item) {
        FWViewableNode* y = rows[size_t(target)].item;
        if (part == kFWOutlinePartIcon || part == kFWOutlinePartName) {
            MoveItems(target, 0, dragged);
        } else if (y->GetFirstChild() && y->IsExpanded() && y->CanAdopt(dragged.front())) {
            MoveItems(target, 0, dragged);
        } else {
            removeFeedback(target, part);
            MoveItems(target, 1, dragged);
        }
        FWOutline_MarkDocumentModified();
        movedItems = true;
    }
    if (context) context->SetClipRect(&keptClip);
    return movedItems;
}

void FWOutlineView::MoveItems(int32_t slot, int32_t mode, const std::vector<FWViewableNode*>& dragged) {
    if (slot < 0 || slot >= rowCapacity || !rows[size_t(slot)].item || dragged.empty()) return;
    FWViewableNode* y = rows[size_t(slot)].item;
    FWViewableNode* after = mode == 1 ? y : nullptr;
    FWViewableNode* newRoot = nullptr;
    for (FWViewableNode* d : dragged) {
        // A move onto the item itself or into its own subtree would cut the subtree off the forest.
        if (IsDescendantOrSelf(y, d)) continue;
        if (d == root || d == newRoot) newRoot = d->GetNextSibling() ? d->GetNextSibling() : d->GetFirstChild();
        d->Unlink();
        if (after) d->InsertAfter(after);
        else d->AddToParent(y);
        after = d;
    }
    y->SetSelected(false);
    if (newRoot) SetRoot(newRoot);
    else Refresh();
}

// ---- box columns and triangles ----

bool FWOutlineView::GetBoxState(int32_t slot, int32_t part, bool* enabled) const {
    if (enabled) *enabled = true;
    if (slot < 0 || slot >= rowCapacity) return false;
    const FWViewableNode* x = rows[size_t(slot)].item;
    if (!x) return false;
    switch (part) {
    case kFWOutlinePartCheck1:
        if (!x->HasCheck1()) return false;
        if (enabled) *enabled = x->IsCheck1Enabled();
        return x->GetCheck1();
    case kFWOutlinePartCheck2:
        if (!x->HasCheck2()) return false;
        if (enabled) *enabled = x->IsCheck2Enabled();
        return x->GetCheck2();
    case kFWOutlinePartMark:
        return x->HasMark() && x->IsMarked();
    default:
        return false;
    }
}

void FWOutlineView::ToggleBox(int32_t slot, int32_t part, const FWRect& box, uint16_t modifiers) {
    if (slot < 0 || slot >= rowCapacity) return;
    FWViewableNode* x = rows[size_t(slot)].item;
    if (!x) return;
    const bool alt = modifiers & kFWModAlt;
    std::vector<FWViewableNode*> listed;
    FWViewableNode* notifyItem = alt ? nullptr : x;
    bool value = false;
    if (part == kFWOutlinePartCheck1 && x->HasCheck1()) {
        value = !x->GetCheck1();
        if (alt) {
            for (FWViewableNode* item : Subtree(x))
                if (item->GetCheck1() != value) listed.push_back(item);
        } else {
            listed.push_back(x);
        }
    } else if (part == kFWOutlinePartCheck2 && x->HasCheck2()) {
        value = !x->GetCheck2();
        if (alt) {
            for (FWViewableNode* item : Subtree(x))
                if (item->GetCheck2() != value) listed.push_back(item);
        } else {
            listed.push_back(x);
        }
    } else if (part == kFWOutlinePartMark && x->HasMark() && !x->IsMarked()) {
        listed.push_back(x);
    }
    if (!listed.empty()) {
        std::vector<std::pair<bool, bool>> noted(static_cast<size_t>(rowCapacity));
        for (int32_t i = 0; i < rowCapacity; ++i) noted[size_t(i)].first = GetBoxState(i, part, &noted[size_t(i)].second);
        if (part == kFWOutlinePartCheck1) {
            for (FWViewableNode* item : listed) item->SetCheck1(value);
            Notify(kFWOutlineCheck1Changed, notifyItem);
        } else if (part == kFWOutlinePartCheck2) {
            for (FWViewableNode* item : listed) item->SetCheck2(value);
            Notify(kFWOutlineCheck2Changed, notifyItem);
        } else {
            FWViewableWalk walk(root, true, true);
            for (FWViewableNode* item = walk.Current(); item; item = walk.Next())
                if (item->IsMarked()) {
                    item->SetMarked(false);
                    InvalidateItem(item);
                    break;
                }
            x->SetMarked(true);
            InvalidateItem(x);
            FWOutline_UpdateDocumentWindows();
        }
        FWRect area;
        GetContentRect(area);
        if (part == kFWOutlinePartMark) {
            FWRect r = box;
            r.bottom = area.bottom;
            InvalidateViewRect(r);
        } else {
            FWRect first;
            GetCheck1Rect(FWPoint(int16_t(GetRowLeft(0, false)), int16_t(GetRowTop(0))), first);
            first.left = box.left;
            first.right = box.right;
            for (int32_t i = 0; i < rowCapacity; ++i) {
                bool enabled = true;
                const bool now = GetBoxState(i, part, &enabled);
                if (now != noted[size_t(i)].first || enabled != noted[size_t(i)].second) {
                    FWRect r = first;
                    r.Offset(0, int16_t(i * GetRowPitch()));
                    InvalidateViewRect(r);
                }
            }
        }
    }
    FWOutline_MarkDocumentModified();
}

void FWOutlineView::TrackCheckColumn(int32_t slot, int32_t part, const FWRect& box, FWPoint p, uint16_t modifiers) {
    ToggleBox(slot, part, box, modifiers);
    const bool value = GetBoxState(slot, part, nullptr);
    if (part == kFWOutlinePartMark) return;
    std::vector<int32_t> done{slot};
    FWPoint q;
    StartMouseTracking(p);
    while (WaitMouse(q)) {
        int32_t j = -1;
        FWRect r;
        if (HitTest(q, j, r) != part || j < 0) continue;
        if (GetBoxState(j, part, nullptr) == value || std::find(done.begin(), done.end(), j) != done.end()) continue;
        ToggleBox(j, part, r, modifiers);
        done.push_back(j);
    }
}

bool FWOutlineView::TrackTriangle(FWPoint p, int32_t slot, FWRect& r) {
    if (slot < 0 || slot >= rowCapacity) return false;
    FWViewableNode* x = rows[size_t(slot)].item;
    if (!x || !x->GetFirstChild()) return false;
    GetTriangleRect(rows[size_t(slot)].level, FWPoint(int16_t(GetRowLeft(slot, true)), int16_t(GetRowTop(slot))), r);
    if (!r.Contains(p)) return false;
    const bool expanded = x->IsExpanded();
    const int32_t normal = expanded ? 0 : 1, pressed = expanded ? 2 : 3;
    auto show = [&](int32_t position) {
        if (!context) return;
        context->FillRectWithColor(&r, FW_GetStandardColor(0));
        DrawImageInto(position, r);
    };
    bool inside = true;
    show(pressed);
    FWPoint q;
    StartMouseTracking(p);
    while (WaitMouse(q)) {
        if (r.Contains(q) != inside) {
            inside = !inside;
            show(inside ? pressed : normal);
        }
    }
    return inside;
}

void FWOutlineView::AnimateTriangle(const FWRect& r, bool wasExpanded) {
    static constexpr int32_t kCollapsing[3] = {4, 3, 1}, kExpanding[3] = {4, 2, 0};
    for (int32_t position : wasExpanded ? kCollapsing : kExpanding) {
        if (context && SharedImage(position)) {
            context->FillRectWithColor(&r, FW_GetStandardColor(0));
            DrawImageInto(position, r);
        }
        FW_Delay(3);
    }
}

void FWOutlineView::ToggleExpansion(int32_t slot, const FWRect& r, uint16_t modifiers) {
    if (slot < 0 || slot >= rowCapacity) return;
    FWViewableNode* x = rows[size_t(slot)].item;
    if (!x) return;
    const bool e = x->IsExpanded();
    AnimateTriangle(r, e);
    if (modifiers & kFWModAlt) {
        for (FWViewableNode* item : Subtree(x)) item->SetExpanded(!e);
    } else {
        x->SetExpanded(!e);
    }
    const int32_t p0 = VPosition();
    RebuildRows();
    FWRect u;
    GetContentRect(u);
    if (VPosition() != p0) {
        firstRow = GetScrolledFirstRow();
        RebuildRows();
    } else {
        u.top = int16_t(GetRowTop(slot + 1));
    }
    InvalidateViewRect(u);
    if (VScrollerShown()) InvalidateViewRect(vScroller->GetBounds());
}
