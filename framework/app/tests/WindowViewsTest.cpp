// Windows with views: layouts read from the program's resource file, routing of clicks and keys,
// Tab order, branching panels, the frame the window draws and dragging it by its title strip.
#include "AppFixture.h"

#include "framework/app/FWDrawContext.h"
#include "framework/app/DiskImage.h"
#include "framework/app/FWGroupViews.h"
#include "framework/app/FWViewMngr.h"
#include "framework/app/ObjectFactory.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "framework/util/FWUtilities.h"
#include "platform/win32/tests/LayerFixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// A button-like view with a label in its stored form: it takes the focus and reports clicks.
class TestButton : public FWView {
public:
    const char* GetClassName() const override { return "TestButton"; }
    bool MouseDown(const FWEvent&) override {
        if (FWEventHandler* next = GetNextHandler()) next->HandleControlHit(this);
        return true;
    }
    bool SetKeyFocus(bool on) override { return focused = on, true; }
    void Draw(FWDrawContext& c) override {
        const FWRect r = GetBounds();
        c.SetForeColor(IsDisabled() ? FW_GetStandardColor(10) : FW_Black);
        c.FrameRect(r);
        c.DrawCenteredText(r, label, false);
    }
    void ReadFrom(SerialStream& s, FWViewWindow* w) override {
        const uint8_t version = s.ReadClassVersion("TestButton");
        FWView::ReadFrom(s, w);
        if (version == 1) ReadCountedString(s, label);
    }
    void WriteTo(SerialStream& s) override {
        s.WriteClassVersion("TestButton", 1);
        FWView::WriteTo(s);
        WriteCountedString(s, &label);
    }
    FWStr<255> label;
    bool focused = false;
};

class TestBranching : public FWBranchingControl {
public:
    const char* GetClassName() const override { return "TestBranching"; }
};

SubClassFactory<FWView, TestButton> gButtonFactory("TestButton");
SubClassFactory<FWView, TestBranching> gBranchingFactory("TestBranching");

class LayoutWindow : public FWAppWindow {
public:
    LayoutWindow() : FWAppWindow(kFWDocumentWindowKind) {}
    bool HandleControlHit(FWView* view) override {
        hits.push_back(view->GetID());
        return true;
    }
    bool KeyDown(const FWEvent& event) override {
        keys.push_back(event.GetCharCode());
        return true;
    }
    std::vector<int32_t> hits;
    std::vector<int32_t> keys;
};

class WindowViewsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        app = Start();
    }
    // Delivers every queued message as the main loop would.
    void DeliverEvents() {
        FWEventDispatcher* dispatcher = FW_GetEventDispatcher();
        FWEvent event;
        for (int i = 0; i < 1000 && dispatcher->PollEvent(event); ++i) dispatcher->Dispatch(event);
    }
    POINT ClientToScreenPoint(FWAppWindow& w, int x, int y) {
        POINT p{x, y};
        ClientToScreen(w.GetHandle(), &p);
        return p;
    }
    std::unique_ptr<LayoutWindow> OpenShown(int32_t layout, const char* title = "Buttons") {
        auto w = std::make_unique<LayoutWindow>();
        EXPECT_TRUE(w->Open(nullptr, layout));
        w->SetTitle(FWStr<255>(title), false);
        w->Select();
        return w;
    }
    TestApp* app = nullptr;
};

std::vector<FWView*> PreOrder(FWView* root) {
    std::vector<FWView*> out;
    PreorderTraversal<FWView> walk;
    for (FWView* v = walk.Start(root); v; v = walk.Next()) out.push_back(v);
    return out;
}

