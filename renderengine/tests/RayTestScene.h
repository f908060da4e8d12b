// Scenes for the ray tracer's tests: groups of camera-space facets as scene input leaves them for a ray-traced
// frame, rays, leaves with a given box, and the brute-force nearest hit the tree must agree with.
#pragma once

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
#include "renderengine/tests/EngineTestSupport.h"

namespace raytest {

using Point = std::array<double, 3>;

inline RayRecord Ray(const Point& origin, const Point& direction, double limit) {
    RayRecord ray{};
    std::memcpy(ray.origin, origin.data(), sizeof ray.origin);
    std::memcpy(ray.direction, direction.data(), sizeof ray.direction);
    ray.hitDistance = ray.windowLow = ray.windowHigh = limit;
    ray.trace.kindMask = kRayShaderQuery;
    return ray;
}

inline BspLeaf BoxLeaf(const Point& minimum, const Point& maximum) {
    BspLeaf leaf{};
    std::memcpy(leaf.minimum, minimum.data(), sizeof leaf.minimum);
    std::memcpy(leaf.maximum, maximum.data(), sizeof leaf.maximum);
    return leaf;
}

class RaySceneTest : public enginetest::EngineJobTest {
protected:
    uint64_t Budget() const override { return uint64_t(64) << 20; }

    void SetUp() override {
        EngineJobTest::SetUp();
        savedGroupFrame = gGroupFrame;
        savedParallel = gCamera.parallel;
        savedFrame = gFrame;
        savedExtents = gSceneExtents;
        savedRayt = gRayt;
        gGroupFrame.rayTracing = true;
        gCamera.parallel = false;
        gFrame.sampleRect = EngineRect{};
        gFrame.layerMode = false;
        CLCS_ResetFrameClipping();
        Rec_BuildDefaultRecords();
        GRPR_ResetGroups();
        RAYT_ResetFrameState();
    }
    void TearDown() override {
        GRPR_FreeAllGroups();
        gGroupFrame = savedGroupFrame;
        gCamera.parallel = savedParallel;
        gFrame = savedFrame;
        gSceneExtents = savedExtents;
        gRayt = savedRayt;
        EngineJobTest::TearDown();
    }

    // A group seen by every kind of ray, holding the given facets (points, lines, triangles or planar quads);
    // with vertex normals when asked. Its surface has no transparency falloff.
    RenderGroup* Group(const std::vector<std::vector<Point>>& facets, bool vertexNormals = false) {
        RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
        g->renderFlags |= kGroupVisible | kRayShaderQuery | (vertexNormals ? 1u << 26 : 0u);
        g->attributes.value19 = 0.0f;
        GRPR_SettleGroup(g, 0);
        for (const auto& facet : facets) {
            uint32_t first = g->vertexCount;
            for (const Point& p : facet) {
                auto* v = static_cast<double*>(CLCS_AppendVertex(g));
                std::memcpy(v, p.data(), sizeof(double) * 3);
                std::memcpy(v + 3, p.data(), sizeof(double) * 3);
                for (int k = 0; k < 3; ++k) {
                    gSceneExtents.minimum[k] = std::min(gSceneExtents.minimum[k], p[size_t(k)]);
                    gSceneExtents.maximum[k] = std::max(gSceneExtents.maximum[k], p[size_t(k)]);
                }
            }
            FacetRecord f{};
            f.group = g;
            f.flags = uint32_t(facet.size() - 1);
            for (size_t i = 0; i < facet.size(); ++i) f.vertices[i] = CLCS_VertexAt(g, first + uint32_t(i));
            FacetRecord* stored = CLCS_AppendFacet(&f);
            if (facet.size() >= 3) CLCS_FacetPlane(stored);
        }
        return g;
    }

    void Build(uint32_t threshold) {
        gRayt.leafThreshold = threshold;
        RAYT_BuildTree();
    }

    // Random triangles and planar quads of sizes up to about 1.5 in a cube of side 10, in three groups.
    void RandomScene(int count, uint32_t seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> place(0.0, 10.0), size(-1.0, 1.0);
        std::vector<std::vector<Point>> facets[3];
        for (int i = 0; i < count; ++i) {
            Point c{place(random), place(random), place(random)};
            Point u{size(random), size(random), size(random)}, v{size(random), size(random), size(random)};
            auto at = [&](double a, double b) {
                return Point{c[0] + a * u[0] + b * v[0], c[1] + a * u[1] + b * v[1], c[2] + a * u[2] + b * v[2]};
            };
            if (i % 4 == 0) facets[i % 3].push_back({at(0, 0), at(1, 0), at(1, 1), at(0, 1)});
            else facets[i % 3].push_back({at(0, 0), at(1, 0), at(0.3, 0.9)});
        }
        for (auto& list : facets) Group(list);
    }

