// User controls: the callbacks for drawing, clicks and mouse movement, and the stored record.
#include "framework/controls/FWUserControl.h"

#include "framework/app/FWEvent.h"
#include "framework/app/FWIdle.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"

namespace {
SubClassFactory<FWView, FWUserControl> gUserControlFactory("FWUserControl");
}  // namespace

int32_t Api_ConvertModifiers(int32_t m) {
    int32_t bits = 0;
    if (m & 0x0200) bits |= 0x01;
    if (m & 0x1000) bits |= 0x02 | 0x10;
    if (m & 0x0100) bits |= 0x04;
    if (m & 0x0800) bits |= 0x08;
    return bits;
}

void FWUserControl::Draw(FWDrawContext& context) {
    if (drawCallback) drawCallback(this, &context);
}

bool FWUserControl::MouseDown(const FWEvent& event) {
    if (clickCallback) {
        FWDrawContext context(FW_NativeWindowOf(*this));
        FW_ResetMouseMoveTracking();
        if (clickCallback(this, &context, Api_ConvertModifiers(event.modifiers), event.localPoint.h, event.localPoint.v))
            NotifyHit();
    } else {
        NotifyHit();
    }
    lastMouse = FWPoint(kNoPoint, kNoPoint);
    return true;
}

void FWUserControl::ReportMouse(int32_t phase, bool onlyWhenMoved) {
    if (!mouseMovedCallback) return;
    FWWindow* window = FW_NativeWindowOf(*this);
    FWPoint mouse;
    if (window) window->GetMouse(mouse);
    if (onlyWhenMoved && mouse == lastMouse) return;
    FWDrawContext context(window);
    mouseMovedCallback(this, &context, Api_ConvertModifiers(FW_GetModifiers()), mouse.h, mouse.v, phase);
    if (phase != kLeft) lastMouse = mouse;
}

bool FWUserControl::MouseEnter() {
    ReportMouse(kEntered, false);
    return true;
}

bool FWUserControl::MouseOver() {
    ReportMouse(kMoved, true);
    return true;
}

bool FWUserControl::MouseLeave() {
    ReportMouse(kLeft, false);
    return true;
}

void FWUserControl::WriteTo(SerialStream& s) {
    s.WriteClassVersion("FWUserControl", 1);
    FWView::WriteTo(s);
}

void FWUserControl::ReadFrom(SerialStream& s, FWViewWindow* readingWindow) {
    s.ReadClassVersion("FWUserControl");
    FWView::ReadFrom(s, readingWindow);
}
