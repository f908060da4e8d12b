// QFX output: the per-row lines of the frame's QFX mode, and the engine's binding to the outside device.
//
// The device is an in-process component of another maker that this platform does not have. Its layer
// answers that no device is installed, so creation fails with "class not registered" and every later call
// takes the no-device path; the interpreter then renders to files.
#include <algorithm>
#include <cmath>

#include "renderengine/control/Cmra.h"
#include "renderengine/services/Err.h"
#include "renderengine/output/Out.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/services/Stat.h"

QfxLineRecord gQfxLines;
QfxChannels gQfxChannels;

namespace {

using HResult = int32_t;
constexpr HResult kOk = 0;
constexpr HResult kClassNotRegistered = int32_t(0x80040154u);

bool Succeeded(HResult h) { return h >= 0; }

// --- The component layer: no QFX device is installed on this platform -----------------------------------
HResult Com_Initialize() { return kOk; }
HResult Com_CreateDevice(void** device) {
    *device = nullptr;
    return kClassNotRegistered;
}
void Com_Uninitialize() {}

void* gDevice = nullptr;
HResult gLastResult = kClassNotRegistered;

const unsigned char kCompilingQfx[] = "\x0d" "Compiling QFX";
const unsigned char kFacet[] = "\x05" "Facet";

int32_t Q(double x) { return x > 0.0 ? int32_t(std::floor(std::min(x, 1.0) * 255.9)) : 0; }
int32_t R(double x) { return int32_t(x < 0 ? x - 0.5 : x + 0.5); }
double Fraction(uint32_t byte) { return double(byte) / 255.0; }

const float* ChannelRow(const float* base, int32_t bufferRow) {
    const QfxChannels& c = gQfxChannels;
    if (base == nullptr) return nullptr;
    return c.border ? base + int64_t(bufferRow + 1) * c.rowFloats + 1 : base + int64_t(bufferRow) * c.rowFloats;
}

float At(const float* row, int32_t j) { return row != nullptr ? row[j] : 0.0f; }

QfxWarpLines& Slot(int k) { return k == 0 ? gQfxLines.slot0 : k == 1 ? gQfxLines.slot1 : gQfxLines.slot2; }

void SetWarp(int k, int32_t j, int32_t weight, double first, double second) {
    QfxWarpLines& s = Slot(k);
    if (s.weight != nullptr) s.weight[j] = uint8_t(weight);
    if (s.first != nullptr) s.first[j] = first;
    if (s.second != nullptr) s.second[j] = second;
}

void SetByte(uint8_t* line, int32_t j, int32_t v) {
    if (line != nullptr) line[j] = uint8_t(v);
}

void SetColour(int32_t j, int32_t b, int32_t g, int32_t r) {
    if (gQfxLines.colour == nullptr) return;
    gQfxLines.colour[j * 3 + 0] = uint8_t(b);
    gQfxLines.colour[j * 3 + 1] = uint8_t(g);
    gQfxLines.colour[j * 3 + 2] = uint8_t(r);
}

}  // namespace

// --- Device ----------------------------------------------------------------------------------------------------

bool Qfx_CreateDevice(const unsigned char*, uint32_t) {
    gDevice = nullptr;
    gLastResult = Com_Initialize();
    if (Succeeded(gLastResult)) gLastResult = Com_CreateDevice(&gDevice);
    // A device, once one exists, answers its initialise operation here.
    return Succeeded(gLastResult) && gDevice != nullptr;
}

bool Qfx_DeviceMissing() { return gLastResult == kClassNotRegistered; }

// The layer never yields a device, so no line has anywhere to go.
bool Qfx_SendLine(const QfxLineRecord*) { return false; }

void Qfx_Finish() {
    gDevice = nullptr;
    Com_Uninitialize();
}

void Qfx_Abort() {
    gDevice = nullptr;
    Com_Uninitialize();
}

// --- Lines -------------------------------------------------------------------------------------------------------

