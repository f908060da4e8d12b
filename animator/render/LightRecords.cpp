// Light records, dome lights and the groups' light-exclusion masks.
#include "animator/render/LightRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "util/ResourceTables.h"

namespace {

uint32_t CountWord(double value) { return value < 0.0 ? 0u : uint32_t(std::floor(value)); }

void WriteVolume(ctl::CtlStream& out, const LightVolumePart& v) {
    CtlWrite_Col4(out, v.colour1);
    CtlWrite_Col4(out, v.colour2);
    for (float value : v.values) out.PutF32(value);
    if (v.valueSwitch) out.PutF32(v.value);
    if (v.countSwitch) {
        out.PutU32(CountWord(v.count));
        out.PutF32(v.countValue);
    }
    if (!v.hasShape) return;
    out.PutU32(v.shapeKind);
    for (float value : v.shapeValues) out.PutF32(value);
    for (double count : v.shapeCounts) out.PutU32(CountWord(count));
    CtlWrite_Mat4(out, v.shapeMatrix);
}

void WriteShadowMap(CtlRecWriter& w, const LightShadowMapPart& s) {
    CtlWrite_FileRef(w.out, w.table, s.file, kFileRefTemporary);
    w.out.PutF32(s.value4000);
    for (int i = 1; i < 4; ++i) w.out.PutF32(float(s.colour[i]) / 255.0f);
    for (float v : s.values) w.out.PutF32(v);
    const auto h = int16_t(std::floor(s.size4080));
    uint32_t square = uint16_t(h * h);
    if (s.negateSquare) square = uint32_t(-int32_t(square));
    w.out.PutU32(square);
    w.out.PutU32(uint32_t(int32_t(h)));
}

void WriteImage(CtlRecWriter& w, const LightImagePart& i) {
    CtlWrite_FileRef(w.out, w.table, i.file, kFileRefPlain);
    w.out.PutU32(i.imageIndex);
    for (uint16_t v : i.rect) w.out.PutU16(v);
    double width = double(i.rect[3]) - double(i.rect[1]), height = double(i.rect[2]) - double(i.rect[0]);
    if (width == 0.0) width = 1e-4;
    if (height == 0.0) height = 1e-4;
    w.out.PutF32(float(1.0 - (i.offsetX + width / 2.0) / width));
    w.out.PutF32(float(1.0 - (i.offsetY + height / 2.0) / height));
    w.out.PutF32(float(i.coneZoom / (i.scaleX > 0.0 ? i.scaleX : kSmallestZoom)));
    w.out.PutF32(float(i.coneZoom / (i.scaleY > 0.0 ? i.scaleY : kSmallestZoom)));
    w.out.PutF32(i.scale);
    w.out.PutU8(i.firstMode);
    w.out.PutU8(uint8_t(i.modePair >> 16));
    w.out.PutU8(uint8_t(i.modePair));
    w.out.PutU8(i.lastMode);
}

void WriteFlare(CtlRecWriter& w, LightFlarePart& f, int32_t& cache) {
    w.out.PutF32(f.value2250);
    CtlWrite_FileRef(w.out, w.table, f.plugInFile, f.residentPlugIn ? kFileRefPlugInResident : kFileRefPlugIn);
    w.out.PutI32(f.plugInId);
    if (f.hasPlugInChannels) cache = -1;
    // The stored form is the raw block: its offset written negated, no tag before it.
    const int32_t size = int32_t(f.settings.size());
    if (cache > 0) {
        w.out.PutI32(-cache);
    } else if (cache == 0) {
        cache = w.section.AddBytes(size, f.settings.data());
        w.out.PutI32(-cache);
    } else {
        w.out.PutI32(size);
        w.out.PutBytes(f.settings.data(), f.settings.size());
    }
}

}  // namespace

uint32_t CtlRec_LightFlags(const LightFlagInputs& in) {
    uint32_t f = 0;
    auto set = [&](int bit, bool on) {
        if (on) f |= 1u << bit;
    };
    auto option = [](uint32_t word, int bit) { return (word & (1u << bit)) != 0; };
    set(0, in.falloffSwitch && in.falloffChannel != 0.0);
    set(1, in.type == kLightTypeSpot);
    set(2, in.firstVolumeSwitch);
    set(3, in.secondVolumeSwitch);
    set(4, in.castsShadows && in.shadowMethod == 0 && option(in.preRenderFlags, 0));
    set(5, in.type == kLightTypeAimed);
    const bool flare = in.passKind == kPassMain && in.flarePlugIn && in.lensFlaresOption;
    set(6, flare);
    if (flare) {
        set(7, option(in.flareOptions, 0));
        set(13, option(in.flareOptions, 1));
        set(10, option(in.flareOptions, 3));
        set(11, option(in.flareOptions, 4));
        set(12, option(in.flareOptions, 5));
        set(9, !option(in.flareOptions, 2));
        set(15, !option(in.flareOptions, 6));
    }
    set(8, in.hasImage);
    set(16, in.castsShadows && in.shadowMethod == 1);
    set(18, in.castsShadows && in.shadowMethod == 1 && option(in.shadowOptions, 0));
    set(19, in.castsShadows && in.shadowMethod == 1 && option(in.shadowOptions, 1));
    set(20, in.firstVolumeExtra || in.secondVolumeExtra);
    set(22, in.firstValueSwitch);
    set(26, in.firstCountSwitch);
    set(24, in.firstShapeActive);
    set(21, in.secondValueSwitch);
    set(25, in.secondCountSwitch);
    set(23, in.secondShapeActive);
    set(27, in.switchA);
    set(28, in.switchB);
    set(29, !in.switchC);
    set(31, !in.switchE);
    set(30, !in.switchD || in.type == kLightTypeAimed);
    return f;
}

