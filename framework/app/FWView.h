// The base of every control and panel inside a framework window: a node of the window's view tree
// that takes routed events, draws through the window's drawing context and travels in stored layouts.
#pragma once

#include "framework/app/Dependable.h"
#include "framework/app/FWEvent.h"
#include "framework/app/FWViewableNode.h"
#include "framework/util/FWList.h"
#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"
#include "framework/util/FWTree.h"
#include "framework/util/SerialStream.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class FWView;
class FWDrawContext;

// What a view needs of the window that owns it (and of that window's view manager).
class FWViewWindow {
public:
    virtual ~FWViewWindow() = default;
    // Hands out the next view number and advances the counter.
    virtual int32_t NextViewNumber() = 0;
    // True while this window's layout is being read: views then keep their stored numbers.
    virtual bool IsReadingLayout() const = 0;
    virtual FWEventHandler* GetEventHandlerPart() = 0;
    virtual FWView* GetRootView() = 0;
    virtual bool IsWindowShown() const = 0;
    virtual FWRect GetClientRect() const = 0;
    virtual void InvalidateRect(const FWRect& windowRect) = 0;
    virtual FWView* GetKeyView() const = 0;
    virtual void SetKeyView(FWView* view) = 0;
    // Views that take the keyboard focus, in the order they joined.
    virtual FWList<FWView>& GetKeyViewList() = 0;
};

// The object a view calls when it is hit, before the hit goes on to the view's next handler (a
// dialog's observer of one control). The view owns it and asks it to release itself when the view goes.
class FWViewAction {
public:
    virtual ~FWViewAction() = default;
    virtual void ViewHit(FWView* view) = 0;
    virtual void Release() { delete this; }
};