// The layout as the window's views write it: header, format, counter, then each view's record.
std::vector<uint8_t> WriteLayout(FWViewMngr& manager, int32_t format, const std::string& path) {
    {
        GlobalSerialStream out(FWStr<255>(path.c_str()), SerialStream::kWriting, 0);
        std::vector<FWView*> views = PreOrder(manager.GetViewTree());
        out.WriteSInt32(format);
        out.WriteSInt32(manager.GetIDCounter());
        out.WriteSInt32(int32_t(views.size()));
        for (FWView* v : views) {
            out.WriteString(FWStr<255>(v->GetClassName()));
            const uint32_t size = out.WriteSizePlaceholder();
            v->WriteTo(out);
            out.PatchBlockSize(size);
        }
        out.FinishWriting();
    }
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ResourceBytes(int32_t id) {
    Rsrc_Handle h = Rsrc_GetResource(FW_FourCC("WINT"), id);
    if (!h) return {};
    const auto* data = static_cast<const uint8_t*>(h->data);
    return std::vector<uint8_t>(data, data + Rsrc_GetHandleSize(h));
}

TEST_F(WindowViewsTest, LayoutBuildsTheStoredTreeAndWritesBackTheSameBytes) {
    LayoutWindow w;
    ASSERT_TRUE(w.Open(nullptr, 200));
    FWViewMngr& m = w.ViewMngr();
    struct Expected { const char* className; int32_t id; int32_t parent; FWRect bounds; } expected[] = {
        {"ParentWindow", 1001, 0, FWRect(0, 0, 200, 120)},
        {"FWView", 1002, 1001, FWRect(10, 10, 190, 80)},
        {"TestButton", 1003, 1002, FWRect(10, 10, 80, 30)},
        {"TestButton", 1004, 1002, FWRect(90, 10, 160, 30)},
        {"TestButton", 1005, 1002, FWRect(10, 40, 160, 60)},
        {"TestButton", 1006, 1001, FWRect(10, 90, 80, 110)},
    };
    std::vector<FWView*> views = PreOrder(m.GetViewTree());
    ASSERT_EQ(views.size(), std::size(expected));
    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(views[i]->GetClassName(), expected[i].className);
        EXPECT_EQ(views[i]->GetID(), expected[i].id);
        EXPECT_EQ(views[i]->GetParent() ? views[i]->GetParent()->GetID() : 0, expected[i].parent);
        EXPECT_EQ(views[i]->GetBounds(), expected[i].bounds);
        EXPECT_EQ(views[i]->GetWindow(), &w);
    }
    EXPECT_STREQ(static_cast<TestButton*>(views[3])->label.GetText(), "Cancel");
    EXPECT_EQ(m.GetIDCounter(), 1010);
    EXPECT_EQ(m.GetLayoutId(), 200);
    EXPECT_EQ(m.GetDefaultButton(), views[2]);
    EXPECT_EQ(m.GetCancelButton(), views[3]);
    EXPECT_TRUE(views[5]->IsDisabled());
    // Tab order by stored tab number; the first of it has the focus.
    std::vector<int32_t> order;
    for (ListNode<FWView>* n = m.GetKeyViewList().GetFirst(); n; n = n->GetNext()) order.push_back(n->GetOwner()->GetID());
    EXPECT_EQ(order, (std::vector<int32_t>{1005, 1003, 1004}));
    EXPECT_EQ(m.GetKeyView(), views[4]);
    // The window is sized around the root and the root stays hidden until the window is shown.
    FWRect content;
    w.GetContentRect(content);
    EXPECT_EQ(content, FWRect(0, 0, 200, 120));
    EXPECT_FALSE(m.GetViewTree()->IsVisible());
    w.Show();
    EXPECT_TRUE(m.GetViewTree()->IsVisible());

    EXPECT_EQ(WriteLayout(m, 2, (folder / "back.wint").string()), ResourceBytes(200));

    // Once the layout is read, views made in code are numbered on from the stored counter.
    FWView extra;
    extra.SetWindow(&w);
    EXPECT_EQ(extra.GetTabNumber(), 1010);
    EXPECT_EQ(extra.GetID(), 1011);
}

TEST_F(WindowViewsTest, BranchesReadInBothLayoutFormats) {
    for (int32_t layout : {203, 204}) {
        SCOPED_TRACE(layout);
        LayoutWindow w;
        ASSERT_TRUE(w.Open(nullptr, layout));
        w.Show();
        auto* branching = dynamic_cast<TestBranching*>(w.ViewMngr().FindView(1002));
        ASSERT_NE(branching, nullptr);
        EXPECT_EQ(branching->GetBranchCount(), 2);
        EXPECT_EQ(branching->GetCurrentIndex(), 1);
        EXPECT_EQ(branching->GetCurrentBranch(), w.ViewMngr().FindView(1004));
        EXPECT_FALSE(branching->GetBranch(0)->IsVisible());
        EXPECT_EQ(branching->GetBranch(1)->GetBounds(), FWRect(5, 5, 95, 95));
        if (layout == 203) {
            // A click inside the current branch goes to the view in it, never to the branch.
            EXPECT_EQ(w.ViewMngr().FindViewAt(FWPoint(20, 20), false), w.ViewMngr().FindView(1005));
            EXPECT_EQ(w.ViewMngr().FindViewAt(FWPoint(90, 90), false), branching);
            EXPECT_EQ(WriteLayout(w.ViewMngr(), 2, (folder / "b.wint").string()), ResourceBytes(203));
        }
    }
}

