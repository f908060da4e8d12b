// Rectangle arithmetic, cursors and the main screen's bounds of the plug-in interface.
#include "framework/plugin_api/OVInterface.h"

#include "framework/app/ColorCursor.h"
#include "platform/win32/Win32.h"

#include <algorithm>

extern "C" {

int OV_GetRectWidth(const OV_Rect* rect) { return rect != nullptr ? rect->right - rect->left : 0; }

int OV_GetRectHeight(const OV_Rect* rect) { return rect != nullptr ? rect->bottom - rect->top : 0; }

OV_Rect* OV_SetRect(OV_Rect* rect, int left, int top, int right, int bottom) {
    if (rect != nullptr) *rect = OV_Rect{left, top, right, bottom};
    return rect;
}

int OV_IsRectEmpty(const OV_Rect* rect) {
    return rect == nullptr || !(rect->left < rect->right && rect->top < rect->bottom) ? 1 : 0;
}

int OV_IsPtInRect(const OV_Rect* rect, int x, int y) {
    return rect != nullptr && rect->left <= x && x < rect->right && rect->top <= y && y < rect->bottom ? 1 : 0;
}

void OV_UnionRects(const OV_Rect* a, const OV_Rect* b, OV_Rect* out) {
    if (a == nullptr || b == nullptr || out == nullptr) return;
    *out = OV_Rect{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                   std::max(a->bottom, b->bottom)};
}

// The intersection is stored as it comes, empty or not; touching edges do not overlap.
int OV_IntersectRects(const OV_Rect* a, const OV_Rect* b, OV_Rect* out) {
    if (a == nullptr || b == nullptr) {
        if (out != nullptr) *out = OV_Rect{0, 0, 0, 0};
        return 0;
    }
    OV_Rect both{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    if (out != nullptr) *out = both;
    return both.left < both.right && both.top < both.bottom ? 1 : 0;
}

OV_Rect* OV_InsetRect(OV_Rect* rect, int dx, int dy) {
    if (rect != nullptr) *rect = OV_Rect{rect->left + dx, rect->top + dy, rect->right - dx, rect->bottom - dy};
    return rect;
}

OV_Rect* OV_OffsetRect(OV_Rect* rect, int dx, int dy) {
    if (rect != nullptr) *rect = OV_Rect{rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
    return rect;
}

int OV_AreRectsEqual(const OV_Rect* a, const OV_Rect* b) {
    return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right &&
                   a->bottom == b->bottom
               ? 1
               : 0;
}

OV_Cursor OV_MakeCursor(int resourceId) {
    try {
        return reinterpret_cast<OV_Cursor>(FW_GetColorCursor(resourceId));
    } catch (...) {
        return nullptr;
    }
}

void OV_DestroyCursor(OV_Cursor cursor) {
    if (cursor != nullptr) DestroyCursor(reinterpret_cast<HCURSOR>(cursor));
}

void OV_SetCursor(OV_Cursor cursor) {
    SetCursor(cursor != nullptr ? reinterpret_cast<HCURSOR>(cursor) : LoadCursorA(nullptr, IDC_ARROW));
}

// The main screen starts at the origin; its size is the platform layer's screen size.
OV_Rect* OV_GetMonitorBounds(OV_Rect* out) {
    if (out == nullptr) return nullptr;
    *out = OV_Rect{0, 0, int16_t(GetSystemMetrics(SM_CXSCREEN)), int16_t(GetSystemMetrics(SM_CYSCREEN))};
    return out;
}

}  // extern "C"
