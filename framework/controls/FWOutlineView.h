// The hierarchical list control: a forest of items (any objects with the item interface, never owned)
// shown one row per visible item, indented by level, with tree lines, disclosure triangles, icons,
// names and up to four fixed columns (row number, two check boxes, an exclusive mark). The view keeps
// records only for the row slots that fit, scrolls by shifting them and moving pixels, selects with
// clicks, Shift, Alt and a rubber band, renames in place and moves items by dragging their rows.
//
// Sections of the class: construction and the stored record; rows and geometry; drawing; scrolling;
// clicks, selection and keys; in-place editing; row dragging; box columns and triangles.
#pragma once

#include "framework/app/FWColor.h"
#include "framework/app/FWView.h"

#include <cstdint>
#include <vector>

class EditText;
class ImageBuffer;
class Scroller;
class FWDrawContext;

// One row slot: the item it shows and what drawing and hit testing need of it.
struct FWOutlineRow {
    static constexpr int kLineCodes = 100;
    FWViewableNode* item = nullptr;   // null for a slot past the end of the forest
    int32_t level = 0;                // 0 for the top-level items
    // Tree-line codes of levels 0 .. level - 1: 'T' a sibling follows, 'L' last child, 'I' an
    // ancestor with a following sibling, ' ' nothing. Only indices 0 .. 98 are ever written.
    char lines[kLineCodes] = {};
    FWRect iconCell;
    FWRect textCell;
    uint8_t selected = 0;             // the item's state at its last drawing
};

// Option bits: a set bit turns the feature off unless said.
enum : uint32_t {
    kFWOutlineSmallRows = 0x1,
    kFWOutlineNoTreeLines = 0x2,
    kFWOutlineNoTriangles = 0x4,
    kFWOutlineNoMarkColumn = 0x8,
    kFWOutlineNoCheck2Column = 0x10,
    kFWOutlineNoCheck1Column = 0x20,
    kFWOutlineNoRowNumbers = 0x40,
    kFWOutlineNoGridLines = 0x80,
    kFWOutlineHideVScroller = 0x100,
    kFWOutlineHideHScroller = 0x200,
    kFWOutlineVScrollerLeft = 0x400,
    kFWOutlineNoRubberBand = 0x800,
    kFWOutlineNoRowDrag = 0x1000,
    kFWOutlineNoHelpClick = 0x4000,
    kFWOutlineSingleSelection = 0x10000,
    kFWOutlineNoRenaming = 0x20000,
};

// Parts of a row answered by the hit test.
enum : int32_t {
    kFWOutlinePartRowNumber = 0,
    kFWOutlinePartCheck1 = 1,
    kFWOutlinePartCheck2 = 2,
    kFWOutlinePartMark = 3,
    kFWOutlinePartTriangle = 4,
    kFWOutlinePartIcon = 5,
    kFWOutlinePartName = 6,
    kFWOutlinePartEmpty = 7,
    kFWOutlinePartOutside = 8,
};

// Notification codes, readable by the next handler during its HandleControlHit.
enum : int32_t {
    kFWOutlineHelpClick = 0,
    kFWOutlineCheck2Changed = 1,
    kFWOutlineCheck1Changed = 2,
    kFWOutlineSelectionChanged = 3,
    kFWOutlineItemsMoved = 4,
    kFWOutlineDoubleClick = 5,
    kFWOutlineIconClick = 6,
};

class FWOutlineView : public FWView {
public:
    FWOutlineView();
    ~FWOutlineView() override;

