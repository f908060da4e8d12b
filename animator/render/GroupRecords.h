// The object block of a frame command: one group block per group that takes part in the pass, with the
// group's model reference, plug-in settings and tagged records (instance, blur, attributes, light
// exclusion, morphs, glow layer, outline, maps and materials, deformation), closed by a zero word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "animator/files/ElementBlocks.h"
#include "framework/util/FWString.h"
#include "animator/files/SurfaceBlocks.h"
#include "animator/render/PassSettings.h"
#include "animator/render/SceneRecords.h"

// The shared-record cache words of a group for one export (all 0 at its start).
struct GroupRecordCaches {
    int32_t gimn = 0, gblr = 0, gatr = 0, gout = 0, deformation = 0, plugIn = 0;
};

// --- Group flags and taking part -----------------------------------------------------------------------------------

// What decides whether a group takes part in a pass.
struct GroupPassInputs {
    bool live = true;
    bool hasGeometry = true;         // a model plug-in, or a model link with a positive geometry count
    uint32_t renderOptions = 0;      // GroupRenderOptions
    bool passLightAdmits = true;     // pass kind 1: no pass light, or its light-link list admits the group
    bool plugInGroup = false;        // the geometry comes from a model plug-in
    int16_t plugInId = 1;            // its id; 0 cannot be written (the reader takes it for a model file)
};
bool CtlRec_GroupTakesPart(const GroupPassInputs& group, PassKind kind);

// What the 'GIMN' flags are built from, in the order the flags are built.
struct GimnFlagInputs {
    uint32_t renderFlags = 0;        // the group's render-flags word (the copy the flags start from)
    int32_t exportLevel = -1;        // the render setting handed to the writer
    int32_t levelCount = 0;          // the group's level count m
    uint32_t renderOptions = 0;      // GroupRenderOptions
    bool deformed = false;
    bool deformByte1 = false, deformByte2 = false;   // the two per-group deformation bytes (bits 6, 5)
    bool firstArray = false, secondArray = false;    // optional arrays of the geometry record (bits 21, 22)
    bool ownerIsGroupOrMaterial = false;
    uint32_t ownerAttributeWord = 0;
    uint32_t ownerWordBefore = 0;    // the word two words before the attribute word
};
uint32_t CtlRec_GimnFlags(const GimnFlagInputs& in, PassKind kind);

// The blur block ('GBLR') is written when motion blur is on for the export (bit 0 or 1 of its blur-mode
// word) and the material owner's blur mode is above 0.
bool CtlRec_WritesBlur(uint32_t exportBlurMode, int16_t ownerBlurMode);
// Blur mode 1 sets bit 31 with export bit 0; mode 2 sets bits 31 and 28 with export bit 1; bit 30 when
// the amount is not 0. The amount is the export's blur limit when that is above 0 and smaller.
GroupBlurRecord CtlRec_BlurBlock(uint32_t exportBlurMode, int16_t ownerBlurMode, float amount, double blurLimit,
                                 uint32_t secondWord, const M3D_Matrix matrixAtSample);

// The attribute word of the 'GATR' block: the resolved group's word, or, for an owner linked to a material,
// the owner's own word with bit 7 taken from the material.
uint16_t CtlRec_AttributeWord(uint16_t resolvedWord, bool ownerLinkedToMaterial, uint16_t ownerWord,
                              uint16_t materialWord);
// The block as written: the resolved group's values with the attribute word and the value after the seventh
// colour taken from the owner itself. The eighth colour is the diffuse factor, which model files carry and the
// engine multiplies into the surface colour: it is written as the group has it (black would render the group
// unlit).
void CtlRec_PrepareAttributes(SurfaceRecord& resolved, const SurfaceRecord& owner, uint16_t attributeWord);

// The file name of a rendered reflection map ('STR#' 30000: item 15 a static environment map, 16 an
// environment map, 17 a mirror map) with "^0" replaced by the group's map number; empty for other types.
void CtlRec_RenderedMapName(int16_t mapType, bool staticMap, int32_t mapNumber, FWString& name);
inline constexpr int16_t kMapTypeEnvironment = 4, kMapTypeMirror = 5;

// --- Maps ------------------------------------------------------------------------------------------------------------

enum class MapRecordKind { kTexture, kReflection, kShader };

