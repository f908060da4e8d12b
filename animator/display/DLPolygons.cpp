#include "animator/display/DLPolygons.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {
constexpr int kNormalWord = 2, kColourWord = 5, kCountWord = 6, kFirstVertexWord = 7;

uint32_t PackColour(DLPolygonColour c) {
    uint8_t b[4] = {c.red, c.green, c.blue, c.fourth};
    uint32_t w;
    std::memcpy(&w, b, 4);
    return w;
}

template <class F>
void GuardMemory(F f) {
    try {
        f();
    } catch (const std::bad_alloc&) {
        throw DLException(kDLGrowing, kDLPolygonFamily, "out of memory");
    }
}
} // namespace

DLPolygonArray* DL_NewPolygonArray() {
    DLPolygonArray* array = nullptr;
    try {
        array = new DLPolygonArray;
    } catch (const std::bad_alloc&) {
        throw DLException(kDLCreating, kDLPolygonFamily, "out of memory");
    }
    return array;
}

void DL_FreePolygonArray(DLPolygonArray** array) {
    if (!array) return;
    delete *array;
    *array = nullptr;
}

int32_t DL_PolygonCount(const DLPolygonArray* array) { return array ? int32_t(array->offsets.size()) : 0; }

int32_t DL_PolygonRecordBytes(int32_t vertexCount) {
    return std::max(kDLPolygonHeaderBytes + 4 * std::max(vertexCount, 0), kDLPolygonMinimumBytes);
}

void DL_PolygonAddVertex(DLPolygonArray* array, int32_t vertex) {
    if (array) GuardMemory([&] { array->open.push_back(vertex); });
}

void DL_PolygonAppend(DLPolygonArray* array, const int32_t* vertices, int32_t n, DLPolygonColour colour) {
    if (!array || n < 0) return;
    GuardMemory([&] {
        uint32_t offset = uint32_t(array->words.size());
        int32_t words = DL_PolygonRecordBytes(n) / 4;
        array->words.resize(array->words.size() + words, 0);
        uint32_t* r = array->words.data() + offset;
        r[1] = uint32_t(array->offsets.size() + 1);
        r[kColourWord] = PackColour(colour);
        r[kCountWord] = uint32_t(n);
        for (int32_t k = 0; k < n; ++k) r[kFirstVertexWord + k] = uint32_t(vertices[k]);
        array->offsets.push_back(offset);
    });
}

bool DL_PolygonEnd(DLPolygonArray* array, DLPolygonColour colour) {
    if (!array || array->open.empty()) return false;
    DL_PolygonAppend(array, array->open.data(), int32_t(array->open.size()), colour);
    array->open.clear();
    return true;
}

int32_t DL_PolygonVertexCount(const DLPolygonArray* array, int32_t i) {
    if (!array || i < 0 || i >= DL_PolygonCount(array)) return 0;
    return int32_t(array->words[array->offsets[i] + kCountWord]);
}

const int32_t* DL_PolygonVertices(const DLPolygonArray* array, int32_t i) {
    if (!array || i < 0 || i >= DL_PolygonCount(array)) return nullptr;
    return reinterpret_cast<const int32_t*>(array->words.data() + array->offsets[i] + kFirstVertexWord);
}

DLPolygonColour DL_PolygonColourAt(const DLPolygonArray* array, int32_t i) {
    if (!array || i < 0 || i >= DL_PolygonCount(array)) return {255, 255, 255, 255};
    uint8_t b[4];
    std::memcpy(b, &array->words[array->offsets[i] + kColourWord], 4);
    return {b[0], b[1], b[2], b[3]};
}

void DL_PolygonNormal(const DLPolygonArray* array, int32_t i, float out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (!array || i < 0 || i >= DL_PolygonCount(array)) return;
    for (int k = 0; k < 3; ++k) out[k] = std::bit_cast<float>(array->words[array->offsets[i] + kNormalWord + k]);
}

void DL_PolygonSetNormal(DLPolygonArray* array, int32_t i, const float normal[3]) {
    if (!array || i < 0 || i >= DL_PolygonCount(array)) return;
    for (int k = 0; k < 3; ++k) array->words[array->offsets[i] + kNormalWord + k] = std::bit_cast<uint32_t>(normal[k]);
}

int32_t DL_PolygonVertexBound(const DLPolygonArray* array) {
    int32_t bound = 0;
    for (int32_t i = 0; i < DL_PolygonCount(array); ++i) {
        const int32_t* v = DL_PolygonVertices(array, i);
        for (int32_t k = 0; k < DL_PolygonVertexCount(array, i); ++k) bound = std::max(bound, v[k] + 1);
    }
    return bound;
}

DLPolygonArray* DL_PolygonArrayFromRecords(const void* bytes, int64_t byteSize, int32_t count) {
    if (byteSize < 0 || byteSize % 4 != 0 || count < 0) throw DLException(kDLReading, kDLPolygonFamily, "polygon records damaged");
    DLPolygonArray* array = DL_NewPolygonArray();
    try {
        GuardMemory([&] {
            array->words.resize(size_t(byteSize / 4));
            if (byteSize > 0) std::memcpy(array->words.data(), bytes, size_t(byteSize));
            uint64_t offset = 0, total = array->words.size();
            for (int32_t i = 0; i < count; ++i) {
                if (offset + kFirstVertexWord > total) throw DLException(kDLReading, kDLPolygonFamily, "polygon records cut short");
                uint32_t n = array->words[offset + kCountWord];
                uint64_t words = uint64_t(DL_PolygonRecordBytes(int32_t(std::min<uint32_t>(n, 0x10000000u)))) / 4;
                if (n > 0x10000000u || offset + words > total) throw DLException(kDLReading, kDLPolygonFamily, "polygon records cut short");
                array->words[offset + 1] = uint32_t(i + 1);
                array->offsets.push_back(uint32_t(offset));
                offset += words;
            }
            if (offset != total) throw DLException(kDLReading, kDLPolygonFamily, "polygon records do not fill their data");
        });
    } catch (...) {
        DL_FreePolygonArray(&array);
        throw;
    }
    return array;
}
