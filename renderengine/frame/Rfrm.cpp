// Frame set-up: decoding a frame block's render options into the frame's switches and rectangles, and the
// frame's gamma tables.
#include "renderengine/frame/Rfrm.h"

#include <cmath>
#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Scal.h"
#include "renderengine/scene/Surface.h"

FrameSettings gFrame;

namespace {

constexpr uint32_t kDefaultWord1 = 4, kDefaultWord2 = 3, kDefaultWord3 = 0, kDefaultWidth = 640,
                   kDefaultHeight = 480, kDefaultLow = 0, kDefaultHigh = 255;

bool Bit(uint32_t word, int bit) { return (word & (1u << bit)) != 0; }

int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }

// Every switch of the set that black-and-white and plain depth frames turn off.
void SwitchOffShadingSet(FrameSettings& f) {
    f.word3Bit18 = f.fogToAlpha = f.textures = f.reflections = f.colorBlending = f.transparencies = false;
    f.shadows = f.switch10 = f.motionBlur = f.outlines = false;
    f.rtShadows = f.rtReflections = f.rtRefractions = f.rtShaders = f.rayTracing = f.shadingPass = false;
}

// Hands the values that groups and shaders start from to their modules.
void ShareFrameValues(const FrameSettings& f) {
    gGroupFrame.grid = f.grid;
    gGroupFrame.defaultLineWidth = f.defaultLineWidth;
    gGroupFrame.renderLevel = f.renderLevel;
    gGroupFrame.rayTracing = f.rayTracing;
    gShaderSwitches.renderFlags = f.optionWordA;
    gShaderSwitches.fullRenderFeatures = f.transparencies;
    gShaderSwitches.textures = f.textures;
    gShaderSwitches.rayTracedShaders = f.rtShaders;
    gShaderSwitches.reducedShading = false;
}

}  // namespace

void RFRM_SetFrameDefaults() {
    std::memset(&gFrame, 0, sizeof gFrame);
    gFrame.jobFrameDuration = 1.0 / 30.0;
    gFrame.frameDuration = 1.0 / 30.0;
    RFRM_SetRenderOptions(kDefaultWord1, kDefaultWord2, kDefaultWord3, kDefaultWidth, kDefaultHeight, kDefaultLow,
                          kDefaultHigh, 1.0f);
    gFrame.decodeA = gFrame.decodeB = ByteToUnit;
}