class FWView : public FWEventHandler,
               public DependableTreeNode<FWView>,
               public FWViewableNode,
               public SerialObject,
               public virtual Dependable {
public:
    FWView();
    ~FWView() override;

    bool MouseDown(const FWEvent& event) override;
    bool MouseUp(const FWEvent& event) override;
    bool KeyDown(const FWEvent& event) override;
    bool AutoKey(const FWEvent& event) override;
    bool KeyUp(const FWEvent& event) override;
    // Asks the next handler to handle a context hit on this view.
    bool ContextMouseDown(const FWEvent& event) override;
    // The chain goes on at the window (null without one).
    FWEventHandler* GetNextHandlerFor(const FWEvent& event) override;
    // With a help text the tip is shown in the help-tip popup (true); false without one.
    virtual bool ShowHelpTip();
    virtual bool HideHelpTip() { return false; }
    // The help text, owned; null removes it. Never stored in layouts.
    void SetHelpText(const FWString* text);
    const FWString* GetHelpText() const { return helpText; }
    virtual bool MouseEnter() { return MouseOver(); }
    virtual bool MouseOver() { return false; }
    // Puts the arrow cursor back.
    virtual bool MouseLeave();
    // The view's tree seen as outline rows. The previous sibling and the parent answer both the tree
    // and the item interface. The item name is the class name unless a class gives its own.
    const FWString& GetName() const override { return FW_ClassItemText(GetClassName()); }
    FWViewableNode* GetNextSibling() const override { return NextPeer(); }
    FWView* GetPrevSibling() const override { return DependableTreeNode<FWView>::GetPrevSibling(); }
    FWViewableNode* GetFirstChild() const override { return FirstChild(); }
    FWView* GetParent() const override { return DependableTreeNode<FWView>::GetParent(); }
    // One name for the tree and the item interface: a view leaves its parent's children. Views cannot
    // be dragged in an outline, so the outline itself never calls it.
    void Unlink() override { DependableTreeNode<FWView>::Unlink(); }

    virtual void SetWindow(FWViewWindow* window);
    FWViewWindow* GetWindow() const { return window; }
    // A new view of the same class in the same window, moved by the offset; null for the base.
    virtual FWView* Duplicate(FWPoint /*offset*/) { return nullptr; }
    // Restricts a resizing mode (1-9: horizontal and vertical parts, 9 neither) to what the view allows.
    virtual int32_t AdjustMode(int32_t mode) const { return mode; }
    virtual FWRect GetBounds() const { return bounds; }
    virtual void SetBounds(const FWRect& r) { bounds = r; }
    FWRect& GetBoundsRef() { return bounds; }
    virtual void SetVisible(bool value);
    virtual bool IsVisible() const { return visible; }
    virtual void VisibilityChanged();
    virtual void SetDisabled(bool value) { disabled = value; }
    virtual void ResetValue() {}
    bool IsDisabled() const { return disabled; }
    // The action object, owned; a previous one is released. Never stored in layouts.
    void SetAction(FWViewAction* newAction);
    FWViewAction* GetAction() const { return action; }
    // Reports a completed change: the action object first, then the next handler's HandleControlHit.
    // The handler's answer, false without one.
    bool NotifyHit();
    // Reports a drag in progress to the next handler: code 0 a drag starts, 1 the value changed during
    // it, 2 it ended (carried in the event's message). False without a next handler.
    bool NotifyTracking(int32_t code);
    // Strictly inside: a point on any edge is outside.
    virtual bool Contains(FWPoint p) const { return bounds.Contains(p); }
    virtual void SetEventHook(FWEventHandler* hook) { eventHook = hook; }
    virtual FWEventHandler* GetEventHook() const { return eventHook; }
    virtual bool SetKeyFocus(bool) { return false; }
    // Edit commands by number: 14 cut, 15 copy, 16 paste, 17 clear, 18 and 19 the further ones.
    virtual bool DoEditCommand(int32_t /*command*/, const FWEvent&) { return false; }
    virtual bool CanEditCommand(int32_t /*command*/) { return false; }
    virtual void Draw(FWDrawContext&) {}
    // Prints the statements that put this view into element `index` of a rebuilt layout's view array.
    virtual void PrintSource(int32_t /*index*/, int32_t /*parentIndex*/, std::FILE* /*out*/) {}
    virtual const char* GetClassName() const { return "FWView"; }
    virtual bool IsGroupControl() const { return false; }
    virtual bool IsBranchingControl() const { return false; }
    virtual bool IsHitTarget() const { return true; }
    virtual bool BlocksChildHits() const { return false; }
    // Shows a short press where Return or Escape stands for a click (buttons); nothing here.
    virtual void Flash() {}

    // Stored form. Reading takes the window whose layout is being read (null: none).
    virtual void ReadFrom(SerialStream& s, FWViewWindow* readingWindow);
    virtual void ResolveLinks(SerialStream& s);
    virtual void WriteTo(SerialStream& s);

    void SetID(int32_t value) { id = value; }
    int32_t GetID() const { return id; }
    int32_t GetTabNumber() const { return tabNumber; }
    void SetTabNumber(int32_t value) { tabNumber = value; }
    bool GetDrawImmediately() const { return drawImmediately; }
    void SetDrawImmediately(bool value) { drawImmediately = value; }
    uint8_t GetUserFlag() const { return userFlag; }
    void SetUserFlag(uint8_t value) { userFlag = value; }
    bool IsDefaultButton() const { return defaultButton; }
    bool IsCancelButton() const { return cancelButton; }
    bool IsInKeyList() const { return inKeyList; }
    // The view's own name field (stored in layouts); not the outline name of its class.
    const FWDynamicString& GetViewName() const { return name; }
    void SetViewName(const char* text) { name = text; }
    const FWDynamicString& GetSecondText() const { return secondText; }
    FWPoint GetOwnOrigin() const { return origin; }
    void SetOwnOrigin(FWPoint p) { origin = p; }

    // True when the window is shown and every ancestor's own flag is set.
    bool IsShown() const;
    // The sum of the ancestors' origins: the offset from the bounds to window content coordinates.
    FWPoint GetOrigin() const;
    FWRect GetBoundsInWindow() const { return ViewToWindow(bounds); }
    FWPoint WindowToView(FWPoint p) const;
    FWPoint ViewToWindow(FWPoint p) const;
    FWRect WindowToView(FWRect r) const;
    FWRect ViewToWindow(FWRect r) const;
    FWPoint ToBoundsLocal(FWPoint p) const { p.Offset(static_cast<int16_t>(-bounds.left), static_cast<int16_t>(-bounds.top)); return p; }
    FWPoint FromBoundsLocal(FWPoint p) const { p.Offset(bounds.left, bounds.top); return p; }
    // The window's client rectangle cut by the bounds of every ancestor that has a parent.
    FWRect GetVisibleRect() const;
    void Invalidate();
    // Draws the view clipped to its visible part, with the window's drawing origin moved to the
    // view's coordinates for the time of Draw.
    void DrawInWindow(FWDrawContext& context);
    void EnterLocalCoordinates(FWDrawContext& context);
    void LeaveLocalCoordinates(FWDrawContext& context);
    void AddToKeyViewList();
    void MakeDefaultButton();
    void MakeCancelButton();

    // Deletes every descendant of the view, each child after its own descendants, last child first.
    static void DeleteChildren(FWView* view);
    // True when the parent, its parent or any further ancestor is disabled.
    static bool HasDisabledAncestor(const FWView* view);
    // Visible, shown, enabled, and no ancestor disabled: a dialog accepts such a button.
    static bool IsActive(const FWView* view);
    bool IsSelected() const override { return selected; }
    void SetSelected(bool value) override { selected = value; }

    // The deepest visible hit target under a point given in this view's parent coordinates.
    FWView* FindHit(FWPoint p);

    // Control streams: a length byte and the characters (a null text writes 0). Texts over 255
    // characters are refused rather than cut, so what is read back is what was written.
    static void WriteCountedString(SerialStream& s, const FWString* text);
    static void ReadCountedString(SerialStream& s, FWString& text);
    // A text placed at a point: two int16 (v, h), then the characters and a zero byte.
    static void WritePositionedText(SerialStream& s, FWPoint at, const FWString& text);
    static void ReadPositionedText(SerialStream& s, FWPoint& at, FWString& text);

    ListNode<FWView> keyListNode;

private:
    void ClearFlagInTree(bool FWView::*flag);

    bool visible = true;
    bool disabled = false;
    bool drawImmediately = false;
    FWEventHandler* eventHook = nullptr;
    FWPoint origin;
    FWViewWindow* window = nullptr;
    FWRect bounds;
    bool defaultButton = false;
    bool cancelButton = false;
    uint8_t userFlag = 0;
    bool selected = false;
    FWDynamicString name;
    FWDynamicString secondText;
    int32_t id = 0;
    FWString* helpText = nullptr;
    FWViewAction* action = nullptr;
    bool inKeyList = false;
    int32_t tabNumber = 0;
    int16_t dependableMark = -1;
    std::vector<uintptr_t> storedLinks;        // parent, first child, previous, next as read
    std::vector<uintptr_t> storedDependents;   // references read, resolved by ResolveLinks
};
