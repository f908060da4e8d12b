// Map fields in the undo journal: where each code's bytes live in the record.
#include "animator/textures/TexMapUndo.h"

#include "animator/scene/ElementKinds.h"
#include "animator/scene/UndoJournal.h"
#include "animator/scene/UndoSettingsRecords.h"
#include "animator/scene/UndoSnapshots.h"

#include <cstring>

namespace {

struct FieldPlace {
    void* bytes = nullptr;
    int32_t length = 0;
};

// The in-memory bytes of the field (the journal is a private file of this process).
FieldPlace PlaceOf(TexMapRecord* m, int32_t field) {
    TexMapProjectionParameters& p = m->parameters;
    auto place = [](auto& value) { return FieldPlace{&value, int32_t(sizeof value)}; };
    switch (field) {
    case kMapFieldOrigin: return place(m->origin);
    case kMapFieldOffset: return place(m->offset);
    case kMapFieldRotationX: return place(m->rotation[0]);
    case kMapFieldRotationY: return place(m->rotation[1]);
    case kMapFieldRotationZ: return place(m->rotation[2]);
    case kMapFieldFlags: return place(m->flags);
    case kMapFieldProjection: return place(m->projection);
    case kMapFieldChannelMode: return place(m->channelMode);
    case kMapFieldSurface: return place(m->surface);
    case kMapFieldMmapFactor: return place(m->mmapFactor);
    case kMapFieldFalloff: return place(m->falloff);
    case kMapFieldOpacity: return place(m->opacity);
    case kMapFieldMmapCount: return place(m->mmapCount);
    case kMapFieldBScale: return place(m->bScale);
    case kMapFieldImageBounds: return place(m->imageBounds);
    case kMapFieldCropRect: return place(m->cropRect);
    case kMapFieldScaleX: return place(p.flat.scaleX);
    case kMapFieldScaleY: return place(p.flat.scaleY);
    case kMapFieldScaleZ: return place(p.flat.scaleZ);
    case kMapFieldCylinderSize: return place(p.cylinder.cylinderSize);
    case kMapFieldCylinderAngle: return place(p.cylinder.cylinderAngle);
    case kMapFieldCylinderScale: return place(p.cylinder.cylinderScale);
    case kMapFieldCylinderHeight: return place(p.cylinder.cylinderHeight);
    case kMapFieldCylinderAxis: return place(p.cylinder.cylinderAxis);
    case kMapFieldSphereSize: return place(p.sphere.sphereSize);
    case kMapFieldSphereLongitude: return place(p.sphere.sphereLongitude);
    case kMapFieldSphereLatitude: return place(p.sphere.sphereLatitude);
    case kMapFieldSphereShift: return place(p.sphere.sphereShift);
    case kMapFieldMapFlags: return place(m->mapFlags);
    case kMapFieldIntpMode: return place(m->intpMode);
    case kMapFieldCmulMode: return place(m->cmulMode);
    case kMapFieldSequence: return place(m->sequence);
    case kMapFieldWrapModeH: return place(m->wrapModeH);
    case kMapFieldWrapModeV: return place(m->wrapModeV);
    case kMapFieldShaderScaleX: return place(p.shader.scaleX);
    case kMapFieldShaderScaleY: return place(p.shader.scaleY);
    case kMapFieldShaderScaleZ: return place(p.shader.scaleZ);
    case kMapFieldAlignAxis: return place(m->alignAxis);
    case kMapFieldAlignType: return place(m->alignType);
    case kMapFieldRenderResolution: return place(p.camera.renderResolution);
    default: return {};
    }
}

NodeHeader* OwnerOf(const NodeHeader* node) {
    const TexMapRecord* map = TexMap_FromNode(node);
    return map ? map->owner : nullptr;
}

void Apply(NodeHeader* node, int32_t field, int32_t length, const uint8_t* bytes) {
    TexMapRecord* map = TexMap_FromNode(node);
    if (!map) return;
    if (field == kMapFieldRenderEnabled || field == kMapFieldRenderInJob) {
        int32_t value = 0;
        if (length != 4) return;
        std::memcpy(&value, bytes, 4);
        (field == kMapFieldRenderEnabled ? map->parameters.camera.renderEnabled : map->parameters.camera.renderInJob) =
            value ? 1 : 0;
        return;
    }
    const FieldPlace place = PlaceOf(map, field);
    if (place.bytes && place.length == length) std::memcpy(place.bytes, bytes, std::size_t(length));
}

const UndoMapFields kFields{OwnerOf, Apply};

// Every plain field, in a fixed order. Projection parameters share their storage, so each is written as the
// record holds it and read back in the same order.
constexpr int32_t kSnapshotFields[] = {
    kMapFieldOrigin, kMapFieldOffset, kMapFieldRotationX, kMapFieldRotationY, kMapFieldRotationZ, kMapFieldFlags,
    kMapFieldProjection, kMapFieldChannelMode, kMapFieldSurface, kMapFieldMmapFactor, kMapFieldFalloff,
    kMapFieldOpacity, kMapFieldMmapCount, kMapFieldBScale, kMapFieldImageBounds, kMapFieldCropRect,
    kMapFieldScaleX, kMapFieldScaleY, kMapFieldScaleZ, kMapFieldCylinderSize, kMapFieldCylinderAngle,
    kMapFieldCylinderScale, kMapFieldCylinderHeight, kMapFieldCylinderAxis, kMapFieldSphereSize,
    kMapFieldSphereLongitude, kMapFieldSphereLatitude, kMapFieldSphereShift, kMapFieldMapFlags, kMapFieldIntpMode,
    kMapFieldCmulMode, kMapFieldSequence, kMapFieldWrapModeH, kMapFieldWrapModeV, kMapFieldShaderScaleX,
    kMapFieldShaderScaleY, kMapFieldShaderScaleZ, kMapFieldAlignAxis, kMapFieldAlignType, kMapFieldRenderResolution,
};

// A map's part of a whole-element snapshot: class, target, the plain fields and the two render switches, so
// undoing an owner's deletion brings its maps back as they were (file names, shader instances and import
// contexts are not plain bytes and are not in it).
void SnapshotFields(UndoStream& s, NodeHeader* node, int16_t mode) {
    TexMapRecord* map = TexMap_FromNode(node);
    if (!map) return;
    Xfer_Int16(s, &map->mapClass, mode);
    Xfer_Int16(s, &map->target, mode);
    for (int32_t field : kSnapshotFields) {
        const FieldPlace place = PlaceOf(map, field);
        Xfer_Bytes(s, place.bytes, std::size_t(place.length), mode);
    }
    Xfer_Bytes(s, &map->parameters.camera.renderEnabled, 1, mode);
    Xfer_Bytes(s, &map->parameters.camera.renderInJob, 1, mode);
}

}  // namespace

void TexMap_RegisterUndoFields() {
    Undo_SetMapFields(&kFields);
    Undo_RegisterKindFields(kKindTextureMap, SnapshotFields);
}

void TexMap_RecordField(TexMapRecord* map, int32_t field) {
    if (!map) return;
    TexMap_RegisterUndoFields();
    if (field == kMapFieldRenderEnabled || field == kMapFieldRenderInJob) {
        const uint8_t flag =
            field == kMapFieldRenderEnabled ? map->parameters.camera.renderEnabled : map->parameters.camera.renderInJob;
        const int32_t value = flag ? 1 : 0;
        Undo_RecordElementField(&map->header, field, 4, &value);
        return;
    }
    const FieldPlace place = PlaceOf(map, field);
    if (place.bytes) Undo_RecordElementField(&map->header, field, place.length, place.bytes);
}
