// A control whose look and mouse behaviour come from three plain callbacks, so code outside the
// framework (a plug-in) can put a control of its own into a dialog. With no callbacks it is an
// invisible area that reports a hit when clicked.
#pragma once

#include "framework/app/FWView.h"

#include <cstdint>

class FWUserControl;

// The modifier bits of the plug-in interface from the framework's modifier word: 0x01 Shift, 0x02 and
// 0x10 the help key or right button, 0x04 Control, 0x08 Alt. Space bar and Caps Lock are not passed on.
int32_t Api_ConvertModifiers(int32_t frameworkModifiers);

class FWUserControl : public FWView {
public:
    // The control is passed as the plug-in interface's opaque handle; the context only lives for the call.
    using DrawCallback = void (*)(FWView* control, FWDrawContext* context);
    // Non-zero announces a hit. h and v are window coordinates.
    using ClickCallback = int32_t (*)(FWView* control, FWDrawContext* context, int32_t modifiers, int32_t h, int32_t v);
    // Phase 1 entered, 2 moved, 4 left.
    using MouseMovedCallback = void (*)(FWView* control, FWDrawContext* context, int32_t modifiers, int32_t h, int32_t v,
                                        int32_t phase);
    enum Phase : int32_t { kEntered = 1, kMoved = 2, kLeft = 4 };

    void SetDrawCallback(DrawCallback callback) { drawCallback = callback; }
    void SetClickCallback(ClickCallback callback) { clickCallback = callback; }
    void SetMouseMovedCallback(MouseMovedCallback callback) { mouseMovedCallback = callback; }
    FWPoint GetLastMousePoint() const { return lastMouse; }

    bool MouseDown(const FWEvent& event) override;
    bool MouseEnter() override;
    bool MouseOver() override;
    bool MouseLeave() override;
    void Draw(FWDrawContext& context) override;
    const char* GetClassName() const override { return "FWUserControl"; }
    void ReadFrom(SerialStream& s, FWViewWindow* readingWindow) override;
    // Writes the class block that reading expects before the view part, so a layout holding a user
    // control reads back.
    void WriteTo(SerialStream& s) override;

private:
    static constexpr int16_t kNoPoint = -32000;
    void ReportMouse(int32_t phase, bool onlyWhenMoved);

    DrawCallback drawCallback = nullptr;
    ClickCallback clickCallback = nullptr;
    MouseMovedCallback mouseMovedCallback = nullptr;
    FWPoint lastMouse{kNoPoint, kNoPoint};
};
