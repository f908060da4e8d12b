// The ray tracer's facet tree: media lists, leaf lists and the split rule, the ray-facet tests, and nearest hits
// through the tree checked against a loop over every facet (also when memory keeps the tree coarse).
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Arena.h"
#include "renderengine/scene/Clip.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/raytrace/Rayt.h"
#include "renderengine/control/Rec.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/scene/Surface.h"
#include "renderengine/tests/RayTestScene.h"

namespace {

using raytest::Point;

class RayTreeTest : public raytest::RaySceneTest {};

// --- Media lists ------------------------------------------------------------------------------------------------

TEST_F(RayTreeTest, TogglingAnObjectTwiceLeavesItLastAndTheListOtherwiseUnchanged) {
    RenderGroup* a = Group({});
    RenderGroup* b = Group({});
    a->attributes.value2 = 1.5f;
    b->attributes.value2 = 1.33f;
    MediaStack list{};
    list.entries[0].index = 1.0f;
    EXPECT_FLOAT_EQ(RAYT_TopIndex(&list), 1.0f);   // empty: the outside medium
    EXPECT_FALSE(RAYT_ToggleMedium(&list, a));
    EXPECT_FALSE(RAYT_ToggleMedium(&list, b));
    EXPECT_FLOAT_EQ(RAYT_TopIndex(&list), 1.33f);
    EXPECT_TRUE(RAYT_ToggleMedium(&list, a));      // removed although not on top
    EXPECT_FALSE(RAYT_ToggleMedium(&list, a));
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.entries[1].object, b);
    EXPECT_EQ(list.entries[2].object, a);
    EXPECT_FLOAT_EQ(list.entries[2].index, 1.5f);
}

TEST_F(RayTreeTest, AFullMediaListDropsTheFirstEnteredObject) {
    std::vector<RenderGroup> objects(101);
    for (size_t i = 0; i < objects.size(); ++i) objects[i].attributes.value2 = float(i);
    MediaStack list{};
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(RAYT_ToggleMedium(&list, &objects[size_t(i)]));
    ASSERT_EQ(list.count, kMediaMaxObjects);
    EXPECT_EQ(list.entries[1].object, &objects[1]);
    EXPECT_EQ(list.entries[99].object, &objects[99]);
    // Not held: appended (and the oldest dropped again), never removed.
    EXPECT_FALSE(RAYT_ToggleMedium(&list, &objects[0]));
    EXPECT_EQ(list.entries[99].object, &objects[0]);
    EXPECT_EQ(list.entries[1].object, &objects[2]);
}

// --- Leaves -----------------------------------------------------------------------------------------------------

TEST_F(RayTreeTest, The513thFacetOfALeafStartsASecondBlock) {
    BspLeaf leaf{};
    std::vector<FacetRecord> facets(513);
    for (auto& f : facets) RAYT_AddFacetToLeaf(&leaf, &f);
    ASSERT_EQ(leaf.count, 513u);
    ASSERT_NE(leaf.first, leaf.last);
    EXPECT_EQ(leaf.first->tag, kFacetListTag);
    EXPECT_EQ(leaf.first->next, leaf.last);
    EXPECT_EQ(leaf.last->facets[0], &facets[512]);
    EXPECT_EQ(RAYT_LeafFacet(&leaf, 511), &facets[511]);
    EXPECT_EQ(RAYT_LeafFacet(&leaf, 512), &facets[512]);
}

