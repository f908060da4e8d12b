// Frame set-up: the settings of the current frame, decoded from the frame block's render options, and the
// gamma tables of the frame.
#pragma once

#include <cstdint>

#include "renderengine/services/Helpers.h"

inline constexpr uint32_t kRfrmCode = 0x5246524D;  // 'RFRM'

struct FrameSettings {
    // The frame block's words as given.
    uint32_t optionWordA, optionWordB, optionWordC;
    int32_t width, height;               // clamped to 1..32767 (height raised to even with fields)
    int32_t adaptiveLow, adaptiveHigh;   // L and U, the output level words
    float lineThickness;
    double jobFrameDuration;
    double frameDuration;

    // Decoded render options.
    int32_t imageType;                   // word A & 15
    int32_t subMode;
    uint32_t renderLevel;                // 0 wireframe, 1 flat, 2-3 Phong, 4 ray traced
    uint32_t outputLow, outputHigh, outputSpan;
    bool fullOutputRange, levelsInverted, levelsInvertedHigh, depthPass, bwImage, depthImage;
    bool mapChannel[3];                  // switches 1-3: word A bits 31, 30, 29 clear
    bool feature1, feature3, feature4, feature5;   // word A bits 28, 27, 26, 25 clear
    bool rtShadows, rtReflections, rtRefractions, rtShaders, rayTracing;
    bool subSampling, oversampling, adaptive;
    uint32_t aaCode;
    uint32_t grid, gridShift, gridMask, samplingDivisor;
    float sampleWeight;
    float defaultLineWidth;
    bool textures, reflections, colorBlending, transparencies, shadows, fogToAlpha, switch10;
    bool motionBlur, streakBlur, outlines, shadingPass;
    bool fieldsMode, oddFieldFirst, secondField;
    bool palettedOutput;
    int32_t outputDepth;
    bool toQfx, toMovie, toPict;
    bool word3Bit18, gradient1On, gradient2On, worldMaps;
    uint32_t bandPassLimit;
    EngineRect frameRect;
    EngineRect sampleRect;
    bool layerMode;                      // layered objects, glows or layered lens flares: bands render in passes,
                                         // keeping colour, filter and previous-facet rows besides their facet rows

    // Gamma tables of the frame (built after the camera; job memory). decodeA and decodeB are the fixed
    // byte-to-unit table when their gamma is off; the others are null then.
    bool gammaAOn, gammaBOn, gammaRatioOn;
    const float* decodeA;
    int32_t* linearA;      // 256: byte to linear 0..4080
    int32_t* encodeA;      // 4097: linear 12-bit to byte
    const float* decodeB;
    int32_t* linearB;
    int32_t* encodeB;      // 4097: linear 12-bit to encoded 12-bit
    int32_t* gammaRatio;   // 256: byte re-encoded from gamma A to gamma B

    // Conditions of the band renderer, settled once the frame's groups and lights are known.
    bool glows;                      // some light has a glow or volume
    bool layersSampledSeparately;    // the filter rows are sampled apart from the colour rows
    bool infoTextsDue;               // the frame's information texts are to be refreshed at the band set-up
    bool depthAsDistance;            // a float depth image stores the distance from the eye, not the depth
    uint32_t facetTotal;             // facets of the frame's group list
};

extern FrameSettings gFrame;

enum RfrmError : int32_t { kRfrmMotionRows = 1, kRfrmShadingBuffer = 2, kRfrmLayerTable = 3 };

// What the frame set-up counts and allocates for the band shading, anew for every frame.
struct FrameSetUp {
    uint32_t textureCount, reflectionCount;   // map entries taking part in the frame
    uint32_t kind2Count, kind3Count;          // attachments of the two light-shader kinds
    int32_t attachmentCount;                  // the most attachment items one sample needs
    int32_t layerWords;                       // the most layer words one sample needs
    int32_t mapCount;                         // maps the frame has to load
    uint32_t shadingRecordSize;               // row word, facet pointer, (attachmentCount + 2) x 12 bytes
    uint8_t* shadingBuffer;                   // (sample width + grid) records, cleared
    uint64_t shadingBufferBytes;
    uint8_t* layerTable;                      // layerWords x 20 bytes
};
extern FrameSetUp gFrameSetUp;

// Defaults at the start of a job: duration 1/30 s and the default render options.
void RFRM_SetFrameDefaults();
void RFRM_ResetScene();
// Decodes a frame block's render options into the frame settings (word 1, word 2, word 3, W, H, L, U, line).
void RFRM_SetRenderOptions(uint32_t a, uint32_t b, uint32_t c, int32_t width, int32_t height, int32_t adaptiveLow,
                           int32_t adaptiveHigh, float lineThickness);
// After the frame's records: groups sorted and pruned, buffers sized, maps loaded, displaced groups completed.
void RFRM_SetUpFrame();
void RFRM_SortGroups();
void RFRM_CountFrameMaps(int32_t* attachmentCount, int32_t* layerWords, int32_t* mapCount);
void RFRM_OpenLightShaderFiles();
// After the frame is rendered or failed: files closed, maps and shader libraries released.
void RFRM_EndFrame();
// Builds the frame's gamma tables from the camera's two gamma values ("RFRM" out of memory 4, 5, 6).
void RFRM_BuildGammaTables();
