// Cylindrical panoramas: four views rendered at right angles are read side by side into a strip, warped onto
// a cylinder and written, stored rotated by 90 degrees (a panorama row is one viewing direction), as a PICT
// picture or a native image file.
#include <cmath>
#include <cstring>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/output/Out.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/output/Qtut.h"
#include "renderengine/control/Rec.h"
#include "renderengine/services/Rle.h"
#include "renderengine/services/Stat.h"

namespace {

bool Failed() { return Err_Aborted(); }

const unsigned char kWarping[] = "\x0E" "Warping Frames";
const unsigned char kFrameNoun[] = "\x05" "Frame";

constexpr uint32_t kCreatorNative = FourCC("OVAD");
constexpr uint32_t kTypeNative = FourCC("OVDI");
constexpr uint32_t kCreatorPict = FourCC("ttxt");
constexpr uint32_t kTypePict = FourCC("PICT");

int32_t RoundHalfAway(double v) { return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

void SetStage(int32_t current, uint32_t c0, uint32_t c1) {
    const uint32_t colours[4] = {c0, c1, 0, 0xFF};
    Stat_SetStatus(kWarping, kFrameNoun, 0, 3, current, 0x4000, 0x4000, 0, 0x4000, 0, 0x4000, colours);
}

}  // namespace

// --- Native pixels -------------------------------------------------------------------------------------------------

void QVRW_FetchPixel(EngineFile* file, PixelSource* source, PixelWord* destination) {
    switch (source->depth) {
        case 1:
        case 2:
        case 4: {
            if (source->bitsLeft == 0) {
                source->bitBuffer = uint16_t(Rle_ReadByte8(file));
                source->bitsLeft = 8;
            }
            // Pixels are packed from the most significant bits of each byte.
            *destination = source->palette[source->bitBuffer >> (8 - source->depth)];
            source->bitBuffer = uint16_t((source->bitBuffer << source->depth) & 0xFF);
            source->bitsLeft = int16_t(source->bitsLeft - source->depth);
            break;
        }
        case 8: *destination = source->palette[Rle_ReadByte8(file) & 0xFF]; break;
        case 16: {
            // x-5-5-5: bit 15 is not used; each channel widened so that 31 gives 255.
            const uint32_t v = uint32_t(Rle_ReadValue16(file));
            auto widen = [](uint32_t c) { return uint8_t((c << 3) | (c >> 2)); };
            *destination = Pixel_Make(255, widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31));
            break;
        }
        case 24: *destination = Rle_ReadPixel24(file); break;  // alpha 255
        case 32: {
            const PixelWord p = Rle_ReadPixel32(file);
            const uint32_t a = Pixel_Byte(p, 0);
            if (!source->composite || a == 255) {
                *destination = p;
            } else if (a == 0) {
                *destination = source->background;
            } else {
                uint8_t c[3];
                for (int i = 0; i < 3; ++i)
                    c[i] = uint8_t((a * Pixel_Byte(p, 1 + i) + (256 - a) * Pixel_Byte(source->background, 1 + i)) >> 8);
                *destination = Pixel_Make(255, c[0], c[1], c[2]);
            }
            break;
        }
        default: break;  // no stored pixel of this depth: the destination keeps its value
    }
}

// Reads an image header and its colour table into the reader; false (nothing reported) when the header is
// not one a reader can take.
bool QVRW_ReadViewHeader(EngineFile* file, ImageHeader* header, PixelSource* source) {
    Rec_ReadImageHeader(Rec_BufferedSource(file), header);
    if (Failed()) return false;
    const int32_t depth = int32_t(header->depth) + header->alphaBits;
    const bool depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 24 ||
                         (depth == 32 && header->depth == 24);
    if (!depthOk || header->colourCount < 0 || header->colourCount > 256) return false;
    source->depth = int16_t(depth);
    source->bitBuffer = 0;
    source->bitsLeft = 0;
    for (PixelWord& c : source->palette) c = Pixel_Make(255, 0, 0, 0);
    for (int32_t i = 0; i < header->colourCount; ++i) {
        uint8_t rgb[3];
        BFIO_ReadBytes(file, rgb, 3);
        source->palette[i] = Pixel_Make(255, rgb[0], rgb[1], rgb[2]);
    }
    const int32_t index = header->backgroundIndex;
    source->background = index >= 0 && index < 256 ? source->palette[index] : Pixel_Make(255, 0, 0, 0);
    if (ReadBuffer* buffer = BFIO_ReadBufferOf(file)) buffer->rle = RleReadState{header->compression == 0 ? 0x7FFFFFFF : 0, 0};
    return !Failed();
}