void RFRM_SetRenderOptions(uint32_t w1, uint32_t w2, uint32_t w3, int32_t width, int32_t height, int32_t low,
                           int32_t high, float line) {
    FrameSettings& f = gFrame;
    f.optionWordA = w1;
    f.optionWordB = w2;
    f.optionWordC = w3;
    f.adaptiveLow = low;
    f.adaptiveHigh = high;
    f.lineThickness = line;
    uint32_t L = uint32_t(low), U = uint32_t(high);

    // 1. The words themselves.
    f.imageType = int32_t(w1 & 15);
    f.subMode = int32_t(w2);
    f.outputLow = L;
    f.outputHigh = U;
    f.bwImage = f.imageType == 0;
    f.depthImage = f.imageType == 1;
    f.levelsInverted = U < L;
    f.levelsInvertedHigh = f.levelsInverted && U >= 128;
    f.depthPass = f.depthImage || f.levelsInverted;
    for (int i = 0; i < 3; ++i) f.mapChannel[i] = !Bit(w1, 31 - i);
    f.feature1 = !Bit(w1, 28);
    f.feature3 = !Bit(w1, 27);
    f.feature4 = !Bit(w1, 26);
    f.feature5 = !Bit(w1, 25);
    f.rtShadows = gSettings.rtShadowAllowed && !Bit(w1, 24);
    f.rtReflections = gSettings.rtReflectionAllowed && !Bit(w1, 23);
    f.rtRefractions = gSettings.rtRefractionAllowed && !Bit(w1, 22);
    f.rtShaders = gSettings.rtShaderAllowed && !Bit(w1, 21);
    f.renderLevel = (w3 + 1) & 15;

    // 2. By the kind of frame.
    if (f.bwImage) {
        f.subSampling = false;
        if (f.renderLevel > 1) f.renderLevel = 1;
        SwitchOffShadingSet(f);
    } else if (f.depthPass) {
        f.subSampling = false;
        if (f.renderLevel >= 1 && !Bit(w3, 12) && Bit(w3, 5)) {
            SwitchOffShadingSet(f);
            f.textures = f.transparencies = f.shadingPass = true;
        } else {
            if (f.renderLevel > 1) f.renderLevel = 1;
            SwitchOffShadingSet(f);
        }
    } else {
        f.subSampling = !Bit(w2, 2);
        f.word3Bit18 = Bit(w3, 18);
        f.fogToAlpha = !Bit(w3, 10);
        f.textures = f.renderLevel >= 1 && !Bit(w3, 12);
        f.reflections = f.renderLevel >= 1 && !Bit(w3, 11);
        f.colorBlending = f.renderLevel >= 1 && !Bit(w3, 14);
        f.transparencies = Bit(w3, 5);
        f.shadows = !Bit(w3, 4) && f.renderLevel >= 3;
        f.switch10 = !Bit(w3, 15);
        f.motionBlur = f.subSampling && Bit(w3, 20) && (!gCtrl.qfxOutput || gCtrl.qfxFormat == 1);
        f.outlines = Bit(w3, 23);
        bool traced = f.renderLevel >= 4;
        f.rtShadows = f.rtShadows && traced;
        f.rtReflections = f.rtReflections && traced;
        f.rtRefractions = f.rtRefractions && traced;
        f.rtShaders = f.rtShaders && traced;
        f.rayTracing = f.rtShadows || f.rtReflections || f.rtRefractions || f.rtShaders;
        f.shadingPass = f.textures || f.reflections || f.colorBlending || f.transparencies || f.motionBlur ||
                        f.renderLevel >= 2;
    }

    // 3. In every case.
    f.streakBlur = Bit(w3, 19) || f.motionBlur;
    f.fieldsMode = Bit(w3, 9) && !f.depthImage;
    f.oddFieldFirst = Bit(w3, 8) && !f.depthImage;
    f.gradient1On = Bit(w3, 7);
    f.gradient2On = Bit(w3, 13);
    f.worldMaps = Bit(w3, 6);
    f.bandPassLimit = (w3 >> 24) == 0 ? 2147483647u : (w3 >> 24);
    f.width = Clamp(width, 1, 32767);
    f.height = Clamp(height, 1, 32767);
    if (f.fieldsMode && (f.height & 1) != 0) f.height += 1;   // 32767 + 1 still fits the rectangle words

    // 4. Sampling and output kind.
    bool oddCounter = (gCtrl.framesDone & 1) != 0;
    auto noSampling = [&] {
        f.oversampling = f.adaptive = false;
        f.grid = 1;
        f.gridShift = f.gridMask = f.aaCode = 0;
        f.sampleWeight = 1.0f;
        f.samplingDivisor = 1;
    };
    if (f.depthPass) {
        noSampling();
        f.subMode = 0;
        f.palettedOutput = false;
        f.defaultLineWidth = 0.5f * line;
        f.fogToAlpha = f.fieldsMode = f.oddFieldFirst = f.secondField = false;
        f.toQfx = f.toMovie = f.toPict = false;
        f.outputDepth = 0;
    } else if (f.bwImage) {
        noSampling();
        f.subMode = int32_t(w2 & 3);
        if (line > 0.0f || f.subMode < 2) f.subMode |= 4;
        f.palettedOutput = false;
        f.defaultLineWidth = 0.5f;
        f.secondField = f.fieldsMode && oddCounter;
        f.toQfx = gCtrl.qfxOutput && !gCtrl.tempRender;
        f.toMovie = gCtrl.movieOutput && !gCtrl.qfxOutput && !gCtrl.tempRender && (!f.fieldsMode || f.secondField);
        f.toPict = gCtrl.pictOutput && !gCtrl.qfxOutput && !gCtrl.tempRender && (!f.fieldsMode || f.secondField);
        f.outputDepth = 1;
    } else {
        if (f.subSampling) {
            f.oversampling = true;
            f.aaCode = (w2 >> 3) & 15;
            f.adaptive = f.aaCode == 1 || f.aaCode == 3;
            uint32_t shift = (w2 >> 8) & 7;
            if (shift > 6) shift = 6;
            if (shift == 0) shift = 2;
            f.gridShift = shift;
            f.grid = 1u << shift;
            f.gridMask = f.grid - 1;
            f.sampleWeight = 1.0f / float(f.grid * f.grid);
            uint32_t baseShift = (w2 >> 11) & 7;
            uint32_t a = 1u << (baseShift < 6 ? baseShift : 6);
            f.samplingDivisor = a < f.grid ? f.grid / a : 1;
        } else {
            noSampling();
        }
        f.defaultLineWidth = 0.5f * line;
        f.secondField = f.fieldsMode && oddCounter;
        f.palettedOutput = (w2 & 3) == 2;
        if ((w2 & 3) == 2 || (w2 & 3) == 0) {
            f.outputDepth = 24;
            f.subMode = int32_t(w2 & 3);
            f.toQfx = f.toMovie = f.toPict = false;
        } else {
            uint32_t d = (w2 >> 14) & 7;
            static const int32_t kDepths[] = {0, 8, 16, 24, 32};
            if (d == 0) {
                f.outputDepth = (w2 & 3) == 1 ? 8 : 32;
                f.subMode = int32_t(w2 & 3);
            } else {
                f.outputDepth = kDepths[d < 4 ? d : 4];
                f.subMode = d == 1 ? 1 : 3;
            }
            f.toQfx = gCtrl.qfxOutput && !gCtrl.tempRender;
            f.toMovie = gCtrl.movieOutput && !f.toQfx && !gCtrl.tempRender && (!f.fieldsMode || f.secondField);
            f.toPict = gCtrl.pictOutput && !f.toQfx && !gCtrl.tempRender && (!f.fieldsMode || f.secondField);
        }
    }

    // 5. Output levels.
    if (f.aaCode == 3) {
        f.outputLow = L < 255 ? L : 255;
        f.outputHigh = U < 255 ? U : 255;
        if (f.outputLow > f.outputHigh) {
            f.outputLow = 0;
            f.outputHigh = 255;
        }
    } else if (f.aaCode == 1) {
        f.outputLow = f.outputHigh = 255;
    } else {
        f.outputLow = 0;
        f.outputHigh = 255;
    }
    f.outputSpan = f.outputHigh - f.outputLow;
    f.fullOutputRange = f.outputLow == 0 && f.outputHigh == 255;
    if (f.subSampling) {
        if (f.outputLow == 255) f.oversampling = f.adaptive = false;
        else if (f.outputHigh == 0) f.adaptive = false;
    }

    // 6, 7. The two rectangles.
    Rec_SetRect(&f.frameRect, 0, 0, f.width, f.height);
    int32_t h = f.height >> 1, w = f.width >> 1;
    if (f.bwImage) {
        Rec_SetRect(&f.sampleRect, -w, -h, f.width - w + 1, f.height - h + 1);
    } else if (f.subSampling) {
        int32_t g = int32_t(f.grid);
        int32_t y = ((f.height * g) >> 1) + g, x = ((f.width * g) >> 1) + g;
        Rec_SetRect(&f.sampleRect, -x, -y, x, y);
    } else {
        Rec_SetRect(&f.sampleRect, -w, -h, f.width - w, f.height - h);
    }
    // The surface pass of the groups read for this frame tests their facets against the whole sample raster.
    gRenderWindow = {f.sampleRect.top, f.sampleRect.left, f.sampleRect.bottom, f.sampleRect.right};
    ShareFrameValues(f);
}

