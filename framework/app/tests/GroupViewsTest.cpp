// Group, root and branching views: branch panels shown one at a time, their stored form in both
// layout formats, the printed source of root and branches, and the view tests dialogs use.
#include "framework/app/FWGroupViews.h"
#include "framework/app/ObjectFactory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

class BareWindow : public FWViewWindow {
public:
    int32_t NextViewNumber() override { return counter++; }
    bool IsReadingLayout() const override { return false; }
    FWEventHandler* GetEventHandlerPart() override { return &handler; }
    FWView* GetRootView() override { return nullptr; }
    bool IsWindowShown() const override { return true; }
    FWRect GetClientRect() const override { return FWRect(0, 0, 300, 200); }
    void InvalidateRect(const FWRect&) override {}
    FWView* GetKeyView() const override { return nullptr; }
    void SetKeyView(FWView*) override {}
    FWList<FWView>& GetKeyViewList() override { return keys; }
    int32_t counter = 1000;
    FWEventHandler handler;
    FWList<FWView> keys;
};

// Counts its destructions so that deleted panels and their contents can be told.
struct CountedView : FWView {
    explicit CountedView(int* deaths) : deaths(deaths) {}
    ~CountedView() override { ++*deaths; }
    int* deaths;
};

struct Branching {
    Branching() {
        root.SetWindow(&window);
        control.SetWindow(&window);
        root.AddLastChild(&control);
        control.SetBounds(FWRect(10, 10, 110, 90));
    }
    ~Branching() {
        FWView::DeleteChildren(&control);
        control.Unlink();
    }
    BareWindow window;
    ParentWindow root;
    FWBranchingControl control;
};

TEST(FWBranchingControl, FreshControlHasNoBranches) {
    Branching b;
    EXPECT_EQ(b.control.GetBranchCount(), 0);
    EXPECT_EQ(b.control.GetCurrentIndex(), -1);
    EXPECT_EQ(b.control.GetCurrentBranch(), nullptr);
    b.control.SelectBranch(0);
    EXPECT_EQ(b.control.GetCurrentIndex(), -1);
    EXPECT_TRUE(b.control.IsGroupControl());
    EXPECT_TRUE(b.control.IsBranchingControl());
}

TEST(FWBranchingControl, BranchesShowOneAtATimeAndShrinkDeletesTheirContents) {
    Branching b;
    b.control.SetBranchCount(3);
    ASSERT_EQ(b.control.GetCurrentIndex(), 0);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(b.control.GetBranch(i), nullptr);
        EXPECT_EQ(b.control.GetBranch(i)->GetBounds(), b.control.GetBounds());
        EXPECT_EQ(b.control.GetBranch(i)->IsVisible(), i == 0);
        EXPECT_EQ(b.control.GetBranch(i)->GetWindow(), &b.window);
    }
    EXPECT_EQ(b.control.GetBranch(3), nullptr);

    b.control.SelectBranch(2);
    EXPECT_EQ(b.control.GetCurrentIndex(), 2);
    EXPECT_FALSE(b.control.GetBranch(0)->IsVisible());
    EXPECT_TRUE(b.control.GetBranch(2)->IsVisible());
    b.control.SelectBranch(7);   // no such branch
    b.control.SelectBranch(2);   // already current
    EXPECT_EQ(b.control.GetCurrentBranch(), b.control.GetBranch(2));

    // Hiding the control hides its current branch; showing it shows only that one.
    b.control.SetVisible(false);
    EXPECT_FALSE(b.control.GetBranch(2)->IsVisible());
    b.control.SetVisible(true);
    EXPECT_TRUE(b.control.GetBranch(2)->IsVisible());
    EXPECT_FALSE(b.control.GetBranch(1)->IsVisible());

    int deaths = 0;
    auto* inside = new CountedView(&deaths);
    auto* deeper = new CountedView(&deaths);
    b.control.GetBranch(1)->AddLastChild(inside);
    inside->AddLastChild(deeper);
    b.control.SetBranchCount(1);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(b.control.GetBranchCount(), 1);
    EXPECT_EQ(b.control.GetBranch(1), nullptr);
    EXPECT_EQ(b.control.GetCurrentIndex(), 0);
    EXPECT_TRUE(b.control.GetBranch(0)->IsVisible());
}

