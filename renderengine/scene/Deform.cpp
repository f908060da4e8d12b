// Deformation blobs as the engine receives them: walked within their arena block.
#include "renderengine/scene/Deform.h"

#include "renderengine/services/Arena.h"

int32_t Deform_ApplyToBlock(void* blob, double* point, double* normal, double* tangentFrame) {
    if (blob == nullptr) return kDeformWrongVersion;
    return Deform_ApplyToPointBounded(blob, Arena_BlockSize(blob), point, normal, tangentFrame);
}
