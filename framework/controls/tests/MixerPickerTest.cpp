// The mixer picker through a manager: a press on the bevel picks nothing, a drag picks the colours
// under the mouse (pinned to the field's edge) keeping the alpha, and the release repeats the last one.
#include "framework/controls/MixerPicker.h"

#include "ControlsFixture.h"
#include "framework/controls/ColorSlice.h"
#include "framework/controls/ColorSlider.h"
#include "framework/controls/FWColorPickerManager.h"

#include <vector>

namespace {

class ListeningPicker : public FWColorPicker {
public:
    explicit ListeningPicker(FWColorPickerManager* owner) : FWColorPicker(owner) { id = 10; }
    void BuildViews(int16_t h, int16_t v) override {
        AddView(new ColorSlider(GetWindow(), FWRect(h, v, int16_t(h + 110), int16_t(v + 18)), ColorSlider::kRed));
    }
    void UpdateColor(const ColorARGB& colour) override { updates.push_back(FW_ColorARGBToColor32(colour).ToARGB()); }
    std::vector<uint32_t> updates;
};

class MixerTestManager : public FWColorPickerManager {
protected:
    void CreatePickers(std::vector<FWColorPicker*>& into) override {
        into.push_back(new MixerPicker(this));
        into.push_back(new ListeningPicker(this));
    }
};

class MixerPickerTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
        window->Show();
        manager.GetPickers();
        mixer = static_cast<MixerPicker*>(manager.FindPicker(MixerPicker::kId));
        listener = static_cast<ListeningPicker*>(manager.FindPicker(10));
        mixer->Install(window, 10, 10);
        listener->Install(window, 10, 150);
        ColorARGB start;
        start.Set(0.5f, 0, 0, 0);
        manager.SetColor(start);
    }
    void TearDown() override {
        delete window;
        ControlsTest::TearDown();
    }
    // The field's colour at a window point, with the alpha the picker had.
    uint32_t FieldColour(int h, int v) {
        FWColor32 c;
        mixer->Mixer()->GetSlice()->ColorAt(int16_t(h - 12), int16_t(v - 12), &c);
        c.alpha = 127;
        return c.ToARGB();
    }
    void Press(int h, int v) {
        FWEvent down(kFWMouseDownEvent, window, 0);
        down.localPoint = FWPoint(int16_t(h), int16_t(v));
        EXPECT_TRUE(mixer->Mixer()->MouseDown(down));
    }

    FWAppWindow* window = nullptr;
    MixerTestManager manager;
    MixerPicker* mixer = nullptr;
    ListeningPicker* listener = nullptr;
};

TEST_F(MixerPickerTest, PressOnTheBevelPicksNothing) {
    for (FWPoint p : {FWPoint(11, 50), FWPoint(12, 50), FWPoint(60, 98), FWPoint(138, 40)}) {
        Win32Test::ScriptInput({At(*window, p.h, p.v, false)});
        Press(p.h, p.v);
    }
    EXPECT_TRUE(listener->updates.empty());
}

TEST_F(MixerPickerTest, DragPicksUnderTheMouseAndReleaseRepeatsTheLast) {
    Win32Test::ScriptInput({At(*window, 40, 30, true, 3), At(*window, 40, 30, true, 3), At(*window, 70, 50, true, 3),
                            At(*window, 300, 50, true, 3), At(*window, 300, 50, false)});
    Press(40, 30);
    // Press, two moves (holding still reports nothing), release.
    ASSERT_EQ(listener->updates.size(), 4u);
    EXPECT_EQ(listener->updates[0], FieldColour(40, 30));
    EXPECT_EQ(listener->updates[1], FieldColour(70, 50));
    EXPECT_EQ(listener->updates[2], FieldColour(137, 50));  // pinned to the field's right edge
    EXPECT_EQ(listener->updates[3], listener->updates[2]);
    EXPECT_NE(listener->updates[0], listener->updates[1]);  // the field really varies
    EXPECT_EQ(listener->updates[0] >> 24, 127u);  // the alpha the picker had
}

}  // namespace