TEST_F(WindowViewsTest, RefusedLayoutsLeaveTheWindowAsItWas) {
    LayoutWindow w;
    ASSERT_TRUE(w.Open(nullptr, 200));
    FWView* root = w.ViewMngr().GetViewTree();
    FWView* key = w.ViewMngr().GetKeyView();
    const FWRect frame = w.GetFrameRect();
    for (int32_t layout : {201, 202, 999}) {
        SCOPED_TRACE(layout);
        EXPECT_FALSE(w.ViewMngr().ReadLayout(layout));
        EXPECT_EQ(w.ViewMngr().GetViewTree(), root);
        EXPECT_EQ(w.ViewMngr().GetKeyView(), key);
        EXPECT_EQ(w.ViewMngr().GetKeyViewList().GetCount(), 3);
        EXPECT_EQ(w.ViewMngr().FindView(1004)->GetParent()->GetID(), 1002);
        EXPECT_EQ(w.GetFrameRect(), frame);
    }
    // A window that opens with a refused layout still has a tree to route events through.
    LayoutWindow other;
    EXPECT_FALSE(other.Open(nullptr, 201));
    ASSERT_NE(other.ViewMngr().GetViewTree(), nullptr);
    EXPECT_EQ(other.ViewMngr().GetViewTree()->FirstChild(), nullptr);
    // A second good read replaces the tree and keeps the window where it is.
    ASSERT_TRUE(w.ViewMngr().ReadLayout(203));
    EXPECT_EQ(w.ViewMngr().GetKeyViewList().GetCount(), 0);
    EXPECT_EQ(w.ViewMngr().GetDefaultButton(), nullptr);
    EXPECT_EQ(w.GetFrameRect().left, frame.left);
}

TEST_F(WindowViewsTest, DamagedLayoutBytesAreRefusedWithoutHarm) {
    LayoutWindow w;
    ASSERT_TRUE(w.Open(nullptr, 200));
    FWView* root = w.ViewMngr().GetViewTree();
    const std::vector<uint8_t> good = ResourceBytes(200);
    ASSERT_TRUE(w.ViewMngr().ReadLayoutData(good.data(), uint32_t(good.size())));
    root = w.ViewMngr().GetViewTree();
    // Cut short anywhere.
    for (size_t cut = 0; cut < good.size(); ++cut)
        ASSERT_FALSE(w.ViewMngr().ReadLayoutData(good.data(), uint32_t(cut))) << "cut at " << cut;
    // The root record: class name at 17, its size at 30, its data from 34; the first-child link at 49.
    struct Damage { const char* what; size_t at; std::vector<uint8_t> bytes; } damages[] = {
        {"record size smaller than what the class reads", 30, {0, 0, 0, 10}},
        {"record size beyond the data", 30, {0x7F, 0, 0, 0}},
        {"negative record size", 30, {0xFF, 0xFF, 0xFF, 0xF0}},
        {"the root loses its children", 49, {0, 0, 0, 0}},
        {"object count beyond the data", 1, {0x7F, 0, 0, 0}},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bad = good;
        std::copy(d.bytes.begin(), d.bytes.end(), bad.begin() + std::ptrdiff_t(d.at));
        EXPECT_FALSE(w.ViewMngr().ReadLayoutData(bad.data(), uint32_t(bad.size()))) << d.what;
    }
    EXPECT_EQ(w.ViewMngr().GetViewTree(), root);
    EXPECT_EQ(w.ViewMngr().GetKeyViewList().GetCount(), 3);
    EXPECT_EQ(PreOrder(root).size(), 6u);
}

TEST_F(WindowViewsTest, ClickReportsTheHitAndTakesTheFocus) {
    auto w = OpenShown(200);
    // The OK button: bounds (10, 10, 80, 30) in a group at (10, 10) with origin (10, 10).
    PostMessageA(w->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3 + 30, 22 + 25));
    PostMessageA(w->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(3 + 30, 22 + 25));
    DeliverEvents();
    EXPECT_EQ(w->hits, std::vector<int32_t>{1003});
    EXPECT_EQ(w->ViewMngr().GetKeyView()->GetID(), 1003);
    EXPECT_TRUE(static_cast<TestButton*>(w->ViewMngr().GetKeyView())->focused);
    // A key the key view does not take goes on to its window.
    Win32Test::KeyDown('A');
    Win32Test::KeyUp('A');
    DeliverEvents();
    EXPECT_EQ(w->keys, std::vector<int32_t>{'a'});
    // A click on empty space clears the focus; the disabled view takes no click.
    PostMessageA(w->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3 + 30, 22 + 100));
    DeliverEvents();
    EXPECT_EQ(w->hits.size(), 1u);
    EXPECT_EQ(w->ViewMngr().GetKeyView(), nullptr);
}