TEST_F(RayTreeTest, TheSplitRuleFollowsCountDepthAndWhatTheLastSplitsSeparated) {
    gRayt.leafThreshold = 10;
    // A chain of splits from the root down to the leaf's parent; every split's children hold `count` facets.
    auto chain = [](int depth, uint32_t count, std::vector<BspSplit>& splits, std::vector<BspLeaf>& siblings) {
        splits.assign(size_t(depth), BspSplit{});
        siblings.assign(size_t(depth), BspLeaf{});
        for (int d = 0; d < depth; ++d) {
            splits[size_t(d)].parent = d == 0 ? nullptr : &splits[size_t(d - 1)];
            splits[size_t(d)].count = count;   // every facet went to both children
            siblings[size_t(d)].count = count;
            splits[size_t(d)].low = Bsp_Ref(&siblings[size_t(d)]);
            if (d + 1 < depth) splits[size_t(d)].high = Bsp_Ref(&splits[size_t(d + 1)]);
        }
    };
    struct Case {
        int depth;
        uint32_t count;
        uint32_t siblingCount;   // the leaf's sibling under the same parent
        bool split;
    };
    const Case cases[] = {
        {3, 10, 10, false},   // not more than the threshold
        {3, 11, 11, true},
        {47, 11, 11, false},  // deep, and seven splits separated nothing
        {47, 11, 12, true},   // the last split separated something
        {48, 500, 3, false},  // never below depth 48
        {7, 200, 200, false},
        {6, 200, 200, true},  // shallow leaves always split
    };
    for (const Case& c : cases) {
        std::vector<BspSplit> splits;
        std::vector<BspLeaf> siblings;
        chain(c.depth, c.count, splits, siblings);
        BspLeaf leaf{};
        leaf.depth = uint16_t(c.depth);
        leaf.count = c.count;
        leaf.parent = &splits.back();
        siblings.back().count = c.siblingCount;
        splits.back().high = Bsp_Ref(&leaf);
        EXPECT_EQ(RAYT_ShouldSplitLeaf(&leaf), c.split) << "depth " << c.depth << " count " << c.count;
    }
    // An ancestor seven levels up whose children differ keeps the splitting going.
    std::vector<BspSplit> splits;
    std::vector<BspLeaf> siblings;
    chain(20, 50, splits, siblings);
    BspLeaf leaf{};
    leaf.depth = 20, leaf.count = 50, leaf.parent = &splits.back();
    splits.back().high = Bsp_Ref(&leaf);
    siblings[20 - 7].count = 49;
    EXPECT_TRUE(RAYT_ShouldSplitLeaf(&leaf));
}

TEST_F(RayTreeTest, TheDiskProbesAreTheCentreTheRimAndFourHalfRadiusPoints) {
    RAYT_InitDiskSamples();
    EXPECT_EQ(gRayt.disk[0][0], 0.0f);
    EXPECT_EQ(gRayt.disk[1][0], 0.0f);
    EXPECT_EQ(gRayt.disk[1][1], 1.0f);
    EXPECT_NEAR(gRayt.disk[3][0], 1.0f, 1e-6);   // 90 degrees: sine first
    EXPECT_NEAR(gRayt.disk[3][1], 0.0f, 1e-6);
    EXPECT_NEAR(gRayt.disk[8][0], -std::sqrt(0.5f), 1e-6);
    const float half[4][2] = {{0.0f, 0.5f}, {0.5f, 0.0f}, {0.0f, -0.5f}, {-0.5f, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gRayt.disk[9 + i][0], half[i][0]);
        EXPECT_EQ(gRayt.disk[9 + i][1], half[i][1]);
    }
}

// --- Geometric tests --------------------------------------------------------------------------------------------

