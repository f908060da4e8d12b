// The facet tree: its best-first build under a memory reserve, and the two front-to-back searches (nearest hit,
// and shadow blocking with transparent facets dimming the light).
#include <cmath>
#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/scene/Clip.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/services/Err.h"
#include "renderengine/raytrace/Rayt.h"
#include "renderengine/frame/Rfrm.h"

namespace {

constexpr uint64_t kBandReserveBase = 262144;

// --- Build helpers ----------------------------------------------------------------------------------------------

int BucketOf(uint32_t count) {
    int b = 0;
    while (b < kQueueBuckets - 1 && (uint64_t(1) << b) < count) ++b;
    return b;
}

void Queue(BspLeaf* leaf) {
    int b = BucketOf(leaf->count);
    leaf->queueLink = gRayt.buckets[b];
    gRayt.buckets[b] = leaf;
    if (b > gRayt.highestBucket) gRayt.highestBucket = b;
}

BspLeaf* Dequeue() {
    int b = gRayt.highestBucket;
    BspLeaf* leaf = gRayt.buckets[b];
    if (leaf == nullptr) return nullptr;
    gRayt.buckets[b] = leaf->queueLink;
    while (gRayt.highestBucket > 0 && gRayt.buckets[gRayt.highestBucket] == nullptr) --gRayt.highestBucket;
    leaf->queueLink = nullptr;
    return leaf;
}

uint64_t BlocksFor(uint32_t count) { return count / kFacetListSlots + 1; }

// Makes sure the block free list holds the worst case of one split (both children as long as the parent), so
// that distributing the facets never allocates. False when the arena cannot give them; what was taken stays
// on the free list for later splits.
bool ReserveSplitBlocks(uint32_t count) {
    uint64_t need = 2 * BlocksFor(count), have = 0;
    for (FacetListBlock* b = gRayt.freeBlocks; b != nullptr && have < need; b = b->next) ++have;
    // The parent's own blocks return to the free list as the walk leaves them.
    uint64_t returned = (count + kFacetListSlots - 1) / kFacetListSlots;
    for (; have + returned < need; ++have) {
        auto* block = static_cast<FacetListBlock*>(Arena_Allocate(sizeof(FacetListBlock)));
        if (block == nullptr) return false;
        block->next = gRayt.freeBlocks;
        gRayt.freeBlocks = block;
    }
    return true;
}

void EmptyLeaf(BspLeaf* leaf, BspSplit* parent, uint16_t depth, uint16_t axis) {
    leaf->parent = parent;
    leaf->count = 0;
    leaf->first = leaf->last = nullptr;
    leaf->queueLink = nullptr;
    leaf->depth = depth;
    leaf->axis = axis;
}

void SplitAlong(int axis, const BspLeaf* source, BspLeaf* low, BspLeaf* high, BspSplit* split) {
    double mid = (source->minimum[axis] + source->maximum[axis]) * 0.5;
    split->position = mid;
    std::memcpy(low->minimum, source->minimum, sizeof low->minimum);
    std::memcpy(low->maximum, source->maximum, sizeof low->maximum);
    std::memcpy(high->minimum, source->minimum, sizeof high->minimum);
    std::memcpy(high->maximum, source->maximum, sizeof high->maximum);
    low->maximum[axis] = mid;
    high->minimum[axis] = mid;
    FacetListBlock* block = source->first;
    for (uint32_t i = 0; i < source->count && !Err_Aborted(); ++i) {
        if (i != 0 && i % kFacetListSlots == 0) {
            FacetListBlock* done = block;
            block = block->next;
            done->next = gRayt.freeBlocks;
            gRayt.freeBlocks = done;
        }
        FacetRecord* facet = block->facets[i % kFacetListSlots];
        int n = RAYT_FacetCorners(facet);
        double lo = RAYT_VertexPosition(facet->vertices[0])[axis], hi = lo;
        for (int k = 1; k < n; ++k) {
            double c = RAYT_VertexPosition(facet->vertices[k])[axis];
            if (c < lo) lo = c;
            if (c > hi) hi = c;
        }
        if (hi < mid) {
            RAYT_AddFacetToLeaf(low, facet);
        } else if (lo > mid) {
            RAYT_AddFacetToLeaf(high, facet);
        } else {
            if (RAYT_FacetOverlapsBox(facet, low)) RAYT_AddFacetToLeaf(low, facet);
            if (RAYT_FacetOverlapsBox(facet, high)) RAYT_AddFacetToLeaf(high, facet);
        }
    }
    if (block != nullptr) {
        block->next = gRayt.freeBlocks;
        gRayt.freeBlocks = block;
    }
}

// A child with facets takes its slot and waits in its bucket; an empty one is kept for a later split.
void PlaceChild(BspRef* slot, BspLeaf* child) {
    if (child->count != 0) {
        *slot = Bsp_Ref(child);
        Queue(child);
    } else {
        child->queueLink = gRayt.freeLeaves;
        gRayt.freeLeaves = child;
        *slot = 0;
    }
}

// Splits the leaf in place (it becomes the high child). False, with the leaf untouched, when the split's
// records cannot be had.
bool SplitLeaf(BspLeaf* leaf) {
    if (!ReserveSplitBlocks(leaf->count)) return false;
    auto* split = static_cast<BspSplit*>(Arena_Allocate(sizeof(BspSplit)));
    if (split == nullptr) return false;
    BspLeaf* second = gRayt.freeLeaves;
    if (second != nullptr) {
        gRayt.freeLeaves = second->queueLink;
    } else {
        second = static_cast<BspLeaf*>(Arena_Allocate(sizeof(BspLeaf)));
        if (second == nullptr) {
            Arena_Free(split);
            return false;
        }
    }
    BspLeaf source = *leaf;
    split->count = source.count;
    split->parent = source.parent;
    split->low = split->high = 0;
    if (source.parent == nullptr) gRayt.root = Bsp_Ref(split);
    else if (source.parent->low == Bsp_Ref(leaf)) source.parent->low = Bsp_Ref(split);
    else source.parent->high = Bsp_Ref(split);
    static const uint16_t kNextAxis[3] = {1, 2, 0};
    uint16_t childAxis = kNextAxis[source.axis];
    uint16_t depth = uint16_t(source.depth + 1);
    EmptyLeaf(leaf, split, depth, childAxis);
    EmptyLeaf(second, split, depth, childAxis);
    switch (source.axis) {
    case 0: RAYT_SplitLeafX(&source, second, leaf, split); break;
    case 1: RAYT_SplitLeafY(&source, second, leaf, split); break;
    default: RAYT_SplitLeafZ(&source, second, leaf, split); break;
    }
    if (!Err_Aborted()) {
        PlaceChild(&split->high, leaf);
        PlaceChild(&split->low, second);
    }
    return true;
}

}  // namespace

