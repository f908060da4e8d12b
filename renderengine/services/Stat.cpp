// Status and progress reporting into the parameter block.
#include "renderengine/services/Stat.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "renderengine/services/Anio.h"
#include "renderengine/scene/Clip.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/services/PStr.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/scene/Surface.h"
#include "renderengine/control/World.h"

StatJob gStatJob;

namespace {

struct StatState {
    bool reporting;
    float scaleA;
    float scaleB;
    uint32_t lastStage;
    uint32_t lastBand;
    std::time_t previousReport;
    int64_t previousFrameTime;     // INT32_MAX while none
    uint64_t writtenAtPrevious;
    int64_t previousFrameSize;     // INT32_MAX while none
    int64_t estimatedRemaining;
    int64_t freeSpace;
    int32_t fitted[6];             // top, left, bottom, right, width, height
};

StatState gStat;

bool Active() { return gStat.reporting && gBlock != nullptr && !Err_Aborted(); }

template <typename T>
void Put(T& field, T value, uint32_t& flags, uint32_t flag) {
    if (field == value) return;
    field = value;
    flags |= flag;
}

void PutText(unsigned char* field, const unsigned char* text, uint32_t flag) {
    if (PStr_Compare(field, text) == 0) return;
    PStr_Copy(field, text);
    gBlock->statusFlags |= flag;
}

void PutColour(int index, uint32_t c) {
    int16_t channels[3];
    if (c < 256) {
        channels[0] = channels[1] = channels[2] = int16_t(c * 256);
    } else {
        channels[0] = int16_t(((c >> 8) & 0xFF) * 256);
        channels[1] = int16_t(((c >> 16) & 0xFF) * 256);
        channels[2] = int16_t(((c >> 24) & 0xFF) * 256);
    }
    for (int i = 0; i < 3; ++i) Put(gBlock->progressColors[index][i], channels[i], gBlock->statusFlags, 1u);
}

void PutFraction(float& field, float value) { Put(field, Stat_Clamp(value), gBlock->statusFlags, 1u); }

void SetTexts(const unsigned char* activity, const unsigned char* noun, int32_t first, int32_t last, int32_t current) {
    PutText(gBlock->statusText, activity, 2);
    PutText(gBlock->countLabel, noun, 4);
    Put(gBlock->countFirst, first, gBlock->statusFlags, 8u);
    Put(gBlock->countLast, last, gBlock->statusFlags, 0x10u);
    Put(gBlock->countCurrent, current, gBlock->statusFlags, 0x20u);
}

void SetFrameField(int32_t& field, int32_t value, uint32_t flag) { Put(field, value, gBlock->frameFlags, flag); }

unsigned char* Kilobytes(int64_t bytes) { return PStr_FromKilobytesInt(bytes); }

void InfoText(int item, const char* text) { Stat_SetInfo(item, PStr_FromCString(text)); }

// The frame's geometry counts as the scene input, the facet set-up and the clipping keep them. The lights,
// complex, inactive, bent, added and active counts have no keeper yet and are left as they are.
void ShowGeometryCounts() {
    const struct {
        int item;
        uint64_t count;
    } counts[] = {
        {25, gGroupList.count},
        {26, gGroupStatistics.vertices},
        {27, gSurfaceStatistics.elements},
        {28, gSurfaceStatistics.points},
        {29, gSurfaceStatistics.lines},
        {30, gSurfaceStatistics.triangles},
        {31, gSurfaceStatistics.quadrangles},
        {35, gClipStatistics.purged},
        {36, gSurfaceStatistics.offWindow},
        {37, gClipStatistics.clipped},
    };
    for (const auto& c : counts) Stat_SetInfo(c.item, PStr_FromIntGrouped(int64_t(c.count)));
}

// "1,234x1,234" of two grouped numbers.
void GroupedPair(int item, int64_t a, int64_t b) {
    char text[64];
    const unsigned char* first = PStr_FromIntGrouped(a);
    const unsigned char* second = PStr_FromIntGrouped(b);
    std::snprintf(text, sizeof text, "%.*sx%.*s", int(first[0]), reinterpret_cast<const char*>(first + 1),
                  int(second[0]), reinterpret_cast<const char*>(second + 1));
    InfoText(item, text);
}

const char* Enabled(bool on) { return on ? "Enabled" : "Disabled"; }

void ShowRenderSettings() {
    const FrameSettings& f = gFrame;
    if (f.grid == 1) {
        InfoText(9, "None");
    } else {
        char text[96];
        const unsigned char* g = PStr_FromIntGrouped(f.grid);
        std::snprintf(text, sizeof text, "%.*sx%.*s %s", int(g[0]), reinterpret_cast<const char*>(g + 1), int(g[0]),
                      reinterpret_cast<const char*>(g + 1),
                      f.adaptive ? "Adaptive" : f.oversampling ? "Oversample" : "Average");
        InfoText(9, text);
    }
    const int64_t m = f.samplingDivisor != 0 ? int64_t(f.grid / f.samplingDivisor) : 0;
    GroupedPair(10, m, m);
    Stat_SetInfo(13, Stat_ImageTypeName(f.imageType, f.subMode, f.outputDepth));
    Stat_SetInfo(14, Stat_RenderLevelName(f.renderLevel));
    InfoText(20, Enabled(f.transparencies));
    InfoText(19, Enabled(f.colorBlending));
    InfoText(12, !f.fieldsMode ? "Off" : f.oddFieldFirst ? "Odd Field" : "Even Field");
    InfoText(21, Enabled(f.shadows));
    InfoText(22, Enabled(f.textures));
    InfoText(23, Enabled(f.reflections));
    Stat_SetInfo(43, Stat_StatusLine());
}

// The frame's size, pixel ratio, background, projection, ambient light and fog.
void ShowFrameTexts() {
    const FrameSettings& f = gFrame;
    char text[64];
    std::snprintf(text, sizeof text, "%dx%d", f.width, f.height);
    InfoText(8, text);
    // At most two decimals, without trailing zeros or point; a minus zero reads 0.
    std::snprintf(text, sizeof text, "%.2f", gCamera.pixelRatio);
    std::string ratio = text;
    if (ratio.find('.') != std::string::npos) {
        while (!ratio.empty() && ratio.back() == '0') ratio.pop_back();
        if (!ratio.empty() && ratio.back() == '.') ratio.pop_back();
    }
    if (ratio == "-0") ratio = "0";
    InfoText(11, ratio.c_str());
    const uint8_t r = gWorld.backgroundColour[1], g = gWorld.backgroundColour[2], b = gWorld.backgroundColour[3];
    Stat_SetInfo(17, Stat_BackgroundColorName(r, g, b));
    InfoText(15, gCamera.parallel ? "Off" : "On");
    const float* a = gLights.sceneAmbient;
    if (a[0] == 0.0f && a[1] == 0.0f && a[2] == 0.0f) {
        InfoText(18, "None");
    } else if (a[0] == a[1] && a[1] == a[2]) {
        const double percent = double(a[0]) * 100.0;
        std::snprintf(text, sizeof text, "%lld%%",
                      static_cast<long long>(percent < 0 ? -std::floor(-percent + 0.5) : std::floor(percent + 0.5)));
        InfoText(18, text);
    } else {
        InfoText(18, "Color");
    }
    if (gWorld.fogType == 0) {
        InfoText(16, "Off");
    } else {
        std::string fog = gWorld.fogType == 1 ? "Cue " : "Fog ";
        bool toBackground = true;
        for (int i = 0; i < 3; ++i)
            toBackground = toBackground && gWorld.fogColour[i] == float(gWorld.backgroundColour[1 + i]) * 0.003921568f;
        fog += f.fogToAlpha ? "to Alpha" : toBackground ? "to Background" : "to Color";
        InfoText(16, fog.c_str());
    }
}

void ShowTimeAndSize() {
    std::time_t now = std::time(nullptr);
    uint64_t written = gStatJob.outputBytesWritten;
    if (gStat.previousReport == 0) {
        gStat.previousReport = gStatJob.startTime;
    } else {
        int64_t a = int64_t(gStatJob.framesDone) + 1;
        int64_t frameSize = int64_t(written - gStat.writtenAtPrevious);
        Stat_SetInfo(51, PStr_FromKilobytes(uint64_t(frameSize)));
        if (gStat.previousFrameSize != INT32_MAX) Stat_SetInfo(52, Kilobytes(frameSize - gStat.previousFrameSize));
        gStat.previousFrameSize = frameSize;
        int64_t count = int64_t(gStatJob.frameCount);
        gStat.estimatedRemaining = (count - a) * (int64_t(written) / a);
        int64_t average = int64_t(written) / a * (gStatJob.fieldsMode ? 2 : 1);
        Stat_SetInfo(53, PStr_FromKilobytes(uint64_t(average)));
        Stat_SetInfo(54, PStr_FromKilobytes(uint64_t(int64_t(written) + gStat.estimatedRemaining)));
        Stat_SetInfo(55, PStr_FromKilobytes(uint64_t(gStat.estimatedRemaining)));
        Stat_SetInfo(56, PStr_FromKilobytes(uint64_t(gStat.freeSpace)));
        Stat_SetInfo(43, Stat_StatusLine());
        int64_t frameTime = int64_t(now - gStat.previousReport);
        Stat_SetInfo(45, PStr_ElapsedTime(frameTime));
        if (gStat.previousFrameTime != INT32_MAX) Stat_SetInfo(46, PStr_ElapsedTime(frameTime - gStat.previousFrameTime));
        gStat.previousFrameTime = frameTime;
        int64_t elapsed = int64_t(now - gStatJob.startTime);
        Stat_SetInfo(47, PStr_ElapsedTime(elapsed / a * (gStatJob.fieldsMode ? 2 : 1)));
        int64_t remaining = (count - a) * elapsed / a;
        Stat_SetInfo(48, PStr_ElapsedTime(int64_t(now) + remaining - int64_t(gStatJob.startTime)));
        Stat_SetInfo(49, PStr_ElapsedTime(remaining));
        Stat_SetInfo(50, PStr_ClockTime(now + remaining, now));
        gStat.previousReport = now;
    }
    gStat.writtenAtPrevious = written;
}

void SetPreviewArea() {
    const int32_t* rect = gBlock->previewRect;  // left, top, right, bottom
    int32_t innerLeft = rect[0] + 6, innerTop = rect[1] + 6;
    int32_t innerWidth = rect[2] - rect[0] - 12, innerHeight = rect[3] - rect[1] - 12;
    float frameWidth = float(gFrame.width), frameHeight = float(gFrame.height);
    if (frameWidth <= 0 || frameHeight <= 0 || innerWidth <= 0 || innerHeight <= 0) return;
    float sx = float(innerWidth) / frameWidth, sy = float(innerHeight) / frameHeight;
    float s = sx < sy ? sx : sy;
    if (s > 1.0f) s = 1.0f;
    auto nearest = [](double x) { return int32_t(std::floor(x + 0.5)); };
    int32_t width = nearest(double(frameWidth) * s), height = nearest(double(frameHeight) * s);
    int32_t left = innerLeft + nearest((double(innerWidth) - double(frameWidth) * s) / 2);
    int32_t top = innerTop + nearest((double(innerHeight) - double(frameHeight) * s) / 2);
    int32_t fitted[6] = {top, left, top + height, left + width, width, height};
    if (std::memcmp(fitted, gStat.fitted, sizeof fitted) == 0) return;
    std::memcpy(gStat.fitted, fitted, sizeof fitted);
    if (gBlock->previewPixels == nullptr) return;
    for (int32_t y = rect[1]; y < rect[3]; ++y) {
        unsigned char* row = gBlock->previewPixels + int64_t(y) * gBlock->previewRowBytes;
        for (int32_t x = rect[0]; x < rect[2]; ++x) {
            bool inside = x >= left - 1 && x < left + width + 1 && y >= top - 1 && y < top + height + 1;
            static const unsigned char kInside[4] = {0, 0, 0, 255}, kOutside[4] = {255, 255, 255, 0};
            std::memcpy(row + 4 * x, inside ? kInside : kOutside, 4);
        }
    }
    std::memcpy(gBlock->previewDirty, rect, sizeof gBlock->previewDirty);
}

}  // namespace

