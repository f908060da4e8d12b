// Owner-box fits of a map.
#include "animator/textures/TexMapFit.h"

#include "animator/scene/ChannelAutoKey.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/SceneList.h"
#include "animator/textures/TexMapUndo.h"

#include <algorithm>
#include <cmath>

namespace {


// Axis modes 1-7: projected axes (first, second), depth axis, rotation, and the sign of the flat-map offset
// along the depth axis (in half depths).
struct AxisRow {
    int first, second, depth;
    double rotation[3];
    double offsetSign;
};
constexpr AxisRow kAxisRows[8] = {
    {0, 1, 2, {0, 0, 0}, 0},     // 0: resolved by the flat axis
    {0, 1, 2, {0, 0, 0}, 0},     {0, 1, 2, {0, 0, 0}, -1},   {0, 1, 2, {0, 180, 0}, 1},
    {0, 2, 1, {-90, 0, 0}, 1},   {0, 2, 1, {90, 0, 0}, -1},  {2, 1, 0, {0, -90, 0}, -1},
    {2, 1, 0, {0, 90, 0}, 1},
};

// Mode 0 acts like mode 1, 4 or 7 by the owner's flat axis.
int16_t EffectiveMode(int16_t axisMode, int16_t flatAxis) {
    if (axisMode != 0) return axisMode;
    return flatAxis == 2 ? 4 : flatAxis == 3 ? 7 : 1;
}

bool IsFlatOffsetProjection(int16_t projection) { return projection == kProjectionFlat || projection == kProjectionFlat2; }

ChannelRecord* ChannelOf(const TexMapRecord* map, int32_t id) {
    return id ? Chan_Find(Scene_ElementChannels(map->owner), id) : nullptr;
}

void WriteScalar(const TexMapRecord* map, int32_t id, double value, int32_t keyMode) {
    if (ChannelRecord* channel = ChannelOf(map, id)) Elem_SetChannelValue(channel, kValueDouble, &value, keyMode);
}

// A parameter's current value: from its channel when it has one, else the stored value.
double Current(const TexMapRecord* map, int32_t id, double stored) {
    double value = stored;
    if (ChannelRecord* channel = ChannelOf(map, id)) Chan_GetScalarValue(channel, &value);
    return value;
}

double NonZero(int32_t extent) { return extent == 0 ? 1.0 : double(extent); }

}  // namespace

TexMapOwnerBox TexMap_OwnerBox(const NodeHeader* owner) {
    TexMapOwnerBox box{{1, 1, 1}, {0, 0, 0}, 0};
    const int16_t kind = Node_GetKind(owner);
    double first[3], last[3];
    if ((kind == kKindGroup || kind == kKindEffector) && Elem_GetExtentBox(owner, first, last)) {
        for (int i = 0; i < 3; ++i) {
            box.size[i] = std::fabs(last[i] - first[i]);
            box.centre[i] = (first[i] + last[i]) / 2;
        }
        box.flatAxis = box.size[2] == 0 ? 1 : box.size[1] == 0 ? 2 : box.size[0] == 0 ? 3 : 0;
    } else if (kind == kKindMaterial) {
        box.size[0] = box.size[1] = box.size[2] = 200;
    }
    return box;
}

void TexMap_AxisRotation(const NodeHeader* owner, const TexMapRecord* map, int16_t axisMode, double rotationOut[3]) {
    if (!rotationOut) return;
    const TexMapOwnerBox box = TexMap_OwnerBox(owner ? owner : map ? map->owner : nullptr);
    const int16_t mode = EffectiveMode(axisMode, box.flatAxis);
    for (int i = 0; i < 3; ++i) rotationOut[i] = (mode >= 1 && mode <= 7) ? kAxisRows[mode].rotation[i] : 0.0;
}

