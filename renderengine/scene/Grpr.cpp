// Render groups and their vertex and facet stores.
//
// Sections: list and creation; layout, finishing and freeing; stores.
#include "renderengine/scene/Grpr.h"

#include <cstring>
#include <initializer_list>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/scene/Clip.h"
#include "renderengine/scene/Edges.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Occlude.h"
#include "renderengine/control/Light.h"
#include "renderengine/control/Scal.h"
#include "renderengine/scene/Surface.h"

GroupList gGroupList;
GroupStatistics gGroupStatistics;
RenderGroup* gPendingPluginGroup = nullptr;
GroupFrameValues gGroupFrame = {1, 0.5f, 2, false};

namespace {

constexpr int kBlockRecords = 64;
constexpr uint32_t kBlockHeaderBytes = 8;   // tag and link, as the stores count them

void* Duplicate(const void* block, int32_t number) {
    if (block == nullptr) return nullptr;
    uint64_t size = Arena_BlockSize(block);
    void* copy = Arena_Allocate(size);
    if (copy == nullptr) {
        Err_ReportOutOfMemory(kGrprCode, number, int64_t(size), nullptr);
        return nullptr;
    }
    std::memcpy(copy, block, size);
    return copy;
}

void SetFreshValues(RenderGroup* g, bool held) {
    Rec_SetIdentity4d(g->transform);
    Rec_SetIdentity4d(g->inverseTransform);
    Rec_SetIdentity4d(g->blurTransform);
    Rec_SetIdentity4d(g->inverseBlurTransform);
    Rec_SetIdentity4d(g->forwardTransform);
    GRPR_ConvertAttributes(gDefaultAttributes, &g->attributes);
    g->outline.flags = 0;
    for (int i = 0; i < 3; ++i) {
        g->outline.colour[i][0] = 255;
        g->outline.colour[i][1] = g->outline.colour[i][2] = g->outline.colour[i][3] = 0;
        g->outline.width[i] = 1.0f;
    }
    g->renderFlags = g->shadeFlags = g->mapFlags = g->needsMask = 0;
    g->childWord = g->childCount = 0;
    g->aaGrid = gGroupFrame.grid;
    g->aaGridFloat = float(gGroupFrame.grid);
    g->reciprocalGrid = 1.0f / float(gGroupFrame.grid);
    g->lineWidth = float(gGroupFrame.grid) * gGroupFrame.defaultLineWidth;
    g->lineFactor = 0.0f;
    g->shadingLevel = gGroupFrame.renderLevel;
    g->highlightCutoff = 0.0f;
    std::memset(g->groupColor, 0xFF, 4);
    g->facing = 0;
    g->layer = 0;
    if (held) g->renderFlags |= kGroupHeld;
    g->deformBlob = g->deformBlob2 = nullptr;
}

bool CopyFrom(RenderGroup* g, const RenderGroup* s, bool held) {
    std::memcpy(g->transform, s->transform, sizeof g->transform * 5);
    if (g->extension != nullptr && s->extension != nullptr) *g->extension = *s->extension;
    if (s->lightMask != nullptr) {
        g->lightMask = static_cast<uint32_t*>(Duplicate(s->lightMask, kGrprAttachmentMemory));
        if (g->lightMask == nullptr) return false;
    }
    g->attributes = s->attributes;
    g->outline = s->outline;
    g->renderFlags = s->renderFlags;
    g->shadeFlags = s->shadeFlags;
    g->mapFlags = s->mapFlags;
    g->needsMask = s->needsMask;
    g->childWord = s->childWord;
    g->childCount = s->childCount;
    g->aaGrid = s->aaGrid;
    g->aaGridFloat = s->aaGridFloat;
    g->reciprocalGrid = s->reciprocalGrid;
    g->lineWidth = s->lineWidth;
    g->lineFactor = s->lineFactor;
    g->shadingLevel = s->shadingLevel;
    g->highlightCutoff = s->highlightCutoff;
    std::memcpy(g->groupColor, s->groupColor, 4);
    g->facing = s->facing;
    g->layer = s->layer;
    g->renderFlags = (g->renderFlags & ~(kGroupHeld | (1u << 5))) | kGroupVisible | (held ? kGroupHeld : 0);
    float grid = float(gGroupFrame.grid);
    if ((g->renderFlags & kGroupWireframe) != 0 && !held && (s->renderFlags & kGroupHeld) != 0 &&
        g->lineWidth <= grid * 0.01f)
        g->lineWidth = grid * 0.5f;
    for (const MapListHeader* entry = s->attachments; entry != nullptr; entry = entry->next) {
        auto* copy = static_cast<MapListHeader*>(Arena_Allocate(entry->size));
        if (copy == nullptr) {
            Err_ReportOutOfMemory(kGrprCode, kGrprAttachmentMemory, entry->size, nullptr);
            return false;
        }
        std::memcpy(copy, entry, entry->size);
        copy->next = nullptr;
        // Shader entries hold their library file only until the frame is finished; a copy holds none.
        if (copy->kind == kMapKindShader) reinterpret_cast<ShaderInstance*>(copy)->libraryFile = nullptr;
        if (g->attachmentsTail != nullptr) g->attachmentsTail->next = copy;
        else g->attachments = copy;
        g->attachmentsTail = copy;
    }
    g->userWord1 = s->userWord1;
    g->userWord2 = s->userWord2;
    if (s->deformBlob != nullptr) {
        g->deformBlob = Duplicate(s->deformBlob, kGrprBlobMemory);
        if (g->deformBlob == nullptr) return false;
    }
    if (s->deformBlob2 != nullptr) {
        if (s->deformBlob2 == s->deformBlob) {
            g->deformBlob2 = g->deformBlob;
        } else {
            g->deformBlob2 = Duplicate(s->deformBlob2, kGrprBlob2Memory);
            if (g->deformBlob2 == nullptr) return false;
        }
    }
    return true;
}

}  // namespace

