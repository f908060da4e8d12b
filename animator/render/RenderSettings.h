// The project's render settings: the record, its defaults, the film and resolution presets read from the
// resource file, the region rectangle, and the companions stored beside it (farm switch and job name).
#pragma once

#include <cstdint>

#include "framework/tarvik/FS_Path.h"
#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"

struct GlowLayer;

// Bits of RenderSettings::options.
enum RenderOptionBit : uint32_t {
    kRenderShadows = 1u << 0,
    kRenderShaders = 1u << 3,
    kRenderGlow = 1u << 4,
    kRenderReflections = 1u << 5,
    kRenderTextures = 1u << 6,
    kRenderOption8 = 1u << 8,
    kRenderTracedShadows = 1u << 9,
    kRenderTracedReflections = 1u << 10,
    kRenderTracedRefractions = 1u << 11,
    kRenderOddFieldFirst = 1u << 14,
    kRenderOption15 = 1u << 15,
    kRenderOption16 = 1u << 16,
    kRenderTransparencies = 1u << 17,
    kRenderOption18 = 1u << 18,
    kRenderOption19 = 1u << 19,
    kRenderOption21 = 1u << 21,
    kRenderOption22 = 1u << 22,
    kRenderRegionOn = 1u << 23,
    kRenderLensFlares = 1u << 24,
    kRenderOutlines = 1u << 25,
};

// The 18 user-visible bits that the all-on and all-off operations touch (not 14 and 23).
inline constexpr uint32_t kRenderAllOnOffBits =
    kRenderShadows | kRenderShaders | kRenderGlow | kRenderReflections | kRenderTextures | kRenderOption8 |
    kRenderTracedShadows | kRenderTracedReflections | kRenderTracedRefractions | kRenderOption15 | kRenderOption16 |
    kRenderTransparencies | kRenderOption18 | kRenderOption19 | kRenderOption21 | kRenderOption22 | kRenderLensFlares |
    kRenderOutlines;

// Default option bits of a new project: the all-on bits plus the odd-field-first order.
inline constexpr uint32_t kRenderDefaultOptions = kRenderAllOnOffBits | kRenderOddFieldFirst;

// blurOptions bits.
inline constexpr uint32_t kBlurModeFirst = 1u << 0, kBlurModeSecond = 1u << 1, kBlurFrameBlur = 1u << 2;

// outputDepth values 0-3 are black-and-white outputs.
inline constexpr int16_t kOutputLastBlackAndWhite = 3;

// The one record of a project's render settings. Copies are whole and field by field.
struct RenderSettings {
    FWStr<255> outputName;    // last name of the render output, with extension
    FS_Path outputFolder;     // not stored in the project; set when the user chooses the output file
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    float pixelAspect = 1.0f;
    float gamma = 1.0f;
    int32_t imageOffsetH = 0;   // offset of the rendered region from the image centre, pixels
    int32_t imageOffsetV = 0;
    double regionLeft = 0.0;    // region edges as fractions of the frame
    double regionRight = 1.0;
    double regionTop = 0.0;
    double regionBottom = 1.0;
    uint32_t options = kRenderDefaultOptions;
    uint32_t blurOptions = 0;
    int32_t vrKind = 0;            // 0 none, 1 VR scene, 2 VR object movie
    int16_t antialiasMode = 3;     // 1 none, 2 adaptive, 3 oversampling
    int16_t antialiasLevel = 2;    // 2^level sub-samples per pixel side
    int16_t subdivisionLevel = 0;
    int16_t adaptiveLow = 0;
    int16_t adaptiveHigh = 255;
    double lineThickness = 0.0;
    double blurThreshold = 0.0;
    double shutterFraction = 0.5;  // of one frame
    double shutterOffset = 0.0;    // stored only
    int16_t blurSamples = 4;
    int32_t blurFrames = 1;
    int32_t rayDepth = 10;
    int16_t engineCode = 0;        // stored only
    int16_t outputDepth = 8;       // 0-8, see the output image types
    int16_t outputFormat = 1;      // 1 native image files, 2 one movie, 3 PICT files
    int16_t shadingMode = 4;       // 0 wireframe, 1 flat, 2 and 3 Phong, 4 ray traced
    int16_t renderProjection = 1;  // stored only
    int16_t filmPreset = 5;        // 0 custom film size
    double filmWidth = 0.0;
    double filmHeight = 0.0;
    int16_t filmUnits = 1;
    int16_t resolutionPreset = 8;  // 8 is the main screen's size
    int32_t objectRows = 19;
    double objectTiltStart = 90.0;
    double objectTiltEnd = -90.0;
    int32_t objectColumns = 36;
    double objectPanStart = 0.0;
    double objectPanEnd = 360.0;
};

