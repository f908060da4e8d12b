// Image output dispatch, the native image file's frame records, PICT pictures and movie frames, and the
// band encoders that turn rows of pixels into each file kind's bytes.
#include "renderengine/output/Out.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/output/Qtut.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/services/Stat.h"
#include "renderengine/control/World.h"
#include "renderengine/Rastrel.h"

ImageOutput gImageOutput;

namespace {

constexpr uint32_t kCreatorNative = FourCC("OVAD");
constexpr uint32_t kCreatorTemporary = FourCC("OVAR");
constexpr uint32_t kTypeNative = FourCC("OVDI");
constexpr uint32_t kTypeField = FourCC("OVDT");
constexpr uint32_t kCreatorPict = FourCC("ttxt");
constexpr uint32_t kTypePict = FourCC("PICT");
constexpr uint32_t kCreatorMovie = FourCC("TVOD");
constexpr uint32_t kTypeMovie = FourCC("MooV");
constexpr int16_t kNativeVersion = 5;

const unsigned char kWritingImage[] = "\x0dWriting Image";
const unsigned char kWritingPict[] = "\x0cWriting Pict";
const unsigned char kWritingZBuffer[] = "\x10Writing Z-Buffer";
const unsigned char kFacet[] = "\x05" "Facet";

enum class Family { kNative, kMovie, kPict };

const PixelWord kBlack = Pixel_Make(255, 0, 0, 0);

bool Failed() { return Err_Aborted(); }

bool gMovieCreated = false;   // this frame created the movie file

int32_t RoundHalfAway(double x) { return int32_t(x < 0 ? x - 0.5 : x + 0.5); }

uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// The float writer's rule: infinities and NaN are stored as 0.0.
uint32_t StoredFloatBits(float f) { return std::isfinite(f) ? FloatBits(f) : 0; }

bool FirstFieldPass() {
    const ImageOutput& o = gImageOutput;
    return o.fields && !o.temporary && !o.secondPass;
}
bool SecondFieldPass() {
    const ImageOutput& o = gImageOutput;
    return o.fields && !o.temporary && o.secondPass;
}

// --- PICT row layout: row bytes from the bytes a row really holds; a one-byte count up to 250 row bytes ---

int32_t PictBytesPerRow(int32_t bits, int32_t width) {
    switch (bits) {
        case 1: return (width + 7) / 8;
        case 8: return width;
        case 16: return width * 2;
        default: return width * 4;
    }
}
int32_t PictRowBytes(int32_t bits, int32_t width) { return (PictBytesPerRow(bits, width) + 1) & ~1; }
bool PictWideCount() { return PictRowBytes(gImageOutput.bits, gImageOutput.frame.width) > 250; }

// --- Writing values by family and depth -------------------------------------------------------------------------

uint32_t Argb(PixelWord p) {
    return (uint32_t(Pixel_Byte(p, 0)) << 24) | (uint32_t(Pixel_Byte(p, 1)) << 16) |
           (uint32_t(Pixel_Byte(p, 2)) << 8) | Pixel_Byte(p, 3);
}

void PutValue(Family family, int32_t bits, EngineFile* f, uint32_t v, uint32_t count) {
    const bool raw = gImageOutput.rawCodec;
    switch (family) {
        case Family::kNative:
            switch (bits) {
                case 1:
                case 8: Rle_WriteByte8(f, v, count); break;
                case 16: Rle_WriteValue16(f, v, count); break;
                case 24: Rle_WritePixel24(f, v, count); break;
                case 32: Rle_WritePixel32(f, v, count); break;
                default: Rle_WriteValue32(f, v, count); break;
            }
            break;
        case Family::kMovie:
            switch (bits) {
                case 1: QTUT_WriteAnimationBytes1(f, v, count, raw); break;
                case 8: QTUT_WriteAnimationBytes8(f, v, count, raw); break;
                case 16: QTUT_WriteAnimationPixel16(f, v, count, raw); break;
                case 24: QTUT_WriteAnimationPixel24(f, v, count, raw); break;
                default: QTUT_WriteAnimationUnit32(f, count == 0 ? 0 : Argb(v), count, raw); break;
            }
            break;
        case Family::kPict:
            if (bits == 16) Rle_WritePackBits16(f, v, count);
            else Rle_WritePackBitsByte(f, v, count);
            break;
    }
}

uint32_t ReadFieldValue(int32_t bits, EngineFile* f) {
    switch (bits) {
        case 1:
        case 8: return Rle_ReadByte8(f);
        case 16: return uint32_t(Rle_ReadValue16(f)) & 0xFFFF;
        case 24: return Rle_ReadPixel24(f);
        case 32: return Rle_ReadPixel32(f);
        default: return Rle_ReadValue32(f);
    }
}

// A PICT row opens with its byte count, patched when the row is packed.
int64_t BeginPictRow(EngineFile* f) {
    int64_t at = BFIO_WritePosition(f);
    if (PictWideCount()) BFIO_WriteInt16(f, 0);
    else BFIO_WriteByte(f, 0);
    return at;
}

void EndPictRow(EngineFile* f, int64_t at) {
    const int64_t countBytes = PictWideCount() ? 2 : 1;
    const int64_t length = BFIO_WritePosition(f) - at - countBytes;
    if (countBytes == 2) {
        BFIO_PutInt16At(f, uint32_t(length), at);
    } else {
        const uint8_t b = uint8_t(length);
        BFIO_PatchBytes(f, &b, 1, at);
    }
}

// Pads a row of 1 or 8 bits to its even row bytes.
void PadPictRow(EngineFile* f, int32_t bits, int32_t width) {
    if (PictRowBytes(bits, width) != PictBytesPerRow(bits, width)) Rle_WritePackBitsByte(f, 0, 1);
}

void PutPlane(EngineFile* f, const PixelWord* row, int32_t width, int byteIndex) {
    for (int32_t j = 0; j < width; ++j) Rle_WritePackBitsByte(f, Pixel_Byte(row[j], byteIndex), 1);
    Rle_WritePackBitsByte(f, 0, 0);
}

// Converts one row (in place where it flattens) and writes its values; PICT and movie rows are ended.
void EncodeRow(Family family, int32_t bits, EngineFile* f, PixelWord* row, int32_t width, bool content) {
    ImageOutput& o = gImageOutput;
    int64_t countAt = 0;
    if (family == Family::kPict) countAt = BeginPictRow(f);
    switch (bits) {
        case 1: {
            uint32_t byte = 0;
            int32_t n = 0;
            for (int32_t j = 0; j < width; ++j) {
                byte = (byte << 1) | (row[j] == kBlack ? 1u : 0u);
                if (++n == 8) {
                    PutValue(family, bits, f, byte, 1);
                    byte = 0;
                    n = 0;
                }
            }
            if (n > 0) {
                const uint32_t fill = (family != Family::kMovie && o.backgroundLuma != 255) ? 0xFFu : 0u;
                byte = (byte << (8 - n)) | (fill >> n);
                PutValue(family, bits, f, byte & 0xFF, 1);
            }
            break;
        }
        case 8: {
            const uint8_t l = uint8_t(o.backgroundLuma);
            if (!content) {
                for (int32_t j = 0; j < width; ++j) row[j] = Pixel_Make(255, l, l, l);
                PutValue(family, bits, f, 255u - l, uint32_t(width));
                break;
            }
            Out_FlattenToGrey(row, Pixel_Make(255, l, l, l), width);
            for (int32_t j = 0; j < width; ++j) PutValue(family, bits, f, 255u - Pixel_Byte(row[j], 1), 1);
            break;
        }
        case 16:
            if (!content && family == Family::kMovie)
                for (int32_t j = 0; j < width; ++j) row[j] = o.backgroundWord;
            Out_FlattenOnBackground(row, o.backgroundWord, width);
            for (int32_t j = 0; j < width; ++j) PutValue(family, bits, f, Out_Pixel16(row[j]), 1);
            break;
        case 24:
            if (content) Out_FlattenOnBackground(row, o.backgroundWord, width);
            else
                for (int32_t j = 0; j < width; ++j) row[j] = o.backgroundWord;
            if (family == Family::kPict) {
                for (int c = 1; c <= 3; ++c) PutPlane(f, row, width, c);
                EndPictRow(f, countAt);
                return;
            }
            for (int32_t j = 0; j < width; ++j) PutValue(family, bits, f, row[j], 1);
            break;
        case 32:
            if (!content)
                for (int32_t j = 0; j < width; ++j) row[j] = 0;
            if (family == Family::kPict) {
                for (int c = 0; c <= 3; ++c) PutPlane(f, row, width, c);
                EndPictRow(f, countAt);
                return;
            }
            for (int32_t j = 0; j < width; ++j) PutValue(family, bits, f, row[j], 1);
            break;
        default: {  // float depth
            const float* depths = reinterpret_cast<const float*>(row);
            if (!content) PutValue(family, bits, f, 0, uint32_t(width));
            else
                for (int32_t j = 0; j < width; ++j) PutValue(family, bits, f, FloatBits(depths[j]), 1);
            break;
        }
    }
    if (family == Family::kPict) {
        if (bits == 1 || bits == 8) PadPictRow(f, bits, width);
        PutValue(family, bits, f, 0, 0);
        EndPictRow(f, countAt);
    } else if (family == Family::kMovie) {
        PutValue(family, bits, f, 0, 0);
    }
}

// A row of the other field, read back from the field file and written with this family's writer.
void CopyFieldRow(Family family, int32_t bits, EngineFile* field, EngineFile* f, PixelWord* row, int32_t width) {
    if (family == Family::kPict && (bits == 24 || bits == 32)) {
        for (int32_t j = 0; j < width; ++j) row[j] = ReadFieldValue(bits, field);
        EncodeRow(family, bits, f, row, width, true);
        return;
    }
    const int32_t n = bits == 1 ? (width + 7) / 8 : width;
    int64_t countAt = 0;
    if (family == Family::kPict) countAt = BeginPictRow(f);
    for (int32_t j = 0; j < n && !Failed(); ++j) PutValue(family, bits, f, ReadFieldValue(bits, field), 1);
    if (family == Family::kPict) {
        if (bits == 1 || bits == 8) PadPictRow(f, bits, width);
        PutValue(family, bits, f, 0, 0);
        EndPictRow(f, countAt);
    } else if (family == Family::kMovie) {
        PutValue(family, bits, f, 0, 0);
    }
}

// A depth row becomes the grey the preview shows, in place; a band without content shows black.
void ShowDepthRow(void* row, int32_t width, bool content) {
    auto* pixels = static_cast<PixelWord*>(row);
    if (!content) {
        for (int32_t j = 0; j < width; ++j) pixels[j] = kBlack;
        return;
    }
    Out_DepthToGrey(static_cast<const float*>(row), pixels, gImageOutput.nearDepth, gImageOutput.farDepth, width);
}

void WriteBand(Family family, int32_t bits, EngineFile* file, BandRows rows, const EngineRect* band, bool content,
               bool report) {
    ImageOutput& o = gImageOutput;
    const bool ownFieldsOnly = o.fields && !o.temporary;
    EngineFile* target = FirstFieldPass() ? o.fieldFile : file;
    const int32_t frameHeight = o.frame.height;
    if (report) {
        const uint32_t colours[4] = {0, 64, 0, 255};
        const bool pictStatus = family == Family::kPict && bits <= 8;
        Stat_SetStatus(pictStatus ? kWritingPict : kWritingImage, kFacet, 0, o.facetCount, 0,
                       uint32_t(band->height - 1), uint32_t(frameHeight), uint32_t(band->height - 1), 0,
                       uint32_t(band->top - o.frame.top), uint32_t(band->bottom - o.frame.top), colours);
    }
    const int32_t width = band->width;
    const int thisParity = (o.oddFieldFirst == o.secondPass) ? 1 : 0;
    for (int32_t r = band->top; r < band->bottom && !Failed(); ++r) {
        if (report) {
            if (CMRA_ProgressRequested())
                Stat_UpdateProgress(uint32_t(band->height - 1), uint32_t(r - band->top), o.facetCount);
            CMRA_Poll();
        }
        auto* row = static_cast<PixelWord*>(rows[r - band->top]);
        const bool own = !ownFieldsOnly || (r & 1) != thisParity;
        if (own) EncodeRow(family, bits, target, row, width, content);
        else if (o.secondPass) CopyFieldRow(family, bits, o.fieldFile, target, row, width);
    }
    if (family == Family::kNative && !Failed()) PutValue(family, bits, target, 0, 0);
    if (o.preview && gBlock != nullptr && gBlock->previewPixels != nullptr && !Failed()) {
        for (int32_t i = 0; i < band->height; ++i) {
            auto* row = static_cast<PixelWord*>(rows[i]);
            if (bits == 32) Out_FlattenOnBackground(row, o.backgroundWord, width);
            else if (bits == 0) ShowDepthRow(rows[i], width, content);
        }
        Out_UpdatePreview(rows, band);
    }
    if (report) Stat_CompleteProgress();
}

// The file's header: version 5 and a non-zero count when it is one of ours worth appending to.
bool ExistingImageCount(EngineFile* file, uint32_t* count) {
    if (!ANIO_Check(file, kCreatorNative, kTypeNative) || ANIO_Length(file) <= 40) return false;
    if (ANIO_OpenUpdate(file) == nullptr) return false;
    uint8_t head[6] = {0};
    ANIO_Read(file, head, 6);
    ANIO_Close(file);
    *count = (uint32_t(head[2]) << 24) | (uint32_t(head[3]) << 16) | (uint32_t(head[4]) << 8) | head[5];
    return !Failed() && head[0] == 0 && head[1] == kNativeVersion && *count != 0;
}

void WriteRect16(EngineFile* f, const EngineRect& r) {
    BFIO_WriteInt16(f, uint32_t(r.top));
    BFIO_WriteInt16(f, uint32_t(r.left));
    BFIO_WriteInt16(f, uint32_t(r.bottom));
    BFIO_WriteInt16(f, uint32_t(r.right));
}

void WriteFixedRect(EngineFile* f, const EngineRect& r) {
    BFIO_WriteInt32(f, uint32_t(r.left) << 16);
    BFIO_WriteInt32(f, uint32_t(r.top) << 16);
    BFIO_WriteInt32(f, uint32_t(r.right) << 16);
    BFIO_WriteInt32(f, uint32_t(r.bottom) << 16);
}

void DescribeFile(EngineFile* file, int32_t count) {
    int32_t mode = gImageOutput.depthMode, option = gImageOutput.colourOption;
    if (mode >= 4 && mode <= 7 && (option == 0 || option == 2)) {
        mode = 4;
        option = 3;
    }
    Stat_DescribeWrittenFile(file, count, mode, option);
}

void* KeepMovieAtom(uint64_t size) {
    Arena_Free(gImageOutput.movieAtomCopy);
    gImageOutput.movieAtomCopy = static_cast<uint8_t*>(Arena_Allocate(size));
    gImageOutput.movieAtomBytes = gImageOutput.movieAtomCopy != nullptr ? int64_t(size) : 0;
    return gImageOutput.movieAtomCopy;
}

void* TableBlock(uint64_t size) { return Arena_Allocate(size); }

void ForgetMovieMemory() {
    ImageOutput& o = gImageOutput;
    Arena_Free(o.movieRecord.frameTable);
    o.movieRecord.frameTable = nullptr;
    Arena_Free(o.movieAtomCopy);
    o.movieAtomCopy = nullptr;
    o.movieAtomBytes = 0;
}

}  // namespace

