// The object dialog base, the broadcasts and kind slots, the number entry on a real edit text, the modal
// input dialogs with nested range boxes, and applying a setting to other elements.
#include <cmath>
#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "animator/dialogs/ApplyToOthers.h"
#include "animator/dialogs/DialogControls.h"
#include "animator/dialogs/ModalInput.h"
#include "animator/dialogs/OVDialog.h"
#include "animator/dialogs/ObjectDialogs.h"
#include "animator/scene/ElementDeletion.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/UndoElementRecords.h"
#include "framework/controls/EditText.h"
#include "framework/controls/PushButton.h"
#include "framework/util/FWDefaultDecimals.h"
#include "util/NumText.h"
#include "util/ui/MessageBoxes.h"

namespace {

constexpr int32_t kTestLayout = 9100;

class TestDialog : public OVDialog {
public:
    explicit TestDialog(int32_t id = 402) : OVDialog(id, kTestLayout, false, nullptr) { StoreInitialFrame(); }
    int refreshes = 0;
};

std::string FieldText(FWAppWindow& window, int32_t id) {
    FWStr<255> text;
    Ctl_GetEditText(&window, id, &text);
    return text.GetText();
}

void SetField(FWAppWindow& window, int32_t id, const char* text) {
    FWStr<255> s(text);
    Ctl_SetEditText(&window, id, &s, nullptr);
}

std::pair<int, int> ClientSize(OVDialog& d) {
    const FWRect& r = d.GetClientRect();
    return {r.right - r.left, r.bottom - r.top};
}

// ---- Dialog base ------------------------------------------------------------------------------------

// The layout's content is 300 by 200; the client area adds the frame the window draws itself.
TEST_F(DialogsTest, TheBuiltFrameIsTheMinimumAndCloseOnlyHides) {
    TestDialog d;
    FWRect content;
    d.GetContentRect(content);
    EXPECT_EQ(std::make_pair(content.right - content.left, content.bottom - content.top), std::make_pair(300, 200));
    const auto [w, h] = ClientSize(d);
    EXPECT_EQ(std::make_pair(d.GetMinWidth(), d.GetMinHeight()), std::make_pair(w, h));
    d.SetSize(10, 10);
    EXPECT_EQ(ClientSize(d), std::make_pair(w, h));
    d.SetSize(int16_t(w + 100), int16_t(h - 50));
    EXPECT_EQ(ClientSize(d), std::make_pair(w + 100, h));
    EXPECT_TRUE(d.IsResizedFromMinimum(w + 100, h));
    d.RestoreFrame();
    EXPECT_EQ(ClientSize(d), std::make_pair(w, h));

    d.BringToFront();
    EXPECT_TRUE(OVDialog::IsShownById(402));
    EXPECT_FALSE(d.CanClose());
    EXPECT_FALSE(d.IsShown());
    EXPECT_EQ(OVDialog::Find(402), &d) << "still alive";
    EXPECT_EQ(OVDialog::Find(403), nullptr);
}

TEST_F(DialogsTest, ThreeQuickClicksAreOneSingleAndTwoDoubles) {
    TestDialog d;
    Win32Test::FreezeClock(true);
    Win32Test::AdvanceClock(100000);   // well past the start value of the click time
    EXPECT_FALSE(d.IsDoubleClick());
    Win32Test::AdvanceClock(50);
    EXPECT_TRUE(d.IsDoubleClick());
    Win32Test::AdvanceClock(50);
    EXPECT_TRUE(d.IsDoubleClick()) << "a completed double click does not restart the interval";
    Win32Test::AdvanceClock(2000);
    EXPECT_FALSE(d.IsDoubleClick());
}

TEST_F(DialogsTest, KeepOnScreenSendsAnOffScreenDialogHome) {
    // One screen of 800 by 600 at the frame's origin.
    FWU_SetScreenDeviceSource([]() -> FWScreenDevice* {
        static FWScreenDevice screen{};
        screen.bounds = FWRect(0, 0, 800, 600);
        screen.main = 1;
        return &screen;
    });
    TestDialog d;
    int32_t homeH = 0, homeV = 0;
    d.GetHome(homeH, homeV);
    d.MoveTo(5000, 5000);
    d.KeepOnScreen();
    int32_t h = 0, v = 0;
    d.GetPosition(h, v);
    EXPECT_EQ(std::make_pair(h, v), std::make_pair(homeH, homeV));
    d.MoveTo(homeH + 10, homeV + 10);
    d.KeepOnScreen();
    d.GetPosition(h, v);
    EXPECT_EQ(std::make_pair(h, v), std::make_pair(homeH + 10, homeV + 10));
    d.MoveTo(0, 30);   // on the screen's edge: off screen
    d.KeepOnScreen();
    d.GetPosition(h, v);
    EXPECT_EQ(std::make_pair(h, v), std::make_pair(homeH, homeV));
    FWU_SetScreenDeviceSource(FW_GetScreenDevices);
}

// ---- Broadcasts ---------------------------------------------------------------------------------------

std::vector<std::string> gCalls;

template <int Id>
ObjDlgModule RecordingModule() {
    ObjDlgModule m{};
    m.dialogId = Id;
    m.updateDialogTitle = [] { gCalls.push_back("title " + std::to_string(Id)); };
    m.refreshDialog = [] { gCalls.push_back("refresh " + std::to_string(Id)); };
    m.redrawDialogPreview = [](bool force) {
        gCalls.push_back("preview " + std::to_string(Id) + (force ? " forced" : ""));
    };
    m.refreshLists = [] { gCalls.push_back("lists " + std::to_string(Id)); };
    m.redrawSetMembers = [] { gCalls.push_back("members " + std::to_string(Id)); };
    return m;
}

template <int... Ids>
void RegisterRecorders(std::integer_sequence<int, Ids...>) {
    (ObjDlg_RegisterModule(RecordingModule<Ids>()), ...);
}

class Broadcasts : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        gCalls.clear();
        ObjDlg_ClearModules();
        RegisterRecorders(std::integer_sequence<int, 200, 202, 400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 410,
                                                411, 412, 413, 414, 415, 8100>{});
    }
    void TearDown() override {
        ObjDlg_ClearModules();
        DialogsTest::TearDown();
    }
    static std::vector<std::string> Take() { return std::exchange(gCalls, {}); }
};

