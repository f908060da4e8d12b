// The shading stage's shared state: the attribute table, the frame values shading reads, and the host service
// step of every shading loop.
#include "renderengine/internal/Shade.h"

#include "renderengine/internal/Cmra.h"
#include "renderengine/internal/Err.h"
#include "renderengine/internal/Stat.h"

FacetAttribute* gFacetAttributeTable = nullptr;
uint32_t gFacetAttributeCapacity = 0;
ShadeFrame gShadeFrame = {};
int32_t gRowsDone = 0;

void Shade_ServiceHost(int32_t rowsDone) {
    if (gBlock == nullptr) return;
    if (gBlock->progressRequest.load() != 0) {
        Stat_UpdateProgress(gShadeFrame.facetTotal, uint32_t(rowsDone), int32_t(gShadeFrame.facetTotal));
        gBlock->progressRequest.store(0);
    }
    CMRA_Poll();
}

// The engine's empty extension hooks.
void Hook_FootprintReady(ShadeSample*, void*) {}
void Hook_EdgeAttributesApplied(ShadeSample*, void*) {}
