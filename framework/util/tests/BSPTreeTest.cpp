// The spatial index: widening of thin boxes, splitting, the queries against a brute-force single
// leaf, rays on split planes, and the shadow cache's recycling.
#include "framework/util/BSPTree.h"
#include "framework/util/FWPlatformServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// A soup of triangles with their mesh; every triangle is its own three vertices.
struct Soup {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;
    std::vector<std::unique_ptr<BSPTriangle>> triangles;
    extent3<float> box;

    void Add(std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c) {
        for (auto& p : {a, b, c}) {
            positions.push_back(p);
            box.Extend(p[0], p[1], p[2]);
        }
    }
    // Builds the items once all triangles are added (the arrays no longer move).
    std::vector<BSPItem*> Items() {
        normals.assign(positions.size(), {0, 0, 1});
        triangles.clear();
        std::vector<BSPItem*> items;
        for (size_t i = 0; i < positions.size(); i += 3) {
            auto t = std::make_unique<BSPTriangle>();
            BSP_MakeTriangle(*t, Mesh(), int32_t(i), int32_t(i + 1), int32_t(i + 2));
            items.push_back(t.get());
            triangles.push_back(std::move(t));
        }
        return items;
    }
    BSPMesh Mesh() const {
        BSPMesh mesh;
        mesh.positions = reinterpret_cast<const float(*)[3]>(positions.data());
        mesh.normals = reinterpret_cast<const float(*)[3]>(normals.data());
        return mesh;
    }
    // A small triangle in the plane z = const, around (x, y).
    void AddSmall(float x, float y, float z, float size = 0.4f) {
        Add({x - size, y - size, z}, {x + size, y - size, z}, {x, y + size, z});
    }
};

FWRay Ray(float ox, float oy, float oz, float ex, float ey, float ez) {
    FWRay ray;
    FW_MakeRayFromCoords(ray, ox, oy, oz, ex, ey, ez);
    return ray;
}

TEST(BSPTree, ThinAndEmptyBoxesAreWidened) {
    extent3<float> flat;
    flat.Extend(-1, -1, 0);
    flat.Extend(1, 1, 0);
    Soup none;
    BSPTriangleTree tree(flat, none.Items(), none.Mesh());
    EXPECT_EQ(tree.Bounds().min[2], -10.0f);
    EXPECT_EQ(tree.Bounds().max[2], 10.0f);
    EXPECT_EQ(tree.Bounds().min[0], -1.0f);
    BSPTriangleTree empty(extent3<float>(), {}, none.Mesh());
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(empty.Bounds().min[a], -10.0f);
        EXPECT_EQ(empty.Bounds().max[a], 10.0f);
    }
}

TEST(BSPTree, SplitsIntoHalvesAndStopsAtTheMaximumDepth) {
    Soup soup;
    for (float x : {0.5f, 1.5f, 2.5f, 3.5f, 1.0f}) soup.AddSmall(x, 4, 0);   // five in the lower x half
    for (float x : {4.5f, 5.5f, 7.5f}) soup.AddSmall(x, 4, 0);
    soup.box.Extend(0, 0, -1);
    soup.box.Extend(8, 8, 1);
    BSPTriangleTree tree(soup.box, soup.Items(), soup.Mesh());
    tree.Build(2, 1, nullptr);
    BSPNode* root = tree.Root();
    ASSERT_TRUE(root->IsInner());
    EXPECT_EQ(root->lower->max[0], 4.0f);
    EXPECT_EQ(root->lower->items.size(), 5u);   // depth 1 is the maximum: a leaf however full
    EXPECT_EQ(root->upper->items.size(), 3u);
    EXPECT_EQ(root->lower->axis, 1);
    EXPECT_EQ(tree.FilledLeafCount(), 2);
    EXPECT_EQ(tree.FilledLeaves().size(), 2u);

    // All items on one side leave an empty leaf that queries skip.
    Soup left;
    for (float x : {0.5f, 1.5f, 2.5f}) left.AddSmall(x, 4, 0);
    left.box.Extend(8, 8, 1);
    BSPTriangleTree lopsided(left.box, left.Items(), left.Mesh());
    lopsided.Build(2, 4, nullptr);
    ASSERT_TRUE(lopsided.Root()->IsInner());
    EXPECT_FALSE(lopsided.Root()->upper->IsFilledLeaf());
    const float inUpper[3] = {6, 4, 0};
    EXPECT_EQ(lopsided.FindLeaf(inUpper), nullptr);
    const float outside[3] = {100, 0, 0};
    EXPECT_EQ(lopsided.FindLeaf(outside), nullptr);
    FWRay ray = Ray(6, 4, 5, 6, 4, -5);
    BSPHit hit;
    EXPECT_FALSE(lopsided.FindNearestHit(ray, hit, 0));
}