// --- List and creation ------------------------------------------------------------------------------------------

void GRPR_ResetGroups() {
    gGroupList = GroupList{};
    gGroupStatistics = GroupStatistics{};
    gPendingPluginGroup = nullptr;
}

RenderGroup* GRPR_NewGroup(int32_t sourceIndex, const RenderGroup* copyOf, bool hold) {
    if (Err_Aborted()) return nullptr;
    auto* g = static_cast<RenderGroup*>(Arena_Allocate(sizeof(RenderGroup)));
    if (g == nullptr) {
        Err_ReportOutOfMemory(kGrprCode, kGrprGroupMemory, sizeof(RenderGroup), nullptr);
        return nullptr;
    }
    std::memset(g, 0, sizeof *g);
    bool held = hold || gPendingPluginGroup != nullptr;
    ++gGroupStatistics.created;
    ++gGroupList.count;
    g->previous = gGroupList.tail;
    if (gGroupList.tail != nullptr) gGroupList.tail->next = g;
    else gGroupList.head = g;
    gGroupList.tail = g;
    g->sourceIndex = sourceIndex;
    g->parent = gPendingPluginGroup;
    if (g->parent != nullptr) ++g->parent->childRefs;
    if (held || (copyOf != nullptr && copyOf->extension != nullptr)) {
        g->extension = static_cast<GroupExtension*>(Arena_Allocate(sizeof(GroupExtension)));
        if (g->extension != nullptr) {
            g->extension->changed = 0;
            g->extension->info = gDefaultGroupInfo;
            g->extension->blur = gDefaultGroupBlur;
            g->extension->attributes = gDefaultAttributes;
            g->extension->textureAttributes[0] = g->extension->textureAttributes[1] = gDefaultAttributes;
            g->extension->textureAttributes[0].kindWord = g->extension->textureAttributes[1].kindWord = 0x7FFF;
            g->extension->textureMaps[0] = g->extension->textureMaps[1] = gDefaultMap;
            g->extension->reflectionMap = gDefaultMap;
        }
    }
    if (copyOf == nullptr) {
        SetFreshValues(g, held);
        if (!Err_Aborted() && sourceIndex != -1) {
            GRPR_ReadGroupRecords(g);
            GRPR_PrepareTransforms(g);
        }
        return g;
    }
    if (!CopyFrom(g, copyOf, held)) return nullptr;
    return g;
}

