#include "animator/display/geometry/DLInterleavedArray.h"

#include <cstdlib>
#include <cstring>

namespace {

// Word positions within an element; -1 where the format has no such part.
struct Layout {
    int32_t words, position, normal, colour, texCoord;
};

Layout LayoutOf(uint32_t format) {
    switch (format) {
    case 1: return {3, 0, -1, -1, -1};
    case 2: return {7, 4, -1, 0, -1};
    case 3: return {6, 3, 0, -1, -1};
    case 4: return {5, 2, -1, -1, 0};
    case 5: return {10, 7, 4, 0, -1};
    case 6: return {8, 5, 2, -1, 0};
    case 7: return {12, 9, 6, 2, 0};
    default: return {0, -1, -1, -1, -1};
    }
}

float* Part(const DLInterleavedArray* array, int32_t i, int32_t Layout::*part) {
    if (!array || !array->data || i < 0 || i >= array->count) return nullptr;
    Layout layout = LayoutOf(array->format);
    if (layout.*part < 0) return nullptr;
    return array->data + size_t(i) * size_t(layout.words) + size_t(layout.*part);
}

// Calls put(slot, k) for the part of each pending element k = 0 .. pending - 1.
template <class Put>
void Fill(DLInterleavedArray* array, int32_t Layout::*part, Put put) {
    if (!array || !array->data || array->pending <= 0) return;
    Layout layout = LayoutOf(array->format);
    if (layout.*part < 0) return;
    float* slot = array->data + size_t(array->count) * size_t(layout.words) + size_t(layout.*part);
    for (int32_t k = 0; k < array->pending; ++k, slot += layout.words) put(slot, k);
}

void PutTriple(float* slot, double x, double y, double z, const M3D_Matrix matrix) {
    if (matrix) M3D_TransformXYZ(matrix, &x, &y, &z);
    slot[0] = float(x), slot[1] = float(y), slot[2] = float(z);
}

void PutFloatTriple(float* slot, const float* v, const M3D_Matrix matrix) {
    slot[0] = v[0], slot[1] = v[1], slot[2] = v[2];
    if (matrix) M3D_TransformPointF(matrix, slot);
}

} // namespace

int32_t DL_InterleavedCount(const DLInterleavedArray* array) { return array ? array->count : 0; }
uint32_t DL_InterleavedFormat(const DLInterleavedArray* array) { return array ? array->format : 0; }
float* DL_InterleavedData(const DLInterleavedArray* array) { return array ? array->data : nullptr; }
int32_t DL_InterleavedElementSize(const DLInterleavedArray* array) { return array ? 4 * LayoutOf(array->format).words : 0; }
bool DL_InterleavedHasColour(const DLInterleavedArray* array) { return array && LayoutOf(array->format).colour >= 0; }
bool DL_InterleavedHasNormal(const DLInterleavedArray* array) { return array && LayoutOf(array->format).normal >= 0; }
bool DL_InterleavedHasTexCoord(const DLInterleavedArray* array) { return array && LayoutOf(array->format).texCoord >= 0; }
float* DL_InterleavedPosition(const DLInterleavedArray* array, int32_t i) { return Part(array, i, &Layout::position); }
float* DL_InterleavedNormal(const DLInterleavedArray* array, int32_t i) { return Part(array, i, &Layout::normal); }
float* DL_InterleavedColour(const DLInterleavedArray* array, int32_t i) { return Part(array, i, &Layout::colour); }
float* DL_InterleavedTexCoord(const DLInterleavedArray* array, int32_t i) { return Part(array, i, &Layout::texCoord); }

DLInterleavedArray* DL_NewInterleavedArray(int32_t count, uint32_t format) {
    auto* array = static_cast<DLInterleavedArray*>(std::malloc(sizeof(DLInterleavedArray)));
    if (!array) return nullptr;
    array->count = 0;
    array->format = format;
    array->pending = 0;
    array->data = nullptr;
    int32_t words = LayoutOf(format).words;
    if (count > 0 && words > 0) {
        array->data = static_cast<float*>(std::malloc(size_t(count) * size_t(words) * sizeof(float)));
        if (array->data) array->count = count;
    }
    return array;
}

void DL_FreeInterleavedArray(DLInterleavedArray** array) {
    if (!array || !*array) return;
    DL_FreeInterleavedData(*array);
    std::free(*array);
    *array = nullptr;
}

void DL_FreeInterleavedData(DLInterleavedArray* array) {
    if (!array) return;
    std::free(array->data);
    array->data = nullptr;
}

void DL_CopyInterleaved(const DLInterleavedArray* source, DLInterleavedArray* destination) {
    if (!source || !destination || source->format != destination->format || source->count != destination->count) return;
    if (!source->data || !destination->data) return;
    std::memcpy(destination->data, source->data, size_t(source->count) * size_t(DL_InterleavedElementSize(source)));
}

int32_t DL_ReserveInterleaved(DLInterleavedArray* array, int32_t n) {
    if (!array || array->pending != 0 || n <= 0) return 0;
    int32_t words = LayoutOf(array->format).words;
    if (words == 0) return 0;
    void* grown = std::realloc(array->data, size_t(array->count + n) * size_t(words) * sizeof(float));
    if (!grown) return 0;
    array->data = static_cast<float*>(grown);
    array->pending = n;
    return array->count;
}

void DL_CommitInterleaved(DLInterleavedArray* array) {
    if (!array || array->pending <= 0) return;
    array->count += array->pending;
    array->pending = 0;
}

