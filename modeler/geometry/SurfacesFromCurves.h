// Surfaces built from two B-spline curves: the swung surface of a profile about the z axis along a trajectory,
// made into a sheet body, and the profile-along-trajectory net computed from the two control polygons.
#pragma once

#include "platform/kernel/KernelApi.h"

// The swung surface: profile in u, trajectory in v, control point (i, j) = (P_i.x T_j.x, P_i.x T_j.y, P_i.z)
// with weight wP_i wT_j (non-rational when both curves are), the profile's knots in u and the trajectory's in
// v, made into a one-face sheet. A missing curve gives an outcome with error number 1 and no body; otherwise
// the outcome of making the sheet.
outcome NlibBridge_SwungSurfaceBody(bs3_curve profile, bs3_curve trajectory, BODY*& body);

// The profile carried along the trajectory: control point (i, j) = (α P_i.x c_j + T_j.x, α P_i.y s_j + T_j.y,
// P_i.z) with weight wP_i wT_j, where c_j is the cosine of T_j's angle about the z axis (r_j = |(T_j.x, T_j.y)|,
// taken as 1 below 1e-6) and s_j = sqrt(1 - c_j²) is never negative, so trajectory points below the x axis are
// mirrored. Weights of 0 count as 1. A new surface goes into `out` (an earlier one there is not deleted); a
// missing curve leaves `out` alone.
void NlibBridge_ProfileAlongTrajectory(bs3_curve profile, bs3_curve trajectory, bs3_surface& out, double alpha);
