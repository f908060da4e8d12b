// Procedural shader libraries: the job's library list, instances of an object's shader records, the frame's
// initialise and finish calls, the host callbacks, and the shading calls that blend outputs into a sample.
//
// Sections: libraries; instances; host callbacks; shading calls.
#include "renderengine/control/Scal.h"

#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <initializer_list>
#include <type_traits>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/EngineMath.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/raytrace/Rayt.h"
#include "renderengine/control/Rec.h"
#include "renderengine/control/Rplg.h"
#include "renderengine/shade/Shade.h"

ShaderFrameSwitches gShaderSwitches = {0, true, true, true, false, 0};

namespace {

ShaderLibrary* gLibraries = nullptr;
ShadeContext* gCurrentContext = nullptr;
ShaderInstance* gCurrentInstance = nullptr;

constexpr uint32_t kHostWordFalloff = 1u << 24;
constexpr uint32_t kAttributeReducedKeep = 0x400000;

template <typename T>
T Entry(void* module, const char* name) {
    return reinterpret_cast<T>(dlsym(module, name));
}

void ClearLibrary(ShaderLibrary* library) {
    library->module = nullptr;
    library->information = nullptr;
    library->initialize = nullptr;
    library->finish = nullptr;
    library->shade = nullptr;
    library->reinitialize = nullptr;
    library->hostInfo = nullptr;
}

}  // namespace

// --- Libraries ----------------------------------------------------------------------------------------------

int32_t SCAL_LoadLibrary(const char* path, ShaderLibrary* library) {
    ClearLibrary(library);
    char prepared[kEnginePathBytes + 1];
    if (path == nullptr || !RPLG_PrepareLibraryName(path, prepared)) return -1;
    int32_t status = 0;
    void* module = RPLG_OpenLibrary(prepared, LibraryKind::Shader, &status);
    if (module == nullptr) return status == kRplgStatusNotAllowed ? -2 : -1;
    library->module = module;
    bool failed = false;
    auto required = [&](auto& slot, const char* name) {
        if (failed) return;
        slot = Entry<std::remove_reference_t<decltype(slot)>>(module, name);
        failed = slot == nullptr;
    };
    required(library->information, "OVShaderInformation");
    required(library->initialize, "OVShaderInitialize");
    required(library->finish, "OVShaderFinish");
    required(library->shade, "OVShaderShade");
    if (failed) {
        dlclose(module);
        ClearLibrary(library);
        return -1;
    }
    library->reinitialize = Entry<void (*)(void*)>(module, "OVShaderReinitialize");
    library->hostInfo = Entry<void (*)(ShaderHostInfoRecord*)>(module, "OVShaderHostInfo");
    return 0;
}

int32_t SCAL_UnloadLibrary(ShaderLibrary* library) {
    int32_t result = 0;
    if (library->module != nullptr && dlclose(library->module) != 0) result = -1;
    ClearLibrary(library);
    return result;
}

void SCAL_ResetLibraries() { gLibraries = nullptr; }

void SCAL_UnloadLibraries() {
    while (gLibraries != nullptr) {
        ShaderLibrary* library = gLibraries;
        gLibraries = library->next;
        if (SCAL_UnloadLibrary(library) != 0) Err_ReportSystem(kScalCode, kScalUnload, -1, nullptr);
        Arena_FreeLasting(library);
    }
}

int32_t SCAL_LibraryCount() {
    int32_t n = 0;
    for (ShaderLibrary* library = gLibraries; library != nullptr; library = library->next) ++n;
    return n;
}

bool SCAL_AttachLibrary(ShaderInstance* instance) {
    const char* path = ANIO_FullPath(instance->libraryFile);
    char resolved[kEnginePathBytes];
    bool allowed = RPLG_AllowedLibraryPath(path, LibraryKind::Shader, resolved);
    for (ShaderLibrary* library = gLibraries; allowed && library != nullptr; library = library->next) {
        if (std::strcmp(library->path, resolved) == 0) {
            instance->library = library;
            return true;
        }
    }
    auto* library = static_cast<ShaderLibrary*>(Arena_AllocateLasting(sizeof(ShaderLibrary)));
    if (library == nullptr) {
        Err_ReportOutOfMemory(kScalCode, kScalLibraryMemory, sizeof(ShaderLibrary), nullptr);
        return false;
    }
    int32_t result = SCAL_LoadLibrary(path, library);
    if (result != 0) {
        if (result == -2) Err_ReportInternal(kScalCode, kScalNotAllowed, 0, instance->libraryFile);
        else Err_ReportSystem(kScalCode, kScalLoad, result, instance->libraryFile);
        Arena_FreeLasting(library);
        return false;
    }
    std::memcpy(library->path, resolved, sizeof library->path);
    library->next = gLibraries;
    gLibraries = library;
    instance->library = library;
    return true;
}