void RAYT_SplitLeafX(const BspLeaf* source, BspLeaf* low, BspLeaf* high, BspSplit* split) {
    SplitAlong(0, source, low, high, split);
}
void RAYT_SplitLeafY(const BspLeaf* source, BspLeaf* low, BspLeaf* high, BspSplit* split) {
    SplitAlong(1, source, low, high, split);
}
void RAYT_SplitLeafZ(const BspLeaf* source, BspLeaf* low, BspLeaf* high, BspSplit* split) {
    SplitAlong(2, source, low, high, split);
}

void RAYT_BuildTree() {
    const EngineRect& rect = gFrame.sampleRect;
    uint64_t layers = gFrame.layerMode ? 4 : 1;
    uint64_t reserve = uint64_t(int64_t(rect.width) + 4) * uint64_t(rect.height < 0 ? 0 : rect.height) * 4 * layers +
                       kBandReserveBase;
    uint64_t half = Arena_FreeBytes() / 2;
    if (half < reserve) reserve = half;

    // An empty scene box (no facet) counts as a point at the origin.
    double minimum[3] = {0.0, 0.0, 0.0}, maximum[3] = {0.0, 0.0, 0.0};
    if (gSceneExtents.minimum[0] <= gSceneExtents.maximum[0]) {
        std::memcpy(minimum, gSceneExtents.minimum, sizeof minimum);
        std::memcpy(maximum, gSceneExtents.maximum, sizeof maximum);
    }
    double extent[3], largest = 0.0;
    for (int k = 0; k < 3; ++k) {
        extent[k] = maximum[k] - minimum[k];
        if (extent[k] > largest) largest = extent[k];
    }
    gRayt.sceneSize = 1.001 * std::sqrt(extent[0] * extent[0] + extent[1] * extent[1] + extent[2] * extent[2]);
    double h = 0.501 * largest;
    for (int k = 0; k < 3; ++k) {
        double centre = (minimum[k] + maximum[k]) * 0.5;
        gRayt.rootMinimum[k] = centre - h;
        gRayt.rootMaximum[k] = centre + h;
    }
    gRayt.root = 0;
    std::memset(gRayt.buckets, 0, sizeof gRayt.buckets);
    gRayt.highestBucket = 0;
    gRayt.freeBlocks = nullptr;
    gRayt.freeLeaves = nullptr;

    if (Err_Aborted()) return;
    auto* root = static_cast<BspLeaf*>(Arena_Allocate(sizeof(BspLeaf)));
    if (root == nullptr) {
        Err_ReportOutOfMemory(kRaytCode, kRaytRootMemory, int64_t(sizeof(BspLeaf)), nullptr);
        return;
    }
    EmptyLeaf(root, nullptr, 0, 2);
    std::memcpy(root->minimum, gRayt.rootMinimum, sizeof root->minimum);
    std::memcpy(root->maximum, gRayt.rootMaximum, sizeof root->maximum);
    gRayt.root = Bsp_Ref(root);

    for (RenderGroup* g = gGroupList.head; g != nullptr && !Err_Aborted(); g = g->next) {
        for (uint32_t i = 0; i < g->facetCount && !Err_Aborted(); ++i) {
            FacetRecord* facet = CLCS_FacetAt(g, i);
            if (RAYT_FacetCorners(facet) >= 3) RAYT_AddFacetToLeaf(root, facet);
        }
    }

    BspLeaf* current = root;
    while (current != nullptr && !Err_Aborted()) {
        uint64_t worstSplit =
            2 * (BlocksFor(current->count) * Arena_GrossSize(sizeof(FacetListBlock)) + Arena_GrossSize(sizeof(BspLeaf)));
        if (Arena_FreeBytes() < worstSplit + reserve) break;
        // A split whose records cannot be had leaves the tree as coarse as it is; searches stay correct.
        if (RAYT_ShouldSplitLeaf(current) && !SplitLeaf(current)) break;
        current = Dequeue();
        CMRA_Poll();
    }

    while (gRayt.freeBlocks != nullptr) {
        FacetListBlock* next = gRayt.freeBlocks->next;
        Arena_Free(gRayt.freeBlocks);
        gRayt.freeBlocks = next;
    }
    while (gRayt.freeLeaves != nullptr) {
        BspLeaf* next = gRayt.freeLeaves->queueLink;
        Arena_Free(gRayt.freeLeaves);
        gRayt.freeLeaves = next;
    }
    // Leaves still queued stay leaves of the finished tree.
    std::memset(gRayt.buckets, 0, sizeof gRayt.buckets);
    gRayt.highestBucket = 0;
}

