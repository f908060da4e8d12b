// A group's geometry from its model file: the group form at an offset, its vertex chunks (positions, colours,
// normals, texture coordinates, bump matrices) and its element chunk (facets, outlines, width polylines);
// and the vertex and facet intake that every producer of geometry goes through.
//
// Sections: entry and chunk loop; vertex chunks; element chunk; intake.
#include "renderengine/scene/Rfac.h"

#include <cmath>
#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Host.h"
#include "renderengine/services/PStr.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/services/Stat.h"

GeometryCounters gGeometryCounters = {1, 0, 0};

namespace {

constexpr uint32_t kColourData = 1u << 25;
constexpr uint32_t kNormalData = 1u << 26;
constexpr uint32_t kTextureData = 1u << 27;
constexpr uint32_t kWidthPolylines = 1u << 10;
constexpr uint32_t kSplitAll = 1u << 19;
constexpr uint32_t kGroupColourAll = 1u << 21;
constexpr uint32_t kThinLines = 1u << 24;
constexpr uint32_t kPositionsAsTexture = 1u << 30;
constexpr uint32_t kBumpWanted = (1u << 30) | (1u << 29);
constexpr uint32_t kOutlineOn = 1u << 31;

// Which per-vertex chunks the current group has had.
struct ChunksSeen {
    bool colours, normals, textures, bumps;
};
ChunksSeen gSeen;

uint8_t* Record(void* vertex) { return static_cast<uint8_t*>(vertex); }
float* FloatSlot(void* vertex, uint32_t offset) { return reinterpret_cast<float*>(Record(vertex) + offset); }
double* Position(void* vertex) { return reinterpret_cast<double*>(vertex); }

void PutWidth(void*& slot, float width) {
    slot = nullptr;
    std::memcpy(&slot, &width, sizeof width);
}
float WidthOf(void* const& slot) {
    float width;
    std::memcpy(&width, &slot, sizeof width);
    return width;
}

bool Wireframe(const RenderGroup* g) {
    return (g->renderFlags & kGroupWireframe) != 0 && (g->renderFlags & kGroupHeld) == 0;
}

// A reading stage shown to the host; progress only when the host asks for it.
struct Stage {
    explicit Stage(const char* activity, const char* noun, uint32_t total) {
        unsigned char a[kCountedStringBytes], n[kCountedStringBytes];
        Stat_SetSimpleStatus(PStr_FromCStringInto(activity, a), PStr_FromCStringInto(noun, n), 0, int32_t(total),
                             0, total, 0);
    }
    void Step(uint32_t done) {
        if (CMRA_ProgressRequested()) Stat_UpdateStageProgress(done, int32_t(done));
        CMRA_Poll();
    }
    ~Stage() { Stat_CompleteProgress(); }
};

// The vertex slots a per-vertex chunk fills, in storage order; false (after the report) on a count mismatch.
bool CountMatches(RenderGroup* g, EngineFile* file, uint32_t count, int32_t error) {
    if (count == g->vertexCount) return true;
    Err_ReportInternal(kRfacCode, error, count, file);
    return false;
}

}  // namespace

void RFAC_ResetCounters() { gGeometryCounters = {1, 0, 0}; }

// --- Entry and chunk loop -----------------------------------------------------------------------------------

void RFAC_ReadModelGeometry(EngineFile* file, uint32_t modelReference, uint32_t offset) {
    if (int64_t(offset) >= BFIO_Length(file)) {
        Err_ReportInternal(kRfacCode, kRfacOffsetOutside, offset, file);
        return;
    }
    BFIO_Seek(file, offset);
    uint32_t tag = BFIO_ReadInt32(file);
    if (tag != FourCC("FORM")) {
        if (!Err_Aborted()) Err_ReportInternal(kRfacCode, kRfacNoForm, tag, file);
        return;
    }
    uint32_t size = BFIO_ReadInt32(file);
    uint32_t type = BFIO_ReadInt32(file);
    if (Err_Aborted()) return;
    if (type != FourCC("GRUP")) {
        Err_ReportInternal(kRfacCode, kRfacNotGroup, offset, file);
        return;
    }
    RFAC_ReadGroupChunks(file, modelReference, int64_t(size) - 4);
}

void RFAC_ReadGroupChunks(EngineFile* file, uint32_t modelReference, int64_t bodySize) {
    RenderGroup* g = GRPR_NewGroup(int32_t(modelReference), nullptr, false);
    if (g == nullptr) return;
    RFAC_ReadChunksInto(file, g, bodySize);
}

