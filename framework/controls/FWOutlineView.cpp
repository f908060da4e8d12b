// Outline views: construction and the shared pictures, the stored record, the public operations and
// edit commands, then the row window (visible walks, filling, geometry and the hit test).
#include "framework/controls/FWOutlineView.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWDocument.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/EditText.h"
#include "framework/controls/FWOutlineViewSupport.h"
#include "framework/controls/Scroller.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
SubClassFactory<FWView, FWOutlineView> gOutlineViewFactory("FWOutlineView");

// The shared pictures: triangles 710-714 and box images 720-722, held while any outline view lives.
constexpr int32_t kSharedImageIds[8] = {710, 711, 712, 713, 714, 720, 721, 722};
DiskImage* gSharedImages[8] = {};
int32_t gLivingViews = 0;

// Fixed column widths, left to right, and the flag that hides each.
struct FixedColumn {
    int32_t width;
    uint32_t hiddenBy;
};
constexpr FixedColumn kColumns[4] = {
    {18, kFWOutlineNoRowNumbers}, {14, kFWOutlineNoCheck1Column}, {14, kFWOutlineNoCheck2Column}, {14, kFWOutlineNoMarkColumn}};
}  // namespace

// ---- support shared by the outline's source files ----

void FWOutline_UpdateDocumentWindows() {
    FWApp* app = FW_FindApp();
    FWDocument* document = app ? app->GetCurrentDocument() : nullptr;
    if (!document) return;
    for (FWAppWindow* window : document->GetWindows())
        if (window) window->InvalidateRect(nullptr);
}

void FWOutline_MarkDocumentModified() {
    FWApp* app = FW_FindApp();
    if (FWDocument* document = app ? app->GetCurrentDocument() : nullptr) document->SetModified(true);
}

FWDocument* FWOutline_CurrentDocument() {
    FWApp* app = FW_FindApp();
    return app ? app->GetCurrentDocument() : nullptr;
}

int32_t FWOutline_ColumnsWidth(uint32_t flags) {
    int32_t width = 0;
    for (const FixedColumn& column : kColumns)
        if (!(flags & column.hiddenBy)) width += column.width;
    return width;
}

int32_t FWOutline_ColumnLeft(uint32_t flags, int32_t column, int32_t rowLeft) {
    int32_t x = rowLeft;
    for (int32_t i = 0; i < column; ++i)
        if (!(flags & kColumns[i].hiddenBy)) x += kColumns[i].width;
    return x;
}

bool FWOutline_ColumnShown(uint32_t flags, int32_t column) { return !(flags & kColumns[column].hiddenBy); }

// ---- the context scope ----

FWOutlineContextScope::FWOutlineContextScope(FWView& view, FWDrawContext*& field) : field(field) {
    if (field || !FW_NativeWindowOf(view)) return;
    made = new FWDrawContext(&view);
    const FWRect bounds = view.GetBounds();
    made->SetClipRect(&bounds);
    field = made;
}

FWOutlineContextScope::~FWOutlineContextScope() {
    if (!made) return;
    field = nullptr;
    delete made;
}

// ---- construction ----

FWOutlineView::FWOutlineView() : hScroller(new Scroller), vScroller(new Scroller) {
    if (gLivingViews == 0)
        for (int i = 0; i < 8; ++i) gSharedImages[i] = DiskImage::Acquire(kSharedImageIds[i], FW_FourCC("argb"));
    ++gLivingViews;
}

FWOutlineView::~FWOutlineView() {
    delete hScroller;
    delete vScroller;
    // An open edit is dropped uncommitted.
    delete editor;
    if (--gLivingViews == 0)
        for (DiskImage*& image : gSharedImages) {
            if (image) DiskImage::Release(image);
            image = nullptr;
        }
}

int32_t FWOutlineView::LivingViews() { return gLivingViews; }

ImageBuffer* FWOutlineView::SharedImage(int32_t position) {
    return position >= 0 && position < 8 ? gSharedImages[position] : nullptr;
}