// --- Gamma tables -----------------------------------------------------------------------------------------------

namespace {

float PowerFloat(long double base, long double exponent) {
    return float(std::pow(10.0L, exponent * std::log10(base)));
}

int32_t Nearest(double x) { return int32_t(x < 0.0 ? x - 0.5 : x + 0.5); }

bool BuildTables(float gamma, bool encodeTo12Bit, float** decode, int32_t** linear, int32_t** encode) {
    *decode = static_cast<float*>(Arena_Allocate(1024));
    *linear = static_cast<int32_t*>(Arena_Allocate(1024));
    *encode = static_cast<int32_t*>(Arena_Allocate(16388));
    if (*decode == nullptr || *linear == nullptr || *encode == nullptr) return false;
    (*decode)[0] = 0.0f;
    (*linear)[0] = 0;
    (*encode)[0] = 0;
    for (int i = 1; i <= 255; ++i) {
        float h = PowerFloat((long double)i / 255.0L, gamma);
        (*decode)[i] = h > 1.0f ? 1.0f : h;
        int32_t v = Nearest(double(h) * 4080.0);
        (*linear)[i] = v < i ? i : (v > 4080 ? 4080 : v);
    }
    for (int j = 1; j <= 4079; ++j) {
        float h = PowerFloat((long double)j / 4080.0L, 1.0L / (long double)gamma);
        if (encodeTo12Bit) {
            int32_t v = Nearest(double(h) * 4080.0 + 1.0);
            (*encode)[j] = v > 16 * j ? 16 * j : (v > 4080 ? 4080 : v);
        } else {
            int32_t v = Nearest(double(h) * 255.0 + 1.0);
            (*encode)[j] = v > j ? j : (v > 255 ? 255 : v);
        }
    }
    for (int j = 4080; j <= 4096; ++j) (*encode)[j] = encodeTo12Bit ? 4080 : 255;
    return true;
}

}  // namespace

