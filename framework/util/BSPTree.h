// A spatial index for shadow rays: items sorted into an axis-aligned subdivision of the scene's box
// (every split halves a node's box, the axes taking turns x, y, z), with occlusion, nearest-hit,
// leaf and ray-walk queries, and a small cache of recent occluders.
//
// Sections: boxes; nodes and the tree; the triangle tree; the shadow cache.
#pragma once

#include "framework/util/FWRay.h"
#include "framework/util/SerialStream.h"

#include <array>
#include <cstdint>
#include <vector>

// ---- Boxes ----

// Stored form: the class version byte 1, min x, y, z, max x, y, z as 32-bit floats, the valid flag as
// an unsigned byte. The version read back is not checked.
template <class T>
class extent3 {
public:
    virtual void WriteTo(SerialStream& stream) const {
        stream.WriteClassVersion("extent3<T>", 1);
        for (T v : min) stream.WriteFloat32(static_cast<float>(v));
        for (T v : max) stream.WriteFloat32(static_cast<float>(v));
        stream.WriteUInt8(valid);
    }
    virtual void ReadFrom(SerialStream& stream) {
        stream.ReadClassVersion("extent3<T>");
        for (T& v : min) v = static_cast<T>(stream.ReadFloat32());
        for (T& v : max) v = static_cast<T>(stream.ReadFloat32());
        valid = stream.ReadUInt8();
    }

    // An empty box becomes the point; otherwise each side grows to take the point in.
    void Extend(T x, T y, T z) {
        const T p[3] = {x, y, z};
        if (!valid) {
            for (int i = 0; i < 3; ++i) min[i] = max[i] = p[i];
            valid = 1;
            return;
        }
        for (int i = 0; i < 3; ++i) {
            if (!(p[i] >= min[i])) min[i] = p[i];   // also when the two do not compare
            if (p[i] > max[i]) max[i] = p[i];
        }
    }

    T min[3] = {0, 0, 0};
    T max[3] = {0, 0, 0};
    uint8_t valid = 0;   // 0: empty
};

// ---- Nodes and the tree ----

class BSPItem {
public:
    virtual ~BSPItem() = default;
};

struct BSPHit {
    BSPItem* item = nullptr;
    float point[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
    float distance = 0;
};

// Where the tree reports its build progress (a percentage).
class BSPProgress {
public:
    virtual ~BSPProgress() = default;
    virtual void SetPercent(int32_t percent) = 0;
};

class ShadowCache;

class BSPNode {
public:
    virtual ~BSPNode() = default;

    bool IsInner() const { return lower != nullptr; }
    bool IsFilledLeaf() const { return hasItems; }

    std::vector<BSPItem*> items;   // meaningful when hasItems
    bool hasItems = false;
    float min[3] = {0, 0, 0};
    float max[3] = {0, 0, 0};
    BSPNode* lower = nullptr;
    BSPNode* upper = nullptr;
    int16_t depth = 0;
    int16_t axis = 0;              // 0 x, 1 y, 2 z
    float entry = 0;               // distances of the current ray, written by traversals
    float exit = 0;
    bool inFilledList = false;
    bool inRayList = false;
};

class BSPTree {
public:
    // Boxes thinner than 0.01 on an axis are widened to at least -10..10 there (an empty box becomes
    // that cube). The tree owns the items' array; the items themselves stay the caller's.
    BSPTree(const extent3<float>& bounds, std::vector<BSPItem*> items);
    virtual ~BSPTree();
    BSPTree(const BSPTree&) = delete;
    BSPTree& operator=(const BSPTree&) = delete;

    // Splits nodes holding more than maxItems items, down to maxDepth. Progress may be null.
    void Build(int32_t maxItems, int32_t maxDepth, BSPProgress* progress);
    void SetShadowCache(ShadowCache* cache) { shadowCache = cache; }

    // True when an item is hit nearer than maxDistance - 0.01.
    bool IsOccluded(const FWRay& ray, float maxDistance, int32_t flag);
    // True when an item is hit nearer than the distance; the shadow cache is tried first.
    bool IsInShadow(const FWRay& ray, float distance);
    bool FindNearestHit(const FWRay& ray, BSPHit& hit, int32_t flag);
    // Appends the filled leaves along the ray, near to far, each once.
    void CollectLeavesAlongRay(const FWRay& ray);
    void ClearLeavesAlongRay();
    const std::vector<BSPNode*>& LeavesAlongRay() const { return leavesAlongRay; }
    // The filled leaf whose box holds the point, or null (outside the bounds, or an empty leaf).
    BSPNode* FindLeaf(const float point[3]);

