// Lens-effect plug-ins: flare preparation per frame, one plug-in run, and the flare pixel rule.
#include "renderengine/post/Lens.h"

#include <cmath>
#include <cstring>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/control/Host.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/control/Rplg.h"
#include "renderengine/control/World.h"

namespace {

inline bool Bit(uint32_t word, int bit) { return (word & (1u << bit)) != 0; }

void FlareOff(LightRecord* light) {
    light->flags &= ~(1u << 7);
    light->falloffFlags |= 2;
}

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Inside the frame's sample rectangle: left and top inclusive, right + 1 and bottom + 1 exclusive.
bool InRaster(double x, double y) {
    const EngineRect& r = gFrame.sampleRect;
    return x >= r.left && x < r.right + 1 && y >= r.top && y < r.bottom + 1;
}

void Widen(LensEffectRecord& r, double x, double y, bool first) {
    float fx = float(x), fy = float(y);
    if (first) {
        r.screenBounds[0] = r.screenBounds[2] = fx;
        r.screenBounds[1] = r.screenBounds[3] = fy;
        return;
    }
    if (fx < r.screenBounds[0]) r.screenBounds[0] = fx;
    if (fy < r.screenBounds[1]) r.screenBounds[1] = fy;
    if (fx > r.screenBounds[2]) r.screenBounds[2] = fx;
    if (fy > r.screenBounds[3]) r.screenBounds[3] = fy;
}

void SampleLightDisc(LightRecord* light, LensEffectRecord& r, double d) {
    r.samples = static_cast<float*>(Arena_Allocate(kLensSampleTableBytes));
    if (r.samples == nullptr) {
        Err_ReportOutOfMemory(kLensCode, kLensSampleMemory, kLensSampleTableBytes, nullptr);
        return;
    }
    const double* p = light->position;
    double theta = std::asin(double(light->auxValue) / d);
    double step = theta * 0.125;
    double u[3] = {p[0] / d, p[1] / d, p[2] / d};
    double w[3] = {-u[2], 0.0, u[0]};
    double v[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    double radiusSquared = double(light->auxValue) * double(light->auxValue);
    double b = -theta;
    for (int row = 0; row < 16 && !Err_Aborted(); ++row, b += step) {
        double a = -theta;
        for (int column = 0; column < 16 && !Err_Aborted(); ++column, a += step) {
            double g1 = CMRA_NextRandom(), g2 = CMRA_NextRandom();
            double a1 = a + g1 * 0x1p-32 * step, b1 = b + g2 * 0x1p-32 * step;
            double q[3];
            for (int i = 0; i < 3; ++i)
                q[i] = d * std::cos(a1) * std::cos(b1) * u[i] + d * std::sin(a1) * v[i] + d * std::sin(b1) * w[i];
            double dq[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
            if (dq[0] * dq[0] + dq[1] * dq[1] + dq[2] * dq[2] >= radiusSquared) continue;
            float* entry = r.samples + 3 * r.sampleCount;
            for (int i = 0; i < 3; ++i) entry[i] = float(q[i]);
            ++r.sampleCount;
            double x = 0.0, y = 0.0;
            CLCS_Project(q, &x, &y);
            if (Bit(light->flags, 9) && !InRaster(x, y)) {
                entry[2] = std::nanf("");
                continue;
            }
            Widen(r, x, y, r.visibleCount == 0);
            ++r.visibleCount;
        }
    }
    if (r.visibleCount == 0) FlareOff(light);
}

void PrepareFlare(LightRecord* light) {
    LensEffectRecord& r = *light->lensEffect;
    const double* p = light->position;
    double d = Length(p);
    r.sampleCount = r.visibleCount = 0;
    r.samples = nullptr;
    double intensity = 1.0;
    uint32_t flags = light->flags;
    if (Bit(flags, 12)) {
        intensity *= std::fabs(double(light->intensity));
        if ((light->falloffFlags & 4) != 0) {
            intensity *= double(light->falloffConstant) / (d * d);
        } else if (Bit(flags, 0)) {
            intensity = d < double(light->range) ? intensity * (1.0 - d * double(light->falloffConstant)) : 0.0;
        }
    }
    if (Bit(flags, 15) && Bit(flags, 1)) {
        double c = (p[0] * light->backDirection[0] + p[1] * light->backDirection[1] + p[2] * light->backDirection[2]) / d;
        double outer = light->outerCosine, inner = light->innerCosine;
        if (c <= outer) {
            intensity = 0.0;
        } else if (c < inner) {
            double t = (c - outer) / (inner - outer);
            if ((light->falloffFlags & 8) != 0)
                t = (light->falloffFlags & 16) != 0 ? std::pow(t, double(light->edgeExponent))
                                             : 1.0 - std::pow(1.0 - t, double(light->edgeExponent));
            intensity *= t;
        }
    }
    if (gWorld.fogType != 0 && Bit(flags, 10)) intensity *= 1.0 - double(Shade_FogAmount(d));
    if (Bit(flags, 11)) intensity *= double(r.distanceScale) / d;
    r.flareIntensity = float(intensity);
    if (!(r.flareIntensity > 0.0f)) FlareOff(light);
    if ((light->falloffFlags & 2) != 0 || !(Bit(light->flags, 9) || Bit(light->flags, 7)) || Err_Aborted()) return;
    if (light->auxValue > 0.0f) {
        SampleLightDisc(light, r, d);
        return;
    }
    double x = 0.0, y = 0.0;
    CLCS_Project(p, &x, &y);
    Widen(r, x, y, true);
    if (Bit(light->flags, 9) && !InRaster(x, y)) FlareOff(light);
}

bool Accepted(int32_t answer) { return answer == 0 || answer == 2 || answer == 8; }

void ReportAnswer(LensEffectRecord& r, int32_t number, int32_t answer) {
    unsigned char text[256];
    RPLG_DescribeError(answer, &r.header, r.entry, text);
    Err_ReportPlugIn(kLensCode, number, answer, text, r.pluginFile);
}

void RotationPart(const double m[16], double out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = 0.0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) out[row * 4 + column] = m[row * 4 + column];
    out[15] = 1.0;
}

void RectWords(const EngineRect& rect, int32_t out[6]) {
    out[0] = rect.top;
    out[1] = rect.left;
    out[2] = rect.bottom;
    out[3] = rect.right;
    out[4] = rect.width;
    out[5] = rect.height;
}

}  // namespace

void LENS_PrepareFlares() {
    for (LightRecord* light = gLights.lensEffects; light != nullptr && !Err_Aborted(); light = light->nextLensEffect)
        if (Bit(light->flags, 6) && light->lensEffect != nullptr) PrepareFlare(light);
}

bool LENS_SetupFlare(LightRecord* light) {
    LensEffectRecord& r = *light->lensEffect;
    const FrameCamera& c = gCamera;
    double n = double(gFrame.grid), w = double(gFrame.width), h = double(gFrame.height);
    PlugSetfRecord s;
    std::memset(&s, 0, sizeof s);
    s.header = r.header;
    s.frameNumber = c.frameNumber;
    s.frameTime = c.frameTime;
    s.frameDuration = c.frameDuration;
    RectWords(gFrame.frameRect, s.frameRect);
    s.viewScale = c.unscaledViewScale;
    s.viewScaleTimesPixelRatio = c.unscaledViewScale * c.pixelRatio;
    s.centreX = c.centreX / n + w * 0.5;
    s.centreY = c.centreY / n + h * 0.5;
    s.motionScale = c.motionScale;
    std::memcpy(s.viewMatrix, c.viewMatrix, sizeof s.viewMatrix);
    RotationPart(c.viewMatrix, s.viewRotation);
    std::memcpy(s.blurViewMatrix, c.blurViewMatrix, sizeof s.blurViewMatrix);
    std::memcpy(s.recordPositions, light->recordPositions, sizeof s.recordPositions);
    double x = 0.0, y = 0.0;
    CLCS_Project(light->position, &x, &y);
    s.lightX = x / n + w * 0.5;
    s.lightY = y / n + h * 0.5;
    s.lightDistance = Length(light->position);
    CLCS_Project(light->blurPosition, &x, &y);
    s.blurLightX = x / n + w * 0.5;
    s.blurLightY = y / n + h * 0.5;
    s.blurLightDistance = Length(light->blurPosition);
    std::memcpy(s.direction, light->backDirection, sizeof s.direction);
    std::memcpy(s.blurDirection, light->blurDirection, sizeof s.blurDirection);
    std::memcpy(s.colour, light->colourBytes, 4);
    s.intensity = r.flareIntensity;
    if ((Bit(light->flags, 7) || Bit(light->flags, 9)) && light->auxValue > 0.0f && r.sampleCount != 0)
        s.intensity *= double(r.visibleCount) / double(r.sampleCount);
    s.falloff = light->range;
    if (light->auxValue != 0.0f) {
        s.radius = light->auxValue;
        double edge[3] = {double(light->auxValue), 0.0, light->position[2]};
        CLCS_Project(edge, &x, &y);
        s.screenRadius = (x - c.centreX) / n;
    }
    s.coneInner = light->innerCosine;
    s.coneOuter = light->outerCosine;
    s.coneExponent = light->edgeExponent;
    s.perspective = c.parallel ? 0.0 : 1.0;
    s.projectionScale = c.projectionScale / n;
    s.one = 1.0;
    s.pixelRatio = c.pixelRatio;
    s.centreXPerPixel = c.centreX / n;
    s.centreYPerPixel = c.centreY / n;
    std::memcpy(s.placement, light->placement, sizeof s.placement);
    RotationPart(light->placement, s.placementRotation);
    std::memcpy(s.blurPlacement, light->blurPlacement, sizeof s.blurPlacement);
    if (Err_Aborted()) return false;
    int32_t answer = r.entry(FourCC("SETF"), sizeof s, &s);
    if (!Accepted(answer)) ReportAnswer(r, kLensSetf, answer);
    return !Err_Aborted();
}

bool LENS_RunFlarePlugin(LightRecord* light, uint32_t* image, const EngineRect& rect) {
    LensEffectRecord& r = *light->lensEffect;
    bool drawn = false;
    r.pluginFile = ANIO_ResolveFileEntry(gCtrl.stream, r.pluginIndex);
    if (r.pluginFile == nullptr) {
        Err_ReportInternal(kLensCode, kLensEntryNotFound, 0, nullptr);
    } else if (!ANIO_Exists(r.pluginFile)) {
        Err_ReportInternal(kLensCode, kLensFileMissing, r.pluginIndex, r.pluginFile);
    } else {
        int32_t status = 0;
        RPLG_LoadLibrary(ANIO_FullPath(r.pluginFile), &r.entry, &r.module, &status);
        if (status != 0) Err_ReportSystem(kLensCode, kLensLoad, status, r.pluginFile);
        if (!Err_Aborted()) {
            PlugHeaderRecord init{r.header};
            int32_t answer = r.entry(FourCC("INIT"), sizeof init, &init);
            if (answer != 0) ReportAnswer(r, kLensInit, answer);
            if (!Err_Aborted()) {
                if (LENS_SetupFlare(light)) {
                    PlugGenfRecord genf{};
                    genf.header = r.header;
                    genf.image = image;
                    genf.rowBytes = rect.width * 4;
                    RectWords(rect, genf.rect);
                    genf.depth = 32;
                    answer = r.entry(FourCC("GENF"), sizeof genf, &genf);
                    if (answer != 0) ReportAnswer(r, kLensGenf, answer);
                    else drawn = true;
                }
                // The plug-in is given FINI even after a refused SETF or GENF.
                PlugHeaderRecord fini{r.header};
                answer = r.entry(FourCC("FINI"), sizeof fini, &fini);
                if (answer != 0 && !Err_Aborted()) ReportAnswer(r, kLensFini, answer);
            }
        }
        if (r.module != nullptr) {
            int32_t unloadStatus = 0;
            if (!RPLG_UnloadLibrary(&r.module, &unloadStatus)) Err_ReportSystem(kLensCode, kLensUnload, unloadStatus, r.pluginFile);
        }
        Arena_ReleasePlugInTo(nullptr);
    }
    ANIO_DisposeFile(r.pluginFile);
    r.pluginFile = nullptr;
    r.entry = nullptr;
    return drawn && !Err_Aborted();
}

void LENS_AddFlarePixel(uint8_t pixel[4], uint32_t flare) {
    uint32_t f[3] = {(flare >> 16) & 255, (flare >> 8) & 255, flare & 255};
    uint32_t m = f[0] > f[1] ? f[0] : f[1];
    if (f[2] > m) m = f[2];
    if (m == 0) return;
    uint32_t a = pixel[0];
    if (a == 255) {
        for (int i = 0; i < 3; ++i) {
            uint32_t sum = pixel[1 + i] + f[i];
            pixel[1 + i] = uint8_t(sum > 255 ? 255 : sum);
        }
    } else if (a == 0) {
        pixel[0] = uint8_t(m);
        for (int i = 0; i < 3; ++i) pixel[1 + i] = uint8_t(f[i] * 255 / m);
    } else {
        uint32_t s[3], o = 0;
        for (int i = 0; i < 3; ++i) {
            s[i] = f[i] * 255 + pixel[1 + i] * a;
            if (s[i] > 65025) s[i] = 65025;
            if (s[i] > o) o = s[i];
        }
        if (o / 255 < a) {
            for (int i = 0; i < 3; ++i) pixel[1 + i] = uint8_t(s[i] / a);
        } else {
            pixel[0] = uint8_t(o / 255);
            for (int i = 0; i < 3; ++i) pixel[1 + i] = uint8_t(s[i] * 255 / o);
        }
    }
}

// --- Flare images ------------------------------------------------------------------------------------------------

namespace {
EngineFile* gFlareFiles[2] = {nullptr, nullptr};   // overlay pass, glow pass
}  // namespace

void LENS_RenderFlares(int32_t pass) {
    const EngineRect& rect = gFrame.frameRect;
    uint64_t count = uint64_t(gFrame.width) * uint64_t(gFrame.height);
    auto* image = static_cast<uint32_t*>(Arena_Allocate(count * 4));
    if (image == nullptr) {
        Err_ReportOutOfMemory(kLensCode, kLensImageMemory, int64_t(count * 4), nullptr);
        return;
    }
    std::memset(image, 0, count * 4);
    for (LightRecord* light = gLights.lensEffects; light != nullptr && !Err_Aborted(); light = light->nextLensEffect)
        if (light->lensEffect != nullptr && (light->falloffFlags & 2) == 0 && int32_t(Bit(light->flags, 13)) == pass)
            LENS_RunFlarePlugin(light, image, rect);
    if (!Err_Aborted()) {
        EngineFile* file = ANIO_NewTempFile(gCtrl.stream);
        if (file == nullptr) {
            Err_ReportSystem(kAnioCode, kAnioTempFile, 0, nullptr);
        } else {
            BFIO_CreateWrite(file, FourCC("OVAR"), FourCC("OVDT"));
            for (uint64_t i = 0; i < count && !Err_Aborted(); ++i) BFIO_WriteInt32(file, image[i]);
            BFIO_CloseWrite(file);
            LENS_CloseFlareFile(pass);
            gFlareFiles[pass != 0 ? 1 : 0] = file;
        }
    }
    Arena_Free(image);
}

EngineFile* LENS_FlareFile(int32_t pass) { return gFlareFiles[pass != 0 ? 1 : 0]; }

void LENS_CloseFlareFile(int32_t pass) {
    EngineFile*& file = gFlareFiles[pass != 0 ? 1 : 0];
    ANIO_DisposeFile(file);
    file = nullptr;
}

void LENS_CompositeFlares(uint8_t** rows, const EngineRect& band) {
    EngineFile* file = gFlareFiles[0];
    if (file == nullptr || Err_Aborted() || !BFIO_Open(file)) return;
    int64_t width = gFrame.width;
    for (int32_t y = 0; y < band.height && !Err_Aborted(); ++y) {
        BFIO_Seek(file, (int64_t(band.top - gFrame.frameRect.top + y) * width + (band.left - gFrame.frameRect.left)) * 4);
        for (int32_t x = 0; x < band.width; ++x) {
            uint32_t value = BFIO_ReadInt32(file);
            if (value == 0) continue;
            if (gFrame.gammaBOn && gFrame.encodeB != nullptr) {
                uint32_t rounding = gFrame.word3Bit18 ? CMRA_NextRandom() >> 28 : 8;
                for (int shift = 0; shift <= 16; shift += 8) {
                    uint32_t channel = (value >> shift) & 255;
                    uint32_t encoded = (rounding + uint32_t(gFrame.encodeB[16 * channel])) >> 4;
                    value = (value & ~(255u << shift)) | ((encoded > 255 ? 255 : encoded) << shift);
                }
            }
            LENS_AddFlarePixel(rows[y] + 4 * x, value);
        }
    }
    BFIO_Close(file);
}
