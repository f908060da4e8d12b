// The two renders that skip anti-aliasing: depth (each sample its facet's depth, or distance, as a float)
// and black and white (each sample pure black or pure white, with outlines where the surface changes).
#include <cmath>
#include <cstring>
#include <limits>

#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/output/Out.h"
#include "renderengine/services/PStr.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/services/Stat.h"
#include "renderengine/control/World.h"

namespace {

bool Failed() { return Err_Aborted(); }

uint32_t FloatWord(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

uint32_t Luminance(uint32_t r, uint32_t g, uint32_t b) { return (1225 * r + 2404 * g + 467 * b) >> 12; }

// Widens the frame's depth range by one value.
void Widen(float v, float* nearDepth, float* farDepth) {
    if (v < *nearDepth) *nearDepth = v;
    else if (v > *farDepth) *farDepth = v;
}

}  // namespace

float Sample_DepthToDistance(double x, double y, double plane) {
    const bool perspective = !gCamera.parallel;
    if (!gFrame.depthAsDistance) return float(perspective ? -1.0 / plane : plane);
    double z, f;
    if (perspective) {
        z = -1.0 / plane;
        f = z;
    } else {
        z = plane;
        f = gCamera.projectionScaleInverse;
    }
    double X, Y;
    if (gCamera.generalProjection) {
        X = (x - gCamera.centreX) * f;
        Y = (y - gCamera.centreY) * gCamera.pixelRatio * f;
    } else {
        X = x * f;
        Y = y * f;
    }
    return float(std::sqrt(X * X + Y * Y + z * z));
}

void Sample_BandDepth(BandRecord* band) {
    const FrameSettings& f = gFrame;
    ImageOutput& o = gImageOutput;
    const uint32_t H = uint32_t(band->outputRect.height);
    const uint32_t colours[4] = {64, 128, 0, 255};
    unsigned char activity[kCountedStringBytes], noun[kCountedStringBytes];
    Stat_SetStatus(PStr_FromCStringInto("Sampling Z-Buffer", activity), PStr_FromCStringInto("Facet", noun), 0,
                   int32_t(f.facetTotal), int32_t(f.facetTotal), uint32_t(band->sampleRect.height),
                   uint32_t(f.frameRect.height), uint32_t(band->sampleRect.height), 0,
                   uint32_t(band->outputRect.top - f.frameRect.top),
                   uint32_t(band->outputRect.bottom - f.frameRect.top), colours);
    (void)H;
    const bool floatImage = o.floatDepth;
    const float background = floatImage ? std::numeric_limits<float>::infinity() : 0.0f;
    float nearDepth = o.nearDepth, farDepth = o.farDepth;
    bool anyBackground = false, anyValue = false;
    float last = 0.0f;
    const uint32_t rows = uint32_t(band->sampleRect.height);
    const uint32_t width = uint32_t(band->sampleRect.width);
    for (uint32_t i = 0; i < rows && !Failed(); ++i) {
        if (CMRA_ProgressRequested()) Stat_UpdateProgress(rows, i, int32_t(f.facetTotal));
        RLOP_Poll();
        uint32_t* row = band->colourRows[i];
        if (band->content == 0) {
            Scan_FillWordsPolling(row, width, FloatWord(background));
            anyBackground = true;
            continue;
        }
        const double y = double(band->sampleRect.top + int32_t(i));
        const FacetRecord* previous = nullptr;
        double P = 0.0, pc = 0.0;
        for (uint32_t j = 0; j < width; ++j) {
            const double x = double(band->sampleRect.left + int32_t(j));
            const FacetRecord* facet = row[j] != 0 ? Scan_FacetOfCell(row[j]) : nullptr;
            if (facet == nullptr) {
                row[j] = FloatWord(background);
                anyBackground = true;
                previous = nullptr;
                continue;
            }
            const bool runStart = facet != previous;
            if (runStart) {
                pc = facet->screenPlane[0];
                P = facet->screenPlane[2] + facet->screenPlane[1] * y + pc * x;
                previous = facet;
            } else {
                P += pc;
            }
            const float value = floatImage ? Sample_DepthToDistance(x, y, P) : float(P);
            if (runStart) {
                if (anyValue) Widen(last, &nearDepth, &farDepth);
                Widen(value, &nearDepth, &farDepth);
            }
            last = value;
            anyValue = true;
            row[j] = FloatWord(value);
        }
    }
    if (anyValue) Widen(last, &nearDepth, &farDepth);
    if (anyBackground && !floatImage) farDepth = 0.0f;
    o.nearDepth = nearDepth;
    o.farDepth = farDepth;
    Stat_CompleteProgress();
}

namespace {

// The surface of a sample for the edge test: its facet, or none.
const FacetRecord* FacetOfWord(uint32_t word) { return (word & 1) == 0 && word != 0 ? Scan_FacetOfCell(word) : nullptr; }

uint32_t KindOf(const FacetRecord* f) { return f->flags & 3; }
uint32_t ObjectOf(const FacetRecord* f) { return f->flags >> 16; }

bool SameSurface(const FacetRecord* s, const FacetRecord* neighbour) {
    if (neighbour == s) return true;
    if (neighbour == nullptr) return false;
    if (KindOf(neighbour) <= 1) return true;
    return s != nullptr && ObjectOf(s) != 0 && ObjectOf(neighbour) == ObjectOf(s);
}

}  // namespace

void Sample_BandBlackWhite(BandRecord* band) {
    const uint8_t* bg = gWorld.backgroundColour;
    const uint32_t L = Luminance(bg[1], bg[2], bg[3]);
    const bool inkIsBlack = L >= 128;
    const uint32_t style = uint32_t(gFrame.subMode) & 3;
    const bool edgeTest = (uint32_t(gFrame.subMode) & 4) != 0;
    uint32_t level = style == 0 ? L : (style == 1 ? 128 : 0);
    uint32_t& sum = gImageOutput.blackWhiteSum;
    const PixelWord black = Pixel_Make(255, 0, 0, 0), white = Pixel_Make(255, 255, 255, 255);
    const int32_t rows = band->sampleRect.height - 1;
    const int32_t columns = band->sampleRect.width - 1;
    for (int32_t i = 0; i < rows && !Failed(); ++i) {
        uint32_t* row = band->colourRows[i];
        const uint32_t* below = band->colourRows[i + 1];
        const int32_t y = band->sampleRect.top + i;
        for (int32_t j = 0; j < columns; ++j) {
            const int32_t x = band->sampleRect.left + j;
            const uint32_t word = row[j];
            const FacetRecord* s = FacetOfWord(word);
            if (style >= 2) {
                if ((word & 1) != 0) level = Luminance(Pixel_Byte(word, 1), Pixel_Byte(word, 2), Pixel_Byte(word, 3));
                else if (s != nullptr) level = Luminance(s->colour[1], s->colour[2], s->colour[3]);
                else level = L;
            }
            bool dark;
            if (style == 3) {
                sum += level;
                dark = sum < 255;
                if (!dark) sum -= 255;
            } else {
                dark = level < DitherMatrix[x & 7][y & 7];
            }
            bool ink = dark == inkIsBlack;
            if (!ink) {
                if (s != nullptr && KindOf(s) <= 1) ink = true;
                else if (edgeTest)
                    ink = !SameSurface(s, FacetOfWord(row[j + 1])) || !SameSurface(s, FacetOfWord(below[j]));
            }
            row[j] = (ink == inkIsBlack) ? black : white;
        }
        RLOP_Poll();
    }
}