// --- State -------------------------------------------------------------------------------------------------------

// The movie memory of a frame is given back when the frame ends; what a job left is the job arena's.
void Out_Reset() {
    gImageOutput = ImageOutput{};
    Out_SetBackground(0, 0, 0);
}

void Out_SetBackground(uint8_t red, uint8_t green, uint8_t blue) {
    ImageOutput& o = gImageOutput;
    o.background[0] = red;
    o.background[1] = green;
    o.background[2] = blue;
    o.backgroundWord = Pixel_Make(255, red, green, blue);
    o.backgroundLuma = int32_t((19595u * red + 38470u * green + 7471u * blue) >> 16);
}

void Out_SetUpFrame() {
    ImageOutput& o = gImageOutput;
    const FrameSettings& f = gFrame;
    // A "Z Buffer" frame writes no file: its depths fill a shadow map in the tile cache.
    o.depthMap = f.depthImage;
    o.qfx = f.toQfx;
    o.movie = f.toMovie;
    o.pict = f.toPict;
    o.movieSettings = gCtrl.movieSettingsGiven;
    o.rawCodec = gCtrl.rawMovieCodec;
    o.floatDepth = f.depthPass;
    o.bits = f.depthPass ? 0 : f.outputDepth;
    o.temporary = gCtrl.tempRender;
    o.fields = f.fieldsMode;
    o.oddFieldFirst = f.oddFieldFirst;
    o.secondPass = f.secondField;
    o.preview = gCtrl.previewThisRender;
    o.timeValue = float(gCamera.frameTime);
    o.frameTime = f.frameDuration;
    o.timeStamp = uint32_t(gCtrl.jobStartTime);
    o.frame = f.frameRect;
    o.depthMode = f.imageType;
    o.colourOption = int32_t(f.optionWordB & 3);
    Out_SetBackground(gWorld.backgroundColour[1], gWorld.backgroundColour[2], gWorld.backgroundColour[3]);
}

