// The texture-map record: one map on its owner's list, its shader parameter values, and the operations
// that make, initialise, copy and free it.
//
// Sections: shader parameters; the projection parameter block; the record; operations.
#pragma once

#include "animator/scene/ElementKinds.h"
#include "animator/scene/NodeHeader.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/util/FWRect.h"
#include "util/SurfaceAttributes.h"
#include "util/RepeatMapping.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MapImport;
struct ChannelRecord;

inline constexpr int32_t kTexMapRootFolderId = 1000000;   // the owner's shared texture folder channel

// Map classes.
enum TexMapClass : int16_t { kMapClassTexture = 1, kMapClassReflection = 2, kMapClassThird = 3 };

// Projection kinds that have a block of their own; every other value uses the flat block.
enum TexMapProjection : int16_t {
    kProjectionFlat = 1,
    kProjectionCylinder = 2,
    kProjectionSphere = 3,
    kProjectionCubic = 4,          // environment for reflection maps
    kProjectionFlat2 = 5,          // planar for reflection maps
    kProjectionCameraRendered = 6,
    kProjectionShader = 1000,
};

// ---- Shader parameters ----

constexpr uint32_t TexMapFourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

inline constexpr uint32_t kShaderParameterAnimatable = 1u << 30;

// A 32-bit parameter word: a float for 'REAL' and 'UREL', an integer for 'SINT', 'UINT' and 'POPU', the
// bytes alpha, red, green, blue for colours; for 'BOOL' byte 0 the stored and byte 1 the working state.
union ShaderWord {
    float real;
    int32_t integer;
    uint8_t bytes[4];
};

// One parameter value of a shader map: 64 bytes, no pointers.
struct ShaderParameter {
    int32_t channelId;    // 0 = not animated
    uint32_t type;        // 'REAL', 'UREL', 'SINT', 'UINT', 'POPU', 'BOOL', 'CRGB', 'ARGB'
    uint32_t flags;       // bit 30 animatable, bit 31 no range check in the dialog
    uint8_t name[32];     // counted: length byte and up to 31 characters
    ShaderWord value;     // stored
    ShaderWord working;   // shown while the parameter dialog edits it
    ShaderWord defaultValue, minimum, maximum;   // numeric types; zero otherwise
};
static_assert(sizeof(ShaderParameter) == 64);

// The parameter values of one shader map, owned by the map. The two words are the shader's id code and
// id number; with the count and each type they tell whether the instance still fits the library.
struct ShaderInstance {
    uint32_t word1 = 0;   // id code; '????' for an unknown shader
    uint32_t word2 = 0;   // id number
    uint32_t word3 = 0;
    std::vector<ShaderParameter> parameters;
};

ShaderInstance* ShaderInstance_Create(uint32_t word1, uint32_t word2);
void ShaderInstance_Free(ShaderInstance** instance);          // nothing for null; clears the pointer
int32_t ShaderInstance_Count(const ShaderInstance* instance);  // 0 for null
ShaderParameter* ShaderInstance_At(ShaderInstance* instance, int32_t index);   // null out of range
void ShaderInstance_Reserve(ShaderInstance* instance, int32_t count);
void ShaderInstance_Append(ShaderInstance* instance, const ShaderParameter& parameter);
void ShaderInstance_Clear(ShaderInstance* instance);
ShaderInstance* ShaderInstance_Copy(const ShaderInstance* source);             // deep; null for null

// ---- Projection parameter block ----
// One block whose layout depends on the projection; every view starts at the same address.

struct TexMapFlatParameters {        // 1, 4, 5 and every other kind
    int32_t parameterChannels[3];
    double scaleX, scaleY, scaleZ;
};
struct TexMapCylinderParameters {    // 2
    int32_t parameterChannels[3];
    double cylinderSize;             // radius, not negative
    double cylinderAngle;            // swept angle, degrees
    double cylinderScale;
    double cylinderHeight;
    int16_t cylinderAxis;            // 0, or 1 x, 2 y, 3 z
};
struct TexMapSphereParameters {      // 3
    int32_t parameterChannels[4];
    double sphereSize;               // radius, not negative
    double sphereLongitude;          // degrees
    double sphereLatitude;           // degrees
    double sphereShift;
};
struct TexMapCameraParameters {      // 6
    double renderVector1[3];
    double renderVector2[3];         // renderValue1 is its third component (the two share the place)
    double renderValue2, renderValue3, renderValue4;
    uint8_t renderEnabled;
    uint8_t renderInJob;
    int32_t renderResolution;
    double renderWidth, renderHeight;
    int32_t word;
    FS_Path* renderDirectory;        // made by the render hand-off; owned by the map
    double& RenderValue1() { return renderVector2[2]; }
    double RenderValue1() const { return renderVector2[2]; }
};
struct TexMapShaderParameters {      // 1000
    int32_t parameterChannels[3];
    double scaleX, scaleY, scaleZ;
    ShaderInstance* shaderInstance;  // owned
};

union TexMapProjectionParameters {
    TexMapFlatParameters flat;
    TexMapCylinderParameters cylinder;
    TexMapSphereParameters sphere;
    TexMapCameraParameters camera;
    TexMapShaderParameters shader;
};