TEST(BranchItem, IsNeverAHitTargetAndPrintsItsPathThroughTheTree) {
    Branching b;
    b.control.SetBranchCount(3);
    BranchItem* third = b.control.GetBranch(2);
    EXPECT_FALSE(third->IsHitTarget());
    EXPECT_STREQ(third->GetClassName(), "BranchItem");

    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    b.root.PrintSource(0, -1, out);
    third->PrintSource(4, 3, out);
    std::fclose(out);
    EXPECT_EQ(std::string(text, size),
              "\t\tviewArray[0] = window->ViewMngr().GetViewTree();\n"
              "\t\tviewArray[4] = viewArray[3]->FirstChild();\n"
              "\t\tviewArray[4] = viewArray[4]->NextPeer();\n"
              "\t\tviewArray[4] = viewArray[4]->NextPeer();\n");
    std::free(text);
}

TEST(FWView, ActiveNeedsEveryAncestorEnabled) {
    BareWindow window;
    ParentWindow root;
    FWGroupControl group;
    FWView button;
    for (FWView* v : {static_cast<FWView*>(&root), static_cast<FWView*>(&group), &button}) v->SetWindow(&window);
    root.AddLastChild(&group);
    group.AddLastChild(&button);
    EXPECT_TRUE(FWView::IsActive(&button));
    group.SetDisabled(true);
    EXPECT_TRUE(FWView::HasDisabledAncestor(&button));
    EXPECT_FALSE(FWView::IsActive(&button));
    EXPECT_FALSE(button.IsDisabled());
    group.SetDisabled(false);
    button.SetVisible(false);
    EXPECT_FALSE(FWView::IsActive(&button));
    button.SetVisible(true);
    root.SetVisible(false);   // not shown
    EXPECT_FALSE(FWView::IsActive(&button));
    group.Unlink();
    button.Unlink();
}

TEST(FWViewableWalk, RowsFollowTheTreeAndSkipClosedItems) {
    FWView root, a, b, c, nextRoot, d;
    root.AddLastChild(&a);
    a.AddLastChild(&b);
    root.AddLastChild(&c);
    nextRoot.AddLastChild(&d);
    FWView top;   // the two roots are siblings
    top.AddLastChild(&root);
    top.AddLastChild(&nextRoot);
    auto rows = [](FWViewableWalk walk) {
        std::vector<FWViewableNode*> out{walk.Current()};
        while (FWViewableNode* n = walk.Next()) out.push_back(n);
        return out;
    };
    EXPECT_EQ(rows(FWViewableWalk(&root, false, false)), (std::vector<FWViewableNode*>{&root, &a, &b, &c}));
    EXPECT_EQ(rows(FWViewableWalk(&root, false, false, &a)), (std::vector<FWViewableNode*>{&root, &a, &c}));
    EXPECT_EQ(rows(FWViewableWalk(&root, false, true)),
              (std::vector<FWViewableNode*>{&root, &a, &b, &c, &nextRoot, &d}));
    EXPECT_STREQ(root.GetName().GetText(), "FWView");
    EXPECT_STREQ(ParentWindow().GetName().GetText(), "Window");
    EXPECT_STREQ(BranchItem().GetName().GetText(), "Branch");
}

TEST(ObjectFactory, RootBranchAndPlainViewsAreCreatedByName) {
    struct Case { const char* name; const char* made; } cases[] = {
        {"ParentWindow", "ParentWindow"}, {"BranchItem", "BranchItem"}, {"FWView", "FWView"},
    };
    for (const Case& c : cases) {
        ObjectFactory<FWView>* factory = ObjectFactory<FWView>::Find(c.name);
        ASSERT_NE(factory, nullptr) << c.name;
        std::unique_ptr<FWView> view(factory->Create());
        EXPECT_STREQ(view->GetClassName(), c.made);
    }
    EXPECT_EQ(ObjectFactory<FWView>::Find("parentwindow"), nullptr);   // names are exact
    EXPECT_EQ(ObjectFactory<FWView>::Find(nullptr), nullptr);
    {
        SubClassFactory<FWView, FWGroupControl> scoped("ScopedGroup");
        EXPECT_EQ(ObjectFactory<FWView>::Find("ScopedGroup"), &scoped);
    }
    EXPECT_EQ(ObjectFactory<FWView>::Find("ScopedGroup"), nullptr);
}

}  // namespace