void CtlRec_WriteProjectorLight(CtlRecWriter& w, const ProjectorLightValues& p) {
    ctl::CtlStream& out = w.out;
    out.PutU32(0);
    CtlWrite_Mat4(out, p.cameraTransform);
    CtlWrite_Mat4(out, p.neighbourCameraTransform);
    for (float v : p.position) out.PutF32(v);
    for (float v : p.neighbourPosition) out.PutF32(v);
    out.PutF32(1.0f);
    out.PutU32(2);   // the renderer's point-light kind, written directly
    out.PutU32(kLightShadowMap | kLightImage | kLightProjectorImage | (1u << 30));
    CtlWrite_Color16(out, p.colour);
    out.PutF32(1.0f);
    // Shadow-map part: the map's sequence folder and fixed values.
    CtlWrite_FileRef(out, w.table, p.sequenceFolder, kFileRefTemporary);
    for (float v : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 3.0f, 1.0f, 3.0f}) out.PutF32(v);
    out.PutU32(25);
    out.PutU32(5);
    // Image part of a projector: with the extra projection word and values before the last value.
    CtlWrite_FileRef(out, w.table, p.imageFile, kFileRefPlain);
    out.PutU32(p.sequenceImage);
    for (uint16_t v : p.rect) out.PutU16(v);
    out.PutF32(0.5f);
    out.PutF32(0.5f);
    double zoom = p.cameraZoom;
    if (p.renderedWidth >= p.renderedHeight && p.renderedWidth > 0.0) zoom *= p.renderedHeight / p.renderedWidth;
    double width = double(p.rect[3]) - double(p.rect[1]), height = double(p.rect[2]) - double(p.rect[0]);
    if (width == 0.0) width = 1e-4;
    if (height == 0.0) height = 1e-4;
    out.PutF32(float(zoom));
    out.PutF32(float(zoom * width / height));
    out.PutU32(p.projectionCode);
    out.PutF32(p.projectionValue);
    out.PutF32(0.0f);
    out.PutF32(1.0f);
    uint8_t use = 0;
    const auto mapFlag = [&](int bit) { return (p.mapFlags & (1u << bit)) != 0; };
    if ((p.imageUseMode == 1 || p.imageUseMode == 3) && mapFlag(7)) use |= 1u << 3;
    if ((p.imageUseMode == 2 || p.imageUseMode == 3) && mapFlag(1)) use |= 1u << 2;
    if (mapFlag(11)) use |= 3u;
    out.PutU8(use);
    for (int16_t mode : p.wrapModes) out.PutU8(uint8_t(mode >= 0 && mode <= 3 ? mode : 0));
    out.PutU8(p.lastMode);
}

void CtlRec_LightPlacement(const LightPlacementInputs& in, LightRecordValues& out) {
    double p[3] = {in.position[0], in.position[1], in.position[2]};
    double q[3] = {in.neighbourPosition[0], in.neighbourPosition[1], in.neighbourPosition[2]};
    if (in.type == kLightTypeCamera || in.type == kLightTypeAmbient) {
        const double z = in.type == kLightTypeCamera ? -1.0 : 0.0;
        p[0] = p[1] = q[0] = q[1] = 0.0;
        p[2] = q[2] = z;
    } else {
        M3D_TransformPoint(in.parent, p);
        M3D_TransformPoint(in.neighbourParent, q);
        if (in.steppedForward)
            for (int i = 0; i < 3; ++i) q[i] = 2.0 * p[i] - q[i];
    }
    double a[3] = {in.aim[0], in.aim[1], in.aim[2]};
    if (in.hasTarget) {
        for (int i = 0; i < 3; ++i) a[i] += in.targetCorner[i];
    } else {
        M3D_TransformPoint(in.parent, a);
    }
    // The neighbouring aim point uses the frame's parent matrix and no target.
    double b[3] = {in.neighbourAim[0], in.neighbourAim[1], in.neighbourAim[2]};
    M3D_TransformPoint(in.parent, b);
    if (in.steppedForward) {
        double frameAim[3] = {in.aim[0], in.aim[1], in.aim[2]};
        M3D_TransformPoint(in.parent, frameAim);
        for (int i = 0; i < 3; ++i) b[i] = 2.0 * frameAim[i] - b[i];
    }
    for (int i = 0; i < 3; ++i) {
        out.position[i] = float(p[i]);
        out.neighbourPosition[i] = float(q[i]);
        out.direction[i] = float(p[i] - a[i]);
        out.neighbourDirection[i] = float(q[i] - b[i]);
    }
}

