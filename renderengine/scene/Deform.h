// Deformation blobs: the byte image of a group's deformer stack, evaluated at points (and normals).
#pragma once

#include <cstdint>

enum DeformResult : int32_t { kDeformDone = 0, kDeformUnknownChunk = 7, kDeformWrongVersion = 8 };

// Moves the point (three doubles) and, when given, the normal and the tangent frame through the blob's
// deformers. On first use the blob's words are brought from file order into native order in place.
int32_t Deform_ApplyToPoint(void* blob, double* point, double* normal, double* tangentFrame);