void RFAC_ReadChunksInto(EngineFile* file, RenderGroup* g, int64_t bodySize) {
    RFAC_ReadChunks(file, g, bodySize);
    if (Err_Aborted()) return;
    GRPR_FinishGroup(g);
    RPLG_CompletePendingGroups();
}

void RFAC_ReadChunks(EngineFile* file, RenderGroup* g, int64_t bodySize) {
    gSeen = ChunksSeen{};
    int64_t remaining = bodySize;
    while (remaining > 0 && !Err_Aborted()) {
        uint32_t tag = BFIO_ReadInt32(file);
        remaining -= 4;
        if (tag == FourCC("FORM")) {
            uint32_t size = BFIO_ReadInt32(file);
            BFIO_ReadInt32(file);
            if (size > 4) BFIO_Skip(file, int64_t(size) - 4);
            remaining -= int64_t(size) + 4;
            continue;
        }
        uint32_t length = BFIO_ReadInt32(file);
        int64_t start = BFIO_Position(file);
        remaining -= int64_t(length) + 4;
        if (length == 0 || Err_Aborted()) continue;
        switch (tag) {
            case FourCC("CORD"): RFAC_ReadCoordinates(file, g, length); break;
            case FourCC("DCOR"): RFAC_ReadDoubleCoordinates(file, g, length); break;
            case FourCC("CVRT"): RFAC_ReadColorVertices(file, g, length); break;
            case FourCC("NVRT"): RFAC_ReadNormalVertices(file, g, length); break;
            case FourCC("TVRT"): RFAC_ReadTextureVertices(file, g, length); break;
            case FourCC("BVRT"): RFAC_ReadBumpMatrices(file, g, length); break;
            case FourCC("ELEM"): RFAC_ReadFacets(file, g, length); break;
            default: break;
        }
        if (Err_Aborted()) break;
        int64_t end = start + int64_t(length);
        int64_t at = BFIO_Position(file);
        if (at > end) Err_ReportInternal(kRfacCode, kRfacChunkOverrun, tag, file);
        else if (at < end) BFIO_Seek(file, end);
    }
}

// --- Vertex chunks ------------------------------------------------------------------------------------------

namespace {

void ReadCoordinateTriples(EngineFile* file, RenderGroup* g, uint32_t length, bool wide) {
    GRPR_SettleGroup(g, 1);
    if ((g->renderFlags & kGroupVisible) == 0) return;
    uint32_t count = length / (wide ? 24 : 12);
    Stage stage("Reading Coordinates", "Coordinate", count);
    for (uint32_t i = 0; i < count && !Err_Aborted(); ++i) {
        double p[3];
        for (double& c : p) c = wide ? BFIO_ReadDouble(file) : double(BFIO_ReadFloat(file));
        if (Err_Aborted() || RRTN_AddVertex(g, p[0], p[1], p[2]) == nullptr) break;
        stage.Step(i + 1);
    }
}

// Reads count items of floatCount float32 each into the slot at offset (when the record has that slot).
void ReadFloatSlots(EngineFile* file, RenderGroup* g, uint32_t count, int floatCount, uint32_t offset, bool present,
                    const char* activity, const char* noun) {
    Stage stage(activity, noun, count);
    for (uint32_t i = 0; i < count && !Err_Aborted(); ++i) {
        float values[9];
        for (int k = 0; k < floatCount; ++k) values[k] = BFIO_ReadFloat(file);
        if (Err_Aborted()) break;
        if (present) std::memcpy(FloatSlot(CLCS_VertexAt(g, i), offset), values, sizeof(float) * floatCount);
        stage.Step(i + 1);
    }
}

}  // namespace

void RFAC_ReadCoordinates(EngineFile* file, RenderGroup* g, uint32_t length) {
    ReadCoordinateTriples(file, g, length, false);
}

void RFAC_ReadDoubleCoordinates(EngineFile* file, RenderGroup* g, uint32_t length) {
    ReadCoordinateTriples(file, g, length, true);
}

