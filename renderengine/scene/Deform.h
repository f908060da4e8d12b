// Deformation blobs as the engine receives them from the control file. The walk and the deformer kernels
// are the animation program's own (animator/deform), built into the engine, so views and renders deform
// alike.
#pragma once

#include <cstdint>

#include "animator/deform/DeformBlob.h"
#include "animator/deform/DeformNames.h"

enum DeformResult : int32_t { kDeformDone = 0, kDeformUnknownChunk = 7, kDeformWrongVersion = 8 };

// Moves the point (three doubles) and, when given, the normal and the tangent frame (the Jacobian) through
// the blob, an arena block: on first use the blob is checked and brought into native order in place, and
// nothing is read past the block.
int32_t Deform_ApplyToBlock(void* blob, double* point, double* normal, double* tangentFrame);
