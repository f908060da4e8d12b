// Subspaces: plane corners, silhouettes, box classification and the leaves a convex region overlaps.
#include "framework/util/BSPSubspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// The cube [1, 3]^3 as six outward-facing triangles, one per face.
struct Cube {
    float points[8][3] = {{1, 1, 1}, {3, 1, 1}, {3, 3, 1}, {1, 3, 1}, {1, 1, 3}, {3, 1, 3}, {3, 3, 3}, {1, 3, 3}};
    SubspacePolygon polygons[6];
    Cube() {
        const int faces[6][3] = {{0, 3, 2}, {4, 5, 6}, {0, 1, 5}, {3, 7, 6}, {0, 4, 7}, {1, 2, 6}};
        for (int i = 0; i < 6; ++i)
            for (int k = 0; k < 3; ++k) polygons[i].vertex[k] = faces[i][k];
    }
};

TEST(BSPSubspace, ClassifiesBoxesAgainstACube) {
    extent3<float> box;
    box.Extend(0, 0, 0);
    box.Extend(8, 8, 8);
    BSPTriangleTree tree(box, {}, BSPMesh());
    Subspace subspace(tree);
    Cube cube;
    subspace.Setup(8, cube.points, 6, cube.polygons, 0, nullptr);
    EXPECT_EQ(cube.polygons[0].normal[2], -1.0f);   // the bottom face looks down
    EXPECT_EQ(cube.polygons[1].normal[2], 1.0f);
    EXPECT_EQ(subspace.Bounds().min[0], 1.0f);
    struct Case { float min[3]; float max[3]; SubspaceClass expected; } cases[] = {
        {{1.5f, 1.5f, 1.5f}, {2.5f, 2.5f, 2.5f}, SubspaceClass::Inside},
        {{0, 0, 0}, {2, 2, 2}, SubspaceClass::Partly},
        {{0, 0, 0}, {8, 8, 8}, SubspaceClass::Partly},
        {{4, 0, 0}, {8, 8, 8}, SubspaceClass::Outside},
        {{3, 1, 1}, {4, 2, 2}, SubspaceClass::Outside},   // touching a face only
    };
    for (const Case& c : cases) EXPECT_EQ(subspace.Classify(c.min, c.max), c.expected) << c.min[0] << " " << c.max[0];
}

TEST(BSPSubspace, CollectsExactlyTheFilledLeavesThatOverlapTheRegion) {
    std::vector<std::array<float, 3>> positions;
    std::mt19937 random(23);
    std::uniform_real_distribution<float> place(0, 8);
    extent3<float> box;
    for (int i = 0; i < 150; ++i) {
        float x = place(random), y = place(random), z = place(random);
        for (auto p : {std::array<float, 3>{x, y, z}, std::array<float, 3>{x + 0.3f, y, z},
                       std::array<float, 3>{x, y + 0.3f, z + 0.2f}}) {
            positions.push_back(p);
            box.Extend(p[0], p[1], p[2]);
        }
    }
    BSPMesh mesh;
    mesh.positions = reinterpret_cast<const float(*)[3]>(positions.data());
    std::vector<std::unique_ptr<BSPTriangle>> triangles;
    std::vector<BSPItem*> items;
    for (size_t i = 0; i < positions.size(); i += 3) {
        triangles.push_back(std::make_unique<BSPTriangle>());
        BSP_MakeTriangle(*triangles.back(), mesh, int32_t(i), int32_t(i + 1), int32_t(i + 2));
        items.push_back(triangles.back().get());
    }
    BSPTriangleTree tree(box, items, mesh);
    tree.Build(4, 10, nullptr);
    Subspace subspace(tree);
    Cube cube;
    const std::vector<BSPNode*>& leaves = subspace.Setup(8, cube.points, 6, cube.polygons, 0, nullptr);
    size_t expected = 0;
    for (BSPNode* leaf : tree.FilledLeaves()) {
        bool overlaps = true;
        for (int a = 0; a < 3; ++a) overlaps = overlaps && leaf->min[a] < 3 && leaf->max[a] > 1;
        bool found = std::find(leaves.begin(), leaves.end(), leaf) != leaves.end();
        EXPECT_EQ(found, overlaps);
        expected += overlaps;
    }
    EXPECT_EQ(leaves.size(), expected);
    EXPECT_GT(expected, 1u);
}

TEST(BSPSubspace, SilhouettesOfAWedge) {
    // Two planes meeting along the edge from (0, 1, 0) to (0, 1, 4): normals (1, 1, 0) and (-1, 1, 0).
    float points[4][3] = {{0, 1, 0}, {0, 1, 4}, {1, 0, 0}, {-1, 0, 0}};
    SubspacePolygon polygons[2];
    polygons[0].vertex[0] = 2; polygons[0].vertex[1] = 0; polygons[0].vertex[2] = 1;
    polygons[1].vertex[0] = 3; polygons[1].vertex[1] = 1; polygons[1].vertex[2] = 0;
    SubspaceEdge edge;
    edge.polygon[0] = 0;
    edge.polygon[1] = 1;
    edge.vertex[0] = 0;
    edge.vertex[1] = 1;
    extent3<float> box;
    box.Extend(-5, -5, -5);
    box.Extend(5, 5, 5);
    BSPTriangleTree tree(box, {}, BSPMesh());
    Subspace subspace(tree);
    subspace.Setup(4, points, 2, polygons, 1, &edge);
    EXPECT_GT(polygons[0].normal[0], 0);
    EXPECT_LT(polygons[1].normal[0], 0);
    ASSERT_EQ(subspace.Silhouettes(0).size(), 1u);
    EXPECT_TRUE(subspace.Silhouettes(1).empty());
    const SubspaceSilhouette& s = subspace.Silhouettes(0)[0];
    // In the (y, z) plane the edge is y = 1: no slope in u = y.
    EXPECT_TRUE(s.vertical);
    EXPECT_EQ(s.intercept, 1.0f);
    EXPECT_EQ(s.corner, 3);   // normal sum points along +y, not +z
}

}  // namespace
