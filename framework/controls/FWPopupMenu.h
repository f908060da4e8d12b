// Menus of user operations shown in borderless popup windows that the framework draws itself: the
// user chooses an item with the mouse, including items of nested submenus, and the choice comes back
// from FWPopupMenu::Track. Tracking is modal and polling: the menu takes events out of the queue
// itself, dispatches only the paints it must, and drops the rest (keys included).
#pragma once

#include "framework/app/FWAppWindow.h"
#include "framework/app/FWColor.h"
#include "framework/app/FWDrawContext.h"
#include "framework/util/FWRect.h"

#include <cstdint>
#include <vector>

class FWOpMenu;
class FWUserOp;

// The flag by which a shown menu marks its highlighted item.
inline constexpr uint32_t kFWOpHighlighted = 0x20;

class FWPopupMenu {
public:
    // Where the menu opens relative to the point.
    enum Placement : int32_t { kStartItemAtPoint = 0, kCentredOnPoint = 1, kRightEdgeAtPoint = 2 };
    // Codes of HitTest beside item indices.
    enum Code : int32_t {
        kNoItem = -1,
        kBottomBand = -2,    // the bottom scroll band inside the level
        kBelowLevel = -3,    // below the level, in its column
        kTopBand = -4,
        kAboveLevel = -5,
    };

    struct Level;
    // One open menu level's window: it draws its level when painted.
    class FWPopupWindow : public FWAppWindow {
    public:
        FWPopupWindow(FWPopupMenu* owner, Level* level, const FWRect& frame);
        void Draw(const FWEvent& event, FWDrawContext& context) override;

    private:
        FWPopupMenu* owner;
        Level* level;
    };

    struct Level {
        FWOpMenu* menu = nullptr;
        FWPopupWindow* window = nullptr;     // owned
        FWDrawContext* context = nullptr;    // owned, on the window
        FWRect itemRect;                     // window coordinates
        FWRect visibleArea;                  // the item rectangle less the two 10-pixel scroll bands
        bool opensLeftwards = false;
        int32_t scrollState = 0;             // 0 items shown; 1 only the top arrow; 2 only the bottom arrow
        FWUserOp* firstVisible = nullptr;
        FWUserOp* lastVisible = nullptr;
        int32_t firstVisibleIndex = 0;
        int16_t offset = 0;                  // from the item rectangle's top to the first visible item's top
        FWUserOp* highlightOp = nullptr;
        FWRect highlightRect;
        int32_t highlightIndex = kNoItem;    // or a scroll code
        FWUserOp* mouseOp = nullptr;
        FWRect mouseRect;
        int32_t mouseIndex = kNoItem;
        Level* next = nullptr;               // toward the root menu
    };

    FWPopupMenu(FWOpMenu* menu, bool owns);
    virtual ~FWPopupMenu();
    FWPopupMenu(const FWPopupMenu&) = delete;
    FWPopupMenu& operator=(const FWPopupMenu&) = delete;

    FWOpMenu* GetOpMenu() const { return menu; }
    void SetPlacement(int32_t value) { placement = value; }
    // The old menu is deleted when it was owned.
    void SetOpMenu(FWOpMenu* newMenu, bool newOwns);
    void GetSize(int16_t& width, int16_t& height);

    // Shows the menu at a frame-window point and follows the mouse until the user chooses or dismisses.
    // The index of the chosen item within its own menu, or -1 (and a null operation) for none.
    int32_t Track(FWPoint point, int32_t startIndex, FWUserOp** chosen);

    // Item metrics in the menu font.
    int32_t GetItemHeight(const FWUserOp* op) const;
    int32_t GetItemWidth(const FWUserOp* op) const;
    int32_t GetMenuWidth(const FWOpMenu* m) const;
    FWRect ComputeBounds(FWPoint point, int32_t startIndex, const FWOpMenu* m, int32_t place) const;
    static void GetKeyText(const FWUserOp* op, FWString& text);

