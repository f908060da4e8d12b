// Project window base: lookup, walkers, single-instance windows and idle-time cursor feedback.
#include "animator/windows/OVWindow.h"

#include "animator/scene/Notifications.h"
#include "framework/app/ColorCursor.h"
#include "framework/app/FWApp.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWEvent.h"
#include "framework/app/FWPlatform.h"
#include "framework/app/FWWin32App.h"
#include "platform/win32/Win32.h"

#include <vector>

namespace {
OVWindow* gLayout = nullptr;
OVWindow* gPath = nullptr;
OVWindowFactory gLayoutFactory = nullptr;
OVWindowFactory gPathFactory = nullptr;
WdwToolStateProvider gToolState = nullptr;

int16_t gLastModifiers = 0;
FWPoint gLastPoint;
int32_t gDeadline = 0;
int32_t gLastCursor = 0;

void PostWindowsChanged() { Notify_Post(37, 0, 0x7fffffff); }

// The project windows of the application's window list, in list order.
std::vector<OVWindow*> ProjectWindows() {
    std::vector<OVWindow*> out;
    if (FWApp* app = FW_GetApp())
        for (FWAppWindow* w : app->GetWindows())
            if (auto* ov = dynamic_cast<OVWindow*>(w)) out.push_back(ov);
    return out;
}

WdwToolState Tools() { return gToolState ? gToolState() : WdwToolState{}; }
}  // namespace

// ---- The base -----------------------------------------------------------------------------------------------------
OVWindow::OVWindow(int32_t id) : FWAppWindow(kFWDocumentWindowKind), windowId(id) {
    FWApp* app = FW_GetApp();
    OpenAt(app ? app->GetCurrentDocument() : nullptr, FWRect(0, 0, 200, 100));
    SetResizable(true, nullptr, 255);
    SetZoomable(true);
}

void OVWindow::Moved() { PostWindowsChanged(); }
void OVWindow::Resized() { PostWindowsChanged(); }
void OVWindow::Zoom() {
    PostWindowsChanged();
    FWAppWindow::Zoom();
}
bool OVWindow::CanClose() {
    PostWindowsChanged();
    return false;
}

void OVWindow::Idle() {
    FWAppWindow::Idle();
    if (IsShown()) Wdw_UpdateCursor();
}

OVWindow* OVWindow::Find(int32_t id) {
    for (OVWindow* w : ProjectWindows())
        if (w->windowId == id) return w;
    return nullptr;
}

void OVWindow::ResetAll() { for (OVWindow* w : ProjectWindows()) w->Reset(); }
void OVWindow::HideAll() { for (OVWindow* w : ProjectWindows()) w->Hide(); }
void OVWindow::PlaceAll(int32_t mode) { for (OVWindow* w : ProjectWindows()) w->PlaceDefault(mode); }
void OVWindow::KeepAllOnScreen() { for (OVWindow* w : ProjectWindows()) w->KeepOnScreen(); }
void OVWindow::AdaptAllToScreen(FWPoint size) { for (OVWindow* w : ProjectWindows()) w->AdaptToScreen(size); }
void OVWindow::LayoutAll() { for (OVWindow* w : ProjectWindows()) w->LayoutViews(); }

void OVWindow::BringToFront(OVWindow* window) {
    if (!window) return;
    window->Select();
    if (FWEventDispatcher* dispatcher = FW_FindEventDispatcher()) dispatcher->ActivateWindow(window);
}

// ---- Single-instance windows --------------------------------------------------------------------------------------
void OVWindowLayout_SetFactory(OVWindowFactory factory) { gLayoutFactory = factory; }
void OVWindowPath_SetFactory(OVWindowFactory factory) { gPathFactory = factory; }

bool OVWindowLayout_Create() {
    try {
        gLayout = gLayoutFactory ? gLayoutFactory() : new OVWindow(kWindowLayout);
    } catch (...) {
        gLayout = nullptr;
    }
    return gLayout != nullptr;
}
void OVWindowLayout_Destroy() {
    delete gLayout;
    gLayout = nullptr;
}
OVWindow* OVWindowLayout_Current() { return gLayout; }

OVWindow* OVWindowPath_Create() {
    try {
        gPath = gPathFactory ? gPathFactory() : new OVWindow(kWindowProject);
    } catch (...) {
        gPath = nullptr;
    }
    return gPath;
}
void OVWindowPath_Destroy() {
    delete gPath;
    gPath = nullptr;
}
OVWindow* OVWindowPath_Current() { return gPath; }

