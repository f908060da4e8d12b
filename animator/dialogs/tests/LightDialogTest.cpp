// The light dialog: loading, the type-dependent controls, the cone's range by shadows, the boxes that
// need shadows, the second method's values, the method change and its undo, all through the handlers.
#include "DialogsFixture.h"

#include "animator/dialogs/LightDialog.h"
#include "animator/dialogs/ObjectDialogs.h"
#include "animator/kinds/light/LightKind.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementValues.h"
#include "animator/scene/TimeBase.h"
#include "animator/scene/UndoChannelRecords.h"
#include "framework/controls/CheckBox.h"
#include "framework/controls/EditText.h"
#include "framework/controls/Popup.h"
#include "util/ui/MessageBoxes.h"

namespace {

class LightDialogTest : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        Light_RegisterKind();
        Time_InitDefaults();
        Undo_RegisterChannelRecordHandlers();
        ObjDlg_ClearModules();
        LightDialog_Register();
        LightDialog_Create();
        ASSERT_NE(LightDialog_Get(), nullptr);
        light = Elem_CreateNamed(kKindLight, "Key");
        Scene_AddElement(light);
        Light_ShowDialog(light);
    }
    void TearDown() override {
        LightDialog_Destroy();
        ObjDlg_ClearModules();
        DialogsTest::TearDown();
    }

    DFWDialogLight& D() { return *LightDialog_Get(); }
    LightElementRecord* L() { return Light_AsRecord(light); }
    double Channel(int32_t id) {
        double v = 0;
        Chan_GetCurrentValue(Chan_Find(Elem_GetChannels(light), id), kValueDouble, &v);
        return v;
    }
    void Type(int32_t id, const char* text) {
        FWStr<255> s(text);
        Ctl_SetEditText(&D(), id, &s, nullptr);
        D().ControlHit(D().ViewMngr().FindView(id));
    }
    std::string Text(int32_t id) {
        FWStr<255> s;
        Ctl_GetEditText(&D(), id, &s);
        return s.GetText();
    }
    void Tick(int32_t id, bool on) {
        Ctl_SetCheckBox(&D(), id, on, nullptr);
        EXPECT_TRUE(D().HandleControlHit(D().ViewMngr().FindView(id)));
    }

    NodeHeader* light = nullptr;
};

TEST_F(LightDialogTest, ShowsTheLightAndFollowsItsType) {
    EXPECT_TRUE(D().IsShown());
    EXPECT_TRUE(LightDialog_IsCurrent(light));
    EXPECT_EQ(Ctl_GetPopup(&D(), 3), L()->lightType - 1);

    struct Case {
        int16_t type;
        bool shadows, v47, v33, v35, v34, v36;
    } cases[] = {
        {1, false, true, true, false, false, false}, {1, true, true, true, false, true, false},
        {2, true, false, false, false, true, false}, {4, true, true, true, false, false, false},
        {5, false, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        Light_SetType(light, c.type);
        L()->castsShadows = c.shadows;
        LightDialog_Refresh();
        EXPECT_EQ(Dlg_IsViewVisible(&D(), 47), c.v47) << c.type;
        EXPECT_EQ(Dlg_IsViewVisible(&D(), 33), c.v33) << c.type;
        EXPECT_EQ(Dlg_IsViewVisible(&D(), 35), c.v35) << c.type;
        EXPECT_EQ(Dlg_IsViewVisible(&D(), 34), c.v34) << c.type << " shadows " << c.shadows;
        EXPECT_EQ(Dlg_IsViewVisible(&D(), 36), c.v36) << c.type;
    }

    // The type pop-up: one undo step puts the old type back.
    Light_SetType(light, 3);
    LightDialog_Refresh();
    Ctl_SetPopup(&D(), 3, 0, nullptr);
    D().HandleControlHit(D().ViewMngr().FindView(3));
    EXPECT_EQ(L()->lightType, 1);
    Undo_UndoLastStep();
    EXPECT_EQ(L()->lightType, 3);
}

TEST_F(LightDialogTest, NoCurrentLightIgnoresEveryHit) {
    LightDialog_ClearCurrent();
    const uint8_t before = L()->showCone;
    Ctl_SetCheckBox(&D(), 4, !before, nullptr);
    EXPECT_TRUE(D().HandleControlHit(D().ViewMngr().FindView(4))) << "answered as handled";
    EXPECT_EQ(L()->showCone, before);
    Type(31, "7");
    EXPECT_NE(Channel(2040), 7.0);
}

TEST_F(LightDialogTest, DraggedValuesReachOnlyTheCurrentLightsFields) {
    const double position[3] = {3, 4, 0};
    LightDialog_ShowDraggedValue(light, 1, position);
    EXPECT_EQ(Text(13), "3.0");
    EXPECT_EQ(Text(14), "4.0");
    NodeHeader* other = Elem_CreateNamed(kKindLight, "Fill");
    Scene_AddElement(other);
    const double cone = 12;
    LightDialog_ShowDraggedValue(other, 42, &cone);
    EXPECT_NE(Text(34), "12.0");
    LightDialog_ShowDraggedValue(light, 42, &cone);
    EXPECT_EQ(Text(34), "12.0");
}

TEST_F(LightDialogTest, TheConeIsLimitedOnlyWithShadows) {
    L()->castsShadows = 0;
    Type(34, "200");
    EXPECT_EQ(Channel(2010), 200.0) << "without shadows 200 is accepted";

    L()->castsShadows = 1;
    double shownMinimum = -1, shownMaximum = -1, shownDefault = -1;
    WhileModal({[&](FWAppWindow& box) {
                    auto& range = dynamic_cast<FWModalOutOfRange&>(box);
                    shownMinimum = range.minimum;
                    shownMaximum = range.maximum;
                    shownDefault = range.defaultValue;
                    ClickView(box, FWModalOutOfRange::kDefaultItem);
                },
                [](FWAppWindow& box) { ClickView(box, 2); }},
               [&] {
                   Type(34, "250");
                   return 0;
               });
    EXPECT_EQ(shownMinimum, 0.0);
    EXPECT_EQ(shownMaximum, double(179.99f));
    EXPECT_EQ(shownDefault, 30.0);
    EXPECT_EQ(Channel(2010), 30.0);
}

TEST_F(LightDialogTest, ShadowBoxesTurnShadowsOnInTheSameStep) {
    for (int32_t box : {95, 113}) {
        L()->castsShadows = 0;
        L()->effectAShadows = L()->effectBShadows = 0;
        LightDialog_Refresh();
        Tick(box, true);
        EXPECT_EQ(box == 95 ? L()->effectAShadows : L()->effectBShadows, 1);
        EXPECT_EQ(L()->castsShadows, 1);
        EXPECT_TRUE(Ctl_GetCheckBox(&D(), 60));
        Undo_UndoLastStep();
        EXPECT_EQ(L()->castsShadows, 0) << box;
        EXPECT_EQ(box == 95 ? L()->effectAShadows : L()->effectBShadows, 0) << box;
    }
}

TEST_F(LightDialogTest, SecondMethodCountSwitchesItsOptionOn) {
    L()->shadow.optionWord1 = 0;
    L()->shadow.count = 3;
    LightDialog_Refresh();
    Type(83, "12.7");
    EXPECT_EQ(L()->shadow.count, 12);
    EXPECT_EQ(L()->shadow.optionWord1 & 2, 2);
    EXPECT_TRUE(Ctl_GetCheckBox(&D(), 81));
    // The count and the option word are one step; undo replays the word into the light's current method.
    L()->shadow.method = 1;
    Undo_UndoLastStep();
    EXPECT_EQ(L()->shadow.count, 3);
    EXPECT_EQ(L()->shadow.optionWord1, 0);
}

TEST_F(LightDialogTest, MethodChangeIsUndoneWithTheWordsItReset) {
    L()->castsShadows = 0;
    L()->shadow.method = 0;
    L()->shadow.optionWord1 = 5;
    L()->shadow.secondWord1 = 9;
    L()->shadow.count = 40;
    LightDialog_Refresh();
    Ctl_SetPopup(&D(), 61, 1, nullptr);
    D().HandleControlHit(D().ViewMngr().FindView(61));
    EXPECT_EQ(L()->shadow.method, 1);
    EXPECT_EQ(L()->shadow.optionWord1, 0) << "the chosen method starts from its defaults";
    EXPECT_EQ(L()->shadow.count, 12);
    EXPECT_EQ(L()->castsShadows, 1);

    Undo_UndoLastStep();
    EXPECT_EQ(L()->shadow.method, 0);
    EXPECT_EQ(L()->shadow.optionWord1, 5);
    EXPECT_EQ(L()->shadow.secondWord1, 9);
    EXPECT_EQ(L()->shadow.count, 40);
    EXPECT_EQ(L()->castsShadows, 0);
}

}  // namespace