// --- Instances ----------------------------------------------------------------------------------------------

void SCAL_QueryInformation(ShaderInstance* instance) {
    ShaderCallRecord& call = instance->call;
    int32_t k = call.mapKindWord & 0xFF;
    ShaderInfoRecord info{};
    info.parameterSize = call.parameterSize;
    info.parameterData = reinterpret_cast<uint8_t*>(instance) + sizeof(ShaderInstance);
    instance->library->information(&info);
    uint32_t attributes = info.attributeWord, options = info.optionWord;
    call.interfaceLevel = info.interfaceLevel;
    if ((options & (kShaderOptionColour | kShaderOptionValue)) != 0) attributes |= 0x400000 | 0x8;
    int32_t kind = call.mapKindWord;
    if (k == 0) {
        kind = 0;
    } else if ((options & kShaderOptionCoverageFromColour) != 0) {
        if (k == 1) options &= ~kShaderOptionCoverageFromColour;
        options &= ~kShaderOptionAdditive1;
    }

    // The frame's feature switches: a switch that is off takes away what the shader would change through it.
    const ShaderFrameSwitches& s = gShaderSwitches;
    auto flagSet = [&](int bit) { return (s.renderFlags & (1u << bit)) != 0; };
    auto dropKind = [&](std::initializer_list<int32_t> kinds) {
        for (int32_t listed : kinds)
            if (k == listed) kind = 0;
    };
    if (flagSet(30)) {
        options &= ~(0x4000u | 0x10000u);
        dropKind({1});
    }
    if (flagSet(29)) dropKind({3});
    if (flagSet(28)) {
        attributes &= ~(0x40u | 0x400u | 0x4000000u);
        dropKind({11});
    }
    if (!s.fullRenderFeatures) {
        attributes &= ~(0x8u | 0x100u | 0x200u | 0x2000000u | 0x400000u);
        kind &= ~0x80;
        dropKind({15, 22, 4, 3});
    }
    if (flagSet(27)) {
        options &= ~0x80000u;
        attributes &= ~(0x4u | 0x800u | 0x8000000u);
        dropKind({13});
    }
    if (flagSet(26)) {
        attributes &= ~(0x20u | 0x4000u | 0x40000000u | 0x1000000u);
        dropKind({16, 6});
    }
    if (flagSet(25)) {
        attributes &= ~(0x80u | 0x8000u | 0x80000000u);
        dropKind({17});
    }
    if (!s.textures) {
        options &= ~0x8000u;
        attributes &= ~(0x10u | 0x1000u | 0x10000000u);
        dropKind({14});
    }
    if (!s.rayTracedShaders) options &= ~0x40000u;
    Map_KindAttributeBits(kind, &attributes);
    call.attributeWord = attributes;
    call.optionWord = options;
    call.mapKindWord = kind;
}

