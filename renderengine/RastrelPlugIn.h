// The binary interface between the render engine and the libraries it loads: engine plug-ins (lens-effect and
// geometry plug-ins) and procedural shader libraries.
//
// Engine plug-ins speak the one plug-in interface of the suite (framework/plugin_api/PlugInABI.h, standard headers
// only, so the engine still links no framework code). A shader library exports OVShaderInformation,
// OVShaderInitialize, OVShaderFinish and OVShaderShade, and optionally OVShaderReinitialize and OVShaderHostInfo,
// each taking one pointer to its record.
#pragma once

#include <cstdint>

#include "framework/plugin_api/PlugInABI.h"

// --- Shader libraries -----------------------------------------------------------------------------------------

using ShaderAllocateFn = void* (*)(int32_t size);
using ShaderFreeFn = void (*)(void* block);
// cursor: the light to report next (null starts with the ambient step); out: the light reported or null.
using ShaderNextLightFn = void (*)(void** cursor, void** light);
using ShaderQueryLightFn = void (*)(void** cursor, int32_t* lit, int32_t* unshadowed, float* factor, float* dx,
                                    float* dy, float* dz, float* r, float* g, float* b);
using ShaderTraceRayFn = void (*)(float colour[3], double* distance, const double direction[3], const double origin[3]);

struct ShaderInfoRecord {        // to OVShaderInformation
    int32_t parameterSize;
    void* parameterData;
    uint32_t attributeWord;      // out
    uint32_t optionWord;         // out
    int32_t interfaceLevel;      // out
};

struct ShaderHostInfoRecord {    // to OVShaderHostInfo
    uint32_t hostCode;           // 'OVAR'
    int32_t hostVersion;         // 2
};

struct ShaderInitRecord {        // to OVShaderInitialize
    void* shaderData;            // out: the shader's own per-instance pointer
    ShaderAllocateFn allocate;
    ShaderFreeFn release;
    int32_t parameterSize;
    void* parameterData;         // the instance's copy
    void* objectData;            // the object's attached data block, or null
    int32_t objectDataLength;    // the length word stored with it
    uint64_t objectDataSize;     // the block's size as the engine's memory records it; 0 for none
    ShaderNextLightFn nextLight;
    float* placement;            // the placement matrix of the call record
};

struct ShaderFinishRecord {      // to OVShaderFinish
    void* shaderData;
    ShaderAllocateFn allocate;
    ShaderFreeFn release;
};

// The record passed to OVShaderShade; the parameter data follows it.
struct ShaderCallRecord {
    void* shaderData;
    ShaderQueryLightFn queryLight;
    void* sample;                // the shading sample of the point (set by the caller)
    void* surface;               // its surface block (set by the caller)
    float* placementPointer;     // -> placement below
    uint32_t attributeWord;
    uint32_t optionWord;
    float displacement[3];       // outputs from here to mapColour, then the two further additive triples
    float gradient[3];
    float value;
    float colour[3];
    float additive1[3];
    float mapValue;
    float mapColour[3];
    ShaderTraceRayFn traceRay;
    float additive2[3];
    float additive3[3];
    float placement[16];         // row-vector convention, translation in elements 12 to 14
    float combined[16];          // inverse placement times the object's matrix
    float frame[9];              // three unit rows
    float strength;
    float amount;
    float texturePoint[3];
    float neighbour1[3];
    float neighbour2[3];
    float footprint[3];
    uint8_t projective;
    uint8_t padding[3];
    float secondFrame[9];
    float falloff[3];
    float amountCopy;
    int32_t mapKindWord;
    uint32_t hostWord;           // bit 24: falloff active
    int32_t parameterSize;
    int32_t interfaceLevel;
    int32_t initialised;
};

// Option word bits the host interprets.
inline constexpr uint32_t kShaderOptionCoverageFromColour = 0x2;
inline constexpr uint32_t kShaderOptionValue = 0x1000;
inline constexpr uint32_t kShaderOptionColour = 0x2000;
inline constexpr uint32_t kShaderOptionDisplacement = 0x4000;
inline constexpr uint32_t kShaderOptionAdditive1 = 0x8000;
inline constexpr uint32_t kShaderOptionNormal = 0x10000;
inline constexpr uint32_t kShaderOptionAdditive2 = 0x80000;
inline constexpr uint32_t kShaderOptionAdditive3 = 0x100000;
inline constexpr uint32_t kShaderOptionRayFootprint = 0x10000000;
inline constexpr uint32_t kShaderOptionFootprint = 0x80000000;