// --- Searches ---------------------------------------------------------------------------------------------------

namespace {

// The traversal stack of one search: a region of the frame's table above the searches in progress, or, when
// the table is missing or full, a stack of the search's own.
class TraversalStack {
public:
    TraversalStack() {
        if (gRayt.traversal != nullptr && gRayt.traversalInUse + kTreeMaxDepth + 1 <= kTraversalEntries) {
            entries_ = gRayt.traversal + gRayt.traversalInUse;
            held_ = kTreeMaxDepth + 1;
            gRayt.traversalInUse += held_;
        } else {
            entries_ = own_;
        }
    }
    ~TraversalStack() { gRayt.traversalInUse -= held_; }
    TraversalStack(const TraversalStack&) = delete;
    TraversalStack& operator=(const TraversalStack&) = delete;

    void Push(double entry, double exit, BspRef child, uint16_t axis) {
        entries_[size_++] = TraversalEntry{entry, exit, child, axis};
    }
    bool Pop(TraversalEntry* entry) {
        if (size_ == 0) return false;
        *entry = entries_[--size_];
        return true;
    }

private:
    TraversalEntry* entries_;
    TraversalEntry own_[kTreeMaxDepth + 1];
    int held_ = 0;
    int size_ = 0;
};

using LeafTest = bool (*)(RayRecord* ray, BspLeaf* leaf, LightRecord* light, float* colour);

// The front-to-back walk shared by both searches; answers true at the first leaf whose test answers true.
bool Walk(RayRecord* ray, LeafTest test, LightRecord* light, float* colour) {
    double limit = ray->hitDistance;
    double near = 0.0, far = limit;
    double reciprocal[3];
    for (int k = 0; k < 3; ++k) reciprocal[k] = 1.0 / ray->direction[k];
    if (gRayt.root == 0) return false;
    if (!RAYT_ClipToBox(ray->origin, ray->direction, gRayt.rootMinimum, gRayt.rootMaximum, &near, &far))
        return false;
    ray->trace.workingStale = 1;
    BspRef node = gRayt.root;
    uint16_t axis = 2;
    TraversalStack stack;
    for (;;) {
        while (node != 0 && Bsp_IsSplit(node)) {
            const BspSplit* split = Bsp_Split(node);
            double o = ray->origin[axis], r = reciprocal[axis];
            uint16_t next = axis == 2 ? 0 : uint16_t(axis + 1);
            double s = split->position;
            if (o == s) {
                node = r > 0.0 ? split->high : split->low;
            } else {
                BspRef nearChild = o < s ? split->low : split->high;
                BspRef farChild = o < s ? split->high : split->low;
                double t = (s - o) * r;
                if (t > far || t < 0.0) {
                    node = nearChild;
                } else if (t < near) {
                    node = farChild;
                } else {
                    if (farChild != 0) stack.Push(t, far, farChild, next);
                    far = t;
                    node = nearChild;
                }
            }
            axis = next;
        }
        if (node != 0) {
            ray->hitDistance = ray->windowLow = ray->windowHigh = limit;
            ray->trace.hitFacet = nullptr;
            if (test(ray, Bsp_Leaf(node), light, colour)) return true;
        }
        TraversalEntry entry;
        if (!stack.Pop(&entry)) return false;
        near = entry.entry, far = entry.exit, axis = entry.axis, node = entry.child;
    }
}

bool NearestLeafTest(RayRecord* ray, BspLeaf* leaf, LightRecord*, float*) {
    if (!RAYT_IntersectLeaf(ray, leaf)) return false;
    RaySampleFields& trace = ray->trace;
    if (trace.workingStale != 0) {
        RAYT_CopyMedia(&trace.working, &trace.current);
        RAYT_ToggleMedium(&trace.working, trace.hitFacet->group);
        trace.workingStale = 0;
    }
    return true;
}

bool ShadowLeafTest(RayRecord* ray, BspLeaf* leaf, LightRecord* light, float* colour) {
    return RAYT_IntersectLeafShadow(light, ray, leaf, colour);
}

bool Visible(const RayRecord* ray, const FacetRecord* facet) {
    return facet != ray->trace.skipFacet && (int32_t(facet->group->renderFlags & 7) & ray->trace.kindMask) != 0;
}

void MoveToFront(BspLeaf* leaf, FacetListBlock* block, uint32_t slot) {
    FacetRecord* held = leaf->first->facets[0];
    leaf->first->facets[0] = block->facets[slot];
    block->facets[slot] = held;
}

}  // namespace

