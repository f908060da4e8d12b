// Points, rectangles and the screen-device record as this module uses them. They belong to the
// framework's utility module; until its header is in the tree, the few members used here stand in.
#pragma once

#if __has_include("framework/util/FWRect.h")
#include "framework/util/FWRect.h"
#else
#include <cstdint>

struct FWPoint {
    int16_t v = 0;
    int16_t h = 0;
    FWPoint() = default;
    FWPoint(int16_t h, int16_t v) : v(v), h(h) {}
};

// Covers left <= h < right and top <= v < bottom; the constructor takes left, top, right, bottom.
struct FWRect {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
    FWRect() = default;
    FWRect(int16_t left, int16_t top, int16_t right, int16_t bottom) : top(top), left(left), bottom(bottom), right(right) {}
    int16_t Width() const { return static_cast<int16_t>(right - left); }
    int16_t Height() const { return static_cast<int16_t>(bottom - top); }
    bool IsEmpty() const { return left >= right || top >= bottom; }
    bool operator==(const FWRect& o) const { return top == o.top && left == o.left && bottom == o.bottom && right == o.right; }
};

struct FWScreenDevice {
    FWScreenDevice* next = nullptr;
    FWRect first;
    FWRect bounds;        // the rectangle the screen queries use
    int16_t depth = 0;
    uint8_t main = 0;
};
#endif
