#include "animator/display/GeometryRecorder.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Strm_FileStream.h"

namespace {

enum StreamIndex { kColours, kPoints, kNormals, kTexCoords, kFacets, kStreamCount };

struct Recorder {
    std::unique_ptr<Strm_TempFileStream> streams[kStreamCount];
    int32_t counts[kStreamCount] = {};
    int64_t bytes[kStreamCount] = {};
    bool open = false;
    bool recording = false;
    uint8_t facetColour[4] = {255, 255, 255, 255};   // red, green, blue, fourth
    std::vector<int32_t> vertices;                    // of the facet being built
};

Recorder& State() {
    static Recorder recorder;
    return recorder;
}

int VectorStream(RecVectorKind kind) {
    switch (kind) {
    case RecVectorKind::Points: return kPoints;
    case RecVectorKind::Normals: return kNormals;
    case RecVectorKind::TexCoords: return kTexCoords;
    }
    return kPoints;
}

// Appends n elements of `size` bytes made by make(i, buffer); returns the first one's number.
template <class Make>
int32_t Append(int stream, int32_t n, int32_t size, Make make) {
    Recorder& r = State();
    if (!r.recording) return 0;
    int32_t first = r.counts[stream] + 1;
    if (n <= 0) return first;
    std::vector<uint8_t> buffer(size_t(size) * size_t(std::min(n, 4096)));
    for (int32_t done = 0; done < n;) {
        int32_t piece = std::min(n - done, 4096);
        for (int32_t i = 0; i < piece; ++i) make(done + i, buffer.data() + size_t(i) * size);
        r.streams[stream]->Write(buffer.data(), uint64_t(piece) * size);
        done += piece;
    }
    r.counts[stream] += n;
    r.bytes[stream] += int64_t(n) * size;
    return first;
}

void PutFloats(uint8_t* out, const float* v, int count) { std::memcpy(out, v, sizeof(float) * count); }

void PutVector(uint8_t* out, double x, double y, double z, const M3D_Matrix matrix) {
    if (matrix) M3D_TransformXYZ(matrix, &x, &y, &z);
    const float v[3] = {float(x), float(y), float(z)};
    PutFloats(out, v, 3);
}

// The bytes of one stream, read back from its start.
std::vector<uint8_t> ReadBack(int stream) {
    Recorder& r = State();
    std::vector<uint8_t> data(size_t(r.bytes[stream]));
    r.streams[stream]->SetPosition(0);
    if (!data.empty()) r.streams[stream]->Read(data.data(), data.size());
    return data;
}

// Writes one packed record: word 0, the number, a zero normal, the colour, the count, the indices.
int32_t WriteFacet(const int32_t* vertices, int32_t n, const uint8_t colour[4], int32_t offset) {
    Recorder& r = State();
    int32_t bytes = DL_PolygonRecordBytes(n);
    std::vector<uint32_t> words(size_t(bytes / 4), 0);
    words[1] = uint32_t(r.counts[kFacets] + 1);
    std::memcpy(&words[5], colour, 4);
    words[6] = uint32_t(n);
    for (int32_t k = 0; k < n; ++k) words[7 + k] = uint32_t(vertices[k] + offset);
    r.streams[kFacets]->Write(words.data(), uint64_t(bytes));
    r.bytes[kFacets] += bytes;
    return ++r.counts[kFacets];
}

} // namespace

bool Rec_Open(const FS_Path& folder) {
    Rec_Close();
    Recorder& r = State();
    try {
        for (auto& stream : r.streams) {
            FS_Path name;
            FS_MakeTempFileName(folder, name);
            stream = std::make_unique<Strm_TempFileStream>(name, kStrm_ReadWrite);
        }
    } catch (...) {
        Rec_Close();
        return false;
    }
    r.open = true;
    return true;
}

void Rec_Close() {
    Recorder& r = State();
    for (auto& stream : r.streams) {
        try {
            stream.reset();   // deletes the file
        } catch (...) {
        }
    }
    r.open = r.recording = false;
    r.vertices.clear();
}

bool Rec_IsOpen() { return State().open; }
bool Rec_IsRecording() { return State().recording; }

void Rec_Begin() {
    Recorder& r = State();
    if (!r.open) return;
    for (int s = 0; s < kStreamCount; ++s) {
        r.streams[s]->SetPosition(0);
        r.counts[s] = 0;
        r.bytes[s] = 0;
    }
    r.vertices.clear();
    std::memset(r.facetColour, 255, 4);
    r.recording = true;
}

bool Rec_Finish(DLPolygonArray** polygons, DLVectorArray** points, DLVectorArray** normals,
                DLVectorArray** texCoords, DLColourArray** colours) {
    Recorder& r = State();
    if (!r.recording) return false;
    try {
        if (polygons && r.counts[kFacets] > 0) {
            std::vector<uint8_t> data = ReadBack(kFacets);
            DLPolygonArray* built = DL_PolygonArrayFromRecords(data.data(), int64_t(data.size()), r.counts[kFacets]);
            if (DL_PolygonVertexBound(built) > r.counts[kPoints]) {
                DL_FreePolygonArray(&built);
                return false;
            }
            *polygons = built;
        }
        DLVectorArray** targets[3] = {points, normals, texCoords};
        const int sources[3] = {kPoints, kNormals, kTexCoords};
        for (int k = 0; k < 3; ++k) {
            if (!targets[k] || r.counts[sources[k]] <= 0) continue;
            std::vector<uint8_t> data = ReadBack(sources[k]);
            *targets[k] = DL_NewVectorArray(r.counts[sources[k]], kDLFloatTriples);
            std::memcpy(DL_VectorData(*targets[k]), data.data(), data.size());
        }
        if (colours && r.counts[kColours] > 0) {
            std::vector<uint8_t> data = ReadBack(kColours);
            *colours = DL_NewColourArray(r.counts[kColours], 0, kDLColourTypeRGBA);
            std::memcpy(DL_ColourData(*colours), data.data(), data.size());
        }
    } catch (...) {
        return false;
    }
    r.recording = false;
    return true;
}