TEST(BSPTree, BuildReportsProgressAndShowsTheWaitCursor) {
    static std::vector<int16_t> cursors;
    cursors.clear();
    FW_SetCursorFunction([](int16_t kind) { cursors.push_back(kind); });
    struct Recorder : BSPProgress {
        void SetPercent(int32_t p) override { seen.push_back(p); }
        std::vector<int32_t> seen;
    } progress;
    Soup soup;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(0, 10);
    for (int i = 0; i < 300; ++i) soup.AddSmall(place(random), place(random), place(random), 0.2f);
    BSPTriangleTree tree(soup.box, soup.Items(), soup.Mesh());
    tree.Build(4, 12, &progress);
    FW_SetCursorFunction(nullptr);
    EXPECT_EQ(cursors, (std::vector<int16_t>{1, 0}));
    ASSERT_FALSE(progress.seen.empty());
    for (size_t i = 1; i < progress.seen.size(); ++i) EXPECT_GT(progress.seen[i], progress.seen[i - 1]);
    EXPECT_LE(progress.seen.back(), 100);
}

TEST(BSPTree, OcclusionNeedsAHitNearerThanTheDistanceLessAHundredth) {
    Soup soup;
    soup.AddSmall(0, 0, 0, 2);
    soup.box.Extend(-5, -5, -5);
    soup.box.Extend(5, 5, 5);
    BSPTriangleTree tree(soup.box, soup.Items(), soup.Mesh());
    tree.Build(1, 4, nullptr);
    EXPECT_FALSE(tree.IsOccluded(Ray(0, 0, 3, 0, 0, -3), 3.0f, 0));      // the occluder is at 3
    EXPECT_TRUE(tree.IsOccluded(Ray(0, 0, 3, 0, 0, -3), 3.02f, 0));
    EXPECT_FALSE(tree.IsOccluded(Ray(0, 0, 0.09f, 0, 0, -3), 5.0f, 0));  // 0.1 or nearer is ignored
    EXPECT_TRUE(tree.IsOccluded(Ray(0, 0, 0.2f, 0, 0, -3), 5.0f, 0));
    tree.SetExcludedItem(soup.triangles[0].get());
    EXPECT_FALSE(tree.IsOccluded(Ray(0, 0, 3, 0, 0, -3), 5.0f, 0));
}

