#include "animator/display/DLChunks.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "util/PackedFormats.h"
#include "util/UserFeedback.h"

namespace {

// The 'rVRT' transform: the four bytes gathered most significant first, then these three steps.
constexpr uint32_t kScrambleAdd = 0x6B43A9B5u;
constexpr uint32_t kScrambleXor = 0xA5C3E187u;
constexpr uint32_t kScrambleSubtract = 0x1F3D5B79u;

constexpr int32_t kSpinEvery = 512;

[[noreturn]] void Damaged(const char* reason) { throw DLException(kDLReading, kDLPolygonFamily, reason); }

// Reads `bytes` of the body after checking they are there, so a bogus length never sizes anything.
std::vector<uint8_t> ReadBody(Strm_Stream& stream, int64_t bytes) {
    if (bytes <= 0) return {};
    uint64_t position = stream.GetPosition(), size = stream.GetSize();
    if (position > size || uint64_t(bytes) > size - position) throw FS_EndOfDataX();
    std::vector<uint8_t> body(static_cast<size_t>(bytes));
    stream.Read(body.data(), uint64_t(bytes));
    return body;
}

uint32_t BigWord(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
float BigFloat(const uint8_t* p) { return std::bit_cast<float>(BigWord(p)); }
double BigDouble(const uint8_t* p) {
    return std::bit_cast<double>(uint64_t(BigWord(p)) << 32 | BigWord(p + 4));
}
uint32_t BigIndex(const uint8_t* p, int32_t width) {
    uint32_t v = 0;
    for (int32_t k = 0; k < width; ++k) v = v << 8 | p[k];
    return v;
}

void PutWord(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24)), out.push_back(uint8_t(v >> 16)), out.push_back(uint8_t(v >> 8)), out.push_back(uint8_t(v));
}
void PutIndex(std::vector<uint8_t>& out, uint32_t v, int32_t width) {
    for (int32_t k = width - 1; k >= 0; --k) out.push_back(uint8_t(v >> (8 * k)));
}
void Flush(Strm_Stream& stream, const std::vector<uint8_t>& out) {
    if (!out.empty()) stream.Write(out.data(), out.size());
}

// Builds a float vector array of `count` elements from the body; element i from decode(p + i * size).
template <class Decode>
DLVectorArray* ReadTriples(Strm_Stream& stream, int32_t length, int32_t entryBytes, Decode decode) {
    int32_t count = length > 0 ? length / entryBytes : 0;
    std::vector<uint8_t> body = ReadBody(stream, int64_t(count) * entryBytes);
    DLVectorArray* array = DL_NewVectorArray(count, kDLFloatTriples);
    auto* out = static_cast<float*>(DL_VectorData(array));
    for (int32_t i = 0; i < count; ++i) {
        double v[3];
        decode(body.data() + int64_t(i) * entryBytes, v);
        for (int k = 0; k < 3; ++k) out[3 * i + k] = float(v[k]);
        if (i % kSpinEvery == 0) User_SpinCursor();
    }
    return array;
}

void WriteFloatTriples(Strm_Stream& stream, const DLVectorArray* array) {
    std::vector<uint8_t> out;
    int32_t n = DL_Count(array);
    out.reserve(size_t(n) * 12);
    for (int32_t i = 0; i < n; ++i) {
        double v[3];
        DL_VectorGet(array, i, v);
        for (int k = 0; k < 3; ++k) PutWord(out, std::bit_cast<uint32_t>(float(v[k])));
    }
    Flush(stream, out);
}

// The open polygon of the facet readers: vertices are checked against the vertex count as they come.
struct FacetBuilder {
    DLPolygonArray** polygons;
    uint32_t vertexCount;
    // False when the index ends the list (0).
    bool Check(uint32_t index) const {
        if (index == 0) return false;
        if (index > vertexCount) throw DLException(kDLReading, kDLPolygonFamily, "vertex index beyond the vertex count");
        return true;
    }
    bool Take(uint32_t index) {
        if (!Check(index)) return false;
        DL_AddPolygonVertex(polygons, int32_t(index - 1));
        return true;
    }
    // Closes the open polygon, if any, with the colour.
    void Close(const DLPolygonColour& c) { DL_ClosePolygonColour(polygons, c.fourth, c.red, c.green, c.blue); }
};

} // namespace

