// View grid placement: the record a view's reference grid is drawn from, filled for one view with its
// spacings thinned to a minimum pixel distance and its first lines aligned with the view's corner.
#pragma once
#include <cstdint>

struct ByteColor;
struct ViewState;

// 29 32-bit words; the caller owns it, as a rule on its stack for one drawing pass.
struct DisplayGrid {
    int32_t phase;            // the drawing's stage: 0 start, 1-6 line stages, 7 done
    float origin[3];          // the point grid lines pass through
    float spacingA[3];        // first (minor) spacing per world axis
    float spacingB[3];        // second (major) spacing
    float multiplierA;        // spacings of A between two drawn lines
    float multiplierB;
    float cameraCountA[2];    // camera views: A steps across the extent along X, then Z
    float cameraCountB[2];
    float startA[2];          // orthographic: plane coordinates of the A lines nearest the left and top
    float startB[2];          //   edges; camera views: the counts again; advanced while drawing
    float colour1[3];         // axes
    float colour2[3];         // major lines
    float colour3[3];         // minor lines
};
static_assert(sizeof(DisplayGrid) == 29 * 4);

// Nothing for null; phase 0, origin 0, spacings and multipliers 1, everything later 0.
void DL_GridInit(DisplayGrid* grid);
// Places both spacings for the view; phase 0; origin and spacings stored as floats.
void DL_GridSetup(DisplayGrid* grid, const ViewState* view, const double spacingA[3], const double spacingB[3],
                  const double origin[3], int16_t minimumPixels, double cameraExtent);
// Colours in bytes alpha, red, green, blue; alpha is ignored.
void DL_GridSetColours(DisplayGrid* grid, const ByteColor& colour1, const ByteColor& colour2, const ByteColor& colour3);
// One spacing: counts (camera views), starts and the multiplier that keeps lines minimumPixels apart.
// Orthographic axes 4-6 and other axes leave counts and starts as they were. Spacings must be positive.
void DL_GridPlace(const ViewState* view, const double spacing[3], const double origin[3], int16_t minimumPixels,
                  double cameraExtent, float counts[2], float starts[2], float* multiplier);
// The multiplier alone (1 for axes other than 1-6).
float DL_GridMultiplier(const ViewState* view, const double spacing[3], const double origin[3], int16_t minimumPixels);
