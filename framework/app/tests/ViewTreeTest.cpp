// Views: visibility, coordinates through nested origins, hit-testing, numbering and the key-view
// list, default and cancel buttons, and the stored form of a view tree.
#include "framework/app/FWView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

class FakeWindow : public FWViewWindow {
public:
    int32_t NextViewNumber() override { return counter++; }
    bool IsReadingLayout() const override { return reading; }
    FWEventHandler* GetEventHandlerPart() override { return &handler; }
    FWView* GetRootView() override { return root; }
    bool IsWindowShown() const override { return shown; }
    FWRect GetClientRect() const override { return client; }
    void InvalidateRect(const FWRect& r) override { invalidated.push_back(r); }
    FWView* GetKeyView() const override { return keyView; }
    void SetKeyView(FWView* v) override { keyView = v; }
    FWList<FWView>& GetKeyViewList() override { return keyList; }

    int32_t counter = 1000;
    bool reading = false;
    bool shown = true;
    FWRect client{0, 0, 400, 300};
    FWEventHandler handler;
    FWView* root = nullptr;
    FWView* keyView = nullptr;
    FWList<FWView> keyList;
    std::vector<FWRect> invalidated;
};

struct CountingView : FWView {
    void VisibilityChanged() override {
        ++notices;
        FWView::VisibilityChanged();
    }
    int notices = 0;
};

struct BlockingView : FWView {
    bool BlocksChildHits() const override { return true; }
};

struct Tree {
    explicit Tree(FakeWindow& w) {
        for (FWView* v : {&root, &panel, &a, &b, &inner}) v->SetWindow(&w);
        w.root = &root;
        root.SetBounds(w.client);
        root.AddLastChild(&panel);
        root.AddLastChild(&b);
        panel.AddLastChild(&a);
        panel.AddLastChild(&inner);
        panel.SetBounds(FWRect(10, 20, 210, 220));
        panel.SetOwnOrigin(FWPoint(10, 20));   // children in panel coordinates
        a.SetBounds(FWRect(0, 0, 50, 30));
        inner.SetBounds(FWRect(40, 20, 100, 60));   // overlaps a
        b.SetBounds(FWRect(300, 10, 350, 40));
    }
    FWView root, panel, a, b, inner;
};

std::vector<FWView*> PreOrder(FWView* root) {
    std::vector<FWView*> out;
    PreorderTraversal<FWView> walk;
    for (FWView* v = walk.Start(root); v; v = walk.Next()) out.push_back(v);
    return out;
}

std::string TempPath(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / "views-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    return pattern + "/" + name;
}

TEST(FWView, ContainsIsStrictlyInside) {
    FWView v;
    v.SetBounds(FWRect(10, 20, 30, 40));
    struct Case { int16_t h, v; bool inside; } cases[] = {
        {10, 20, false}, {29, 39, true}, {30, 30, false}, {20, 40, false}, {10, 30, false}, {11, 21, true},
    };
    for (const Case& c : cases) EXPECT_EQ(v.Contains(FWPoint(c.h, c.v)), c.inside) << c.h << "," << c.v;
}

TEST(FWView, VisibilityNotifiesOnceAndAncestorsHide) {
    FakeWindow w;
    FWView parent;
    CountingView child, grandchild;
    parent.SetWindow(&w);
    child.SetWindow(&w);
    grandchild.SetWindow(&w);
    parent.AddLastChild(&child);
    child.AddLastChild(&grandchild);

    parent.SetVisible(false);
    parent.SetVisible(false);
    EXPECT_EQ(child.notices, 1);
    EXPECT_EQ(grandchild.notices, 1);   // passed on: the child itself is visible
    EXPECT_FALSE(grandchild.IsShown());
    EXPECT_TRUE(grandchild.IsVisible());

    child.SetVisible(false);            // tells the grandchild
    parent.SetVisible(true);
    EXPECT_EQ(child.notices, 2);
    EXPECT_EQ(grandchild.notices, 2);   // the parent's notice stops at the hidden child
    child.SetVisible(true);
    EXPECT_TRUE(grandchild.IsShown());
    w.shown = false;
    EXPECT_FALSE(grandchild.IsShown());
}

