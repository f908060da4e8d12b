// The jog controller: a number box, a step-down arrow, a track with a thumb and a step-up arrow, stepping a whole
// number between a minimum and a maximum.
#pragma once

#include "framework/app/FWView.h"
#include "framework/util/FWRect.h"

#include <cstdint>

class FWAppWindow;
class FWDrawContext;

class FWJogController : public FWView {
public:
    FWJogController(FWViewWindow* window, const FWRect& bounds, int32_t minimum, int32_t maximum, int32_t value,
                    bool showNumber);
    FWJogController(FWViewWindow* window, const FWRect& bounds, int32_t maximum, int32_t value, bool showNumber);
    FWJogController(FWViewWindow* window, const FWRect& bounds, int32_t maximum, bool showNumber);
    ~FWJogController() override = default;

    void SetBounds(const FWRect& r) override;
    void Draw(FWDrawContext& context) override;
    // Tracks a press (window coordinates): the track, an arrow or the number box. False outside the parts.
    bool MouseDown(const FWEvent& event) override;

    // Clamped into the range; stored and redrawn (with a context) only when it changes; the owner is not told.
    void SetValue(int32_t value, FWDrawContext* context);
    void SetMin(int32_t minimum, FWDrawContext* context);
    void SetMax(int32_t maximum, FWDrawContext* context);
    int32_t GetValue() const { return value; }
    int32_t GetMin() const { return minimum; }
    int32_t GetMax() const { return maximum; }

    int32_t ValueToPixel(int32_t v) const;
    int32_t PixelToValue(int32_t h) const;
    const FWRect& NumberBox() const { return numberBox; }
    const FWRect& DownArrow() const { return downArrow; }
    const FWRect& UpArrow() const { return upArrow; }
    const FWRect& Track() const { return track; }

private:
    void Layout();
    void DrawTrack(FWDrawContext& c);
    void DrawArrow(FWDrawContext& c, bool up, bool pressed);
    void DrawNumber(FWDrawContext& c);
    void Redraw(FWDrawContext& c, int32_t direction);

    int32_t value = 1, minimum = 1, maximum = 1;
    bool showNumber = true;
    FWRect numberBox, downArrow, upArrow, track;
};

// Placing, setting and reading jog controllers of a window by view id.
FWJogController* AppCtl_PlaceJogController(FWAppWindow* window, int32_t placeholderId, int32_t newId, int32_t minimum,
                                           int32_t maximum, int32_t value, bool showNumber);
void AppCtl_SetJogValue(FWAppWindow* window, int32_t viewId, int32_t value, FWDrawContext* context);
void AppCtl_SetJogMin(FWAppWindow* window, int32_t viewId, int32_t value, FWDrawContext* context);
void AppCtl_SetJogMax(FWAppWindow* window, int32_t viewId, int32_t value, FWDrawContext* context);
int32_t AppCtl_GetJogValue(FWAppWindow* window, int32_t viewId);
int32_t AppCtl_GetJogMin(FWAppWindow* window, int32_t viewId);
int32_t AppCtl_GetJogMax(FWAppWindow* window, int32_t viewId);