TEST_F(WindowViewsTest, TabWalksTheStoredOrderAndPassesOverDisabledViews) {
    auto w = OpenShown(200);
    FWViewMngr& m = w->ViewMngr();
    auto tab = [&](bool shift) {
        if (shift) Win32Test::KeyDown(VK_SHIFT);
        Win32Test::KeyDown(VK_TAB);
        DeliverEvents();   // the modifiers are read while the keys are down
        Win32Test::KeyUp(VK_TAB);
        if (shift) Win32Test::KeyUp(VK_SHIFT);
        DeliverEvents();
        return m.GetKeyView() ? m.GetKeyView()->GetID() : 0;
    };
    EXPECT_EQ(m.GetKeyView()->GetID(), 1005);
    EXPECT_EQ(tab(false), 1003);
    EXPECT_EQ(tab(false), 1004);
    EXPECT_EQ(tab(false), 1005);   // wraps to the first
    EXPECT_EQ(tab(true), 1004);    // and back
    m.SetViewDisabled(1005, true, nullptr);
    EXPECT_EQ(tab(false), 1003);   // the disabled field is passed over
    EXPECT_FALSE(static_cast<TestButton*>(m.FindView(1004))->focused);
    EXPECT_TRUE(static_cast<TestButton*>(m.FindView(1003))->focused);
}

TEST_F(WindowViewsTest, DraggingTheTitleStripMovesTheWindow) {
    auto w = OpenShown(200);
    const FWRect before = w->GetFrameRect();
    const POINT start = ClientToScreenPoint(*w, 100, 10);
    Win32Test::ScriptInput({
        {int(start.x), int(start.y), true, false, 40},
        {int(start.x) + 40, int(start.y) + 30, true, false, 40},
        {int(start.x) + 40, int(start.y) + 30, false, false, 1},
    });
    GetAsyncKeyState(VK_LBUTTON);   // applies the first step: the press queues the button-down message
    DeliverEvents();
    const FWRect after = w->GetFrameRect();
    EXPECT_EQ(after.left, before.left + 40);
    EXPECT_EQ(after.top, before.top + 30);
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(w->GetUnzoomedRect(), after);
}

TEST_F(WindowViewsTest, DragThatWouldHideTheTitleStripKeepsTheLastPlace) {
    auto w = OpenShown(200);
    const FWRect before = w->GetFrameRect();
    const POINT start = ClientToScreenPoint(*w, 100, 10);
    RECT frame;
    GetClientRect(FW_GetFrameWindow(), &frame);
    // Far below the frame window's bottom edge: less than 10 pixels of the strip would remain.
    Win32Test::ScriptInput({
        {int(start.x), int(start.y), true, false, 40},
        {int(start.x), int(start.y) + int(frame.bottom), true, false, 40},
        {int(start.x), int(start.y) + int(frame.bottom), false, false, 1},
    });
    GetAsyncKeyState(VK_LBUTTON);   // applies the first step: the press queues the button-down message
    DeliverEvents();
    EXPECT_EQ(w->GetFrameRect(), before);
}

TEST_F(WindowViewsTest, TitleIconsFollowTheFlagsAndTheOwner) {
    auto w = OpenShown(200);
    int32_t h = 0, v = 0;
    w->GetPosition(h, v);
    const FWRect close = w->GetIconRect(0);
    EXPECT_EQ(close, FWRect(9, 7, 20, 17));   // 11 by 10 at the left cursor
    const FWPoint onClose(int16_t(h + 12), int16_t(v + 10));
    EXPECT_EQ(w->HitTestIcons(onClose), kFWCloseIcon);
    // The owner icon sits after the close icon but cannot be hit while there is no owner.
    const FWRect owner = w->GetIconRect(2);
    EXPECT_EQ(owner.left, 9 + 11 + 3);
    EXPECT_EQ(w->HitTestIcons(FWPoint(int16_t(h + owner.left + 3), int16_t(v + 10))), 0);
    struct Owner : Dependable, FWWindowOwner {
        void OwnerIconClicked(FWAppWindow*) override { ++clicks; }
        int clicks = 0;
    } ownerObject;
    w->SetOwnerObject(&ownerObject);
    EXPECT_EQ(w->HitTestIcons(FWPoint(int16_t(h + owner.left + 3), int16_t(v + 10))), kFWOwnerIcon);
    w->OwnerIconClicked();
    EXPECT_EQ(ownerObject.clicks, 1);
    w->ClearOwnerObject();
    w->SetClosable(false);
    EXPECT_EQ(w->HitTestIcons(onClose), 0);
    // Zoom sits at the right only while the window is zoomable.
    EXPECT_EQ(w->HitTestIcons(FWPoint(int16_t(h + w->GetIconRect(1).left + 2), int16_t(v + 10))), 0);
    w->SetZoomable(true);
    EXPECT_EQ(w->HitTestIcons(FWPoint(int16_t(h + w->GetIconRect(1).left + 2), int16_t(v + 10))), kFWZoomIcon);
}

