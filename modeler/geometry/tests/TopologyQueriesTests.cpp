// Topology and body tests on hand-made bodies: manifold shells, free edges, volumes and periodic faces.
#include "modeler/geometry/TopologyQueries.h"
#include "platform/kernel/Journal.h"
#include "platform/kernel/tests/TestBodies.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kernel_test;

namespace {

class TopologyQueries : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

const std::vector<std::vector<int>> kLoops = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                              {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};

// Two unit blocks in one shell, touching along the edge x = y = 1: that edge has four coedges.
BODY* BlocksSharingAnEdge() {
    std::vector<position> corners;
    for (int i = 0; i < 8; ++i) corners.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    auto second = [&](int i) {
        const int bx = i & 1, by = (i >> 1) & 1, bz = (i >> 2) & 1;
        if (!bx && !by) return 3 + 4 * bz;
        const position p(1 + bx, 1 + by, bz);
        for (size_t k = 8; k < corners.size(); ++k)
            if ((corners[k] - p).len() < 1e-12) return static_cast<int>(k);
        corners.push_back(p);
        return static_cast<int>(corners.size() - 1);
    };
    std::vector<std::vector<int>> loops = kLoops;
    for (const auto& l : kLoops) {
        std::vector<int> m;
        for (int i : l) m.push_back(second(i));
        loops.push_back(m);
    }
    return MakeBodyFromFaces(corners, loops);
}

BODY* InsideOutBlock() {
    auto loops = kLoops;
    for (auto& l : loops) std::reverse(l.begin(), l.end());
    std::vector<position> corners;
    for (int i = 0; i < 8; ++i) corners.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    return MakeBodyFromFaces(corners, loops);
}

}  // namespace

TEST_F(TopologyQueries, ManifoldsAndFreeEdges) {
    BODY* block = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    EXPECT_TRUE(AcisUtil_IsTwoManifold(block));
    EXPECT_FALSE(AcisUtil_HasFreeEdge(block));
    EXPECT_FALSE(AcisUtil_HasFaceWithFreeEdge(block));

    BODY* sheet = MakeSquareSheet(1);
    EXPECT_FALSE(AcisUtil_IsTwoManifold(sheet));
    EXPECT_TRUE(AcisUtil_HasFreeEdge(sheet));
    EXPECT_TRUE(AcisUtil_HasFaceWithFreeEdge(sheet));

    BODY* pair = BlocksSharingAnEdge();
    EXPECT_EQ(Count(pair, api_get_edges), 23);
    EXPECT_FALSE(AcisUtil_IsTwoManifold(pair));
    EXPECT_FALSE(AcisUtil_HasFreeEdge(pair));

    EXPECT_TRUE(AcisUtil_IsTwoManifold(nullptr));  // no edges
}

TEST_F(TopologyQueries, PositiveVolumeLeavesTheModelAndItsHistory) {
    BODY* block = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    DELTA_STATE* made = nullptr;
    ASSERT_TRUE(api_note_state(made).ok());
    BODY* inside_out = InsideOutBlock();
    const std::string before = debug_dump(inside_out, false);
    EXPECT_TRUE(AcisUtil_HasPositiveVolume(block));
    EXPECT_FALSE(AcisUtil_HasPositiveVolume(inside_out));
    EXPECT_EQ(debug_dump(inside_out, false), before);
    EXPECT_FALSE(AcisUtil_HasPositiveVolume(MakeSquareSheet(1)));
    // The states before the tests are still there to go back to.
    EXPECT_TRUE(api_change_state(made).ok());
    EXPECT_TRUE(inside_out->is_deleted());
}

TEST_F(TopologyQueries, PeriodicFaces) {
    EXPECT_TRUE(AcisUtil_HasPeriodicFace(MakeFrustum(1, 1, 2)));
    FACE* f = new FACE(nullptr, nullptr, new SPHERE(position(0, 0, 0), 1), FORWARD);
    EXPECT_TRUE(AcisUtil_HasPeriodicFace(new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr))));
    EXPECT_FALSE(AcisUtil_HasPeriodicFace(MakeBlock(position(0, 0, 0), position(1, 1, 1))));
    EXPECT_FALSE(AcisUtil_HasPeriodicFace(MakeLineAndArcWire()));
    EXPECT_FALSE(AcisUtil_HasPeriodicFace(nullptr));
}
