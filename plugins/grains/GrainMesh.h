// 'GENM' of the grain plug-in: one grain per pixel of the current picture, as ADDV and ADDF requests.
#pragma once

#include <cstdint>

namespace grain {

// The record as the host passes it; its answer.
int32_t GenerateMesh(int32_t size, void* record);

// Inverts a 4 x 4 matrix (Gaussian elimination with scaled partial pivoting); false when it is singular.
bool InvertMatrix(const double m[16], double inverse[16]);

}  // namespace grain