void RFAC_ReadColorVertices(EngineFile* file, RenderGroup* g, uint32_t length) {
    if ((g->renderFlags & kGroupVisible) == 0 || (g->renderFlags & kColourData) == 0) return;
    uint32_t count = length / 4;
    if (!CountMatches(g, file, count, kRfacColourCount)) return;
    gSeen.colours = true;
    bool present = (g->renderFlags & kGroupColourSlot) != 0;
    Stage stage("Reading Color Vertices", "Vertex", count);
    for (uint32_t i = 0; i < count && !Err_Aborted(); ++i) {
        uint8_t colour[4];
        BFIO_ReadBytes(file, colour, 4);
        if (Err_Aborted()) break;
        if (present) std::memcpy(Record(CLCS_VertexAt(g, i)) + g->colorOffset, colour, 4);
        stage.Step(i + 1);
    }
}

void RFAC_ReadNormalVertices(EngineFile* file, RenderGroup* g, uint32_t length) {
    if ((g->renderFlags & kGroupVisible) == 0 || (g->renderFlags & kNormalData) == 0) return;
    uint32_t count = length / 12;
    if (!CountMatches(g, file, count, kRfacNormalCount)) return;
    gSeen.normals = true;
    ReadFloatSlots(file, g, count, 3, g->normalOffset, (g->renderFlags & kGroupNormalSlot) != 0,
                   "Reading Normal Vertices", "Vertex");
}

void RFAC_ReadTextureVertices(EngineFile* file, RenderGroup* g, uint32_t length) {
    if ((g->renderFlags & kGroupVisible) == 0 || (g->renderFlags & kTextureData) == 0) return;
    uint32_t count = length / 12;
    if (!CountMatches(g, file, count, kRfacTextureCount)) return;
    gSeen.textures = true;
    ReadFloatSlots(file, g, count, 3, g->textureOffset, (g->renderFlags & kGroupTextureSlot) != 0,
                   "Reading Texture Vertices", "Vertex");
}

void RFAC_ReadBumpMatrices(EngineFile* file, RenderGroup* g, uint32_t length) {
    if ((g->renderFlags & kGroupVisible) == 0 || (g->renderFlags & kTextureData) == 0 ||
        (g->mapFlags & kBumpWanted) == 0)
        return;
    uint32_t count = length / 36;
    if (!CountMatches(g, file, count, kRfacBumpCount)) return;
    gSeen.bumps = true;
    ReadFloatSlots(file, g, count, 9, g->bumpOffset, (g->renderFlags & kGroupTextureSlot) != 0,
                   "Reading Bump Matrices", "Matrix");
}

// --- Element chunk ------------------------------------------------------------------------------------------

namespace {

int IndexWidth(uint32_t n) {
    if (n <= 255) return 1;
    if (n <= 65535) return 2;
    if (n <= 16777215) return 3;
    return 4;
}

void GroupColourUnder21(const RenderGroup* g, uint8_t colour[4]) {
    if ((g->renderFlags & kGroupColourAll) != 0) std::memcpy(colour, g->groupColor, 4);
}

// One facet record (kind 0) after its two leading bytes; the vertex indices are 1-based, 0 an empty slot.
void ReadFacetRecord(EngineFile* file, RenderGroup* g, FacetRecord* t, int d, uint32_t modelVertices, int split,
                     uint32_t* pending) {
    BFIO_ReadBytes(file, t->colour, 4);
    uint32_t index[4];
    for (uint32_t& i : index) i = BFIO_ReadUIntN(file, d);
    if (Err_Aborted()) return;
    int count = 4;
    for (int k = 0; k < 4; ++k)
        if (index[k] == 0) {
            count = k;
            break;
        }
    for (int k = 0; k < 4; ++k) {
        t->vertices[k] = nullptr;
        if (index[k] == 0) continue;
        if (index[k] > modelVertices) {
            Err_ReportInternal(kRfacCode, kRfacFacetIndex, index[k], file);
            return;
        }
        t->vertices[k] = CLCS_VertexAt(g, index[k] - 1);
    }
    // A record without a first vertex has nothing to draw.
    if (count == 0) {
        if (*pending > 0) --*pending;
        return;
    }
    GroupColourUnder21(g, t->colour);
    if (count <= 2) {
        PutWidth(t->vertices[2], g->lineWidth);
        PutWidth(t->vertices[3], g->lineWidth);
    }
    if ((g->renderFlags & kGroupBlurStreak) != 0 && (g->renderFlags & kGroupHeld) == 0)
        RRTN_StreakPoint(g, t, &count, t->colour);
    t->flags = 0;
    if (*pending > 0 && count >= 3) {
        uint32_t id = gGeometryCounters.outlineCounter & 0xFFFF;
        t->flags = (id == 0 ? 0xFFFFu : id) << 16;
    }
    if (!Err_Aborted()) RRTN_AddFacet(g, t, count, split);
    if (*pending > 0) --*pending;
}

}  // namespace