TEST_F(Broadcasts, TitlesByKind) {
    ObjDlg_Broadcast(13, 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"title 400", "title 401", "title 402", "title 414", "title 403",
                                                "title 404", "title 8100", "title 405", "title 409", "title 410",
                                                "title 413"}))
        << "every title but the smoke, effector and IK-handle dialogs'";
    ObjDlg_Broadcast(13, kKindIKHandle);
    EXPECT_TRUE(Take().empty());
    ObjDlg_Broadcast(13, kKindEffector);
    EXPECT_EQ(Take(), (std::vector<std::string>{"title 406", "title 8100", "title 410"}));
}

TEST_F(Broadcasts, PreviewsListsAndMembersGoWhereTheirTablesSay) {
    ObjDlg_Broadcast(12, kKindSmoke);
    EXPECT_EQ(Take(), (std::vector<std::string>{"preview 403", "preview 407", "preview 414"}));
    ObjDlg_Broadcast(16, 414);
    ObjDlg_Broadcast(16, 404);
    EXPECT_EQ(Take(), (std::vector<std::string>{"preview 414 forced"}));
    ObjDlg_Broadcast(11, 412);   // the set dialog updates its buttons shown or not
    ObjDlg_Broadcast(11, 409);   // the world dialog only when shown
    ObjDlg_Broadcast(15, 412);
    ObjDlg_Broadcast(15, 400);
    EXPECT_EQ(Take(), (std::vector<std::string>{"lists 412", "members 412"}));
    ObjDlg_Broadcast(10, 412);   // reloaded even when hidden
    ObjDlg_Broadcast(10, 400);   // not shown: nothing
    EXPECT_EQ(Take(), (std::vector<std::string>{"refresh 412"}));
    EXPECT_FALSE(ObjDlg_Broadcast(17, 0));
}

TEST_F(Broadcasts, FollowingNullRefreshesOnlyShownDialogs) {
    TestDialog camera(400), light(401);
    light.BringToFront();
    ObjDlg_Broadcast(14, 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"refresh 401"}));
}

// ---- Kind slots -----------------------------------------------------------------------------------------

ObjDlgSlot gSlot{402, 1, [](OVDialog& d) { ++static_cast<TestDialog&>(d).refreshes; }};

void RegisterSlotModule() {
    ObjDlgModule m{};
    m.dialogId = 402;
    m.showDialog = [](NodeHeader* e) { ObjDlgSlot_Show(gSlot, e); };
    m.setDialogElement = [](NodeHeader* e) { ObjDlgSlot_SetElement(gSlot, e); };
    m.isDialogElement = [](const NodeHeader* e) { return ObjDlgSlot_IsElement(gSlot, e); };
    m.updateDialogTitle = [] { ObjDlgSlot_UpdateTitle(gSlot); };
    m.refreshDialog = [] { ObjDlgSlot_Refresh(gSlot); };
    m.hideDialogOnDelete = [] { ObjDlgSlot_Hide(gSlot); };
    ObjDlg_RegisterModule(m);
}