void FWOutlineView::Init(FWViewWindow* window, const FWRect& bounds, uint32_t newFlags) {
    SetWindow(window);
    AddToKeyViewList();
    for (Scroller* s : {hScroller, vScroller})
        if (s) s->Init(window, nullptr);
    FWView::SetBounds(bounds);
    flags = newFlags;
    FWRect r;
    if (hScroller) {
        GetHScrollRect(r);
        hScroller->SetBounds(r);
    }
    if (vScroller) {
        GetVScrollRect(r);
        vScroller->SetBounds(r);
    }
    UpdateRowCapacity();
    RebuildRows();
}

void FWOutlineView::SetRoot(FWViewableNode* item) {
    EndEdit(false);
    root = item;
    contentWidth = 0;
    if (hScroller) {
        hScroller->position = 0;
        hScroller->SetRange(0, 0);
    }
    Refresh();
}

void FWOutlineView::SetRootOfView(FWViewWindow* window, int32_t viewId, FWViewableNode* item, bool refreshAgain) {
    auto* view = dynamic_cast<FWOutlineView*>(FW_FindViewByID(window, viewId));
    if (!view) return;
    view->SetRoot(item);
    if (refreshAgain) view->Refresh();
}

void FWOutlineView::Refresh() {
    UpdateRowCapacity();
    RebuildRows();
    if (IsShown() && IsVisible()) Invalidate();
}

void FWOutlineView::InsertItem(FWViewableNode* item, FWViewableNode* after, FWViewableNode* parent, bool reveal,
                               bool edit) {
    if (!item) return;
    EndEdit(false);
    if (after) {
        item->InsertAfter(after);
    } else if (parent) {
        item->AddToParent(parent);
    } else {
        if (root) item->InsertBefore(root);
        SetRoot(item);
    }
    Refresh();
    if (!reveal && !edit) return;
    FWOutlineContextScope scope(*this, context);
    DeselectAll();
    RevealItem(item, true);
    const int32_t slot = SlotOf(item);
    if (edit && slot >= 0) {
        DrawRow(slot, nullptr);
        BeginEdit();
    }
}

void FWOutlineView::SetBounds(const FWRect& rect) {
    FWView::SetBounds(rect);
    contentWidth = 0;
    FWRect r;
    if (hScroller) {
        GetHScrollRect(r);
        hScroller->SetBounds(r);
        hScroller->position = 0;
        hScroller->SetRange(0, 0);
    }
    if (vScroller) {
        GetVScrollRect(r);
        vScroller->SetBounds(r);
    }
    UpdateRowCapacity();
    RebuildRows();
    if (vScroller && vScroller->maximum < vScroller->position) {
        vScroller->position = vScroller->maximum;
        firstRow = GetScrolledFirstRow();
    }
}

void FWOutlineView::Notify(int32_t code, FWViewableNode* item) {
    notificationCode = code;
    notificationItem = item;
    NotifyHit();
    notificationCode = 0;
    notificationItem = nullptr;
}

bool FWOutlineView::DependableChanged(Dependable* source, int32_t code) {
    Dependable::DependableChanged(source, code);
    if (code == 1 && source == static_cast<Dependable*>(this)) {
        if (hScroller) Dependable::NotifyDependents(hScroller, 1);
        if (vScroller) Dependable::NotifyDependents(vScroller, 1);
        if (editor) Dependable::NotifyDependents(editor, 1);
    }
    return true;
}

// ---- edit commands ----

