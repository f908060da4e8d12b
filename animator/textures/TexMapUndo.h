// Undo of single map fields: the field codes, recording a field's current bytes inside the open undo
// step, and putting them back on undo.
#pragma once

#include "animator/textures/TexMapRecord.h"

// Field codes of the undo journal.
enum TexMapField : int32_t {
    kMapFieldOrigin = 10, kMapFieldOffset = 20, kMapFieldRotationX = 30, kMapFieldRotationY = 40,
    kMapFieldRotationZ = 50, kMapFieldFlags = 60, kMapFieldProjection = 70, kMapFieldChannelMode = 80,
    kMapFieldSurface = 100, kMapFieldMmapFactor = 110, kMapFieldFalloff = 120, kMapFieldOpacity = 130,
    kMapFieldMmapCount = 140, kMapFieldBScale = 150, kMapFieldImageBounds = 160, kMapFieldCropRect = 170,
    kMapFieldScaleX = 200, kMapFieldScaleY = 210, kMapFieldScaleZ = 220, kMapFieldCylinderSize = 230,
    kMapFieldCylinderAngle = 240, kMapFieldCylinderScale = 250, kMapFieldSphereSize = 260,
    kMapFieldSphereLongitude = 270, kMapFieldSphereLatitude = 280, kMapFieldSphereShift = 290,
    kMapFieldMapFlags = 300, kMapFieldIntpMode = 310, kMapFieldCmulMode = 320, kMapFieldCylinderHeight = 330,
    kMapFieldSequence = 340, kMapFieldWrapModeH = 360, kMapFieldWrapModeV = 370, kMapFieldShaderScaleX = 380,
    kMapFieldShaderScaleY = 390, kMapFieldShaderScaleZ = 400, kMapFieldAlignAxis = 410, kMapFieldAlignType = 420,
    kMapFieldRenderEnabled = 430, kMapFieldRenderInJob = 440, kMapFieldRenderResolution = 450,
    kMapFieldCylinderAxis = 460,   // the fits change it too, so it has a code of its own
};

// Records the field's current bytes (nothing outside an open step, for a null map or an unknown code;
// the file fields 180 and 190 are not plain bytes and are not recorded here).
void TexMap_RecordField(TexMapRecord* map, int32_t field);
// Registers the map fields with the undo journal (TexMap_New does it too).
void TexMap_RegisterUndoFields();