// ---- Colours ------------------------------------------------------------------------------------------
int32_t Rec_AddColourBytes(uint8_t fourth, uint8_t red, uint8_t green, uint8_t blue) {
    const float k = DL_ColourByteScale();
    const float v[4] = {red * k, green * k, blue * k, fourth * k};
    return Append(kColours, 1, 16, [&](int32_t, uint8_t* out) { PutFloats(out, v, 4); });
}

int32_t Rec_AddColourArray(const DLColourArray* colours) {
    if (!colours) return 0;
    return Append(kColours, DL_ColourCount(colours), 16, [&](int32_t i, uint8_t* out) {
        uint32_t w[4];
        DL_ColourGet(colours, i, w);
        std::memcpy(out, w, 16);
    });
}

int32_t Rec_AddConvertedColours(int32_t n, RecColourConvert convert, const void* source) {
    if (!convert || !source) return 0;
    return Append(kColours, n, 16, [&](int32_t i, uint8_t* out) {
        float v[4];
        convert(source, i, v);
        PutFloats(out, v, 4);
    });
}

int32_t Rec_AddWhite(int32_t n) {
    const float v[4] = {1, 1, 1, 1};
    return Append(kColours, n, 16, [&](int32_t, uint8_t* out) { PutFloats(out, v, 4); });
}

int32_t Rec_AddRepeatedColour(int32_t n, RecColourMake make, const void* data) {
    if (!make) return 0;
    float v[4];
    make(data, v);
    return Append(kColours, n, 16, [&](int32_t, uint8_t* out) { PutFloats(out, v, 4); });
}

// ---- Vectors ------------------------------------------------------------------------------------------
int32_t Rec_AddVector(RecVectorKind kind, double x, double y, double z) {
    return Append(VectorStream(kind), 1, 12, [&](int32_t, uint8_t* out) { PutVector(out, x, y, z, nullptr); });
}

int32_t Rec_AddVectorArray(RecVectorKind kind, const DLVectorArray* array, const M3D_Matrix matrix) {
    if (!array) return 0;
    return Append(VectorStream(kind), DL_Count(array), 12, [&](int32_t i, uint8_t* out) {
        double v[3];
        DL_VectorGet(array, i, v);
        PutVector(out, v[0], v[1], v[2], matrix);
    });
}

int32_t Rec_AddVectorDoubles(RecVectorKind kind, int32_t n, const double* t, const M3D_Matrix matrix) {
    if (!t) return 0;
    return Append(VectorStream(kind), n, 12, [&](int32_t i, uint8_t* out) { PutVector(out, t[3 * i], t[3 * i + 1], t[3 * i + 2], matrix); });
}

int32_t Rec_AddVectorFloats(RecVectorKind kind, int32_t n, const float* t, const M3D_Matrix matrix) {
    if (!t) return 0;
    return Append(VectorStream(kind), n, 12, [&](int32_t i, uint8_t* out) { PutVector(out, t[3 * i], t[3 * i + 1], t[3 * i + 2], matrix); });
}

int32_t Rec_AddVectorZeros(RecVectorKind kind, int32_t n) {
    return Append(VectorStream(kind), n, 12, [&](int32_t, uint8_t* out) { std::memset(out, 0, 12); });
}

int32_t Rec_AddVectorWords(RecVectorKind kind, int32_t n, const uint32_t words[3]) {
    if (!words) return 0;
    return Append(VectorStream(kind), n, 12, [&](int32_t, uint8_t* out) { std::memcpy(out, words, 12); });
}

int32_t Rec_AddVectorRepeated(RecVectorKind kind, int32_t n, double x, double y, double z) {
    return Append(VectorStream(kind), n, 12, [&](int32_t, uint8_t* out) { PutVector(out, x, y, z, nullptr); });
}

// ---- Facets -------------------------------------------------------------------------------------------
void Rec_BeginFacet(uint8_t fourth, uint8_t red, uint8_t green, uint8_t blue) {
    Recorder& r = State();
    r.vertices.clear();
    r.facetColour[0] = red, r.facetColour[1] = green, r.facetColour[2] = blue, r.facetColour[3] = fourth;
}

bool Rec_AddFacetVertex(int32_t vertex) {
    Recorder& r = State();
    if (!r.recording) return true;
    try {
        r.vertices.push_back(vertex);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int32_t Rec_EndFacet() {
    Recorder& r = State();
    if (!r.recording || r.vertices.empty()) return 0;
    return WriteFacet(r.vertices.data(), int32_t(r.vertices.size()), r.facetColour, 0);
}

int32_t Rec_AddPolygons(const DLPolygonArray* polygons, int32_t offset) {
    Recorder& r = State();
    if (!r.recording || !polygons) return 0;
    int32_t first = r.counts[kFacets] + 1;
    DL_ForEachPolygon(polygons, [&](const DLPolygonRecord* p) {
        if (p->vertexCount > 0) WriteFacet(p->Vertices(), p->vertexCount, p->colour, offset);
    });
    return first;
}
