// Panels chosen by a row (or column) of titled tabs. Each panel is a branch of the control; the tab
// control adds the tab geometry, the bevelled drawing of tabs and panel, the switch by mouse, and a
// drop area on the tab row, so a drag hovering over a tab opens its panel.
#pragma once

#include "framework/app/FWGroupViews.h"
#include "framework/app/FWShell.h"
#include "framework/util/FWString.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class TabControl : public FWBranchingControl, public FWDragReceiver {
public:
    struct Tab {
        FWRect rect;
        FWPoint titlePosition;   // baseline start
        int32_t titleWidth = 0;
    };

    TabControl() = default;
    TabControl(FWViewWindow* window, const FWRect& bounds, int32_t count, const FWStr<31>* titles);
    ~TabControl() override;

    // Attaches to the window, takes `count` titles, makes as many panels, and lays out.
    virtual void Init(FWViewWindow* window, const FWRect& bounds, int32_t count, const FWStr<31>* titles);

    // The tab under a window point (the current tab reaches 2 pixels higher); -1 for none.
    int32_t HitTab(FWPoint windowPoint) const;
    // Erases the interior of the panel in the background colour.
    void ErasePanel(FWDrawContext& context, const FWRect& bounds);
    void DrawPanelFrame(FWDrawContext& context);
    void DrawTabOnTop(FWDrawContext& context, int32_t index, bool current);
    void DrawTabAtLeft(FWDrawContext& context, int32_t index, bool current);
    // A drag hovering at a window point opens the tab under it, without a hit.
    void DragOver(FWPoint windowPoint);
    void DragEnter(FWPoint windowPoint, FWDragItem*) override { DragOver(windowPoint); }
    void DragWithin(FWPoint windowPoint, FWDragItem*) override { DragOver(windowPoint); }

    int32_t GetTabCount() const { return int32_t(tabs.size()); }
    const Tab& GetTab(int32_t i) const { return tabs[size_t(i)]; }
    const FWString& GetTitle(int32_t i) const { return titles[size_t(i)]; }
    const FWRect& GetPanelRect() const { return panelRect; }
    bool tabsOnTop = true;
    bool spare = false;

    bool MouseDown(const FWEvent& event) override;
    FWView* Duplicate(FWPoint offset) override;
    // Lays the tabs out, raises the size to the minimum (80 high; wide enough for the tabs on top)
    // and, after the first layout, lays the panels out again.
    void SetBounds(const FWRect& rect) override;
    // The drop area on the tab row is registered while the control is visible and shown.
    void SetVisible(bool value) override;
    void VisibilityChanged() override;
    void PrintSource(int32_t index, int32_t parentIndex, std::FILE* out) override;
    void Draw(FWDrawContext& context) override;
    const char* GetClassName() const override { return "TabControl"; }
    const FWString& GetName() const override;
    ImageBuffer* GetIcon() const override;
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    void WriteTo(SerialStream& s) override;

private:
    // Makes the tab current, erases the panel and draws the control; true when it changed.
    bool SwitchTo(int32_t index);
    void UpdateDropArea();

    FWRect panelRect;
    std::vector<Tab> tabs;
    std::vector<FWStr<31>> titles;
    bool firstLayout = true;
};

// The current tab of the given view or of the window's view with that ID; 0 for no tab control.
int32_t Ctl_GetTabControl(FWViewWindow* window, int32_t id, FWView* view = nullptr);