void TexMap_AxisOffset(const NodeHeader* owner, const TexMapRecord* map, const double size[3], int16_t axisMode,
                       double offsetOut[3]) {
    if (!offsetOut) return;
    offsetOut[0] = offsetOut[1] = offsetOut[2] = 0;
    if (!map || !IsFlatOffsetProjection(map->projection)) return;
    const TexMapOwnerBox box = TexMap_OwnerBox(owner ? owner : map->owner);
    const double* s = size ? size : box.size;
    if (axisMode == 0) {
        // Only a planar reflection map on an owner without a flat side moves back along z.
        if (map->mapClass == kMapClassReflection && map->projection == kProjectionFlat2 && box.flatAxis == 0)
            offsetOut[2] = -s[2] / 2;
        return;
    }
    if (axisMode < 1 || axisMode > 7) return;
    const AxisRow& row = kAxisRows[axisMode];
    offsetOut[row.depth] = row.offsetSign * s[row.depth] / 2;
}

int16_t TexMap_CentreOnOwner(TexMapRecord* map, int16_t) {
    if (!map || !map->owner) return 0;
    const int16_t kind = Node_GetKind(map->owner);
    double first[3], last[3];
    if (kind == kKindGroup && Elem_GetExtentBox(map->owner, first, last))
        for (int i = 0; i < 3; ++i) map->origin[i] = (first[i] + last[i]) / 2;
    return kind;
}

