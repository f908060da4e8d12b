// Parenting the selection: the world placement is kept, a cycle refuses the change, and one Undo
// restores parents and link records together.
#include "animator/scene/ParentingCommands.h"

#include <cstring>
#include <random>

#include "animator/scene/DependencyOrder.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/Placement.h"
#include "animator/scene/SelectionList.h"
#include "animator/scene/TransformBlocks.h"
#include "animator/scene/tests/LinkSceneFixture.h"
#include "util/M3D.h"

namespace {

class ParentingCommands : public linktest::LinkScene {
protected:
    void SetUp() override {
        LinkScene::SetUp();
        Sel_ResetState();
        OpenUndo();
    }
    void TearDown() override {
        Sel_ClearAll();
        LinkScene::TearDown();
    }
    NodeHeader* Placed(NodeHeader* parent) {
        NodeHeader* e = Make(kKindGroup, parent);
        ElementRecord* f = Elem_AsFull(e);
        double r[4][4];
        M3D_MatIdentity(r);
        M3D_MatRotateEuler(r, 1, u(rng), u(rng), u(rng));
        Link_SetPrerFromMatrix(&f->transformParams, r);
        for (double& v : f->transformParams.poff) v = u(rng);
        return e;
    }
    static void World(NodeHeader* e, double m[4][4]) {
        Hier_UpdateAll();
        Elem_GetTransformMatrix(e, m);
    }
    static void ExpectSame(const double a[4][4], const double b[4][4]) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[r][c], b[r][c], 1e-9);
    }
    std::mt19937 rng{45};
    std::uniform_real_distribution<double> u{-2, 2};
};

}  // namespace

TEST_F(ParentingCommands, ParentingKeepsTheWorldPlacementAndUndoesInOneStep) {
    NodeHeader* root = Placed(nullptr);
    NodeHeader* parent = Placed(root);
    NodeHeader* e = Placed(nullptr);
    double before[4][4], after[4][4];
    World(e, before);
    TransformParams paramsBefore;
    Elem_GetTransformParams(e, &paramsBefore);

    Sel_Add(e, false);
    ParentingOutcome outcome;
    ASSERT_TRUE(Hier_CmdParentSelection(parent, &outcome));
    EXPECT_EQ(outcome.alertItem, 0);
    EXPECT_EQ(Node_GetParent(e), parent);
    World(e, after);
    ExpectSame(after, before);

    Undo_UndoLastStep();
    EXPECT_EQ(Node_GetParent(e), nullptr);
    TransformParams paramsAfter;
    Elem_GetTransformParams(e, &paramsAfter);
    EXPECT_EQ(std::memcmp(&paramsAfter, &paramsBefore, sizeof paramsBefore), 0);
    World(e, after);
    ExpectSame(after, before);
}

TEST_F(ParentingCommands, ParentingToOwnChildIsRefusedAndChangesNothing) {
    NodeHeader* root = Placed(nullptr);
    NodeHeader* child = Placed(root);
    TransformParams before;
    Elem_GetTransformParams(root, &before);
    Sel_Add(root, false);
    ParentingOutcome outcome;
    EXPECT_FALSE(Hier_CmdParentSelection(child, &outcome));
    EXPECT_EQ(outcome.alertItem, 55);
    EXPECT_EQ(outcome.frame, 0);
    EXPECT_EQ(Node_GetParent(root), nullptr);
    EXPECT_EQ(Node_GetParent(child), root);
    TransformParams after;
    Elem_GetTransformParams(root, &after);
    EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
    EXPECT_FALSE(Undo_CanUndo());
    // Nothing selected, or a parent that is not a full element: nothing at all.
    Sel_ClearAll();
    EXPECT_FALSE(Hier_CmdParentSelection(child, &outcome));
    EXPECT_EQ(outcome.alertItem, 0);
}