// The project's record and its companions. Built at start-up, main thread only.
RenderSettings& Render_GlobalSettings();
bool& Render_FarmSwitch();
FWStr<255>& Render_FarmJobName();

// Whole-record copies out of and into the global record (the camera argument is not used).
void Camera_GetRenderSettings(const void* camera, RenderSettings& out);
void Camera_SetRenderSettings(const void* camera, const RenderSettings& settings);

// Every field to its default; the image size is the window layer's screen size.
void Render_ResetSettings(RenderSettings& settings);
void Render_SetFilmPreset(RenderSettings& settings, int16_t preset, int16_t units);

// The region rectangle when option bit 23 is set, else the frame rectangle unchanged.
void Render_GetRenderRect(const RenderSettings& settings, const FWRect& frame, FWRect& out);
// The region within the frame whatever bit 23 says; each edge floored and clamped to -32760..32760.
void Render_GetRegionRect(const RenderSettings& settings, const FWRect& frame, FWRect& out);
// The region as fractions of the frame; a frame of zero width or height is the caller's to avoid.
void Render_SetRegionFromRect(RenderSettings& settings, const FWRect& frame, const FWRect& region);

void Render_SetAllOptions(RenderSettings& settings);
void Render_ClearAllOptions(RenderSettings& settings);
bool Render_IsFrameBlurOn(const RenderSettings& settings);
bool Render_IsVrSceneMovie(const RenderSettings& settings);
// False for null or with glow off (option bit 4); else true when a layer of the project's list is on.
bool Render_IsGlowActive(const RenderSettings* settings);

// Replaces the first occurrence (any case) of the marker of the other kind of render by this kind's
// marker ('STR#' 30005: item 1 single frame, item 2 several frames); a name without it is unchanged.
void Render_UpdateOutputNameForRange(FWString& name, bool singleFrame);

// Film presets ('Cine' 1-9999: counted name in 32 bytes, width and height in millionths, two unused words).
int32_t Render_CountFilmPresets();
bool Render_GetFilmPresetName(int16_t n, FWString& name);           // a missing preset: empty name, true
void Render_GetFilmPresetSize(int16_t n, double& width, double& height);   // missing: 0 by 0
double Render_GetFilmPresetAspect(int16_t n);                        // height / width
double Render_GetFilmShortSide(int16_t n, double width, double height);

// Resolution presets ('RSOL' 1-10000: counted name in 32 bytes, width, height, aspect x 10000, all int16).
struct ResolutionPreset {
    uint8_t name[32];
    int16_t width;
    int16_t height;
    int16_t aspect;   // ten-thousandths
};
inline constexpr int32_t kResolutionPresetBytes = 32 + 2 + 2 + 2;
inline constexpr int16_t kScreenResolutionPreset = 8;
int32_t Render_CountResolutionPresets();
bool Render_ReadResolutionPreset(int16_t n, ResolutionPreset& out);
bool Render_GetResolutionPresetName(int16_t n, FWString& name);
bool Render_GetResolutionPresetSize(int16_t n, int32_t& width, int32_t& height);
bool Render_GetResolutionPresetAspect(int16_t n, double& aspect);
// The first preset of that size (a match at 8 stops the search), else 8 for the screen's size, else 0.
int16_t Render_FindResolutionPreset(int32_t width, int32_t height);