TEST_F(RayTreeTest, PointsOnEdgesAndJustOutsideCountAsInsideAndQuadsAnswerTheirSecondTriangle) {
    RenderGroup* g = Group({{{0, 0, 5}, {4, 0, 5}, {4, 4, 5}, {0, 4, 5}}});
    const FacetRecord* quad = CLCS_FacetAt(g, 0);
    struct Case {
        double x, y;
        bool inside;
        int32_t which;
        double a, b;
    };
    const Case cases[] = {
        {3, 1, true, 2, 0.5, 0.25},      // inside corners 0-1-2
        {1, 3, true, 3, 0.25, 0.5},      // inside 0-2-3: weights of corners 2 and 3
        {4, 0, true, 2, 1.0, 0.0},       // a corner
        {2, 0, true, 2, 0.5, 0.0},       // an edge
        {2, -4e-7 * 4, false, 0, 0, 0},  // a little more than the slack outside
        {2, -2e-7 * 4, true, 2, 0.5000002, -2e-7},
        {5, 1, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t which = 0;
        double a = -1, b = -1;
        bool inside = RAYT_PointInFacet(quad, &which, &a, &b, c.x, c.y, 5.0);
        EXPECT_EQ(inside, c.inside) << c.x << "," << c.y;
        if (!c.inside || !inside) continue;
        EXPECT_EQ(which, c.which);
        EXPECT_NEAR(a, c.a, 1e-9);
        EXPECT_NEAR(b, c.b, 1e-9);
    }
}

TEST_F(RayTreeTest, ClippingToABoxNarrowsTheIntervalOrLeavesItAlone) {
    const double minimum[3] = {0, 0, 0}, maximum[3] = {1, 1, 1};
    double near = 0.0, far = 100.0;
    const double o1[3] = {-1, 0.5, 0.5}, d1[3] = {1, 0, 0};
    EXPECT_TRUE(RAYT_ClipToBox(o1, d1, minimum, maximum, &near, &far));
    EXPECT_DOUBLE_EQ(near, 1.0);
    EXPECT_DOUBLE_EQ(far, 2.0);
    near = 0.0, far = 100.0;
    const double o2[3] = {-1, 1.5, 0.5}, d2[3] = {1, 0, 0};   // parallel and beside the box
    EXPECT_FALSE(RAYT_ClipToBox(o2, d2, minimum, maximum, &near, &far));
    EXPECT_EQ(near, 0.0);
    EXPECT_EQ(far, 100.0);
    near = 0.0, far = 1.5;                                    // ends before the box
    const double o3[3] = {-2, 0.5, 0.5};
    EXPECT_FALSE(RAYT_ClipToBox(o3, d1, minimum, maximum, &near, &far));
    EXPECT_EQ(far, 1.5);
}

TEST_F(RayTreeTest, FacetHitsRespectParallelRaysTheDistanceWindowSidesAndTheLeafBox) {
    RenderGroup* g = Group({{{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}}});
    FacetRecord* f = CLCS_FacetAt(g, 0);
    BspLeaf everywhere = raytest::BoxLeaf({-10, -10, -10}, {10, 10, 10});
    struct Case {
        Point origin, direction;
        double limit;
        uint32_t facing;         // 0 both, 1 front only, 2 back only
        bool reversed;           // the facet's normal flag 0x1000
        bool hit;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, 100, 0, false, true, "straight on"},
        {{0, 0, 5}, {1, 0, 0}, 100, 0, false, false, "in the plane: parallel"},
        {{0, 0, 4}, {0, 0, 1e6}, 100, 0, false, false, "at the start distance"},
        {{0, 0, 4}, {0, 0, 0.9e6}, 100, 0, false, true, "just beyond the start distance"},
        {{0, 0, 0}, {0, 0, 1}, 5, 0, false, false, "exactly at the limit"},
        {{0, 0, 0}, {0, 0, 1}, 100, 1, false, true, "front side from the viewer"},
        {{0, 0, 10}, {0, 0, -1}, 100, 1, false, false, "front-only seen from behind"},
        {{0, 0, 10}, {0, 0, -1}, 100, 2, false, true, "back-only seen from behind"},
        {{0, 0, 0}, {0, 0, 1}, 100, 2, false, false, "back-only seen from the front"},
        {{0, 0, 0}, {0, 0, 1}, 100, 1, true, false, "reversed normal swaps the sides"},
        {{0, 0, 10}, {0, 0, -1}, 100, 1, true, true, "reversed normal, from behind"},
    };
    for (const Case& c : cases) {
        g->facing = c.facing;
        f->flags = c.reversed ? (f->flags | kFacetNegated) : (f->flags & ~kFacetNegated);
        RayRecord ray = raytest::Ray(c.origin, c.direction, c.limit);
        EXPECT_EQ(RAYT_IntersectFacet(&ray, &everywhere, f), c.hit) << c.what;
    }
    g->facing = 0;
    f->flags &= ~kFacetNegated;
    // The hit point must lie in the leaf's box; a point on the box's face counts.
    RayRecord ray = raytest::Ray({0, 0, 0}, {0, 0, 1}, 100);
    BspLeaf nearHalf = raytest::BoxLeaf({-10, -10, -10}, {10, 10, 4});
    EXPECT_FALSE(RAYT_IntersectFacet(&ray, &nearHalf, f));
    BspLeaf touching = raytest::BoxLeaf({-10, -10, 5}, {10, 10, 10});
    ASSERT_TRUE(RAYT_IntersectFacet(&ray, &touching, f));
    EXPECT_DOUBLE_EQ(ray.hitDistance, 5.0);
    EXPECT_DOUBLE_EQ(ray.windowLow, 5.0 - 5e-6);
    EXPECT_DOUBLE_EQ(ray.windowHigh, 5.0 + 5e-6);
    EXPECT_EQ(ray.trace.hitFacet, f);
    EXPECT_EQ(ray.trace.hitTriangle, 2);
    EXPECT_NEAR(ray.weightB, 0.5, 1e-12);
    EXPECT_NEAR(ray.weightA, 0.25, 1e-12);
}