// --- Strip and warp ------------------------------------------------------------------------------------------------

void QVRW_ReadFrameIntoStrip(EngineFile* file, PixelSource* source, PanoramaStrip* strip, int32_t view) {
    const int32_t w = strip->viewWidth, h = strip->height;
    for (int32_t y = 0; y < h && !Failed(); ++y) {
        // Rows of the native format start on a byte boundary.
        source->bitBuffer = 0;
        source->bitsLeft = 0;
        PixelWord* row = strip->pixels + size_t(y) * size_t(4 * w);
        for (int32_t i = 0; i < w; ++i) QVRW_FetchPixel(file, source, &row[view * w + (w - 1 - i)]);
        if (CMRA_ProgressRequested())
            Stat_UpdateProgress(uint32_t(RoundHalfAway(((view + double(y + 1) / h) / 4.0) * 16384.0)), 0, view);
        CMRA_Poll();
    }
}

void QVRW_WarpToCylinder(const PanoramaStrip* strip, Panorama* panorama) {
    const int32_t w = strip->viewWidth, h = strip->height, H = panorama->rowPixels;
    const int32_t stripWidth = 4 * w;
    const double dTheta = (M_PI / 2.0) / w;
    const float cy = float(h) * 0.5f, hy = float(H) * 0.5f;
    int32_t rowsDone = 0;
    for (int32_t k = 0; k < 4 && !Failed(); ++k) {
        double theta = -M_PI / 4.0;
        float s = float(1.0 / std::cos(theta));
        float x = float(w * (k + 0.5 * std::tan(theta) + 0.5));
        for (int32_t t = 0; t < w && !Failed(); ++t) {
            const double next = theta + dTheta;
            const float s2 = float(1.0 / std::cos(next));
            const float x2 = float(w * (k + 0.5 * std::tan(next) + 0.5));
            const float dx = (x2 - x) * 0.25f;
            float ya = cy - hy * s, yb = cy - hy * s2;
            PixelWord* out = panorama->pixels + size_t(k * w + t) * size_t(H);
            for (int32_t j = 0; j < H; ++j) {
                uint32_t weight = 0, sums[3] = {0, 0, 0};
                for (int32_t c = 0; c < 4; ++c) {
                    int32_t column = int32_t(std::floor(x + float(c) * dx));
                    column = column < 0 ? 0 : column >= stripWidth ? stripWidth - 1 : column;
                    for (int32_t r = 0; r < 4; ++r) {
                        int32_t y = int32_t(std::floor(ya + float(r) * (yb - ya) * 0.25f));
                        y = y < 0 ? 0 : y >= h ? h - 1 : y;
                        const PixelWord p = strip->pixels[size_t(y) * size_t(stripWidth) + size_t(column)];
                        const uint32_t a = Pixel_Byte(p, 0);
                        if (a == 0) continue;
                        const uint32_t g = a == 255 ? 256 : a + 1;
                        weight += g;
                        for (int i = 0; i < 3; ++i) sums[i] += g * Pixel_Byte(p, 1 + i);
                    }
                    ya += 0.25f * s;
                    yb += 0.25f * s2;
                }
                if (weight == 4096) {
                    out[j] = Pixel_Make(255, uint8_t(sums[0] / 4096), uint8_t(sums[1] / 4096), uint8_t(sums[2] / 4096));
                } else if (weight < 16) {
                    out[j] = 0;
                } else {
                    out[j] = Pixel_Make(uint8_t(weight / 16), uint8_t(sums[0] / weight), uint8_t(sums[1] / weight),
                                        uint8_t(sums[2] / weight));
                }
            }
            theta = next;
            x = x2;
            s = s2;
            ++rowsDone;
            if (CMRA_ProgressRequested())
                Stat_UpdateProgress(uint32_t(RoundHalfAway(double(rowsDone) / panorama->rows * 16384.0)), 0, 3);
            CMRA_Poll();
        }
    }
    if (!Failed()) Stat_CompleteProgress();
}