void GRPR_SetVertexDataFlags(RenderGroup* group, uint32_t word) {
    auto copyBits = [&](uint32_t& flags, int first) {
        for (int i = 0; i < 3; ++i) {
            uint32_t bit = 1u << (first + i);
            if ((word & (1u << (31 - i))) != 0) flags |= bit;
            else flags &= ~bit;
        }
    };
    copyBits(group->renderFlags, 25);
    if (group->extension != nullptr) copyBits(group->extension->info.renderFlags, 21);
}

// --- Layout, finishing and freeing --------------------------------------------------------------------------------

void GRPR_SettleGroup(RenderGroup* g, int32_t cullRequest) {
    if (Err_Aborted() || g->vertexSize != 0) return;
    GRPR_SettleFlags(g, cullRequest);
    uint32_t facetSize = gGroupFrame.rayTracing ? 96 : 64;
    if (facetSize < sizeof(FacetRecord)) facetSize = sizeof(FacetRecord);   // native addresses are wider
    g->facetSize = (facetSize + 7) & ~7u;
    g->facetBlockSize = g->facetSize * kBlockRecords + kBlockHeaderBytes;
    uint32_t size = gGroupFrame.rayTracing ? 48 : 24;
    g->normalOffset = size;
    if ((g->renderFlags & kGroupNormalSlot) != 0) size += 12;
    g->colorOffset = size;
    if ((g->renderFlags & kGroupColourSlot) != 0) size += 4;
    g->textureOffset = size;
    if ((g->renderFlags & kGroupTextureSlot) != 0) size += 12;
    g->bumpOffset = size;
    if ((g->renderFlags & kGroupTextureSlot) != 0 && (g->mapFlags & ((1u << 30) | (1u << 29))) != 0) size += 36;
    g->blurOffset = size;
    if ((g->renderFlags & kGroupBlurSlot) != 0) size += 12;
    g->vertexSize = (size + 7) & ~7u;
    g->vertexBlockSize = g->vertexSize * kBlockRecords + kBlockHeaderBytes;
}

void GRPR_FinishGroup(RenderGroup* g) {
    GRPR_SettleGroup(g, 0);
    bool held = (g->renderFlags & kGroupHeld) != 0;
    if ((g->facetCount != 0 || held) && (g->renderFlags & kGroupVisible) != 0) {
        if (held || (g->mapFlags & (1u << 29)) != 0) return;
        GRPR_CompleteGroup(g);
        return;
    }
    if (held) return;
    GRPR_FreeGroup(g);
    ++gGroupStatistics.discarded;
}

// The surface steps of a group, in order, each only while the job stands and facets are left: the facet checks,
// the screen coordinates of the vertices, the facet planes and rows, and the edge lines of groups with outlines.
void GRPR_PrepareSurfaces(RenderGroup* g) {
    auto going = [g] { return !Err_Aborted() && g->facetCount != 0; };
    if (going()) CLCS_CheckFacets(g);
    if (going()) CLCS_CalcCoordinates(g);
    if (going()) CLCS_CalcSurfaces(g);
    if (going() && (g->renderFlags & kGroupOutlines) != 0) CLCS_BuildEdgeLines(g);
}

void GRPR_CompleteGroup(RenderGroup* g) {
    if (!Err_Aborted() && g->facetCount != 0) {
        GRPR_PrepareSurfaces(g);
        CLCS_ShrinkLastBlocks(g);
    }
    if (g->facetCount == 0) {
        GRPR_FreeGroup(g);
        ++gGroupStatistics.discarded;
        return;
    }
    gGroupStatistics.vertices += g->vertexCount;
    gGroupStatistics.verticesSecond += g->vertexCount;
    gGroupStatistics.facets += g->facetCount;
    if (g->aaGrid != gGroupFrame.grid) ++gGroupStatistics.otherGrid;
    if ((g->renderFlags & kGroupColourSlot) != 0) ++gGroupStatistics.colourSlots;
    if ((g->renderFlags & (1u << 14)) != 0) ++gGroupStatistics.bit14;
}

