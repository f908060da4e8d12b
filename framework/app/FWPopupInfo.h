// The help tip: one line of text in a small pale-yellow window just below the mouse. One global
// instance; views show their tips through it and the dispatcher hides it when the mouse moves on.
#pragma once

#include "framework/app/FWAppWindow.h"
#include "framework/util/FWString.h"

class FWEventHandler;

// The tip's window: it has no views, and every event that reaches it goes on to the application.
class InfoWindow : public FWAppWindow {
public:
    InfoWindow(const FWRect& frame);
    FWEventHandler* GetNextHandlerFor(const FWEvent& event) override;
    // The text is drawn once when the tip is shown; a repaint only fills the background.
};

class FWPopupInfo {
public:
    FWPopupInfo() = default;
    virtual ~FWPopupInfo();
    FWPopupInfo(const FWPopupInfo&) = delete;
    FWPopupInfo& operator=(const FWPopupInfo&) = delete;

    // Replaces a tip already shown. True when the tip is shown.
    bool Show(const FWString& text);
    void Hide();
    bool IsShown() const { return window != nullptr; }
    InfoWindow* GetWindow() const { return window; }

    // Where a tip of that text opens for the mouse at a frame-window point: 16 pixels below it, 12 high,
    // the text width plus 5 wide, moved wholly onto the screen.
    static FWRect ComputeRect(const FWString& text, FWPoint mouse);

private:
    void DrawText(const FWString& text);

    InfoWindow* window = nullptr;
    FWEventHandler* previousCapture = nullptr;
};

// The global instance's operations.
bool FW_ShowPopupInfo(const FWString& text);
void FW_HidePopupInfo();
bool FW_IsPopupInfoShown();
InfoWindow* FW_GetPopupInfoWindow();
// The name the event core uses for hiding it.
inline void FW_HideInfoPopup() { FW_HidePopupInfo(); }