TEST(FWView, NumbersFollowTheWindowCounterUnlessReadingALayout) {
    FakeWindow w;
    w.counter = 7;
    FWView first, second, stored;
    first.SetWindow(&w);
    second.SetWindow(&w);
    EXPECT_EQ(first.GetTabNumber(), 7);
    EXPECT_EQ(first.GetID(), 8);
    EXPECT_EQ(second.GetTabNumber(), 8);
    EXPECT_EQ(second.GetID(), 9);
    EXPECT_EQ(first.GetNextHandler(), &w.handler);

    stored.SetID(42);
    w.reading = true;
    stored.SetWindow(&w);
    EXPECT_EQ(stored.GetID(), 42);
    EXPECT_EQ(w.counter, 9);
}

TEST(FWView, CoordinatesAddTheAncestorsOrigins) {
    FakeWindow w;
    Tree t(w);
    FWView deeper;
    deeper.SetWindow(&w);
    t.inner.AddLastChild(&deeper);
    t.inner.SetOwnOrigin(FWPoint(5, 7));

    EXPECT_EQ(t.a.GetOrigin().h, 10);
    EXPECT_EQ(t.a.GetOrigin().v, 20);
    EXPECT_EQ(deeper.GetOrigin().h, 15);
    EXPECT_EQ(deeper.GetOrigin().v, 27);
    EXPECT_EQ(t.a.GetBoundsInWindow(), FWRect(10, 20, 60, 50));
    FWPoint p = deeper.WindowToView(FWPoint(100, 100));
    EXPECT_EQ(p.h, 85);
    EXPECT_EQ(p.v, 73);
    FWPoint back = deeper.ViewToWindow(p);
    EXPECT_EQ(back.h, 100);
    EXPECT_EQ(back.v, 100);
    FWPoint local = t.b.ToBoundsLocal(FWPoint(310, 15));
    EXPECT_EQ(local.h, 10);
    EXPECT_EQ(local.v, 5);

    // The root gives the client rectangle; the panel cuts it; the view's own bounds do not.
    EXPECT_EQ(t.panel.GetVisibleRect(), w.client);
    EXPECT_EQ(deeper.GetVisibleRect(), FWRect(50, 40, 110, 80));   // panel and inner in window coordinates

    t.a.Invalidate();
    ASSERT_EQ(w.invalidated.size(), 1u);
    EXPECT_EQ(w.invalidated[0], FWRect(10, 20, 60, 50));
}