void SCAL_CreateInstance(EngineFile* controlFile, ShaderOwner* owner, ShaderRecord* record, const float falloff[3]) {
    auto release = [&] {
        Arena_Free(record->parameterData);
        record->parameterData = nullptr;
    };
    if ((gShaderSwitches.renderFlags & 0x80000000u) != 0 || record->libraryIndex == 0) {
        release();
        return;
    }
    uint64_t size = sizeof(ShaderInstance) + uint64_t(record->parameterSize);
    auto* instance = static_cast<ShaderInstance*>(Arena_Allocate(size));
    if (instance == nullptr) {
        Err_ReportOutOfMemory(kScalCode, kScalInstanceMemory, int64_t(size), nullptr);
        release();
        return;
    }
    std::memset(instance, 0, sizeof(ShaderInstance));
    instance->header = {kMapKindShader, uint32_t(size), nullptr};
    instance->libraryFile = ANIO_OpenTableEntry(controlFile, uint32_t(record->libraryIndex));
    ShaderCallRecord& call = instance->call;
    std::memcpy(call.placement, record->placement, sizeof call.placement);
    const float* p = call.placement;
    call.projective = !(p[3] == 0.0f && p[7] == 0.0f && p[11] == 0.0f && p[15] == 1.0f);
    for (int i = 0; i < 3; ++i) {
        call.falloff[i] = falloff != nullptr ? falloff[i] : 0.0f;
        if (call.falloff[i] > 0.0f) call.hostWord |= kHostWordFalloff;
    }
    call.amount = call.amountCopy = record->amount;
    call.strength = record->strength;
    call.mapKindWord = record->mapKindWord;
    call.parameterSize = record->parameterSize;
    if (record->parameterSize > 0 && record->parameterData != nullptr)
        std::memcpy(reinterpret_cast<uint8_t*>(instance) + sizeof(ShaderInstance), record->parameterData,
                    size_t(record->parameterSize));

    bool ok = instance->libraryFile != nullptr;
    if (ok && !ANIO_Exists(instance->libraryFile)) {
        Err_ReportInternal(kScalCode, kScalFileMissing, 0, instance->libraryFile);
        ok = false;
    }
    ok = ok && SCAL_AttachLibrary(instance);
    if (ok) {
        if (instance->library->hostInfo != nullptr) {
            ShaderHostInfoRecord hostInfo{FourCC("OVAR"), 2};
            instance->library->hostInfo(&hostInfo);
        }
        SCAL_QueryInformation(instance);
        if (gShaderSwitches.singleGroupId != 0) {
            call.attributeWord &= owner->groupId == gShaderSwitches.singleGroupId ? 0x580000u : 0x400000u;
            ok = call.attributeWord != 0;
        }
        if (ok && gShaderSwitches.reducedShading) {
            call.attributeWord &= kAttributeReducedKeep;
            ok = call.attributeWord != 0 || (call.optionWord & kShaderOptionValue) != 0;
        }
    }
    if (ok) {
        MapListHeader** tail = &owner->mapList;
        while (*tail != nullptr) tail = &(*tail)->next;
        *tail = &instance->header;
    } else {
        ANIO_DisposeFile(instance->libraryFile);
        Arena_Free(instance);
    }
    release();
}

float* SCAL_InitializeInstance(const ShaderOwner* owner, ShaderInstance* instance) {
    ShaderCallRecord& call = instance->call;
    double placement[16], product[16];
    for (int i = 0; i < 16; ++i) placement[i] = call.placement[i];
    Mat4_InvertAffine(product, placement);
    if (owner != nullptr && owner->transform != nullptr) Mat4_Multiply(product, owner->transform);
    for (int i = 0; i < 16; ++i) call.combined[i] = float(product[i]);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) call.frame[row * 3 + column] = float(product[row * 4 + column]);
    Mat3f_NormalizeRows(call.frame);
    std::memcpy(call.secondFrame, call.frame, sizeof call.frame);
    for (int i = 0; i < 3; ++i) call.texturePoint[i] = call.neighbour1[i] = call.neighbour2[i] = call.footprint[i] = 0.0f;

    ShaderInitRecord init{};
    init.allocate = SCAL_HostAllocate;
    init.release = SCAL_HostFree;
    init.parameterSize = call.parameterSize;
    init.parameterData = reinterpret_cast<uint8_t*>(instance) + sizeof(ShaderInstance);
    if (owner != nullptr) {
        init.objectData = owner->data;
        init.objectDataLength = owner->dataLength;
        init.objectDataSize = Arena_BlockSize(owner->data);
    }
    init.nextLight = SCAL_NextLight;
    init.placement = call.placement;
    instance->library->initialize(&init);
    call.shaderData = init.shaderData;

    call.queryLight = SCAL_QueryLight;
    call.traceRay = SCAL_TraceRay;
    call.sample = nullptr;
    call.surface = nullptr;
    call.placementPointer = call.placement;
    float* outputs[] = {call.displacement, call.gradient, call.colour, call.additive1, call.mapColour};
    for (float* triple : outputs) triple[0] = triple[1] = triple[2] = 0.0f;
    call.mapValue = 0.0f;
    call.value = 1.0f;
    call.initialised = 1;
    return call.placement;
}