// --- Writers -----------------------------------------------------------------------------------------------------

int64_t QVRW_PutImageHeader(EngineFile* file, int32_t width, int32_t height, PixelWord colour) {
    BFIO_WriteFloat(file, 0.0f);
    for (int pass = 0; pass < 2; ++pass) {
        BFIO_WriteInt16(file, 0);
        BFIO_WriteInt16(file, 0);
        BFIO_WriteInt16(file, uint32_t(height));
        BFIO_WriteInt16(file, uint32_t(width));
        if (pass == 0) {
            BFIO_WriteByte(file, 24);
            BFIO_WriteByte(file, 0);
        }
    }
    BFIO_WriteByte(file, 1);
    BFIO_WriteByte(file, 8);
    const int64_t sizeAt = BFIO_WritePosition(file);
    BFIO_WriteInt32(file, 0);
    BFIO_WriteInt16(file, 1);
    BFIO_WriteInt16(file, 0);
    for (int i = 1; i <= 3; ++i) BFIO_WriteByte(file, Pixel_Byte(colour, i));
    return sizeAt;
}

void QVRW_WritePanoramaImage(const Panorama* panorama, EngineFile* output) {
    BFIO_CreateWrite(output, kCreatorNative, kTypeNative);
    if (Failed()) return;
    BFIO_WriteInt16(output, 5);
    BFIO_WriteInt32(output, 1);
    const int64_t sizeAt = QVRW_PutImageHeader(
        output, panorama->rowPixels, panorama->rows,
        Pixel_Make(255, gImageOutput.background[0], gImageOutput.background[1], gImageOutput.background[2]));
    const int64_t dataAt = BFIO_WritePosition(output);
    for (int32_t t = 0; t < panorama->rows && !Failed(); ++t) {
        const PixelWord* row = panorama->pixels + size_t(t) * size_t(panorama->rowPixels);
        for (int32_t j = 0; j < panorama->rowPixels; ++j) Rle_WritePixel32(output, row[j], 1);
        if (CMRA_ProgressRequested())
            Stat_UpdateProgress(uint32_t(RoundHalfAway(double(t + 1) / panorama->rows * 16384.0)), 0, 3);
        CMRA_Poll();
    }
    Rle_WritePixel32(output, 0, 0);
    if (!Failed()) BFIO_PutInt32At(output, uint32_t(BFIO_WritePosition(output) - dataAt), sizeAt);
    if (Failed()) BFIO_CloseWriteAndDelete(output);
    else BFIO_CloseWrite(output);
}