int32_t DL_IndexWidth(int32_t n) {
    if (n < 0) return 4;
    if (n < 256) return 1;
    if (n < 65536) return 2;
    if (n < 16777216) return 3;
    return 4;
}

uint32_t DL_UnscrambleColourWord(uint32_t stored) { return ((stored + kScrambleAdd) ^ kScrambleXor) - kScrambleSubtract; }
uint32_t DL_ScrambleColourWord(uint32_t plain) { return ((plain + kScrambleSubtract) ^ kScrambleXor) - kScrambleAdd; }

// ---- Readers ----------------------------------------------------------------------------------------
DLVectorArray* DL_ReadFloatTriples(Strm_Stream& stream, int32_t length) {
    return ReadTriples(stream, length, kDLFloatTripleBytes, [](const uint8_t* p, double v[3]) {
        for (int k = 0; k < 3; ++k) v[k] = BigFloat(p + 4 * k);
    });
}

DLVectorArray* DL_ReadDoubleTriples(Strm_Stream& stream, int32_t length) {
    return ReadTriples(stream, length, kDLDoubleTripleBytes, [](const uint8_t* p, double v[3]) {
        for (int k = 0; k < 3; ++k) v[k] = BigDouble(p + 8 * k);
    });
}

DLVectorArray* DL_ReadExtendedTriples(Strm_Stream& stream, int32_t length) {
    return ReadTriples(stream, length, kDLExtendedTripleBytes, [](const uint8_t* p, double v[3]) {
        for (int k = 0; k < 3; ++k) {
            uint8_t value[kExt80Bytes];
            std::memcpy(value, p + 10 * k, kExt80Bytes);
            Strm_ReverseBytes(value, kExt80Bytes);   // big-endian on disk, little-endian in the converter
            Ext80_ToDouble(value, &v[k]);
        }
    });
}

DLVectorArray* DL_ReadNormals(Strm_Stream& stream, int32_t length) {
    return ReadTriples(stream, length, kDLFloatTripleBytes, [](const uint8_t* p, double v[3]) {
        float f[3] = {BigFloat(p), BigFloat(p + 4), BigFloat(p + 8)};
        float squared = f[0] * f[0] + f[1] * f[1] + f[2] * f[2];
        if (squared > 0) {
            float length = std::sqrt(squared);
            for (int k = 0; k < 3; ++k) f[k] /= length;
        }
        for (int k = 0; k < 3; ++k) v[k] = f[k];
    });
}

DLColourArray* DL_ReadColours(Strm_Stream& stream, int32_t length) {
    int32_t count = length > 0 ? length / kDLColourBytes : 0;
    std::vector<uint8_t> body = ReadBody(stream, int64_t(count) * kDLColourBytes);
    DLColourArray* array = DL_NewColourArray(count, 0, kDLColourTypeRGBA);
    auto* out = static_cast<float*>(DL_ColourData(array));
    const float k = DL_ColourByteScale();
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = body.data() + 4 * int64_t(i);   // alpha, red, green, blue
        out[4 * i] = p[1] * k, out[4 * i + 1] = p[2] * k, out[4 * i + 2] = p[3] * k, out[4 * i + 3] = p[0] * k;
    }
    return array;
}

