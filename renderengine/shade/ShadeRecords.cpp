// The shading stage's shared state: the attribute table, the frame values shading reads, the facet table
// behind the band item words, and the host service step of every shading loop.
#include "renderengine/shade/Shade.h"

#include <unordered_map>
#include <vector>

#include "renderengine/control/Cmra.h"
#include "renderengine/services/Err.h"
#include "renderengine/raster/Rlop.h"
#include "renderengine/services/Stat.h"

FacetAttribute* gFacetAttributeTable = nullptr;
uint32_t gFacetAttributeCapacity = 0;
ShadeFrame gShadeFrame = {};
int32_t gRowsDone = 0;

namespace {

// Entry 0 stays empty so that no facet is named by the word 0.
std::vector<RenderFacet*> gFacets(1, nullptr);
std::unordered_map<const RenderFacet*, uint32_t> gNumbers;

}  // namespace

uint32_t Shade_ItemOfFacet(RenderFacet* facet) {
    if (facet == nullptr) return 0;
    // Once the band loop has numbered the frame's facets, items use its numbers.
    if (gFacetTable.count != 0 && gNumbers.empty())
        for (uint32_t n = 1; n <= gFacetTable.count; ++n) {
            gFacets.push_back(gFacetTable.facets[n]);
            gNumbers.emplace(gFacetTable.facets[n], n);
        }
    auto found = gNumbers.find(facet);
    if (found != gNumbers.end()) return found->second << 2;
    uint32_t number = uint32_t(gFacets.size());
    gFacets.push_back(facet);
    gNumbers.emplace(facet, number);
    return number << 2;
}

RenderFacet* Shade_FacetOfItem(uint32_t item) {
    if (gFacetTable.count != 0) return Scan_FacetOfCell(item);
    uint32_t number = item >> 2;
    // The band loop's numbers first: items of its facet rows name its table.
    if (gFacetTable.facets != nullptr && number >= 1 && number <= gFacetTable.count) return gFacetTable.facets[number];
    return number < gFacets.size() ? gFacets[number] : nullptr;
}

void Shade_ResetFacetTable() {
    gFacets.assign(1, nullptr);
    gNumbers.clear();
}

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