    static uint64_t LeavesUnder(BspRef ref) {
        if (ref == 0) return 0;
        if (!Bsp_IsSplit(ref)) return 1;
        return LeavesUnder(Bsp_Split(ref)->low) + LeavesUnder(Bsp_Split(ref)->high);
    }
    uint64_t LeafCount() const { return LeavesUnder(gRayt.root); }

    // Rays from random points of the scene in random directions: the tree's nearest hit against every facet.
    void CompareWithBruteForce(int rays, uint32_t seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> place(-1.0, 11.0), turn(-1.0, 1.0);
        BspLeaf everywhere = BoxLeaf({-1e9, -1e9, -1e9}, {1e9, 1e9, 1e9});
        int mismatches = 0, hits = 0;
        for (int r = 0; r < rays; ++r) {
            Point o{place(random), place(random), place(random)};
            Point d{turn(random), turn(random), turn(random)};
            if (r % 10 == 0) d = {0.0, 0.0, r % 20 == 0 ? 1.0 : -1.0};   // along an axis of the splits
            RayRecord ray = Ray(o, d, gRayt.sceneSize);
            bool found = RAYT_FindNearestHit(&ray);
            RayRecord probe = Ray(o, d, gRayt.sceneSize);
            double best = 0.0;
            bool any = false;
            for (RenderGroup* g = gGroupList.head; g != nullptr; g = g->next) {
                for (uint32_t i = 0; i < g->facetCount; ++i) {
                    FacetRecord* f = CLCS_FacetAt(g, i);
                    FacetHit hit;
                    if (RAYT_FacetCorners(f) < 3 || !RAYT_FacetHitGeometry(&probe, &everywhere, f, &hit)) continue;
                    if (!any || hit.distance < best) best = hit.distance;
                    any = true;
                }
            }
            if (found != any || (found && ray.hitDistance != best)) ++mismatches;
            hits += any ? 1 : 0;
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(hits, rays / 10);
    }

    // Leaves plenty of free bytes in holes too small for a facet block, and one hole that holds exactly one.
    void FragmentArena() {
        void* keep = Arena_Allocate(sizeof(FacetListBlock));
        std::vector<void*> blocks;
        for (void* p; (p = Arena_Allocate(1000)) != nullptr;) blocks.push_back(p);
        Arena_Free(keep);
        for (size_t i = 0; i < blocks.size(); i += 2) Arena_Free(blocks[i]);
        ASSERT_GT(Arena_FreeBytes(), uint64_t(1) << 20);
    }

    GroupFrameValues savedGroupFrame{};
    bool savedParallel = false;
    FrameSettings savedFrame{};
    SceneExtents savedExtents{};
    RayFrameState savedRayt{};
};

// Camera-space triangles of a sphere: an octahedron whose faces are split `levels` times, pushed onto the sphere.
inline std::vector<std::vector<Point>> Ball(const Point& centre, double radius, int levels) {
    using Tri = std::array<Point, 3>;
    auto unit = [](Point p) {
        double l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        return Point{p[0] / l, p[1] / l, p[2] / l};
    };
    const Point axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Tri> tris;
    for (int x : {0, 1})
        for (int y : {2, 3})
            for (int z : {4, 5}) tris.push_back({axes[x], axes[y], axes[z]});
    for (int l = 0; l < levels; ++l) {
        std::vector<Tri> finer;
        for (const Tri& t : tris) {
            auto mid = [&](int a, int b) {
                return unit({(t[a][0] + t[b][0]) / 2, (t[a][1] + t[b][1]) / 2, (t[a][2] + t[b][2]) / 2});
            };
            Point ab = mid(0, 1), bc = mid(1, 2), ca = mid(2, 0);
            finer.push_back({t[0], ab, ca});
            finer.push_back({ab, t[1], bc});
            finer.push_back({ca, bc, t[2]});
            finer.push_back({ab, bc, ca});
        }
        tris.swap(finer);
    }
    std::vector<std::vector<Point>> facets;
    for (const Tri& t : tris) {
        std::vector<Point> f;
        for (const Point& p : t)
            f.push_back({centre[0] + radius * p[0], centre[1] + radius * p[1], centre[2] + radius * p[2]});
        facets.push_back(f);
    }
    return facets;
}

}  // namespace raytest