    // ---- construction and the stored record ----
    void Init(FWViewWindow* window, const FWRect& bounds, uint32_t flags);
    void SetRoot(FWViewableNode* item);
    FWViewableNode* GetRoot() const { return root; }
    // Finds the view with the ID in the window; when it is an outline view, sets its root.
    static void SetRootOfView(FWViewWindow* window, int32_t viewId, FWViewableNode* item, bool refreshAgain);
    void Refresh();
    // Places the item after the sibling, else into the parent, else before the root as the new root.
    void InsertItem(FWViewableNode* item, FWViewableNode* after, FWViewableNode* parent, bool reveal, bool edit);
    // v = row height, h = icon width.
    FWPoint GetMetrics() const { return FWPoint(iconWidth, rowHeight); }
    uint32_t GetFlags() const { return flags; }
    void SetFlags(uint32_t value) { flags = value; }
    int32_t GetNotificationCode() const { return notificationCode; }
    FWViewableNode* GetNotificationItem() const { return notificationItem; }
    Scroller* GetHScroller() const { return hScroller; }
    Scroller* GetVScroller() const { return vScroller; }
    EditText* GetEditor() const { return editor; }
    const std::vector<FWOutlineRow>& GetRows() const { return rows; }
    int32_t GetRowCapacity() const { return rowCapacity; }
    int32_t GetVisibleCount() const { return visibleCount; }
    int32_t GetFirstRow() const { return firstRow; }
    int32_t GetContentWidth() const { return contentWidth; }
    bool IsFramed3D() const { return framed3D; }
    // Living outline views; the shared triangle and box pictures exist while it is above 0.
    static int32_t LivingViews();
    static ImageBuffer* SharedImage(int32_t position);

    bool MouseDown(const FWEvent& event) override;
    bool KeyDown(const FWEvent& event) override;
    bool AutoKey(const FWEvent& event) override;
    void SetBounds(const FWRect& rect) override;
    bool MouseOver() override;
    bool DoEditCommand(int32_t command, const FWEvent& event) override;
    bool CanEditCommand(int32_t command) override;
    void Draw(FWDrawContext& context) override;
    const char* GetClassName() const override { return "FWOutlineView"; }
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void WriteTo(SerialStream& s) override;
    bool DependableChanged(Dependable* source, int32_t code) override;

    // ---- rows and geometry (coordinates of the view's bounds) ----
    bool NextVisibleRow(const FWOutlineRow* from, FWOutlineRow& to) const;
    bool PrevVisibleRow(const FWOutlineRow* from, FWOutlineRow& to) const;
    void UpdateRowCapacity();
    void RebuildRows();
    int32_t GetRowPitch() const;
    int32_t GetScrolledFirstRow() const;
    int32_t GetContentHeight() const;
    void GetContentRect(FWRect& out) const;
    void GetHScrollRect(FWRect& out) const;
    void GetVScrollRect(FWRect& out) const;
    int32_t GetRowTop(int32_t slot) const;
    int32_t GetRowLeft(int32_t slot, bool withColumns) const;
    int32_t GetRowLineY(int32_t rowTop) const;
    void GetCheck1Rect(FWPoint origin, FWRect& out) const;
    void GetCheck2Rect(FWPoint origin, FWRect& out) const;
    void GetMarkRect(FWPoint origin, FWRect& out) const;
    void GetTriangleRect(int32_t level, FWPoint origin, FWRect& out) const;
    void GetIconRect(int32_t level, FWPoint origin, FWRect& out) const;
    void GetLinesRect(int32_t level, FWPoint origin, FWRect& out) const;
    FWPoint GetTextOrigin(int32_t level, FWPoint origin) const;
    int32_t HitTest(FWPoint p, int32_t& slot, FWRect& rect) const;
    static void InheritLines(char* destination, const char* source);
    static void SiblingLines(char* destination, const char* source);
    // The slot showing the item, -1 when it has none.
    int32_t SlotOf(const FWViewableNode* item) const;

    // ---- drawing ----
    void DrawFrame();
    void DrawContent(const FWRect* update);
    void DrawRow(int32_t slot, const FWRect* update, const int32_t* rowLeft = nullptr);
    void DrawGridLine(const FWRect& r, int32_t y, FWColor32 colour);
    void DrawTreeLine(const FWRect& cell, char code);
    static void DrawXorFrame(FWDrawContext& context, const FWRect& r);
    void RedrawItem(FWViewableNode* item);
    void InvalidateItem(FWViewableNode* item);
    void InvalidateCheck1Column();
    void InvalidateCheck2Column();
    void InvalidateMarkColumn();
    void SetFrame3D() { framed3D = true; }
    void SetFramePlain() { framed3D = false; }

    // ---- scrolling ----
    void ScrollBy(int32_t dh, int32_t dv, bool redraw);
    void ScrollerMoved(Scroller* scroller, int32_t change);
    int32_t RevealItem(FWViewableNode* item, bool select);
    bool NeedsAutoScroll(FWPoint p, const FWRect& r) const;
    void AutoScrollStep(FWPoint p, const FWRect& r, int32_t& dh, int32_t& dv);
    void GrabScroll(FWPoint p);
    void PageScroll(int32_t character);
    void AddHorizontalScroller();
    void AddVerticalScroller();
    void RemoveHorizontalScroller();
    void RemoveVerticalScroller();