DLColourArray* DL_ReadPackedColours(Strm_Stream& stream, int32_t length) {
    int32_t count = length > 0 ? length / kDLColourBytes : 0;
    std::vector<uint8_t> body = ReadBody(stream, int64_t(count) * kDLColourBytes);
    DLColourArray* array = DL_NewColourArray(count, 0, kDLColourTypeDirection);
    auto* out = static_cast<float*>(DL_ColourData(array));
    for (int32_t i = 0; i < count; ++i) {
        uint32_t word = DL_UnscrambleColourWord(BigWord(body.data() + 4 * int64_t(i)));
        const uint8_t packed[4] = {uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
        Unpack_SharedExpTriple(packed, &out[4 * i], &out[4 * i + 1], &out[4 * i + 2]);
        out[4 * i + 3] = 0;
    }
    return array;
}

DLPolygonArray* DL_ReadFacetRecords(Strm_Stream& stream, int32_t length, int32_t vertexCount, int32_t kindFilter) {
    std::vector<uint8_t> body = ReadBody(stream, length);
    const int32_t w = DL_IndexWidth(vertexCount);
    const uint64_t size = body.size(), fixedRecord = 4 + 4 * uint64_t(w);   // after flags and kind
    DLPolygonArray* polygons = DL_NewPolygonArray();
    FacetBuilder builder{&polygons, vertexCount < 0 ? 0xFFFFFFFFu : uint32_t(vertexCount)};
    try {
        uint64_t pos = 0;
        while (pos < size) {
            User_SpinCursor();
            if (size - pos < 2) Damaged("facet record cut short");
            int32_t kind = body[pos + 1];
            pos += 2;
            uint64_t recordLength = fixedRecord;
            if (kind != 0) {
                if (size - pos < 4) Damaged("facet record cut short");
                recordLength = BigWord(&body[pos]);
                pos += 4;
            }
            if (recordLength > size - pos) Damaged("facet record runs past its chunk");
            const uint8_t* r = &body[pos];
            uint64_t next = pos + recordLength;
            bool wanted = (kindFilter == kDLAnyFacetKind || kindFilter == kind) && kind <= 2;
            if (wanted && kind == 0) {
                DLPolygonColour colour{r[1], r[2], r[3], r[0]};
                for (int32_t k = 0; k < 4 && builder.Take(BigIndex(r + 4 + k * w, w)); ++k) {}
                builder.Close(colour);
            } else if (wanted) {
                if (recordLength < 8) Damaged("polygon record shorter than its header");
                // The colour word holds blue, green, red and the fourth component from its top byte.
                DLPolygonColour colour{r[2], r[1], r[0], r[3]};
                uint32_t subRecords = BigWord(r + 4);
                uint64_t indices = (recordLength - 8) / uint64_t(w);
                if (kind == 1) {
                    for (uint64_t k = 0; k < indices && builder.Take(BigIndex(r + 8 + k * w, w)); ++k) {}
                    builder.Close(colour);
                } else {
                    bool havePrevious = false;
                    int32_t previous = 0;
                    for (uint64_t k = 0; k < indices; ++k) {
                        uint32_t index = BigIndex(r + 8 + k * w, w);
                        if (!builder.Check(index)) break;
                        int32_t vertex = int32_t(index - 1);
                        if (havePrevious) {
                            DL_AddPolygonVertex(&polygons, previous);
                            DL_AddPolygonVertex(&polygons, vertex);
                            builder.Close(colour);
                        }
                        previous = vertex;
                        havePrevious = true;
                    }
                }
                uint64_t trailing = uint64_t(subRecords) * (6 + 4 * uint64_t(w));
                if (trailing > size - next) Damaged("sub-records run past their chunk");
                next += trailing;
            } else if (kind == 1 || kind == 2) {
                // A skipped polygon record still owns the sub-records that follow it.
                if (recordLength >= 8) {
                    uint64_t trailing = uint64_t(BigWord(r + 4)) * (6 + 4 * uint64_t(w));
                    if (trailing > size - next) Damaged("sub-records run past their chunk");
                    next += trailing;
                }
            }
            pos = next;
        }
        DL_EndPolygons(&polygons);
    } catch (...) {
        DL_FreePolygonArray(&polygons);
        throw;
    }
    return polygons;
}

DLPolygonArray* DL_ReadFixedFacetRecords(Strm_Stream& stream, int32_t length, int32_t vertexCount) {
    int32_t count = length > 0 ? length / kDLFixedFacetBytes : 0;
    std::vector<uint8_t> body = ReadBody(stream, int64_t(count) * kDLFixedFacetBytes);
    DLPolygonArray* polygons = DL_NewPolygonArray();
    FacetBuilder builder{&polygons, vertexCount < 0 ? 0xFFFFFFFFu : uint32_t(vertexCount)};
    try {
        for (int32_t i = 0; i < count; ++i) {
            User_SpinCursor();
            // uint16 (unused), fourth, red, green, blue, two uint16 (unused), four uint16 indices.
            const uint8_t* r = body.data() + int64_t(i) * kDLFixedFacetBytes;
            DLPolygonColour colour{r[3], r[4], r[5], r[2]};
            for (int k = 0; k < 4 && builder.Take(BigIndex(r + 10 + 2 * k, 2)); ++k) {}
            builder.Close(colour);
        }
        DL_EndPolygons(&polygons);
    } catch (...) {
        DL_FreePolygonArray(&polygons);
        throw;
    }
    return polygons;
}

// ---- Writers ----------------------------------------------------------------------------------------
int32_t DL_FloatTriplesSize(const DLVectorArray* array) { return DL_Count(array) * 12; }
int32_t DL_DoubleTriplesSize(const DLVectorArray* array) { return DL_Count(array) * 24; }
int32_t DL_ColoursSize(const DLColourArray* array) { return DL_ColourCount(array) * 4; }

void DL_WriteFloatTriples(Strm_Stream& stream, const DLVectorArray* array) { WriteFloatTriples(stream, array); }
void DL_WriteNormals(Strm_Stream& stream, const DLVectorArray* array) { WriteFloatTriples(stream, array); }
void DL_WriteTexCoords(Strm_Stream& stream, const DLVectorArray* array) { WriteFloatTriples(stream, array); }

void DL_WriteDoubleTriples(Strm_Stream& stream, const DLVectorArray* array) {
    std::vector<uint8_t> out;
    int32_t n = DL_Count(array);
    out.reserve(size_t(n) * 24);
    for (int32_t i = 0; i < n; ++i) {
        double v[3];
        DL_VectorGet(array, i, v);
        for (int k = 0; k < 3; ++k) {
            uint64_t bits = std::bit_cast<uint64_t>(v[k]);
            PutWord(out, uint32_t(bits >> 32)), PutWord(out, uint32_t(bits));
        }
    }
    Flush(stream, out);
}

uint8_t DL_ColourComponentByte(float component) {
    double steps = double(component) / double(DL_ColourByteScale()) + 1.0 / 1024.0;
    if (!(steps > 0)) return 0;   // also NaN
    if (steps >= 255) return 255;
    return uint8_t(steps);
}

void DL_WriteColours(Strm_Stream& stream, const DLColourArray* array) {
    std::vector<uint8_t> out;
    int32_t n = DL_ColourCount(array);
    out.reserve(size_t(n) * 4);
    for (int32_t i = 0; i < n; ++i) {
        float c[4];
        DL_ColourGetFloats(array, i, c);   // red, green, blue, alpha
        out.push_back(DL_ColourComponentByte(c[3]));
        for (int k = 0; k < 3; ++k) out.push_back(DL_ColourComponentByte(c[k]));
    }
    Flush(stream, out);
}

int32_t DL_FacetRecordsSize(const DLPolygonArray* polygons, int32_t vertexCount) {
    const int64_t w = DL_IndexWidth(vertexCount);
    int64_t size = 0;
    for (int32_t i = 0; i < DL_PolygonCount(polygons); ++i) {
        int32_t n = DL_PolygonVertexCount(polygons, i);
        size += n <= 4 ? 6 + 4 * w : 14 + n * w;   // kind 1: flags, kind, length, colour, count, indices
    }
    if (size > 0x7FFFFFFF) throw DLException(kDLReading, kDLPolygonFamily, "facet chunk too large");
    return int32_t(size);
}

void DL_WriteFacetRecords(Strm_Stream& stream, const DLPolygonArray* polygons, int32_t vertexCount) {
    const int32_t w = DL_IndexWidth(vertexCount);
    std::vector<uint8_t> out;
    out.reserve(size_t(DL_FacetRecordsSize(polygons, vertexCount)));
    for (int32_t i = 0; i < DL_PolygonCount(polygons); ++i) {
        int32_t n = DL_PolygonVertexCount(polygons, i);
        const int32_t* v = DL_PolygonVertices(polygons, i);
        for (int32_t k = 0; k < n; ++k)
            if (v[k] < 0 || (vertexCount >= 0 && v[k] >= vertexCount))
                throw DLException(kDLReading, kDLPolygonFamily, "vertex index beyond the vertex count");
        DLPolygonColour c = DL_PolygonColourAt(polygons, i);
        out.push_back(0);   // flags
        if (n <= 4) {
            out.push_back(0);
            out.push_back(c.fourth), out.push_back(c.red), out.push_back(c.green), out.push_back(c.blue);
            for (int32_t k = 0; k < 4; ++k) PutIndex(out, k < n ? uint32_t(v[k]) + 1 : 0, w);
        } else {
            out.push_back(1);
            PutWord(out, uint32_t(8 + n * w));
            out.push_back(c.blue), out.push_back(c.green), out.push_back(c.red), out.push_back(c.fourth);
            PutWord(out, 0);   // no sub-records
            for (int32_t k = 0; k < n; ++k) PutIndex(out, uint32_t(v[k]) + 1, w);
        }
    }
    Flush(stream, out);
}
