// A button drawn as one of two colour icons, for its on and off states. A press only reports the event to the
// owner, which decides what it means and sets the state it wants shown.
#pragma once

#include "framework/app/FWView.h"
#include "framework/util/FWRect.h"

#include <cstdint>

class DiskImage;
class FWAppWindow;
class FWDrawContext;

class FWIconPushButton : public FWView {
public:
    FWIconPushButton(FWViewWindow* window, const FWRect& bounds, int32_t onIconId, int32_t offIconId, bool framed);
    ~FWIconPushButton() override;

    // Both report the event to the owner (HandleControlHitEvent) and change nothing.
    bool MouseDown(const FWEvent& event) override;
    bool ContextMouseDown(const FWEvent& event) override;
    void Draw(FWDrawContext& context) override;

    // Stores the state; with a context, draws at once.
    void SetState(bool on, FWDrawContext* context);
    bool IsOn() const { return state == 1; }
    // Nothing when the icon of that state already has the id; else reloads it and invalidates the bounds.
    void SetOnIcon(int32_t id);
    void SetOffIcon(int32_t id);
    int32_t GetOnIconId() const { return onId; }
    int32_t GetOffIconId() const { return offId; }

private:
    void Report(const FWEvent& event);
    void Replace(DiskImage*& icon, int32_t& currentId, int32_t id);

    int32_t state = 0;
    DiskImage* onIcon = nullptr;
    DiskImage* offIcon = nullptr;
    int32_t onId = 0, offId = 0;
    bool framed = false;
};

// Puts a button with the placeholder's bounds as its last child, with the new id; null when no view has the id.
FWIconPushButton* AppCtl_PlaceIconPushButton(FWAppWindow* window, int32_t placeholderId, int32_t newId,
                                             int32_t onIconId, int32_t offIconId, bool framed);
void AppCtl_SetIconPushButton(FWAppWindow* window, int32_t viewId, bool on, FWDrawContext* context);
