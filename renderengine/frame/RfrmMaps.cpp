// Frame map loading: every image map a frame uses is brought into the tile cache before the frame is
// rendered, under one progress stage, and released again at the end of the frame.
#include <cmath>

#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/services/PStr.h"
#include "renderengine/control/Scal.h"
#include "renderengine/services/Stat.h"
#include "renderengine/control/World.h"

namespace {

enum AttachmentKind : int32_t {
    kTextureMap = 0, kReflectionMap = 1, kLightShaderEntry = 2, kLightShaderFileEntry = 3, kShaderEntry = 4,
};

// The kind-2 and kind-3 entries load nothing before the frame: their files are read where they are used.
void LoadKind2Entry(RenderGroup*, MapListHeader*) {}
void LoadKind3Entry(MapListHeader*) {}

void ShowProgress(double fraction, MapProgressContext* c) {
    if (!CMRA_ProgressRequested()) return;
    double v = (double(c->current - 1) + fraction) * 65536.0 / double(c->total);
    auto done = uint32_t(std::round(v));  // halves away from zero
    if (!c->started) {
        Stat_SetSimpleStatus(PStr_FromCString("Reading Maps"), PStr_FromCString("Map"), c->first, c->total, c->current,
                             65536, done);
        c->started = true;
    } else {
        Stat_UpdateStageProgress(done, c->current);
    }
}

template <typename Item, typename Loader>
void LoadEach(Item* item, Loader load, MapProgressContext* context) {
    for (; item != nullptr && !Err_Aborted(); item = item->next)
        if (load(item)) ++context->current;
}

}  // namespace

bool RFRM_MapProgress(double fraction, MapProgressContext* context) {
    ShowProgress(fraction, context);
    CMRA_Poll();
    return Err_Aborted();
}

void RFRM_ReadMaps(int32_t mapTotal) {
    MapProgressContext context{1, mapTotal, 1, false};
    if (!Err_Aborted()) CACB_SizePool();
    for (ImagePlane* list : {gWorld.otherPlanes, gWorld.kind2Planes})
        LoadEach(list, [&](ImagePlane* p) { return TRTN_LoadWorldMap(p, RFRM_MapProgress, &context); }, &context);
    LoadEach(gLights.first, [&](LightRecord* light) {
        return light->projector != nullptr && TRTN_LoadMapRecord(light->projector, RFRM_MapProgress, &context);
    }, &context);
    for (RenderGroup* group = gGroupList.head; group != nullptr && !Err_Aborted(); group = group->next) {
        for (MapListHeader* entry = group->attachments; entry != nullptr && !Err_Aborted(); entry = entry->next) {
            switch (entry->kind) {
            case kTextureMap:
            case kReflectionMap:
                if (TRTN_LoadMapRecord(entry, RFRM_MapProgress, &context)) ++context.current;
                continue;
            case kLightShaderEntry: LoadKind2Entry(group, entry); break;
            case kLightShaderFileEntry: LoadKind3Entry(entry); break;
            case kShaderEntry: SCAL_PrepareInstance(group, entry); break;
            default: continue;
            }
            ShowProgress(1.0, &context);
            CMRA_Poll();
            ++context.current;
        }
    }
    LoadEach(gLights.first, [&](LightRecord* light) {
        return light->shadowView != nullptr && SHDO_LoadShadowMap(light, RFRM_MapProgress, &context);
    }, &context);
    if (context.started && !Err_Aborted()) Stat_CompleteProgress();
}

void RFRM_ReleaseMaps() {
    for (ImagePlane* list : {gWorld.otherPlanes, gWorld.kind2Planes})
        for (ImagePlane* plane = list; plane != nullptr; plane = plane->next) TRTN_ReleaseWorldMap(plane);
    for (LightRecord* light = gLights.first; light != nullptr; light = light->next)
        if (light->projector != nullptr) TRTN_ReleaseMapRecord(light->projector);
    for (RenderGroup* group = gGroupList.head; group != nullptr; group = group->next)
        for (MapListHeader* entry = group->attachments; entry != nullptr; entry = entry->next) {
            switch (entry->kind) {
            case kTextureMap:
            case kReflectionMap: TRTN_ReleaseMapRecord(entry); break;
            case kLightShaderEntry: TRTN_ReleaseEntryFile2(entry); break;
            case kLightShaderFileEntry: GRPR_ReleaseEntryFile(entry); break;
            case kShaderEntry: SCAL_ReleaseInstance(entry); break;
            default: break;
            }
        }
    for (LightRecord* light = gLights.first; light != nullptr; light = light->next)
        if (light->shadowView != nullptr) SHDO_CloseShadowFile(light);
}