void CtlRec_SpotCone(double coneAngle, double coneEdge, bool relativeEdge, double exponent, float out[3]) {
    out[0] = float(coneAngle * 0.5);
    out[1] = float((relativeEdge ? coneAngle - coneEdge : coneEdge) * 0.5);
    out[2] = float(exponent);
}

int32_t CtlRec_AssignLightSlots(LightBlock& block) {
    int32_t next = 1;
    for (LightSlotLight& l : block.lights) l.slot = l.live ? next++ : 0;
    for (LightSlotProjector& p : block.projectors) p.slot = p.hasSequenceFolder ? next++ : 0;
    for (LightSlotWorld& w : block.worlds) {
        w.firstSlot = 0;
        if (!w.domeLights || w.directions.empty()) continue;
        w.firstSlot = next;
        next += int32_t(w.directions.size());
    }
    return next - 1;
}

int32_t CtlRec_WriteLightBlock(CtlRecWriter& w, LightBlock& block, PassKind kind) {
    const int32_t count = CtlRec_AssignLightSlots(block);
    if (kind == kPassLightView) {
        w.out.PutU32(0);
        return count;
    }
    w.out.PutU32(uint32_t(count));
    for (LightSlotLight& l : block.lights)
        if (l.slot != 0) CtlRec_WriteLight(w, *l.light);
    for (LightSlotProjector& p : block.projectors)
        if (p.slot != 0) CtlRec_WriteProjectorLight(w, *p.projector);
    for (LightSlotWorld& world : block.worlds) {
        if (world.firstSlot == 0) continue;
        for (const std::array<double, 3>& d : world.directions)
            CtlRec_WriteWorldLight(w.out, d.data(), int32_t(world.directions.size()));
    }
    return count;
}

uint32_t CtlRec_LightKind(int16_t type) { return uint32_t(MacRes_GetTableEntry(type, kLightKindTable)); }

void CtlRec_WriteLight(CtlRecWriter& w, LightRecordValues& l) {
    ctl::CtlStream& out = w.out;
    out.PutU32(0);
    CtlWrite_Mat4(out, l.transform);
    CtlWrite_Mat4(out, l.neighbourTransform);
    for (float v : l.position) out.PutF32(v);
    for (float v : l.neighbourPosition) out.PutF32(v);
    out.PutF32(l.value2170);
    out.PutU32(CtlRec_LightKind(l.type));
    out.PutU32(l.flags);
    CtlWrite_Color16(out, l.colour);
    out.PutF32(l.intensity);
    if (l.flags & kLightFalloff) out.PutF32(l.falloff);
    if (l.flags & kLightShadowValue) out.PutF32(l.shadowValue);
    if (l.flags & kLightSoftShadow) {
        out.PutF32(l.softShadowValue);
        out.PutU16(l.softShadowSamples > 1 ? l.softShadowSamples : 2);
        out.PutU16(l.softShadowMode);
    }
    if (l.type == kLightTypeSpot || l.type == kLightTypeInfinite) {
        for (float v : l.direction) out.PutF32(v);
        for (float v : l.neighbourDirection) out.PutF32(v);
    }
    if (l.type == kLightTypeSpot)
        for (float v : l.cone) out.PutF32(v);
    const bool volumeType = l.type == kLightTypeRadial || l.type == kLightTypeSpot || l.type == kLightTypeAimed;
    if (volumeType && (l.flags & kLightFirstVolume)) WriteVolume(out, l.firstVolume);
    if (volumeType && (l.flags & kLightSecondVolume)) WriteVolume(out, l.secondVolume);
    if (l.flags & kLightShadowMap) WriteShadowMap(w, l.shadowMap);
    if (l.flags & kLightImage) WriteImage(w, l.image);
    if (l.type == kLightTypeAimed)
        for (float v : l.direction) out.PutF32(v);
    if (l.flags & kLightFlare) WriteFlare(w, l.flare, l.plugInCache);
}