void RFAC_ReadFacets(EngineFile* file, RenderGroup* g, uint32_t length) {
    if ((g->renderFlags & kGroupVisible) == 0) return;
    if (g->vertexCount == 0) {
        Err_ReportInternal(kRfacCode, kRfacFacetsBeforeVertices, BFIO_Position(file), file);
        return;
    }
    if ((g->renderFlags & kColourData) != 0 && !gSeen.colours) g->renderFlags &= ~(kColourData | kGroupColourSlot);
    if ((g->renderFlags & kNormalData) != 0 && !gSeen.normals) g->renderFlags &= ~(kNormalData | kGroupNormalSlot);
    if ((g->renderFlags & kTextureData) != 0 && !(gSeen.textures && gSeen.bumps)) g->renderFlags &= ~kTextureData;
    int64_t start = BFIO_Position(file);
    RRTN_ApplyMorphTargets(g);
    RRTN_TransformVertices(g);
    if (Err_Aborted()) return;

    bool wireframe = Wireframe(g);
    bool polylines = (g->renderFlags & kWidthPolylines) != 0 && !wireframe;
    // Facet indices refer to the model's own vertices, not to the streak ends added while reading.
    uint32_t modelVertices = g->vertexCount;
    int d = IndexWidth(modelVertices);
    uint32_t pending = 0;
    int64_t end = start + int64_t(length);
    Stage stage("Reading Facets", "Byte", length);
    FacetRecord t{};
    t.group = g;
    while (BFIO_Position(file) < end && !Err_Aborted()) {
        int split = BFIO_ReadByte(file) & 3;
        uint8_t kind = BFIO_ReadByte(file);
        if (kind == 0) {
            if (wireframe && pending > 0) {
                BFIO_Skip(file, 4 * d + 4);
                --pending;
            } else {
                ReadFacetRecord(file, g, &t, d, modelVertices, split, &pending);
            }
        } else {
            uint32_t recordLength = BFIO_ReadInt32(file);
            if (Err_Aborted()) break;
            if (kind == 3 && polylines) {
                RFAC_AddWidthPolyline(file, g, recordLength, d);
            } else if (kind == 1 || (kind == 2 && wireframe)) {
                // Outline records carry their colour word as blue, green, red and the fourth byte.
                uint8_t word[4];
                BFIO_ReadBytes(file, word, 4);
                t.colour[0] = word[3], t.colour[1] = word[2], t.colour[2] = word[1], t.colour[3] = word[0];
                pending = BFIO_ReadInt32(file);
                ++gGeometryCounters.outlineCounter;
                ++gGeometryCounters.outlineRecords;
                if (wireframe) {
                    GroupColourUnder21(g, t.colour);
                    PutWidth(t.vertices[2], g->lineWidth);
                    PutWidth(t.vertices[3], g->lineWidth);
                } else if ((g->outline.flags & kOutlineOn) != 0) {
                    std::memcpy(t.colour, g->outline.colour[0], 4);
                    PutWidth(t.vertices[2], g->outline.width[0]);
                    PutWidth(t.vertices[3], g->outline.width[0]);
                } else {
                    if (recordLength > 8) BFIO_Skip(file, int64_t(recordLength) - 8);
                    stage.Step(uint32_t(BFIO_Position(file) - start));
                    continue;
                }
                t.flags = 0;
                RFAC_AddOutlineEdges(file, &t, recordLength, d, kind == 1);
            } else {
                BFIO_Skip(file, recordLength);
            }
        }
        stage.Step(uint32_t(BFIO_Position(file) - start));
    }
}

