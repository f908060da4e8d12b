// The binary interface between the render engine and the libraries it loads: engine plug-ins (lens-effect and
// geometry plug-ins) and procedural shader libraries.
//
// Records keep their field order and the widths of their number fields; addresses are native, so the records'
// byte sizes are whatever this layout gives on the machine. Numbers are in the machine's native order.
// A plug-in exports its entry as "main", "Main" or "MAIN" (the engine tries them in that order); a shader
// library exports OVShaderInformation, OVShaderInitialize, OVShaderFinish and OVShaderShade, and optionally
// OVShaderReinitialize and OVShaderHostInfo, each taking one pointer to its record.
#pragma once

#include <cstdint>

// --- Engine plug-ins ------------------------------------------------------------------------------------------

// The host's callback: request code, record size in bytes, record. Answers 0 done, 1 not done, 2 unknown
// request, 3 record too small or wrong, 4 job aborted.
using PlugHostCallback = int32_t (*)(uint32_t request, uint32_t size, void* record);
// A plug-in's entry: selector, record size in bytes, record; answers 0 or an error code.
using PlugEntryPoint = int32_t (*)(uint32_t selector, uint32_t size, void* record);

struct PlugCallHeader {
    void* dataA;                 // the plug-in's saved parameter block
    uint32_t sizeA;              // raised to a multiple of 8
    void* dataB;
    uint32_t sizeB;
    PlugHostCallback callback;
    void* instance;              // passed back as the first field of every host request record
};

// 'DESC': the plug-in's text for an error code it answered earlier.
struct PlugDescRecord {
    PlugCallHeader header;
    int32_t code;
    unsigned char text[256];     // counted string, empty on entry
};

// 'INIT' and 'FINI' send the header alone.
struct PlugHeaderRecord {
    PlugCallHeader header;
};

// 'SETM' to a geometry plug-in: the frame's transforms and the plug-in group's (4 x 4, row by row).
struct PlugSetmRecord {
    PlugCallHeader header;
    int32_t frameNumber;
    int32_t reserved;
    double frameTime;
    double frameDuration;
    double viewMatrix[16];
    double viewRotation[16];     // upper-left 3 x 3 of the view matrix, no translation, last element 1
    double blurViewMatrix[16];
    double transform[16];
    double normalMatrix[16];     // transpose of the upper-left 3 x 3 of the inverse transform
    double blurTransform[16];
};

// 'GENM' to a geometry plug-in.
struct PlugGenmRecord {
    PlugCallHeader header;
    uint32_t childrenDone;
    uint32_t flags;              // 0xF0000000
};

// Host requests of a geometry plug-in that build geometry (records begin with the header's instance).
struct HostAddVertexRecord {     // 'ADDV'
    void* instance;
    double position[3];
    uint8_t colour[4];
    double normal[3];
    double blurPosition[3];
    double texture[3];
    int32_t vertexNumber;        // out: the new vertex's number, from 1
};

struct HostAddFacetRecord {      // 'ADDF'
    void* instance;
    uint8_t colour[4];
    int16_t vertexCount;         // 1 to 4
    int16_t reserved;
    int32_t vertices[4];         // numbers from 1; 0 ends the list early; for 1 or 2 corners [2], [3] hold widths
};

struct HostGroupRecordRequest {  // 'GINF', 'GBLR', 'GATR', 'TATR', 'BATR', 'TMAP', 'BMAP', 'RMAP'
    void* instance;
    void* group;
    void* record;                // out
};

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
