// Layer compositing for the shading stage, the surface attribute reset, and the per-frame channel buffers of
// the QFX output device.
#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/output/Out.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/shade/Shade.h"

QfxChannelState gQfxChannelState;

namespace {

uint32_t Byte(uint32_t word, int i) { return Pixel_Byte(word, i); }
uint32_t Max3(uint32_t a, uint32_t b, uint32_t c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }

}  // namespace

// --- Layers ----------------------------------------------------------------------------------------------------------

void RLOP_AddLayerBehind(uint32_t* colour, uint32_t* filter, uint32_t layerColour, uint32_t layerFilter) {
    const uint32_t la = Byte(layerColour, 0);
    if (la == 0) return;
    const uint32_t pa = Byte(*colour, 0);
    if (pa == 0) {
        *colour = layerColour;
        *filter = layerFilter;
        return;
    }
    uint8_t p[4], q[4];
    std::memcpy(p, colour, 4);
    std::memcpy(q, filter, 4);
    const uint32_t m = Max3(q[1], q[2], q[3]);
    for (int c = 1; c <= 3; ++c) {
        const uint32_t seen = uint32_t(p[c]) + (((Byte(layerColour, c) + 1) * q[c]) >> 8);
        p[c] = uint8_t(seen > 255 ? 255 : seen);
        q[c] = uint8_t(((Byte(layerFilter, c) + 1) * q[c]) >> 8);
    }
    if (pa + la < 510) p[0] = uint8_t(((255 - m) * pa + (m + 1) * la) >> 8);
    std::memcpy(colour, p, 4);
    std::memcpy(filter, q, 4);
}

namespace {

// Words first .. last of a block of 32-bit words.
void CopyWords(void* to, const void* from, int first, int last) {
    std::memcpy(static_cast<uint8_t*>(to) + 4 * first, static_cast<const uint8_t*>(from) + 4 * first,
                size_t(4 * (last - first + 1)));
}

}  // namespace

void RLOP_ResetSurfaceAttributes(void* sampleWords, const void* materialWords, uint32_t groupFlags,
                                 const void* facetColour, const void* facetValue, const void* objectValue,
                                 void* contextObjectValue) {
    std::memcpy(sampleWords, facetColour, 12);
    std::memcpy(static_cast<uint8_t*>(sampleWords) + 4 * 30, facetValue, 4);
    CopyWords(sampleWords, materialWords, 6, 14);
    CopyWords(sampleWords, materialWords, 18, 23);
    CopyWords(sampleWords, materialWords, 31, 31);
    if ((groupFlags & 0x00070082u) != 0) {
        CopyWords(sampleWords, materialWords, 3, 5);
        CopyWords(sampleWords, materialWords, 24, 26);
        CopyWords(sampleWords, materialWords, 36, 39);
        CopyWords(sampleWords, materialWords, 57, 58);
        std::memcpy(contextObjectValue, objectValue, 4);
    }
    if ((groupFlags & 0x0000ff00u) != 0) {
        CopyWords(sampleWords, materialWords, 15, 17);
        CopyWords(sampleWords, materialWords, 32, 32);
        CopyWords(sampleWords, materialWords, 40, 46);
    }
    if ((groupFlags & 0x01980000u) != 0) {
        CopyWords(sampleWords, materialWords, 27, 29);
        CopyWords(sampleWords, materialWords, 33, 35);
    }
    if ((groupFlags & 0xfe000000u) != 0) CopyWords(sampleWords, materialWords, 47, 53);
}

// The shading stage's form: the context's working values from its object's base values, the facet's colour
// (red, green, blue) into words 0-2 and its alpha into word 30, the highlight cutoff into the sample.
void RLOP_ResetSurfaceValues(ShadeContext* context) {
    static_assert(sizeof(SurfaceValues) == 59 * 4, "surface values are 59 words");
    RenderObject* object = context->object;
    RLOP_ResetSurfaceAttributes(&context->surfaceValues, &object->attributes, object->needsMask,
                                &context->facetColour[1], &context->facetColour[0], &object->highlightCutoff,
                                &context->sample.specularCosineThreshold);
}

// --- QFX channel buffers --------------------------------------------------------------------------------------------

