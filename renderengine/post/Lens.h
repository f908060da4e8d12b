// Lens-effect plug-ins: each frame's flare strengths and visible parts of the lights, one run of a flare
// plug-in (INIT, SETF, GENF, FINI), and the adding of a flare pixel onto a covered pixel.
#pragma once

#include <cstdint>

#include "renderengine/services/EngineCommon.h"

struct LightRecord;
struct EngineRect;
struct EngineFile;

inline constexpr uint32_t kLensCode = FourCC("LENS");

enum LensError : int32_t {
    kLensLoad = 1, kLensUnload = 2, kLensInit = 3, kLensSetf = 4, kLensFini = 5, kLensEntryNotFound = 6,
    kLensGenf = 7, kLensImageMemory = 8, kLensSampleMemory = 9, kLensFileMissing = 10,
};

inline constexpr uint32_t kLensSampleTableBytes = 3072;   // up to 256 points of three floats

// Per frame, after the world records: flare strength, samples and screen bounds of every lens-effect light.
void LENS_PrepareFlares();
// One plug-in run drawing the light's flare into image (rows of the rectangle's width). True when it drew and
// the job has not failed.
bool LENS_RunFlarePlugin(LightRecord* light, uint32_t* image, const EngineRect& rect);
// Sends SETF; true when the plug-in accepted it (0, 2 or 8) and the job has not failed.
bool LENS_SetupFlare(LightRecord* light);
// Adds a flare value (red 16-23, green 8-15, blue 0-7) onto a pixel of coverage byte and red, green, blue.
void LENS_AddFlarePixel(uint8_t pixel[4], uint32_t flare);
// Adds a glow pixel (alpha, red, green, blue) onto a base pixel by the same rule.
void LENS_AddGlow(uint32_t* base, uint32_t glow);

// At the start of a frame's bands: draws every flare of the pass (1 glow, 0 overlay) into a frame-sized image
// kept in a temporary file ("LENS" out of memory 8 when the image cannot be had).
void LENS_RenderFlares(int32_t pass);
// The flare file of a pass (null when none was drawn), and its release at the frame's end.
EngineFile* LENS_FlareFile(int32_t pass);
void LENS_CloseFlareFile(int32_t pass);
// Adds the overlay flares onto a band: rows of coverage-byte, red, green, blue pixels from the band's left.
void LENS_CompositeFlares(uint8_t** rows, const EngineRect& band);

// What flares need of the other stages, under the names those use.
// A camera-space point to sub-sample coordinates of the frame.
void CLCS_Project(const double point[3], double* x, double* y);
// The fog's share at a distance (0 none, 1 all).
float Shade_FogAmount(double distance);
