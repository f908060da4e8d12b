// Row decoders of map images: run-length coded rows of the native image file into a block of rows, either as
// 32-bit pixels (alpha, red, green, blue bytes) or as one byte per pixel.
#include <algorithm>
#include <cstring>

#include "renderengine/control/Cmra.h"
#include "renderengine/services/Err.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/services/Rle.h"

namespace {

int32_t NextPacked(MapRowReader* s) {
    if (s->bitsLeft == 0) {
        s->currentByte = Rle_ReadByte8(s->stream);
        s->bitsLeft = 8;
    }
    s->bitsLeft -= s->bitsPerPixel;
    return (s->currentByte >> s->bitsLeft) & s->mask;
}

inline uint8_t Widen5(uint32_t c) { return uint8_t((c << 3) | (c >> 2)); }

inline uint8_t Max3(uint8_t a, uint8_t b, uint8_t c) { return std::max(a, std::max(b, c)); }

// The loop all decoders share. Read gives the next pixel; Skip drops n pixels of a row; Packed says whether the
// row starts on a fresh byte; bytes is the size of one stored pixel.
template <typename Read, typename Skip>
void DecodeRows(MapRowReader* s, const int32_t rect[4], uint8_t* destination, int32_t pitch, int32_t* currentRow,
                MapProgressFn progress, MapProgressContext* context, bool packed, int bytes, Read read, Skip skip) {
    const int32_t top = rect[0], left = rect[1], bottom = rect[2], right = rect[3];
    bool clipping = !(left <= s->firstColumn && s->endColumn <= right);
    int32_t row = *currentRow;
    uint8_t* line = destination;
    if (row > top) line += int64_t(row - top) * pitch;
    if (s->firstColumn > left) line += int64_t(s->firstColumn - left) * bytes;
    while (row < s->endRow && row < bottom && !Err_Aborted()) {
        if (packed) {
            s->bitsLeft = 0;
            s->mask = (1 << s->bitsPerPixel) - 1;
        }
        if (row < top) {
            skip(s->width);
        } else if (!clipping) {
            uint8_t* p = line;
            for (int32_t i = 0; i < s->width; ++i, p += bytes) read(p);
            line += pitch;
        } else {
            uint8_t* rowStart = destination + int64_t(row - top) * pitch;
            uint8_t scratch[4];
            for (int32_t x = s->firstColumn; x < s->endColumn; ++x) {
                if (x >= left && x < right) read(rowStart + int64_t(x - left) * bytes);
                else read(scratch);
            }
            line += pitch;
        }
        ++row;
        if (CMRA_ProgressRequested() && progress != nullptr && s->rowCount != 0)
            progress(double(row - s->firstRow) / double(s->rowCount), context);
        if (!Err_Aborted()) CMRA_Poll();
    }
    *currentRow = row;
}

void PutPixel(uint8_t* p, PixelWord w) { std::memcpy(p, &w, 4); }

}  // namespace

void Map_DecodeRowsPacked(MapRowReader* s, const int32_t rect[4], uint8_t* d, int32_t pitch, int32_t* row,
                          MapProgressFn progress, MapProgressContext* context) {
    DecodeRows(s, rect, d, pitch, row, progress, context, true, 4,
               [&](uint8_t* p) { PutPixel(p, s->palette[NextPacked(s)]); },
               [&](int32_t n) { for (int32_t i = 0; i < n; ++i) NextPacked(s); });
}

void Map_DecodeRowsIndexed8(MapRowReader* s, const int32_t rect[4], uint8_t* d, int32_t pitch, int32_t* row,
                            MapProgressFn progress, MapProgressContext* context) {
    DecodeRows(s, rect, d, pitch, row, progress, context, false, 4,
               [&](uint8_t* p) { PutPixel(p, s->palette[Rle_ReadByte8(s->stream)]); },
               [&](int32_t n) { Rle_SkipBytes8(s->stream, n); });
}

void Map_DecodeRows16(MapRowReader* s, const int32_t rect[4], uint8_t* d, int32_t pitch, int32_t* row,
                      MapProgressFn progress, MapProgressContext* context) {
    DecodeRows(s, rect, d, pitch, row, progress, context, false, 4,
               [&](uint8_t* p) {
                   uint32_t v = uint32_t(Rle_ReadValue16(s->stream));
                   uint8_t r = Widen5((v >> 10) & 31), g = Widen5((v >> 5) & 31), b = Widen5(v & 31);
                   PutPixel(p, Pixel_Make(Max3(r, g, b), r, g, b));
               },
               [&](int32_t n) { Rle_SkipValues16(s->stream, n); });
}

void Map_DecodeRows24(MapRowReader* s, const int32_t rect[4], uint8_t* d, int32_t pitch, int32_t* row,
                      MapProgressFn progress, MapProgressContext* context) {
    DecodeRows(s, rect, d, pitch, row, progress, context, false, 4,
               [&](uint8_t* p) {
                   PixelWord w = Rle_ReadPixel24(s->stream);
                   uint8_t r = Pixel_Byte(w, 1), g = Pixel_Byte(w, 2), b = Pixel_Byte(w, 3);
                   PutPixel(p, Pixel_Make(Max3(r, g, b), r, g, b));
               },
               [&](int32_t n) { Rle_SkipPixels24(s->stream, n); });
}

void Map_DecodeRows32(MapRowReader* s, const int32_t rect[4], uint8_t* d, int32_t pitch, int32_t* row,
                      MapProgressFn progress, MapProgressContext* context) {
    DecodeRows(s, rect, d, pitch, row, progress, context, false, 4,
               [&](uint8_t* p) { PutPixel(p, Rle_ReadPixel32(s->stream)); },
               [&](int32_t n) { Rle_SkipPixels32(s->stream, n); });
}

void Map_DecodeRowsPackedToBytes(MapRowReader* s, const int32_t rect[4], uint8_t* d, int32_t pitch, int32_t* row,
                                 MapProgressFn progress, MapProgressContext* context) {
    DecodeRows(s, rect, d, pitch, row, progress, context, true, 1,
               [&](uint8_t* p) { *p = uint8_t(NextPacked(s)); },
               [&](int32_t n) { for (int32_t i = 0; i < n; ++i) NextPacked(s); });
}

void Map_DecodeRows8ToBytes(MapRowReader* s, const int32_t rect[4], uint8_t* d, int32_t pitch, int32_t* row,
                            MapProgressFn progress, MapProgressContext* context) {
    DecodeRows(s, rect, d, pitch, row, progress, context, false, 1,
               [&](uint8_t* p) { *p = Rle_ReadByte8(s->stream); },
               [&](int32_t n) { Rle_SkipBytes8(s->stream, n); });
}