    // The frames of the levels opened during the last tracking, in opening order (frame coordinates).
    const std::vector<FWRect>& GetOpenedFrames() const { return openedFrames; }
    int16_t GetLineHeight() const { return lineHeight; }

    void DrawLevel(Level& level, FWDrawContext& context);

private:
    struct Hit {
        Level* level = nullptr;    // the level under the mouse, or the level whose column holds it
        bool inside = false;       // the mouse is over the level's window
        FWUserOp* op = nullptr;
        FWRect rect;
        int32_t index = kNoItem;
    };

    void SetColours();
    void MeasureFont();
    static bool OpensSubmenu(const FWUserOp* op);
    static bool HiddenAbove(const Level& level);
    static bool HiddenBelow(const Level& level);
    FWUserOp* FindStartItem(const FWOpMenu* m, int32_t& index) const;
    Level* OpenLevel(FWPoint point, int32_t startIndex, FWOpMenu* m, int32_t place, bool leftwards);
    void PlaceStartItem(Level& level, int32_t pointV, FWUserOp* start, int32_t startIndex);
    void FindLastVisible(Level& level);
    // Sets the first visible item from where the menu's first item would begin (relative to the item
    // rectangle's top), keeping the first visible item below the top band while items are hidden above.
    void SetFirstFromTop(Level& level, int32_t firstItemTop);
    int32_t FirstItemTop(const Level& level) const;
    void DrawItem(Level& level, FWDrawContext& c, FWUserOp* op, const FWRect& rect);
    void DrawCheckMark(FWDrawContext& c, int32_t h, int32_t v, FWColor32 colour);
    void DrawSubmenuArrow(FWDrawContext& c, const FWRect& rect, FWColor32 colour);
    void DrawScrollArrow(FWDrawContext& c, const Level& level, bool up);
    void RedrawLevel(Level& level);
    Hit HitTest(FWPoint framePoint);
    Level* FindLevel(const FWUserOp* op) const;
    void CloseLevelsAbove(Level* level);
    void DeleteLevel(Level* level);
    void HighlightItem(Level& level, FWUserOp* op, const FWRect& rect);
    void UnhighlightItem(Level& level);
    void OpenSubmenu(Level& parent, FWUserOp* op, const FWRect& itemRect, int32_t index);
    void ScrollTowardStart(Level& level);
    void ScrollTowardEnd(Level& level);
    void FlashItem(Level& level);
    bool NextEvent();
    static void WaitTicks(int32_t ticks);
    FWRect WindowFrame(const Level& level) const;

    FWOpMenu* menu;
    bool owns;
    int32_t placement = kStartItemAtPoint;
    FWFontSpec font;
    int16_t lineHeight = 0;
    int16_t ascent = 0;
    FWColor32 textColour, backgroundColour, highlightColour, disabledColour, shadowColour, lightEdge, darkEdge;

    // Tracking state.
    bool clicked = false;
    bool sticky = false;
    bool idleExpired = false;
    FWPoint lastPoint;
    FWPoint rootOpenPoint;
    int32_t idleDeadline = 0;
    int32_t stickyDeadline = 0;
    FWUserOp* pendingSubmenu = nullptr;
    FWRect pendingRect;
    int32_t pendingIndex = 0;
    int32_t pendingTick = 0;
    Level* pendingLevel = nullptr;
    struct Grace {
        Level* parent = nullptr;
        Level* submenu = nullptr;
        FWUserOp* op = nullptr;
        FWRect rect;
        int32_t index = 0;
        int32_t tick = 0;
    } grace;
    Level* levels = nullptr;        // newest first
    Level* overLevel = nullptr;     // the level the mouse was last over
    FWRect screen;
    std::vector<FWRect> openedFrames;
};

// When set, paints of every window are dispatched while a popup menu tracks; otherwise only those of
// popup windows.
void FW_SetPopupMenuPaintsAll(bool on);
bool FW_IsPopupWindow(const FWAppWindow* window);