OutputKind Out_Kind() {
    const ImageOutput& o = gImageOutput;
    if (o.depthMap) return kOutDepthMap;
    if (o.qfx) return kOutQfx;
    if (o.movie && !o.movieSettings) return kOutMovie;
    if (o.pict) return kOutPict;
    if (o.floatDepth) return kOutFloatDepth;
    return kOutNative;
}

// --- Dispatch ------------------------------------------------------------------------------------------------------

void Out_BeginFrame(EngineFile* file) {
    switch (Out_Kind()) {
        case kOutDepthMap: DepthMap_Begin(file); break;
        case kOutQfx: break;
        case kOutMovie: Mov_BeginFrame(file); break;
        case kOutPict: Pict_BeginFrame(file); break;
        case kOutFloatDepth:
        case kOutNative: Img_BeginFrame(file); break;
    }
}

void Out_WriteBand(EngineFile* file, BandRows rows, const EngineRect* band, bool hasContent, bool report) {
    if (Failed()) return;
    const int32_t bits = gImageOutput.bits;
    switch (Out_Kind()) {
        case kOutDepthMap: DepthMap_WriteBand(file, rows, band, hasContent, report); break;
        case kOutQfx: Qfx_WriteBand(file, rows, band, hasContent, report); break;
        case kOutMovie: WriteBand(Family::kMovie, bits, file, rows, band, hasContent, report); break;
        case kOutPict: WriteBand(Family::kPict, bits, file, rows, band, hasContent, report); break;
        case kOutFloatDepth: WriteBand(Family::kNative, 0, file, rows, band, hasContent, report); break;
        case kOutNative: WriteBand(Family::kNative, bits, file, rows, band, hasContent, report); break;
    }
}