void RFAC_AddOutlineEdges(EngineFile* file, FacetRecord* t, uint32_t recordLength, int d, bool closed) {
    RenderGroup* g = t->group;
    uint32_t body = recordLength >= 8 ? recordLength - 8 : 0;
    uint32_t count = body / uint32_t(d);
    uint64_t bytes = uint64_t(count + 1) * sizeof(uint32_t);
    auto* list = static_cast<uint32_t*>(Arena_Allocate(bytes));
    if (list == nullptr) {
        Err_ReportOutOfMemory(kRfacCode, kRfacOutlineMemory, int64_t(bytes), file);
        return;
    }
    uint32_t modelVertices = g->vertexCount;
    for (uint32_t i = 0; i < count; ++i) {
        list[i] = BFIO_ReadUIntN(file, d);
        if (Err_Aborted()) break;
        if (list[i] == 0 || list[i] > modelVertices) {
            Err_ReportInternal(kRfacCode, kRfacOutlineIndex, list[i], file);
            break;
        }
    }
    if (!Err_Aborted()) {
        BFIO_Skip(file, int64_t(body) - int64_t(d) * count);
        uint32_t edges = count == 0 ? 0 : (closed ? count : count - 1);
        if (closed && count > 0) list[count] = list[0];
        // An edge run along in both directions (a bridge into a hole) is drawn in neither.
        auto reversed = [&](uint32_t a, uint32_t b) {
            for (uint32_t k = 0; k < edges; ++k)
                if (list[k] == b && list[k + 1] == a) return true;
            return false;
        };
        for (uint32_t k = 0; k < edges && !Err_Aborted(); ++k) {
            uint32_t a = list[k], b = list[k + 1];
            if (reversed(a, b)) continue;
            t->vertices[0] = CLCS_VertexAt(g, a - 1);
            t->vertices[1] = CLCS_VertexAt(g, b - 1);
            RRTN_AddFacet(g, t, 2, 0);
        }
    }
    Arena_Free(list);
}

void RFAC_AddWidthPolyline(EngineFile* file, RenderGroup* g, uint32_t recordLength, int d) {
    uint32_t body = recordLength >= 8 ? recordLength - 8 : 0;
    uint32_t count = body / uint32_t(d + 4);
    FacetRecord t{};
    t.group = g;
    BFIO_ReadBytes(file, t.colour, 4);
    BFIO_ReadInt32(file);   // the record's word before its entries
    GroupColourUnder21(g, t.colour);
    void* previous = nullptr;
    float previousWidth = 0.0f;
    for (uint32_t i = 0; i < count && !Err_Aborted(); ++i) {
        uint32_t index = BFIO_ReadUIntN(file, d);
        float width = BFIO_ReadFloat(file);
        if (Err_Aborted()) return;
        if (index == 0 || index > g->vertexCount) {
            Err_ReportInternal(kRfacCode, kRfacPolylineIndex, index, file);
            return;
        }
        if (width <= 0.0f) width = g->lineWidth;
        void* vertex = CLCS_VertexAt(g, index - 1);
        if (previous != nullptr) {
            t.vertices[0] = previous;
            t.vertices[1] = vertex;
            PutWidth(t.vertices[2], previousWidth);
            PutWidth(t.vertices[3], width);
            RRTN_AddFacet(g, &t, 2, 0);
        }
        previous = vertex;
        previousWidth = width;
    }
    if (!Err_Aborted()) BFIO_Skip(file, int64_t(body) - int64_t(d + 4) * count);
}

// --- Intake -------------------------------------------------------------------------------------------------

void* RRTN_AddVertex(RenderGroup* g, double x, double y, double z) {
    void* vertex = CLCS_AppendVertex(g);
    if (vertex == nullptr) return nullptr;
    double* p = Position(vertex);
    p[0] = x;
    p[1] = y;
    p[2] = z;
    if ((g->renderFlags & kPositionsAsTexture) != 0) {
        float* texture = FloatSlot(vertex, g->textureOffset);
        texture[0] = float(x);
        texture[1] = float(y);
        texture[2] = float(z);
        if ((g->mapFlags & kBumpWanted) != 0) {
            float* bump = FloatSlot(vertex, g->bumpOffset);
            for (int i = 0; i < 9; ++i) bump[i] = (i % 4 == 0) ? 1.0f : 0.0f;
        }
    }
    return vertex;
}

