// Host callbacks for engine plug-ins: memory, status and resource requests for flare and geometry plug-ins,
// and the group, vertex, facet and record requests with which a geometry plug-in builds a frame's groups.
//
// Sections: shared handlers; geometry requests; the two dispatchers.
#include "renderengine/control/Host.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/services/Stat.h"

FrameView gFrameView = {0, 0.0, 1.0 / 30.0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

namespace {

template <typename R>
R* As(uint32_t size, void* record) {
    return size >= sizeof(R) && record != nullptr ? static_cast<R*>(record) : nullptr;
}

void* InstanceOf(void* record) {
    void* instance;
    std::memcpy(&instance, record, sizeof instance);
    return instance;
}

// --- Shared handlers ------------------------------------------------------------------------------------------

int32_t Creator(uint32_t size, void* record) {
    auto* r = As<HostCodeRecord>(size, record);
    if (r == nullptr) return kHostBadRecord;
    r->code = FourCC("OVAR");
    return kHostDone;
}

int32_t LargestFree(uint32_t size, void* record) {
    auto* r = As<HostSizeRecord>(size, record);
    if (r == nullptr) return kHostBadRecord;
    uint64_t largest = Arena_LargestFree();
    r->bytes = largest > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(largest);
    return kHostDone;
}

int32_t Allocate(uint32_t size, void* record, bool plugInList) {
    auto* r = As<HostAllocateRecord>(size, record);
    if (r == nullptr || r->size < 0) return kHostBadRecord;
    void* block;
    if (r->block == nullptr) block = plugInList ? Arena_AllocatePlugIn(r->size) : Arena_Allocate(r->size);
    else block = plugInList ? Arena_ResizePlugIn(r->block, r->size) : Arena_Resize(r->block, r->size);
    if (block == nullptr && r->size != 0) return kHostNotDone;
    r->block = block;
    return kHostDone;
}

int32_t Release(uint32_t size, void* record, bool plugInList) {
    auto* r = As<HostFreeRecord>(size, record);
    if (r == nullptr) return kHostBadRecord;
    if (plugInList) Arena_FreePlugIn(r->block);
    else Arena_Free(r->block);
    r->block = nullptr;
    return kHostDone;
}

// Resizes one data block of the header; false when a size other than 0 cannot be had.
bool ResizeDataBlock(void*& block, int32_t& size, void*& address, int32_t& newSize) {
    int32_t raised = int32_t((uint32_t(newSize) + 7) & ~7u);
    if (raised == size) {
        address = block;
        return true;
    }
    void* resized = Arena_Resize(block, raised);
    if (resized == nullptr && raised != 0) {
        address = block;
        return false;
    }
    block = resized;
    size = raised;
    address = resized;
    newSize = raised;
    return true;
}

int32_t DataBlocks(PlugCallHeader* header, uint32_t size, void* record) {
    auto* r = As<HostDataBlocksRecord>(size, record);
    if (r == nullptr || header == nullptr || r->blockA != header->controlData || r->blockB != header->pluginData)
        return kHostBadRecord;
    if (r->sizeA < 0 || r->sizeB < 0 || r->sizeA > INT32_MAX - 7 || r->sizeB > INT32_MAX - 7) return kHostBadRecord;
    if (!ResizeDataBlock(header->controlData, header->theControlDataSize, r->blockA, r->sizeA)) return kHostNotDone;
    if (!ResizeDataBlock(header->pluginData, header->thePluginDataSize, r->blockB, r->sizeB)) return kHostNotDone;
    return kHostDone;
}

int32_t Status(uint32_t size, void* record) {
    auto* r = As<HostStatusRec>(size, record);
    if (r == nullptr) return kHostBadRecord;
    uint32_t done = r->fraction > 0.0f ? uint32_t(std::lround(double(r->fraction) * 16384.0)) : 0;
    if (r->started == 0) {
        Stat_SetSimpleStatus(r->text2, r->text1, r->firstValue, r->lastValue, r->currentValue, 16384, done);
    } else {
        if (CMRA_ProgressRequested()) Stat_UpdateStageProgress(done, r->currentValue);
        CMRA_Poll();
    }
    r->started = 1;
    return Err_Aborted() ? kHostAborted : kHostDone;
}

int32_t InstanceOnly(uint32_t size, void* record) {
    if (size < sizeof(void*) || record == nullptr || InstanceOf(record) == nullptr) return kHostBadRecord;
    return kHostDone;
}

// 'GETC': the frame's projection as the frame set-up left it, for a plug-in placing geometry on screen.
int32_t CameraValues(uint32_t size, void* record) {
    auto* r = As<HostCameraRecord>(size, record);
    if (r == nullptr || r->instance == nullptr) return kHostBadRecord;
    const FrameCamera& c = gCamera;
    const EngineRect& rect = gFrame.sampleRect;
    r->perspective = c.parallel ? 0 : 1;
    const int32_t values[6] = {rect.top, rect.left, rect.bottom, rect.right, rect.width, rect.height};
    std::memcpy(r->sampleRect, values, sizeof values);
    r->grid = float(gFrame.grid);
    r->projectionScale = float(c.projectionScale);
    r->pixelRatio = float(c.pixelRatio);
    r->centreX = float(c.centreX);
    r->centreY = float(c.centreY);
    return kHostDone;
}

}  // namespace

// --- Geometry requests ------------------------------------------------------------------------------------------

bool HOST_StartGroup(ModelCallContext* context, const RenderGroup* source) {
    RenderGroup* group = GRPR_NewGroup(-1, source, false);
    if (group == nullptr) return false;
    context->building = group;
    context->duplicateSource = nullptr;
    return true;
}

void HOST_CloseGroup(ModelCallContext* context) {
    RenderGroup* group = context->building;
    if (group == nullptr) return;
    GRPR_SettleGroup(group, 0);
    if (context->duplicateSource != nullptr)
        Group_FillDuplicate(group, context->duplicateSource, context->duplicateTransform,
                            context->duplicateBlurTransform);
    GRPR_FinishGroup(group);
    context->building = nullptr;
}

namespace {

ModelCallContext* ContextOf(void* record) { return static_cast<ModelCallContext*>(InstanceOf(record)); }

// The plug-in group stands for the group being built.
RenderGroup* Target(ModelCallContext* context, void* group) {
    auto* g = static_cast<RenderGroup*>(group);
    return g == context->pluginGroup ? context->building : g;
}

void NormalMatrix(const RenderGroup* g, double out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = 0.0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) out[row * 4 + column] = g->inverseTransform[column * 4 + row];
    out[15] = 1.0;
}

int32_t GetGroup(uint32_t size, void* record) {
    auto* r = As<HostGetGroupRecord>(size, record);
    ModelCallContext* c = r != nullptr ? ContextOf(record) : nullptr;
    if (c == nullptr || r->number > c->pluginGroup->childRefs) return kHostBadRecord;
    RenderGroup* g = c->pluginGroup;
    uint32_t flags = 0xF0000000u;
    if (r->number > 0) {
        for (uint32_t i = 0; i < r->number && g->next != nullptr; ++i) g = g->next;
        flags = ((g->renderFlags & kGroupColourSlot) != 0 ? 1u << 31 : 0) |
                ((g->renderFlags & kGroupNormalSlot) != 0 ? 1u << 30 : 0) |
                ((g->mapFlags & (1u << 31)) != 0 ? 1u << 29 : 0) | ((g->renderFlags & kGroupBlurSlot) != 0 ? 1u << 28 : 0);
    }
    r->group = g;
    r->flags = flags;
    r->vertexCount = g->vertexCount;
    r->facetCount = g->facetCount;
    std::memcpy(r->transform, g->transform, sizeof r->transform);
    NormalMatrix(g, r->normalMatrix);
    std::memcpy(r->blurTransform, g->blurTransform, sizeof r->blurTransform);
    return kHostDone;
}

bool RestartGroup(ModelCallContext* c, const RenderGroup* source) {
    Stat_SetReporting(false);
    HOST_CloseGroup(c);
    bool made = HOST_StartGroup(c, source);
    Stat_SetReporting(true);
    return made;
}

int32_t NewGroup(uint32_t size, void* record, bool writeBack) {
    auto* r = As<HostNewGroupRecord>(size, record);
    ModelCallContext* c = r != nullptr ? ContextOf(record) : nullptr;
    if (c == nullptr) return kHostBadRecord;
    const RenderGroup* source = r->source != nullptr ? static_cast<RenderGroup*>(r->source) : c->pluginGroup;
    if (!RestartGroup(c, source)) return kHostNotDone;
    GRPR_SetVertexDataFlags(c->building, r->vertexDataWord);
    if (writeBack) r->group = c->building;
    return kHostDone;
}

int32_t Duplicate(uint32_t size, void* record) {
    auto* r = As<HostDuplicateRecord>(size, record);
    ModelCallContext* c = r != nullptr ? ContextOf(record) : nullptr;
    if (c == nullptr || r->source == nullptr) return kHostBadRecord;
    auto* source = static_cast<RenderGroup*>(r->source);
    if (!RestartGroup(c, source)) return kHostNotDone;
    c->duplicateSource = source;
    r->group = c->building;
    std::memcpy(c->duplicateTransform, r->transform, sizeof c->duplicateTransform);
    std::memcpy(c->duplicateBlurTransform, r->blurTransform, sizeof c->duplicateBlurTransform);
    return kHostDone;
}

int32_t DeleteGroup(uint32_t size, void* record) {
    auto* r = As<HostGroupRecord>(size, record);
    if (r == nullptr || r->group == nullptr) return kHostBadRecord;
    static_cast<RenderGroup*>(r->group)->renderFlags &= ~kGroupVisible;
    return kHostDone;
}

int32_t UserWords(uint32_t size, void* record, bool store) {
    auto* r = As<HostUserWordsRecord>(size, record);
    if (r == nullptr || r->group == nullptr) return kHostBadRecord;
    auto* g = static_cast<RenderGroup*>(r->group);
    if (store) {
        g->userWord1 = r->word1;
        g->userWord2 = r->word2;
    } else {
        r->word1 = g->userWord1;
        r->word2 = g->userWord2;
        r->blockSize = Arena_OwnedBlockSize(reinterpret_cast<void*>(g->userWord1));
    }
    return kHostDone;
}

int32_t GetVertex(uint32_t size, void* record) {
    auto* r = As<HostGetVertexRecord>(size, record);
    ModelCallContext* c = r != nullptr ? ContextOf(record) : nullptr;
    if (c == nullptr || r->group == nullptr || r->number == 0) return kHostBadRecord;
    RenderGroup* g = Target(c, r->group);
    if (g == nullptr || r->number > g->vertexCount) return kHostBadRecord;
    auto* v = static_cast<uint8_t*>(CLCS_VertexAt(g, r->number - 1));
    if (v == nullptr) return kHostBadRecord;
    double position[3];
    std::memcpy(position, v, sizeof position);
    if ((g->renderFlags & kGroupColourSlot) != 0) std::memcpy(r->colour, v + g->colorOffset, 4);
    else std::memcpy(r->colour, g->groupColor, 4);
    float f[3] = {0, 0, 0};
    if ((g->renderFlags & kGroupNormalSlot) != 0) std::memcpy(f, v + g->normalOffset, sizeof f);
    for (int i = 0; i < 3; ++i) r->normal[i] = f[i];
    std::memcpy(r->position, position, sizeof position);
    if ((g->renderFlags & kGroupBlurSlot) != 0) {
        std::memcpy(f, v + g->blurOffset, sizeof f);
        for (int i = 0; i < 3; ++i) r->blurPosition[i] = f[i];
    } else {
        std::memcpy(r->blurPosition, position, sizeof position);
    }
    if ((g->renderFlags & kGroupTextureSlot) != 0) {
        std::memcpy(f, v + g->textureOffset, sizeof f);
        for (int i = 0; i < 3; ++i) r->texture[i] = f[i];
    } else {
        const double* m = g->inverseTransform;
        for (int k = 0; k < 3; ++k)
            r->texture[k] = position[0] * m[k] + position[1] * m[4 + k] + position[2] * m[8 + k] + m[12 + k];
    }
    return kHostDone;
}

int32_t AddVertex(uint32_t size, void* record) {
    auto* r = As<HostAddVertexRecord>(size, record);
    ModelCallContext* c = r != nullptr ? ContextOf(record) : nullptr;
    if (c == nullptr || c->building == nullptr) return kHostBadRecord;
    RenderGroup* g = c->building;
    GRPR_SettleGroup(g, 0);
    auto* v = static_cast<uint8_t*>(CLCS_AppendVertex(g));
    if (v == nullptr || Err_Aborted()) return kHostNotDone;
    r->vertexNumber = int32_t(g->vertexCount);
    std::memcpy(v, r->position, sizeof r->position);
    auto putFloats = [&](uint32_t offset, const double* values) {
        float f[3] = {float(values[0]), float(values[1]), float(values[2])};
        std::memcpy(v + offset, f, sizeof f);
    };
    if ((g->renderFlags & kGroupColourSlot) != 0) std::memcpy(v + g->colorOffset, r->colour, 4);
    if ((g->renderFlags & kGroupNormalSlot) != 0) putFloats(g->normalOffset, r->normal);
    if ((g->renderFlags & kGroupBlurSlot) != 0) putFloats(g->blurOffset, r->blurPosition);
    if ((g->renderFlags & kGroupTextureSlot) != 0) putFloats(g->textureOffset, r->texture);
    return kHostDone;
}

int32_t GetFacet(uint32_t size, void* record) {
    auto* r = As<HostGetFacetRecord>(size, record);
    ModelCallContext* c = r != nullptr ? ContextOf(record) : nullptr;
    if (c == nullptr || r->group == nullptr || r->number == 0) return kHostBadRecord;
    RenderGroup* g = Target(c, r->group);
    if (g == nullptr || r->number > g->facetCount) return kHostBadRecord;
    FacetRecord* f = CLCS_FacetAt(g, r->number - 1);
    if (f == nullptr) return kHostBadRecord;
    int count = int(f->flags & 3) + 1;
    std::memcpy(&r->colour, f->colour, 4);
    r->vertexCount = int16_t(count);
    for (int i = 0; i < 4; ++i) {
        if (i < count && (count > 2 || i < 2)) {
            r->vertices[i] = int32_t(CLCS_VertexIndex(g, f->vertices[i]) + 1);
        } else {
            uint32_t stored;
            std::memcpy(&stored, &f->vertices[i], 4);
            r->vertices[i] = int32_t(stored);
        }
    }
    return kHostDone;
}

bool SamePosition(const void* a, const void* b) { return std::memcmp(a, b, 3 * sizeof(double)) == 0; }

void PutWidth(void*& slot, float width) {
    slot = nullptr;
    std::memcpy(&slot, &width, sizeof width);
}

int32_t AddFacet(uint32_t size, void* record) {
    auto* r = As<HostAddFacetRecord>(size, record);
    ModelCallContext* c = r != nullptr ? ContextOf(record) : nullptr;
    if (c == nullptr || c->building == nullptr || r->vertexCount < 1 || r->vertexCount > 4) return kHostBadRecord;
    RenderGroup* g = c->building;
    FacetRecord facet{};
    facet.group = g;
    int count = r->vertexCount, taken = 0;
    for (int i = 0; i < 4 && taken < count; ++i) {
        int32_t number = r->vertices[i];
        if (number == 0) {
            count = taken;
            break;
        }
        if (number < 0 || uint32_t(number) > g->vertexCount) {
            Err_ReportInternal(kHostCode, kHostVertexNumber, number, c->file);
            return kHostBadRecord;
        }
        facet.vertices[taken++] = CLCS_VertexAt(g, uint32_t(number - 1));
    }
    if (count == 0) return kHostDone;
    if (count <= 2) {
        float w1 = g->lineWidth, w2 = g->lineWidth;
        if (r->vertices[2] != 0) {
            std::memcpy(&w1, &r->vertices[2], 4);
            std::memcpy(&w2, &r->vertices[3], 4);
            if ((g->renderFlags & (1u << 10)) != 0) {
                if (w1 <= 0.0f) w1 = g->lineWidth;
                if (w2 <= 0.0f) w2 = g->lineWidth;
            } else {
                if (w1 <= 0.01f) w1 = 0.5f;
                if (w2 <= 0.01f) w2 = 0.5f;
                w1 *= float(gGroupFrame.grid);
                w2 *= float(gGroupFrame.grid);
            }
        }
        PutWidth(facet.vertices[2], w1);
        PutWidth(facet.vertices[3], w2);
    } else if (count == 4) {
        void** v = facet.vertices;
        int start = 0;
        if (SamePosition(v[0], v[1])) start = 1;
        else if (SamePosition(v[1], v[2])) start = 2;
        else if (SamePosition(v[2], v[3])) start = 3;
        void* rotated[4];
        for (int i = 0; i < 4; ++i) rotated[i] = v[(start + i) % 4];
        std::memcpy(v, rotated, sizeof rotated);
    }
    const RenderGroup* plugin = c->pluginGroup;
    if ((plugin->renderFlags & (1u << 21)) != 0) std::memcpy(facet.colour, plugin->groupColor, 4);
    else if ((g->renderFlags & (1u << 21)) != 0) std::memcpy(facet.colour, g->groupColor, 4);
    else std::memcpy(facet.colour, r->colour, 4);
    facet.flags = uint32_t(count - 1);
    RRTN_AddFacet(&facet);
    return Err_Aborted() ? kHostNotDone : kHostDone;
}

int32_t KeptRecord(uint32_t size, void* record, uint32_t request) {
    auto* r = As<HostGroupRecordRequest>(size, record);
    if (r == nullptr || r->group == nullptr) return kHostBadRecord;
    GroupExtension* e = static_cast<RenderGroup*>(r->group)->extension;
    if (e == nullptr) return kHostBadRecord;
    struct Kept {
        uint32_t request, bit;
        void* address;
    } kept[] = {
        {FourCC("GINF"), 1, &e->info}, {FourCC("GBLR"), 2, &e->blur}, {FourCC("GATR"), 4, &e->attributes},
        {FourCC("TATR"), 8, &e->textureAttributes[0]}, {FourCC("BATR"), 0x10, &e->textureAttributes[1]},
        {FourCC("TMAP"), 0x20, &e->textureMaps[0]}, {FourCC("BMAP"), 0x40, &e->textureMaps[1]},
        {FourCC("RMAP"), 0x80, &e->reflectionMap},
    };
    for (const Kept& k : kept) {
        if (k.request != request) continue;
        e->changed |= k.bit;
        r->record = k.address;
        return kHostDone;
    }
    return kHostUnknown;
}

// --- The two dispatchers ------------------------------------------------------------------------------------------

constexpr uint32_t kFlareRequests[] = {FourCC("CHEK"), FourCC("CREA"), FourCC("FREE"), FourCC("MMAL"), FourCC("MFRE"),
                                       FourCC("ALOC"), FourCC("STAT"), FourCC("ORES"), FourCC("CRES")};
constexpr uint32_t kModelRequests[] = {
    FourCC("CHEK"), FourCC("CREA"), FourCC("FREE"), FourCC("MMAL"), FourCC("MFRE"), FourCC("PMAL"), FourCC("PFRE"),
    FourCC("ALOC"), FourCC("STAT"), FourCC("ORES"), FourCC("CRES"), FourCC("RSET"), FourCC("GETC"), FourCC("GETG"),
    FourCC("CPYG"), FourCC("ADDG"), FourCC("DUPG"), FourCC("DELG"), FourCC("GETD"), FourCC("SETD"), FourCC("GETV"),
    FourCC("ADDV"), FourCC("GETF"), FourCC("ADDF"), FourCC("GINF"), FourCC("GATR"), FourCC("GBLR"), FourCC("TMAP"),
    FourCC("TATR"), FourCC("BMAP"), FourCC("BATR"), FourCC("RMAP")};

template <size_t N>
int32_t Check(const uint32_t (&table)[N], uint32_t size, void* record) {
    auto* r = As<HostCodeRecord>(size, record);
    if (r == nullptr) return kHostBadRecord;
    for (uint32_t code : table)
        if (code == r->code) return kHostDone;
    return kHostBadRecord;
}

}  // namespace