void Out_EndFrame(EngineFile* file) {
    ImageOutput& o = gImageOutput;
    switch (Out_Kind()) {
        case kOutDepthMap: DepthMap_EndFrame(); break;
        case kOutQfx: break;
        case kOutMovie: Mov_EndFrame(file); break;
        case kOutPict: Pict_EndFrame(file); break;
        case kOutFloatDepth:
        case kOutNative:
            if (SecondFieldPass()) BFIO_CloseAndDelete(o.fieldFile);
            if (FirstFieldPass()) {
                if (Failed()) BFIO_CloseWriteAndDelete(o.fieldFile);
                else BFIO_CloseWrite(o.fieldFile);
            } else {
                Img_EndFile(file);
            }
            break;
    }
}

// --- Native image files --------------------------------------------------------------------------------------------

void Img_OpenFile(EngineFile* file) {
    ImageOutput& o = gImageOutput;
    if (Failed()) return;
    uint32_t count = 0;
    if (ExistingImageCount(file, &count)) {
        const int64_t end = ANIO_Length(file);
        BFIO_OpenWrite(file);
        BFIO_SeekWrite(file, end);
        o.imageCount = int32_t(count + 1);
        return;
    }
    if (Failed()) return;
    BFIO_CreateWrite(file, o.temporary ? kCreatorTemporary : kCreatorNative, kTypeNative);
    o.imageCount = 1;
    BFIO_WriteInt16(file, uint32_t(kNativeVersion));
    BFIO_WriteInt32(file, 1);
}

void Img_BeginFrame(EngineFile* file) {
    ImageOutput& o = gImageOutput;
    if (Failed()) return;
    if (FirstFieldPass()) {
        if (o.fieldFile == nullptr) o.fieldFile = ANIO_NewTempFile(file);
        BFIO_CreateWrite(o.fieldFile, kCreatorTemporary, kTypeField);
        return;
    }
    if (SecondFieldPass()) BFIO_Open(o.fieldFile);
    o.imageCount = 0;
    Img_OpenFile(file);
    if (Failed()) return;
    const bool depth = Out_Kind() == kOutFloatDepth;
    o.frameStart = BFIO_WritePosition(file);
    BFIO_WriteInt32(file, FloatBits(o.timeValue));
    WriteRect16(file, o.frame);
    BFIO_WriteByte(file, uint8_t(depth ? 32 : o.bits == 32 ? 24 : o.bits));
    BFIO_WriteByte(file, uint8_t(depth ? 2 : o.bits <= 8 ? 1 : 0));
    WriteRect16(file, o.frame);
    BFIO_WriteByte(file, 1);
    BFIO_WriteByte(file, uint8_t(!depth && o.bits == 32 ? 8 : 0));
    o.lengthField = BFIO_WritePosition(file);
    BFIO_WriteInt32(file, 0);
    if (depth) {
        o.nearDepth = 0.0f;
        o.farDepth = -std::numeric_limits<float>::infinity();
        BFIO_WriteInt16(file, 4);
        BFIO_WriteInt16(file, 0);
        BFIO_WriteFloat(file, std::numeric_limits<float>::infinity());
        o.depthRangeAt = BFIO_WritePosition(file);
        BFIO_WriteFloat(file, o.nearDepth);
        BFIO_WriteFloat(file, o.farDepth);
    } else if (o.bits == 1) {
        BFIO_WriteInt16(file, 2);
        BFIO_WriteInt16(file, o.backgroundLuma == 255 ? 0 : 1);
        const uint8_t entries[6] = {255, 255, 255, 0, 0, 0};
        BFIO_WriteBytes(file, entries, 6);
    } else if (o.bits == 8) {
        BFIO_WriteInt16(file, 256);
        BFIO_WriteInt16(file, uint32_t(255 - o.backgroundLuma));
        for (int i = 0; i < 256; ++i) {
            const uint8_t v = uint8_t(255 - i);
            const uint8_t entry[3] = {v, v, v};
            BFIO_WriteBytes(file, entry, 3);
        }
    } else {
        BFIO_WriteInt16(file, 1);
        BFIO_WriteInt16(file, 0);
        BFIO_WriteBytes(file, o.background, 3);
    }
    o.dataStart = BFIO_WritePosition(file);
    o.blackWhiteSum = 0;
}