TEST(FWView, HitTestFindsTheTopmostDeepestVisibleView) {
    FakeWindow w;
    Tree t(w);
    struct Case { int16_t h, v; FWView* expected; } cases[] = {
        {15, 25, &t.a},          // window (15, 25) is (5, 5) in the panel
        {55, 45, &t.inner},      // a and inner overlap: the later sibling is on top
        {150, 150, &t.panel},
        {320, 20, &t.b},
        {10, 20, &t.root},       // the panel's own corner is outside it
        {500, 20, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(t.root.FindHit(FWPoint(c.h, c.v)), c.expected) << c.h << "," << c.v;

    t.inner.SetVisible(false);
    EXPECT_EQ(t.root.FindHit(FWPoint(55, 45)), &t.a);
    t.panel.SetVisible(false);
    EXPECT_EQ(t.root.FindHit(FWPoint(15, 25)), &t.root);

    BlockingView blocker;
    FWView child;
    blocker.SetBounds(FWRect(0, 0, 100, 100));
    child.SetBounds(FWRect(10, 10, 20, 20));
    blocker.AddLastChild(&child);
    EXPECT_EQ(blocker.FindHit(FWPoint(15, 15)), &blocker);
}

TEST(FWView, KeyListAndDestroyingTheKeyView) {
    FakeWindow w;
    FWView kept;
    kept.SetWindow(&w);
    kept.AddToKeyViewList();
    kept.AddToKeyViewList();
    {
        FWView focused;
        focused.SetWindow(&w);
        focused.AddToKeyViewList();
        w.keyView = &focused;
        EXPECT_EQ(w.keyList.GetCount(), 2);
    }
    EXPECT_EQ(w.keyView, nullptr);
    EXPECT_EQ(w.keyList.GetCount(), 1);
    EXPECT_EQ(w.keyList.GetFirst()->GetOwner(), &kept);
    w.keyList.Remove(kept.keyListNode);
}

TEST(FWView, OneDefaultAndOneCancelButtonPerWindow) {
    FakeWindow w;
    Tree t(w);
    t.a.MakeDefaultButton();
    t.b.MakeDefaultButton();
    t.a.MakeCancelButton();
    EXPECT_FALSE(t.a.IsDefaultButton());
    EXPECT_TRUE(t.b.IsDefaultButton());
    EXPECT_TRUE(t.a.IsCancelButton());
    t.inner.MakeCancelButton();
    EXPECT_FALSE(t.a.IsCancelButton());
}

TEST(FWView, EventHookTakesMouseAndKeys) {
    struct Hook : FWEventHandler {
        bool MouseDown(const FWEvent&) override { return ++downs, true; }
        bool KeyUp(const FWEvent&) override { return ++ups, true; }
        int downs = 0, ups = 0;
    } hook;
    FWView v;
    FWEvent e;
    EXPECT_FALSE(v.MouseDown(e));
    v.SetEventHook(&hook);
    EXPECT_TRUE(v.MouseDown(e));
    EXPECT_TRUE(v.KeyUp(e));
    EXPECT_FALSE(v.MouseUp(e));
    EXPECT_EQ(hook.downs + hook.ups, 2);
}

// Writes the tree in pre-order, reads it into fresh views and resolves the links.
std::vector<std::unique_ptr<FWView>> RoundTrip(FWView& root, FakeWindow& into, const std::string& path) {
    std::vector<FWView*> order = PreOrder(&root);
    {
        GlobalSerialStream out(FWDynamicString(path.c_str()), SerialStream::kWriting, 0);
        for (FWView* v : order) v->WriteTo(out);
        out.FinishWriting();
    }
    std::vector<std::unique_ptr<FWView>> read;
    GlobalSerialStream in(FWDynamicString(path.c_str()), SerialStream::kReading, 0);
    into.reading = true;
    for (size_t i = 0; i < order.size(); ++i) {
        read.push_back(std::make_unique<FWView>());
        read.back()->ReadFrom(in, &into);
    }
    // Resolve out of order: the children must still come back in their stored order.
    for (size_t i = read.size(); i-- > 0;) read[i]->ResolveLinks(in);
    into.reading = false;
    return read;
}

TEST(FWView, StoredTreeReadsBackWithOrderBoundsAndNumbers) {
    FakeWindow w;
    Tree t(w);
    t.a.SetViewName("first");
    t.inner.SetViewName("second");
    t.inner.SetVisible(false);
    t.b.MakeDefaultButton();
    t.a.SetDisabled(true);
    t.a.AddToKeyViewList();
    t.b.AddToKeyViewList();
    std::string path = TempPath("layout.bin");

    FakeWindow other;
    auto read = RoundTrip(t.root, other, path);
    std::vector<FWView*> original = PreOrder(&t.root);
    std::vector<FWView*> back = PreOrder(read[0].get());
    ASSERT_EQ(back.size(), original.size());
    for (size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i], read[i].get());
        EXPECT_EQ(back[i]->GetBounds(), original[i]->GetBounds());
        EXPECT_EQ(back[i]->GetID(), original[i]->GetID());
        EXPECT_EQ(back[i]->GetTabNumber(), original[i]->GetTabNumber());
        EXPECT_STREQ(back[i]->GetViewName().GetText(), original[i]->GetViewName().GetText());
        EXPECT_EQ(back[i]->IsDefaultButton(), original[i]->IsDefaultButton());
        EXPECT_EQ(back[i]->IsDisabled(), original[i]->IsDisabled());
        EXPECT_TRUE(back[i]->IsVisible());   // stored hidden, read visible
        EXPECT_EQ(back[i]->GetWindow(), &other);
        EXPECT_EQ(back[i]->GetNextHandler(), &other.handler);
    }
    EXPECT_EQ(read[1]->GetOwnOrigin().h, 10);
    EXPECT_EQ(read[1]->GetOwnOrigin().v, 20);
    EXPECT_EQ(other.counter, 1000);   // stored numbers kept
    ASSERT_EQ(other.keyList.GetCount(), 2);
    EXPECT_EQ(other.keyList.GetFirst()->GetOwner(), read[2].get());
    for (auto& v : read) other.keyList.Remove(v->keyListNode);
    for (FWView* v : {&t.a, &t.b}) w.keyList.Remove(v->keyListNode);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(FWView, StoredFormIsFieldByFieldBigEndian) {
    FakeWindow w;
    FWView v;
    v.SetWindow(&w);   // tab 1000, ID 1001
    v.SetBounds(FWRect(2, 1, 4, 3));
    v.SetViewName("ok");
    std::string path = TempPath("one.bin");
    {
        GlobalSerialStream out(FWDynamicString(path.c_str()), SerialStream::kWriting, 0);
        v.WriteTo(out);
        out.FinishWriting();
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<unsigned char> expected = {
        1, 0, 0, 0, 2,            // stream frame: format byte and object count
        1, 1,                     // view and tree versions
        1, 0, 0, 0, 1, 0, 0, 0, 0,   // Dependable block: version, serial id 1, no dependents
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // no parent, child or siblings
        0,                        // enabled
        0, 0, 0, 0,               // origin
        0, 1, 0, 2, 0, 3, 0, 4,   // top, left, bottom, right
        0, 0, 1,                  // default, cancel, visible
        'o', 'k', 0,
        0, 0, 0x03, 0xE9,         // ID 1001
        0, 0, 0x03, 0xE8,         // tab 1000
        0,                        // not in the key list
    };
    EXPECT_EQ(bytes, expected);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(FWView, DamagedDependentCountIsRefused) {
    // A view record claiming more dependents than the data could hold.
    std::vector<unsigned char> data = {1, 0, 0, 0, 2, 1, 1, 1, 0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0};
    GlobalSerialStream in(data.data(), static_cast<uint32_t>(data.size()), SerialStream::kReading);
    FWView v;
    EXPECT_THROW(v.ReadFrom(in, nullptr), FWReadFailedException);
}

TEST(FWView, ContextClickGoesToTheNextHandler) {
    struct Handler : FWEventHandler {
        bool HandleControlContextHit(FWView* v) override { return hit = v, true; }
        FWView* hit = nullptr;
    } handler;
    FWView v;
    FWEvent e;
    EXPECT_TRUE(v.ContextMouseDown(e));   // no next handler: still taken
    v.SetNextHandler(&handler);
    EXPECT_TRUE(v.ContextMouseDown(e));
    EXPECT_EQ(handler.hit, &v);
}

TEST(FWView, ControlStreamTextsRoundTripAndLongTextsAreRefused) {
    std::string path = TempPath("texts.bin");
    FWDynamicString longest(std::string(255, 'x').c_str());
    FWDynamicString tooLong(std::string(256, 'x').c_str());
    FWDynamicString label("Size");
    {
        GlobalSerialStream out(FWDynamicString(path.c_str()), SerialStream::kWriting, 0);
        FWView::WriteCountedString(out, nullptr);
        FWView::WriteCountedString(out, &longest);
        EXPECT_THROW(FWView::WriteCountedString(out, &tooLong), FWWriteFailedException);
        FWView::WritePositionedText(out, FWPoint(12, -3), label);
        out.FinishWriting();
    }
    GlobalSerialStream in(FWDynamicString(path.c_str()), SerialStream::kReading, 0);
    FWDynamicString a("stale"), b, c;
    FWPoint at;
    FWView::ReadCountedString(in, a);
    FWView::ReadCountedString(in, b);
    FWView::ReadPositionedText(in, at, c);
    EXPECT_EQ(a.GetLength(), 0u);
    EXPECT_EQ(b.GetLength(), 255u);
    EXPECT_STREQ(c.GetText(), "Size");
    EXPECT_EQ(at.h, 12);
    EXPECT_EQ(at.v, -3);
    EXPECT_TRUE(in.IsAtEnd());
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

}  // namespace
