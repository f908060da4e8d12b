// The names other parts of the suite use for the deformation blob routines, mapped onto this module's.
//
// The render engine's group reader calls the patch routine `DEFM_ApplyPatchList`; its vertex stage calls
// the fourth argument of the point walk a "tangent frame", which is the Jacobian here (three rows: the
// images of the unit axes).
#pragma once

#include <cstdint>

#include "animator/deform/DeformBlob.h"

inline int32_t DEFM_ApplyPatchList(void* blob, uint64_t blobBytes, const void* patches, uint64_t patchBytes) {
    return Deform_PatchBlob(blob, blobBytes, patches, patchBytes);
}