// ---- Cursor feedback ----------------------------------------------------------------------------------------------
void Wdw_SetToolStateProvider(WdwToolStateProvider provider) { gToolState = provider; }
int32_t Wdw_LastCursor() { return gLastCursor; }
void Wdw_ResetCursorCache() {
    gLastModifiers = 0;
    gLastPoint = FWPoint();
    gDeadline = 0;
    gLastCursor = 0;
}

int16_t Wdw_GetModifierKeys() {
    const uint16_t m = FW_GetModifiers();
    int16_t bits = 0;
    if (m & (1u << 11)) bits |= kWdwAlt;
    if (m & (1u << 9)) bits |= kWdwShift;
    if (m & (1u << 8)) bits |= kWdwCtrl;
    if (m & (1u << 12)) bits |= kWdwF1;
    if (GetAsyncKeyState(VK_SPACE) & 0x8000) bits |= kWdwSpace;
    return bits;
}

bool Wdw_CursorNeedsUpdate(int16_t modifiers, FWPoint point, int32_t now) {
    if (!(gDeadline < now || modifiers != gLastModifiers || !(point == gLastPoint))) return false;
    gLastModifiers = modifiers;
    gLastPoint = point;
    gDeadline = now + 60;
    return true;
}

// Codes: 0 nothing, 2 a world view's main area, 6 a layout divider, 1 the layout's edited text, 7 the project
// window's cursor area, 8 the camera view outside its camera frame, 9 inside it, 11 the layout window elsewhere.
// Object dialogs (3) and image windows (4, 5) answer once those windows exist. Edges are outside.
int32_t Wdw_ClassifyPoint(FWPoint framePoint, OVWindow** window) {
    *window = nullptr;
    FWAppWindow* under = FW_WindowAtPoint(framePoint);
    auto* w = dynamic_cast<OVWindow*>(under);
    if (!w) return 0;
    *window = w;
    FWPoint local = framePoint;
    w->GlobalToLocal(local);
    FWRect area;
    switch (w->GetWindowId()) {
    case kWindowWorldA:
    case kWindowWorldB:
    case kWindowWorldC:
        w->GetMainArea(area);
        return area.Contains(local) ? 2 : 0;
    case kWindowCamera: {
        w->GetMainArea(area);
        if (!area.Contains(local)) return 0;
        FWRect frame;
        return w->GetCameraFrame(frame) && frame.Contains(local) ? 9 : 8;
    }
    case kWindowLayout: return w->LayoutRegionAt(local);
    case kWindowProject: return w->InCursorArea(local) ? 7 : 0;
    default: return 0;
    }
}

namespace {
int32_t ByAxis(int16_t axis, int32_t one, int32_t two, int32_t three, int32_t none) {
    return axis == 1 ? one : axis == 2 ? two : axis == 3 ? three : none;
}

int32_t ViewCursor(const WdwToolState& t, OVWindow* window, int16_t modifiers) {
    switch (t.toolCode) {
    case 0:
        switch (t.arrowSubMode) {
        case 1: return 3008;
        case 2: return 3012;
        case 13: return 3009;
        case 14: return 3010;
        case 15: return 3011;
        default: return 1;
        }
    case 60: return 1;
    case 110: return modifiers & kWdwF1 ? 3001 : 3000;
    case 120: return 3005;
    case 130: return 3004;
    case 140: return 3003;
    case 160: return 3016;
    case 170: return 3021;
    case 180: return window && window->GetWindowId() == t.targetViewId ? 3020 : 1;
    case 230:
    case 240: return 3027;
    default: return 1;
    }
}

int32_t CameraModeCursor(const WdwToolState& t, OVWindow* window, int16_t modifiers) {
    switch (t.cameraMode) {
    case 1: return ByAxis(t.axisConstraint, 3032, 3031, 3033, 3030);
    case 2: return ByAxis(t.axisConstraint, 3042, 3041, 3043, 3040);
    case 3: return 3026;
    case 4: return ByAxis(t.axisConstraint, 3052, 3051, 3053, 3050);
    case 5: return 3025;
    default: return t.toolCode == 0 ? ViewCursor(t, window, modifiers) : 1;
    }
}

int32_t CameraViewCursor(const WdwToolState& t, OVWindow* window, int32_t code, int16_t modifiers) {
    auto tool180 = [&] { return code == 9 && window && window->GetWindowId() == t.targetViewId ? 3020 : 1; };
    if (t.toolCode == 140) return 3050;
    if (t.toolCode == 230 || t.toolCode == 240) return 3027;
    if (t.toolCode == 180) return tool180();
    if (t.cameraMode != 0) return CameraModeCursor(t, window, modifiers);
    return t.toolCode == 0 ? ViewCursor(t, window, modifiers) : 1;
}

int32_t DialogCursor(const WdwToolState& t, int16_t modifiers) {
    switch (t.toolCode) {
    case 110: return modifiers & kWdwF1 ? 3001 : 3000;
    case 140: return 3003;
    case 0:
        switch (t.arrowSubMode) {
        case 1: return 3008;
        case 13: return 3009;
        case 14: return 3010;
        case 15: return 3011;
        default: return 1;
        }
    default: return 1;
    }
}

int32_t ProjectCursor(OVWindow* window, FWPoint framePoint) {
    if (!window) return 1;
    FWPoint local = framePoint;
    window->GlobalToLocal(local);
    return window->ProjectWindowCursor(local);
}

// The image windows' cursor (region 4) belongs to the analysis window, which answers the arrow until it exists.
int32_t DisplayCursor() { return 1; }
}  // namespace