TEST_F(WindowViewsTest, IconTrackingAnswersWhereTheButtonWasReleased) {
    auto w = OpenShown(200);
    const FWRect close = w->GetIconRect(0);
    const POINT inside = ClientToScreenPoint(*w, close.left + 3, close.top + 3);
    const POINT outside = ClientToScreenPoint(*w, close.right + 30, close.top + 3);
    Win32Test::ScriptInput({{int(inside.x), int(inside.y), true, false, 10}, {int(inside.x), int(inside.y), false, false, 1}});
    EXPECT_TRUE(w->TrackIcon(kFWCloseIcon, FWPoint()));
    Win32Test::ScriptInput({{int(inside.x), int(inside.y), true, false, 10},
                            {int(outside.x), int(outside.y), true, false, 10},
                            {int(outside.x), int(outside.y), false, false, 1}});
    EXPECT_FALSE(w->TrackIcon(kFWCloseIcon, FWPoint()));
    EXPECT_FALSE(w->TrackIcon(42, FWPoint()));   // no such icon
    // Eight icons at most: the standard three and five more.
    for (int32_t id = 1; id <= 6; ++id) w->AddIcon(nullptr, nullptr, id, 0, false);
    EXPECT_EQ(w->GetIconCount(), kFWMaxTitleIcons);
    EXPECT_FALSE(w->HasIcon(6));
}

TEST_F(WindowViewsTest, ZoomTwiceReturnsAndNeedsResizable) {
    auto w = OpenShown(200);
    const FWRect before = w->GetFrameRect();
    w->Zoom();
    EXPECT_EQ(w->GetFrameRect(), before);
    w->SetResizable(true, nullptr, 0xFF);
    w->Zoom();
    FWRect screen;
    FW_GetScreenRect(screen);
    EXPECT_EQ(w->GetFrameRect(), screen);
    EXPECT_EQ(w->ViewMngr().GetViewTree()->GetBounds().Width(), screen.Width() - 6);
    w->Zoom();
    EXPECT_EQ(w->GetFrameRect(), before);
}

TEST_F(WindowViewsTest, PendingControlIsDeliveredOnceAfterTheDelayOrBeforeAClick) {
    auto w = OpenShown(200);
    FWView* field = w->ViewMngr().FindView(1005);
    FWView* ok = w->ViewMngr().FindView(1003);
    w->SetPendingControl(field);
    w->Idle();
    EXPECT_TRUE(w->hits.empty());
    Win32Test::AdvanceClock(1000);
    w->Idle();
    w->Idle();
    EXPECT_EQ(w->hits, std::vector<int32_t>{1005});
    w->SetPendingControl(field);
    w->SetPendingControl(ok);   // the first is delivered before the second waits
    EXPECT_EQ(w->hits, (std::vector<int32_t>{1005, 1005}));
    PostMessageA(w->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3 + 150, 22 + 100));
    DeliverEvents();
    EXPECT_EQ(w->hits, (std::vector<int32_t>{1005, 1005, 1003}));
}

// A window built in code: the root and views added with AddView.
TEST_F(WindowViewsTest, ViewsBuiltInCodeAreNumberedAndPlacedIntoGroups) {
    LayoutWindow w;
    ASSERT_TRUE(w.OpenAt(nullptr, FWRect(40, 40, 340, 240)));
    FWViewMngr& m = w.ViewMngr();
    FWView* root = m.GetViewTree();
    EXPECT_EQ(m.GetLayoutId(), kFWLayoutBuiltInCode);
    EXPECT_EQ(root->GetID(), 1001);
    auto* group = new FWGroupControl;
    group->SetWindow(&w);
    EXPECT_EQ(group->GetTabNumber(), 1001);
    EXPECT_EQ(group->GetID(), 1002);
    group->SetBounds(FWRect(100, 50, 250, 150));
    auto* loose = new TestButton;
    loose->SetWindow(&w);
    loose->SetBounds(FWRect(110, 60, 150, 80));   // inside where the group will go
    m.AddView(loose);
    EXPECT_EQ(loose->GetParent(), root);
    m.AddView(group);   // a new group takes the views inside it
    EXPECT_EQ(loose->GetParent(), group);
    group->SetOwnOrigin(FWPoint(100, 50));
    loose->SetBounds(FWRect(10, 10, 50, 30));
    auto* later = new TestButton;
    later->SetWindow(&w);
    later->SetBounds(FWRect(120, 100, 160, 120));   // window coordinates, inside the group
    m.AddView(later);
    EXPECT_EQ(later->GetParent(), group);
    EXPECT_EQ(later->GetBounds(), FWRect(20, 50, 60, 70));   // now in the group's coordinates
    w.Show();
    EXPECT_EQ(m.FindViewAt(FWPoint(125, 105), false), later);
    EXPECT_EQ(m.FindViewAt(FWPoint(5, 5), false), nullptr);   // the root is never a result
    later->SetDisabled(true);
    EXPECT_EQ(m.FindViewAt(FWPoint(125, 105), false), group);
    EXPECT_EQ(m.FindViewAt(FWPoint(125, 105), true), later);
    m.RenumberViews();
    EXPECT_EQ(root->GetID(), 2);
    EXPECT_EQ(later->GetID(), 5);
    EXPECT_EQ(m.FindView(4), loose);
}

