// Walking deformation blobs: the first walk checks the whole chunk tree and brings it from file order
// (big-endian) into native order in place; every walk then moves a point, a normal and a Jacobian through
// the blob's deformers, calling the point kernels directly by type. Also the patch lists that turn a
// frame's reference blob into that frame's blob.
//
// Layout: a 16-byte header (version 4, conversion marker byte at 4, total size at 8, 0), then chunks of a
// tag and a length with no padding: 'OBCT' ['OCLS' 256] 'HEAD' 'OPRC'; 'HEAD': 'HCLS' 32, 'REGN'..., 'HPRC';
// 'REGN': 'RCLS' 392, 'DFRM'..., 'RPRC'; 'DFRM': 'DCLS' 544, ['WORK'], 'DPRC'. The '...PRC' chunks are empty.
#pragma once

#include <cstdint>

#include "animator/deform/DeformRecords.h"

inline constexpr uint32_t kDeformBlobHeaderBytes = 16;
inline constexpr uint32_t kDeformObjectClassBytes = 256;
inline constexpr uint32_t kDeformHeadClassBytes = 32;
inline constexpr uint32_t kDeformBezierWorkBytes = 576;
inline constexpr uint32_t kDeformBezierIIWorkBytes = 1856;
inline constexpr uint32_t kDeformKnochenBoneBytes = 416;

// Moves the point and, when given, the normal (its length kept) and the Jacobian (three rows: the images of
// the unit axes) through the blob. Each may be null. The blob must start on an 8-byte boundary.
// 0 done; 7 a chunk that does not fit its parent or a record of the wrong size, type or axis (on the first
// walk nothing is converted or moved then); 8 a version word other than 4 (nothing moved, the Jacobian not
// even set to the identity). The blob's size is taken from its header.
int32_t Deform_ApplyToPoint(void* blob, double* point, double* normal, double* jacobian);
// The same, never reading past bufferBytes: for blobs that come from outside (the render control file).
int32_t Deform_ApplyToPointBounded(void* blob, uint64_t bufferBytes, double* point, double* normal,
                                   double* jacobian);
// Deform_ApplyToPoint behind a guard: 0 doing nothing when deformation is disabled or the blob is null.
int32_t Deform_ApplyBlob(void* blob, double* point, double* normal, double* jacobian);

// Carries the normal through the record's deformer: the point before the deformer is `before`, the record's
// point holds the deformed point (restored afterwards). A zero normal stays zero.
void Deform_DeformNormal(DeformPointRecord& record, const double before[3], double normal[3], double step);

// Applies a patch list (records: offset u32 BE, length n u32 BE, n bytes, zeros to n - n % 8 + 16 bytes) to
// an unconverted blob. 0 done; 7 for a record that reaches past the blob, has no bytes or does not fit in
// the list; the records before it stay applied.
int32_t Deform_PatchBlob(void* blob, uint64_t blobBytes, const void* list, uint64_t listBytes);

// The global switch that turns every deformation off (points come back unchanged, success reported).
void Deform_SetDisabled(bool disabled);
bool Deform_IsDisabled();