void RRTN_AddFacet(RenderGroup* g, FacetRecord* t, int count, int split) {
    t->group = g;
    if ((g->renderFlags & kSplitAll) != 0) split = 2;
    auto setCount = [](FacetRecord* f, int n) { f->flags = (f->flags & ~3u) | uint32_t(n - 1); };
    if (count < 3) {
        setCount(t, count);
        t->secondWord = 0;
        CLCS_AppendFacet(t);
        return;
    }
    if (Wireframe(g)) {
        for (int i = 0; i < count && !Err_Aborted(); ++i) {
            FacetRecord edge = *t;
            edge.vertices[0] = t->vertices[i];
            edge.vertices[1] = t->vertices[(i + 1) % count];
            PutWidth(edge.vertices[2], g->lineWidth);
            PutWidth(edge.vertices[3], g->lineWidth);
            setCount(&edge, 2);
            edge.secondWord = 0;
            CLCS_AppendFacet(&edge);
        }
        return;
    }
    if (count == 4 && (split == 1 || split == 2)) {
        FacetRecord second = *t;
        second.vertices[0] = t->vertices[2];
        second.vertices[1] = t->vertices[3];
        second.vertices[2] = t->vertices[0];
        second.vertices[3] = t->vertices[1];
        if (split == 2) second.vertices[3] = t->vertices[3] = nullptr;
        setCount(&second, 3);
        setCount(t, 3);
        second.secondWord = t->secondWord = 0;
        CLCS_AppendFacet(&second);
        if (!Err_Aborted()) CLCS_AppendFacet(t);
        ++gGeometryCounters.splitQuads;
        return;
    }
    setCount(t, count);
    t->secondWord = 0;
    CLCS_AppendFacet(t);
}

// The one-argument form the plug-in intakes use: the vertex count stands in the flag word.
void RRTN_AddFacet(FacetRecord* facet) {
    RRTN_AddFacet(facet->group, facet, int(facet->flags & 3) + 1, 0);
}

void RRTN_StreakPoint(RenderGroup* g, FacetRecord* t, int* count, uint8_t colour[4]) {
    if (*count < 1) return;
    if (*count != 1) {
        const double* a = Position(t->vertices[0]);
        const double* b = Position(t->vertices[1]);
        if (!(a[0] == b[0] && a[1] == b[1] && a[2] == b[2])) return;
    }
    t->flags |= kFacetStreak;
    *count = 2;
    void* end = CLCS_AppendVertex(g);
    if (end == nullptr) return;
    std::memcpy(end, t->vertices[0], g->vertexSize);
    bool hasBlur = (g->renderFlags & kGroupBlurSlot) != 0;
    if (hasBlur) {
        float* blur = FloatSlot(end, g->blurOffset);
        double* p = Position(end);
        if (!std::isnan(blur[0]))
            for (int i = 0; i < 3; ++i) p[i] = double(blur[i]);
        blur[0] = std::nanf("");
    }
    t->vertices[1] = end;
    if (Err_Aborted()) return;

    int m = colour[1];
    if (colour[2] > m) m = colour[2];
    if (colour[3] > m) m = colour[3];
    if ((g->renderFlags & kThinLines) == 0 || m == 0) return;
    float length = 0.0f;
    if (!RPLG_ProjectedSegmentLength(Position(t->vertices[0]), Position(end), &length)) return;
    float e = 2.0f * WidthOf(t->vertices[2]);
    float k = g->lineFactor;
    float f = e * k / (e + length);
    if (m == 255) {
        if (f > 1.0f) {
            PutWidth(t->vertices[2], e * std::sqrt(f));
            PutWidth(t->vertices[3], e * std::sqrt(f));
            f = 1.0f;
        }
    } else {
        bool gamma = gFrame.gammaAOn && gFrame.decodeA != nullptr && gFrame.linearA != nullptr &&
                     gFrame.encodeA != nullptr;
        float b = gamma ? gFrame.decodeA[m] : float(m) / 255.0f;
        float h = b * f;
        if (h > 1.0f) {
            PutWidth(t->vertices[2], e * std::sqrt(h));
            PutWidth(t->vertices[3], e * std::sqrt(h));
            f = 1.0f / b;
        }
    }
    if (f == 1.0f) return;
    int32_t s = int32_t(std::lround(double(f) * 1024.0));
    bool gamma = gFrame.gammaAOn && gFrame.linearA != nullptr && gFrame.encodeA != nullptr;
    for (int i = 1; i <= 3; ++i) {
        int32_t c = colour[i];
        if (gamma) {
            int64_t linear = (int64_t(s) * gFrame.linearA[c] + 512) >> 10;
            if (linear > 4096) linear = 4096;
            colour[i] = uint8_t(gFrame.encodeA[linear]);
        } else {
            int32_t v = (c * s + 512) >> 10;
            colour[i] = uint8_t(v > 255 ? 255 : v);
        }
    }
}