namespace {

bool Failed() { return Err_Aborted(); }

void* NewLine(uint64_t bytes) {
    if (Failed()) return nullptr;
    void* line = Arena_Allocate(bytes);
    if (line == nullptr) {
        Err_ReportOutOfMemory(kRlopCode, kRlopQfxLineMemory, int64_t(bytes), nullptr);
        return nullptr;
    }
    std::memset(line, 0, bytes);
    return line;
}

struct ModeRow {
    bool value, alphaAndColour, floatChannel;
    int warps;              // warp channels 1 .. warps are created
};
// Modes 0 to 11.
constexpr ModeRow kModes[12] = {
    {true, false, true, 0}, {false, true, false, 0}, {true, true, true, 0},  {false, false, false, 1},
    {false, false, false, 2}, {false, false, false, 3}, {false, true, false, 1}, {false, true, false, 2},
    {true, true, false, 1}, {false, false, false, 1}, {false, false, false, 1}, {false, true, false, 1},
};

// Hands the lines to the QFX line writer.
void ShareLines() {
    const QfxChannelState& q = gQfxChannelState;
    gQfxLines.value = q.valueLine;
    gQfxLines.alpha = q.alphaLine;
    gQfxLines.colour = q.colourLine;
    QfxWarpLines* slots[3] = {&gQfxLines.slot0, &gQfxLines.slot1, &gQfxLines.slot2};
    for (int k = 0; k < 3; ++k) *slots[k] = {q.slots[k].weightLine, q.slots[k].firstLine, q.slots[k].secondLine};
}

float** FloatRows(const OutputBuffer* buffer) {
    return buffer == nullptr ? nullptr : reinterpret_cast<float**>(buffer->rows);
}

// Hands the per-pixel float buffers to the shading stage, which adds to them sample by sample: the float
// channel takes the samples' coverage totals, each warp channel its weight and two values. The QFX mode is
// the shading's auxiliary level, a warp channel's slot word its channel index. A frame that does not go to
// the device leaves shading nothing to write, so no pointer of an earlier frame survives.
void ShareFloatBuffers() {
    const QfxChannelState& q = gQfxChannelState;
    ShadeFrame& shade = gShadeFrame;
    shade.auxiliaryOn = gFrame.toQfx;
    shade.auxiliaryLevel = gFrame.toQfx ? gCtrl.qfxFormat : 0;
    shade.auxiliaryCoverage = FloatRows(q.floatChannel);
    for (int c = 0; c < 3; ++c) {
        const QfxWarpChannel& w = q.warps[c];
        const bool on = gFrame.toQfx && w.weight != nullptr;
        shade.auxiliaryChannel[c] = on ? w.slot : -1;
        shade.auxiliaryRows[c][0] = on ? FloatRows(w.weight) : nullptr;
        shade.auxiliaryRows[c][1] = on ? FloatRows(w.first) : nullptr;
        shade.auxiliaryRows[c][2] = on ? FloatRows(w.second) : nullptr;
    }
}

}  // namespace

OutputBuffer* RLOP_RegisterOutputBuffer(BandRecord* band) {
    if (Failed() || band->outputBufferCount >= uint32_t(kMaxOutputBuffers)) return nullptr;
    OutputBuffer* entry = &band->outputBuffers[band->outputBufferCount++];
    entry->elementBytes = 4;
    const uint64_t rows = uint64_t(uint32_t(gFrame.sampleRect.height) >> gFrame.gridShift);
    const uint64_t bytes = rows * sizeof(void*);
    entry->rows = static_cast<void**>(Arena_Allocate(bytes));
    if (entry->rows == nullptr) {
        Err_ReportOutOfMemory(kRlopCode, kRlopQfxRowsMemory, int64_t(bytes), nullptr);
        return entry;
    }
    std::memset(entry->rows, 0, bytes);
    return entry;
}

void RLOP_AddWarpChannel(BandRecord* band, QfxWarpChannel* warp) {
    QfxChannelState& q = gQfxChannelState;
    warp->weight = RLOP_RegisterOutputBuffer(band);
    warp->first = RLOP_RegisterOutputBuffer(band);
    warp->second = RLOP_RegisterOutputBuffer(band);
    const uint64_t width = uint64_t(gFrame.frameRect.width);
    warp->weightLine = static_cast<uint8_t*>(NewLine(width));
    warp->firstLine = static_cast<double*>(NewLine(8 * width));
    warp->secondLine = static_cast<double*>(NewLine(8 * width));
    if (warp->slot > 2) {
        bool oneTaken = false, zeroTaken = false;
        for (const QfxWarpChannel& w : q.warps) {
            oneTaken = oneTaken || w.slot == 1;
            zeroTaken = zeroTaken || w.slot == 0;
        }
        warp->slot = !oneTaken ? 1 : (zeroTaken ? 2 : 0);
    }
    const int slot = warp->slot == 0 ? 0 : (warp->slot == 2 ? 2 : 1);
    q.slots[slot] = {warp->weightLine, warp->firstLine, warp->secondLine};
}

void RLOP_SetUpQfxChannels(BandRecord* band) {
    QfxChannelState& q = gQfxChannelState;
    q.valueLine = q.alphaLine = q.colourLine = nullptr;
    q.floatChannel = nullptr;
    for (QfxWarpChannel& w : q.warps) {
        const int32_t slot = w.slot;
        w = QfxWarpChannel{};
        w.slot = slot;
    }
    for (QfxLineSlot& s : q.slots) s = QfxLineSlot{};
    ShareLines();
    ShareFloatBuffers();
    if (!gFrame.toQfx) return;
    const int32_t mode = gCtrl.qfxFormat;
    if (mode < 0 || mode > 11) return;
    const ModeRow& m = kModes[mode];
    q.warps[0].slot = gCtrl.qfxSelector1;
    q.warps[1].slot = gCtrl.qfxSelector2;
    q.warps[2].slot = gCtrl.qfxSelector3;
    for (int k = m.warps; k < 3; ++k) q.warps[k].slot = -1;
    const uint64_t width = uint64_t(gFrame.frameRect.width);
    if (m.value) q.valueLine = static_cast<uint8_t*>(NewLine(width));
    if (m.alphaAndColour) {
        q.alphaLine = static_cast<uint8_t*>(NewLine(width));
        q.colourLine = static_cast<uint8_t*>(NewLine(3 * width));
    }
    if (m.floatChannel) q.floatChannel = RLOP_RegisterOutputBuffer(band);
    for (int k = 0; k < m.warps && !Failed(); ++k) RLOP_AddWarpChannel(band, &q.warps[k]);
    ShareLines();
    ShareFloatBuffers();
}