void SCAL_FinishInstance(ShaderInstance* instance) {
    if (instance->call.initialised != 0) {
        ShaderFinishRecord finish{instance->call.shaderData, SCAL_HostAllocate, SCAL_HostFree};
        instance->library->finish(&finish);
        instance->call.initialised = 0;
    }
    ANIO_DisposeFile(instance->libraryFile);
    instance->libraryFile = nullptr;
}

// --- Host callbacks ---------------------------------------------------------------------------------------------

void* SCAL_HostAllocate(int32_t size) { return size > 0 ? Arena_Allocate(uint64_t(size)) : nullptr; }

void SCAL_HostFree(void* block) { Arena_Free(block); }

namespace {
bool LightAccess() { return gCurrentContext != nullptr && gCurrentContext->lightAccess != 0; }
}  // namespace

void SCAL_NextLight(void** cursor, void** light) {
    if (*cursor != nullptr && LightAccess()) {
        *light = *cursor;
        *cursor = Light_Next(static_cast<LightRecord*>(*cursor));
    } else {
        *light = nullptr;
        *cursor = Light_FirstOfFrame();
    }
}

void SCAL_QueryLight(void** cursor, int32_t* lit, int32_t* unshadowed, float* factor, float* dx, float* dy, float* dz,
                     float* r, float* g, float* b) {
    if (*cursor == nullptr) {
        *lit = 1;
        *unshadowed = 0;
        *factor = 1.0f;
        *dx = *dy = *dz = 0.0f;
        const float* ambient = gCurrentContext != nullptr ? gCurrentContext->ambient : nullptr;
        *r = ambient != nullptr ? ambient[0] : 0.0f;
        *g = ambient != nullptr ? ambient[1] : 0.0f;
        *b = ambient != nullptr ? ambient[2] : 0.0f;
        *cursor = LightAccess() ? Light_FirstOfFrame() : nullptr;
        return;
    }
    auto* light = static_cast<LightRecord*>(*cursor);
    if (gCurrentInstance != nullptr && gCurrentInstance->call.interfaceLevel < 2) *factor = -1.0f;
    if (gCurrentContext != nullptr &&
        Light_TestPoint(gCurrentContext, light, gCurrentContext->lightTestFloats, *factor)) {
        // The light's colour already carries its intensity (taken in when the light was read).
        float intensity, colour[3], direction[3];
        Light_TestResults(light, &intensity, colour, factor, direction);
        *dx = direction[0];
        *dy = direction[1];
        *dz = direction[2];
        *r = colour[0];
        *g = colour[1];
        *b = colour[2];
        *lit = 1;
        *unshadowed = (Light_Flags(light) & (1u << 30)) == 0 ? 1 : 0;
    } else {
        *lit = 0;
        *unshadowed = 0;
    }
    *cursor = Light_Next(light);
}

void SCAL_TraceRay(float colour[3], double* distance, const double direction[3], const double origin[3]) {
    if (LightAccess()) {
        RAYT_TraceForShader(gCurrentContext, colour, distance, direction, origin);
        return;
    }
    colour[0] = colour[1] = colour[2] = 0.0f;
    *distance = 0.0;
}

// --- Shading calls --------------------------------------------------------------------------------------------