void GRPR_FreeGroup(RenderGroup* g) {
    if (g->parent != nullptr) --g->parent->childRefs;
    if (g->previous != nullptr) g->previous->next = g->next;
    else gGroupList.head = g->next;
    if (g->next != nullptr) g->next->previous = g->previous;
    else gGroupList.tail = g->previous;
    --gGroupList.count;
    if (gPendingPluginGroup == g) gPendingPluginGroup = g->parent;
    Arena_Free(g->extension);
    Arena_Free(g->lightMask);
    Arena_Free(g->spareBlock);
    if (g->deformBlob2 != g->deformBlob) Arena_Free(g->deformBlob2);
    Arena_Free(g->deformBlob);
    Arena_Free(g->morphTargets);
    Arena_Free(g->pluginData);
    for (MapListHeader* entry = g->attachments; entry != nullptr;) {
        MapListHeader* next = entry->next;
        if (entry->kind == kMapKindShader) ANIO_DisposeFile(reinterpret_cast<ShaderInstance*>(entry)->libraryFile);
        Arena_Free(entry);
        entry = next;
    }
    CLCS_FreeStores(g);
    // Children keep no link to a freed parent.
    for (RenderGroup* other = gGroupList.head; other != nullptr; other = other->next)
        if (other->parent == g) other->parent = nullptr;
    Arena_Free(g);
}

void GRPR_FreeAllGroups() {
    while (gGroupList.head != nullptr) GRPR_FreeGroup(gGroupList.head);
    gPendingPluginGroup = nullptr;
}

// --- Stores ---------------------------------------------------------------------------------------------------------

namespace {

uint8_t* RecordIn(StoreBlock* block, uint32_t slot, uint32_t size) {
    return reinterpret_cast<uint8_t*>(block + 1) + uint64_t(slot) * size;
}

uint8_t* Append(StoreBlock*& first, StoreBlock*& last, uint32_t& count, uint32_t recordSize, uint32_t tag,
                int32_t memoryNumber) {
    if (Err_Aborted() || recordSize == 0) return nullptr;
    if (count % kBlockRecords == 0) {
        uint64_t bytes = sizeof(StoreBlock) + uint64_t(kBlockRecords) * recordSize;
        auto* block = static_cast<StoreBlock*>(Arena_Allocate(bytes));
        if (block == nullptr) {
            Err_ReportOutOfMemory(kClcsCode, memoryNumber, int64_t(bytes), nullptr);
            return nullptr;
        }
        block->tag = tag;
        block->next = nullptr;
        if (last != nullptr) last->next = block;
        else first = block;
        last = block;
    }
    uint8_t* record = RecordIn(last, count % kBlockRecords, recordSize);
    ++count;
    return record;
}

uint8_t* At(StoreBlock* first, StoreBlock**& table, uint32_t& tableBlocks, uint32_t count, uint32_t index,
            uint32_t recordSize) {
    if (index >= count) return nullptr;
    uint32_t blockNumber = index / kBlockRecords;
    if (blockNumber >= tableBlocks) {
        Arena_Free(table);
        tableBlocks = 0;
        uint32_t blocks = (count + kBlockRecords - 1) / kBlockRecords;
        table = static_cast<StoreBlock**>(Arena_Allocate(uint64_t(blocks) * sizeof(StoreBlock*)));
        if (table == nullptr) {
            Err_ReportOutOfMemory(kClcsCode, kClcsTableMemory, int64_t(blocks) * int64_t(sizeof(StoreBlock*)), nullptr);
            return nullptr;
        }
        StoreBlock* block = first;
        for (uint32_t i = 0; i < blocks && block != nullptr; ++i, block = block->next) table[i] = block;
        tableBlocks = blocks;
    }
    return RecordIn(table[blockNumber], index % kBlockRecords, recordSize);
}

void Shrink(StoreBlock*& first, StoreBlock*& last, uint32_t count, uint32_t recordSize, int32_t movedNumber) {
    if (last == nullptr || count % kBlockRecords == 0) return;
    uint64_t bytes = sizeof(StoreBlock) + uint64_t(count % kBlockRecords) * recordSize;
    void* resized = Arena_Resize(last, bytes);
    if (resized != last) Err_ReportInternal(kClcsCode, movedNumber, 0, nullptr);
    (void)first;
}

}  // namespace

