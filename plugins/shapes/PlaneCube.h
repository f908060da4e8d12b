// Shape kinds 0 (plane) and 1 (cube: six planes with their own vertices, so the box is flat-shaded), as faces,
// balls at the grid points and sticks along the grid edges.
#pragma once

#include <cstdint>

namespace shape {

// o: 0 the XY plane, 1 XZ, 2 YZ; d the offset along the remaining axis; facing set: the normal is +axis.
void PlaneFaces(double w, double h, int32_t n, uint8_t o, double d, bool facing);
void PlaneFacesTextured(double w, double h, int32_t n, uint8_t o, double d, bool facing);
// Balls at the interior grid points and sticks along the interior edges; ball direction -axis when facing.
void PlaneInnerBallsAndSticks(double w, double h, int32_t n, uint8_t o, double d, bool facing);
// Balls at the outline's points and sticks along it, counter-clockwise from (-w/2, -h/2).
void PlaneRimBallsAndSticks(double w, double h, int32_t n, uint8_t o, double d, bool facing);

void CubeFaces(double x, double y, double z, int32_t n);
void CubeFacesTextured(double x, double y, double z, int32_t n);
// One ball at every distinct point and one stick along every distinct edge of the box's surface grid.
void CubeBallsAndSticks(double x, double y, double z, int32_t n);

}  // namespace shape
