// The base of the project windows (the four 3D views, the layout window and the project window): window ids, the
// operations the application drives for all of them at once, lookup by id, the single-instance windows, and
// the cursor feedback every shown project window gives at idle time.
#pragma once

#include "framework/app/FWAppWindow.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/util/FWRect.h"

#include <cstdint>

inline constexpr int32_t kWindowWorldA = 1, kWindowWorldB = 2, kWindowWorldC = 3, kWindowCamera = 4,
                         kWindowLayout = 101, kWindowProject = 102;

class OVWindow : public FWAppWindow {
public:
    explicit OVWindow(int32_t windowId);
    ~OVWindow() override = default;

    int32_t GetWindowId() const { return windowId; }
    bool IsPrepared() const { return prepared; }
    void SetPrepared(bool on) { prepared = on; }

    // Notification 37 for each; the close box never destroys a project window.
    void Moved() override;
    void Resized() override;
    void Zoom() override;
    bool CanClose() override;
    // The framework's idle work, then the cursor feedback while shown.
    void Idle() override;

    virtual void Reset() {}
    virtual void UpdateTitle(const FS_Path& project) { (void)project; }
    virtual void PlaceDefault(int32_t mode) { (void)mode; }
    virtual void KeepOnScreen() {}
    virtual bool PrepareToShow() { return true; }
    virtual void AdaptToScreen(FWPoint savedScreenSize) { (void)savedScreenSize; }
    virtual void UpdateAfterLayout() {}
    virtual void LayoutViews() {}
    virtual void ReservedHookA() {}
    virtual void ReservedHookB() {}
    virtual void ReservedHookC(int32_t) {}
    virtual void GetMainArea(FWRect& out) { out = FWRect(); }
    virtual void GetPaneArea(FWRect& out) { out = FWRect(); }

    // What the cursor feedback asks of the subclasses that exist later: the camera view's camera frame (code 9),
    // the layout window's region at a local point (1 edit text, 6 divider, 11 elsewhere), and the project
    // window's area and cursor choice. The defaults: no camera frame, layout code 11, no project area.
    virtual bool GetCameraFrame(FWRect& out) { (void)out; return false; }
    virtual int32_t LayoutRegionAt(FWPoint local) { (void)local; return 11; }
    virtual bool InCursorArea(FWPoint local) { (void)local; return false; }
    virtual int32_t ProjectWindowCursor(FWPoint local) { (void)local; return 1; }

    // The first open window that is a project window with the id; null when none.
    static OVWindow* Find(int32_t windowId);
    static void ResetAll();
    static void HideAll();
    static void PlaceAll(int32_t mode);
    static void KeepAllOnScreen();
    static void AdaptAllToScreen(FWPoint savedScreenSize);
    static void LayoutAll();
    static void BringToFront(OVWindow* window);

private:
    int32_t windowId;
    bool prepared = false;
};

// The single-instance windows. Create answers false (or null) and leaves the pointer null when construction
// throws. What they construct is set by the modules that define the layout window and the project window; until
// then the creators make plain project windows with ids 101 and 102.
using OVWindowFactory = OVWindow* (*)();
void OVWindowLayout_SetFactory(OVWindowFactory factory);
void OVWindowPath_SetFactory(OVWindowFactory factory);
bool OVWindowLayout_Create();
void OVWindowLayout_Destroy();
OVWindow* OVWindowLayout_Current();
OVWindow* OVWindowPath_Create();
void OVWindowPath_Destroy();
OVWindow* OVWindowPath_Current();

// ---- Cursor feedback ----------------------------------------------------------------------------------------------
// Modifier bits: 0 Alt, 1 Shift, 2 Ctrl, 3 F1 or the right button, 4 Space.
inline constexpr int16_t kWdwAlt = 1, kWdwShift = 2, kWdwCtrl = 4, kWdwF1 = 8, kWdwSpace = 16;
int16_t Wdw_GetModifierKeys();

// The tool state the cursor choice reads; the application shell installs its provider.
struct WdwToolState {
    int16_t toolCode = 0;
    int16_t arrowSubMode = 0;
    int16_t axisConstraint = 0;   // 0 none, 1-3 an axis
    int32_t targetViewId = 0;     // the view tool 180 aims at
    int16_t cameraMode = 0;       // the camera view's camera-control mode, 0 none, 1-5
};
using WdwToolStateProvider = WdwToolState (*)();
void Wdw_SetToolStateProvider(WdwToolStateProvider provider);

// True when the deadline passed or the modifiers or point changed; then they are remembered and the deadline is
// now + 60 ticks.
bool Wdw_CursorNeedsUpdate(int16_t modifiers, FWPoint point, int32_t now);
// Region code of a frame-window point and the project window under it (see the table of codes in the source).
int32_t Wdw_ClassifyPoint(FWPoint framePoint, OVWindow** window);
// The cursor number for a region, the window and the modifier bits; 0 leaves the cursor as it is.
int32_t Wdw_ChooseCursor(int32_t region, OVWindow* window, int16_t modifiers, FWPoint framePoint);
void Wdw_UpdateCursor();
// The cursor number shown last by the feedback (0 before any).
int32_t Wdw_LastCursor();
// Forgets the remembered modifiers, point and deadline.
void Wdw_ResetCursorCache();