void* CLCS_AppendVertex(RenderGroup* g) {
    uint8_t* record = Append(g->vertexBlocks, g->vertexLastBlock, g->vertexCount, g->vertexSize, FourCC("CORD"),
                             kClcsVertexBlockMemory);
    if (record != nullptr) std::memset(record, 0, g->vertexSize);
    return record;
}

FacetRecord* CLCS_AppendFacet(const FacetRecord* facet) {
    RenderGroup* g = facet->group;
    uint8_t* record = Append(g->facetBlocks, g->facetLastBlock, g->facetCount, g->facetSize, FourCC("VIRU"),
                             kClcsFacetBlockMemory);
    if (record == nullptr) return nullptr;
    std::memset(record, 0, g->facetSize);
    std::memcpy(record, facet, sizeof(FacetRecord));
    return reinterpret_cast<FacetRecord*>(record);
}

void* CLCS_VertexAt(RenderGroup* g, uint32_t index) {
    return At(g->vertexBlocks, g->vertexTable, g->vertexTableBlocks, g->vertexCount, index, g->vertexSize);
}

FacetRecord* CLCS_FacetAt(RenderGroup* g, uint32_t index) {
    return reinterpret_cast<FacetRecord*>(
        At(g->facetBlocks, g->facetTable, g->facetTableBlocks, g->facetCount, index, g->facetSize));
}

uint32_t CLCS_VertexIndex(RenderGroup* g, const void* vertex) {
    auto* address = static_cast<const uint8_t*>(vertex);
    uint32_t base = 0;
    for (StoreBlock* block = g->vertexBlocks; block != nullptr; block = block->next, base += kBlockRecords) {
        const uint8_t* records = RecordIn(block, 0, g->vertexSize);
        if (address >= records && address < records + uint64_t(kBlockRecords) * g->vertexSize)
            return base + uint32_t((address - records) / g->vertexSize);
    }
    return 0;
}

void CLCS_ShrinkLastBlocks(RenderGroup* g) {
    Shrink(g->facetBlocks, g->facetLastBlock, g->facetCount, g->facetSize, kClcsFacetBlockMoved);
    Shrink(g->vertexBlocks, g->vertexLastBlock, g->vertexCount, g->vertexSize, kClcsVertexBlockMoved);
}

void CLCS_FreeSpareFacetBlocks(RenderGroup* g) {
    uint32_t needed = (g->facetCount + kBlockRecords - 1) / kBlockRecords;
    StoreBlock* keep = nullptr;
    StoreBlock* block = g->facetBlocks;
    for (uint32_t i = 0; i < needed && block != nullptr; ++i) {
        keep = block;
        block = block->next;
    }
    if (keep != nullptr) keep->next = nullptr;
    else g->facetBlocks = nullptr;
    g->facetLastBlock = keep;
    while (block != nullptr) {
        StoreBlock* next = block->next;
        Arena_Free(block);
        block = next;
    }
    Arena_Free(g->facetTable);
    g->facetTable = nullptr;
    g->facetTableBlocks = 0;
}

void CLCS_FreeStores(RenderGroup* g) {
    for (StoreBlock** list : {&g->vertexBlocks, &g->facetBlocks}) {
        for (StoreBlock* block = *list; block != nullptr;) {
            StoreBlock* next = block->next;
            Arena_Free(block);
            block = next;
        }
        *list = nullptr;
    }
    g->vertexLastBlock = g->facetLastBlock = nullptr;
    Arena_Free(g->vertexTable);
    Arena_Free(g->facetTable);
    g->vertexTable = g->facetTable = nullptr;
    g->vertexTableBlocks = g->facetTableBlocks = 0;
    g->vertexCount = g->facetCount = 0;
}

bool GRPR_ExcludesLight(const RenderGroup* g, const LightRecord* light) {
    if (g->lightMask == nullptr || light->index < 0) return false;
    uint32_t i = uint32_t(light->index);
    return (g->lightMask[i / 32] & (1u << (31 - i % 32))) != 0;
}
