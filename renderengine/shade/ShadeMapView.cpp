// The shading sample as the map layers see it: the view's links point at the sample's own fields, so what
// the maps write lands in the sample; the per-sample inputs are copied in before each call.
#include <cstring>

#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/shade/Shade.h"

namespace {

MapShadingView gView;

MapShadingView* ViewOf(ShadeSample* s) {
    MapShadingView& v = gView;
    v.currentMap = static_cast<MapListEntry*>(s->currentMap);
    std::memcpy(v.mapPosition, s->mapPosition, sizeof v.mapPosition);
    v.x = s->x;
    v.y = s->y;
    v.footprintScale = s->footprintScale;
    v.objectMatrix = s->objectMatrix;
    // The object's wrap bits (its second flag word, from bits 0x40 and 0x20 of the control file's object flags).
    v.wrapU = s->object != nullptr && (s->object->mapFlags & 0x4000000u) != 0;
    v.wrapV = s->object != nullptr && (s->object->mapFlags & 0x8000000u) != 0;
    v.auxBuffersInUse = gShadeFrame.auxiliaryOn;
    v.surface = reinterpret_cast<float*>(s->surfaceValues);
    v.normal = s->normal;
    v.leftNormal = s->leftNormal;
    v.upNormal = s->upNormal;
    v.transmission = &s->transmission;
    v.mapResult = s->mapResult;
    v.auxChannels = &s->auxiliary[0].amount;
    v.auxTotal = &s->auxiliaryTotal;
    v.lightMapResults = reinterpret_cast<float (*)[4]>(s->lightMapResults);
    v.reflectedLight = s->reflectedLight;
    return &v;
}

MapLightView LightViewOf(LightRecord* light) {
    return MapLightView{light->projectedMap, light->projectedMapSlot, light->colourAtPoint, light->intensityFactor,
                        &light->lit};
}

}  // namespace

void Map_EvaluateAtSample(ShadeSample* sample, bool leftMiss, bool upMiss, const float* frame) {
    Map_EvaluateAtSample(ViewOf(sample), leftMiss, upMiss, frame);
}

void Map_BumpNeighbourNormal(ShadeSample* sample, float* nx, float* ny, float* nz) {
    Map_BumpNeighbourNormal(ViewOf(sample), nx, ny, nz);
}

void Map_EvaluateReflection(ShadeSample* sample, bool leftMiss, bool upMiss) {
    Map_EvaluateReflection(ViewOf(sample), leftMiss, upMiss);
}

void Map_EvaluateLightMap(ShadeSample* sample, LightRecord* light) {
    const MapLightView view = LightViewOf(light);
    Map_EvaluateLightMap(ViewOf(sample), &view);
}

void Map_ApplyLightMap(ShadeSample* sample, LightRecord* light) {
    MapLightView view = LightViewOf(light);
    Map_ApplyLightMap(ViewOf(sample), &view);
    light->intensityFactor = view.intensityFactor;
}

void Map_SampleProjected(ShadeSample* sample, MapListHeader* map, const float* matrix) {
    sample->currentMap = map;
    auto* entry = reinterpret_cast<MapListEntry*>(map);
    Map_SampleProjected(ViewOf(sample), entry->projection, matrix);
}

bool Map_SampleReflection(ShadeSample* sample, MapListHeader* map) {
    sample->currentMap = map;
    Map_EvaluateReflection(ViewOf(sample), false, false);
    return true;
}

// A procedural shader's map value and colour (value already scaled by the shader's amount) applied to the
// context's sample by the map kind, as an image map's filtered record would be.
void Map_ApplyValueByKind(ShadeContext* context, const float* valueAndColour, int32_t mapKindWord) {
    float record[4] = {valueAndColour[0], valueAndColour[1], valueAndColour[2], valueAndColour[3]};
    Map_ApplyKind(ViewOf(&context->sample), record, uint32_t(mapKindWord));
}

// A projecting light's map at the point its coordinates already hold (a ray hit): the one-point footprint of the
// map's placement, filtered into the sample's entry for the light.
void Shade_EvaluateLightMap(ShadeSample* sample, LightRecord* light) {
    MapListEntry* map = light->projectedMap;
    if (map == nullptr) return;
    map->footprint[0] = map->footprint[1] = map->placementFactor;
    const MapLightView view = LightViewOf(light);
    Map_EvaluateLightMap(ViewOf(sample), &view);
}
