// 16-bit points and rectangles, a float rectangle, a point polygon, the stream form of a rectangle and
// the screen-device queries.
#include "framework/util/FWRect.h"

#include "framework/util/FWStream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int16_t Clamp16(double x) {
    if (!(x == x)) return 0;
    if (x < INT16_MIN) return INT16_MIN;
    if (x > INT16_MAX) return INT16_MAX;
    return static_cast<int16_t>(x);
}

int16_t Round16(double x) {
    return Clamp16(std::floor(x + 0.5));
}

int16_t Sum16(int32_t x) {
    return static_cast<int16_t>(x);
}

int32_t OverlapArea(const FWRect& a, const FWRect& b) {
    FWRect overlap;
    if (!a.Intersect(b, &overlap)) return 0;
    return static_cast<int32_t>(overlap.Width()) * overlap.Height();
}

FWScreenDeviceSource gScreenSource = nullptr;

}  // namespace

void FWPoint::PinToRect(const FWRect& rect) {
    if (h < rect.left) h = rect.left;
    else if (h > rect.right) h = rect.right;
    if (v < rect.top) v = rect.top;
    else if (v > rect.bottom) v = rect.bottom;
}

FWRect& FWRect::Set(int16_t newLeft, int16_t newTop, int16_t newRight, int16_t newBottom) {
    left = newLeft;
    top = newTop;
    right = newRight;
    bottom = newBottom;
    return *this;
}

void FWRect::Offset(int16_t dh, int16_t dv) {
    left = Sum16(left + dh);
    right = Sum16(right + dh);
    top = Sum16(top + dv);
    bottom = Sum16(bottom + dv);
}

void FWRect::Grow(int16_t n) {
    left = Sum16(left - n);
    top = Sum16(top - n);
    right = Sum16(right + n);
    bottom = Sum16(bottom + n);
}

void FWRect::Scale(float factor) {
    left = Clamp16(std::trunc(static_cast<double>(left * factor)));
    top = Clamp16(std::trunc(static_cast<double>(top * factor)));
    right = Clamp16(std::trunc(static_cast<double>(right * factor)));
    bottom = Clamp16(std::trunc(static_cast<double>(bottom * factor)));
}

bool FWRect::ContainsRect(const FWRect& other) const {
    return Contains(other.left, other.top) && Contains(other.right, other.bottom);
}

bool FWRect::HitTest(FWPoint p) const {
    if (left != right && top != bottom) return Contains(p);
    if (left == right && top == bottom) return std::abs(p.h - left) <= 3 && std::abs(p.v - top) <= 3;
    if (top == bottom) return left <= p.h && p.h <= right && std::abs(p.v - top) <= 3;
    return top <= p.v && p.v <= bottom && std::abs(p.h - left) <= 3;
}

bool FWRect::Intersect(const FWRect& other, FWRect* result) const {
    bool overlaps = !(left >= other.right || top >= other.bottom || other.left >= right || other.top >= bottom);
    FWRect overlap;
    if (overlaps) {
        overlap.Set(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                    std::min(bottom, other.bottom));
        if (overlap.IsEmpty()) overlaps = false;
    }
    if (!overlaps) overlap = FWRect();
    if (result) *result = overlap;
    return overlaps;
}

void FWRect::Union(const FWRect& other, FWRect& result) const {
    result.Set(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
               std::max(bottom, other.bottom));
}

void FWRect::UnionInPlace(const FWRect& other) {
    if (IsEmpty()) {
        *this = other;
        return;
    }
    if (other.IsEmpty()) return;
    FWRect both;
    Union(other, both);
    *this = both;
}

void FWRect::GetCenter(FWPoint& result) const {
    result.h = Sum16(left + Sum16(right - left) / 2);
    result.v = Sum16(top + Sum16(bottom - top) / 2);
}

void FWRect::CenterIn(const FWRect& other) {
    int16_t w = Width();
    int16_t h = Height();
    left = Sum16(other.left + Sum16(other.Width() - w) / 2);
    top = Sum16(other.top + Sum16(other.Height() - h) / 2);
    right = Sum16(left + w);
    bottom = Sum16(top + h);
}