TEST(BSPTree, InterpolatedNormalsWithTheFlag) {
    Soup soup;
    soup.Add({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    soup.box.Extend(-1, -1, -1);
    soup.box.Extend(3, 3, 1);
    std::vector<BSPItem*> items = soup.Items();
    soup.normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    BSPTriangleTree tree(soup.box, items, soup.Mesh());
    tree.Build(4, 4, nullptr);
    BSPHit hit;
    ASSERT_TRUE(tree.FindNearestHit(Ray(0.5f, 0.5f, 2, 0.5f, 0.5f, -2), hit, 1));
    EXPECT_FLOAT_EQ(hit.distance, 2);
    // Weights 0.5, 0.25, 0.25 of the three vertex normals, normalised.
    float expected = 1 / std::sqrt(0.25f + 0.0625f + 0.0625f);
    EXPECT_NEAR(hit.normal[0], 0.5f * expected, 1e-6);
    EXPECT_NEAR(hit.normal[1], 0.25f * expected, 1e-6);
    EXPECT_FALSE(tree.FindNearestHit(Ray(1.9f, 1.9f, 2, 1.9f, 1.9f, -2), hit, 1));   // outside the triangle
}

TEST(BSPTree, QueriesAgreeWithASingleLeafOnRandomScenes) {
    std::mt19937 random(17);
    std::uniform_real_distribution<float> place(-10, 10), size(0.2f, 3);
    Soup soup;
    for (int i = 0; i < 200; ++i) {
        float x = place(random), y = place(random), z = place(random), s = size(random);
        soup.Add({x, y, z}, {x + s * place(random) / 10, y + s, z + s * place(random) / 10},
                 {x - s, y + s * place(random) / 10, z + s});
    }
    std::vector<BSPItem*> items = soup.Items();
    BSPTriangleTree tree(soup.box, items, soup.Mesh());
    tree.Build(3, 16, nullptr);
    BSPTriangleTree flat(soup.box, items, soup.Mesh());
    flat.Build(100000, 0, nullptr);
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        float o[3] = {place(random) * 1.5f, place(random) * 1.5f, place(random) * 1.5f};
        float e[3] = {place(random), place(random), place(random)};
        FWRay a = Ray(o[0], o[1], o[2], e[0], e[1], e[2]), b = Ray(o[0], o[1], o[2], e[0], e[1], e[2]);
        BSPHit treeHit, flatHit;
        bool t = tree.FindNearestHit(a, treeHit, 0), f = flat.FindNearestHit(b, flatHit, 0);
        ASSERT_EQ(t, f) << i;
        if (t) {
            ++hits;
            EXPECT_EQ(treeHit.item, flatHit.item) << i;
            EXPECT_FLOAT_EQ(treeHit.distance, flatHit.distance) << i;
        }
        float limit = static_cast<float>(FW_RayLength(a));
        FWRay c = Ray(o[0], o[1], o[2], e[0], e[1], e[2]), d = Ray(o[0], o[1], o[2], e[0], e[1], e[2]);
        EXPECT_EQ(tree.IsOccluded(c, limit, 0), flat.IsOccluded(d, limit, 0)) << i;
    }
    EXPECT_GT(hits, 30);
}

TEST(BSPTree, StraddlingTriangleIsFoundFromEitherHalfAndTestedOncePerRay) {
    Soup soup;
    soup.Add({3, 1, 0}, {5, 1, 0}, {4, 3, 0});   // across the split at x = 4
    soup.AddSmall(1, 6, 0);
    soup.AddSmall(7, 6, 0);
    soup.box.Extend(0, 0, -1);
    soup.box.Extend(8, 8, 1);
    BSPTriangleTree tree(soup.box, soup.Items(), soup.Mesh());
    tree.Build(1, 1, nullptr);
    ASSERT_EQ(tree.Root()->lower->items.size(), 2u);
    ASSERT_EQ(tree.Root()->upper->items.size(), 2u);
    for (float x : {3.6f, 4.4f}) {
        FWRay ray = Ray(x, 1.5f, 5, x, 1.5f, -5);
        BSPHit hit;
        ASSERT_TRUE(tree.FindNearestHit(ray, hit, 0)) << x;
        EXPECT_EQ(hit.item, soup.triangles[0].get());
        EXPECT_EQ(soup.triangles[0]->lastRay, ray.number);
    }
    // A ray along the plane through both halves meets the triangle in both leaves: once is enough.
    FWRay along = Ray(0, 2, 1, 8, 2, -1);
    tree.CollectLeavesAlongRay(along);
    EXPECT_EQ(tree.LeavesAlongRay().size(), 2u);
    EXPECT_EQ(tree.LeavesAlongRay()[0], tree.Root()->lower);   // near to far
    tree.CollectLeavesAlongRay(along);
    EXPECT_EQ(tree.LeavesAlongRay().size(), 2u);               // each leaf once
    tree.ClearLeavesAlongRay();
    EXPECT_TRUE(tree.LeavesAlongRay().empty());
}

TEST(BSPTree, RaysStartingOnASplitPlane) {
    Soup soup;
    soup.AddSmall(2, 4, 0);
    soup.AddSmall(6, 4, 0);
    soup.box.Extend(0, 0, -1);
    soup.box.Extend(8, 8, 1);
    BSPTriangleTree tree(soup.box, soup.Items(), soup.Mesh());
    tree.Build(1, 1, nullptr);
    BSPNode* lower = tree.Root()->lower;
    BSPNode* upper = tree.Root()->upper;
    // From the split at x = 4, leaving towards lower x: only the lower child.
    tree.CollectLeavesAlongRay(Ray(4, 4, 0.5f, 0, 4, -0.5f));
    ASSERT_EQ(tree.LeavesAlongRay().size(), 1u);
    EXPECT_EQ(tree.LeavesAlongRay()[0], lower);
    tree.ClearLeavesAlongRay();
    tree.CollectLeavesAlongRay(Ray(4, 4, 0.5f, 8, 4, -0.5f));
    ASSERT_EQ(tree.LeavesAlongRay().size(), 1u);
    EXPECT_EQ(tree.LeavesAlongRay()[0], upper);
    tree.ClearLeavesAlongRay();
    // Running inside the split plane: only the upper child.
    tree.CollectLeavesAlongRay(Ray(4, 0, 0.5f, 4, 8, -0.5f));
    ASSERT_EQ(tree.LeavesAlongRay().size(), 1u);
    EXPECT_EQ(tree.LeavesAlongRay()[0], upper);
    tree.ClearLeavesAlongRay();
    // A point on the split reaches both children; the upper is tried first.
    const float onSplit[3] = {4, 4, 0};
    EXPECT_EQ(tree.FindLeaf(onSplit), upper);
    const float inLower[3] = {1, 1, 0};
    EXPECT_EQ(tree.FindLeaf(inLower), lower);
}

TEST(BSPTree, ShadowCacheMovesHitsToTheFrontAndDropsAfterFourMisses) {
    Soup soup;
    for (int i = 0; i < 12; ++i) soup.AddSmall(float(i), 0, 0);
    soup.box.Extend(-1, -1, -1);
    soup.box.Extend(12, 1, 1);
    BSPTriangleTree tree(soup.box, soup.Items(), soup.Mesh());
    tree.Build(2, 8, nullptr);
    ShadowCache cache;
    tree.SetShadowCache(&cache);
    auto shadowAt = [&](float x) { return tree.IsInShadow(Ray(x, 0, 2, x, 0, -2), 10); };
    auto item = [&](int i) { return static_cast<BSPItem*>(soup.triangles[static_cast<size_t>(i)].get()); };
    EXPECT_TRUE(shadowAt(0));
    ASSERT_EQ(cache.InUse().size(), 1u);
    EXPECT_EQ(cache.InUse()[0]->item, item(0));
    EXPECT_TRUE(shadowAt(1));                       // triangle 0 misses once
    EXPECT_EQ(cache.InUse()[0]->item, item(1));
    EXPECT_TRUE(shadowAt(0));                       // found in the cache: to the front, misses cleared
    EXPECT_EQ(cache.InUse()[0]->item, item(0));
    EXPECT_EQ(cache.InUse()[0]->misses, 0);
    EXPECT_EQ(cache.InUse()[1]->misses, 1);
    // Triangle 1 misses its second, third and fourth test in a row: then it is free again.
    EXPECT_TRUE(shadowAt(5));
    EXPECT_TRUE(shadowAt(6));
    ASSERT_EQ(cache.InUse().size(), 4u);
    EXPECT_TRUE(shadowAt(7));
    for (const ShadowCache::Element* e : cache.InUse()) EXPECT_NE(e->item, item(1));
    EXPECT_EQ(cache.InUse().size(), 4u);
    EXPECT_EQ(cache.Free().size(), 6u);
    EXPECT_FALSE(shadowAt(20));
    cache.Clear();
    EXPECT_EQ(cache.Free().size(), 10u);
    EXPECT_TRUE(cache.InUse().empty());
}

TEST(BSPTree, FullShadowCacheRecyclesTheLeastRecentlySuccessful) {
    // Twelve triangles stacked above the origin, farthest first in one leaf: each shorter shadow ray
    // passes the cached ones at or beyond its length (no miss) and caches the next nearer one.
    Soup soup;
    for (int z = 12; z >= 1; --z) soup.AddSmall(0, 0, float(z));
    BSPTriangleTree tree(soup.box, soup.Items(), soup.Mesh());
    tree.Build(100, 4, nullptr);
    ShadowCache cache;
    tree.SetShadowCache(&cache);
    for (int z = 12; z >= 2; --z) EXPECT_TRUE(tree.IsInShadow(Ray(0, 0, 0, 0, 0, 20), float(z) + 0.5f)) << z;
    ASSERT_EQ(cache.InUse().size(), 10u);
    EXPECT_EQ(cache.InUse()[0]->item, soup.triangles[10].get());   // z = 2, in the recycled element
    for (const ShadowCache::Element* e : cache.InUse()) EXPECT_NE(e->item, soup.triangles[0].get());   // z = 12
    EXPECT_TRUE(cache.Free().empty());
}

TEST(BSPTree, ExtentGrowsFromEmpty) {
    extent3<float> e;
    EXPECT_EQ(e.valid, 0);
    e.Extend(1, 2, 3);
    EXPECT_EQ(e.valid, 1);
    EXPECT_EQ(e.min[1], 2.0f);
    e.Extend(-1, 5, 3);
    EXPECT_EQ(e.min[0], -1.0f);
    EXPECT_EQ(e.max[1], 5.0f);
    e.min[2] = std::nanf("");
    e.Extend(0, 0, 7);
    EXPECT_EQ(e.min[2], 7.0f);   // a side that does not compare takes the point
}

TEST(BSPTree, StoredExtentReadsBackWithTheSameCornersAndFlag) {
    extent3<float> e;
    e.Extend(-1.5f, 2, 3);
    e.Extend(4, 5.25f, -6);
    SerialStream out(nullptr, 0, SerialStream::kWriting);
    e.WriteTo(out);
    ASSERT_EQ(out.GetSize(), 26u);
    const unsigned char* bytes = out.GetMemoryBlock();
    const unsigned char head[] = {0x01, 0xBF, 0xC0, 0x00, 0x00};   // version 1, min x -1.5 big-endian
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 5), std::vector<unsigned char>(head, head + 5));
    EXPECT_EQ(bytes[25], 1);
    std::vector<unsigned char> copy(bytes, bytes + 26);
    copy[0] = 7;   // another version is read the same way
    SerialStream in(copy.data(), 26, SerialStream::kReading);
    extent3<float> back;
    back.ReadFrom(in);
    EXPECT_EQ(back.valid, 1);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(back.min[a], e.min[a]);
        EXPECT_EQ(back.max[a], e.max[a]);
    }
}

}  // namespace