TEST_F(DialogsTest, AKindSlotShowsRetitlesFollowsAndLetsGo) {
    ObjDlg_ClearModules();
    ObjDlgSlot_Create(gSlot, [] { return static_cast<OVDialog*>(new TestDialog(402)); });
    RegisterSlotModule();
    auto& dialog = static_cast<TestDialog&>(*gSlot.dialog);
    NodeHeader* a = Make(kKindGroup, "A group with a rather long name");
    NodeHeader* b = Make(kKindGroup, "b");

    ObjDlg_Broadcast(9, reinterpret_cast<intptr_t>(a));
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.refreshes, 1) << "a hidden dialog is refreshed before it is shown";
    EXPECT_EQ(std::string(dialog.GetTitle().GetText()), "Properties of A group with a r");
    ObjDlg_DispatchQueued();   // the 14 that the show posted refreshes once more
    EXPECT_EQ(dialog.refreshes, 2);

    ObjDlg_FollowElement(b);
    EXPECT_TRUE(ObjDlgSlot_IsElement(gSlot, b));
    EXPECT_EQ(std::string(dialog.GetTitle().GetText()), "Properties of b");

    ObjDlg_LetGoOfElement(a);
    EXPECT_TRUE(dialog.IsShown()) << "another element: nothing";
    ObjDlg_LetGoOfElement(b);
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_TRUE(ObjDlgSlot_IsElement(gSlot, nullptr));

    ObjDlgSlot_Delete(gSlot);
    ObjDlg_ClearModules();
}

// A deletion lets every dialog that shows the element go, a world's included.
TEST_F(DialogsTest, DeletingAnElementHidesTheDialogsThatShowIt) {
    ObjDlg_ClearModules();
    ObjDlgSlot_Create(gSlot, [] { return static_cast<OVDialog*>(new TestDialog(409)); });
    ObjDlgModule m{};
    m.dialogId = 409;
    m.isDialogElement = [](const NodeHeader* e) { return ObjDlgSlot_IsElement(gSlot, e); };
    m.hideDialogOnDelete = [] { ObjDlgSlot_Hide(gSlot); };
    ObjDlg_RegisterModule(m);
    ElementDeletionServices services{};
    services.dialogsLetGo = ObjDlg_LetGoOfElement;
    Elem_SetDeletionServices(&services);

    NodeHeader* world = Make(kKindWorld, "world");
    ObjDlgSlot_Show(gSlot, world);
    ASSERT_TRUE(gSlot.dialog->IsShown());
    Elem_Delete(world, false);
    EXPECT_FALSE(gSlot.dialog->IsShown());
    EXPECT_TRUE(ObjDlgSlot_IsElement(gSlot, nullptr));

    Elem_SetDeletionServices(nullptr);
    ObjDlgSlot_Delete(gSlot);
    ObjDlg_ClearModules();
}

TEST_F(DialogsTest, ASlotWhoseDialogFailedToBuildDoesNothing) {
    ObjDlgSlot slot{402, 1, nullptr};
    ObjDlgSlot_Create(slot, []() -> OVDialog* { return new OVDialog(402, 4242, false, nullptr); });   // no layout 4242
    EXPECT_EQ(slot.dialog, nullptr);
    NodeHeader* g = Make(kKindGroup, "g");
    Notify_DestroyHub();
    ObjDlgSlot_Show(slot, g);
    ObjDlgSlot_Hide(slot);
    ObjDlgSlot_UpdateTitle(slot);
    EXPECT_FALSE(ObjDlgSlot_IsElement(slot, g));
    EXPECT_TRUE(Notify_IsEmpty()) << "nothing was shown, so nothing was posted";
}

// ---- Number entry ---------------------------------------------------------------------------------------