int32_t HOST_FlareCallback(uint32_t request, int32_t recordSize, void* record) {
    const uint32_t size = recordSize < 0 ? 0u : uint32_t(recordSize);
    if (Err_Aborted()) return kHostAborted;
    switch (request) {
        case FourCC("CHEK"): return Check(kFlareRequests, size, record);
        case FourCC("CREA"): return Creator(size, record);
        case FourCC("FREE"): return LargestFree(size, record);
        case FourCC("MMAL"): return Allocate(size, record, true);
        case FourCC("MFRE"): return Release(size, record, true);
        case FourCC("ALOC"):
            return size >= sizeof(void*) && record != nullptr
                       ? DataBlocks(LENS_HeaderOfLight(InstanceOf(record)), size, record)
                       : kHostBadRecord;
        case FourCC("STAT"): return Status(size, record);
        case FourCC("ORES"):
        case FourCC("CRES"): return InstanceOnly(size, record);
        default: return kHostUnknown;
    }
}

int32_t HOST_ModelCallback(uint32_t request, int32_t recordSize, void* record) {
    const uint32_t size = recordSize < 0 ? 0u : uint32_t(recordSize);
    if (Err_Aborted()) return kHostAborted;
    switch (request) {
        case FourCC("CHEK"): return Check(kModelRequests, size, record);
        case FourCC("CREA"): return Creator(size, record);
        case FourCC("FREE"): return LargestFree(size, record);
        case FourCC("MMAL"): return Allocate(size, record, true);
        case FourCC("MFRE"): return Release(size, record, true);
        case FourCC("PMAL"): return Allocate(size, record, false);
        case FourCC("PFRE"): return Release(size, record, false);
        case FourCC("ALOC"):
            return size >= sizeof(void*) && record != nullptr && ContextOf(record) != nullptr
                       ? DataBlocks(&ContextOf(record)->header, size, record)
                       : kHostBadRecord;
        case FourCC("STAT"): return Status(size, record);
        case FourCC("ORES"):
        case FourCC("CRES"):
        case FourCC("RSET"): return InstanceOnly(size, record);
        case FourCC("GETC"): return CameraValues(size, record);
        case FourCC("GETG"): return GetGroup(size, record);
        case FourCC("CPYG"): return NewGroup(size, record, false);
        case FourCC("ADDG"): return NewGroup(size, record, true);
        case FourCC("DUPG"): return Duplicate(size, record);
        case FourCC("DELG"): return DeleteGroup(size, record);
        case FourCC("GETD"): return UserWords(size, record, false);
        case FourCC("SETD"): return UserWords(size, record, true);
        case FourCC("GETV"): return GetVertex(size, record);
        case FourCC("ADDV"): return AddVertex(size, record);
        case FourCC("GETF"): return GetFacet(size, record);
        case FourCC("ADDF"): return AddFacet(size, record);
        case FourCC("GINF"):
        case FourCC("GATR"):
        case FourCC("GBLR"):
        case FourCC("TMAP"):
        case FourCC("TATR"):
        case FourCC("BMAP"):
        case FourCC("BATR"):
        case FourCC("RMAP"): return KeptRecord(size, record, request);
        default: return kHostUnknown;
    }
}