    // ---- clicks, selection and keys (p in the view's coordinates) ----
    void Click(FWPoint p, uint16_t modifiers);
    void ClickRow(FWPoint p, uint16_t modifiers, int32_t slot);
    bool SetRowsSelected(int32_t first, int32_t last, bool select, std::vector<FWViewableNode*>* changed);
    void DeselectAll();
    void TrackMarquee(FWPoint p, uint16_t modifiers);
    bool UpdateMarquee(const FWRect& previous, const FWRect& band);
    void NavigateKey(int32_t character);
    // The selected deletable items of the whole forest, not descending into a gathered item.
    std::vector<FWViewableNode*> GatherClearable() const;

    // ---- in-place editing ----
    bool BeginEdit();
    void EndEdit(bool commit);

    // ---- row dragging ----
    bool TrackRowDrag(FWPoint p, uint16_t modifiers);
    void MoveItems(int32_t slot, int32_t mode, const std::vector<FWViewableNode*>& dragged);

    // ---- box columns and triangles ----
    bool GetBoxState(int32_t slot, int32_t part, bool* enabled) const;
    void ToggleBox(int32_t slot, int32_t part, const FWRect& box, uint16_t modifiers);
    void TrackCheckColumn(int32_t slot, int32_t part, const FWRect& box, FWPoint p, uint16_t modifiers);
    bool TrackTriangle(FWPoint p, int32_t slot, FWRect& r);
    void AnimateTriangle(const FWRect& r, bool wasExpanded);
    void ToggleExpansion(int32_t slot, const FWRect& r, uint16_t modifiers);

protected:
    // Sends a notification to the next handler; code and item read back as 0 and null afterwards.
    void Notify(int32_t code, FWViewableNode* item);
    // The window rectangle of a view rectangle, invalidated; nothing without a window.
    void InvalidateViewRect(const FWRect& r);
    int32_t EffectiveRowHeight() const;
    int32_t VPosition() const;
    int32_t HPosition() const;
    bool HScrollerShown() const;
    bool VScrollerShown() const;
    // The next point of a tracking loop, in view coordinates; false once the button is up.
    bool WaitMouse(FWPoint& p);
    // Starts a tracking loop at p: the first WaitMouse answers only after a move away from p.
    void StartMouseTracking(FWPoint p);
    void DrawImageInto(int32_t position, const FWRect& r);

    FWDrawContext* context = nullptr;   // not owned; set while drawing, tracking or handling a key
    uint32_t flags = 0;
    int16_t rowHeight = 16;
    int16_t iconWidth = 16;
    FWViewableNode* lastClickedItem = nullptr;
    int32_t notificationCode = 0;
    FWViewableNode* notificationItem = nullptr;
    FWColor32 selectionColour = FWColor32{0, 0, 0, 255};
    FWColor32 selectionTextColour = FWColor32{255, 255, 255, 255};
    int32_t lastClickTime = 0;
    FWViewableNode* root = nullptr;
    std::vector<FWOutlineRow> rows;
    int32_t rowCapacity = 0;
    int32_t visibleCount = 0;
    int32_t firstRow = 0;
    int32_t contentWidth = 0;
    Scroller* hScroller = nullptr;
    Scroller* vScroller = nullptr;
    EditText* editor = nullptr;
    // The item being renamed: the commit goes to it even when the rows scrolled meanwhile.
    FWViewableNode* editingItem = nullptr;
    bool framed3D = true;
};

// The scrollers' callback: the view given as user data follows the change.
void FWOutlineView_ScrollerAction(int32_t change, void* outlineView, Scroller* scroller);

// Holds a drawing context on the view's window (in the view's coordinates, clipped to its bounds) in
// the view's context field for the life of the object; nothing when the field is already set.
class FWOutlineContextScope {
public:
    FWOutlineContextScope(FWView& view, FWDrawContext*& field);
    ~FWOutlineContextScope();
    FWOutlineContextScope(const FWOutlineContextScope&) = delete;
    FWOutlineContextScope& operator=(const FWOutlineContextScope&) = delete;

private:
    FWDrawContext*& field;
    FWDrawContext* made = nullptr;
};