TEST_F(DialogsTest, NumberEntryCorrectsByKindAndKeepsUntouchedValues) {
    // The decimal-places preference sets both the fields' printing and the entry's comparison.
    const int16_t decimals = FW_DefaultDecimals;
    Num_SetFormatDefaults(decimals, 0);
    TestDialog d;
    struct Case {
        const char* typed;
        int32_t kind;
        double before;
        double after;
        const char* shown;
    } cases[] = {
        {"0", kNumberPositiveWhole, 7, 1, "1.0"},
        {"-3", kNumberPositiveWhole, 7, 1, "1.0"},
        {"4", kNumberNegativeWhole, -7, -1, "-1.0"},
        {"-2", kNumberNonNegativeWhole, 7, 0, "0.0"},
        {"2.5", kNumberNonNegativeWhole, 7, 2.5, "2.5"},
        {"@/2", kNumberNonNegativeWhole, 5, 3, "3.0"},
        {"@*2", kNumberReal, 1.25, 2.5, "2.5"},
    };
    for (const Case& c : cases) {
        SetField(d, 5, c.typed);
        double v = c.before;
        EXPECT_TRUE(Dlg_ReadEditTextNumber(&d, 5, c.kind, &v)) << c.typed;
        EXPECT_EQ(v, c.after) << c.typed << " kind " << c.kind;
        EXPECT_EQ(FieldText(d, 5), c.shown) << c.typed << " kind " << c.kind;
    }

    const double precise = 0.1234567891234;
    Ctl_SetEditTextReal(&d, 5, float(precise), nullptr);
    double v = precise;
    EXPECT_FALSE(Dlg_ReadEditTextNumber(&d, 5, kNumberReal, &v));
    EXPECT_EQ(std::memcmp(&v, &precise, sizeof v), 0) << "an untouched field keeps the value bit for bit";

    int32_t i = 9;
    SetField(d, 5, "0");
    EXPECT_TRUE(Dlg_ReadEditTextInt(&d, 5, kNumberPositiveWhole, &i));
    EXPECT_EQ(i, 1);
    EXPECT_FALSE(Dlg_ReadEditTextNumber(&d, 6, kNumberReal, &v)) << "view 6 is no edit text";
}

TEST_F(DialogsTest, ALimitedEntryGoesThroughTheRangeBox) {
    TestDialog d;
    d.BringToFront();
    const FWStr<255> name("Opacity");
    double value = 0.5;
    SetField(d, 5, "1.5");
    const bool upper = WhileModal({[](FWAppWindow& box) { ClickView(box, FWModalOutOfRange::kMaximumItem); },
                                   [](FWAppWindow& box) { ClickView(box, 2); }},
                                  [&] { return Dlg_ReadEditTextNumberInRange(&d, 5, kNumberReal, &value, 0, 1, 0.5, name); });
    EXPECT_TRUE(upper);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(FieldText(d, 5), "1.0");

    value = 0.5;
    SetField(d, 5, "1.5");
    const bool cancelled = WhileModal({[](FWAppWindow& box) { ClickView(box, 3); }},
                                      [&] { return Dlg_ReadEditTextNumberInRange(&d, 5, kNumberReal, &value, 0, 1, 0.5, name); });
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(value, 0.5);
    EXPECT_EQ(FieldText(d, 5), "0.5") << "the old value is back in the field";
}

TEST_F(DialogsTest, ControlFunctionsAnswerNeutrallyForMissingOrOtherControls) {
    TestDialog d;
    EXPECT_EQ(Dlg_SetStaticText(&d, 6, FWStr<15>("Ready"), nullptr), 1);
    EXPECT_EQ(Dlg_SetStaticText(&d, 6, FWStr<15>("Ready"), nullptr), 0) << "unchanged text";
    EXPECT_EQ(Dlg_SetStaticText(&d, 5, FWStr<15>("x"), nullptr), 0) << "view 5 is an edit text";
    EXPECT_EQ(Dlg_SetStaticText(&d, 99, FWStr<15>("x"), nullptr), 0);
    SetField(d, 5, "abc");
    EXPECT_TRUE(Dlg_EditTextHasText(&d, 5)) << "any text counts";
    EXPECT_FALSE(Dlg_EditTextHasText(&d, 6));
    EXPECT_EQ(Dlg_ListGetSelectedIndex(&d, 5), 0);
    Dlg_SetPushButtonTitle(&d, 7, FWStr<15>("Apply all"), false, nullptr);
    EXPECT_EQ(std::string(static_cast<PushButton*>(d.ViewMngr().FindView(7))->GetTitle().GetText()), "Apply all");
    Dlg_ShowView(&d, 7, false);
    EXPECT_FALSE(d.ViewMngr().FindView(7)->IsVisible());
    FWRect r;
    EXPECT_EQ(Dlg_GetViewRect(&d, 42, r), nullptr);
}

// ---- Modal input ----------------------------------------------------------------------------------------