std::vector<FWViewableNode*> FWOutlineView::GatherClearable() const {
    std::vector<FWViewableNode*> gathered;
    std::vector<FWViewableNode*> pending;
    for (FWViewableNode* top = root; top; top = top->GetNextSibling()) {
        pending.push_back(top);
        while (!pending.empty()) {
            FWViewableNode* item = pending.back();
            pending.pop_back();
            if (item->IsSelected() && item->CanDelete()) {
                gathered.push_back(item);
                continue;
            }
            // Children pushed last first, so they come off in their order.
            std::vector<FWViewableNode*> children;
            for (FWViewableNode* child = item->GetFirstChild(); child; child = child->GetNextSibling())
                children.push_back(child);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
    }
    return gathered;
}

bool FWOutlineView::DoEditCommand(int32_t command, const FWEvent& event) {
    if (command < 14 || command > 19) return FWView::DoEditCommand(command, event);
    if (editor) return editor->DoEditCommand(command, event);
    switch (command) {
    case 17:
        if (root) {
            FWOutlineContextScope scope(*this, context);
            GatherClearable();
        }
        return true;
    case 18:
        if (root) {
            FWOutlineContextScope scope(*this, context);
            SetRowsSelected(0, rowCapacity - 1, true, nullptr);
            FWViewableWalk walk(root, false, true);
            for (FWViewableNode* item = walk.Current(); item; item = walk.Next())
                if (!item->IsSelected()) item->SetSelected(true);
            Notify(kFWOutlineSelectionChanged, nullptr);
        }
        return true;
    case 19:
        if (root) {
            FWOutlineContextScope scope(*this, context);
            DeselectAll();
        }
        return true;
    default:
        return false;
    }
}

bool FWOutlineView::CanEditCommand(int32_t command) {
    if (command < 14 || command > 19) return FWView::CanEditCommand(command);
    if (editor) return editor->CanEditCommand(command);
    switch (command) {
    case 17: {
        if (!root) return false;
        FWViewableWalk walk(root, true, true);
        for (FWViewableNode* item = walk.Current(); item; item = walk.Next())
            if (item->IsSelected() && item->CanDelete()) return true;
        return false;
    }
    case 18:
    case 19:
        return root != nullptr;
    default:
        return false;
    }
}

// ---- stored record ----

void FWOutlineView::WriteTo(SerialStream& s) {
    s.WriteClassVersion("FWOutlineView", 1);
    FWView::WriteTo(s);
    s.WriteSInt32(int32_t(flags));
    s.WriteSInt16(rowHeight);
    s.WriteSInt16(iconWidth);
}

void FWOutlineView::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    const uint8_t version = s.ReadClassVersion("FWOutlineView");
    FWView::ReadFrom(s, readingWindow);
    if (version == 1) {
        s.ReadSInt32();   // the stored word is kept in layouts; a read view takes the fixed flags below
        rowHeight = s.ReadSInt16();
        iconWidth = s.ReadSInt16();
        // No row-number, first check or mark column.
        flags = 0x68;
    }
    context = nullptr;
    lastClickedItem = nullptr;
    notificationCode = 0;
    notificationItem = nullptr;
    selectionColour = FWColor32{0, 0, 0, 255};
    selectionTextColour = FWColor32{255, 255, 255, 255};
    lastClickTime = 0;
    root = nullptr;
    rows.clear();
    rowCapacity = 0;
    visibleCount = 0;
    firstRow = 0;
    contentWidth = 0;
    delete hScroller;
    delete vScroller;
    hScroller = vScroller = nullptr;
    delete editor;
    editor = nullptr;
    editingItem = nullptr;
    UpdateRowCapacity();
    RebuildRows();
}

// ---- rows and geometry ----

void FWOutlineView::InheritLines(char* destination, const char* source) {
    for (int i = 0; i < FWOutlineRow::kLineCodes; ++i) {
        const char c = source[i];
        destination[i] = c == 'L' ? ' ' : c == 'T' ? 'I' : c;
        if (!c) return;
    }
}

void FWOutlineView::SiblingLines(char* destination, const char* source) {
    for (int i = 0; i < FWOutlineRow::kLineCodes; ++i) {
        const char c = source[i];
        destination[i] = (c == 'L' || c == 'T') ? 'T' : c;
        if (!c) return;
    }
}

