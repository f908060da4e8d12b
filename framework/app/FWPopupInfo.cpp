// The help-tip popup: placing the tip on the screen, its window, showing and hiding it.
#include "framework/app/FWPopupInfo.h"

#include "framework/app/FWApp.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWPlatform.h"

namespace {

FWPopupInfo& GlobalTip() {
    static FWPopupInfo tip;   // lives to program exit; the application hides it before its windows go
    return tip;
}

}  // namespace

InfoWindow::InfoWindow(const FWRect& frame) : FWAppWindow(kFWDocumentWindowKind, frame) {
    SetKind(kFWPopupWindowKind);
    SetDraggable(false);
    SetContentOffsets(0, 0);
    SetOriginH(0);
    SetOriginV(0);
}

FWEventHandler* InfoWindow::GetNextHandlerFor(const FWEvent&) { return FW_FindApp(); }

FWPopupInfo::~FWPopupInfo() { Hide(); }

FWRect FWPopupInfo::ComputeRect(const FWString& text, FWPoint mouse) {
    const int32_t w = FWFontSpec::TextWidth(FWFontSpec(), text.GetText(), int32_t(text.GetLength()));
    FWRect r(mouse.h, int16_t(mouse.v + 16), int16_t(mouse.h + w + 5), int16_t(mouse.v + 28));
    FWRect screen;
    if (FWScreenDevice* device = FW_GetScreenDevices()) screen = device->bounds;
    if (r.top < screen.top) r.Offset(0, int16_t(screen.top - r.top));
    if (r.left < screen.left) r.Offset(int16_t(screen.left - r.left), 0);
    if (r.bottom > screen.bottom) r.Offset(0, int16_t(screen.bottom - r.bottom));
    if (r.right > screen.right) r.Offset(int16_t(screen.right - r.right), 0);
    return r;
}

bool FWPopupInfo::Show(const FWString& text) {
    Hide();
    if (FWApp* app = FW_FindApp(); app && app->InfoPopupsSuppressed()) return false;
    FWPoint mouse;
    FW_GetMouse(mouse);
    window = new InfoWindow(ComputeRect(text, mouse));
    if (!window->GetNativeHandle()) {
        delete window;
        window = nullptr;
        return false;
    }
    window->SetContentColor(FWColor32{119, 255, 255, 255});
    window->Show();
    DrawText(text);
    previousCapture = FW_GetEventDispatcher()->SetCaptureHandler(window);
    return true;
}

void FWPopupInfo::DrawText(const FWString& text) {
    FWDrawContext c(window);
    FWRect all = window->GetClientRect();
    c.FillRectWithColor(&all, FWColor32{119, 255, 255, 255});
    c.SetFont(FWFontSpec());
    c.MoveTo(3, 9);
    c.DrawString(text);
}

void FWPopupInfo::Hide() {
    if (!window) return;
    if (FWEventDispatcher* dispatcher = FW_FindEventDispatcher()) {
        dispatcher->RestoreCaptureHandler(previousCapture);
        dispatcher->ForgetViews();
    }
    previousCapture = nullptr;
    InfoWindow* going = window;
    window = nullptr;
    Dependable::NotifyDependents(going, 1);
    delete going;
}

bool FW_ShowPopupInfo(const FWString& text) { return GlobalTip().Show(text); }
void FW_HidePopupInfo() { GlobalTip().Hide(); }
bool FW_IsPopupInfoShown() { return GlobalTip().IsShown(); }
InfoWindow* FW_GetPopupInfoWindow() { return GlobalTip().GetWindow(); }