int32_t Wdw_ChooseCursor(int32_t region, OVWindow* window, int16_t modifiers, FWPoint framePoint) {
    const WdwToolState t = Tools();
    const bool camera = region == 8 || region == 9;
    int32_t chosen = 0;
    switch (modifiers) {
    case 0:
        if (region == 2) chosen = ViewCursor(t, window, modifiers);
        else if (region == 3) chosen = DialogCursor(t, modifiers);
        else if (region == 4) chosen = DisplayCursor();
        else if (region == 7) chosen = ProjectCursor(window, framePoint);
        else if (camera) chosen = CameraViewCursor(t, window, region, modifiers);
        break;
    case kWdwAlt:
        if (region == 2 || region == 3 || region == 7) chosen = 3002;
        break;
    case kWdwSpace:
        if (region == 2 || region == 3 || region == 4 || region == 7 || region == 11) chosen = 3003;
        else if (camera) chosen = ByAxis(t.axisConstraint, 3052, 3051, 3053, 3050);
        break;
    case kWdwSpace | kWdwAlt:
        if (camera) chosen = ByAxis(t.axisConstraint, 3042, 3041, 3043, 3040);
        break;
    case kWdwSpace | kWdwShift:
        if (camera) chosen = 3025;
        else if (region == 11) chosen = 3003;
        break;
    case kWdwSpace | kWdwCtrl:
        if (region == 3 || region == 8) chosen = 3030;
        else if (region == 9) chosen = ByAxis(t.axisConstraint, 3032, 3031, 3033, 3030);
        break;
    case kWdwSpace | kWdwF1:
        if (camera) chosen = 3026;
        break;
    default: break;
    }
    if (chosen) return chosen;
    switch (region) {
    case 1: return 3;
    case 2: return ViewCursor(t, window, modifiers);
    case 3: return DialogCursor(t, modifiers);
    case 4: return DisplayCursor();
    case 5:
    case 11: return 1;
    case 6: return 3006;
    case 7: return ProjectCursor(window, framePoint);
    case 8:
    case 9: return CameraViewCursor(t, window, region, modifiers);
    default: return 0;
    }
}

void Wdw_UpdateCursor() {
    const int16_t modifiers = Wdw_GetModifierKeys();
    const int32_t now = FW_TickCount();
    FWPoint point;
    FW_GetMouse(point);
    if (!Wdw_CursorNeedsUpdate(modifiers, point, now)) return;
    OVWindow* window = nullptr;
    const int32_t region = Wdw_ClassifyPoint(point, &window);
    const int32_t cursor = Wdw_ChooseCursor(region, window, modifiers, point);
    if (cursor == 0) return;
    gLastCursor = cursor;
    if (cursor <= 3) {
        FW_SetStandardCursor(cursor - 1);
    } else if (HCURSOR shape = FW_GetColorCursor(cursor)) {
        FW_SetCursor(shape);
    }
}
