// Modal and modeless dialogs with real buttons: clicks and keys through injected input, the nested
// loop, validation, nesting, dropped events, and applying once.
#include "framework/app/FWModalDialog.h"

#include "framework/app/FWViewMngr.h"
#include "framework/app/IdleDeleter.h"
#include "framework/controls/PushButton.h"
#include "ControlsFixture.h"

namespace {

// A document window with one plain button; it records the hits that reach it.
class HitWindow : public FWAppWindow {
public:
    HitWindow() : FWAppWindow(kFWDocumentWindowKind, FWRect(20, 20, 320, 220)) {
        FWStr<31> title("Press");
        button = new PushButton(this, FWRect(40, 40, 120, 70), &title, 0);
        GetRootView()->AddLastChild(button);
    }
    bool HandleControlHit(FWView* view) override {
        hits.push_back(view);
        return true;
    }
    bool KeyDown(const FWEvent& event) override {
        keys.push_back(event.GetCharCode());
        return true;
    }
    PushButton* button;
    std::vector<FWView*> hits;
    std::vector<uint8_t> keys;
};

// A modal dialog with OK and Cancel buttons made in code; Validate answers as told.
class TestModal : public FWModalDialog {
public:
    explicit TestModal(const FWRect& at = FWRect(150, 100, 450, 260), bool withCancel = true) : FWModalDialog(at) {
        ok = new OKButton(this, FWRect(200, 110, 280, 140));
        GetRootView()->AddLastChild(ok);
        ok->MakeDefaultButton();
        if (withCancel) {
            cancel = new CancelButton(this, FWRect(100, 112, 180, 138));
            GetRootView()->AddLastChild(cancel);
            cancel->MakeCancelButton();
        }
    }
    bool Validate(FWView* view) override {
        ++validations;
        return FWModalDialog::Validate(view) && accept;
    }
    OKButton* ok;
    CancelButton* cancel = nullptr;
    bool accept = true;
    int validations = 0;
};

class TestModeless : public FWModelessDialog {
public:
    explicit TestModeless(int* applies) : FWModelessDialog(FWRect(150, 100, 450, 260)), applies(applies) {
        ok = new OKButton(this, FWRect(200, 110, 280, 140));
        cancel = new CancelButton(this, FWRect(100, 112, 180, 138));
        GetRootView()->AddLastChild(ok);
        GetRootView()->AddLastChild(cancel);
        ok->MakeDefaultButton();
        cancel->MakeCancelButton();
    }
    bool Apply(FWView*) override {
        ++*applies;
        return accept;
    }
    OKButton* ok;
    CancelButton* cancel;
    bool accept = true;
    int* applies;   // outside the dialog: it is deleted at idle time
};

using DialogTest = ControlsTest;

FWPoint Middle(const FWView& view) {
    const FWRect r = view.GetBoundsInWindow();
    return FWPoint(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2));
}

// Runs the dialog; each time the timer fires the next action runs inside the dialog's own loop.
bool RunWith(FWModalDialog& dialog, std::vector<std::function<void()>> actions) {
    size_t next = 0;
    CallbackTimer step([&] {
        if (next < actions.size()) actions[next++]();
    });
    FW_StartTimer(&step, 15);
    const bool answer = dialog.RunModal();
    FW_StopTimer(&step);
    return answer;
}

TEST_F(DialogTest, ClickingAButtonReportsTheHitToItsWindow) {
    HitWindow window;
    window.Show();
    const FWPoint at = Middle(*window.button);
    Click(window, at.h, at.v);
    Deliver();
    ASSERT_EQ(window.hits.size(), 1u);
    EXPECT_EQ(window.hits[0], window.button);
    EXPECT_FALSE(window.button->IsPressed()) << "a plain button springs back";

    Click(window, 10, 10);   // beside the button
    Deliver();
    EXPECT_EQ(window.hits.size(), 1u);
}