void FWRect::MoveToOrigin() {
    right = Width();
    bottom = Height();
    left = 0;
    top = 0;
}

void FWRect::Normalize() {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
}

bool FWRect::HasSameSize(const FWRect& other) const {
    return Width() == other.Width() && Height() == other.Height();
}

bool FWRect::IsSmallerThan(const FWRect& other) const {
    return static_cast<double>(Width()) * Height() < static_cast<double>(other.Width()) * other.Height();
}

void FWRect::FitAspect(const FWRect& b, int16_t mode) {
    double w1 = Width(), h1 = Height(), w2 = b.Width(), h2 = b.Height();
    if ((mode != 0 && mode != 1 && mode != 2) || w1 == 0 || h1 == 0 || w2 == 0 || h2 == 0) {
        *this = FWRect();
        return;
    }
    double a1 = w1 / h1, a2 = w2 / h2;
    FWRect r = *this;
    if (mode == 1) {
        if (a1 >= a2) {
            double s = w1 / w2;
            top = Round16(r.top + h1 / 2 - (h2 / 2) * s);
            bottom = Round16(r.top + h1 / 2 + (h2 / 2) * s);
        } else {
            double s = h1 / h2;
            left = Round16(r.left + w1 / 2 - (w2 / 2) * s);
            right = Round16(r.left + w1 / 2 + (w2 / 2) * s);
        }
        return;
    }
    if (a1 >= a2) {
        double s = w1 / w2;
        left = b.left;
        right = b.right;
        top = Round16(b.top + h2 / 2 - (h1 / 2) / s);
        bottom = Round16(b.top + h2 / 2 + (h1 / 2) / s);
    } else {
        double s = h1 / h2;
        top = b.top;
        bottom = b.bottom;
        left = Round16(b.left + w2 / 2 - (w1 / 2) / s);
        right = Round16(b.left + w2 / 2 + (w1 / 2) / s);
    }
    if (mode == 2) Offset(Sum16(b.left - left), Sum16(b.top - top));
}

namespace {

bool DegenerateFrame(const FWRect& r) {
    return r.Width() == 0 || r.Height() == 0;
}

double MapFactor(const FWRect& s, const FWRect& t) {
    double tw = t.Width(), th = t.Height(), sw = s.Width(), sh = s.Height();
    return tw / th >= sw / sh ? tw / sw : th / sh;
}

}  // namespace

void FWU_MapRect(const FWRect& s, const FWRect& t, const FWRect& inner, FWRect& result) {
    if (DegenerateFrame(s) || DegenerateFrame(t)) {
        result = t;
        return;
    }
    double m = MapFactor(s, t);
    result.left = std::max(Round16(t.left + std::abs(inner.left - s.left) * m), t.left);
    result.right = std::min(Round16(t.right - std::abs(inner.right - s.right) * m), t.right);
    result.top = std::max(Round16(t.top + std::abs(inner.top - s.top) * m), t.top);
    result.bottom = std::min(Round16(t.bottom - std::abs(inner.bottom - s.bottom) * m), t.bottom);
}

void FWU_UnmapRect(const FWRect& s, const FWRect& t, const FWRect& inner, FWRect& result) {
    if (DegenerateFrame(s) || DegenerateFrame(t)) {
        result = s;
        return;
    }
    double m = MapFactor(s, t);
    result.left = Round16(s.left + std::abs(inner.left - t.left) / m);
    result.right = Round16(s.right - std::abs(inner.right - t.right) / m);
    result.top = Round16(s.top + std::abs(inner.top - t.top) / m);
    result.bottom = Round16(s.bottom - std::abs(inner.bottom - t.bottom) / m);
}

void FWU_ReadRect(FWStream& stream, FWRect& rect) {
    rect.top = stream.ReadSInt16();
    rect.left = stream.ReadSInt16();
    rect.bottom = stream.ReadSInt16();
    rect.right = stream.ReadSInt16();
}

void FWU_WriteRect(FWStream& stream, const FWRect& rect) {
    stream.WriteSInt16(rect.top);
    stream.WriteSInt16(rect.left);
    stream.WriteSInt16(rect.bottom);
    stream.WriteSInt16(rect.right);
}

