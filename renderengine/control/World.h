// The frame's world records (background, fog, world value, colour gradients) and the camera's image planes.
#pragma once

#include <cstdint>

#include "renderengine/frame/Maps.h"

struct EngineFile;

struct ImagePlane {
    uint32_t fileIndex;
    EngineFile* file;
    int32_t imageIndex;
    int16_t rect[4];
    int32_t width, height;
    float p, qPlusOne, scaleX, scaleY, size, sizeX, sizeY, r;
    uint8_t flags, mode1, mode2, samples;
    float inverseSamples, inverseSamplesSquared, sampleSpread;
    ImagePlane* next;
    MapImage image;                // the plane's picture in the map cache (its file moves here when cached)
};

struct FrameWorld {
    uint8_t backgroundColour[4];      // alpha 255, red, green, blue
    int32_t backgroundLevel;
    int32_t fogType;
    float fogColour[3];
    float fogStart, fogEnd, fogAmountStart, fogAmountRange, fogScale;
    float worldValue;
    bool gradient1On, gradient2On;
    float gradient1Value, gradient2Value;
    float gradient1Base[3], gradient2Base[3], gradient1Span[3], gradient2Span[3];
    float gradientMapping[6];
    ImagePlane* kind2Planes;
    ImagePlane* otherPlanes;
    double depthScale;                // the frame's depth scaling factor from the scene's greatest depth
    double greatestDepth;             // raised by the vertex transform while the groups are read
};
extern FrameWorld gWorld;

enum CtrlWorldError : int32_t {
    kCtrlImagePlaneMemory = 9, kCtrlModelFile = 10, kCtrlPlugInData = 11, kCtrlPendingPlugIn = 12,
};

void CTRL_ReadWorld();
void CTRL_ReadImagePlanes();
void CTRL_ReadObjectBlock();
// Reads a group from its model file at the offset and its records from the control file.
void RFAC_ReadModelGeometry(EngineFile* modelFile, uint32_t fileIndex, uint32_t offset);
// An entry of the frame's background or foreground glow list.
struct GlowRecord {
    float xScale, yScale, xOffset, yOffset;   // screen position to the glow's own
    float parameters[3];                      // handed to the glow's evaluation
    GlowRecord* next;
};
extern GlowRecord* gBackgroundGlows;
extern GlowRecord* gForegroundGlows;
