// Procedural shader libraries: one load per library file and job, one instance per shader record of an object,
// initialised and finished around each frame, and the shading calls that blend a shader's outputs into a sample.
#pragma once

#include <cstdint>

#include "renderengine/RastrelPlugIn.h"
#include "renderengine/services/EngineCommon.h"

struct EngineFile;
struct ShaderRecord;
struct ShadeContext;

inline constexpr uint32_t kScalCode = FourCC("SCAL");

enum ScalError : int32_t {
    kScalLibraryMemory = 1, kScalLoad = 2, kScalInstanceMemory = 3, kScalFileMissing = 4, kScalUnload = 5,
    kScalNotAllowed = 6,    // the library file lies outside the allowed shader folder
};

// Kinds of the entries in an object's map list.
inline constexpr int32_t kMapKindTexture = 0, kMapKindReflection = 1, kMapKindShader = 4;

// The header every entry of an object's map list opens with.
struct MapListHeader {
    int32_t kind;
    uint32_t size;          // bytes of the whole entry
    MapListHeader* next;
};

struct ShaderLibrary {
    void* module;
    void (*information)(ShaderInfoRecord*);
    void (*initialize)(ShaderInitRecord*);
    void (*finish)(ShaderFinishRecord*);
    void (*shade)(ShaderCallRecord*);
    void (*reinitialize)(void*);           // may be null; never called
    void (*hostInfo)(ShaderHostInfoRecord*);  // may be null
    // The library's resolved path. The record lives in long-lived memory because the list outlasts the
    // job memory that every frame command gives back at its end.
    char path[kEnginePathBytes];
    ShaderLibrary* next;
};

struct ShaderInstance {
    MapListHeader header;                  // kind 4
    EngineFile* libraryFile;               // owned until the instance is finished
    ShaderLibrary* library;
    ShaderCallRecord call;
    // the parameter data follows (call.parameterSize bytes)
};

// What a shader instance needs of the object it belongs to.
struct ShaderOwner {
    MapListHeader* mapList;                // head of the object's map list
    const double* transform;               // the object's 4 x 4 matrix
    void* data;                            // the object's attached data block, or null
    int32_t dataLength;
    uint32_t groupId;
};

// The frame switches the shader host follows (kept by the frame set-up).
struct ShaderFrameSwitches {
    uint32_t renderFlags;                  // the frame's first option word: bit 31 set switches shaders off
    bool fullRenderFeatures;               // the full-render switch of the second flag word (0x20)
    bool textures;
    bool rayTracedShaders;
    bool reducedShading;
    uint32_t singleGroupId;                // nonzero while a group-pass command renders one group
};
extern ShaderFrameSwitches gShaderSwitches;

// Library list of the job.
int32_t SCAL_LoadLibrary(const char* path, ShaderLibrary* library);   // 0, or -1 (-2: outside the allowed folder)
int32_t SCAL_UnloadLibrary(ShaderLibrary* library);
void SCAL_ResetLibraries();
void SCAL_UnloadLibraries();
bool SCAL_AttachLibrary(ShaderInstance* instance);
int32_t SCAL_LibraryCount();
// The frame's names for the same: the list forgotten at the scene reset, unloaded at the end of the frame.
inline void SCAL_ClearInstanceList() { SCAL_ResetLibraries(); }
inline void SCAL_UnloadAll() { SCAL_UnloadLibraries(); }

// Instances. controlFile: the file whose table names the library (the job's control file).
void SCAL_CreateInstance(EngineFile* controlFile, ShaderOwner* owner, ShaderRecord* record, const float falloff[3]);
void SCAL_QueryInformation(ShaderInstance* instance);
float* SCAL_InitializeInstance(const ShaderOwner* owner, ShaderInstance* instance);
void SCAL_FinishInstance(ShaderInstance* instance);

// Host callbacks offered to shaders.
void* SCAL_HostAllocate(int32_t size);
void SCAL_HostFree(void* block);
void SCAL_NextLight(void** cursor, void** light);
void SCAL_QueryLight(void** cursor, int32_t* lit, int32_t* unshadowed, float* factor, float* dx, float* dy, float* dz,
                     float* r, float* g, float* b);
void SCAL_TraceRay(float colour[3], double* distance, const double direction[3], const double origin[3]);

// Shading calls (the caller sets the instance's sample and surface slots and its texture and neighbour points).
void SCAL_ShadeSurface(ShaderInstance* instance, ShadeContext* context);
void SCAL_ShadeRayHit(ShaderInstance* instance, ShadeContext* context);
void SCAL_ShadeNormal(ShaderInstance* instance, ShadeContext* context, float* nx, float* ny, float* nz);
void SCAL_ShadeDisplacement(ShaderInstance* instance, ShadeContext* context);
bool SCAL_TestCoverage(ShaderInstance* instance, ShadeContext* context);
void SCAL_PerturbNormal(ShaderInstance* instance, float* nx, float* ny, float* nz, float amount);
