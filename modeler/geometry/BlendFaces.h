// Whether a face was made by blending: the face display draws no silhouettes or isoparameter lines on such
// faces.
#pragma once

#include "platform/kernel/KernelApi.h"

// True for a face carrying the kernel's face-face blend attribute, the named attribute "Blend Sheet OV", or a
// spline surface of kind "varblndsur-spline" (checked in that order). A null face answers false.
bool AcisUtil_IsBlendFace(FACE* face);
// True for a face on a spline surface of kind "vertexblendsur-spline" (a corner patch where blends meet).
bool AcisUtil_IsVertexBlendFace(FACE* face);