TEST_F(DialogTest, DraggingOutOfAButtonReportsNothingAndTogglesKeepTheirState) {
    HitWindow window;
    window.Show();
    const FWPoint at = Middle(*window.button);
    const FWEvent down = [&] {
        FWEvent e(kFWMouseDownEvent, &window, 0);
        e.localPoint = at;
        return e;
    }();
    Win32Test::ScriptInput({At(window, at.h, at.v, true, 4), At(window, 200, 150, true, 4), At(window, 200, 150, false)});
    window.button->MouseDown(down);
    EXPECT_TRUE(window.hits.empty());
    EXPECT_FALSE(window.button->IsPressed());

    window.button->SetToggle(true);
    Win32Test::ScriptInput({At(window, at.h, at.v, true, 4), At(window, at.h, at.v, false)});
    window.button->MouseDown(down);
    EXPECT_EQ(window.hits.size(), 1u);
    EXPECT_TRUE(window.button->IsPressed()) << "a toggle keeps the flipped state";
}

TEST_F(DialogTest, ModalLoopEndsWithTheButtonClicked) {
    TestModal dialog;
    EXPECT_TRUE(RunWith(dialog, {[&] {
        const FWPoint at = Middle(*dialog.ok);
        Click(dialog, at.h, at.v);
    }}));
    EXPECT_EQ(dialog.validations, 1);
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(FW_GetModalCount(), 0);
    EXPECT_FALSE(RunWith(dialog, {[&] {
        const FWPoint at = Middle(*dialog.cancel);
        Click(dialog, at.h, at.v);
    }}));
}

TEST_F(DialogTest, RefusedValidationKeepsTheDialogOpen) {
    TestModal dialog;
    dialog.accept = false;
    bool stillOpen = false;
    EXPECT_FALSE(RunWith(dialog, {[&] { Type(VK_RETURN); },
                                  [&] {
                                      stillOpen = dialog.IsShown() && FW_GetCurrentModalDialog() == &dialog;
                                      Type(VK_ESCAPE);
                                  }}));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(dialog.validations, 1);
}

TEST_F(DialogTest, ReturnAndEscapeActOnTheMarkedButtons) {
    TestModal dialog;
    dialog.Show();
    EXPECT_TRUE(dialog.KeyDown(KeyEvent(kFWCharReturn)));
    EXPECT_TRUE(dialog.IsDone());
    EXPECT_TRUE(dialog.GetResult());
    EXPECT_TRUE(RunWith(dialog, {[] { Type(VK_RETURN); }}));
    EXPECT_FALSE(RunWith(dialog, {[] { Type(VK_ESCAPE); }}));
    dialog.Show();
    EXPECT_TRUE(dialog.KeyDown(KeyEvent('.', kFWModControl)));
    EXPECT_TRUE(dialog.IsDone());
    EXPECT_FALSE(dialog.GetResult());
    dialog.Hide();
}

TEST_F(DialogTest, QuitDuringTheModalLoopEndsItAsACancel) {
    TestModal dialog;
    EXPECT_FALSE(RunWith(dialog, {[] { FW_GetEventDispatcher()->Quit(); }}));
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(FW_GetModalCount(), 0);
}

TEST_F(DialogTest, KeysWithoutAnOperableButton) {
    TestModal dialog;
    dialog.Show();
    dialog.ok->SetDisabled(true);
    EXPECT_FALSE(dialog.KeyDown(KeyEvent(kFWCharReturn))) << "a disabled default button does not take Return";
    EXPECT_FALSE(dialog.IsDone());
    dialog.Hide();

    TestModal bare(FWRect(150, 100, 450, 260), false);
    bare.Show();
    EXPECT_TRUE(bare.KeyDown(KeyEvent(kFWCharEscape))) << "Escape is taken without a cancel button";
    EXPECT_FALSE(bare.IsDone());
    EXPECT_FALSE(bare.KeyDown(KeyEvent('x')));
    bare.Hide();
}