void TexMap_FitToOwner(TexMapRecord* map, int16_t previousProjection, int16_t axisMode, int32_t keyMode) {
    if (!map) return;
    // 1. Undo: the projection (as it was before the caller changed it), crop, placement and the values of
    //    the recorded projection, angles and axis included.
    const int16_t recorded = previousProjection ? previousProjection : map->projection;
    if (previousProjection) {
        const int16_t now = map->projection;
        map->projection = previousProjection;
        TexMap_RecordField(map, kMapFieldProjection);
        map->projection = now;
    } else {
        TexMap_RecordField(map, kMapFieldProjection);
    }
    for (int32_t field : {kMapFieldCropRect, kMapFieldOrigin, kMapFieldOffset, kMapFieldRotationX, kMapFieldRotationY,
                          kMapFieldRotationZ})
        TexMap_RecordField(map, field);
    switch (recorded) {
    case kProjectionFlat:
    case kProjectionCubic:
    case kProjectionFlat2:
        for (int32_t f : {kMapFieldScaleX, kMapFieldScaleY, kMapFieldScaleZ}) TexMap_RecordField(map, f);
        break;
    case kProjectionCylinder:
        for (int32_t f : {kMapFieldCylinderSize, kMapFieldCylinderAngle, kMapFieldCylinderScale, kMapFieldCylinderHeight,
                          kMapFieldCylinderAxis})
            TexMap_RecordField(map, f);
        break;
    case kProjectionSphere:
        for (int32_t f : {kMapFieldSphereSize, kMapFieldSphereLongitude, kMapFieldSphereLatitude, kMapFieldSphereShift})
            TexMap_RecordField(map, f);
        break;
    case kProjectionShader:
        for (int32_t f : {kMapFieldShaderScaleX, kMapFieldShaderScaleY, kMapFieldShaderScaleZ})
            TexMap_RecordField(map, f);
        break;
    default:
        break;
    }

    // 2-5. Box, origin, offset and rotation.
    const TexMapOwnerBox box = TexMap_OwnerBox(map->owner);
    const double cropWidth = NonZero(map->cropRect.right - map->cropRect.left);
    const double cropHeight = NonZero(map->cropRect.bottom - map->cropRect.top);
    for (int i = 0; i < 3; ++i) map->origin[i] = box.centre[i];
    TexMap_AxisOffset(map->owner, map, box.size, axisMode, map->offset);
    if (ChannelRecord* vector = ChannelOf(map, map->offsetChannel)) {
        Elem_SetChannelValue(vector, kValueVector, map->offset, keyMode);
    } else {
        WriteScalar(map, map->offsetChannelX, map->offset[0], keyMode);
        WriteScalar(map, map->offsetChannelY, map->offset[1], keyMode);
        WriteScalar(map, map->offsetChannelZ, map->offset[2], keyMode);
    }
    TexMap_AxisRotation(map->owner, map, axisMode, map->rotation);
    WriteScalar(map, map->rotationChannelX, map->rotation[0], keyMode);
    WriteScalar(map, map->rotationChannelY, map->rotation[1], keyMode);
    WriteScalar(map, map->rotationChannelZ, map->rotation[2], keyMode);

    // 6. The projection's own fit.
    if (map->mapClass != kMapClassTexture && map->mapClass != kMapClassReflection) return;
    if (map->projection == kProjectionCameraRendered) return;
    const int16_t mode = EffectiveMode(axisMode, box.flatAxis);
    const bool knownMode = axisMode >= 0 && axisMode <= 7;
    TexMapProjectionParameters& p = map->parameters;
    if (map->projection == kProjectionCylinder) {
        int32_t* ids = p.cylinder.parameterChannels;
        double values[3] = {Current(map, ids[0], p.cylinder.cylinderSize), Current(map, ids[1], p.cylinder.cylinderAngle),
                            Current(map, ids[2], p.cylinder.cylinderScale)};
        // The axis: y for the modes looking along z or x, z for 4 and 5, x for a box flat in x.
        int axis = 1;
        if (mode == 4 || mode == 5) axis = 2;
        if (axisMode == 0 && box.flatAxis == 3) axis = 0;
        const int a = axis == 0 ? 1 : 0, b = axis == 2 ? 1 : 2;
        p.cylinder.cylinderAxis = int16_t(axis + 1);
        p.cylinder.cylinderHeight = box.size[axis];
        if (!(map->mapFlags & kTexMapUnscaledCylinder)) p.cylinder.cylinderHeight /= cropHeight;
        values[0] = std::sqrt(box.size[a] * box.size[a] + box.size[b] * box.size[b]) / 2;
        values[2] = 1.0;
        if (axisMode == 0) values[1] = 180.0;
        p.cylinder.cylinderSize = values[0];
        p.cylinder.cylinderAngle = values[1];
        p.cylinder.cylinderScale = values[2];
        for (int i = 0; i < 3; ++i) WriteScalar(map, ids[i], values[i], keyMode);
        return;
    }
    if (map->projection == kProjectionSphere) {
        int32_t* ids = p.sphere.parameterChannels;
        double values[4] = {Current(map, ids[0], p.sphere.sphereSize), Current(map, ids[1], p.sphere.sphereLongitude),
                            Current(map, ids[2], p.sphere.sphereLatitude), Current(map, ids[3], p.sphere.sphereShift)};
        const int16_t kind = Node_GetKind(map->owner);
        values[0] = (kind == kKindGroup || kind == kKindEffector)
                        ? std::sqrt(box.size[0] * box.size[0] + box.size[1] * box.size[1] + box.size[2] * box.size[2]) / 2
                        : 1.0;
        if (axisMode == 0) {
            values[1] = 360.0;
            values[2] = 180.0;
            values[3] = 0.0;
        }
        p.sphere.sphereSize = values[0];
        p.sphere.sphereLongitude = values[1];
        p.sphere.sphereLatitude = values[2];
        p.sphere.sphereShift = values[3];
        for (int i = 0; i < 4; ++i) WriteScalar(map, ids[i], values[i], keyMode);
        return;
    }
    // Flat fit (and the shader fit, which does not divide by the crop).
    const bool shader = map->projection == kProjectionShader;
    int32_t* ids = shader ? p.shader.parameterChannels : p.flat.parameterChannels;
    double* stored = shader ? &p.shader.scaleX : &p.flat.scaleX;
    double values[3] = {Current(map, ids[0], stored[0]), Current(map, ids[1], stored[1]), Current(map, ids[2], stored[2])};
    if (knownMode) {
        const AxisRow& row = kAxisRows[mode];
        const double a = box.size[row.first], b = box.size[row.second];
        values[0] = shader ? a : a / cropWidth;
        values[1] = shader ? b : b / cropHeight;
        values[2] = std::max(values[0], values[1]);
        for (double& v : values)
            if (v == 0) v = 1.0;
    }
    for (int i = 0; i < 3; ++i) {
        stored[i] = values[i];
        WriteScalar(map, ids[i], values[i], keyMode);
    }
}

void TexMap_FitToOwnerDefault(TexMapRecord* map) { TexMap_FitToOwner(map, 0, 0, 4); }

void TexMap_FitToOwnerAxis(TexMapRecord* map, int16_t previousProjection) {
    TexMap_FitToOwner(map, previousProjection, 0, 4);
}
