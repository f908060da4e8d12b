// The colour button: the click that opens the picker, dropping colours, control access and the
// stored record.
#include "framework/controls/ColorButton.h"

#include "ControlsFixture.h"
#include "framework/app/ObjectFactory.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/StaticText.h"

#include <memory>

namespace {

class ColorButtonWindow : public FWAppWindow {
public:
    ColorButtonWindow() : FWAppWindow(kFWDocumentWindowKind, FWRect(30, 30, 430, 330)) {}
    bool HandleControlHit(FWView* view) override {
        hits.push_back(view);
        return true;
    }
    std::vector<FWView*> hits;
};

// Stands in for the picker dialog: records the button and answers with a fixed colour.
std::vector<ColorButton*> gPickedButtons;
bool PickRed(ColorButton* button) {
    gPickedButtons.push_back(button);
    button->SetColor(FWColor32::FromARGB(0x00FF0000));
    return true;
}

class ColorButtonTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        gPickedButtons.clear();
        previousPicker = FW_SetButtonColorPicker(&PickRed);
        window = new ColorButtonWindow;
        window->Show();
        window->Select();
        Deliver();
    }
    void TearDown() override {
        FW_SetButtonColorPicker(previousPicker);
        ControlsTest::TearDown();
    }

    void PressAlong(std::vector<FWPoint> path) {
        Win32Test::AdvanceClock(1000);
        std::vector<Win32Test::InputStep> steps;
        for (FWPoint p : path) steps.push_back(At(*window, p.h, p.v, true, 40));
        steps.push_back(At(*window, path.back().h, path.back().v, false));
        Win32Test::ScriptInput(steps);
        GetAsyncKeyState(VK_LBUTTON);
        Deliver();
        while (Win32Test::ScriptStepsLeft() > 0) GetAsyncKeyState(VK_LBUTTON);
        Deliver();
    }

    ColorButton* AddButton(FWColor32 colour) {
        auto* button = new ColorButton(window, FWRect(20, 20, 60, 40), colour);
        window->GetRootView()->AddLastChild(button);
        return button;
    }

    ColorButtonWindow* window = nullptr;
    FWButtonColorPicker previousPicker = nullptr;
};

TEST_F(ColorButtonTest, SmallSidesBecomeFifteen) {
    ColorButton zero(window, FWRect(), FW_Black);
    EXPECT_EQ(zero.GetBounds(), FWRect(0, 0, 15, 15));
    ColorButton wide(window, FWRect(5, 5, 45, 9), FW_Black);
    EXPECT_EQ(wide.GetBounds(), FWRect(5, 5, 45, 20)) << "only the low side grows";
    EXPECT_TRUE(wide.IsAlphaShown()) << "a new button shows alpha";
}

TEST_F(ColorButtonTest, ClickAndDragOutWithoutDropBothOpenThePicker) {
    ColorButton* button = AddButton(FWColor32::FromARGB(0x80102030));
    PressAlong({FWPoint(30, 30), FWPoint(35, 32)});
    ASSERT_EQ(gPickedButtons, std::vector<ColorButton*>{button});
    EXPECT_EQ(window->hits, std::vector<FWView*>{button}) << "one hit after the picker";
    EXPECT_EQ(button->GetColor(), FWColor32::FromARGB(0x00FF0000));

    // Leaving the bounds starts a drag; nothing takes the drop, so the picker opens afterwards.
    PressAlong({FWPoint(30, 30), FWPoint(200, 200)});
    EXPECT_EQ(gPickedButtons.size(), 2u);
    EXPECT_EQ(window->hits.size(), 2u);
    EXPECT_EQ(ColorButton::GetDragSource(), nullptr) << "the drag source is cleared when the drag ends";
}

TEST_F(ColorButtonTest, WithoutADialogThePickLeavesTheColour) {
    FW_SetButtonColorPicker(nullptr);
    ColorButton* button = AddButton(FWColor32::FromARGB(0x11223344));
    EXPECT_FALSE(FW_PickButtonColor(button));
    EXPECT_EQ(button->GetColor(), FWColor32::FromARGB(0x11223344));
}

TEST_F(ColorButtonTest, DropTakesTheScrapBytesAsAlphaRedGreenBlue) {
    ColorButton* button = AddButton(FW_Black);
    FWDragItem empty;
    button->Drop(&empty);
    EXPECT_TRUE(window->hits.empty()) << "a drag without a colour changes nothing";

    FWDragItem drag;
    drag.AddScrap(new ColorScrap(FWColor32::FromARGB(0x7F102030)));
    const void* data = nullptr;
    int32_t size = 0;
    drag.FindScrap(kColorScrapType)->GetData(data, size);
    ASSERT_EQ(size, 4);
    const auto* b = static_cast<const uint8_t*>(data);
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3]}), (std::vector<int>{0x7F, 0x10, 0x20, 0x30}));

    button->Drop(&drag);
    EXPECT_EQ(button->GetColor(), FWColor32::FromARGB(0x7F102030));
    EXPECT_EQ(window->hits, std::vector<FWView*>{button});

    button->SetVisible(false);
    FWDragItem other;
    other.AddScrap(new ColorScrap(FW_Black));
    button->Drop(&other);
    EXPECT_EQ(button->GetColor(), FWColor32::FromARGB(0x7F102030)) << "a hidden button takes no drop";
}

TEST_F(ColorButtonTest, ControlAccessFindsButtonsByID) {
    ColorButton* button = AddButton(FW_Black);
    auto* text = new StaticText;
    window->GetRootView()->AddLastChild(text);
    Ctl_SetColorButton(window, button->GetID(), FWColor32::FromARGB(0x01020304), nullptr);
    EXPECT_EQ(Ctl_GetColorButton(window, button->GetID()), FWColor32::FromARGB(0x01020304));
    EXPECT_EQ(Ctl_GetColorButton(window, text->GetID()), FW_Black) << "another kind of view reads as black";
    button->ResetValue();
    EXPECT_EQ(button->GetColor(), FW_GetStandardColor(0));
}

TEST_F(ColorButtonTest, StoredButtonReadsBackColourAlphaFlagAndPrompt) {
    ColorButton original(nullptr, FWRect(10, 10, 50, 30), FWColor32::FromARGB(0x40A0B0C0));
    original.SetAlphaShown(false);
    original.SetPrompt(FWDynamicString("Fog colour"));
    const std::string path = Path("colorbutton.bin");
    {
        GlobalSerialStream out(FWDynamicString(path.c_str()), SerialStream::kWriting, 0);
        original.WriteTo(out);
        out.FinishWriting();
    }
    GlobalSerialStream in(FWDynamicString(path.c_str()), SerialStream::kReading, 0);
    auto* factory = ObjectFactory<FWView>::Find("ColorButton");
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<FWView> made(factory->Create());
    made->ReadFrom(in, nullptr);
    auto* read = dynamic_cast<ColorButton*>(made.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetColor(), FWColor32::FromARGB(0x40A0B0C0));
    EXPECT_FALSE(read->IsAlphaShown());
    EXPECT_STREQ(read->GetPrompt().GetText(), "Fog colour");
    EXPECT_EQ(read->GetBounds(), original.GetBounds());
}

}  // namespace