float Stat_Clamp(float fraction) {
    if (!(fraction > 0.0f)) return 0.0f;
    return fraction >= 1.0f ? 1.0f : fraction;
}

void Stat_SetReporting(bool on) { gStat.reporting = on; }

void Stat_SetStatus(const unsigned char* activity, const unsigned char* noun, int32_t first, int32_t last,
                    int32_t current, uint32_t stageTotal, uint32_t frameHeight, uint32_t stageDone, uint32_t bandDone,
                    uint32_t bandTop, uint32_t bandBottom, const uint32_t colours[4]) {
    if (!Active()) return;
    SetTexts(activity, noun, first, last, current);
    gStat.scaleA = 1.0f / float(stageTotal);
    gStat.scaleB = 1.0f / float(frameHeight);
    for (int i = 0; i < 4; ++i) PutColour(i, colours[i]);
    PutFraction(gBlock->bandTop, float(bandTop) * gStat.scaleB);
    PutFraction(gBlock->bandBottom, float(bandBottom) * gStat.scaleB);
    PutFraction(gBlock->stageProgress, float(stageDone) * gStat.scaleA);
    PutFraction(gBlock->bandProgress, float(bandDone) * gStat.scaleA);
    gStat.lastStage = stageDone;
    gStat.lastBand = bandDone;
}