void RFRM_BuildGammaTables() {
    FrameSettings& f = gFrame;
    float gammaA = gCamera.gammaA, gammaB = gCamera.gammaB;
    f.gammaAOn = gammaA != 1.0f && !f.bwImage;
    f.gammaBOn = gammaB != 1.0f && !f.bwImage;
    f.gammaRatioOn = gammaA != gammaB && !f.bwImage;
    f.decodeA = f.decodeB = ByteToUnit;
    f.linearA = f.encodeA = f.linearB = f.encodeB = f.gammaRatio = nullptr;
    if (f.gammaAOn) {
        float* decode = nullptr;
        if (!BuildTables(gammaA, false, &decode, &f.linearA, &f.encodeA)) {
            Err_ReportOutOfMemory(kRfrmCode, 4, 18436, nullptr);
            return;
        }
        f.decodeA = decode;
    }
    if (f.gammaBOn) {
        f.outputLow *= 16;
        f.outputHigh *= 16;
        f.outputSpan *= 16;
        float* decode = nullptr;
        if (!BuildTables(gammaB, true, &decode, &f.linearB, &f.encodeB)) {
            Err_ReportOutOfMemory(kRfrmCode, 5, 18436, nullptr);
            return;
        }
        f.decodeB = decode;
    }
    if (f.gammaRatioOn) {
        f.gammaRatio = static_cast<int32_t*>(Arena_Allocate(1024));
        if (f.gammaRatio == nullptr) {
            Err_ReportOutOfMemory(kRfrmCode, 6, 1024, nullptr);
            return;
        }
        f.gammaRatio[0] = 0;
        f.gammaRatio[255] = 255;
        for (int i = 1; i <= 254; ++i) {
            long double a = std::pow(10.0L, (long double)gammaA * std::log10((long double)i / 255.0L));
            float h = PowerFloat(a, 1.0L / (long double)gammaB);
            int32_t v = Nearest(double(h) * 255.0 + 1.0);
            f.gammaRatio[i] = v > 255 ? 255 : v;
        }
    }
}