TEST_F(RayTreeTest, CoincidentSurfacesTakeTheOneThroughWhichTheRayLeavesAnObjectItIsIn) {
    RenderGroup* a = Group({{{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}}});
    RenderGroup* b = Group({{{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}}});
    BspLeaf everywhere = raytest::BoxLeaf({-10, -10, -10}, {10, 10, 10});
    // From outside both: the first facet tested stays.
    RayRecord ray = raytest::Ray({0, 0, 0}, {0, 0, 1}, 100);
    ray.trace.workingStale = 1;
    ASSERT_TRUE(RAYT_IntersectFacet(&ray, &everywhere, CLCS_FacetAt(a, 0)));
    EXPECT_FALSE(RAYT_IntersectFacet(&ray, &everywhere, CLCS_FacetAt(b, 0)));
    EXPECT_EQ(ray.trace.hitFacet->group, a);
    // Inside B, crossing A's surface at the same place: B's facet is taken.
    ray = raytest::Ray({0, 0, 0}, {0, 0, 1}, 100);
    RAYT_ToggleMedium(&ray.trace.current, b);
    ray.trace.workingStale = 1;
    ASSERT_TRUE(RAYT_IntersectFacet(&ray, &everywhere, CLCS_FacetAt(a, 0)));
    EXPECT_TRUE(RAYT_IntersectFacet(&ray, &everywhere, CLCS_FacetAt(b, 0)));
    EXPECT_EQ(ray.trace.hitFacet->group, b);
}

TEST_F(RayTreeTest, ARayLeavingASmoothSurfaceSkipsFacetsSharingACorner) {
    RenderGroup* g = Group({{{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}}, {{-1, -1, 5}, {1, -1, 5}, {0, -3, 4}}});
    BspLeaf everywhere = raytest::BoxLeaf({-10, -10, -10}, {10, 10, 10});
    // The second facet shares no vertex record with the first but two corners with equal places and normals.
    g->renderFlags |= kGroupNormalSlot;
    FacetRecord* from = CLCS_FacetAt(g, 1);
    FacetRecord* to = CLCS_FacetAt(g, 0);
    RayRecord ray = raytest::Ray({0, -1.5, 4.5}, {0, 1.5, 0.5}, 100);
    ray.trace.originFacet = from;
    ray.trace.skipAdjacent = 1;
    EXPECT_FALSE(RAYT_IntersectFacet(&ray, &everywhere, to));
    ray.trace.skipAdjacent = 0;
    EXPECT_TRUE(RAYT_IntersectFacet(&ray, &everywhere, to));
}