namespace {

class LightPlacementTest : public LightDialogTest {
protected:
    void Aim(const double (&position)[3], const double (&target)[3]) {
        Elem_SetPosition(light, position, 7, 0);
        Elem_SetRotation(light, target, 7, 0);
        LightDialog_Refresh();
    }
    void Get(double (&position)[3], double (&target)[3]) {
        double r = 0;
        Light_GetAimChannels(light, position, target, &r);
    }
};

TEST_F(LightPlacementTest, TypedDistanceMovesOnlyTheTargetAndNeverOntoThePosition) {
    Aim({1, 0, 0}, {1, 0, 10});
    double p[3], t[3];
    Type(26, "5");
    Get(p, t);
    EXPECT_DOUBLE_EQ(t[2], 5.0);
    EXPECT_DOUBLE_EQ(p[0], 1.0) << "the position never moves";
    EXPECT_EQ(Text(20), "5.0");

    Type(26, "0");
    Get(p, t);
    EXPECT_GT(t[2], 0.0) << "zero counts as 0.00001";
    EXPECT_NEAR(t[2], 0.00001, 1e-9);

    Aim({2, 2, 2}, {2, 2, 2});
    Type(26, "3");
    Get(p, t);
    EXPECT_DOUBLE_EQ(t[0], 2.0) << "coinciding position and target stay together";
    EXPECT_DOUBLE_EQ(t[2], 2.0);

    Type(13, "4");
    Get(p, t);
    EXPECT_DOUBLE_EQ(p[0], 4.0);
}

TEST_F(LightPlacementTest, ARollDragShowsTheRollAndEndsInOneStep) {
    Aim({0, 0, 0}, {0, 0, 10});
    Type(25, "15");
    EXPECT_EQ(Channel(1110), 15.0);
    Undo_ClearCanUndo();
    D().TrackRoll(0, 15);
    D().TrackRoll(1, 30);
    EXPECT_EQ(Channel(1110), 30.0) << "the drag shows the roll as it goes";
    EXPECT_EQ(Text(25), "30.0");
    D().TrackRoll(1, 47);
    D().TrackRoll(2, 47);
    EXPECT_EQ(Channel(1110), 47.0);
    EXPECT_TRUE(Undo_CanUndo()) << "the end of the drag is one undo step";
}

}  // namespace
