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

// 'SETF' to a lens-effect plug-in: the frame, the camera and the light the flare belongs to.
struct PlugSetfRecord {
    PlugCallHeader header;
    int32_t frameNumber;
    int32_t reserved;
    double frameTime;
    double frameDuration;
    int32_t frameRect[6];        // top, left, bottom, right, width, height
    double viewScale;            // unscaled
    double viewScaleTimesPixelRatio;
    double centreX, centreY;     // pixels from the image's top left
    double motionScale;
    double viewMatrix[16];
    double viewRotation[16];
    double blurViewMatrix[16];
    double recordPositions[6];
    double lightX, lightY, lightDistance;          // the light's position projected, and its distance
    double blurLightX, blurLightY, blurLightDistance;
    double direction[3], blurDirection[3];
    uint8_t colour[4];
    int32_t reserved2;
    double intensity;            // the flare's strength this frame, scaled by the visible part of a light with size
    double falloff;
    double radius;
    double screenRadius;
    double coneInner, coneOuter, coneExponent;
    double perspective;          // 1.0 for a perspective camera, else 0.0
    double projectionScale;      // per pixel
    double one;
    double pixelRatio;
    double centreXPerPixel, centreYPerPixel;
    double placement[16];
    double placementRotation[16];
    double blurPlacement[16];
};

// 'GENF' to a lens-effect plug-in: the flare image to draw into (32-bit alpha, red, green, blue values).
struct PlugGenfRecord {
    PlugCallHeader header;
    uint32_t* image;
    int32_t rowBytes;
    int32_t rect[6];             // top, left, bottom, right, width, height
    int16_t depth;               // 32
    int16_t reserved;
    int32_t zero;
};

// Host requests (every record begins with the instance of the header the plug-in was called with).
struct HostCodeRecord {          // 'CHEK' (in: a request code), 'CREA' (out: the creator code)
    void* instance;
    uint32_t code;
};
struct HostSizeRecord {          // 'FREE' (out: the largest block the engine can give)
    void* instance;
    uint64_t bytes;
};
struct HostAllocateRecord {      // 'MMAL', 'PMAL'
    void* instance;
    uint64_t size;
    void* block;                 // in: null to allocate, else the block to resize; out: the block
};
struct HostFreeRecord {          // 'MFRE', 'PFRE'
    void* instance;
    void* block;                 // in: the block; out: null
};
struct HostDataBlocksRecord {    // 'ALOC': resizes the header's two data blocks
    void* instance;
    void* blockA;
    uint32_t sizeA;
    void* blockB;
    uint32_t sizeB;
};
struct HostStatusRecord {        // 'STAT'
    void* instance;
    float progress;              // 0 to 1
    unsigned char noun[256];     // counted strings
    unsigned char activity[256];
    int32_t first, last, current;
    int32_t started;             // 0 on the first call; the host sets it
};
struct HostCameraRecord {        // 'GETC'
    void* instance;
    int32_t perspective;
    int32_t sampleRect[6];       // top, left, bottom, right, width, height
    float grid, projectionScale, pixelRatio, centreX, centreY;
};
struct HostGetGroupRecord {      // 'GETG'
    void* instance;
    uint32_t number;             // 0: the plug-in's own group
    void* group;                 // out
    uint32_t flags;              // out: bits 31 colour, 30 normal, 29 texture, 28 blur position
    uint32_t vertexCount, facetCount;
    double transform[16], normalMatrix[16], blurTransform[16];
};
struct HostNewGroupRecord {      // 'CPYG', 'ADDG'
    void* instance;
    void* source;                // null: the plug-in's group
    uint32_t vertexDataWord;
    void* group;                 // out ('ADDG')
};
struct HostDuplicateRecord {     // 'DUPG'
    void* instance;
    void* source;
    void* group;                 // out
    double transform[16];
    double blurTransform[16];
};
struct HostGroupRecord {         // 'DELG'
    void* instance;
    void* group;
};
struct HostUserWordsRecord {     // 'GETD', 'SETD'
    void* instance;
    void* group;
    uint64_t word1;              // may address a block of the engine's memory
    uint64_t word2;
    uint64_t blockSize;          // out ('GETD'): size of the block word 1 addresses, 0 for none
};
struct HostGetVertexRecord {     // 'GETV'
    void* instance;
    void* group;
    uint32_t number;             // from 1
    uint8_t colour[4];
    double normal[3], position[3], blurPosition[3], texture[3];
};
struct HostAddVertexRecord {     // 'ADDV'
    void* instance;
    double position[3];
    uint8_t colour[4];
    double normal[3];
    double blurPosition[3];
    double texture[3];
    int32_t vertexNumber;        // out: the new vertex's number, from 1
};
struct HostGetFacetRecord {      // 'GETF'
    void* instance;
    void* group;
    uint32_t number;             // from 1
    uint32_t colour;
    int16_t vertexCount;
    int16_t reserved;
    int32_t vertices[4];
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
