// Hierarchy selection commands: roots, parents, children and chains, widened by the help key.
#include "animator/scene/HierarchySelection.h"

#include <algorithm>

#include "animator/scene/SelectionList.h"
#include "animator/scene/tests/LinkSceneFixture.h"
#include "framework/app/FWPlatform.h"
#include "platform/win32/Win32Test.h"

namespace {

class HierarchySelection : public linktest::LinkScene {
protected:
    void SetUp() override {
        LinkScene::SetUp();
        Win32Test::Reset();
        Sel_ResetState();
        r = Make(kKindGroup);
        k = Make(kKindGroup, r);
        g = Make(kKindGroup, k);
        other = Make(kKindGroup);
    }
    void TearDown() override {
        Sel_ClearAll();
        Win32Test::Reset();
        LinkScene::TearDown();
    }
    void Select(std::initializer_list<NodeHeader*> elements) {
        Sel_ClearAll();
        for (NodeHeader* e : elements) Sel_Add(e, false);
        Posted();
    }
    static std::vector<NodeHeader*> Selected() {
        std::vector<NodeHeader*> out;
        for (SelectionEntry* s = Sel_First(); s; s = Sel_Next(s)) out.push_back(Sel_EntryElement(s));
        return out;
    }
    NodeHeader *r = nullptr, *k = nullptr, *g = nullptr, *other = nullptr;
};

}  // namespace

TEST_F(HierarchySelection, ChainStopsBelowTheFirstBranch) {
    Select({g});
    Hier_CmdSelectChain(nullptr);
    EXPECT_EQ(Selected(), (std::vector<NodeHeader*>{r, k, g}));
    Make(kKindGroup, r);   // R now has two children
    Select({g});
    Hier_CmdSelectChain(nullptr);
    EXPECT_EQ(Selected(), (std::vector<NodeHeader*>{k, g}));
    Select({other});
    Hier_CmdSelectChain(g);   // the given element, whatever is selected
    EXPECT_EQ(Selected(), (std::vector<NodeHeader*>{k, g}));
}

TEST_F(HierarchySelection, ParentsOfRootsLeaveNothingAndStillNotify) {
    Select({r, other});
    Hier_CmdSelectParents();
    EXPECT_TRUE(Selected().empty());
    std::vector<int32_t> codes = Posted();
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(std::vector<int32_t>(codes.end() - 4, codes.end()), (std::vector<int32_t>{1, 21, 24, 14}));
    for (NodeHeader* e : {r, k, g, other}) EXPECT_FALSE(Elem_IsMarked(e));
}

TEST_F(HierarchySelection, HelpKeyWidensToTheWholeLine) {
    struct Case {
        void (*command)();
        std::vector<NodeHeader*> start;
        bool help;
        std::vector<NodeHeader*> expected;
    };
    const std::vector<Case> cases = {
        {Hier_CmdSelectParents, {g}, false, {k}},
        {Hier_CmdSelectParents, {g}, true, {r, k}},
        {Hier_CmdSelectChildren, {r}, false, {k}},
        {Hier_CmdSelectChildren, {r}, true, {k, g}},
        {Hier_CmdSelectRoots, {g}, false, {r}},
        {Hier_CmdSelectRoots, {}, true, {r, other}},   // every root, with nothing selected
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Sel_ClearAll();
        for (NodeHeader* e : cases[i].start) Sel_Add(e, false);
        if (cases[i].help) Win32Test::KeyDown(kFWKeyHelp);
        else Win32Test::KeyUp(kFWKeyHelp);
        cases[i].command();
        EXPECT_EQ(Selected(), cases[i].expected);
    }
}