// ---- The record ----

struct TexMapRecord {
    NodeHeader header;               // kind 12, category 0; its record word is copied with the settings
    NodeHeader* owner;
    uint32_t flags;                  // see the kTexMapFlag constants
    uint32_t mapFlags;
    uint32_t stateFlags;             // transient: bit 0 render hand-off, bit 2 marked for extraction
    uint16_t legacyCode;             // map code of old project files: low byte kind, high byte sub-code
    int16_t projection;
    int16_t mapClass;
    uint16_t intpMode;
    int16_t target;                  // surface attribute driven, 1-16
    int16_t channelMode;             // 1, 2 or 3
    FWRect imageBounds;
    FWRect cropRect;
    FS_Path imageFile;               // the image, or the shader library of a shader map
    FS_Path alphaFile;
    MapImport* importContext;        // owned; held while an import resolves the map's files
    uint16_t wrapModeH;
    uint16_t wrapModeV;
    int32_t frameCount;
    SequenceSettings sequence;
    int32_t cmulMode;
    SurfaceAttributes surface;
    uint32_t transient[2];
    int32_t channelFolder;
    ChannelRecord* reorderLink;      // scratch: the detached folder while folders are put in list order
    int32_t surfaceFolder;
    int32_t surfaceChannels[7];      // opacity, mmapFactor, falloff x, y, z, bScale, dScale
    double opacity;
    float mmapFactor;
    double falloff[3];               // reciprocal fall-off distances; 0 = none
    int32_t mmapCount;
    double bScale;
    double dScale;
    double cScale;                   // at most 1.0
    int32_t alignAxis;               // axis mode 0-7 of the last fit
    int32_t alignType;
    int32_t placementFolder;
    int32_t offsetChannel;           // 3-vector channel; the per-axis ids are used when it is 0
    int32_t offsetChannelX, offsetChannelY, offsetChannelZ;
    int32_t rotationChannelX, rotationChannelY, rotationChannelZ;
    double origin[3];
    double offset[3];
    double velocity[3];
    double rotation[3];              // degrees about x, y, z
    int32_t parameterFolder;
    TexMapProjectionParameters parameters;
};

// flags bits.
inline constexpr uint32_t kTexMapFlagOff = 1u << 0;
inline constexpr uint32_t kTexMapFlagCurrentFormat = 1u << 2;
inline constexpr uint32_t kTexMapNewFlags = 0xFE64;
inline constexpr uint32_t kTexMapNewFlagsPlanarReflection = 0xE604;
// mapFlags bits.
inline constexpr uint32_t kTexMapKeep = 1u << 7;
inline constexpr uint32_t kTexMapUnscaledCylinder = 1u << 31;
// stateFlags bits.
inline constexpr uint32_t kTexMapMarkedForExtraction = 1u << 2;

// The record behind a list node; null for null or a node of another kind.
TexMapRecord* TexMap_FromNode(NodeHeader* node);
const TexMapRecord* TexMap_FromNode(const NodeHeader* node);
inline NodeHeader* TexMap_Node(TexMapRecord* map) { return map ? &map->header : nullptr; }

// ---- Operations ----

// A new map for the owner, its settings at the defaults; origin from originPoint (null: zero). A failure
// during set-up frees the half-made record and passes the failure on.
TexMapRecord* TexMap_New(int16_t mapClass, int16_t projection, int16_t target, int16_t channelMode,
                         const double originPoint[3], NodeHeader* owner);
void TexMap_InitSettings(TexMapRecord* map, int16_t mapClass, int16_t projection, int16_t target,
                         int16_t channelMode, const double originPoint[3]);
void TexMap_InitProjectionParameters(TexMapRecord* map);
// Changes the projection and carries size and angle over between the cylinder and the sphere.
void TexMap_ChangeProjection(TexMapRecord* map, int16_t newProjection, double size);
// Nothing when either map is null. originPoint null keeps the source's origin. Without copyChannelIds
// the destination keeps its own ids and the copied shader parameters lose theirs.
void TexMap_CopySettings(const TexMapRecord* source, TexMapRecord* destination, const double originPoint[3],
                         bool copyChannelIds);
// Frees the map with its import context, shader instance and render folder; clears the pointer.
void TexMap_Free(TexMapRecord** map);
ShaderInstance* TexMap_GetShaderInstance(const TexMapRecord* map);   // null unless a shader map
void TexMap_SetShaderInstance(TexMapRecord* map, ShaderInstance* instance);   // shader maps only

// The wrap modes a new map starts with, from the preferences (the application shell sets them).
void TexMap_SetDefaultWrapModes(uint16_t horizontal, uint16_t vertical);
// Wrap modes of project files before version 2800, from flags bits 15, 10, 4 (horizontal) and 14, 9, 3.
void TexMap_ConvertWrapModes(TexMapRecord* map);

// Puts the map operations into the scene's sub-record table, so element copies and frees reach them.
// TexMap_New registers them itself; the application calls this at start-up as well.
void TexMap_RegisterServices();