void CtlRec_WriteWorldLight(ctl::CtlStream& out, const double d[3], int32_t count) {
    out.PutU32(0);
    // The aim matrix from p = -d towards the origin, roll 0, transposed: its rows are the light's axes.
    const double p[3] = {-d[0], -d[1], -d[2]};
    M3D_Matrix aim;
    M3D_MatIdentity(aim);
    double z[3] = {d[0], d[1], d[2]};
    const double zl = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    if (zl > 0.0)
        for (double& v : z) v /= zl;
    double up[3] = {0, 1, 0};
    if (std::fabs(z[1]) > 0.999) up[1] = 0, up[2] = 1;
    double x[3] = {up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2], up[0] * z[1] - up[1] * z[0]};
    const double xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (double& v : x) v /= xl;
    const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    for (int c = 0; c < 3; ++c) {
        aim[0][c] = x[c];
        aim[1][c] = y[c];
        aim[2][c] = z[c];
        aim[3][c] = p[c];
    }
    CtlWrite_Mat4(out, aim);
    CtlWrite_Mat4(out, aim);
    for (int t = 0; t < 2; ++t)
        for (double v : p) out.PutF32(float(v));
    out.PutF32(0.0f);
    out.PutU32(CtlRec_LightKind(kLightTypeInfinite));
    out.PutU32((1u << 16) | (1u << 30));
    const uint8_t white[4] = {255, 255, 255, 255};
    CtlWrite_Color16(out, white);
    out.PutF32(count > 0 ? 1.0f / float(count) : 0.0f);
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 3; ++i) out.PutF32(float(d[i]));
}

void CtlRec_WriteGLEX(ctl::CtlStream& out, const std::vector<int32_t>& excludedSlots, int32_t slotCount) {
    if (slotCount <= 0) return;
    std::vector<uint32_t> mask(std::size_t(CtlRec_ExclusionMaskBytes(slotCount) / 4), 0u);
    bool any = false;
    for (int32_t k : excludedSlots) {
        if (k < 1 || k > slotCount) continue;
        mask[std::size_t((k - 1) / 32)] |= 1u << (31 - (k - 1) % 32);
        any = true;
    }
    if (!any) return;
    CtlWrite_FourCC(out, ctl::FourCC("GLEX"));
    out.PutU32(uint32_t(mask.size() * 4));
    // Native byte order, as the mask lies in memory.
    out.PutBytes(mask.data(), mask.size() * 4);
}

bool CtlRec_LightLinkAdmits(const LightLinkList& list, const NodeHeader* group) {
    if (list.groups.empty()) return true;
    const bool named = std::find(list.groups.begin(), list.groups.end(), group) != list.groups.end();
    return list.include ? named : !named;
}

bool CtlRec_CameraProjectsOnto(const CameraProjection& projection, const NodeHeader* group) {
    switch (projection.mode) {
        case kProjectOntoAll: return true;
        case kProjectOntoTarget:
            return (group != nullptr && projection.target == group) ||
                   std::find(projection.targetGroups.begin(), projection.targetGroups.end(), group) !=
                       projection.targetGroups.end();
        default: return false;
    }
}

void CtlRec_BuildExclusionLists(LightExclusionLists& lists, const LightBlock& block,
                                const std::vector<const NodeHeader*>& groups) {
    CtlRec_FreeExclusionLists(lists);
    std::size_t sources = block.lights.size() + block.projectors.size();
    for (const LightSlotWorld& w : block.worlds)
        if (w.domeLights) sources += w.directions.size();
    lists.mask.assign(sources == 0 ? 1 : (sources + 31) / 32, 0u);
    for (const NodeHeader* group : groups) {
        std::vector<const int32_t*> excluded;
        for (const LightSlotLight& l : block.lights)
            if (!CtlRec_LightLinkAdmits(l.links, group)) excluded.push_back(&l.slot);
        for (const LightSlotProjector& p : block.projectors)
            if (!CtlRec_CameraProjectsOnto(p.projection, group)) excluded.push_back(&p.slot);
        if (!excluded.empty()) lists.excluded[group] = std::move(excluded);
    }
}

void CtlRec_FreeExclusionLists(LightExclusionLists& lists) {
    lists.excluded.clear();
    lists.mask.clear();
}

bool CtlRec_BuildExclusionMask(LightExclusionLists& lists, const NodeHeader* group, std::vector<int32_t>& slots) {
    slots.clear();
    std::fill(lists.mask.begin(), lists.mask.end(), 0u);
    const auto found = lists.excluded.find(group);
    if (found == lists.excluded.end()) return false;
    for (const int32_t* slot : found->second) {
        const int32_t k = *slot;
        // A slot beyond the mask would mean the block grew after the lists were built: it cannot be marked.
        if (k < 1 || std::size_t(k - 1) / 32 >= lists.mask.size()) continue;
        lists.mask[std::size_t(k - 1) / 32] |= 1u << (31 - (k - 1) % 32);
        slots.push_back(k);
    }
    std::sort(slots.begin(), slots.end());
    return !slots.empty();
}