void Qfx_FillLine(const PixelWord* row, int32_t bufferRow, int32_t width) {
    const QfxChannels& c = gQfxChannels;
    QfxLineRecord& l = gQfxLines;
    const ImageOutput& o = gImageOutput;
    const float* z = ChannelRow(c.z, bufferRow);
    const float* w[3];
    const float* v1[3];
    const float* v2[3];
    for (int k = 0; k < 3; ++k) {
        w[k] = ChannelRow(c.weight[k], bufferRow);
        v1[k] = ChannelRow(c.first[k], bufferRow);
        v2[k] = ChannelRow(c.second[k], bufferRow);
    }
    const double bR = Fraction(o.background[0]), bG = Fraction(o.background[1]), bB = Fraction(o.background[2]);
    for (int32_t j = 0; j < width; ++j) {
        const PixelWord p = row[j];
        const uint32_t cov = Pixel_Byte(p, 0);
        const double A = Fraction(cov);
        double Rc = Fraction(Pixel_Byte(p, 1)), Gc = Fraction(Pixel_Byte(p, 2)), Bc = Fraction(Pixel_Byte(p, 3));
        switch (c.mode) {
            case 0: SetByte(l.value, j, Q(At(z, j))); break;
            case 1:
                SetByte(l.alpha, j, int32_t(cov));
                SetColour(j, Pixel_Byte(p, 3), Pixel_Byte(p, 2), Pixel_Byte(p, 1));
                break;
            case 2: {
                SetColour(j, Pixel_Byte(p, 3), Pixel_Byte(p, 2), Pixel_Byte(p, 1));
                double zz = At(z, j);
                if (zz == 0.0) {
                    SetByte(l.value, j, 0);
                    SetByte(l.alpha, j, int32_t(cov));
                    break;
                }
                if (cov == 0 || zz >= 1.0) {
                    SetByte(l.alpha, j, 0);
                } else {
                    const double k = std::min(A, 1.0 - zz);
                    zz = zz / (1.0 - k);
                    SetByte(l.alpha, j, Q(k));
                }
                SetByte(l.value, j, Q(zz));
                break;
            }
            case 3:
            case 9:
            case 10: {
                const int32_t b = Q(At(w[0], j));
                SetWarp(0, j, b, b != 0 ? At(v1[0], j) : 0.0, b != 0 ? At(v2[0], j) : 0.0);
                break;
            }
            case 4: {
                const int32_t b1 = Q(double(At(w[0], j)) + At(w[1], j)), b2 = Q(At(w[1], j));
                SetWarp(0, j, b1, b1 != 0 ? At(v1[0], j) : 0.0, b1 != 0 ? At(v2[0], j) : 0.0);
                SetWarp(1, j, b2, b2 != 0 ? At(v1[1], j) : 0.0, b2 != 0 ? At(v2[1], j) : 0.0);
                break;
            }
            case 5: {
                int32_t b[3];
                bool k[3];
                for (int i = 0; i < 3; ++i) {
                    b[i] = Q(At(w[i], j));
                    k[i] = b[i] != 0;
                }
                if (b[2] == 255) {
                    b[0] = 0;
                    k[0] = false;
                }
                if (b[0] == 255 || b[2] == 255) {
                    b[1] = 0;
                    k[1] = false;
                }
                const int32_t m = std::max(b[0], b[1]);
                if (m != 0) {
                    if (b[2] == 0 && m < 255) {
                        b[2] = 255 - m;
                        b[0] = b[0] * 255 / m;
                        b[1] = b[1] * 255 / m;
                    }
                    if (b[1] != 0) {
                        if (b[0] == 0 && b[1] < 255) b[0] = 255 - b[1];
                        b[1] = 255;
                    }
                }
                for (int i = 0; i < 3; ++i) SetWarp(i, j, b[i], k[i] ? At(v1[i], j) : 1.1, k[i] ? At(v2[i], j) : 1.1);
                break;
            }
            case 6:
            case 7:
            case 11: {
                const double w1 = std::min(double(At(w[0], j)), 1.0);
                const double S = c.mode == 7 ? std::min(w1 + std::min(double(At(w[1], j)), 1.0), 1.0) : w1;
                if (A < 1.0) {
                    if (A <= S) {
                        Rc = bR;
                        Gc = bG;
                        Bc = bB;
                    } else {
                        const double f = (A - S) / (1.0 - S);
                        Rc = f * Rc + (1.0 - f) * bR;
                        Gc = f * Gc + (1.0 - f) * bG;
                        Bc = f * Bc + (1.0 - f) * bB;
                    }
                }
                double M = std::max(Rc, std::max(Gc, Bc));
                int32_t alpha;
                if (M == 0.0) {
                    alpha = R((1.0 - S) * 255.0);
                    SetColour(j, 0, 0, 0);
                } else if (M == 1.0 || S == 0.0) {
                    alpha = 255;
                    SetColour(j, R(255 * Bc), R(255 * Gc), R(255 * Rc));
                } else {
                    if (M + S < 1.0) M = 1.0 - S;
                    alpha = R(255.0 * M);
                    SetColour(j, R(Bc * 255 / M), R(Gc * 255 / M), R(Rc * 255 / M));
                }
                SetByte(l.alpha, j, alpha);
                if (alpha == 255) {
                    SetWarp(0, j, 0, 0.0, 0.0);
                    if (c.mode == 7) SetWarp(1, j, 0, 0.0, 0.0);
                } else if (c.mode != 7) {
                    SetWarp(0, j, 255, At(v1[0], j), At(v2[0], j));
                } else {
                    const double ratio = S > 0.0 ? w1 / S : 1.0;
                    const int32_t b = Q(ratio);
                    SetWarp(0, j, b, b != 0 ? At(v1[0], j) : 0.0, b != 0 ? At(v2[0], j) : 0.0);
                    if (b == 255) SetWarp(1, j, 0, 0.0, 0.0);
                    else SetWarp(1, j, 255, At(v1[1], j), At(v2[1], j));
                }
                break;
            }
            case 8: {
                if (cov == 0) {
                    SetByte(l.value, j, 0);
                    SetByte(l.alpha, j, 0);
                    SetColour(j, 0, 0, 0);
                    SetWarp(0, j, 0, 0.0, 0.0);
                    break;
                }
                const double wv = At(w[0], j);
                double M = std::max(Rc, std::max(Gc, Bc));
                double v = 0.0, d = 0.0;
                if (M == 0.0) {
                    if (wv < A) {
                        d = A - wv;
                        v = d < 1.0 ? (A - d) / (1.0 - d) : 0.0;  // a fully covered black pixel without warp
                    } else {
                        v = A;
                        d = 0.0;
                    }
                } else if (M == 1.0) {
                    v = 0.0;
                    d = A;
                } else {
                    const double t = wv < A ? wv / A : 1.0;
                    if (M + t < 1.0) M = 1.0 - t;
                    Rc /= M;
                    Gc /= M;
                    Bc /= M;
                    d = M * A;
                    v = (A - d) / (1.0 - d);
                }
                const int32_t value = int32_t(std::floor(v * 255.9));
                SetByte(l.value, j, value);
                SetByte(l.alpha, j, int32_t(std::floor(d * 255.9)));
                SetColour(j, int32_t(std::floor(255.9 * Bc)), int32_t(std::floor(255.9 * Gc)),
                          int32_t(std::floor(255.9 * Rc)));
                if (value == 0) SetWarp(0, j, 0, 0.0, 0.0);
                else SetWarp(0, j, 255, At(v1[0], j), At(v2[0], j));
                break;
            }
            default: break;
        }
    }
}