namespace {
// The row's own code at its level (only levels 1 .. 99 carry one).
void SetOwnCode(FWOutlineRow& row) {
    if (row.item && row.level > 0 && row.level < 100) row.lines[row.level - 1] = row.item->GetNextSibling() ? 'T' : 'L';
}
}  // namespace

bool FWOutlineView::NextVisibleRow(const FWOutlineRow* from, FWOutlineRow& to) const {
    if (!from) {
        to = FWOutlineRow{};
        to.item = root;
        return to.item != nullptr;
    }
    const FWOutlineRow f = *from;   // `from` may be `to`
    to.item = nullptr;
    to.level = f.level;
    if (!f.item) return false;
    InheritLines(to.lines, f.lines);
    FWViewableNode* child = f.item->IsExpanded() ? f.item->GetFirstChild() : nullptr;
    if (child) {
        to.item = child;
        ++to.level;
        if (to.level < 100) {
            to.lines[to.level - 1] = child->GetNextSibling() ? 'T' : 'L';
            to.lines[to.level] = 0;
        }
        return true;
    }
    if (FWViewableNode* sibling = f.item->GetNextSibling()) {
        to.item = sibling;
        SetOwnCode(to);
        return true;
    }
    for (FWViewableNode* up = f.item->GetParent(); up && !to.item && to.level > 0; up = up->GetParent()) {
        to.item = up->GetNextSibling();
        if (to.level - 1 < 99) to.lines[to.level - 1] = 0;
        --to.level;
        SetOwnCode(to);
    }
    return to.item != nullptr;
}

bool FWOutlineView::PrevVisibleRow(const FWOutlineRow* from, FWOutlineRow& to) const {
    if (!from) {
        to = FWOutlineRow{};
        to.item = root;
        return to.item != nullptr;
    }
    const FWOutlineRow f = *from;
    to.item = nullptr;
    to.level = f.level;
    if (!f.item || f.item == root) return false;
    SiblingLines(to.lines, f.lines);
    if (FWViewableNode* previous = f.item->GetPrevSibling()) {
        to.item = previous;
        FWOutlineRow next;
        while (NextVisibleRow(&to, next) && next.item != f.item) to = next;
        return true;
    }
    if (to.level > 0) {
        to.item = f.item->GetParent();
        if (to.level - 1 < 99) to.lines[to.level - 1] = 0;
        --to.level;
        SetOwnCode(to);
    }
    return to.item != nullptr;
}

int32_t FWOutlineView::EffectiveRowHeight() const { return (flags & kFWOutlineSmallRows) ? 12 : rowHeight; }

int32_t FWOutlineView::GetRowPitch() const { return (flags & kFWOutlineSmallRows) ? 15 : rowHeight + 3; }

int32_t FWOutlineView::VPosition() const { return vScroller ? vScroller->position : 0; }

int32_t FWOutlineView::HPosition() const { return hScroller ? hScroller->position : 0; }

bool FWOutlineView::HScrollerShown() const { return hScroller && !(flags & kFWOutlineHideHScroller); }

bool FWOutlineView::VScrollerShown() const { return vScroller && !(flags & kFWOutlineHideVScroller); }

void FWOutlineView::UpdateRowCapacity() {
    FWRect area;
    GetContentRect(area);
    const int32_t capacity = std::max((area.bottom - area.top) / GetRowPitch() + 2, 0);
    if (capacity == rowCapacity && int32_t(rows.size()) == capacity) return;
    try {
        rows.resize(size_t(capacity));
        rowCapacity = capacity;
    } catch (const std::bad_alloc&) {
        rows.clear();
        rowCapacity = 0;
    }
}

