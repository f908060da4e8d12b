// The point kernels of the deformers: each moves the point of a 'DFRM' record in place, in region
// coordinates, reading only the settings, the region data and the point. The same code runs in the
// animation program (through the deformers' command callbacks) and in the render engine (through the blob
// walk), so both builds share its constants and branches.
#pragma once

#include <cstdint>

#include "animator/deform/DeformRecords.h"

int32_t Deform_ScalePoint(DeformPointRecord& record);
int32_t Deform_ShearPoint(DeformPointRecord& record);
int32_t Deform_TwistPoint(DeformPointRecord& record);
int32_t Deform_TaperPoint(DeformPointRecord& record);
int32_t Deform_BendPoint(DeformPointRecord& record);
int32_t Deform_BulgePoint(DeformPointRecord& record);
int32_t Deform_WaveLinearPoint(DeformPointRecord& record);
int32_t Deform_WaveCircularPoint(DeformPointRecord& record);
int32_t Deform_StretchPoint(DeformPointRecord& record);

// Calls the point kernel of the type: 1 for a type outside 0-11, 3 for a type whose kernel this build lacks
// (Bezier, BezierII, Knochen), else the kernel's answer.
int32_t Deform_DispatchPoint(int16_t type, DeformPointRecord& record);

// Stretch's source box: widens each axis thinner than 1e-5 to 2e-5 about its middle, in place.
void Deform_StretchWidenSource(DeformerSettings& settings);
// Stretch's weight of a scene-space point against the captured source box: false outside the soft edge.
// The point is taken into the frame the region had at capture, in place.
bool Deform_StretchWeight(DeformerSettings& settings, double v[3], double* weight);
// Stretch's capture: the source box and both matrices from the region as it is now.
void Deform_StretchCapture(DeformerSettings& settings, const DeformRegionData& region);

// True for an axis byte the kernels can index with: 0, 1 or 2.
inline bool Deform_IsCoordinateAxis(int8_t axis) { return axis >= 0 && axis <= 2; }
