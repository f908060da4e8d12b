// Operations on whole bodies: measures, combining and separating, stitching, cleaning, imprints, slices and
// projected wires.
#pragma once

#include "platform/kernel/KernelApi.h"

// The area of a body or face (world coordinates), to the shape kernel's analytic precision; the requested
// accuracy is accepted as callers give it and the reached one answered.
outcome api_ent_area(ENTITY* ent, double req_rel_accy, double& area, double& est_rel_accy);