TEST_F(WindowViewsTest, KeyListSortKeepsEqualNumbersInOrderAndDefaultButtonIsCached) {
    LayoutWindow w;
    ASSERT_TRUE(w.OpenAt(nullptr, FWRect(40, 40, 340, 240)));
    FWViewMngr& m = w.ViewMngr();
    std::vector<TestButton*> buttons;
    for (int32_t tab : {5, 2, 5, 1}) {
        auto* b = new TestButton;
        b->SetWindow(&w);
        b->SetTabNumber(tab);
        m.GetViewTree()->AddLastChild(b);
        b->AddToKeyViewList();
        buttons.push_back(b);
    }
    m.SortKeyViews();
    std::vector<FWView*> order;
    for (ListNode<FWView>* n = m.GetKeyViewList().GetFirst(); n; n = n->GetNext()) order.push_back(n->GetOwner());
    EXPECT_EQ(order, (std::vector<FWView*>{buttons[3], buttons[1], buttons[0], buttons[2]}));
    EXPECT_TRUE(m.GetKeyViewList().Wraps());

    buttons[1]->MakeDefaultButton();
    EXPECT_EQ(m.GetDefaultButton(), buttons[1]);
    buttons[2]->MakeDefaultButton();
    EXPECT_EQ(m.GetDefaultButton(), buttons[1]) << "looked up once for the tree";
    EXPECT_FALSE(buttons[1]->IsDefaultButton());

    // A mouse down on a view outside the key list leaves the focus alone.
    auto* outside = new TestButton;
    outside->SetWindow(&w);
    outside->SetBounds(FWRect(200, 100, 250, 130));
    m.GetViewTree()->AddLastChild(outside);
    w.Show();
    m.SetKeyView(buttons[0]);
    FWEvent down(kFWMouseDownEvent, &w, 0);
    down.localPoint = FWPoint(210, 110);
    EXPECT_EQ(m.HandleEvent(down), outside);
    EXPECT_EQ(m.GetKeyView(), buttons[0]);
    // Deleting the key view leaves the window without one.
    buttons[0]->Unlink();
    delete buttons[0];
    EXPECT_EQ(m.GetKeyView(), nullptr);
}

TEST_F(WindowViewsTest, ViewContextDrawsInViewCoordinatesAndPutsTheOriginBack) {
    auto w = OpenShown(200);
    FWView* ok = w->ViewMngr().FindView(1003);   // in a group with origin (10, 10)
    const int32_t h = w->GetOriginH(), v = w->GetOriginV();
    {
        FWDrawContext c(ok);
        EXPECT_EQ(w->GetOriginH(), h + 10);
        EXPECT_EQ(w->GetOriginV(), v + 10);
        c.SetForeColor(255, 0, 0);
        c.PlotPixel(15, 15);
    }
    EXPECT_EQ(w->GetOriginH(), h);
    EXPECT_EQ(w->GetOriginV(), v);
    EXPECT_EQ(Win32Test::BackingPixel(w->GetHandle(), 3 + 25, 22 + 25), 0xFFFF0000u);
    // A view draws through DrawInWindow with the same shift and leaves the context's clip alone.
    FWDrawContext c(w.get());
    const FWRect before = c.GetClipRect();
    ok->DrawInWindow(c);
    EXPECT_EQ(c.GetClipRect(), before);
    EXPECT_EQ(w->GetOriginH(), h);
    // The button's frame: its bounds' top-left (10, 10) in the group is (20, 20) in the window.
    EXPECT_EQ(Win32Test::BackingPixel(w->GetHandle(), 3 + 20, 22 + 20), 0xFF000000u);
}