void Img_EndFile(EngineFile* file) {
    ImageOutput& o = gImageOutput;
    BFIO_Flush(file);
    const int64_t end = BFIO_WritePosition(file);
    BFIO_PutInt32At(file, uint32_t(end - o.dataStart), o.lengthField);
    if (Out_Kind() == kOutFloatDepth) {
        BFIO_PutInt32At(file, StoredFloatBits(o.nearDepth), o.depthRangeAt);
        BFIO_PutInt32At(file, StoredFloatBits(o.farDepth), o.depthRangeAt + 4);
    }
    BFIO_PutInt32At(file, uint32_t(o.imageCount), 2);
    if (Failed()) {
        if (o.imageCount == 0) {
            BFIO_CloseWrite(file);  // the file was never opened for this frame: it stays as it is
        } else if (o.imageCount > 1 && !o.temporary) {
            BFIO_SetWriteLength(file, o.frameStart);
            BFIO_CloseWrite(file);
        } else {
            BFIO_CloseWriteAndDelete(file);
        }
        return;
    }
    o.frameStart = end;
    BFIO_CloseWrite(file);
    DescribeFile(file, o.imageCount);
}

// The frame's depths go into a shadow-map entry of the tile cache, tile by tile, where the shadow lookups of
// later frames find them by the output file's identity.
void DepthMap_Begin(EngineFile* file) {
    ImageOutput& o = gImageOutput;
    o.depthMapEntry = nullptr;
    if (Failed()) return;
    auto* entry = static_cast<CachedShadowMap*>(Arena_AllocateLasting(sizeof(CachedShadowMap)));
    if (entry == nullptr) {
        Err_ReportOutOfMemory(kWrtiCode, kWrtiDepthMapMemory, int64_t(sizeof(CachedShadowMap)), file);
        return;
    }
    std::memset(entry, 0, sizeof(CachedShadowMap));
    CACB_LinkShadowRecordFirst(entry);
    o.depthMapEntry = entry;

    const FrameCamera& c = gCamera;
    std::memcpy(entry->view, c.viewMatrix, sizeof entry->view);
    const double values[7] = {c.nearDistance, c.perspective > 0.0 ? 1.0 : 0.0, c.projectionScale, c.centreX,
                              c.centreY, 1.0, c.pixelRatio};
    std::memcpy(entry->values, values, sizeof values);
    o.nearDepth = 0.0f;
    o.farDepth = -std::numeric_limits<float>::infinity();
    entry->factors[0] = o.nearDepth;
    entry->factors[1] = o.farDepth;
    ANIO_FileIdentity(file, entry->nameHash);
    entry->fileStamp = ANIO_FileStamp(file);
    const EngineRect& area = gFrame.sampleRect;
    entry->x0 = area.left;
    entry->y0 = area.top;
    entry->x1 = area.right;
    entry->y1 = area.bottom;
    const int32_t width = std::max(o.frame.width, 0), height = std::max(o.frame.height, 0);
    entry->width = uint32_t(width);
    entry->height = uint32_t(height);
    const uint32_t columns = (uint32_t(width) * 4 + kPageRowBytes - 1) / kPageRowBytes;
    const uint32_t tileRows = (uint32_t(height) + kPageRows - 1) / kPageRows;
    entry->pagesPerRow = columns;
    entry->frameStamp = uint32_t(c.frameNumber);
    entry->runStamp = gCacheDirectory.runStamp;

    entry->extent = CACB_AcquireExtent(columns * tileRows);
    if (entry->extent == nullptr) return;
    const uint64_t entryBytes = uint64_t(columns) * tileRows * sizeof(PageEntry);
    entry->entries = static_cast<PageEntry*>(Arena_AllocateLasting(entryBytes));
    if (entry->entries == nullptr) {
        Err_ReportOutOfMemory(kWrtiCode, kWrtiPageEntryMemory, int64_t(entryBytes), file);
        return;
    }
    // The pages start new: each is taken without a read and cleared to the background depth when first
    // written, and every written page is marked changed so that the cache writes it back before reusing its
    // buffer (a page only loaded would be dropped unwritten, losing the depths stored in it).
    CACB_InitPageEntries(entry->entries, entry->extent->offset, int32_t(columns * tileRows));
}

// The stored range, and the entry marked complete; a failed frame's entry holds nothing worth keeping.
void DepthMap_EndFrame() {
    ImageOutput& o = gImageOutput;
    CachedShadowMap* entry = o.depthMapEntry;
    o.depthMapEntry = nullptr;
    if (entry == nullptr) return;
    if (Failed()) {
        CACB_DiscardShadowMap(entry);
        return;
    }
    entry->factors[0] = o.nearDepth;
    entry->factors[1] = o.farDepth;
    entry->complete = 1;
}