void Stat_SetSimpleStatus(const unsigned char* activity, const unsigned char* noun, int32_t first, int32_t last,
                          int32_t current, uint32_t stageTotal, uint32_t stageDone) {
    if (!Active()) return;
    SetTexts(activity, noun, first, last, current);
    gStat.scaleA = 1.0f / float(stageTotal);
    gStat.scaleB = 1.0f;
    const uint32_t colours[4] = {0, 0xFFFFFF00u, 0, 0xFFFFFF00u};
    for (int i = 0; i < 4; ++i) PutColour(i, colours[i]);
    PutFraction(gBlock->bandTop, 0.0f);
    PutFraction(gBlock->bandBottom, 1.0f);
    PutFraction(gBlock->stageProgress, float(stageDone) * gStat.scaleA);
    PutFraction(gBlock->bandProgress, 1.0f);
    gStat.lastStage = stageDone;
    gStat.lastBand = 0;
}

void Stat_UpdateStageProgress(uint32_t stageDone, int32_t current) {
    if (!Active()) return;
    Put(gBlock->countCurrent, current, gBlock->statusFlags, 0x20u);
    if (stageDone > gStat.lastStage) {
        PutFraction(gBlock->stageProgress, float(stageDone) * gStat.scaleA);
        gStat.lastStage = stageDone;
    }
}