TEST_F(WindowViewsTest, ResizeTakesTheEdgesTheBitsAllow) {
    struct Case { int32_t edges; bool resizes; int dLeft, dTop; } cases[] = {
        {0xFF, true, -20, -10},   // near the left edge, 12 below the top: the top-left corner
        {0x01, true, -20, 0},     // the corner is not allowed, the left edge is
        {0x00, false, 0, 0},      // nothing is allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edges);
        auto w = OpenShown(200);
        w->SetResizable(true, nullptr, c.edges);
        const FWRect before = w->GetFrameRect();
        FWEvent event(kFWMouseDownEvent, w.get(), 0);
        event.framePoint = FWPoint(int16_t(before.left - 1 + 2), int16_t(before.top - 1 + 12));
        POINT start{event.framePoint.h, event.framePoint.v};
        ClientToScreen(FW_GetFrameWindow(), &start);
        Win32Test::ScriptInput({
            {int(start.x), int(start.y), true, false, 20},
            {int(start.x) - 20, int(start.y) - 10, true, false, 20},
            {int(start.x) - 20, int(start.y) - 10, false, false, 1},
        });
        EXPECT_EQ(w->TrackResize(event), c.resizes);
        const FWRect after = w->GetFrameRect();
        EXPECT_EQ(after.left, before.left + c.dLeft);
        EXPECT_EQ(after.top, before.top + c.dTop);
        EXPECT_EQ(after.right, before.right);
        EXPECT_EQ(after.bottom, before.bottom);
        if (c.resizes) {
            FWRect content;
            w->GetContentRect(content);
            EXPECT_EQ(w->ViewMngr().GetViewTree()->GetBounds(), content);
        }
    }
}

TEST_F(WindowViewsTest, ResizeStopsAtTheSizeLimits) {
    auto w = OpenShown(200);
    const FWRect limits(150, 100, 400, 300);   // minimum width 150, height 100; maxima 400, 300
    w->SetResizable(true, &limits, 0xFF);
    const FWRect before = w->GetFrameRect();
    FWEvent event(kFWMouseDownEvent, w.get(), 0);
    event.framePoint = FWPoint(int16_t(before.right + 1 - 2), int16_t(before.bottom + 1 - 2));   // bottom-right
    POINT start{event.framePoint.h, event.framePoint.v};
    ClientToScreen(FW_GetFrameWindow(), &start);
    Win32Test::ScriptInput({
        {int(start.x), int(start.y), true, false, 20},
        {int(start.x) - 150, int(start.y) - 150, true, false, 20},
        {int(start.x) - 150, int(start.y) - 150, false, false, 1},
    });
    ASSERT_TRUE(w->TrackResize(event));
    const FWRect after = w->GetFrameRect();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.Width() + 2, 150);   // the outline counts the native frame
    EXPECT_EQ(after.Height() + 2, 100);
}

TEST_F(WindowViewsTest, GrowBoxAndSelectionMarksArePainted) {
    auto w = OpenShown(200);
    FW_GetEventDispatcher()->ActivateWindow(w.get());
    w->SetGrowBox(15, 15);
    const FWRect box = w->GetGrowBoxRect();
    EXPECT_EQ(box, FWRect(185, 105, 200, 120));   // the content's bottom-right corner
    {
        FWDrawContext c(w.get());
        w->ViewMngr().SelectView(c, w->ViewMngr().FindView(1005));
    }
    EXPECT_EQ(w->ViewMngr().GetSelectedCount(), 1);
    FW_PaintWindowNow(w.get());
    auto pixel = [&](int h, int v) { return Win32Test::BackingPixel(w->GetHandle(), 3 + h, 22 + v); };
    EXPECT_EQ(pixel(box.left, box.top), 0xFF000000u);             // outline
    EXPECT_EQ(pixel(box.left + 1, box.top + 5), 0xFFFFFFFFu);     // light edge
    EXPECT_EQ(pixel(box.right - 2, box.bottom - 5), 0xFF999999u); // shadow edge
    // The field's marks: 5 by 5 inside each corner of its bounds in the window, (20, 50, 170, 70).
    EXPECT_EQ(pixel(20 + 4, 50 + 4), 0xFF000000u);
    EXPECT_EQ(pixel(170 - 5, 70 - 5), 0xFF000000u);
    EXPECT_EQ(pixel(20 + 6, 50 + 6), 0xFFCCCCCCu);
    {
        FWDrawContext c(w.get());
        w->ViewMngr().DeselectAll(c);
    }
    EXPECT_EQ(w->ViewMngr().GetSelectedCount(), 0);
    EXPECT_EQ(pixel(20 + 4, 50 + 4), 0xFFCCCCCCu);
    w->SetGrowBox(3, 20);   // too small: no grow box
    EXPECT_TRUE(w->GetGrowBoxRect().IsEmpty());
}

