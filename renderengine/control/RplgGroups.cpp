// Geometry plug-in groups: the pending chain, one run of a geometry plug-in (INIT, SETM, GENM, FINI) and the
// adoption of what it built as ordinary render groups.
#include <cstring>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Host.h"
#include "renderengine/control/Rplg.h"

namespace {

bool Accepted(int32_t answer, bool eightAccepted) { return answer == 0 || answer == 2 || (eightAccepted && answer == 8); }

int32_t Send(ModelCallContext& c, uint32_t selector, uint32_t size, void* record) {
    return c.entry(selector, size, record);
}

void ReportRefusal(ModelCallContext& c, int32_t number, int32_t answer) {
    unsigned char text[256];
    RPLG_DescribeError(answer, &c.header, c.entry, text);
    Err_ReportPlugIn(kRplgCode, number, answer, text, c.file);
}

}  // namespace

void RPLG_NewPluginGroup(int32_t libraryIndex, void* parameterBlock, uint32_t parameterSize) {
    RenderGroup* g = GRPR_NewGroup(libraryIndex, nullptr, true);
    if (g == nullptr || Err_Aborted()) {
        Arena_Free(parameterBlock);
        return;
    }
    g->pluginData = parameterBlock;
    g->pluginDataSize = parameterSize;
    if (g->childWord != 0) {
        gPendingPluginGroup = g;   // its parent (the previous pending group) was set at creation
        return;
    }
    RPLG_RunGeometryPlugin(g);
    if (!Err_Aborted()) RPLG_CompletePendingGroups();
}

void RPLG_CompletePendingGroups() {
    while (gPendingPluginGroup != nullptr && !Err_Aborted()) {
        RenderGroup* pending = gPendingPluginGroup;
        ++pending->childrenDone;
        if (pending->childrenDone != pending->childCount) return;
        gPendingPluginGroup = pending->parent;
        if (pending->parent != nullptr) pending->parent->childrenDone += pending->childCount;
        RPLG_RunGeometryPlugin(pending);
    }
}

int32_t RPLG_SendTransforms(ModelCallContext* c) {
    PlugSetmRecord record{};
    record.header = c->header;
    record.frameNumber = gFrameView.frameNumber;
    record.frameTime = gFrameView.frameTime;
    record.frameDuration = gFrameView.frameDuration;
    std::memcpy(record.viewMatrix, gFrameView.viewMatrix, sizeof record.viewMatrix);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            record.viewRotation[row * 4 + column] =
                row < 3 && column < 3 ? gFrameView.viewMatrix[row * 4 + column] : (row == 3 && column == 3 ? 1.0 : 0.0);
    std::memcpy(record.blurViewMatrix, gFrameView.blurViewMatrix, sizeof record.blurViewMatrix);
    const RenderGroup* g = c->pluginGroup;
    std::memcpy(record.transform, g->transform, sizeof record.transform);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            record.normalMatrix[row * 4 + column] = g->inverseTransform[column * 4 + row];
    record.normalMatrix[15] = 1.0;
    std::memcpy(record.blurTransform, g->blurTransform, sizeof record.blurTransform);
    return Send(*c, FourCC("SETM"), sizeof record, &record);
}

