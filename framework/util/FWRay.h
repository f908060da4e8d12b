// Rays for the spatial index: making and inspecting ray records, and triangle normals, on float records.
#pragma once

#include <cstdint>

struct FWRay {
    float origin[3] = {0, 0, 0};
    float end[3] = {0, 0, 0};
    float direction[3] = {0, 0, 0};   // unit length unless made from parts
    uint32_t number = 0;              // from the program-wide ray counter
};

// Each made ray takes the next number of one program-wide counter (from 0).
uint32_t FW_MakeRay(FWRay& ray, const float origin[3], const float end[3]);
uint32_t FW_MakeRayFromCoords(FWRay& ray, float ox, float oy, float oz, float ex, float ey, float ez);
// The three vectors are copied as they are; the direction is not normalised.
uint32_t FW_MakeRayFromParts(FWRay& ray, const float origin[3], const float end[3], const float direction[3]);
double FW_RayLength(const FWRay& ray);
// 0 when the direction's x exceeds y and z, 1 when y exceeds x and z, else 2 (signed comparisons).
int FW_DominantAxis(const FWRay& ray);
// Negates the end point and the direction.
void FW_NegateRayEnd(FWRay& ray);
// n = (p1 - p0) x (p2 - p1), normalised. A degenerate triangle (collinear points) gives the zero
// vector and the answer false, never a vector of NaNs.
bool FW_TriangleNormal(const float p0[3], const float p1[3], const float p2[3], float normal[3]);

// Normalises in single precision; a length within 1e-7 of 1 is left alone, and a zero (or not finite)
// length leaves the vector unchanged and answers false.
bool FW_NormalizeFloat3(float v[3]);
