// The application's window tools: picking a window with a click, following the mouse with an
// outline, and the reduced map of the windows.
#include "framework/app/FWApp.h"

#include "framework/app/FWAppWindow.h"
#include "framework/app/FWColor.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWWin32App.h"

#include <algorithm>
#include <vector>

FWAppWindow* FWApp::PickWindow() {
    FWEventDispatcher* dispatcher = FW_GetEventDispatcher();
    FWEventHandler* previous = dispatcher->SetTargetHandler(this);
    FWAppWindow* picked = nullptr;
    for (;;) {
        FWEvent event;
        dispatcher->GetNextEvent(event);
        if (event.type == kFWMouseDownEvent) {
            picked = FW_WindowAtPoint(event.framePoint);
            break;
        }
        if (event.type == kFWKeyDownEvent) break;
        if (FW_GetEventManager()->IsQuitRequested()) break;
        dispatcher->Dispatch(event);
    }
    dispatcher->RestoreTargetHandler(previous);
    return picked;
}

void FWApp::TrackOutline(FWRect& rect, FWPoint start, FWWindow* window) {
    if (!window) return;
    FWDrawContext c(window);
    c.SetPenMode(1);
    c.SetForeColor(FW_Black);
    c.FrameRect(rect);
    FWPoint last = start;
    while (FW_IsButtonDown()) {
        FWPoint mouse;
        window->GetMouse(mouse);
        if (mouse == last) continue;
        c.FrameRect(rect);   // the inverted outline takes itself away
        rect.Offset(int16_t(mouse.h - last.h), int16_t(mouse.v - last.v));
        c.FrameRect(rect);
        last = mouse;
    }
    c.FrameRect(rect);
    c.SetPenMode(0);
}

void FWApp::DrawWindowMap(FWDrawContext& c) {
    FWRect screen;
    FW_GetFrameClientRect(screen);
    if (screen.Height() <= 0) return;
    const double scale = 160.0 / screen.Height();
    auto map = [&](const FWRect& r) {
        return FWRect(int16_t((r.left - screen.left) * scale), int16_t((r.top - screen.top) * scale),
                      int16_t((r.right - screen.left) * scale), int16_t((r.bottom - screen.top) * scale));
    };
    const FWColor32 previous = c.GetForeColor();
    const FWRect whole = map(screen);
    c.FillRectWithColor(&whole, FW_White);
    c.SetForeColor(FW_Black);
    c.FrameRect(whole);
    // Back to front, so that the front window is drawn last.
    std::vector<FWAppWindow*> shown;
    for (FWAppWindow* w = FW_FrontWindow(); w; w = w->NextShown()) shown.push_back(w);
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        const FWRect r = map((*it)->GetFrameRect());
        c.FillRectWithColor(&r, FW_White);
        FWRect title = r;
        title.bottom = int16_t(std::min<int32_t>(r.top + 5, r.bottom));
        c.FillRectWithColor(&title, FWColor32{82, 82, 82, 255});
        c.FrameRect(r);
    }
    c.SetForeColor(previous);
}