TEST_F(RayTreeTest, FacetsOverlapBoxesTheyTouchAndMissBoxesTheyPassBy) {
    BspLeaf box = raytest::BoxLeaf({0, 0, 0}, {1, 1, 1});
    struct Case {
        std::vector<Point> corners;
        bool overlaps;
        const char* what;
    };
    const std::vector<Case> cases = {
        {{{0.2, 0.2, 0.5}, {5, 0.2, 0.5}, {0.2, 5, 0.5}}, true, "a corner inside"},
        {{{-1, -1, 1}, {3, -1, 1}, {-1, 3, 1}}, true, "lying in the box's top face"},
        {{{-1, 0.5, 0.5}, {3, 0.5, 0.5}, {1, 0.5, 3}}, true, "an edge crossing"},
        {{{-5, -5, 0.5}, {5, -5, 0.5}, {0, 5, 0.5}}, true, "cutting through the middle, corners outside"},
        {{{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, false, "all above on z"},
        {{{0, 0, -2}, {1, 0, -2}, {0, 1, -2}}, false, "all below on z"},
        {{{2, -1, 0.5}, {4, -1, 0.5}, {3, 3, 0.5}}, false, "beside the box"},
        {{{-1, 3.5, 0}, {3.5, -1, 0}, {3.5, -1, 3}, {-1, 3.5, 3}}, false, "a quad passing the box's edge diagonally"},
    };
    for (const Case& c : cases) {
        RenderGroup* g = Group({c.corners});
        EXPECT_EQ(RAYT_FacetOverlapsBox(CLCS_FacetAt(g, 0), &box), c.overlaps) << c.what;
    }
}

// --- The tree ---------------------------------------------------------------------------------------------------

TEST_F(RayTreeTest, ASceneWithoutTrianglesBuildsOneEmptyLeafAndFindsNothing) {
    Group({{{0, 0, 1}, {1, 1, 1}}});   // a line is never traced
    Build(10);
    ASSERT_NE(gRayt.root, 0u);
    ASSERT_FALSE(Bsp_IsSplit(gRayt.root));
    EXPECT_EQ(Bsp_Leaf(gRayt.root)->count, 0u);
    RayRecord ray = raytest::Ray({0, 0, 0}, {0, 0, 1}, 100);
    EXPECT_FALSE(RAYT_FindNearestHit(&ray));
    EXPECT_FALSE(Err_Aborted());
}

TEST_F(RayTreeTest, TheRootSplitsAlongZAndItsChildrenAlongX) {
    std::vector<std::vector<Point>> facets;
    for (int i = 0; i < 12; ++i) {
        double z = i < 6 ? 1.0 : 9.0, x = (i % 6) < 3 ? 1.0 : 8.0;
        facets.push_back({{x, 0, z}, {x + 0.5, 0, z}, {x, 0.5, z}});
    }
    facets.push_back({{0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0}});
    facets.push_back({{10, 10, 10}, {9.9, 10, 10}, {10, 9.9, 10}});
    Group(facets);
    Build(3);
    ASSERT_TRUE(Bsp_IsSplit(gRayt.root));
    const BspSplit* root = Bsp_Split(gRayt.root);
    EXPECT_DOUBLE_EQ(root->position, 5.0);
    EXPECT_EQ(root->count, 14u);
    ASSERT_TRUE(Bsp_IsSplit(root->low));
    EXPECT_DOUBLE_EQ(Bsp_Split(root->low)->position, 5.0);   // along x
    EXPECT_EQ(Bsp_Split(root->low)->count, 7u);
    EXPECT_DOUBLE_EQ(gRayt.rootMinimum[0], 5.0 - 0.501 * 10.0);
    EXPECT_DOUBLE_EQ(gRayt.sceneSize, 1.001 * std::sqrt(300.0));
}

TEST_F(RayTreeTest, AFacetOnTheSplitPlaneGoesThroughTheOverlapTestsToBothSides) {
    std::vector<std::vector<Point>> facets(6, {{0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0}});
    facets.resize(12, {{0, 0, 10}, {0.1, 0, 10}, {0, 0.1, 10}});
    facets.push_back({{2, 2, 5}, {3, 2, 5}, {2, 3, 5}});   // exactly on z = 5
    RenderGroup* g = Group(facets);
    Build(10);   // only the root holds more than 10
    ASSERT_EQ(LeafCount(), 2u);
    ASSERT_TRUE(Bsp_IsSplit(gRayt.root));
    const BspSplit* root = Bsp_Split(gRayt.root);
    ASSERT_DOUBLE_EQ(root->position, 5.0);
    auto holds = [&](BspRef ref) {
        const BspLeaf* leaf = Bsp_Leaf(ref);
        for (uint32_t i = 0; i < leaf->count; ++i)
            if (RAYT_LeafFacet(leaf, i) == CLCS_FacetAt(g, 12)) return true;
        return false;
    };
    EXPECT_TRUE(holds(root->low));
    EXPECT_TRUE(holds(root->high));
}

TEST_F(RayTreeTest, NearestHitsThroughTheTreeAgreeWithALoopOverEveryFacet) {
    RandomScene(3000, 11);
    Build(10);
    EXPECT_GT(LeafCount(), 100u);
    CompareWithBruteForce(4000, 5);
}

TEST_F(RayTreeTest, ATightArenaGivesACoarserTreeWithTheSameHits) {
    RandomScene(3000, 11);
    Build(10);
    uint64_t roomy = LeafCount();
    Arena_Shutdown();
    Arena_Init(uint64_t(3) << 20);
    GRPR_ResetGroups();   // the groups went with the old arena
    CLCS_ResetFrameClipping();
    RandomScene(3000, 11);
    Build(10);
    uint64_t tight = LeafCount();
    EXPECT_FALSE(Err_Aborted());
    EXPECT_LT(tight, roomy / 2);
    EXPECT_GT(tight, 1u);
    CompareWithBruteForce(4000, 6);
}

TEST_F(RayTreeTest, ASplitWhoseRecordsCannotBeHadKeepsTheTreeAsItIsWithoutFailingTheJob) {
    RandomScene(400, 3);
    // Fragment the arena: plenty of free bytes, but no hole large enough for another facet block once the root
    // has its one.
    FragmentArena();
    Build(10);
    EXPECT_FALSE(Err_Aborted());
    EXPECT_EQ(LeafCount(), 1u);
    CompareWithBruteForce(500, 7);
}

TEST_F(RayTreeTest, SearchesMoveTheFacetHitLastToTheFrontOfItsLeaf) {
    std::vector<std::vector<Point>> facets;
    for (int i = 0; i < 5; ++i) facets.push_back({{double(i), 0, 5}, {i + 0.5, 0, 5}, {double(i), 0.5, 5}});
    RenderGroup* g = Group(facets);
    Build(10);
    ASSERT_FALSE(Bsp_IsSplit(gRayt.root));
    RayRecord ray = raytest::Ray({3.1, 0.1, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(RAYT_FindNearestHit(&ray));
    EXPECT_EQ(ray.trace.hitFacet, CLCS_FacetAt(g, 3));
    EXPECT_EQ(Bsp_Leaf(gRayt.root)->first->facets[0], CLCS_FacetAt(g, 3));
    EXPECT_EQ(Bsp_Leaf(gRayt.root)->first->facets[3], CLCS_FacetAt(g, 0));
    // The skip facet and objects the ray kind does not see are passed through.
    ray = raytest::Ray({3.1, 0.1, 0}, {0, 0, 1}, 100);
    ray.trace.skipFacet = CLCS_FacetAt(g, 3);
    EXPECT_FALSE(RAYT_FindNearestHit(&ray));
    ray = raytest::Ray({3.1, 0.1, 0}, {0, 0, 1}, 100);
    g->renderFlags &= ~uint32_t(kRayReflected);
    ray.trace.kindMask = kRayReflected;
    EXPECT_FALSE(RAYT_FindNearestHit(&ray));
}

TEST_F(RayTreeTest, AHitLeavesTheMediaBehindTheSurfaceInTheWorkingList) {
    RenderGroup* g = Group({{{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}}});
    g->attributes.value2 = 1.5f;
    Build(10);
    RayRecord ray = raytest::Ray({0, 0, 0}, {0, 0, 1}, 100);
    ray.trace.current.entries[0].index = 1.0f;
    ASSERT_TRUE(RAYT_FindNearestHit(&ray));
    ASSERT_EQ(ray.trace.working.count, 1u);
    EXPECT_EQ(ray.trace.working.entries[1].object, g);
    EXPECT_FLOAT_EQ(RAYT_TopIndex(&ray.trace.working), 1.5f);
    EXPECT_EQ(ray.trace.current.count, 0u);
}

}  // namespace
