// The project's render settings, their defaults, presets and derived rectangles.
#include "animator/render/RenderSettings.h"

#include <cctype>
#include <cmath>
#include <string>

#include "animator/render/GlowLayers.h"
#include "platform/win32/Win32.h"
#include "util/NumericCore.h"
#include "util/ResourceData.h"
#include "util/StringLists.h"

namespace {

constexpr int16_t kDefaultFilmPreset = 5;
constexpr int16_t kMarkerStrings = 30005;
constexpr int16_t kMarkerSingleFrame = 1, kMarkerSeveralFrames = 2;
constexpr int32_t kFilmPresetBytes = 32 + 4 + 4 + 4 + 4;
constexpr int16_t kLastFilmPreset = 9999;
constexpr int16_t kLastResolutionPreset = 10000;

int32_t BigInt32(const uint8_t* p) {
    return int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]));
}
int16_t BigInt16(const uint8_t* p) { return int16_t((uint16_t(p[0]) << 8) | uint16_t(p[1])); }

void CountedName(const uint8_t* field, FWString& name) {
    uint32_t n = field[0] > 31 ? 31 : field[0];
    name.Assign(reinterpret_cast<const char*>(field + 1), n);
}

void ScreenSize(int32_t& width, int32_t& height) {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
}

}  // namespace

RenderSettings& Render_GlobalSettings() {
    static RenderSettings settings;
    return settings;
}

bool& Render_FarmSwitch() {
    static bool on = false;
    return on;
}

FWStr<255>& Render_FarmJobName() {
    static FWStr<255> name;
    return name;
}

void Camera_GetRenderSettings(const void*, RenderSettings& out) { out = Render_GlobalSettings(); }
void Camera_SetRenderSettings(const void*, const RenderSettings& settings) {
    RenderSettings& project = Render_GlobalSettings();
    const double width = project.filmWidth, height = project.filmHeight;
    project = settings;
    // A custom film must have a size: the lens conversions divide by its shorter side.
    const bool usable = std::isfinite(settings.filmWidth) && std::isfinite(settings.filmHeight) &&
                        settings.filmWidth > 0 && settings.filmHeight > 0;
    if (settings.filmPreset == 0 && !usable) project.filmWidth = width, project.filmHeight = height;
}

void Render_ResetSettings(RenderSettings& s) {
    s.outputName.SetLength(0);
    s.outputFolder.Clear();
    ScreenSize(s.imageWidth, s.imageHeight);
    s.gamma = 1.0f;
    s.pixelAspect = 1.0f;
    s.imageOffsetH = s.imageOffsetV = 0;
    s.regionLeft = 0.0;
    s.regionRight = 1.0;
    s.regionTop = 0.0;
    s.regionBottom = 1.0;
    s.options = kRenderDefaultOptions;
    s.blurOptions = 0;
    s.vrKind = 0;
    s.antialiasMode = 3;
    s.antialiasLevel = 2;
    s.subdivisionLevel = 0;
    s.adaptiveLow = 0;
    s.adaptiveHigh = 255;
    s.lineThickness = 0.0;
    s.shutterFraction = 0.5;
    s.shutterOffset = 0.0;
    s.blurThreshold = 0.0;
    s.blurSamples = 4;
    s.blurFrames = 1;
    s.rayDepth = 10;
    s.engineCode = 0;
    s.outputDepth = 8;
    s.outputFormat = 1;
    s.shadingMode = 4;
    s.renderProjection = 1;
    s.resolutionPreset = kScreenResolutionPreset;
    Render_SetFilmPreset(s, kDefaultFilmPreset, 1);
    s.objectRows = 19;
    s.objectTiltStart = 90.0;
    s.objectTiltEnd = -90.0;
    s.objectColumns = 36;
    s.objectPanStart = 0.0;
    s.objectPanEnd = 360.0;
}

void Render_SetFilmPreset(RenderSettings& s, int16_t preset, int16_t units) {
    s.filmPreset = preset;
    s.filmUnits = units;
    Render_GetFilmPresetSize(preset, s.filmWidth, s.filmHeight);
}

void Render_GetRegionRect(const RenderSettings& s, const FWRect& frame, FWRect& out) {
    const double w = frame.right - frame.left, h = frame.bottom - frame.top;
    out.left = Math_FloorToShort(frame.left + w * s.regionLeft);
    out.right = Math_FloorToShort(frame.left + w * s.regionRight);
    out.top = Math_FloorToShort(frame.top + h * s.regionTop);
    out.bottom = Math_FloorToShort(frame.top + h * s.regionBottom);
}

void Render_GetRenderRect(const RenderSettings& s, const FWRect& frame, FWRect& out) {
    if ((s.options & kRenderRegionOn) != 0) Render_GetRegionRect(s, frame, out);
    else out = frame;
}

void Render_SetRegionFromRect(RenderSettings& s, const FWRect& frame, const FWRect& region) {
    const double w = frame.right - frame.left, h = frame.bottom - frame.top;
    s.regionLeft = (region.left - frame.left) / w;
    s.regionRight = (region.right - frame.left) / w;
    s.regionTop = (region.top - frame.top) / h;
    s.regionBottom = (region.bottom - frame.top) / h;
}

