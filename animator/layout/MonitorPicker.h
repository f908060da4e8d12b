// The monitor picker (a map of the desktop's screens, numbered from 1, one of which is picked by a click) and the
// mouse horizon (an angle shown as a diameter of a circle, set by dragging around the centre).
#pragma once

#include "framework/app/FWView.h"
#include "framework/util/FWRect.h"

#include <cstdint>

class FWAppWindow;
class FWDrawContext;

class FWMonitorPicker : public FWView {
public:
    FWMonitorPicker(FWViewWindow* window, const FWRect& bounds);
    ~FWMonitorPicker() override = default;

    // A press inside the bounds selects the screen under it (redrawn at once) and always reports a hit.
    bool MouseDown(const FWEvent& event) override;
    void Draw(FWDrawContext& context) override;

    int32_t GetSelection() const { return selection; }   // 0: none chosen, shown as the main screen
    void SetSelection(int32_t n) { selection = n; }
    // The map rectangle of device number n (from 1) in the picker's coordinates; false when there is none.
    bool MapRect(int32_t n, FWRect& out) const;

private:
    int32_t selection = 0;
};

class FWMouseHorizon : public FWView {
public:
    FWMouseHorizon(FWViewWindow* window, const FWRect& bounds);
    ~FWMouseHorizon() override = default;

    bool MouseDown(const FWEvent& event) override;
    void Draw(FWDrawContext& context) override;

    void SetAngle(int32_t degrees, FWDrawContext* context);
    int32_t GetAngle() const { return angle; }

private:
    int32_t angle = 0;
};

// The line angle (0 .. 180 degrees, counter-clockwise from the horizontal) of a mouse point seen from a centre.
int32_t Horizon_AngleFor(FWPoint centre, FWPoint mouse);

FWMonitorPicker* AppCtl_PlaceMonitorPicker(FWAppWindow* window, int32_t placeholderId, int32_t newId);
void AppCtl_SetMonitor(FWAppWindow* window, int32_t viewId, int32_t screen);
int32_t AppCtl_GetMonitor(FWAppWindow* dialog, int32_t viewId);
FWMouseHorizon* AppCtl_PlaceMouseHorizon(FWAppWindow* window, int32_t placeholderId, int32_t newId);
void AppCtl_SetHorizonAngle(FWAppWindow* window, int32_t viewId, int32_t degrees, FWDrawContext* context);
int32_t AppCtl_GetHorizonAngle(FWAppWindow* dialog, int32_t viewId);
