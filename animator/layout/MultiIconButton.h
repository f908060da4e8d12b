// A button showing one of several pictures chosen by an integer value: the colour icon numbered base + value, or
// one of two images by the value's parity with an optional bold caption. A press only reports to the owner.
#pragma once

#include "framework/app/FWView.h"
#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"

#include <cstdint>

class FWAppWindow;
class FWDrawContext;
class ImageBuffer;

class FWMultiIconButton : public FWView {
public:
    FWMultiIconButton(FWViewWindow* window, const FWRect& bounds, int32_t iconBase, bool framed);
    FWMultiIconButton(FWViewWindow* window, const FWRect& bounds, ImageBuffer* odd, ImageBuffer* even, bool framed);
    FWMultiIconButton(FWViewWindow* window, const FWRect& bounds, ImageBuffer* odd, ImageBuffer* even,
                      const char* caption, bool framed);
    ~FWMultiIconButton() override = default;

    bool MouseDown(const FWEvent& event) override;
    void Draw(FWDrawContext& context) override;

    void SetValue(int32_t value, FWDrawContext* context);
    void SetIconBase(int32_t base, FWDrawContext* context);
    int32_t GetValue() const { return value; }
    int32_t GetIconBase() const { return iconBase; }

private:
    int32_t value = 0;
    int32_t iconBase = 0;
    FWStr<255> caption;
    ImageBuffer* evenImage = nullptr;   // not owned
    ImageBuffer* oddImage = nullptr;    // not owned
    bool framed = false;
};

void AppCtl_SetMultiIconValue(FWAppWindow* window, int32_t viewId, int32_t value, FWDrawContext* context);
FWMultiIconButton* AppCtl_PlaceMultiIconButton(FWAppWindow* window, int32_t placeholderId, int32_t newId,
                                               int32_t iconBase, bool framed);
FWMultiIconButton* AppCtl_AddMultiIconButton(FWAppWindow* window, const FWRect& bounds, int32_t newId, int32_t iconBase,
                                             bool framed);