void Render_SetAllOptions(RenderSettings& s) { s.options |= kRenderAllOnOffBits; }
void Render_ClearAllOptions(RenderSettings& s) { s.options &= ~kRenderAllOnOffBits; }

bool Render_IsFrameBlurOn(const RenderSettings& s) { return (s.blurOptions & kBlurFrameBlur) != 0 && s.blurFrames > 1; }

bool Render_IsVrSceneMovie(const RenderSettings& s) {
    return s.vrKind == 1 && (s.outputFormat == 2 || s.outputFormat == 3);
}

bool Render_IsGlowActive(const RenderSettings* s) {
    if (s == nullptr || (s->options & kRenderGlow) == 0) return false;
    for (GlowLayer* layer = Render_GlowLayers(); layer != nullptr; layer = Render_NextGlowLayer(layer))
        if ((layer->flags & kGlowLayerOn) != 0) return true;
    return false;
}

void Render_UpdateOutputNameForRange(FWString& name, bool singleFrame) {
    FWStr<255> find, replacement;
    MacRes_GetString(find, kMarkerStrings, singleFrame ? kMarkerSeveralFrames : kMarkerSingleFrame);
    MacRes_GetString(replacement, kMarkerStrings, singleFrame ? kMarkerSingleFrame : kMarkerSeveralFrames);
    if (find.IsEmpty()) return;
    auto upper = [](std::string text) {
        for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    const std::string text(name.GetText(), name.GetLength());
    const std::size_t at = upper(text).find(upper(std::string(find.GetText(), find.GetLength())));
    if (at == std::string::npos) return;
    std::string result = text.substr(0, at) + std::string(replacement.GetText(), replacement.GetLength()) +
                         text.substr(at + find.GetLength());
    if (result.size() > 255) result.resize(255);
    name.Assign(result.data(), uint32_t(result.size()));
}

// --- Film presets -------------------------------------------------------------------------------------------------

int32_t Render_CountFilmPresets() { return Rsrc_CountInRange(FourCC("Cine"), 1, kLastFilmPreset); }

bool Render_GetFilmPresetName(int16_t n, FWString& name) {
    name.SetLength(0);
    ResourceBytes bytes = Rsrc_FindBytes(FourCC("Cine"), n);
    if (bytes.data == nullptr) return true;
    if (bytes.size < 32) return false;
    CountedName(bytes.data, name);
    return true;
}

void Render_GetFilmPresetSize(int16_t n, double& width, double& height) {
    ResourceBytes bytes = Rsrc_FindBytes(FourCC("Cine"), n);
    if (bytes.data == nullptr) {
        width = height = 0.0;
        return;
    }
    if (bytes.size < std::size_t(kFilmPresetBytes - 8)) return;   // cut short: the outputs stay as they were
    width = BigInt32(bytes.data + 32) / 1000000.0;
    height = BigInt32(bytes.data + 36) / 1000000.0;
}

double Render_GetFilmPresetAspect(int16_t n) {
    double width = 0.0, height = 0.0;
    Render_GetFilmPresetSize(n, width, height);
    return width == 0.0 ? 0.0 : height / width;
}

double Render_GetFilmShortSide(int16_t n, double width, double height) {
    if (n != 0) Render_GetFilmPresetSize(n, width, height);
    return width < height ? width : height;
}

// --- Resolution presets ---------------------------------------------------------------------------------------------

int32_t Render_CountResolutionPresets() { return Rsrc_CountInRange(FourCC("RSOL"), 1, kLastResolutionPreset); }

bool Render_ReadResolutionPreset(int16_t n, ResolutionPreset& out) {
    ResourceBytes bytes = Rsrc_FindBytes(FourCC("RSOL"), n);
    if (bytes.data == nullptr || bytes.size < std::size_t(kResolutionPresetBytes)) return false;
    for (int i = 0; i < 32; ++i) out.name[i] = bytes.data[i];
    out.width = BigInt16(bytes.data + 32);
    out.height = BigInt16(bytes.data + 34);
    out.aspect = BigInt16(bytes.data + 36);
    return true;
}

bool Render_GetResolutionPresetName(int16_t n, FWString& name) {
    ResolutionPreset preset;
    if (!Render_ReadResolutionPreset(n, preset)) return false;
    CountedName(preset.name, name);
    return true;
}

bool Render_GetResolutionPresetSize(int16_t n, int32_t& width, int32_t& height) {
    ResolutionPreset preset;
    if (!Render_ReadResolutionPreset(n, preset)) return false;
    width = preset.width;
    height = preset.height;
    return true;
}

bool Render_GetResolutionPresetAspect(int16_t n, double& aspect) {
    ResolutionPreset preset;
    if (!Render_ReadResolutionPreset(n, preset)) return false;
    aspect = preset.aspect / 10000.0;
    return true;
}

int16_t Render_FindResolutionPreset(int32_t width, int32_t height) {
    for (int32_t n = 1; n <= kLastResolutionPreset; ++n) {
        ResolutionPreset preset;
        if (!Render_ReadResolutionPreset(int16_t(n), preset)) continue;
        if (preset.width != width || preset.height != height) continue;
        if (n == kScreenResolutionPreset) break;
        return int16_t(n);
    }
    int32_t screenWidth = 0, screenHeight = 0;
    ScreenSize(screenWidth, screenHeight);
    return width == screenWidth && height == screenHeight ? kScreenResolutionPreset : 0;
}