bool RAYT_FindNearestHit(RayRecord* ray) { return Walk(ray, NearestLeafTest, nullptr, nullptr); }

bool RAYT_ShadowBlocked(LightRecord* light, RayRecord* ray, float colour[3]) {
    return Walk(ray, ShadowLeafTest, light, colour);
}

bool RAYT_IntersectLeaf(RayRecord* ray, BspLeaf* leaf) {
    FacetListBlock* hitBlock = nullptr;
    uint32_t hitSlot = 0;
    FacetListBlock* block = leaf->first;
    for (uint32_t i = 0; i < leaf->count; ++i) {
        if (i != 0 && i % kFacetListSlots == 0) block = block->next;
        uint32_t slot = i % kFacetListSlots;
        FacetRecord* facet = block->facets[slot];
        if (!Visible(ray, facet)) continue;
        if (RAYT_IntersectFacet(ray, leaf, facet)) hitBlock = block, hitSlot = slot;
    }
    if (hitBlock == nullptr) return false;
    MoveToFront(leaf, hitBlock, hitSlot);
    return true;
}

bool RAYT_IntersectLeafShadow(LightRecord* light, RayRecord* ray, BspLeaf* leaf, float colour[3]) {
    FacetListBlock* block = leaf->first;
    for (uint32_t i = 0; i < leaf->count; ++i) {
        if (i != 0 && i % kFacetListSlots == 0) block = block->next;
        uint32_t slot = i % kFacetListSlots;
        FacetRecord* facet = block->facets[slot];
        if (!Visible(ray, facet)) continue;
        if (RAYT_IntersectFacetShadow(light, ray, leaf, facet, colour)) {
            MoveToFront(leaf, block, slot);
            return true;
        }
    }
    return false;
}