void FWPolygon::Add(FWPoint p) {
    if (!HasVertex(p)) points.push_back(p);
}

void FWPolygon::AddPoints(const FWPoint* list, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Add(list[i]);
}

void FWPolygon::Remove(FWPoint p) {
    points.erase(std::remove(points.begin(), points.end(), p), points.end());
}

void FWPolygon::RemovePoints(const FWPoint* list, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Remove(list[i]);
}

bool FWPolygon::HasVertex(FWPoint p) const {
    return std::find(points.begin(), points.end(), p) != points.end();
}

bool FWPolygon::IsInside(FWPoint p) const {
    bool inside = false;
    size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const FWPoint& b = points[i];
        const FWPoint& a = points[(i + n - 1) % n];
        if ((a.v >= p.v) == (b.v >= p.v)) continue;
        if (a.h >= p.h && b.h >= p.h) {
            inside = !inside;
        } else if ((a.h >= p.h) != (b.h >= p.h)) {
            int32_t crossing = b.h - (int32_t(b.v) - p.v) * (int32_t(a.h) - b.h) / (int32_t(a.v) - b.v);
            if (crossing >= p.h) inside = !inside;
        }
    }
    return inside;
}

void FWU_SetScreenDeviceSource(FWScreenDeviceSource source) {
    gScreenSource = source;
}

FWScreenDevice* FWU_GetScreenDeviceList() {
    return gScreenSource ? gScreenSource() : nullptr;
}

FWScreenDevice* FWU_GetMainDevice() {
    for (FWScreenDevice* d = FWU_GetScreenDeviceList(); d; d = d->next)
        if (d->main) return d;
    return nullptr;
}

FWScreenDevice* FWU_FindDeviceContaining(FWPoint p) {
    for (FWScreenDevice* d = FWU_GetScreenDeviceList(); d; d = d->next)
        if (d->bounds.Contains(p)) return d;
    return nullptr;
}

FWScreenDevice* FWU_FindNearestDevice(FWPoint p) {
    FWScreenDevice* vertical = nullptr;
    FWScreenDevice* horizontal = nullptr;
    int32_t bestVertical = 99999999;
    int32_t bestHorizontal = 99999999;
    for (FWScreenDevice* d = FWU_GetScreenDeviceList(); d; d = d->next) {
        const FWRect& b = d->bounds;
        if (b.Contains(p)) return d;
        if (b.left <= p.h && p.h < b.right) {
            if (p.v < b.top || p.v >= b.bottom) {
                int32_t distance = std::abs(p.v - b.top);
                if (distance < bestVertical) {
                    bestVertical = distance;
                    vertical = d;
                }
            }
        } else {
            int32_t distance = std::abs(p.h - b.left);
            if (distance < bestHorizontal) {
                bestHorizontal = distance;
                horizontal = d;
            }
        }
    }
    if (vertical) return vertical;
    if (horizontal) return horizontal;
    return FWU_GetMainDevice();
}

FWScreenDevice* FWU_FindDeviceMostCovering(const FWRect& rect) {
    FWScreenDevice* best = nullptr;
    int32_t bestArea = -1;
    for (FWScreenDevice* d = FWU_GetScreenDeviceList(); d; d = d->next) {
        int32_t area = OverlapArea(rect, d->bounds);
        if (area > bestArea) {
            bestArea = area;
            best = d;
        }
    }
    return best;
}

void FWU_GetDesktopBounds(FWRect& result) {
    FWScreenDevice* d = FWU_GetScreenDeviceList();
    result = d ? d->bounds : FWRect();
    for (; d; d = d->next) {
        FWRect both;
        result.Union(d->bounds, both);
        result = both;
    }
}

int32_t FWU_ClassifyOnScreens(const FWRect& rect) {
    int64_t sum = 0;
    for (FWScreenDevice* d = FWU_GetScreenDeviceList(); d; d = d->next) sum += OverlapArea(rect, d->bounds);
    if (sum == 0) return 1;
    if (sum == static_cast<int64_t>(rect.Width()) * rect.Height()) return 0;
    return 2;
}
