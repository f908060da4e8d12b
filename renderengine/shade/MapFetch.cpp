// Texel reads of map images: tiling (or stepping onto a neighbouring cube face), the page of the tile cache that
// holds the texel, and the conversion of the stored bytes into floats. Nothing here allocates or reports.
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/frame/Maps.h"

namespace {

// Tiling of one axis; false when the position has no texel.
inline bool WrapAxis(uint32_t mode, int32_t size, int32_t* p) {
    int32_t v = *p;
    if (size <= 0) return false;
    switch (mode) {
    case 0:
        if (v < 0 || v >= size) return false;
        break;
    case 1:
        if (v < 0) v = 0;
        else if (v >= size) v = size - 1;
        break;
    case 3: {
        int32_t period = 2 * size;
        if (v < 0) v = period + v % period;
        if (v >= period) v = v % period;
        if (v >= size) v = period - v - 1;
        break;
    }
    default:
        if (v < 0) v = size + v % size;
        if (v >= size) v = v % size;
        break;
    }
    *p = v;
    return true;
}

// The bytes of image pixel (px, py) of a face, or null when the face has no pages.
inline const uint8_t* PixelBytes(const MapImage* image, int32_t face, int32_t px, int32_t py) {
    PageEntry* table = image->pageTables[face];
    if (table == nullptr || px < 0 || py < 0) return nullptr;
    if (image->pixelSize == 32) {
        PageEntry* entry = table + uint32_t(py >> 6) * image->pagesAcross + uint32_t(px >> 6);
        const uint8_t* page = CACB_ReadablePage(entry);
        if (page == nullptr) return nullptr;
        return page + (py & 63) * 256 + (px & 63) * 4;
    }
    PageEntry* entry = table + uint32_t(py >> 6) * image->pagesAcross + uint32_t(px >> 8);
    const uint8_t* page = CACB_ReadablePage(entry);
    if (page == nullptr) return nullptr;
    return page + (py & 63) * 256 + (px & 255);
}

inline const float* PaletteEntry(const MapImage* image, int32_t face, uint8_t index) {
    static const float kNone[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    return image->palettes[face] != nullptr ? image->palettes[face] + index * 4 : kNone;
}

// Colour over the background (steps 2 to 4 of the over-background read) from the bytes of a pixel.
inline void OverBackground(const MapImage* image, int32_t face, const uint8_t* p, float record[4]) {
    if (image->pixelSize == 32) {
        uint8_t a = p[0];
        if (image->ignoreAlpha != 0 || a == 255) {
            for (int k = 0; k < 3; ++k) record[1 + k] = ByteToUnit[p[1 + k]];
        } else if (a == 0) {
            for (int k = 0; k < 3; ++k) record[1 + k] = image->background[1 + k];
        } else {
            float t = ByteToUnit[a];
            for (int k = 0; k < 3; ++k) {
                float b = image->background[1 + k];
                record[1 + k] = b + (ByteToUnit[p[1 + k]] - b) * t;
            }
        }
    } else {
        const float* e = PaletteEntry(image, face, *p);
        for (int k = 0; k < 3; ++k) record[1 + k] = e[1 + k];
    }
    if (image->colourInverted != 0)
        for (int k = 0; k < 3; ++k) record[1 + k] = 1.0f - record[1 + k];
}

// One transition off a cube face; answers the new face and position.
void Transition(int32_t face, int32_t s, int32_t* px, int32_t* py, int32_t* pf) {
    int32_t x = *px, y = *py, nx = x, ny = y, nf = face;
    if (x < 0) {
        static const int32_t kTo[6] = {3, 2, 0, 1, 2, 2};
        nf = kTo[face];
        if (face <= 3) { nx = x + s; ny = y; }
        else if (face == 4) { nx = s - 1 - y; ny = x + s; }
        else { nx = y; ny = -1 - x; }
    } else if (x >= s) {
        static const int32_t kTo[6] = {2, 3, 1, 0, 3, 3};
        nf = kTo[face];
        if (face <= 3) { nx = x - s; ny = y; }
        else if (face == 4) { nx = y; ny = 2 * s - 1 - x; }
        else { nx = s - 1 - y; ny = x - s; }
    } else if (y < 0) {
        static const int32_t kTo[6] = {5, 5, 5, 5, 1, 0};
        nf = kTo[face];
        switch (face) {
        case 0: nx = s - 1 - x; ny = -1 - y; break;
        case 1: nx = x; ny = y + s; break;
        case 2: nx = -1 - y; ny = x; break;
        case 3: nx = y + s; ny = s - 1 - x; break;
        case 4: nx = x; ny = y + s; break;
        default: nx = s - 1 - x; ny = -1 - y; break;
        }
    } else if (y >= s) {
        static const int32_t kTo[6] = {4, 4, 4, 4, 0, 1};
        nf = kTo[face];
        switch (face) {
        case 0: nx = s - 1 - x; ny = 2 * s - 1 - y; break;
        case 1: nx = x; ny = y - s; break;
        case 2: nx = y - s; ny = s - 1 - x; break;
        case 3: nx = 2 * s - 1 - y; ny = x; break;
        case 4: nx = s - 1 - x; ny = 2 * s - 1 - y; break;
        default: nx = x; ny = y - s; break;
        }
    }
    *px = nx;
    *py = ny;
    *pf = nf;
}

}  // namespace

bool Map_WrapTexel(const MapImage* image, int32_t* x, int32_t* y) {
    if (!WrapAxis(image->uTiling, image->cropRect[kRectWidth], x)) return false;
    if (!WrapAxis(image->vTiling, image->cropRect[kRectHeight], y)) return false;
    *x = image->cropRect[kRectLeft] + *x;
    *y = image->cropRect[kRectBottom] - 1 - *y;
    return true;
}

bool Map_WrapCubeTexel(const MapImage* image, int32_t* x, int32_t* y, int32_t* face) {
    int32_t s = image->cropRect[kRectWidth];
    bool outside = *x < 0 || *x >= s || *y < 0 || *y >= s;
    if (outside && *face >= 0 && *face <= 5) {
        Transition(*face, s, x, y, face);
        if (*x < 0 || *x >= s || *y < 0 || *y >= s) return false;
    } else if (outside) {
        return false;
    }
    *y = image->imageRect[kRectHeight] - 1 - *y;
    return true;
}

bool Map_FetchTexelValue(const MapImage* image, int32_t x, int32_t y, float* value) {
    const uint8_t* p = Map_WrapTexel(image, &x, &y) ? PixelBytes(image, 0, x, y) : nullptr;
    if (p == nullptr) {
        *value = 0.0f;
        return false;
    }
    float v = image->pixelSize == 32 ? ByteToUnit[p[0]] : PaletteEntry(image, 0, *p)[0];
    *value = image->alphaInverted != 0 ? 1.0f - v : v;
    return true;
}

bool Map_FetchTexelColor(const MapImage* image, int32_t x, int32_t y, float record[4]) {
    const uint8_t* p = Map_WrapTexel(image, &x, &y) ? PixelBytes(image, 0, x, y) : nullptr;
    if (p == nullptr) return false;
    if (image->pixelSize == 32) {
        for (int k = 0; k < 3; ++k) record[1 + k] = ByteToUnit[p[1 + k]];
    } else {
        const float* e = PaletteEntry(image, 0, *p);
        for (int k = 0; k < 3; ++k) record[1 + k] = e[1 + k];
    }
    if (image->colourInverted != 0)
        for (int k = 0; k < 3; ++k) record[1 + k] = 1.0f - record[1 + k];
    return true;
}

bool Map_FetchTexelARGB(const MapImage* image, int32_t x, int32_t y, float record[4]) {
    const uint8_t* p = Map_WrapTexel(image, &x, &y) ? PixelBytes(image, 0, x, y) : nullptr;
    if (p == nullptr) {
        record[0] = 0.0f;
        return false;
    }
    if (image->pixelSize == 32) {
        for (int k = 0; k < 4; ++k) record[k] = ByteToUnit[p[k]];
    } else {
        const float* e = PaletteEntry(image, 0, *p);
        for (int k = 0; k < 4; ++k) record[k] = e[k];
    }
    if (image->alphaInverted != 0) record[0] = 1.0f - record[0];
    if (image->colourInverted != 0)
        for (int k = 1; k < 4; ++k) record[k] = 1.0f - record[k];
    return true;
}

bool Map_FetchTexelOverBackground(const MapImage* image, int32_t x, int32_t y, float record[4]) {
    const uint8_t* p = Map_WrapTexel(image, &x, &y) ? PixelBytes(image, 0, x, y) : nullptr;
    if (p == nullptr) return false;
    OverBackground(image, 0, p, record);
    return true;
}

bool Map_FetchCubeTexel(const MapImage* image, int32_t x, int32_t y, int32_t face, float record[4]) {
    if (!Map_WrapCubeTexel(image, &x, &y, &face)) return false;
    if (face < 0 || face > 5) return false;
    const uint8_t* p = PixelBytes(image, face, x, y);
    if (p == nullptr) return false;
    OverBackground(image, face, p, record);
    return true;
}
