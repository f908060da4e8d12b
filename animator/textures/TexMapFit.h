// Fitting a map to its owner: origin at the owner box's centre, offset and rotation by an axis mode,
// projection sizes from the box; every changed value is recorded for undo and written into its channel.
#pragma once

#include "animator/textures/TexMapRecord.h"

// The owner's box: groups and effectors their extent box, materials 200 on each side, others 1; centred
// on the origin when the owner has no box of its own.
struct TexMapOwnerBox {
    double size[3];
    double centre[3];
    int16_t flatAxis;   // 0 none, 1 flat in z, 2 in y, 3 in x (groups and effectors only)
};
TexMapOwnerBox TexMap_OwnerBox(const NodeHeader* owner);

// Rotation (degrees) and offset of the axis modes 0-7; size null: the owner box.
void TexMap_AxisRotation(const NodeHeader* owner, const TexMapRecord* map, int16_t axisMode, double rotationOut[3]);
void TexMap_AxisOffset(const NodeHeader* owner, const TexMapRecord* map, const double size[3], int16_t axisMode,
                       double offsetOut[3]);

// For a model-group owner the origin becomes the centre of its box (the group's own extent box, deformed
// when the group is; useDeformed is accepted for the callers); other owners are left alone. Returns the
// owner's kind (0 for no map or owner).
int16_t TexMap_CentreOnOwner(TexMapRecord* map, int16_t useDeformed);

// Fits the map (nothing for null). previousProjection 0: the current one is recorded for undo.
void TexMap_FitToOwner(TexMapRecord* map, int16_t previousProjection, int16_t axisMode, int32_t keyMode);
void TexMap_FitToOwnerDefault(TexMapRecord* map);
void TexMap_FitToOwnerAxis(TexMapRecord* map, int16_t previousProjection);
