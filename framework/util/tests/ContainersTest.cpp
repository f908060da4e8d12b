// Intrusive lists with their wrapping cursor, trees with pre-order walks, and dependency references.
#include "framework/util/DepReference.h"
#include "framework/util/FWList.h"
#include "framework/util/FWTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// A stand-in for the application core's dependency base, with the operations the references use.
class Dependable {
public:
    virtual ~Dependable() = default;
    virtual bool DependableChanged(Dependable* source, int32_t code) {
        notices.emplace_back(source, code);
        return answer;
    }
    void AddDependent(Dependable* dependent) { dependents.push_back(dependent); }
    static void RemoveDependent(Dependable* object, Dependable* dependent) {
        auto& list = object->dependents;
        auto found = std::find(list.begin(), list.end(), dependent);
        if (found != list.end()) list.erase(found);
    }
    void AddReferenceLink(ReferenceLink* link) { links.push_back(link); }

    std::vector<Dependable*> dependents;
    std::vector<ReferenceLink*> links;
    std::vector<std::pair<Dependable*, int32_t>> notices;
    bool answer = true;
};

namespace {

struct Item {
    explicit Item(char name) : name(name) {}
    char name;
    ListNode<Item> node;
};

std::string Walk(FWList<Item>& list, int steps, bool forward) {
    std::string out;
    list.Reset();
    for (Item* i = list.Current(); i && steps-- > 0; i = forward ? list.Next() : list.Previous()) out += i->name;
    return out;
}

TEST(FWList, AppendRemoveAndWrappingCursor) {
    FWList<Item> list;
    Item a('a'), b('b'), c('c');
    list.Append(a.node, &a);
    list.Append(b.node, &b);
    list.Append(c.node, &c);
    list.Append(b.node, &b);   // already linked: nothing changes
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(Walk(list, 10, true), "abc");
    list.SetWraps(true);
    EXPECT_EQ(Walk(list, 5, true), "abcab");
    list.Reset();
    EXPECT_EQ(list.Previous(), &c);   // wraps to the last node

    list.Remove(b.node);
    EXPECT_FALSE(b.node.IsLinked());
    EXPECT_EQ(b.node.GetNext(), nullptr);
    list.Remove(b.node);   // in no list: nothing changes
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(Walk(list, 4, true), "acac");
    list.Remove(a.node);
    list.Remove(c.node);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.GetLast(), nullptr);
    EXPECT_EQ(Walk(list, 3, true), "");

    FWList<Item> other;
    other.Append(a.node, &a);   // a node can move to another list once removed
    EXPECT_EQ(other.GetCount(), 1);
    other.Remove(a.node);
}

struct TreeItem : TreeNode<TreeItem> {
    explicit TreeItem(char name) : name(name) {}
    char name;
};

std::string Preorder(TreeItem* start, char skip = 0) {
    PreorderTraversal<TreeItem> walk;
    std::string out;
    for (TreeItem* n = walk.Start(start); n; n = walk.Next()) {
        out += n->name;
        if (n->name == skip) walk.SkipChildren();
    }
    return out;
}

TEST(TreeNode, LinksAndPreorderWalks) {
    TreeItem root('r'), a('a'), b('b'), c('c'), a1('1'), a2('2'), b1('3');
    root.AddLastChild(&b);       // on a node without children: the only child
    EXPECT_EQ(root.FirstChild(), &b);
    EXPECT_EQ(b.GetPrevSibling(), nullptr);
    EXPECT_EQ(b.NextPeer(), nullptr);
    root.AddFirstChild(&a);
    root.AddLastChild(&c);
    a.AddLastChild(&a1);
    a.AddLastChild(&a2);
    b.AddFirstChild(&b1);
    EXPECT_EQ(root.GetLastChild(), &c);
    EXPECT_EQ(a2.GetParent(), &a);
    EXPECT_EQ(Preorder(&root), "ra12b3c");
    EXPECT_EQ(Preorder(&root, 'a'), "rab3c");
    EXPECT_EQ(Preorder(&a1), "1");     // a leaf yields itself only
    EXPECT_EQ(Preorder(&b), "b3");     // never the start node's siblings

    a.Unlink();                        // the first child: the parent's first child moves on
    EXPECT_EQ(root.FirstChild(), &b);
    EXPECT_EQ(b.GetPrevSibling(), nullptr);
    EXPECT_EQ(a.GetParent(), nullptr);
    EXPECT_EQ(a.FirstChild(), &a1);    // the unlinked node keeps its children
    EXPECT_EQ(Preorder(&root), "rb3c");
    c.Unlink();
    EXPECT_EQ(root.GetLastChild(), &b);
    EXPECT_EQ(b.NextPeer(), nullptr);

    FWStack<TreeItem*> stack(4);
    EXPECT_EQ(stack.Pop(), nullptr);
    stack.Push(&a);
    stack.Push(&b);
    EXPECT_EQ(stack.GetCount(), 2);
    EXPECT_EQ(stack.Pop(), &b);
}

struct Window : Dependable {};

TEST(DepReference, RegisteredLinksFollowTheirTarget) {
    Window owner, first, second;
    DepReference<Window> link(&owner, true);
    ASSERT_EQ(owner.links.size(), 1u);
    EXPECT_EQ(owner.links[0], &link);
    EXPECT_EQ(link.Get(), nullptr);

    link.Set(&first);
    EXPECT_EQ(first.dependents, std::vector<Dependable*>{&owner});
    link.Set(&second);
    EXPECT_TRUE(first.dependents.empty());
    EXPECT_EQ(second.dependents, std::vector<Dependable*>{&owner});
    link.Set(nullptr);
    EXPECT_TRUE(second.dependents.empty());

    // A stored reference not yet resolved is neither registered with nor unregistered from.
    link.Set(reinterpret_cast<Window*>(uintptr_t(7)));
    link.Set(&first);
    EXPECT_EQ(first.dependents, std::vector<Dependable*>{&owner});

    DepReference<Window> plain(&owner, false);
    plain.Set(&second);
    EXPECT_TRUE(second.dependents.empty());
    EXPECT_EQ(plain.Get(), &second);
    EXPECT_FALSE(plain.Reserved());
}

TEST(DepReference, GoingAwayNoticeClearsTheLink) {
    Window owner, target;
    DepReference<Window> link(&owner, true);
    link.Set(&target);

    EXPECT_TRUE(link.Notify(&owner, 5));   // other notices are passed on
    ASSERT_EQ(target.notices.size(), 1u);
    EXPECT_EQ(link.Get(), &target);

    target.answer = false;
    EXPECT_FALSE(link.Notify(&target, 1));   // a false answer ends the call
    EXPECT_EQ(link.Get(), &target);

    target.answer = true;
    EXPECT_TRUE(link.Notify(&target, 1));
    EXPECT_EQ(link.Get(), nullptr);
    EXPECT_TRUE(target.dependents.empty());
    EXPECT_TRUE(link.Notify(&target, 1));    // nothing left to tell
}

}  // namespace