void RPLG_RunGeometryPlugin(RenderGroup* g) {
    ModelCallContext c{};
    c.pluginGroup = g;
    c.building = g;
    c.file = CTRL_OpenFileEntry(gCtrl.stream, uint32_t(g->sourceIndex));
    if (c.file == nullptr) {
        Err_ReportInternal(kRplgCode, kRplgEntryNotFound, g->sourceIndex, nullptr);
    } else if (!ANIO_Exists(c.file)) {
        Err_ReportInternal(kRplgCode, kRplgFileMissing, g->sourceIndex, c.file);
    }
    RenderGroup* tail = gGroupList.tail;
    c.header.controlData = g->pluginData;
    c.header.theControlDataSize = (g->pluginDataSize + 7) & ~7u;
    c.header.callback = HOST_ModelCallback;
    c.header.instance = &c;
    g->pluginData = nullptr;

    if (!Err_Aborted() && (g->renderFlags & kGroupVisible) != 0) {
        int32_t status = 0;
        RPLG_LoadLibrary(ANIO_FullPath(c.file), &c.entry, &c.module, &status);
        if (status == kRplgStatusNotAllowed) Err_ReportInternal(kRplgCode, kRplgNotAllowed, status, c.file);
        else if (status != 0) Err_ReportSystem(kRplgCode, kRplgLoad, status, c.file);
        if (!Err_Aborted()) {
            PlugHeaderRecord init{c.header};
            int32_t answer = Send(c, FourCC("INIT"), sizeof init, &init);
            if (!Accepted(answer, true) && !Err_Aborted()) ReportRefusal(c, kRplgInit, answer);
        }
        if (!Err_Aborted()) {
            int32_t answer = RPLG_SendTransforms(&c);
            if (!Accepted(answer, true)) ReportRefusal(c, kRplgSetm, answer);
            GRPR_SetVertexDataFlags(g, 0xE0000000u);
            if (!Err_Aborted()) {
                PlugGenmRecord genm{c.header, g->childrenDone, 0xF0000000u};
                answer = Send(c, FourCC("GENM"), sizeof genm, &genm);
                if (!Accepted(answer, false)) ReportRefusal(c, kRplgGenm, answer);
            }
            PlugHeaderRecord fini{c.header};
            answer = Send(c, FourCC("FINI"), sizeof fini, &fini);
            if (!Accepted(answer, true) && !Err_Aborted()) ReportRefusal(c, kRplgFini, answer);
        }
        // The library is given back even after a refused INIT, so nothing of it stays loaded.
        if (c.module != nullptr) {
            int32_t unloadStatus = 0;
            if (!RPLG_UnloadLibrary(&c.module, &unloadStatus)) Err_ReportSystem(kRplgCode, kRplgUnload, unloadStatus, c.file);
        }
        Arena_ReleasePlugInTo(nullptr);
        HOST_CloseGroup(&c);
    }

    if (!Err_Aborted()) {
        for (RenderGroup* s = g; s != nullptr && !Err_Aborted();) {
            RenderGroup* next = s->next;
            bool last = s == tail;
            GRPR_AdoptPluginGeometry(s);
            if (last) break;
            s = next;
        }
    }
    Arena_Free(c.header.controlData);
    ANIO_DisposeFile(c.file);
}

void GRPR_AdoptPluginGeometry(RenderGroup* s) {
    if ((s->renderFlags & kGroupVisible) != 0 && s->facetCount != 0) {
        RenderGroup* k = GRPR_NewGroup(-1, s, false);
        if (k != nullptr) {
            if ((s->renderFlags & kGroupColourSlot) != 0) k->renderFlags |= 1u << 25;
            if ((s->renderFlags & kGroupTextureSlot) != 0) k->renderFlags |= 1u << 27;
            if ((s->renderFlags & kGroupNormalSlot) != 0) k->renderFlags |= 1u << 26;
            GRPR_SettleGroup(k, 0);
            if (k->vertexSize != s->vertexSize)
                Err_ReportInternal(kGrprCode, kGrprAdoptedLayout, int64_t(k->vertexSize) - int64_t(s->vertexSize), nullptr);
            if (!Err_Aborted()) {
                k->vertexCount = s->vertexCount;
                k->vertexBlocks = s->vertexBlocks;
                k->vertexLastBlock = s->vertexLastBlock;
                k->vertexTable = s->vertexTable;
                k->vertexTableBlocks = s->vertexTableBlocks;
                s->vertexCount = s->vertexTableBlocks = 0;
                s->vertexBlocks = s->vertexLastBlock = nullptr;
                s->vertexTable = nullptr;
            }
            for (uint32_t i = 0; i < s->facetCount && !Err_Aborted(); ++i) {
                FacetRecord facet = *CLCS_FacetAt(s, i);
                facet.group = k;
                RRTN_AddFacet(&facet);
                CMRA_Poll();
            }
            GRPR_FinishGroup(k);
        }
    }
    GRPR_FreeGroup(s);
}
