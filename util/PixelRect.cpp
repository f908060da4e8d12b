// Rectangles.
#include "util/PixelRect.h"

#include <algorithm>

namespace {

int16_t Low16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }

void SetEdges(PixelRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
    r->width = right - left;
    r->height = bottom - top;
}

void ClearIfEmpty(PixelRect* r) {
    if (r->width == 0 || r->height == 0) *r = PixelRect{};
}

bool EdgesEmpty(const PixelRect* r) { return r->right - r->left <= 0 || r->bottom - r->top <= 0; }

} // namespace

void Rect16_Set(FWRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    r->top = Low16(top);
    r->left = Low16(left);
    r->bottom = Low16(bottom);
    r->right = Low16(right);
}

void Rect16_Offset(FWRect* r, int16_t dh, int16_t dv) {
    r->left = int16_t(r->left + dh);
    r->right = int16_t(r->right + dh);
    r->top = int16_t(r->top + dv);
    r->bottom = int16_t(r->bottom + dv);
}

void Rect16_ToPixelRect(const FWRect* src, PixelRect* dst) { SetEdges(dst, src->left, src->top, src->right, src->bottom); }

void PixelRect_ToRect16(const PixelRect* src, FWRect* dst) { Rect16_Set(dst, src->left, src->top, src->right, src->bottom); }

void PixelRect_Set(PixelRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom) { SetEdges(r, left, top, right, bottom); }

void PixelRect_Offset(PixelRect* r, int32_t dh, int32_t dv) {
    r->left += dh;
    r->right += dh;
    r->top += dv;
    r->bottom += dv;
}

void PixelRect_Inset(PixelRect* r, int32_t dh, int32_t dv) {
    SetEdges(r, r->left + dh, r->top + dv, r->right - dh, r->bottom - dv);
    ClearIfEmpty(r);
}

void PixelRect_Outset(PixelRect* r, int32_t dh, int32_t dv) {
    SetEdges(r, r->left - dh, r->top - dv, r->right + dh, r->bottom + dv);
    ClearIfEmpty(r);
}

bool PixelRect_IsEmpty(const PixelRect* r) { return r->width == 0 || r->height == 0; }

void PixelRect_Union(const PixelRect* a, const PixelRect* b, PixelRect* out) {
    bool aEmpty = EdgesEmpty(a), bEmpty = EdgesEmpty(b);
    if (aEmpty && bEmpty) { *out = PixelRect{}; return; }
    if (aEmpty) { *out = *b; return; }
    if (bEmpty) { *out = *a; return; }
    SetEdges(out, std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
             std::max(a->bottom, b->bottom));
}

bool PixelRect_Intersect(const PixelRect* a, const PixelRect* b, PixelRect* out) {
    if (!(a->left < b->right && a->top < b->bottom && a->right > b->left && a->bottom > b->top)) {
        *out = PixelRect{};
        return false;
    }
    SetEdges(out, std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
             std::min(a->bottom, b->bottom));
    if (out->width == 0 || out->height == 0) {
        *out = PixelRect{};
        return false;
    }
    return true;
}