void Stat_UpdateProgress(uint32_t stageDone, uint32_t bandDone, int32_t current) {
    if (!Active()) return;
    Stat_UpdateStageProgress(stageDone, current);
    if (bandDone > gStat.lastBand) {
        PutFraction(gBlock->bandProgress, (gBlock->bandBottom - gBlock->bandTop) * (float(bandDone) * gStat.scaleA));
        gStat.lastBand = bandDone;
    }
}

void Stat_CompleteProgress() {
    if (!Active()) return;
    Put(gBlock->countCurrent, gBlock->countLast, gBlock->statusFlags, 0x20u);
    PutFraction(gBlock->stageProgress, 1.0f);
    PutFraction(gBlock->bandProgress, 1.0f);
}

void Stat_InitFrameRange() {
    if (!Active()) return;
    SetFrameField(gBlock->frameFirst, gStatJob.firstFrame, 2);
    SetFrameField(gBlock->frameLast, gStatJob.frameCount == 1 ? gStatJob.firstFrame : INT32_MIN, 4);
    SetFrameField(gBlock->frameCurrent, gStatJob.firstFrame, 1);
}

void Stat_SetFrameRange() {
    if (!Active()) return;
    uint32_t n = gStatJob.frameCount / (gStatJob.fieldsMode ? 2 : 1);
    int32_t step = (gStatJob.frameIncrement == 1 || n == 1) ? 1 : gStatJob.frameIncrement;
    SetFrameField(gBlock->frameFirst, gStatJob.firstFrame, 2);
    SetFrameField(gBlock->frameLast, int32_t(int64_t(gStatJob.firstFrame) + (int64_t(n) - 1) * step), 4);
    SetFrameField(gBlock->frameCurrent, gStatJob.firstFrame, 1);
    SetFrameField(gBlock->frameStep, step, 8);
}

void Stat_SetCurrentFrame() {
    if (!Active()) return;
    uint32_t d = gStatJob.framesDone / (gStatJob.fieldsMode ? 2 : 1);
    SetFrameField(gBlock->frameCurrent, int32_t(int64_t(gStatJob.firstFrame) + int64_t(d) * gStatJob.frameIncrement), 1);
}