TEST_F(DialogsTest, AFrameSkipIsStoredAsAShortAndSliderLimitsAreOrdered) {
    int32_t skip = 3;
    const bool changed = WhileModal({[](FWAppWindow& dialog) {
                                        SetField(dialog, 2, "40000");
                                        ClickView(dialog, 1);
                                    }},
                                    [&] { return FrameSkip_Ask(skip); });
    EXPECT_TRUE(changed);
    EXPECT_EQ(skip, 32760);

    float lower = 5, upper = 2;
    const bool ok = WhileModal({[](FWAppWindow& dialog) { ClickView(dialog, 1); }},
                               [&] { return SliderRange_Ask(lower, upper, true, true); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::make_pair(lower, upper), std::make_pair(2.0f, 5.0f));

    FWStr<255> name("Set");
    const bool named = WhileModal({[](FWAppWindow& dialog) { ClickView(dialog, 3); }},
                                  [&] { return EnterName_Ask(name, 255); });
    EXPECT_FALSE(named);
    EXPECT_EQ(std::string(name.GetText()), "Set");
}

TEST_F(DialogsTest, RealAskAppliesItsCallersLimits) {
    const FWStr<255> label("Time budget");
    double seconds = 1;
    std::string boxKind;
    const bool ok = WhileModal({[](FWAppWindow& dialog) {
                                    SetField(dialog, 5, "-4");
                                    ClickView(dialog, 1);
                                },
                                [&](FWAppWindow& box) {
                                    boxKind = dynamic_cast<FWModalOutOfRange*>(&box) ? "range box" : "other";
                                    ClickView(box, FWModalOutOfRange::kMinimumItem);
                                },
                                [](FWAppWindow& box) { ClickView(box, 2); }},
                               [&] { return Real_Ask(label, 0, 60, seconds); });
    EXPECT_EQ(boxKind, "range box") << "the nested range box came up over the dialog";
    EXPECT_TRUE(ok);
    EXPECT_EQ(seconds, 0.0);
}

// ---- Apply to others ------------------------------------------------------------------------------------

TEST_F(DialogsTest, ModifierKeysDecodeToTargetGroups) {
    const struct {
        int32_t modifiers;
        int32_t code;
    } cases[] = {{0, 0}, {1, 1}, {1 | 4, 2}, {1 | 4 | 2, 3}, {1 | 2, 4}, {2 | 4, 0}};
    for (const auto& c : cases) EXPECT_EQ(ApplyTo_Decode(c.modifiers), c.code) << "modifiers " << c.modifiers;
}

TEST_F(DialogsTest, TargetsNeverIncludeTheSourceAndKeepToTheKindWhenAsked) {
    NodeHeader* root = Make(kKindGroup, "root");
    NodeHeader* child1 = Make(kKindGroup, "c1", root);
    NodeHeader* child2 = Make(kKindLight, "c2", root);
    NodeHeader* grandchild = Make(kKindGroup, "gc", child1);
    SelectionSet* set = SelSet_New(nullptr);
    SelSet_Insert(nullptr, set);
    for (NodeHeader* e : {root, child2, grandchild}) SelSet_AddElement(set, e);

    using V = std::vector<NodeHeader*>;
    // Scene order puts lights before groups: c2, c1; the children walk hands out the last first.
    EXPECT_EQ(ApplyTo_Targets(kApplyToChildren, root, false), (V{child1, child2}));
    EXPECT_EQ(ApplyTo_Targets(kApplyToDescendants, root, true), (V{child1, grandchild}));
    EXPECT_EQ(ApplyTo_Targets(kApplyToSet | (1 << 16), root, true), (V{grandchild}));
    EXPECT_EQ(ApplyTo_Targets(kApplyToSet | (1 << 16), root, false), (V{child2, grandchild}));
    EXPECT_TRUE(ApplyTo_Targets(kApplyToSet | (2 << 16), root, false).empty()) << "no second set";
    EXPECT_EQ(ApplyTo_Targets(kApplyToAllOthers, child1, true), (V{root, grandchild}));
}

TEST_F(DialogsTest, ACopyToThreeElementsUndoesInOneStep) {
    NodeHeader* source = Make(kKindLight, "source");
    NodeHeader* others[] = {Make(kKindLight, "one"), Make(kKindLight, "two"), Make(kKindLight, "three")};
    Undo_BeginStep();
    ApplyTo_SameKind(
        [](NodeHeader* from, NodeHeader* to, int32_t, intptr_t) {
            Undo_RecordName(to);
            FWStr<31> name;
            Elem_GetName(from, name);
            Elem_SetName(to, name);
        },
        1 /* Alt */, source, 0);
    Undo_EndStep();
    for (NodeHeader* e : others) {
        FWStr<31> n;
        Elem_GetName(e, n);
        EXPECT_EQ(std::string(n.GetText()), "source");
    }
    Undo_UndoLastStep();
    const char* names[] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i) {
        FWStr<31> n;
        Elem_GetName(others[i], n);
        EXPECT_EQ(std::string(n.GetText()), names[i]);
    }
}

}  // namespace
