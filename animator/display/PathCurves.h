// The motion-path record: the three curves that give a point's x, y and z over time and three curves
// added to them, with the frame range a path is drawn over and the box it occupies.
#pragma once
#include <cstdint>

#include "animator/display/DLException.h"
#include "util/M3D.h"

struct KeyCurve;

struct PathCurves {
    int32_t flags;       // 0 on every initialisation
    KeyCurve* x;         // position curves; x is needed for a frame range
    KeyCurve* y;
    KeyCurve* z;
    KeyCurve* addedX;    // each may be null
    KeyCurve* addedY;
    KeyCurve* addedZ;
};

// DLException (1, 5) when memory runs out; nothing is allocated then.
PathCurves* DL_NewPathCurves(KeyCurve* x, KeyCurve* y, KeyCurve* z, KeyCurve* addedX, KeyCurve* addedY, KeyCurve* addedZ);
PathCurves* DL_NewPositionPathCurves(KeyCurve* x, KeyCurve* y, KeyCurve* z);
// Nothing for a null record.
void DL_SetPathCurves(PathCurves* record, KeyCurve* x, KeyCurve* y, KeyCurve* z, KeyCurve* addedX, KeyCurve* addedY, KeyCurve* addedZ);
void DL_SetPositionPathCurves(PathCurves* record, KeyCurve* x, KeyCurve* y, KeyCurve* z);
void DL_FreePathCurves(PathCurves** record);

// First frame (at least 1) and end frame (one past the last frame drawn) from the curves' key times,
// their range behaviours (anything but hold reaches the project's start or end) and their frame
// caches, the end limited by the project's frame count. False, with both set to 1, for a null record
// or a record without its x curve (an empty gizmo draws nothing).
bool DL_PathFrameRange(const PathCurves* record, int32_t* first, int32_t* end);
// Minimum and maximum of the path's points from the first to the end frame, both included, each
// point transformed by the matrix when one is given. False, outputs untouched, where the range is.
bool DL_PathExtent(const PathCurves* record, const M3D_Matrix matrix, double min[3], double max[3]);
