// The light block of a frame command: light slots, the scene lights' records, projector lights and dome
// lights, and the light-exclusion masks of the groups ('GLEX').
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "animator/render/PassSettings.h"
#include "animator/render/SceneRecords.h"

struct NodeHeader;

// Light flag bits that decide which parts follow.
inline constexpr uint32_t kLightFalloff = 1u << 0, kLightSpot = 1u << 1, kLightFirstVolume = 1u << 2,
                          kLightSecondVolume = 1u << 3, kLightShadowMap = 1u << 4, kLightAimed = 1u << 5,
                          kLightFlare = 1u << 6, kLightImage = 1u << 8, kLightProjectorImage = 1u << 14,
                          kLightTracedShadows = 1u << 16, kLightShadowValue = 1u << 18,
                          kLightSoftShadow = 1u << 19;

// Program light types.
inline constexpr int16_t kLightTypeCamera = 1, kLightTypeInfinite = 2, kLightTypeRadial = 3, kLightTypeAmbient = 4,
                         kLightTypeSpot = 5, kLightTypeAimed = 6;
inline constexpr int16_t kLightKindTable = 1000;   // 'TABL': program light type to the renderer's light kind

struct LightVolumePart {
    uint8_t colour1[4] = {255, 0, 0, 0}, colour2[4] = {255, 0, 0, 0};
    float values[4] = {0, 0, 0, 0};   // channels 2090, 2080, 2100, 2180 (first volume)
    bool valueSwitch = false;
    float value = 0;                  // 2260
    bool countSwitch = false;
    double count = 0;                 // rounded down, 0 when negative
    float countValue = 0;
    bool hasShape = false;            // the shape element is active
    uint32_t shapeKind = 0;
    float shapeValues[7] = {0, 0, 0, 0, 0, 0, 0};
    double shapeCounts[4] = {0, 0, 0, 0};
    M3D_Matrix shapeMatrix = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct LightShadowMapPart {
    std::string file;                 // the light's shadow-map file (a temporary file)
    float value4000 = 0;
    uint8_t colour[4] = {255, 0, 0, 0};   // channel 4030; red, green and blue written as fractions
    float values[4] = {0, 0, 0, 0};   // 4040-4070
    double size4080 = 0;              // rounded down to 16 bits
    bool negateSquare = false;        // bit 0 of the shadow source's shadow-map option word
};

struct LightImagePart {
    std::string file;
    uint32_t imageIndex = 1;
    uint16_t rect[4] = {0, 0, 0, 0};  // top, left, bottom, right
    double offsetX = 0, offsetY = 0;  // channels 4500, 4510
    double coneZoom = 1.0;            // Camera_ZoomFromAngle(channel 2010)
    double scaleX = 1.0, scaleY = 1.0;   // channels 4520, 4530
    float scale = 1.0f;
    uint8_t firstMode = 0;
    uint32_t modePair = 0;
    uint8_t lastMode = 0;
};

struct LightFlarePart {
    float value2250 = 0;
    std::string plugInFile;
    bool residentPlugIn = false;      // bit 31 of the plug-in's information word
    int16_t plugInId = 0;
    std::vector<uint8_t> settings;    // the plug-in's saved settings block
    bool hasPlugInChannels = false;   // the block changes from frame to frame: written inline
};

// A scene light's record values; the parts present follow its flags and type.
struct LightRecordValues {
    M3D_Matrix transform = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    M3D_Matrix neighbourTransform = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float position[3] = {0, 0, 0};
    float neighbourPosition[3] = {0, 0, 0};
    float value2170 = 0;
    int16_t type = kLightTypeRadial;
    uint32_t flags = 0;
    uint8_t colour[4] = {255, 255, 255, 255};
    float intensity = 1.0f;
    float falloff = 0;
    float shadowValue = 0;            // 4090
    float softShadowValue = 0;        // 4100
    uint16_t softShadowSamples = 2;
    uint16_t softShadowMode = 0;
    float direction[3] = {0, 0, 0}, neighbourDirection[3] = {0, 0, 0};
    float cone[3] = {0, 0, 0};        // half cone, half edge, channel 2030
    LightVolumePart firstVolume, secondVolume;
    LightShadowMapPart shadowMap;
    LightImagePart image;
    LightFlarePart flare;
    int32_t plugInCache = 0;          // the flare settings' shared-record cache
};

// What a scene light's flag word is built from (the parameter sources already resolved).
struct LightFlagInputs {
    int16_t type = kLightTypeRadial;
    bool falloffSwitch = false;        // of the falloff source
    double falloffChannel = 0.0;       // its channel 2020
    bool firstVolumeSwitch = false;    // of volume source 8, when that source is of type 3, 5 or 6
    bool secondVolumeSwitch = false;   // of volume source 7, likewise
    bool firstVolumeExtra = false, secondVolumeExtra = false;
    bool firstValueSwitch = false, firstCountSwitch = false, firstShapeActive = false;
    bool secondValueSwitch = false, secondCountSwitch = false, secondShapeActive = false;
    bool castsShadows = false;         // the shadow source
    int16_t shadowMethod = 0;          // 0 shadow maps, 1 traced
    uint32_t shadowOptions = 0;        // the shadow source's shadow option word
    uint32_t preRenderFlags = 0;       // bit 0: the export pre-rendered shadow maps
    PassKind passKind = kPassMain;
    bool flarePlugIn = false;          // the flare source has a flare plug-in
    bool lensFlaresOption = false;     // the render settings' option bit 24
    uint32_t flareOptions = 0;
    bool hasImage = false;             // the image source has a light image
    bool switchA = false, switchB = false, switchC = false, switchD = false, switchE = false;
};
uint32_t CtlRec_LightFlags(const LightFlagInputs& in);

// A projector light: a camera's projector map with a sequence folder, projected back as a light.
struct ProjectorLightValues {
    M3D_Matrix cameraTransform = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    M3D_Matrix neighbourCameraTransform = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float position[3] = {0, 0, 0}, neighbourPosition[3] = {0, 0, 0};
    uint8_t colour[4] = {255, 255, 255, 255};   // the program's projector colour
    std::string sequenceFolder;
    std::string imageFile;
    uint32_t sequenceImage = 1;
    uint16_t rect[4] = {0, 0, 0, 0};           // top, left, bottom, right
    double cameraZoom = 1.0;                   // owner camera's channel 2000
    double renderedWidth = 1.0, renderedHeight = 1.0;
    uint32_t projectionCode = 0;
    float projectionValue = 0;
    int16_t imageUseMode = 0;                  // 1, 2 or 3
    uint32_t mapFlags = 0;
    int16_t wrapModes[2] = {0, 0};             // 0-3, others count as 0
    uint8_t lastMode = 0;
};
void CtlRec_WriteProjectorLight(CtlRecWriter& w, const ProjectorLightValues& p);

// What a light's positions and directions are made from: its position and rotation channels (the latter
// taken as the aim point) at the frame and the neighbouring time, and the two parent matrices of its
// transform record.
struct LightPlacementInputs {
    int16_t type = kLightTypeRadial;
    double position[3] = {0, 0, 0}, neighbourPosition[3] = {0, 0, 0};
    double aim[3] = {0, 0, 0}, neighbourAim[3] = {0, 0, 0};
    M3D_Matrix parent = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    M3D_Matrix neighbourParent = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    bool hasTarget = false;             // a target attachment: its extent's first corner is added to the aim
    double targetCorner[3] = {0, 0, 0};
    bool steppedForward = false;        // the neighbour lies after the frame: extrapolate backwards
};
// Fills the record's positions and directions: a camera light at (0, 0, -1), an ambient light at the
// origin, others in world space; directions point from the aim point to the light.
void CtlRec_LightPlacement(const LightPlacementInputs& in, LightRecordValues& out);

// Half the cone angle, half the cone edge (taken from the angle when the edge is relative) and the
// exponent value (channel 2030), as a spot light's cone part carries them.
void CtlRec_SpotCone(double coneAngle, double coneEdge, bool relativeEdge, double exponent, float out[3]);

// The light sources of one frame, numbered with light slots from 1: the scene's live lights in scene
// order, then the projector maps of cameras that have a sequence folder, then the dome lights of worlds
// whose dome-light flag is set. Elements without a slot get 0.
// A light's light-link list: an include list admits only the groups it names, an exclude list every group
// but those; an empty list admits every group.
struct LightLinkList {
    bool include = true;
    std::vector<const NodeHeader*> groups;
};
bool CtlRec_LightLinkAdmits(const LightLinkList& list, const NodeHeader* group);

// Which groups a camera's projector maps fall on.
enum : int16_t { kProjectOntoNone = 0, kProjectOntoAll = 1, kProjectOntoTarget = 2 };
struct CameraProjection {
    int16_t mode = kProjectOntoAll;
    const NodeHeader* target = nullptr;            // mode 2: the projection target
    std::vector<const NodeHeader*> targetGroups;   // mode 2: the members of its target group list
};
bool CtlRec_CameraProjectsOnto(const CameraProjection& projection, const NodeHeader* group);

struct LightSlotLight {
    LightRecordValues* light = nullptr;
    bool live = true;
    int32_t slot = 0;
    LightLinkList links;
};
struct LightSlotProjector {
    ProjectorLightValues* projector = nullptr;
    bool hasSequenceFolder = false;
    int32_t slot = 0;
    CameraProjection projection;   // of the map's owner camera
};
struct LightSlotWorld {
    bool domeLights = false;                      // world flag 5
    std::vector<std::array<double, 3>> directions;   // one per dome light
    int32_t firstSlot = 0;
};
struct LightBlock {
    std::vector<LightSlotLight> lights;
    std::vector<LightSlotProjector> projectors;
    std::vector<LightSlotWorld> worlds;
};
// Numbers the slots and answers their count S.
int32_t CtlRec_AssignLightSlots(LightBlock& block);
// u32 S and the records in slot order; light and map views (pass kind 1) write u32 0 alone. Answers S.
int32_t CtlRec_WriteLightBlock(CtlRecWriter& w, LightBlock& block, PassKind kind);

// The renderer's light kind of a program light type (table resource 1000).
uint32_t CtlRec_LightKind(int16_t type);
void CtlRec_WriteLight(CtlRecWriter& w, LightRecordValues& light);
// A dome light of a world: direction d of the light, N the world's dome-light count.
void CtlRec_WriteWorldLight(ctl::CtlStream& out, const double direction[3], int32_t count);

// The GLEX record of a group: its excluded light slots (1-based) for a frame of S slots. Nothing is
// written without slots or without a set bit. The mask words are written in the machine's byte order.
void CtlRec_WriteGLEX(ctl::CtlStream& out, const std::vector<int32_t>& excludedSlots, int32_t slotCount);
inline constexpr int32_t CtlRec_ExclusionMaskBytes(int32_t slotCount) { return ((slotCount - 1) / 32 + 1) * 4; }

// The light-exclusion lists of an export: for every group the lights and projector maps that must not
// light it, kept as their slot words so that each frame's numbering is read afresh. The mask has one bit
// for every light, projector map and dome light the scene holds (whole 32-bit words, at least one), so it
// covers every slot a frame can number. The light block must outlive the lists.
struct LightExclusionLists {
    std::vector<uint32_t> mask;
    std::unordered_map<const NodeHeader*, std::vector<const int32_t*>> excluded;
};
// Built before the frames of an export, over every light (live or not), every projector map and the dome
// lights of the worlds whose dome-light flag is set.
void CtlRec_BuildExclusionLists(LightExclusionLists& lists, const LightBlock& block,
                                const std::vector<const NodeHeader*>& groups);
void CtlRec_FreeExclusionLists(LightExclusionLists& lists);
// The group's mask for the frame just numbered: the mask's bits of its excluded elements that have a
// slot, and those slots (1-based) for the 'GLEX' record. True when a bit was set.
bool CtlRec_BuildExclusionMask(LightExclusionLists& lists, const NodeHeader* group, std::vector<int32_t>& slots);