void FWOutlineView::RebuildRows() {
    if (rowCapacity <= 0) return;
    visibleCount = 0;
    rows[0] = FWOutlineRow{};
    rows[0].item = root;
    if (root) visibleCount = 1;
    // Past the end of the forest only the items that exist are counted, so a rebuild scrolled beyond
    // the end pulls the position back to the end at once.
    for (int32_t i = 0; i < firstRow && rows[0].item; ++i)
        if (NextVisibleRow(&rows[0], rows[0])) ++visibleCount;
    bool more = rows[0].item != nullptr;
    FWOutlineRow next;
    for (int32_t i = 1; more || i < rowCapacity; ++i) {
        FWOutlineRow& previous = i - 1 < rowCapacity ? rows[size_t(i - 1)] : next;
        if (more && NextVisibleRow(&previous, next)) {
            ++visibleCount;
            if (i < rowCapacity) rows[size_t(i)] = next;
        } else {
            more = false;
            if (i < rowCapacity) rows[size_t(i)] = FWOutlineRow{};
        }
    }
    if (!vScroller) return;
    FWRect area;
    GetContentRect(area);
    vScroller->SetRange(area.bottom - area.top, GetContentHeight());
    if (visibleCount - firstRow < rowCapacity) {
        const int32_t old = vScroller->position;
        vScroller->position = vScroller->maximum;
        if (vScroller->position != old) {
            ScrollBy(0, vScroller->position - old, false);
            Invalidate();
        }
    }
}

int32_t FWOutlineView::GetScrolledFirstRow() const { return vScroller ? (VPosition() - 3) / GetRowPitch() : 0; }

int32_t FWOutlineView::GetContentHeight() const { return GetRowPitch() * visibleCount + 8; }

void FWOutlineView::GetContentRect(FWRect& out) const {
    out = GetBounds();
    out.Grow(-2);
    if (HScrollerShown()) out.bottom = int16_t(out.bottom - 10);
    if (VScrollerShown()) {
        if (flags & kFWOutlineVScrollerLeft) out.left = int16_t(out.left + 10);
        else out.right = int16_t(out.right - 10);
    }
}

void FWOutlineView::GetHScrollRect(FWRect& out) const {
    out = GetBounds();
    out.Grow(-1);
    out.top = int16_t(out.bottom - 11);
}

void FWOutlineView::GetVScrollRect(FWRect& out) const {
    out = GetBounds();
    out.Grow(-1);
    if (HScrollerShown()) out.bottom = int16_t(out.bottom - 10);
    if (flags & kFWOutlineVScrollerLeft) out.right = int16_t(out.left + 11);
    else out.left = int16_t(out.right - 11);
}

int32_t FWOutlineView::GetRowTop(int32_t slot) const {
    const int32_t pitch = GetRowPitch();
    if (!vScroller) return GetBounds().top + slot * pitch + 3;
    return GetBounds().top + slot * pitch - ((VPosition() - 3) % pitch);
}

int32_t FWOutlineView::GetRowLeft(int32_t, bool withColumns) const {
    int32_t x = GetBounds().left + ((VScrollerShown() && (flags & kFWOutlineVScrollerLeft)) ? 10 : 1);
    if (withColumns) x += FWOutline_ColumnsWidth(flags);
    return x - HPosition();
}

int32_t FWOutlineView::GetRowLineY(int32_t rowTop) const { return rowTop + EffectiveRowHeight() + 1; }

namespace {
FWRect BoxAt(int32_t v, int32_t x, int32_t h, int32_t d) {
    const int32_t bottom = v + h - d;
    return FWRect(int16_t(x + 2), int16_t(bottom - 11), int16_t(x + 13), int16_t(bottom));
}
}  // namespace

void FWOutlineView::GetCheck1Rect(FWPoint origin, FWRect& out) const {
    const bool small = flags & kFWOutlineSmallRows;
    out = BoxAt(origin.v, origin.h, EffectiveRowHeight(), small ? 0 : (rowHeight - 12) / 2);
}

void FWOutlineView::GetCheck2Rect(FWPoint origin, FWRect& out) const { GetCheck1Rect(origin, out); }

void FWOutlineView::GetMarkRect(FWPoint origin, FWRect& out) const { GetCheck1Rect(origin, out); }

void FWOutlineView::GetTriangleRect(int32_t, FWPoint origin, FWRect& out) const {
    GetCheck1Rect(origin, out);
    out.top = int16_t(out.bottom - 12);
    out.left = int16_t(origin.h + 4);
    out.right = int16_t(out.left + 12);
}