void Stat_SetOutputFile(EngineFile* file) {
    if (!Active()) return;
    gStat.freeSpace = ANIO_FreeSpace(file);
    Stat_SetInfo(44, ANIO_LeafName(file));
    Stat_SetInfo(42, ANIO_FolderName(file));
}

void Stat_SetInfo(int item, const unsigned char* text) {
    if (gBlock == nullptr || item < 1 || item > kCameraInfoItems) return;
    unsigned char* field = gBlock->infoText[item - 1];
    if (PStr_Compare(field, text) == 0) return;
    PStr_Copy(field, text);
    gBlock->infoFlags[item] = 1;
    gBlock->infoFlags[0] = 1;
}

const unsigned char* Stat_StatusLine() {
    if (gStat.estimatedRemaining >= gStat.freeSpace) return PStr_FromCString("Caution: Low disk space!");
    return PStr_FromCString(gStatJob.frameCount < 2 ? "Status: Rendering Frame" : "Status: Rendering Animation");
}

void Stat_Event(int32_t event) {
    if (!Active()) return;
    switch (event) {
        case kStatResetJob:
            gStat.previousReport = 0;
            gStat.estimatedRemaining = 0;
            gStat.freeSpace = 1;
            gStat.previousFrameTime = INT32_MAX;
            gStat.previousFrameSize = INT32_MAX;
            std::memset(gStat.fitted, 0, sizeof gStat.fitted);
            Stat_SetInfo(6, PStr_FromKilobytes(gMemoryBudget));
            break;
        case kStatShowMapRender:
            InfoText(43, gFrame.imageType == 1 ? "Status: Rendering Z Buffer" : "Status: Rendering Map");
            break;
        case kStatShowRenderSettings:
            ShowRenderSettings();
            break;
        case kStatShowSceneStatistics:
            ShowFrameTexts();
            ShowGeometryCounts();
            Stat_SetInfo(43, Stat_StatusLine());
            break;
        case kStatSetPreviewArea:
            SetPreviewArea();
            break;
        case kStatShowTimeAndSize:
            ShowTimeAndSize();
            break;
        default:
            break;
    }
}

const unsigned char* Stat_ImageTypeName(int32_t type, int32_t subMode, int32_t outputDepth) {
    static const char* const kBlackAndWhite[4] = {"B&W Edges Only", "B&W Filled Edges", "B&W Dithered", "B&W Summation"};
    const int32_t u = ((subMode % 4) + 4) % 4;
    if (type == 0) return PStr_FromCString(kBlackAndWhite[u]);
    if (type == 1) return PStr_FromCString("Z Buffer");
    if (type >= 4 && type <= 7) {
        if (u == 0 || u == 2) return PStr_FromCString("256 Colors");
        if (u == 1) return PStr_FromCString("256 Shades");
        return PStr_FromCString(outputDepth == 16 ? "Thousands" : outputDepth == 24 ? "Millions" : "Millions+");
    }
    char text[32];
    std::snprintf(text, sizeof text, "Dev=%d", type);
    return PStr_FromCString(text);
}

const unsigned char* Stat_RenderLevelName(uint32_t level) {
    switch (level) {
        case 0: return PStr_FromCString("Wireframe");
        case 1: return PStr_FromCString("Flat Shading");
        case 2:
        case 3: return PStr_FromCString("Phong Shading");
        case 4: return PStr_FromCString("Ray Traced");
        default: {
            char text[16];
            std::snprintf(text, sizeof text, "%u", level);
            return PStr_FromCString(text);
        }
    }
}

const unsigned char* Stat_BackgroundColorName(uint8_t r, uint8_t g, uint8_t b) {
    auto pure = [](uint8_t c) { return c == 0 || c == 255; };
    if (pure(r) && pure(g) && pure(b)) {
        static const char* const kNames[8] = {"Black", "Blue", "Green", "Cyan", "Red", "Magenta", "Yellow", "White"};
        return PStr_FromCString(kNames[(r ? 4 : 0) | (g ? 2 : 0) | (b ? 1 : 0)]);
    }
    return PStr_FromCString(r == g && g == b ? "Shade" : "Color");
}

void Stat_UpdateInfo(int32_t group) {
    // Group 6: the frame's resolution, projection and colour texts with the scene's figures.
    if (group == 6) Stat_Event(kStatShowSceneStatistics);
}