void QVRW_WritePanoramaPict(const Panorama* panorama, EngineFile* output) {
    BFIO_CreateWrite(output, kCreatorPict, kTypePict);
    if (Failed()) return;
    const int32_t H = panorama->rowPixels, W = panorama->rows;
    EngineFile* f = output;
    auto rect = [f](int32_t top, int32_t left, int32_t bottom, int32_t right) {
        BFIO_WriteInt16(f, uint32_t(top));
        BFIO_WriteInt16(f, uint32_t(left));
        BFIO_WriteInt16(f, uint32_t(bottom));
        BFIO_WriteInt16(f, uint32_t(right));
    };
    BFIO_WriteZeros(f, 512);
    BFIO_WriteInt16(f, 0);
    rect(0, 0, W, H);
    BFIO_WriteInt16(f, 0x0011);
    BFIO_WriteInt16(f, 0x02FF);
    BFIO_WriteInt16(f, 0x0C00);
    const int64_t headerWord = BFIO_WritePosition(f);
    BFIO_WriteInt32(f, 0xFFFFFFFF);
    BFIO_WriteInt32(f, 0);
    BFIO_WriteInt32(f, 0);
    BFIO_WriteInt32(f, uint32_t(H) << 16);
    BFIO_WriteInt32(f, uint32_t(W) << 16);
    BFIO_WriteInt32(f, 0);
    BFIO_WriteInt16(f, 0x0001);
    BFIO_WriteInt16(f, 10);
    rect(0, 0, W, H);
    BFIO_WriteInt16(f, 0x009A);
    BFIO_WriteInt32(f, 0xFF);
    BFIO_WriteInt16(f, uint32_t(4 * H) | 0x8000);
    rect(0, 0, W, H);
    BFIO_WriteInt16(f, 0);           // version
    BFIO_WriteInt16(f, 4);           // pack type
    BFIO_WriteInt32(f, 0);           // pack size
    BFIO_WriteInt32(f, 0x480000);
    BFIO_WriteInt32(f, 0x480000);
    BFIO_WriteInt16(f, 16);          // pixel type
    BFIO_WriteInt16(f, 32);          // pixel size
    BFIO_WriteInt16(f, 3);           // components
    BFIO_WriteInt16(f, 8);           // component size
    BFIO_WriteZeros(f, 12);          // plane bytes, table, reserved
    rect(0, 0, W, H);
    rect(0, 0, W, H);
    BFIO_WriteInt16(f, 0x40);
    const bool wideCount = 4 * H > 250;
    for (int32_t t = 0; t < W && !Failed(); ++t) {
        const PixelWord* row = panorama->pixels + size_t(t) * size_t(H);
        // Row counts are one byte for rows of up to 250 bytes, as picture readers expect.
        const int64_t countAt = BFIO_WritePosition(f);
        if (wideCount) BFIO_WriteInt16(f, 0);
        else BFIO_WriteByte(f, 0);
        for (int c = 1; c < 4; ++c) {
            for (int32_t j = 0; j < H; ++j) Rle_WritePackBitsByte(f, Pixel_Byte(row[j], c), 1);
            Rle_WritePackBitsByte(f, 0, 0);
        }
        const int64_t length = BFIO_WritePosition(f) - countAt - (wideCount ? 2 : 1);
        if (wideCount) {
            BFIO_PutInt16At(f, uint32_t(length), countAt);
        } else {
            const uint8_t b = uint8_t(length);
            BFIO_PatchBytes(f, &b, 1, countAt);
        }
        if (CMRA_ProgressRequested()) Stat_UpdateProgress(uint32_t(RoundHalfAway(double(t + 1) / W * 16384.0)), 0, 3);
        CMRA_Poll();
    }
    if (!Failed()) {
        if ((BFIO_WritePosition(f) & 1) != 0) BFIO_WriteByte(f, 0);
        BFIO_WriteInt16(f, 0x00FF);
        const int64_t length = BFIO_WritePosition(f);
        BFIO_PutInt16At(f, uint32_t((length - 512) & 0xFFFF), 512);
        BFIO_PutInt32At(f, uint32_t(length - 512), headerWord);
    }
    if (Failed()) {
        BFIO_CloseWriteAndDelete(f);
        return;
    }
    BFIO_CloseWrite(f);
    // Recompression keeps the packed rows, as for every PICT output; the file and the codec are checked.
    if (!Failed() && gCtrl.movieSettingsGiven) {
        int64_t code = 0;
        const int32_t problem = QTUT_CheckPictRecompression(&gCtrl.movieSettings, f, &code);
        if (problem != 0) Err_ReportSystem(kQvrwCode, problem == kQtutPictCannotOpen ? 39 : 41, code, f);
        if (Failed()) ANIO_Delete(f);
    }
}

// --- The command -------------------------------------------------------------------------------------------------

int32_t QVRW_PanoramaRowPixels(int32_t viewHeight, bool limited) {
    int32_t H = RoundHalfAway(double(float(viewHeight) * 0.70710677f));
    H = (H + 3) & ~3;
    if (limited && H > 4092) H = 4092;
    return H;
}

