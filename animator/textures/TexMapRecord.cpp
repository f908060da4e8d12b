// The texture-map record: creation, defaults, projection changes, copies and freeing.
#include "animator/textures/TexMapRecord.h"

#include "animator/scene/ElementServices.h"
#include "animator/textures/MapImport.h"
#include "animator/textures/TexMapUndo.h"

#include "util/RecordDefaults.h"

#include <cstring>
#include <new>

namespace {

uint16_t gDefaultWrapH = 0;
uint16_t gDefaultWrapV = 0;

void SetTriple(double* out, double x, double y, double z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

bool IsShaderMap(const TexMapRecord* map) { return map && map->projection == kProjectionShader; }

}  // namespace

// ---- Shader instances ----

ShaderInstance* ShaderInstance_Create(uint32_t word1, uint32_t word2) {
    auto* instance = new ShaderInstance;
    instance->word1 = word1;
    instance->word2 = word2;
    return instance;
}

void ShaderInstance_Free(ShaderInstance** instance) {
    if (!instance) return;
    delete *instance;
    *instance = nullptr;
}

int32_t ShaderInstance_Count(const ShaderInstance* instance) {
    return instance ? static_cast<int32_t>(instance->parameters.size()) : 0;
}

ShaderParameter* ShaderInstance_At(ShaderInstance* instance, int32_t index) {
    if (!instance || index < 0 || index >= ShaderInstance_Count(instance)) return nullptr;
    return &instance->parameters[static_cast<std::size_t>(index)];
}

void ShaderInstance_Reserve(ShaderInstance* instance, int32_t count) {
    if (instance && count > 0) instance->parameters.reserve(static_cast<std::size_t>(count));
}

void ShaderInstance_Append(ShaderInstance* instance, const ShaderParameter& parameter) {
    if (instance) instance->parameters.push_back(parameter);
}

void ShaderInstance_Clear(ShaderInstance* instance) {
    if (instance) std::vector<ShaderParameter>().swap(instance->parameters);
}

ShaderInstance* ShaderInstance_Copy(const ShaderInstance* source) {
    if (!source) return nullptr;
    return new ShaderInstance(*source);
}

// ---- Records ----

TexMapRecord* TexMap_FromNode(NodeHeader* node) {
    if (!node || Node_GetKind(node) != kKindTextureMap) return nullptr;
    return reinterpret_cast<TexMapRecord*>(node);
}

const TexMapRecord* TexMap_FromNode(const NodeHeader* node) {
    if (!node || Node_GetKind(node) != kKindTextureMap) return nullptr;
    return reinterpret_cast<const TexMapRecord*>(node);
}

TexMapRecord* TexMap_New(int16_t mapClass, int16_t projection, int16_t target, int16_t channelMode,
                         const double originPoint[3], NodeHeader* owner) {
    TexMap_RegisterServices();
    auto* map = new TexMapRecord{};
    try {
        Node_Init(&map->header, kKindTextureMap, kCategorySubRecord);
        map->header.word5 = 0;
        Node_SetRecordWord(&map->header, 0);
        map->owner = owner;
        TexMap_InitSettings(map, mapClass, projection, target, channelMode, originPoint);
    } catch (...) {
        TexMap_Free(&map);
        throw;
    }
    return map;
}

void TexMap_InitSettings(TexMapRecord* map, int16_t mapClass, int16_t projection, int16_t target,
                         int16_t channelMode, const double originPoint[3]) {
    if (!map) return;
    map->intpMode = 1;
    map->mapFlags = kTexMapUnscaledCylinder;
    const bool planarReflection = mapClass == kMapClassReflection && projection == kProjectionFlat2;
    map->flags = planarReflection ? kTexMapNewFlagsPlanarReflection : kTexMapNewFlags;
    map->stateFlags = 0;
    map->legacyCode = 0;
    map->projection = projection;
    map->mapClass = mapClass;
    map->channelMode = channelMode;
    map->wrapModeH = gDefaultWrapH;
    map->wrapModeV = gDefaultWrapV;
    if (mapClass == kMapClassReflection && projection == kProjectionCubic) {
        map->imageBounds = FWRect(0, 0, 320, 320);
        map->cropRect = FWRect(0, 0, 320, 320);
    } else {
        map->imageBounds = FWRect();
        map->cropRect = FWRect();
    }
    map->imageFile.Clear();
    map->alphaFile.Clear();
    map->importContext = nullptr;
    map->frameCount = 0;
    Seq_InitSettings(&map->sequence);
    map->cmulMode = 0;
    if (mapClass == kMapClassTexture) Lib_InitTATR(&map->surface);
    else std::memset(&map->surface, 0, sizeof map->surface);
    map->transient[0] = map->transient[1] = 0;
    map->channelFolder = 0;
    map->reorderLink = nullptr;
    map->surfaceFolder = 0;
    for (int32_t& id : map->surfaceChannels) id = 0;
    map->opacity = 1.0;
    map->mmapFactor = 1.0f;
    SetTriple(map->falloff, 0, 0, 0);
    map->mmapCount = 5;
    map->bScale = 1.0;
    map->dScale = 0.0;
    map->cScale = 0.5;
    map->alignAxis = 0;
    map->alignType = 0;
    map->placementFolder = 0;
    map->offsetChannel = map->offsetChannelX = map->offsetChannelY = map->offsetChannelZ = 0;
    map->rotationChannelX = map->rotationChannelY = map->rotationChannelZ = 0;
    if (originPoint) SetTriple(map->origin, originPoint[0], originPoint[1], originPoint[2]);
    else SetTriple(map->origin, 0, 0, 0);
    SetTriple(map->offset, 0, 0, 0);
    SetTriple(map->velocity, 0, 0, 0);
    SetTriple(map->rotation, 0, 0, 0);
    map->parameterFolder = 0;
    TexMap_InitProjectionParameters(map);
    map->target = target;
}

void TexMap_InitProjectionParameters(TexMapRecord* map) {
    if (!map) return;
    TexMapProjectionParameters& p = map->parameters;
    switch (map->projection) {
    case kProjectionCylinder:
        p.cylinder = TexMapCylinderParameters{{0, 0, 0}, 1.0, 360.0, 1.0, 1.0, 0};
        break;
    case kProjectionSphere:
        p.sphere = TexMapSphereParameters{{0, 0, 0, 0}, 1.0, 360.0, 180.0, 0.0};
        break;
    case kProjectionCameraRendered:
        p.camera = TexMapCameraParameters{};
        SetTriple(p.camera.renderVector1, 0, 0, 0);
        SetTriple(p.camera.renderVector2, 0, 0, 0);
        p.camera.RenderValue1() = 100.0;   // written over the vector's third component
        p.camera.renderValue2 = 0.0;
        p.camera.renderValue3 = 2.0;
        p.camera.renderValue4 = 1.0;
        p.camera.renderEnabled = 0;
        p.camera.renderInJob = 1;
        p.camera.renderResolution = 1024;
        p.camera.renderWidth = 1024.0;
        p.camera.renderHeight = 1024.0;
        p.camera.word = 0;
        p.camera.renderDirectory = nullptr;
        break;
    case kProjectionShader:
        p.shader = TexMapShaderParameters{{0, 0, 0}, 1.0, 1.0, 1.0, nullptr};
        break;
    default:
        p.flat = TexMapFlatParameters{{0, 0, 0}, 1.0, 1.0, 1.0};
        break;
    }
}

void TexMap_ChangeProjection(TexMapRecord* map, int16_t newProjection, double size) {
    if (!map) return;
    const int16_t old = map->projection;
    TexMapProjectionParameters& p = map->parameters;
    const bool oldRound = old == kProjectionCylinder || old == kProjectionSphere;
    if (old == kProjectionCylinder && newProjection == kProjectionSphere) {
        const double angle = p.cylinder.cylinderAngle;
        p.sphere.sphereSize = size;
        p.sphere.sphereLongitude = angle;
        p.sphere.sphereLatitude = 180.0;
        p.sphere.sphereShift = 0.0;
    } else if (old == kProjectionSphere && newProjection == kProjectionCylinder) {
        // Size and angle sit at the same places in both blocks, but the sphere has a fourth channel id
        // before them; carry the values over explicitly.
        const double keptSize = p.sphere.sphereSize;
        const double keptAngle = p.sphere.sphereLongitude;
        p.cylinder.cylinderSize = keptSize;
        p.cylinder.cylinderAngle = keptAngle;
        p.cylinder.cylinderScale = 1.0;
        p.cylinder.cylinderHeight = 1.0;
        p.cylinder.cylinderAxis = 0;
    } else if (oldRound && newProjection != kProjectionCylinder && newProjection != kProjectionSphere) {
        p.flat.scaleX = p.flat.scaleY = p.flat.scaleZ = 1.0;
    } else if (!oldRound && newProjection == kProjectionCylinder) {
        p.cylinder.cylinderSize = size;
        p.cylinder.cylinderAngle = 360.0;
        p.cylinder.cylinderScale = 1.0;
        p.cylinder.cylinderHeight = 1.0;
        p.cylinder.cylinderAxis = 0;
    } else if (!oldRound && newProjection == kProjectionSphere) {
        p.sphere.sphereSize = size;
        p.sphere.sphereLongitude = 360.0;
        p.sphere.sphereLatitude = 180.0;
        p.sphere.sphereShift = 0.0;
    }
    map->projection = newProjection;
}

void TexMap_CopySettings(const TexMapRecord* source, TexMapRecord* destination, const double originPoint[3],
                         bool copyChannelIds) {
    if (!source || !destination || source == destination) return;
    const TexMapRecord& s = *source;
    TexMapRecord& d = *destination;
    Node_SetRecordWord(&d.header, Node_GetRecordWord(&s.header));
    d.flags = s.flags;
    d.mapFlags = s.mapFlags;
    d.legacyCode = s.legacyCode;
    // The destination's own shader instance goes when the block is replaced below.
    ShaderInstance* ownInstance = TexMap_GetShaderInstance(&d);
    const bool wasCamera = d.projection == kProjectionCameraRendered;
    FS_Path* ownDirectory = wasCamera ? d.parameters.camera.renderDirectory : nullptr;
    d.projection = s.projection;
    d.mapClass = s.mapClass;
    d.intpMode = s.intpMode;
    d.target = s.target;
    d.channelMode = s.channelMode;
    d.opacity = s.opacity;
    d.mmapFactor = s.mmapFactor;
    d.mmapCount = s.mmapCount;
    std::memcpy(d.falloff, s.falloff, sizeof d.falloff);
    d.bScale = s.bScale;
    d.dScale = s.dScale;
    d.cScale = s.cScale;
    d.imageBounds = s.imageBounds;
    d.cropRect = s.cropRect;
    d.imageFile = s.imageFile;
    d.alphaFile = s.alphaFile;
    d.wrapModeH = s.wrapModeH;
    d.wrapModeV = s.wrapModeV;
    d.frameCount = s.frameCount;
    d.sequence = s.sequence;
    d.cmulMode = s.cmulMode;
    d.surface = s.surface;
    d.alignAxis = s.alignAxis;
    d.alignType = s.alignType;
    if (originPoint) SetTriple(d.origin, originPoint[0], originPoint[1], originPoint[2]);
    else std::memcpy(d.origin, s.origin, sizeof d.origin);
    std::memcpy(d.offset, s.offset, sizeof d.offset);
    std::memcpy(d.velocity, s.velocity, sizeof d.velocity);
    std::memcpy(d.rotation, s.rotation, sizeof d.rotation);

    // The projection block of the source's projection; the destination's channel ids stay unless asked.
    int32_t keptIds[4] = {};   // a camera-rendered block has no ids to keep
    if (!wasCamera) std::memcpy(keptIds, d.parameters.sphere.parameterChannels, sizeof keptIds);
    const TexMapProjectionParameters& sp = s.parameters;
    TexMapProjectionParameters& dp = d.parameters;
    switch (s.projection) {
    case kProjectionCylinder:
        dp.cylinder.cylinderSize = sp.cylinder.cylinderSize;
        dp.cylinder.cylinderAngle = sp.cylinder.cylinderAngle;
        dp.cylinder.cylinderScale = sp.cylinder.cylinderScale;
        dp.cylinder.cylinderHeight = sp.cylinder.cylinderHeight;
        dp.cylinder.cylinderAxis = sp.cylinder.cylinderAxis;
        break;
    case kProjectionSphere:
        dp.sphere.sphereSize = sp.sphere.sphereSize;
        dp.sphere.sphereLongitude = sp.sphere.sphereLongitude;
        dp.sphere.sphereLatitude = sp.sphere.sphereLatitude;
        dp.sphere.sphereShift = sp.sphere.sphereShift;
        break;
    case kProjectionCameraRendered:
        std::memcpy(dp.camera.renderVector1, sp.camera.renderVector1, sizeof dp.camera.renderVector1);
        std::memcpy(dp.camera.renderVector2, sp.camera.renderVector2, sizeof dp.camera.renderVector2);
        dp.camera.renderValue2 = sp.camera.renderValue2;
        dp.camera.renderValue3 = sp.camera.renderValue3;
        dp.camera.renderValue4 = sp.camera.renderValue4;
        dp.camera.renderEnabled = sp.camera.renderEnabled;
        dp.camera.renderInJob = sp.camera.renderInJob;
        dp.camera.renderResolution = sp.camera.renderResolution;
        // The destination's own folder stays with it; a block newly taken over holds none.
        dp.camera.renderDirectory = ownDirectory;
        ownDirectory = nullptr;
        break;
    case kProjectionShader: {
        dp.shader.scaleX = sp.shader.scaleX;
        dp.shader.scaleY = sp.shader.scaleY;
        dp.shader.scaleZ = sp.shader.scaleZ;
        ShaderInstance* copy = ShaderInstance_Copy(sp.shader.shaderInstance);
        if (copy && !copyChannelIds)
            for (ShaderParameter& parameter : copy->parameters) parameter.channelId = 0;
        dp.shader.shaderInstance = copy;
        break;
    }
    default:
        dp.flat.scaleX = sp.flat.scaleX;
        dp.flat.scaleY = sp.flat.scaleY;
        dp.flat.scaleZ = sp.flat.scaleZ;
        break;
    }
    if (s.projection != kProjectionCameraRendered) {
        std::memcpy(d.parameters.sphere.parameterChannels, keptIds, sizeof keptIds);
    }
    ShaderInstance_Free(&ownInstance);
    delete ownDirectory;

    if (copyChannelIds) {
        d.channelFolder = s.channelFolder;
        d.surfaceFolder = s.surfaceFolder;
        std::memcpy(d.surfaceChannels, s.surfaceChannels, sizeof d.surfaceChannels);
        d.placementFolder = s.placementFolder;
        d.offsetChannel = s.offsetChannel;
        d.offsetChannelX = s.offsetChannelX;
        d.offsetChannelY = s.offsetChannelY;
        d.offsetChannelZ = s.offsetChannelZ;
        d.rotationChannelX = s.rotationChannelX;
        d.rotationChannelY = s.rotationChannelY;
        d.rotationChannelZ = s.rotationChannelZ;
        d.parameterFolder = s.parameterFolder;
        if (s.projection != kProjectionCameraRendered) {
            const int count = s.projection == kProjectionSphere ? 4 : 3;
            for (int i = 0; i < count; ++i)
                d.parameters.sphere.parameterChannels[i] = s.parameters.sphere.parameterChannels[i];
        }
    }
}

void TexMap_Free(TexMapRecord** map) {
    if (!map || !*map) return;
    TexMapRecord* m = *map;
    delete m->importContext;
    m->importContext = nullptr;
    if (m->projection == kProjectionShader) ShaderInstance_Free(&m->parameters.shader.shaderInstance);
    else if (m->projection == kProjectionCameraRendered) delete m->parameters.camera.renderDirectory;
    delete m;
    *map = nullptr;
}

ShaderInstance* TexMap_GetShaderInstance(const TexMapRecord* map) {
    return IsShaderMap(map) ? map->parameters.shader.shaderInstance : nullptr;
}

void TexMap_SetShaderInstance(TexMapRecord* map, ShaderInstance* instance) {
    if (IsShaderMap(map)) map->parameters.shader.shaderInstance = instance;
}

void TexMap_SetDefaultWrapModes(uint16_t horizontal, uint16_t vertical) {
    gDefaultWrapH = horizontal;
    gDefaultWrapV = vertical;
}

void TexMap_ConvertWrapModes(TexMapRecord* map) {
    if (!map) return;
    auto bit = [&](int n) { return (map->flags >> n & 1u) != 0; };
    auto mode = [&](int high, int middle, int low) -> uint16_t {
        if (bit(high)) return bit(middle) ? 3 : 2;
        return bit(low) ? 1 : 0;
    };
    map->wrapModeH = mode(15, 10, 4);
    map->wrapModeV = mode(14, 9, 3);
}

// ---- The scene's sub-record table ----

namespace {

NodeHeader* CopyMapForOwner(const NodeHeader* source, NodeHeader* owner) {
    const TexMapRecord* s = TexMap_FromNode(source);
    if (!s) return nullptr;
    TexMapRecord* copy = TexMap_New(s->mapClass, s->projection, s->target, s->channelMode, s->origin, owner);
    TexMap_CopySettings(s, copy, nullptr, true);
    return &copy->header;
}

void FreeMapNode(NodeHeader* node) {
    TexMapRecord* map = TexMap_FromNode(node);
    TexMap_Free(&map);
}

NodeHeader* NewMapForOwner(NodeHeader* owner) {
    return &TexMap_New(kMapClassTexture, kProjectionFlat, 1, 1, nullptr, owner)->header;
}

const TexMapServices kServices{CopyMapForOwner, FreeMapNode, NewMapForOwner};

}  // namespace

void TexMap_RegisterServices() {
    Elem_SetTexMapServices(&kServices);
    TexMap_RegisterUndoFields();
}
