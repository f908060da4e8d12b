// The view manager of a window: owns the window's view tree, hands out view numbers, keeps the key
// view and the Tab order, routes events to views, draws the tree, and builds the tree from a stored
// layout (a 'WINT' resource).
#pragma once

#include "framework/app/Dependable.h"
#include "framework/app/FWEvent.h"
#include "framework/app/FWView.h"
#include "framework/util/FWList.h"
#include "framework/util/FWRect.h"

#include <cstdint>
#include <vector>

class DiskImage;
class FWAppWindow;
class FWDrawContext;

// The id of the layout of a window built in code.
inline constexpr int32_t kFWLayoutBuiltInCode = 1000;

class FWViewMngr : public Dependable {
public:
    // The first living manager loads the images that windows and standard controls share.
    explicit FWViewMngr(FWAppWindow* window);
    // Deletes the whole tree; the last living manager releases the shared images.
    ~FWViewMngr() override;
    FWViewMngr(const FWViewMngr&) = delete;
    FWViewMngr& operator=(const FWViewMngr&) = delete;

    // Code 1 from the manager itself: every view of the tree announces that it goes away.
    bool DependableChanged(Dependable* source, int32_t code) override;

    // A fresh ParentWindow root with the window's content rectangle; numbers start at 1001. True.
    bool MakeEmptyRoot();
    // Builds the tree from the 'WINT' resource with the id. The new tree is read aside and takes the
    // place of the old one only when the whole layout was read: a missing resource, damaged data, or a
    // class without a creator answers false and leaves the window as it was.
    bool ReadLayout(int32_t layoutId);
    // The same from the bytes of a layout.
    bool ReadLayoutData(const void* data, uint32_t size);

    FWView* GetViewTree() const { return root; }
    // Deletes the whole tree (the window does this first when it goes away).
    void DeleteViewTree() { DeleteTree(root); }
    // The first view in pre-order with the ID; null when none has it.
    FWView* FindView(int32_t id) const;
    // The deepest view under a point of window content coordinates; never the root.
    FWView* FindViewAt(FWPoint point, bool includeDisabled) const;
    // The view that takes the event, or null (the window then takes it).
    FWView* HandleEvent(const FWEvent& event);

    FWView* GetKeyView() const { return keyView; }
    void SetKeyView(FWView* view);
    // Clears the key view when it is no longer visible and shown.
    void ValidateKeyView();
    FWList<FWView>& GetKeyViewList() { return *activeKeyList; }
    // Moves the focus one step through the Tab order (backward when `backward`).
    void MoveKeyFocus(bool backward);

    // The first view in pre-order marked as default (cancel) button, looked up once per tree.
    FWView* GetDefaultButton();
    FWView* GetCancelButton();

    void Draw(FWDrawContext& context);
    void DrawTree(FWDrawContext& context, FWView* first);
    void DrawDisabledTree(FWDrawContext& context, FWView* view);

    // Edit commands 14 (cut) to 19 go to the key view; false without one.
    bool CanEditCommand(int32_t command);
    bool DoEditCommand(int32_t command, const FWEvent& event);

    void ShowViews();
    void HideViews();
    void ResetAllValues();
    // Uses the view given, else the one with the ID; nothing when none or when the state is unchanged.
    void SetViewDisabled(int32_t id, bool disabled, FWView* view);

    int32_t GetLayoutId() const { return layoutId; }
    void SetLayoutId(int32_t id) { layoutId = id; }
    bool GetRouteEvents() const { return routeEvents; }
    void SetRouteEvents(bool on) { routeEvents = on; }
    int32_t GetIDCounter() const { return idCounter; }
    int32_t NextID() { return ++idCounter; }
    // Hands out the counter itself and advances it: a view made in code gets the counter as its tab
    // number and the counter + 1 as its ID.
    int32_t TakeViewNumber() { return idCounter++; }
    FWPoint GetLayoutOffset() const { return layoutOffset; }
    void SetLayoutOffset(FWPoint offset) { layoutOffset = offset; }
    bool IsReadingLayout() const;

    // Layout editing: selection marks and insertion of views.
    void SelectView(FWDrawContext& context, FWView* view);
    void DeselectView(FWDrawContext& context, FWView* view);
    void DeselectAll(FWDrawContext& context);
    int32_t GetSelectedCount() const { return selectedCount; }
    // The view (bounds in window content coordinates) goes into the innermost visible group that
    // holds its top-left corner; a new group takes the views of that group that lie inside it.
    void AddView(FWView* view);
    void RenumberViews();

    // Sorts the key-view list by tab number; equal numbers keep their order.
    void SortKeyViews();

private:
    void DeleteTree(FWView*& top);
    // Deletes the views of a layout whose read failed.
    void DiscardRead(std::vector<FWView*>& created);
    void DrawSelectionMarks(FWDrawContext& context, FWView* view, bool show);

    FWAppWindow* window;
    FWView* defaultButton = nullptr;
    FWView* cancelButton = nullptr;
    bool defaultLookedUp = false;
    bool cancelLookedUp = false;
    FWList<FWView> keyViews;
    FWList<FWView> readingKeyViews;   // the views of a layout being read, until it is swapped in
    FWList<FWView>* activeKeyList = &keyViews;
    int32_t idCounter = 0;
    FWView* root = nullptr;
    FWView* keyView = nullptr;
    int32_t layoutId = 0;
    int32_t selectedCount = 0;
    bool routeEvents = true;
    bool firstDrawPending = true;
    FWPoint layoutOffset;
};

// One of the pictures that windows and standard controls share (title-bar icons, check-box and radio
// pictures, the placeholder 'argb' 17): held while any view manager lives, never released by the
// controls that show it. Null when no manager lives, for an id/type outside the set, or when the
// resource file lacks the picture.
DiskImage* FW_GetSharedImage(int32_t id, uint32_t type);

// The skip of a counted block in a control stream: a length byte, then that many bytes.
void FW_SkipCountedBlock(SerialStream& stream);
