// 16-bit points and rectangles of window coordinates, a float rectangle, a point polygon, the stream form
// of a rectangle, and the queries that place rectangles on the screen devices.
#pragma once

#include <cstdint>
#include <vector>

class FWStream;

// v grows downward, h to the right.
struct FWPoint {
    int16_t v = 0;
    int16_t h = 0;

    FWPoint() = default;
    FWPoint(int16_t h, int16_t v) : v(v), h(h) {}
    void Set(int16_t newH, int16_t newV) { h = newH; v = newV; }
    void Offset(int16_t dh, int16_t dv) { h = static_cast<int16_t>(h + dh); v = static_cast<int16_t>(v + dv); }
    // Clamps into the rectangle; the right and bottom edges themselves are allowed.
    void PinToRect(const struct FWRect& rect);
    bool operator==(const FWPoint& other) const { return v == other.v && h == other.h; }
};

// Covers left <= h < right and top <= v < bottom; stored top, left, bottom, right. The constructor and
// Set take the edges in the order left, top, right, bottom.
struct FWRect {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;

    FWRect() = default;
    FWRect(int16_t left, int16_t top, int16_t right, int16_t bottom)
        : top(top), left(left), bottom(bottom), right(right) {}
    FWRect& Set(int16_t newLeft, int16_t newTop, int16_t newRight, int16_t newBottom);

    int16_t Width() const { return static_cast<int16_t>(right - left); }
    int16_t Height() const { return static_cast<int16_t>(bottom - top); }
    bool IsEmpty() const { return left >= right || top >= bottom; }
    bool operator==(const FWRect& o) const {
        return top == o.top && left == o.left && bottom == o.bottom && right == o.right;
    }

    void Offset(int16_t dh, int16_t dv);
    void Grow(int16_t n);                 // negative n shrinks
    void Scale(float factor);             // each edge truncated toward zero

    // Strictly inside: a point on any edge, the top-left corner included, is outside.
    bool Contains(FWPoint p) const { return Contains(p.h, p.v); }
    bool Contains(int32_t h, int32_t v) const { return left < h && h < right && top < v && v < bottom; }
    bool Contains(float h, float v) const { return left < h && h < right && top < v && v < bottom; }
    bool ContainsRect(const FWRect& other) const;
    // Rectangles by Contains; points and lines of zero width or height within 3 pixels.
    bool HitTest(FWPoint p) const;

    // True when the two overlap (touching is not overlapping); the result (may be null) gets the overlap,
    // or all zero when there is none.
    bool Intersect(const FWRect& other, FWRect* result = nullptr) const;
    void Union(const FWRect& other, FWRect& result) const;   // edges only, emptiness ignored
    void UnionInPlace(const FWRect& other);                   // an empty side does not count

    void GetCenter(FWPoint& result) const;
    void CenterIn(const FWRect& other);
    void MoveToOrigin();
    void Normalize();
    bool HasSameSize(const FWRect& other) const;
    bool IsSmallerThan(const FWRect& other) const;           // by area
    // Mode 0 fits this rectangle's proportions inside bounds, centred; 1 covers this rectangle with the
    // bounds' proportions; 2 is mode 0 moved to the bounds' top-left. Another mode, or a rectangle or
    // bounds without width or height, empties this rectangle.
    void FitAspect(const FWRect& bounds, int16_t mode);
};

struct FWRealRect {
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;

    FWRealRect() = default;
    FWRealRect(float left, float top, float right, float bottom) : top(top), left(left), bottom(bottom), right(right) {}
    void Set(float newLeft, float newTop, float newRight, float newBottom) {
        left = newLeft; top = newTop; right = newRight; bottom = newBottom;
    }
    void SetFromRect(const FWRect& r) {
        top = r.top; left = r.left; bottom = r.bottom; right = r.right;
    }
};

// Distinct vertices in order.
class FWPolygon {
public:
    FWPolygon() = default;
    FWPolygon(const FWPoint* points, int32_t count) { AddPoints(points, count); }

    void Add(FWPoint p);                                  // ignored when the point is already there
    void AddPoints(const FWPoint* points, int32_t count);
    void Remove(FWPoint p);
    void RemovePoints(const FWPoint* points, int32_t count);
    bool HasVertex(FWPoint p) const;
    int32_t GetCount() const { return static_cast<int32_t>(points.size()); }
    bool IsInside(FWPoint p) const;                       // even-odd rule

private:
    std::vector<FWPoint> points;
};

// Maps an inner rectangle of a source frame into a target frame and back. Frames without width or
// height map the whole: the result is the target (map) or the source (unmap).
void FWU_MapRect(const FWRect& source, const FWRect& target, const FWRect& inner, FWRect& result);
void FWU_UnmapRect(const FWRect& source, const FWRect& target, const FWRect& inner, FWRect& result);

// 8 bytes: top, left, bottom, right as 16-bit numbers in the stream's order.
void FWU_ReadRect(FWStream& stream, FWRect& rect);
void FWU_WriteRect(FWStream& stream, const FWRect& rect);

// One screen device of the platform layer.
struct FWScreenDevice {
    FWScreenDevice* next = nullptr;
    FWRect first;
    FWRect bounds;        // the rectangle the queries use
    int16_t depth = 0;
    uint8_t main = 0;
};

// The platform layer installs the source of the device list when it starts; without one there are no
// devices and the queries answer as for an empty list.
using FWScreenDeviceSource = FWScreenDevice* (*)();
void FWU_SetScreenDeviceSource(FWScreenDeviceSource source);
FWScreenDevice* FWU_GetScreenDeviceList();

FWScreenDevice* FWU_GetMainDevice();
FWScreenDevice* FWU_FindDeviceContaining(FWPoint p);
FWScreenDevice* FWU_FindNearestDevice(FWPoint p);
FWScreenDevice* FWU_FindDeviceMostCovering(const FWRect& rect);
void FWU_GetDesktopBounds(FWRect& result);
// 0 wholly on the screens, 1 off every screen, 2 partly on.
int32_t FWU_ClassifyOnScreens(const FWRect& rect);