void DL_FillInterleavedPositions(DLInterleavedArray* a, const float* t, const M3D_Matrix m) {
    if (t) Fill(a, &Layout::position, [&](float* s, int32_t k) { PutFloatTriple(s, t + 3 * k, m); });
}
void DL_FillInterleavedPositionsD(DLInterleavedArray* a, const double* t, const M3D_Matrix m) {
    if (t) Fill(a, &Layout::position, [&](float* s, int32_t k) { PutTriple(s, t[3 * k], t[3 * k + 1], t[3 * k + 2], m); });
}
void DL_FillInterleavedPositionsV(DLInterleavedArray* a, const DLVectorArray* v, const M3D_Matrix m) {
    if (v) Fill(a, &Layout::position, [&](float* s, int32_t k) {
        double p[3] = {0, 0, 0};
        DL_VectorGet(v, k, p);
        PutTriple(s, p[0], p[1], p[2], m);
    });
}
void DL_FillInterleavedNormals(DLInterleavedArray* a, const float* t, const M3D_Matrix m) {
    if (t) Fill(a, &Layout::normal, [&](float* s, int32_t k) { PutFloatTriple(s, t + 3 * k, m); });
}
void DL_FillInterleavedNormalsD(DLInterleavedArray* a, const double* t, const M3D_Matrix m) {
    if (t) Fill(a, &Layout::normal, [&](float* s, int32_t k) { PutTriple(s, t[3 * k], t[3 * k + 1], t[3 * k + 2], m); });
}
void DL_FillInterleavedNormalsV(DLInterleavedArray* a, const DLVectorArray* v, const M3D_Matrix m) {
    if (v) Fill(a, &Layout::normal, [&](float* s, int32_t k) {
        double p[3] = {0, 0, 0};
        DL_VectorGet(v, k, p);
        PutTriple(s, p[0], p[1], p[2], m);
    });
}
void DL_FillInterleavedTexCoords(DLInterleavedArray* a, const float* p) {
    if (p) Fill(a, &Layout::texCoord, [&](float* s, int32_t k) { s[0] = p[2 * k], s[1] = p[2 * k + 1]; });
}
void DL_FillInterleavedTexCoordsF3(DLInterleavedArray* a, const float* t) {
    if (t) Fill(a, &Layout::texCoord, [&](float* s, int32_t k) { s[0] = t[3 * k], s[1] = t[3 * k + 1]; });
}
void DL_FillInterleavedTexCoordsD3(DLInterleavedArray* a, const double* t) {
    if (t) Fill(a, &Layout::texCoord, [&](float* s, int32_t k) { s[0] = float(t[3 * k]), s[1] = float(t[3 * k + 1]); });
}
void DL_FillInterleavedTexCoordsV(DLInterleavedArray* a, const DLVectorArray* v) {
    if (v) Fill(a, &Layout::texCoord, [&](float* s, int32_t k) {
        double p[3] = {0, 0, 0};
        DL_VectorGet(v, k, p);
        s[0] = float(p[0]), s[1] = float(p[1]);
    });
}
void DL_FillInterleavedColours(DLInterleavedArray* a, DLColourGenerator generate, void* data, int32_t start, int32_t step) {
    if (generate) Fill(a, &Layout::colour, [&](float* s, int32_t k) { generate(data, start + k * step, s); });
}
void DL_FillInterleavedColoursA(DLInterleavedArray* a, const DLColourArray* colours) {
    if (colours) Fill(a, &Layout::colour, [&](float* s, int32_t k) {
        float c[4] = {0, 0, 0, 0};
        DL_ColourGetFloats(colours, k, c);
        std::memcpy(s, c, sizeof c);
    });
}
void DL_FillInterleavedPosition(DLInterleavedArray* a, float x, float y, float z) {
    Fill(a, &Layout::position, [&](float* s, int32_t) { s[0] = x, s[1] = y, s[2] = z; });
}
void DL_FillInterleavedPositionD(DLInterleavedArray* a, double x, double y, double z) {
    DL_FillInterleavedPosition(a, float(x), float(y), float(z));
}
void DL_FillInterleavedNormal(DLInterleavedArray* a, float x, float y, float z) {
    Fill(a, &Layout::normal, [&](float* s, int32_t) { s[0] = x, s[1] = y, s[2] = z; });
}
void DL_FillInterleavedNormalD(DLInterleavedArray* a, double x, double y, double z) {
    DL_FillInterleavedNormal(a, float(x), float(y), float(z));
}
void DL_FillInterleavedTexCoord(DLInterleavedArray* a, float s0, float t0) {
    Fill(a, &Layout::texCoord, [&](float* s, int32_t) { s[0] = s0, s[1] = t0; });
}
void DL_FillInterleavedTexCoordD(DLInterleavedArray* a, double s0, double t0) { DL_FillInterleavedTexCoord(a, float(s0), float(t0)); }
void DL_FillInterleavedColourRGBA(DLInterleavedArray* a, float r, float g, float b, float alpha) {
    Fill(a, &Layout::colour, [&](float* s, int32_t) { s[0] = r, s[1] = g, s[2] = b, s[3] = alpha; });
}
void DL_FillInterleavedColourRGB(DLInterleavedArray* a, float r, float g, float b) { DL_FillInterleavedColourRGBA(a, r, g, b, 1.0f); }
void DL_FillInterleavedColourBytes(DLInterleavedArray* a, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha) {
    const float k = DL_ColourByteScale();
    DL_FillInterleavedColourRGBA(a, r * k, g * k, b * k, alpha * k);
}

void DL_NegateVectors(DLVectorArray* array) {
    for (int32_t i = 0; i < DL_Count(array); ++i) {
        double v[3];
        DL_VectorGet(array, i, v);
        v[0] = -v[0], v[1] = -v[1], v[2] = -v[2];
        DL_VectorSet(array, i, v);
    }
}