namespace {

ShadeSample* SampleOf(ShaderInstance* instance) { return static_cast<ShadeSample*>(instance->call.sample); }

// The sample's position taken through the matrix it points to.
void SamplePoint(ShaderInstance* instance, double point[3]) {
    ShadeSample* sample = SampleOf(instance);
    if (sample == nullptr) {
        point[0] = point[1] = point[2] = 0.0;
        return;
    }
    for (int i = 0; i < 3; ++i) point[i] = sample->position[i];
    if (sample->objectMatrix != nullptr) Mat4_TransformPoint(&point[0], &point[1], &point[2], sample->objectMatrix);
}

// Scales amount by the falloff at point; false when the point lies at or beyond a falloff distance.
bool ApplyFalloff(const ShaderInstance* instance, const double point[3], float* amount) {
    const ShaderCallRecord& call = instance->call;
    if ((call.hostWord & kHostWordFalloff) == 0) return true;
    for (int k = 0; k < 3; ++k) {
        float d = call.falloff[k];
        if (d <= 0.0f) continue;
        double r = double(d) - std::fabs(point[k]);
        if (r <= 0.0) return false;
        *amount = float(double(*amount) * r / double(d));
    }
    return *amount > 0.0f;
}

void CallShader(ShaderInstance* instance, ShadeContext* context) {
    ShadeContext* savedContext = gCurrentContext;
    ShaderInstance* savedInstance = gCurrentInstance;
    gCurrentContext = context;
    gCurrentInstance = instance;
    instance->library->shade(&instance->call);
    gCurrentContext = savedContext;
    gCurrentInstance = savedInstance;
}

void Blend(ShaderInstance* instance, ShadeContext* context, uint32_t options, float a) {
    ShaderCallRecord& call = instance->call;
    ShadeSample* sample = SampleOf(instance);
    if (sample != nullptr) {
        if ((options & kShaderOptionValue) != 0) sample->alpha += a * (call.value - sample->alpha);
        if ((options & kShaderOptionColour) != 0)
            for (int i = 0; i < 3; ++i) sample->colour[i] += a * (call.colour[i] - sample->colour[i]);
        for (int i = 0; i < 3; ++i) {
            if ((options & kShaderOptionAdditive2) != 0) sample->reflectedLight[i] += a * call.additive2[i];
            if ((options & kShaderOptionAdditive1) != 0) sample->specularLight[i] += a * call.additive1[i];
            if ((options & kShaderOptionAdditive3) != 0) sample->behindLight[i] += a * call.additive3[i];
        }
        if ((options & kShaderOptionNormal) != 0)
            SCAL_PerturbNormal(instance, &sample->normal[0], &sample->normal[1], &sample->normal[2], a);
    }
    int32_t kind = call.mapKindWord;
    if (kind == 0) return;
    float valueAndColour[4] = {call.mapValue, call.mapColour[0], call.mapColour[1], call.mapColour[2]};
    if ((kind & 0x4000) != 0) valueAndColour[0] = 1.0f - valueAndColour[0];
    if (valueAndColour[0] <= 0.0f) return;
    if ((kind & 0x2000) != 0)
        for (int i = 1; i < 4; ++i) valueAndColour[i] = 1.0f - valueAndColour[i];
    valueAndColour[0] *= a;
    Map_ApplyValueByKind(context, valueAndColour, kind);
}

}  // namespace

void SCAL_ShadeSurface(ShaderInstance* instance, ShadeContext* context) {
    ShaderCallRecord& call = instance->call;
    float a = call.amount;
    double point[3];
    SamplePoint(instance, point);
    if (!ApplyFalloff(instance, point, &a)) return;
    uint32_t saved = call.optionWord;
    call.optionWord &= ~kShaderOptionDisplacement;
    if ((saved & kShaderOptionFootprint) != 0) {
        for (int k = 0; k < 3; ++k) {
            float p = call.texturePoint[k], n1 = call.neighbour1[k], n2 = call.neighbour2[k];
            call.footprint[k] = std::fmax(std::fmax(std::fabs(n1 - p), std::fabs(p - n2)), std::fabs(n1 - n2));
        }
    }
    CallShader(instance, context);
    Blend(instance, context, saved, a);
    call.optionWord = saved;
}

void SCAL_ShadeRayHit(ShaderInstance* instance, ShadeContext* context) {
    ShaderCallRecord& call = instance->call;
    float a = call.amount;
    double point[3];
    SamplePoint(instance, point);
    if (!ApplyFalloff(instance, point, &a)) return;
    uint32_t saved = call.optionWord;
    call.optionWord &= ~(kShaderOptionDisplacement | kShaderOptionFootprint);
    const float* m = call.placement;
    float x = call.texturePoint[0], y = call.texturePoint[1], z = call.texturePoint[2];
    float t[3], w = x * m[3] + y * m[7] + z * m[11] + m[15];
    for (int k = 0; k < 3; ++k) t[k] = x * m[k] + y * m[4 + k] + z * m[8 + k] + m[12 + k];
    for (int k = 0; k < 3; ++k) {
        if (w != 1.0f) t[k] = w == 0.0f ? t[k] * 0.0f : t[k] / w;
        call.texturePoint[k] = call.neighbour1[k] = call.neighbour2[k] = t[k];
        call.footprint[k] = 0.0f;
    }
    if ((saved & kShaderOptionRayFootprint) != 0) Map_ComputePixelFootprint(&context->sample);
    CallShader(instance, context);
    Blend(instance, context, saved, a);
    call.optionWord = saved;
}