void Qfx_WriteBand(EngineFile*, BandRows rows, const EngineRect* band, bool hasContent, bool report) {
    const ImageOutput& o = gImageOutput;
    if (report) {
        const uint32_t colours[4] = {0, 64, 0, 255};
        Stat_SetStatus(kCompilingQfx, kFacet, 0, o.facetCount, 0, uint32_t(band->height - 1), uint32_t(o.frame.height),
                       uint32_t(band->height - 1), 0, uint32_t(band->top - o.frame.top),
                       uint32_t(band->bottom - o.frame.top), colours);
    }
    for (int32_t i = 0; i < band->height && !Err_Aborted(); ++i) {
        if (report) {
            if (CMRA_ProgressRequested()) Stat_UpdateProgress(uint32_t(band->height - 1), uint32_t(i), o.facetCount);
            CMRA_Poll();
        }
        auto* row = static_cast<PixelWord*>(rows[i]);
        Qfx_FillLine(row, i, band->width);
        Qfx_SendLine(&gQfxLines);
        if (o.preview) {
            if (hasContent) Out_FlattenOnBackground(row, o.backgroundWord, band->width);
            else
                for (int32_t j = 0; j < band->width; ++j) row[j] = Pixel_Make(255, 0, 0, 0);
        }
    }
    if (report) Stat_CompleteProgress();
    if (o.preview) Out_UpdatePreview(rows, band);
}