int32_t QVRW_PanoramaRows(int32_t viewWidth) { return ((4 * viewWidth + 95) / 96) * 96; }

void QVRW_MakePanorama(EngineFile* source, EngineFile* output) {
    if (Failed()) return;
    if (!BFIO_Open(source)) return;
    const bool toMovie = gCtrl.movieOutput, toPict = gCtrl.pictOutput;
    PixelSource reader{};
    reader.composite = (toMovie || toPict) && gCtrl.movieSettings.words[1] < 32;
    const uint32_t version = BFIO_ReadInt16(source);
    int32_t count = 0;
    if (!Failed() && version == 5) count = int32_t(BFIO_ReadInt32(source));
    if (!Failed() && (version != 5 || count < 4)) Err_ReportInternal(kQvrwCode, 46, count, source);
    PanoramaStrip strip{};
    Panorama panorama{};
    if (!Failed()) SetStage(0, 0x80, 0xFF);
    for (int32_t k = 0; k < 4 && !Failed(); ++k) {
        ImageHeader header{};
        if (!QVRW_ReadViewHeader(source, &header, &reader)) {
            // A view a reader cannot take (depth, colour count) would be read past its data.
            if (!Failed()) Err_ReportInternal(kQvrwCode, 51, int32_t(header.depth) + header.alphaBits, source);
            break;
        }
        const int32_t w = int32_t(header.rect[3]) - header.rect[1], h = int32_t(header.rect[2]) - header.rect[0];
        if (k == 0) {
            if (w <= 0) {
                Err_ReportInternal(kQvrwCode, 49, w, source);
                break;
            }
            if (h <= 0) {
                Err_ReportInternal(kQvrwCode, 50, h, source);
                break;
            }
            strip.viewWidth = w;
            strip.height = h;
            const uint64_t stripBytes = uint64_t(h) * 16u * uint64_t(w);
            strip.pixels = static_cast<PixelWord*>(Arena_Allocate(stripBytes));
            if (strip.pixels == nullptr) {
                Err_ReportOutOfMemory(kQvrwCode, 47, int64_t(stripBytes), source);
                break;
            }
            panorama.rowPixels = QVRW_PanoramaRowPixels(h, toMovie || toPict);
            panorama.rows = QVRW_PanoramaRows(w);
            const uint64_t panoramaBytes = uint64_t(panorama.rows) * 4u * uint64_t(panorama.rowPixels);
            panorama.pixels = static_cast<PixelWord*>(Arena_Allocate(panoramaBytes));
            if (panorama.pixels == nullptr) {
                Err_ReportOutOfMemory(kQvrwCode, 48, int64_t(panoramaBytes), source);
                break;
            }
            // Rows past the warp's 4w are written too: cleared, so no stale memory reaches the file.
            std::memset(panorama.pixels, 0, panoramaBytes);
        } else if (w != strip.viewWidth) {
            Err_ReportInternal(kQvrwCode, 49, w, source);
            break;
        } else if (h != strip.height) {
            Err_ReportInternal(kQvrwCode, 50, h, source);
            break;
        }
        QVRW_ReadFrameIntoStrip(source, &reader, &strip, k);
    }
    if (!Failed()) Stat_CompleteProgress();
    if (!Failed()) {
        SetStage(3, 0x40, 0x80);
        QVRW_WarpToCylinder(&strip, &panorama);
    }
    Arena_Free(strip.pixels);
    if (!Failed()) {
        SetStage(3, 0, 0x40);
        if (toMovie) QVRW_WritePanoramaMovie(&panorama, output);
        else if (toPict) QVRW_WritePanoramaPict(&panorama, output);
        else QVRW_WritePanoramaImage(&panorama, output);
    }
    Arena_Free(panorama.pixels);
    BFIO_Close(source);
    if (!Failed()) {
        int32_t mode = gImageOutput.depthMode, option = gImageOutput.colourOption;
        if (mode >= 4 && mode <= 7 && (option == 0 || option == 2)) {
            mode = 4;
            option = 3;
        }
        Stat_DescribeWrittenFile(output, 1, mode, option);
    }
}