void SCAL_ShadeNormal(ShaderInstance* instance, ShadeContext* context, float* nx, float* ny, float* nz) {
    ShaderCallRecord& call = instance->call;
    float a = call.amount;
    double point[3];
    SamplePoint(instance, point);
    if (!ApplyFalloff(instance, point, &a)) return;
    uint32_t savedOptions = call.optionWord, savedAttributes = call.attributeWord;
    call.optionWord = kShaderOptionNormal;
    call.attributeWord = 0;
    CallShader(instance, context);
    SCAL_PerturbNormal(instance, nx, ny, nz, a);
    call.optionWord = savedOptions;
    call.attributeWord = savedAttributes;
}

void SCAL_ShadeDisplacement(ShaderInstance* instance, ShadeContext* context) {
    ShaderCallRecord& call = instance->call;
    float a = call.amount;
    double point[3] = {call.texturePoint[0], call.texturePoint[1], call.texturePoint[2]};
    if (!ApplyFalloff(instance, point, &a)) return;
    uint32_t savedOptions = call.optionWord, savedAttributes = call.attributeWord;
    call.optionWord = kShaderOptionDisplacement;
    call.attributeWord = 0;
    CallShader(instance, context);
    for (float& d : call.displacement) d *= a;
    call.optionWord = savedOptions;
    call.attributeWord = savedAttributes;
}

bool SCAL_TestCoverage(ShaderInstance* instance, ShadeContext* context) {
    ShaderCallRecord& call = instance->call;
    float a = call.amount;
    if (a <= 0.0f) return true;
    uint32_t savedOptions = call.optionWord, savedAttributes = call.attributeWord;
    call.optionWord &= ~(kShaderOptionNormal | kShaderOptionDisplacement | kShaderOptionAdditive1);
    call.attributeWord = 0;
    call.value = 1.0f;
    CallShader(instance, context);
    call.optionWord = savedOptions;
    call.attributeWord = savedAttributes;
    float v;
    if ((savedOptions & kShaderOptionValue) != 0) {
        v = call.value;
    } else if ((savedOptions & kShaderOptionCoverageFromColour) != 0) {
        float m = std::fmax(std::fmax(call.mapColour[0], call.mapColour[1]), call.mapColour[2]);
        v = (m - 1.0f) * call.mapValue + 1.0f;
    } else {
        return true;
    }
    return v * a + (1.0f - a) >= 0.5f;
}

void SCAL_PerturbNormal(ShaderInstance* instance, float* nx, float* ny, float* nz, float amount) {
    const ShaderCallRecord& call = instance->call;
    float d[3] = {0.0f, 0.0f, 0.0f};
    for (int row = 0; row < 3; ++row) {
        float g = call.gradient[row];
        if (g == 0.0f) continue;
        for (int k = 0; k < 3; ++k) d[k] += g * call.frame[row * 3 + k];
    }
    if (d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f) return;
    float scale = amount * call.strength;
    float x = *nx - scale * d[0], y = *ny - scale * d[1], z = *nz - scale * d[2];
    float length = std::sqrt(x * x + y * y + z * z);
    if (length > 0.0f) {
        x /= length;
        y /= length;
        z /= length;
    }
    *nx = x;
    *ny = y;
    *nz = z;
}

// --- The frame's instances -----------------------------------------------------------------------------------------

void SCAL_PrepareInstance(RenderGroup* group, MapListHeader* entry) {
    auto* instance = reinterpret_cast<ShaderInstance*>(entry);
    if (instance->library == nullptr || instance->call.initialised != 0) return;
    // The group's attached block is the one a plug-in gave it through its user words.
    ShaderOwner owner{group->attachments, group->transform, reinterpret_cast<void*>(group->userWord1),
                      int32_t(group->userWord2), 0};
    SCAL_InitializeInstance(&owner, instance);
}

void SCAL_ReleaseInstance(MapListHeader* entry) { SCAL_FinishInstance(reinterpret_cast<ShaderInstance*>(entry)); }
