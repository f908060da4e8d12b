// View grid placement.
#include "animator/display/geometry/DisplayGrid.h"

#include <cmath>
#include <cstring>

#include "animator/display/primitives/ViewState.h"
#include "util/BitsColors.h"

namespace {
// Plane components (horizontal, vertical) by view axis.
void PlaneAxes(int32_t axis, int* h, int* v) {
    if (axis == 1 || axis == 4) *h = 0, *v = 2;
    else if (axis == 2 || axis == 5) *h = 2, *v = 1;
    else *h = 0, *v = 1;
}
} // namespace

void DL_GridInit(DisplayGrid* grid) {
    if (!grid) return;
    std::memset(grid, 0, sizeof *grid);
    for (int k = 0; k < 3; ++k) grid->spacingA[k] = grid->spacingB[k] = 1.0f;
    grid->multiplierA = grid->multiplierB = 1.0f;
}

float DL_GridMultiplier(const ViewState* view, const double spacing[3], const double*, int16_t minimumPixels) {
    const int32_t axis = View_GetAxis(view);
    if (axis < 1 || axis > 6) return 1.0f;
    int h, v;
    PlaneAxes(axis, &h, &v);
    float scale = 0;
    View_GetScale(view, &scale);
    const float e = float(spacing[h]) * scale, f = float(spacing[v]) * scale;
    const float smaller = e < f ? e : f;
    return std::floor(float(minimumPixels) / smaller + 0.5f) + 1.0f;
}

void DL_GridPlace(const ViewState* view, const double spacing[3], const double origin[3], int16_t minimumPixels,
                  double cameraExtent, float counts[2], float starts[2], float* multiplier) {
    const int32_t axis = View_GetAxis(view);
    int h, v;
    PlaneAxes(axis, &h, &v);
    const float m = DL_GridMultiplier(view, spacing, origin, minimumPixels);
    if (axis >= 1 && axis <= 3) {
        const float sH = float(spacing[h]), sV = float(spacing[v]), oH = float(origin[h]), oV = float(origin[v]);
        float left = 0, top = 0;
        View_GetTopLeft(view, &left, &top);
        const float tH = sH * m, tV = sV * m;
        starts[0] = std::floor((left - oH) / tH + 0.5f) * tH + oH;
        starts[1] = std::floor((top - oV) / tV + 0.5f) * tV + oV;
        counts[0] = counts[1] = 0.0f;
    } else if (axis == 7 || axis == 8) {
        const double cx = std::floor(cameraExtent / spacing[0] + 0.5);
        const double cz = std::floor(cx * spacing[0] / spacing[2] + 0.5);
        counts[0] = starts[0] = float(cx);
        counts[1] = starts[1] = float(cz);
    }
    *multiplier = m;
}

void DL_GridSetup(DisplayGrid* grid, const ViewState* view, const double spacingA[3], const double spacingB[3],
                  const double origin[3], int16_t minimumPixels, double cameraExtent) {
    if (!grid) return;
    DL_GridPlace(view, spacingA, origin, minimumPixels, cameraExtent, grid->cameraCountA, grid->startA, &grid->multiplierA);
    DL_GridPlace(view, spacingB, origin, minimumPixels, cameraExtent, grid->cameraCountB, grid->startB, &grid->multiplierB);
    grid->phase = 0;
    for (int k = 0; k < 3; ++k) {
        grid->origin[k] = float(origin[k]);
        grid->spacingA[k] = float(spacingA[k]);
        grid->spacingB[k] = float(spacingB[k]);
    }
}

void DL_GridSetColours(DisplayGrid* grid, const ByteColor& colour1, const ByteColor& colour2, const ByteColor& colour3) {
    if (!grid) return;
    auto set = [](float out[3], const ByteColor& c) {
        out[0] = float(c.red) / 255.0f, out[1] = float(c.green) / 255.0f, out[2] = float(c.blue) / 255.0f;
    };
    set(grid->colour1, colour1), set(grid->colour2, colour2), set(grid->colour3, colour3);
}