TEST_F(DialogTest, NestedModalDialogsRestoreTheOuterOne) {
    TestModal outer;
    TestModal inner(FWRect(200, 150, 400, 300));
    outer.Show();
    EXPECT_EQ(FW_GetCurrentModalDialog(), &outer);
    inner.Show();
    EXPECT_EQ(FW_GetModalCount(), 2);
    EXPECT_EQ(FW_GetCurrentModalDialog(), &inner);
    inner.Hide();
    EXPECT_EQ(FW_GetModalCount(), 1);
    EXPECT_EQ(FW_GetCurrentModalDialog(), &outer);
    {
        TestModal shownWhenDeleted(FWRect(200, 150, 400, 300));
        shownWhenDeleted.Show();
        EXPECT_EQ(FW_GetModalCount(), 2);
    }
    EXPECT_EQ(FW_GetModalCount(), 1);
    EXPECT_EQ(FW_GetCurrentModalDialog(), &outer);
    outer.Hide();
    EXPECT_EQ(FW_GetModalCount(), 0);
    EXPECT_EQ(FW_GetCurrentModalDialog(), nullptr);
}

TEST_F(DialogTest, OtherWindowsGetOnlyTheirPaintDuringTheModalLoop) {
    HitWindow other;
    other.Show();
    Deliver();
    TestModal dialog;
    bool painted = false;
    RunWith(dialog, {[&] {
                         PostMessageA(other.GetHandle(), WM_KEYDOWN, 'K', 1);
                         other.InvalidateRect(nullptr);
                         const FWPoint at = Middle(*other.button);
                         Click(other, at.h, at.v);
                     },
                     [&] {
                         painted = GetUpdateRect(other.GetHandle(), nullptr, FALSE) == FALSE;
                         Type(VK_ESCAPE);
                     }});
    EXPECT_TRUE(other.keys.empty());
    EXPECT_TRUE(other.hits.empty());
    EXPECT_TRUE(painted) << "the other window was repainted";
}

TEST_F(DialogTest, ModelessOKKeepsRefusedValuesAndAppliesOnce) {
    int applies = 0;
    auto* dialog = new TestModeless(&applies);
    dialog->Show();
    dialog->accept = false;
    EXPECT_TRUE(dialog->HandleControlHit(dialog->ok));
    EXPECT_FALSE(dialog->IsClosing()) << "refused values keep the dialog open";
    EXPECT_FALSE(dialog->GetApplied());

    dialog->accept = true;
    EXPECT_TRUE(dialog->KeyDown(KeyEvent(kFWCharReturn)));
    EXPECT_EQ(applies, 2) << "Return applied once";
    EXPECT_TRUE(dialog->IsClosing());
    EXPECT_TRUE(dialog->GetApplied());
    EXPECT_TRUE(dialog->HandleControlHit(dialog->ok));
    EXPECT_EQ(applies, 2) << "a closing dialog takes no second confirmation";
    FW_FlushDeletes();
    EXPECT_TRUE(app->GetWindows().empty()) << "deleted at idle time";
}

TEST_F(DialogTest, ModelessReturnThroughTheEventLoop) {
    int applies = 0;
    auto* dialog = new TestModeless(&applies);
    dialog->Show();
    SetFocus(dialog->GetHandle());
    Type(VK_RETURN);
    Deliver();
    FW_FlushDeletes();
    EXPECT_EQ(applies, 1);
    EXPECT_TRUE(app->GetWindows().empty());
}

TEST_F(DialogTest, ModelessCancelAndEscapeCloseWithoutApplying) {
    int applies = 0;
    for (bool byKey : {false, true}) {
        auto* dialog = new TestModeless(&applies);
        dialog->Show();
        if (byKey) EXPECT_TRUE(dialog->KeyDown(KeyEvent(kFWCharEscape)));
        else EXPECT_TRUE(dialog->HandleControlHit(dialog->cancel));
        EXPECT_TRUE(dialog->IsClosing());
        FW_FlushDeletes();
    }
    EXPECT_EQ(applies, 0);
    EXPECT_TRUE(app->GetWindows().empty());
}

TEST_F(DialogTest, StandardRectIsCentredAndRaised) {
    FWRect screen;
    FW_GetScreenRect(screen);
    const FWRect r = FWModalDialog::GetStandardRect(200, 120);
    EXPECT_EQ(r.Width(), 200);
    EXPECT_EQ(r.Height(), 120);
    EXPECT_EQ(r.left, screen.left + (screen.Width() - 200) / 2);
    EXPECT_EQ(r.top, screen.top + (screen.Height() - 120) / 2 - screen.Height() / 6);
}

}  // namespace