void DepthMap_WriteBand(EngineFile*, BandRows rows, const EngineRect* band, bool hasContent, bool report) {
    ImageOutput& o = gImageOutput;
    CachedShadowMap* entry = o.depthMapEntry;
    if (Failed() || entry == nullptr || entry->entries == nullptr) return;
    if (report) {
        const uint32_t colours[4] = {0, 64, 0, 255};
        Stat_SetStatus(kWritingZBuffer, kFacet, 0, o.facetCount, 0, uint32_t(band->height - 1),
                       uint32_t(o.frame.height), uint32_t(band->height - 1), 0, uint32_t(band->top - o.frame.top),
                       uint32_t(band->bottom - o.frame.top), colours);
    }
    const int32_t width = std::min(band->width, int32_t(entry->width));
    for (int32_t r = band->top; r < band->bottom && !Failed(); ++r) {
        if (report) {
            if (CMRA_ProgressRequested())
                Stat_UpdateProgress(uint32_t(band->height - 1), uint32_t(r - band->top), o.facetCount);
            CMRA_Poll();
        }
        const int32_t y = r - o.frame.top;
        if (y < 0 || y >= int32_t(entry->height)) continue;
        const auto* depths = static_cast<const float*>(rows[r - band->top]);
        PageEntry* tileRow = entry->entries + int64_t(y / int32_t(kPageRows)) * entry->pagesPerRow;
        float* tile = nullptr;
        for (int32_t c = 0; c < width; ++c) {
            if (c % 64 == 0) {
                PageEntry* page = tileRow + c / 64;
                const bool fresh = page->buffer == nullptr && (page->state & kPageFresh) != 0;
                if (page->buffer != nullptr && CACB_TouchCounter() >= page->touchStamp) CACB_TouchPage(page);
                CACB_MakePageWritable(page);
                if (page->buffer == nullptr) return;  // no buffer could be had: the job has failed
                uint8_t* data = CACB_PageData(page->buffer);
                if (fresh) std::memset(data, 0, kPageBytes);
                tile = reinterpret_cast<float*>(data) + (y % 64) * 64;
            }
            tile[c % 64] = hasContent ? depths[c] : 0.0f;
        }
    }
    if (o.preview && gBlock != nullptr && gBlock->previewPixels != nullptr && !Failed()) {
        for (int32_t i = 0; i < band->height; ++i) ShowDepthRow(rows[i], band->width, hasContent);
        Out_UpdatePreview(rows, band);
    }
    if (report) Stat_CompleteProgress();
}

// --- PICT pictures -----------------------------------------------------------------------------------------------

void Pict_BeginFrame(EngineFile* file) {
    ImageOutput& o = gImageOutput;
    if (Failed()) return;
    if (SecondFieldPass()) BFIO_Open(o.fieldFile);
    BFIO_CreateWrite(file, kCreatorPict, kTypePict);
    const EngineRect& r = o.frame;
    BFIO_WriteZeros(file, 512);
    BFIO_WriteInt16(file, 0);
    WriteRect16(file, r);
    BFIO_WriteInt16(file, 0x0011);
    BFIO_WriteInt16(file, 0x02FF);
    BFIO_WriteInt16(file, 0x0C00);
    o.pictSizeWord = BFIO_WritePosition(file);
    BFIO_WriteInt32(file, 0xFFFFFFFF);
    WriteFixedRect(file, r);
    BFIO_WriteInt32(file, 0);
    BFIO_WriteInt16(file, 0x0001);
    BFIO_WriteInt16(file, 10);
    WriteRect16(file, r);
    const uint32_t rowBytes = uint32_t(PictRowBytes(o.bits, r.width)) | 0x8000;
    if (o.bits <= 8) {
        BFIO_WriteInt16(file, 0x0098);
        BFIO_WriteInt16(file, rowBytes);
        WriteRect16(file, r);
        BFIO_WriteInt16(file, 0);
        BFIO_WriteInt16(file, 0);
        BFIO_WriteInt32(file, 0);
        BFIO_WriteInt32(file, 0x00480000);
        BFIO_WriteInt32(file, 0x00480000);
        BFIO_WriteInt16(file, 0);
        BFIO_WriteInt16(file, uint32_t(o.bits));
        BFIO_WriteInt16(file, 1);
        BFIO_WriteInt16(file, uint32_t(o.bits));
        BFIO_WriteZeros(file, 12);
        BFIO_WriteInt32(file, 0);
        BFIO_WriteInt16(file, 0);
        if (o.bits == 8) {
            BFIO_WriteInt16(file, 255);
            for (uint32_t i = 0; i < 256; ++i) {
                BFIO_WriteInt16(file, i);
                for (int c = 0; c < 3; ++c) BFIO_WriteInt16(file, (255 - i) * 257);
            }
        } else {
            BFIO_WriteInt16(file, 1);
            BFIO_WriteInt16(file, 0);
            for (int c = 0; c < 3; ++c) BFIO_WriteInt16(file, 0xFFFF);
            BFIO_WriteInt16(file, 1);
            for (int c = 0; c < 3; ++c) BFIO_WriteInt16(file, 0);
        }
    } else {
        BFIO_WriteInt16(file, 0x009A);
        BFIO_WriteInt32(file, 255);
        BFIO_WriteInt16(file, rowBytes);
        WriteRect16(file, r);
        BFIO_WriteInt16(file, 0);
        BFIO_WriteInt16(file, o.bits == 16 ? 3 : 4);
        BFIO_WriteInt32(file, 0);
        BFIO_WriteInt32(file, 0x00480000);
        BFIO_WriteInt32(file, 0x00480000);
        BFIO_WriteInt16(file, 16);
        BFIO_WriteInt16(file, o.bits == 16 ? 16 : 32);
        BFIO_WriteInt16(file, o.bits == 32 ? 4 : 3);
        BFIO_WriteInt16(file, o.bits == 16 ? 5 : 8);
        BFIO_WriteZeros(file, 12);
    }
    WriteRect16(file, r);
    WriteRect16(file, r);
    BFIO_WriteInt16(file, 0x0040);
    o.blackWhiteSum = 0;
}

