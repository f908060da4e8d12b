// The projection button: which two scene axes a 3D view shows (an axis corner with its letters), or one of three
// special faces. A press only reports to the owner.
#pragma once

#include "framework/app/FWView.h"
#include "framework/util/FWRect.h"

#include <cstdint>

class FWAppWindow;
class FWDrawContext;

// Flag bits: 0-2 the horizontal axis X, Y, Z; 3-5 the vertical axis; 9 colour bars; 10 a black square; 11 only the
// face; 12-14 X, Y, Z reversed.
inline constexpr int32_t kProjectionDefault = 17;

class FWProjectionButton : public FWView {
public:
    FWProjectionButton(FWViewWindow* window, const FWRect& bounds, int32_t flags = kProjectionDefault);
    ~FWProjectionButton() override = default;

    bool MouseDown(const FWEvent& event) override;
    void Draw(FWDrawContext& context) override;

    void SetProjection(int32_t flags, FWDrawContext* context);
    int32_t GetProjection() const { return flags; }
    void SetFramed(bool on) { framed = on; }

private:
    int32_t flags;
    bool framed = false;
};

FWProjectionButton* AppCtl_PlaceProjectionButton(FWAppWindow* window, int32_t placeholderId, int32_t newId, bool framed);
void AppCtl_SetProjection(FWAppWindow* window, int32_t viewId, int32_t flags, FWDrawContext* context);
