// A window opened from a compiled layout of buttons and labels: the tree equals the layout's source,
// writing it back gives the layout's bytes, and a click on a button reaches the window.
#include "ControlsFixture.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/app/FWViewMngr.h"
#include "framework/controls/PushButton.h"
#include "framework/controls/StaticText.h"
#include "framework/tarvik/Rsrc_Resources.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace {

class DialogWindow : public FWAppWindow {
public:
    DialogWindow() : FWAppWindow(kFWDocumentWindowKind) {}
    bool HandleControlHit(FWView* view) override {
        hits.push_back(view->GetID());
        return true;
    }
    std::vector<int32_t> hits;
};

class LayoutWindowTest : public ControlsTest {
protected:
    void DeliverEvents() {
        FWEventDispatcher* dispatcher = FW_GetEventDispatcher();
        FWEvent event;
        for (int i = 0; i < 1000 && dispatcher->PollEvent(event); ++i) dispatcher->Dispatch(event);
    }
};

std::vector<FWView*> PreOrder(FWView* root) {
    std::vector<FWView*> out;
    PreorderTraversal<FWView> walk;
    for (FWView* v = walk.Start(root); v; v = walk.Next()) out.push_back(v);
    return out;
}

// The layout as a window's views write it: format, counter, then each view's record.
std::vector<unsigned char> WriteLayout(FWViewMngr& manager, const std::string& path) {
    {
        GlobalSerialStream out(FWStr<255>(path.c_str()), SerialStream::kWriting, 0);
        std::vector<FWView*> views = PreOrder(manager.GetViewTree());
        out.WriteSInt32(2);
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
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

struct Expected {
    const char* className;
    int32_t id;
    int32_t parent;
    FWRect bounds;
};

void ExpectTree(FWViewMngr& manager, const std::vector<Expected>& expected) {
    std::vector<FWView*> views = PreOrder(manager.GetViewTree());
    ASSERT_EQ(views.size(), expected.size());
    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_STREQ(views[i]->GetClassName(), expected[i].className);
        EXPECT_EQ(views[i]->GetID(), expected[i].id);
        EXPECT_EQ(views[i]->GetParent() ? views[i]->GetParent()->GetID() : 0, expected[i].parent);
        EXPECT_EQ(views[i]->GetBounds(), expected[i].bounds);
    }
}

TEST_F(LayoutWindowTest, TreeEqualsTheSourceAndSurvivesWritingAndReadingBack) {
    const std::vector<Expected> source = {
        {"ParentWindow", 1001, 0, FWRect(0, 0, 240, 130)},
        {"FWView", 1002, 1001, FWRect(10, 10, 230, 100)},
        {"StaticText", 1003, 1002, FWRect(0, 0, 200, 16)},
        {"PushButton", 1004, 1002, FWRect(0, 24, 64, 46)},
        {"OKButton", 1005, 1002, FWRect(72, 24, 136, 46)},
        {"CancelButton", 1006, 1002, FWRect(144, 24, 208, 46)},
        {"StaticText", 1007, 1001, FWRect(10, 105, 230, 121)},
    };
    DialogWindow w;
    ASSERT_TRUE(w.Open(nullptr, 300));
    ExpectTree(w.ViewMngr(), source);
    EXPECT_NE(dynamic_cast<OKButton*>(w.ViewMngr().GetDefaultButton()), nullptr);
    EXPECT_NE(dynamic_cast<CancelButton*>(w.ViewMngr().GetCancelButton()), nullptr);
    w.Show();   // a shown window's root is visible, as the layout stores it

    const std::vector<unsigned char> written = WriteLayout(w.ViewMngr(), Path("first.wint"));
    DialogWindow again;
    ASSERT_TRUE(again.OpenAt(nullptr, FWRect(10, 10, 60, 60)));
    ASSERT_TRUE(again.ViewMngr().ReadLayoutData(written.data(), uint32_t(written.size())));
    ExpectTree(again.ViewMngr(), source);
    EXPECT_EQ(again.ViewMngr().GetIDCounter(), 1020);
    again.Show();
    EXPECT_EQ(WriteLayout(again.ViewMngr(), Path("second.wint")), written);
}

TEST_F(LayoutWindowTest, ClickOnAButtonReachesTheWindow) {
    DialogWindow w;
    ASSERT_TRUE(w.Open(nullptr, 300));
    w.Select();
    DeliverEvents();
    // The Apply button: (0, 24, 64, 46) in the group, whose origin puts it at (20, 44) in the window.
    // The first look at the input state presses the button there, which queues the button-down
    // message; the button then tracks the rest of the script.
    Win32Test::ScriptInput({At(w, 40, 54, true, 40), At(w, 40, 54, false, 1)});
    GetAsyncKeyState(VK_LBUTTON);
    DeliverEvents();
    EXPECT_EQ(w.hits, std::vector<int32_t>{1004});
}

}  // namespace