    const extent3<float>& Bounds() const { return bounds; }
    BSPNode* Root() const { return root; }
    const std::vector<BSPNode*>& FilledLeaves() const { return filledLeaves; }
    int32_t FilledLeafCount() const { return filledLeafCount; }
    void SetExcludedItem(BSPItem* item) { excludedItem = item; }

protected:
    virtual bool ItemOverlapsBox(BSPItem* item, const float min[3], const float max[3]) = 0;
    // Fills the hit record when the item is hit nearer than the record's distance.
    virtual bool IntersectItem(BSPItem* item, const FWRay& ray, BSPHit& hit, int32_t flag) = 0;

    BSPItem* excludedItem = nullptr;   // never reported by ray tests

private:
    void Split(BSPNode* node);
    bool RootSpan(const FWRay& ray);
    void PushChildren(BSPNode* node, const FWRay& ray, float limit);
    // Walks the leaves along the ray front to back; visit answers true to stop.
    template <class Visit>
    void Traverse(const FWRay& ray, float limit, Visit visit);

    std::vector<BSPNode*> stack;
    int32_t maxItems = 0;
    int32_t maxDepth = 0;
    int32_t nodesCreated = 0;
    int32_t nodesFinished = 0;
    extent3<float> bounds;
    std::vector<BSPNode*> leavesAlongRay;
    int32_t filledLeafCount = 0;
    ShadowCache* shadowCache = nullptr;   // not owned
    BSPNode* root = nullptr;
    std::vector<BSPNode*> filledLeaves;
};

// ---- The triangle tree ----

// A mesh's vertex positions and normals, indexed by the triangles' faces.
struct BSPMesh {
    const float (*positions)[3] = nullptr;
    const float (*normals)[3] = nullptr;   // may be null: no interpolated normals
};

class BSPTriangle : public BSPItem {
public:
    int32_t vertex[3] = {0, 0, 0};   // indices into the mesh
    uint32_t lastRay = 0xFFFFFFFFu;  // no ray carries this number before 2^32 rays
    float normal[3] = {0, 0, 0};     // plane: normal . p + d = 0
    float d = 0;
    int32_t projectionAxis = 2;      // the axis dropped for 2-D tests
};

// Sets the face, its plane and, as projection axis, the axis of the normal's largest component.
// Answers false for a degenerate face (its plane normal is zero).
bool BSP_MakeTriangle(BSPTriangle& triangle, const BSPMesh& mesh, int32_t v0, int32_t v1, int32_t v2);

class BSPTriangleTree final : public BSPTree {
public:
    BSPTriangleTree(const extent3<float>& bounds, std::vector<BSPItem*> items, const BSPMesh& mesh)
        : BSPTree(bounds, std::move(items)), mesh(mesh) {}

protected:
    bool ItemOverlapsBox(BSPItem* item, const float min[3], const float max[3]) override;
    // Hits nearer than 0.1 are ignored. With the flag, the surface normal is interpolated from the
    // vertex normals; without it, the plane's normal is reported.
    bool IntersectItem(BSPItem* item, const FWRay& ray, BSPHit& hit, int32_t flag) override;

private:
    BSPMesh mesh;
};

// ---- The shadow cache ----

class ShadowCache {
public:
    static constexpr int kElements = 10;
    static constexpr int32_t kMaxMisses = 3;   // the fourth consecutive miss drops an element

    struct Element {
        BSPItem* item = nullptr;
        int32_t misses = 0;
    };

    ShadowCache();
    virtual ~ShadowCache() = default;
    void Clear();   // every element becomes free; items are kept until reused

    // From the most recently successful occluder to the least.
    const std::vector<Element*>& InUse() const { return inUse; }
    const std::vector<Element*>& Free() const { return free; }

private:
    friend class BSPTree;
    std::array<Element, kElements> elements;
    std::vector<Element*> inUse;
    std::vector<Element*> free;
};