void Pict_EndFrame(EngineFile* file) {
    ImageOutput& o = gImageOutput;
    if (SecondFieldPass()) BFIO_CloseAndDelete(o.fieldFile);
    if (!Failed()) {
        if ((BFIO_WritePosition(file) & 1) != 0) BFIO_WriteByte(file, 0);
        BFIO_WriteInt16(file, 0x00FF);
        const int64_t length = BFIO_WritePosition(file);
        BFIO_PutInt16At(file, uint32_t((length - 512) & 0xFFFF), 512);
        BFIO_PutInt32At(file, uint32_t(length - 512), o.pictSizeWord);
    }
    if (Failed()) {
        BFIO_CloseWriteAndDelete(file);
        return;
    }
    BFIO_CloseWrite(file);
    DescribeFile(file, 1);
}

// --- Movie frames ----------------------------------------------------------------------------------------------------

void Mov_BeginFrame(EngineFile* file) {
    ImageOutput& o = gImageOutput;
    if (Failed()) return;
    if (SecondFieldPass()) BFIO_Open(o.fieldFile);
    o.imageCount = 0;
    o.frameStart = 0;
    gMovieCreated = !ANIO_Check(file, kCreatorMovie, kTypeMovie);
    if (!gMovieCreated) {
        BFIO_OpenWrite(file);
    } else {
        BFIO_CreateWrite(file, kCreatorMovie, kTypeMovie);
        QTIO_WriteMediaDataHeader(file);
    }
    ForgetMovieMemory();
    MovieRecord& m = o.movieRecord;
    m = MovieRecord{};
    m.timeStamp = o.timeStamp;
    const double frameTime = o.frameTime > 0.0 ? o.frameTime : 1.0 / 30.0;
    m.timeScale = RoundHalfAway(100.0 / frameTime);
    m.frameDuration = RoundHalfAway(frameTime * m.timeScale);
    m.width = o.frame.width;
    m.height = o.frame.height;
    m.depthCode = o.bits;
    m.codecType = o.rawCodec ? kCodecRaw : kCodecAnimation;
    m.frameTableSize = 8;
    m.tableAllocator = TableBlock;
    m.atomAllocator = KeepMovieAtom;
    BFIO_Flush(file);
    o.frameStart = QTIO_ReadExistingMovie(file, &m);
    if (Failed()) return;
    BFIO_SeekWrite(file, o.frameStart);
    if (m.codecType == kCodecAnimation) {
        BFIO_WriteInt32(file, 0);
        BFIO_WriteInt16(file, 8);
        BFIO_WriteInt16(file, 0);
        BFIO_WriteInt16(file, 0);
        BFIO_WriteInt16(file, uint32_t(m.height));
        BFIO_WriteInt16(file, 0);
    }
    QTUT_ResetAnimationEncoders();
    o.imageCount = m.frameCount + 1;
    o.blackWhiteSum = 0;
}

void Mov_EndFrame(EngineFile* file) {
    ImageOutput& o = gImageOutput;
    MovieRecord& m = o.movieRecord;
    if (SecondFieldPass()) BFIO_CloseAndDelete(o.fieldFile);
    if (!Failed()) {
        if (m.codecType == kCodecAnimation) {
            if (o.bits == 1) BFIO_WriteByte(file, 0x80);
            BFIO_WriteByte(file, 0);
            BFIO_PutInt32At(file, uint32_t(BFIO_WritePosition(file) - o.frameStart) | 0x40000000u, o.frameStart);
        }
        const int64_t end = BFIO_WritePosition(file);
        m.currentFrame = m.frameCount;
        m.frameCount += 1;
        m.frameTable[m.currentFrame] = {int32_t(o.frameStart), int32_t(end - o.frameStart)};
        QTIO_WriteMovieAtom(file, &m);
    }
    if (Failed()) {
        // The frame overwrote the movie atom of the earlier frames: cut it off and put that atom back.
        if (o.imageCount == 0 && !gMovieCreated) {
            BFIO_CloseWrite(file);  // the movie was refused before this frame wrote anything: kept as it is
        } else if (o.imageCount > 1 && !o.temporary && o.movieAtomCopy != nullptr && o.frameStart > 8) {
            BFIO_SetWriteLength(file, o.frameStart);
            const uint32_t size = uint32_t(o.movieAtomBytes);
            const uint8_t sizeBytes[4] = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
            std::memcpy(o.movieAtomCopy, sizeBytes, 4);
            BFIO_RestoreBytes(file, o.movieAtomCopy, o.movieAtomBytes);
            BFIO_CloseWrite(file);
        } else {
            BFIO_CloseWriteAndDelete(file);
        }
    } else {
        o.frameStart = BFIO_WritePosition(file);
        BFIO_CloseWrite(file);
        DescribeFile(file, m.frameCount);
    }
    ForgetMovieMemory();
}

// --- Row conversions ---------------------------------------------------------------------------------------------