TEST_F(WindowViewsTest, SunkenContentFrameAndBevelBorderChangeTheEdges) {
    auto w = OpenShown(200);
    FWRect content;
    w->GetContentRect(content);
    const FWRect client = w->GetClientRect();
    w->SetSunkenContentFrame(true);
    EXPECT_EQ(w->titleHeight, 24);
    EXPECT_EQ(w->borderWidth, 5);
    w->GetContentRect(content);
    EXPECT_EQ(content.Width(), client.Width() - 10);
    EXPECT_EQ(content.Height(), client.Height() - 24 - 5);
    w->SetSunkenContentFrame(false);
    EXPECT_EQ(w->titleHeight, 20);
    EXPECT_EQ(w->borderWidth, 1);

    FWDrawContext c(w.get());
    w->DrawBevelBorder(c);
    auto pixel = [&](int h, int v) { return Win32Test::BackingPixel(w->GetHandle(), h, v) & 0xFFFFFF; };
    const int middle = client.Height() / 2;
    const uint32_t leftSteps[] = {0x000000, 0xDED6CE, 0xC1B9A9, 0xA59C84, 0x736F63, 0x636363, 0x000000};
    const uint32_t rightSteps[] = {0x000000, 0x5A5242, 0x7F7763, 0xA59C84, 0xC1B9A9, 0xDED6CE, 0x000000};
    for (int i = 0; i <= 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pixel(i, middle), leftSteps[i]);
        EXPECT_EQ(pixel(client.right - 1 - i, middle), rightSteps[i]);
    }
}

TEST_F(WindowViewsTest, KeyHookTakesKeysBeforeTheViews) {
    struct HookedWindow : LayoutWindow {
        bool KeyHook(const FWEvent& event) override { return event.GetCharCode() == kFWCharTab; }
    } w;
    ASSERT_TRUE(w.Open(nullptr, 200));
    w.Show();
    FWEvent tab(kFWKeyDownEvent, &w, 0);
    tab.message = kFWCharTab;
    FWView* key = w.ViewMngr().GetKeyView();
    EXPECT_EQ(w.ViewMngr().HandleEvent(tab), nullptr);
    EXPECT_EQ(w.ViewMngr().GetKeyView(), key);
    FWEvent letter(kFWKeyDownEvent, &w, 0);
    letter.message = 'x';
    EXPECT_EQ(w.ViewMngr().HandleEvent(letter), key);
}

TEST_F(WindowViewsTest, KindSixIsAPaletteWithoutIconsAndTheStyleSwitchRaisesTheStrip) {
    FWAppWindow palette(6);
    EXPECT_EQ(palette.GetKind(), kFWPaletteKind);
    EXPECT_EQ(palette.GetIconCount(), 0);
    FWU_SetAlternateLook(1);
    FWAppWindow styled(0);
    FWU_SetAlternateLook(0);
    EXPECT_EQ(styled.titleHeight, 26);
    EXPECT_EQ(styled.GetSizeLimits().top, 66);
    EXPECT_EQ(styled.GetIconCount(), 3);
}

TEST_F(WindowViewsTest, FrameAndViewsMatchTheGoldenScreenshot) {
    auto w = OpenShown(200, "Buttons");
    w->MoveTo(20, 20);
    DeliverEvents();
    FW_GetEventDispatcher()->ActivateWindow(w.get());
    FW_PaintWindowNow(w.get());
    // The strip of an active window is filled with the active frame colour.
    const FWColor32 active = w->GetActiveFrameColor();
    ASSERT_TRUE(w->IsActiveWindow());
    EXPECT_EQ(Win32Test::BackingPixel(w->GetHandle(), 150, 8) & 0xFFFFFF,
              uint32_t(active.red) << 16 | uint32_t(active.green) << 8 | active.blue);
    // Left edge: the light bevel, then two outlines in the face colour.
    EXPECT_EQ(Win32Test::BackingPixel(w->GetHandle(), 0, 60), 0xFFFFFFFFu);
    EXPECT_EQ(Win32Test::BackingPixel(w->GetHandle(), 1, 60), 0xFFCCCCCCu);
    EXPECT_EQ(Win32Test::BackingPixel(w->GetHandle(), 2, 60), 0xFFCCCCCCu);
    const std::string shot = (folder / "window.png").string();
    ASSERT_TRUE(Win32Test::Screenshot(FW_GetFrameWindow(), shot));
    const std::string golden = std::string(std::getenv("SUITE_SOURCE_DIR") ? std::getenv("SUITE_SOURCE_DIR") : ".") + "/framework/app/tests/data/window-golden.png";
    if (std::getenv("SUITE_UPDATE_GOLDEN")) std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
    RgbImage got = ReadImage(shot), want = ReadImage(golden);
    ASSERT_GT(want.width, 0) << "no golden image at " << golden;
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    EXPECT_TRUE(got.rgb == want.rgb) << "the screenshot differs from " << golden << "; see " << shot;
}

}  // namespace
