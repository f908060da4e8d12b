// Framework windows of the event core: the native part made as a child of the frame window, and the
// window's place in the application's list.
#include "framework/app/FWAppWindow.h"

#include "framework/app/FWApp.h"
#include "framework/app/FWDocument.h"

FWAppWindow* FW_AppWindowFromHandle(HWND hwnd) {
    return hwnd ? dynamic_cast<FWAppWindow*>(FW_WindowFromHandle(hwnd)) : nullptr;
}

FWAppWindow::FWAppWindow(FWWindowKind kind, const FWRect& bounds, FWDocument* document)
    : FWWindow(kind), document(document) {
    CreateNativeWindow(bounds);
    if (FWApp* app = FW_FindApp()) app->AddWindow(this);
}

FWAppWindow::~FWAppWindow() {
    if (FWApp* app = FW_FindApp()) app->RemoveWindow(this);
}

FWAppWindow* FWAppWindow::NextShown() const {
    for (FWWindow* w = NextVisibleWindow(); w; w = w->NextVisibleWindow())
        if (auto* app = dynamic_cast<FWAppWindow*>(w)) return app;
    return nullptr;
}

FWEventHandler* FWAppWindow::GetNextHandlerFor(const FWEvent&) {
    if (document) return document;
    return FW_FindApp();
}