void Out_FlattenOnBackground(PixelWord* row, PixelWord background, int32_t count) {
    PixelWord previousIn = 0, previousOut = 0;
    bool havePrevious = false;
    for (int32_t j = 0; j < count; ++j) {
        const PixelWord in = row[j];
        if (havePrevious && in == previousIn) {
            row[j] = previousOut;
            continue;
        }
        const uint32_t c = Pixel_Byte(in, 0);
        PixelWord out = in;
        if (c == 0) {
            out = background;
        } else if (c != 255) {
            uint8_t ch[3];
            for (int i = 1; i <= 3; ++i)
                ch[i - 1] = uint8_t((Pixel_Byte(in, i) * c + Pixel_Byte(background, i) * (256 - c)) >> 8);
            out = Pixel_Make(255, ch[0], ch[1], ch[2]);
        }
        previousIn = in;
        previousOut = out;
        havePrevious = true;
        row[j] = out;
    }
}

void Out_FlattenToGrey(PixelWord* row, PixelWord backgroundGrey, int32_t count) {
    const uint32_t l = Pixel_Byte(backgroundGrey, 1);
    PixelWord previousIn = 0, previousOut = 0;
    bool havePrevious = false;
    for (int32_t j = 0; j < count; ++j) {
        const PixelWord in = row[j];
        if (havePrevious && in == previousIn) {
            row[j] = previousOut;
            continue;
        }
        const uint32_t c = Pixel_Byte(in, 0);
        PixelWord out = backgroundGrey;
        if (c != 0) {
            uint32_t g = (19595u * Pixel_Byte(in, 1) + 38470u * Pixel_Byte(in, 2) + 7471u * Pixel_Byte(in, 3)) >> 16;
            if (c < 255) g = (g * c + (256 - c) * l) >> 8;
            out = Pixel_Make(255, uint8_t(g), uint8_t(g), uint8_t(g));
        }
        previousIn = in;
        previousOut = out;
        havePrevious = true;
        row[j] = out;
    }
}

void Out_DepthToGrey(const float* depths, PixelWord* out, float nearDepth, float farDepth, int32_t count) {
    const float scale = 255.99f / (farDepth - nearDepth);
    float previous = 0.0f;
    for (int32_t j = 0; j < count; ++j) {
        const float d = depths[j];  // read before out[j] is written: the two may share their memory
        if (j > 0 && d == previous) {
            out[j] = out[j - 1];
        } else if (!(d < farDepth)) {
            out[j] = kBlack;
        } else if (d <= nearDepth) {
            out[j] = Pixel_Make(255, 255, 255, 255);
        } else {
            const uint8_t g = uint8_t(255 - int32_t(std::floor((d - nearDepth) * scale)));
            out[j] = Pixel_Make(255, g, g, g);
        }
        previous = d;
    }
}

uint32_t Out_Pixel16(PixelWord pixel) {
    const int32_t n = int32_t(CMRA_NextRandom() >> 29) - 4;
    uint32_t value = 0;
    for (int i = 1; i <= 3; ++i) {
        const int32_t v = int32_t(Pixel_Byte(pixel, i)) + n;
        const uint32_t c = v <= 0 ? 0u : v >= 248 ? 31u : uint32_t(v) >> 3;
        value = (value << 5) | c;
    }
    return value;
}

void Out_UpdatePreview(BandRows rows, const EngineRect* band) {
    const ImageOutput& o = gImageOutput;
    CameraParamBlock* b = gBlock;
    if (b == nullptr || b->previewPixels == nullptr || o.frame.height <= 0 || o.frame.width <= 0) return;
    const int32_t pLeft = b->previewRect[0], pTop = b->previewRect[1];
    const int32_t pWidth = b->previewRect[2] - pLeft, pHeight = b->previewRect[3] - pTop;
    if (pWidth <= 0 || pHeight <= 0) return;
    const int32_t fh = o.frame.height, fw = o.frame.width;
    const int32_t top = band->top - o.frame.top, bottom = band->bottom - o.frame.top;
    const int32_t first = int32_t((int64_t(top) * pHeight + fh - 1) / fh);
    const int32_t end = int32_t((int64_t(bottom) * pHeight + fh - 1) / fh);
    for (int32_t i = first; i < end && !Failed(); ++i) {
        const int32_t r = int32_t(int64_t(i) * fh / pHeight) - top;
        if (r < 0 || r >= band->height) continue;
        const auto* row = static_cast<const PixelWord*>(rows[r]);
        unsigned char* out = b->previewPixels + int64_t(pTop + i) * b->previewRowBytes + int64_t(pLeft) * 4;
        for (int32_t j = 0; j < pWidth; ++j) {
            const int32_t column = int32_t(int64_t(j) * fw / pWidth);
            if (column >= band->width) break;
            const PixelWord p = row[column];
            out[j * 4 + 0] = Pixel_Byte(p, 3);
            out[j * 4 + 1] = Pixel_Byte(p, 2);
            out[j * 4 + 2] = Pixel_Byte(p, 1);
            out[j * 4 + 3] = Pixel_Byte(p, 0);
        }
        CMRA_Poll();
    }
    int32_t* d = b->previewDirty;
    const int32_t area[4] = {pLeft, pTop + first, pLeft + pWidth, pTop + end};
    if (d[2] <= d[0] || d[3] <= d[1]) {
        std::memcpy(d, area, sizeof area);
    } else {
        d[0] = std::min(d[0], area[0]);
        d[1] = std::min(d[1], area[1]);
        d[2] = std::max(d[2], area[2]);
        d[3] = std::max(d[3], area[3]);
    }
}

void Out_CompressOutput(EngineFile* rendered, EngineFile* target) {
    if (Err_Aborted()) return;
    if (gCtrl.movieOutput) QTUT_AppendFramesToMovie(&gCtrl.movieSettings, rendered, target, nullptr, nullptr);
    else if (gCtrl.pictOutput) QTUT_CompressPictFile(&gCtrl.movieSettings, rendered, nullptr, nullptr);
}