// One map of a group block, with the values of its main record and sub-records at the frame.
struct MapRecordValues {
    MapRecordKind kind = MapRecordKind::kTexture;
    bool disabled = false;
    bool sharedPayload = true;       // false: the payload changes from frame to frame (written inline)
    bool ownedByOwner = true;        // the map's owner is the material owner: the cache is kept
    int32_t* cache = nullptr;        // the map's cache word (null: always inline)
    TexturePlacementRecord placement{};   // texture and reflection maps; word4 is set from imageFile
    std::string imageFile;
    bool temporaryImage = false;     // a rendered reflection (types 4 and 5): the image is a temporary file
    std::string alphaFile;           // 'TALP' when not empty
    uint32_t sequenceImage = 1;      // 'TFRM' / 'RFRM'
    float opacity = 1.0f;
    float falloff[3] = {0, 0, 0};
    int16_t modeWord = 0;            // 1 displacement, 2 clip
    float displacement = 0;
    float clip = 0;
    ShaderRecord shader{};           // shader maps; word2 is set from shaderFile
    std::string shaderFile;
};
// The records of the maps in the order given (the caller collects them), each only when its bit of
// option word D is set and the map is enabled.
void CtlRec_WriteMaps(CtlRecWriter& w, std::vector<MapRecordValues>& maps, uint32_t optionWordD);

// --- Morphs and deformation ------------------------------------------------------------------------------------------

struct MorphTargetValues {
    float weight = 0;                // at the frame time
    float neighbourWeight = 0;       // at the neighbouring time
    bool steppedForward = false;     // extrapolate: 2 w - w'
    std::string file;                // the target's model file
    uint32_t coordinateOffset = 0;   // data offset of its coordinate chunk
    uint32_t normalOffset = 0;       // data offset of its normal chunk, 0 without one
};
inline constexpr std::size_t kMorphEntryBytes = 20;
void CtlRec_WriteMORF(CtlRecWriter& w, const std::vector<MorphTargetValues>& targets);

// The patch list from one deformation blob to another: each maximal run of differing bytes as u32 offset,
// u32 length k, the k bytes, zero padding to 8 + 8 (k div 8 + 1) bytes. Bytes past the stored blob's
// length are not patched.
std::vector<uint8_t> CtlRec_BuildPatchList(const std::vector<uint8_t>& stored, const std::vector<uint8_t>& current);

struct DeformationValues {
    bool deformed = false;                 // an active deformer of its own or inherited
    std::vector<uint8_t>* storedBlob = nullptr;   // kept for the whole export; filled the first time
    std::vector<uint8_t> frameBlob;        // the deformer stack at the frame
    bool blur = false;                     // motion blur on and the group's blur mode > 0
    std::vector<uint8_t> neighbourBlob;    // the deformer stack at the neighbouring time
};
void CtlRec_WriteDeformation(CtlRecWriter& w, DeformationValues& d, int32_t& cache);

// --- Group block -----------------------------------------------------------------------------------------------------

enum class ModelSourceKind { kNone, kModelFile, kPlugIn };

struct GroupBlockValues {
    GroupRecordCaches* caches = nullptr;   // the group's cache words; must not be null
    ModelSourceKind source = ModelSourceKind::kModelFile;
    uint32_t modelWord = 0;          // model file: offset of the group's FORM in it; plug-in: geometry count
    std::string modelFile;           // the model file, or the plug-in's library
    bool residentPlugIn = false;
    int16_t plugInId = 1;            // never 0: the reader takes 0 for a model-file entry
    std::vector<uint8_t> plugInSettings;
    bool writeEveryFrame = false;    // the instance record changes from frame to frame
    GroupInstanceRecord instance{};  // GIMN payload
    bool hasBlur = false;
    GroupBlurRecord blur{};
    SurfaceRecord attributes{};      // GATR payload
    bool attributesAnimated = false; // channel 2000 of the owner's resolved group has keys
    std::vector<int32_t> excludedSlots;
    std::vector<MorphTargetValues> morphs;
    int32_t glowLayerWord = -1;      // -1 outside glow-layer frames
    bool hasOutline = false;
    bool outlineAnimated = false;    // the owner's channel 2500 has keys
    GroupOutputRecord outline{};
    std::vector<MapRecordValues> maps;
    DeformationValues deformation;
};

void CtlRec_WriteGroupBlock(CtlRecWriter& w, GroupBlockValues& group, int32_t lightSlotCount, uint32_t optionWordD);
// The object block: the count of the groups given, then their blocks in order.
void CtlRec_WriteObjectBlock(CtlRecWriter& w, std::vector<GroupBlockValues>& groups, int32_t lightSlotCount,
                             uint32_t optionWordD);