void FWOutlineView::GetIconRect(int32_t level, FWPoint origin, FWRect& out) const {
    int32_t left = origin.h + level * 12 + 6;
    if (!(flags & kFWOutlineNoTriangles)) left += 16;
    out = FWRect(int16_t(left), origin.v, int16_t(left + iconWidth), int16_t(origin.v + rowHeight));
}

void FWOutlineView::GetLinesRect(int32_t level, FWPoint origin, FWRect& out) const {
    if (flags & kFWOutlineSmallRows) {
        int32_t left = origin.h + 10;
        if (!(flags & kFWOutlineNoTriangles)) left += 16;
        out = FWRect(int16_t(left), origin.v, int16_t(left + 12), int16_t(origin.v + 12));
    } else {
        GetIconRect(0, origin, out);
        out.left = int16_t(out.left + 6);
        out.right = int16_t(out.right - 8);
    }
    out.Offset(int16_t(12 * level), 0);
}

FWPoint FWOutlineView::GetTextOrigin(int32_t level, FWPoint origin) const {
    const bool small = flags & kFWOutlineSmallRows;
    const int32_t v = origin.v + EffectiveRowHeight() - (small ? 3 : (rowHeight - 8) / 2);
    int32_t h = origin.h + level * 12 + 9;
    if (!(flags & kFWOutlineNoTriangles)) h += 16;
    if (!small) h += iconWidth;
    return FWPoint(int16_t(h), int16_t(v));
}

int32_t FWOutlineView::HitTest(FWPoint p, int32_t& slot, FWRect& rect) const {
    FWRect area;
    GetContentRect(area);
    if (!area.Contains(p)) return kFWOutlinePartOutside;
    const int32_t pitch = GetRowPitch();
    const FWRect b = GetBounds();
    int32_t i = vScroller ? (p.v - b.top + ((VPosition() - 3) % pitch)) / pitch : (p.v - b.top - 3) / pitch;
    if (i < 0 || i >= rowCapacity) i = -1;
    slot = i;
    if (i >= 0 && rows[size_t(i)].item) {
        const FWOutlineRow& row = rows[size_t(i)];
        if (p.h >= row.textCell.left && p.h <= row.textCell.right) return kFWOutlinePartName;
        if (row.iconCell.Contains(p)) return kFWOutlinePartIcon;
        const int32_t v = GetRowTop(i);
        int32_t x = GetRowLeft(i, false);
        const int32_t h = EffectiveRowHeight();
        if (FWOutline_ColumnShown(flags, 0)) {
            if (p.h < x + 18) {
                rect = FWRect(int16_t(x), int16_t(v), int16_t(x + 18), int16_t(v + h));
                return kFWOutlinePartRowNumber;
            }
            x += 18;
        }
        for (int32_t column = 1; column < 4; ++column) {
            if (!FWOutline_ColumnShown(flags, column)) continue;
            if (p.h < x + 14) {
                GetCheck1Rect(FWPoint(int16_t(x), int16_t(v)), rect);
                return column;   // parts 1, 2, 3 are the columns' numbers
            }
            x += 14;
        }
        if (!(flags & kFWOutlineNoTriangles) && row.item->GetFirstChild()) {
            FWRect triangle;
            GetTriangleRect(row.level, FWPoint(int16_t(x), int16_t(v)), triangle);
            if (triangle.Contains(p)) {
                rect = triangle;
                return kFWOutlinePartTriangle;
            }
        }
    }
    return p.h > GetRowLeft(0, true) ? kFWOutlinePartEmpty : kFWOutlinePartOutside;
}

int32_t FWOutlineView::SlotOf(const FWViewableNode* item) const {
    if (!item) return -1;
    for (int32_t i = 0; i < rowCapacity; ++i)
        if (rows[size_t(i)].item == item) return i;
    return -1;
}
