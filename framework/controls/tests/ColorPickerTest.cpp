// The colour picker base and its manager: installing, removing and moving a picker's controls, the icon
// and its darkened copy, the float to 32-bit colour conversion, and changes passing through the manager
// to the other installed pickers while a real slider is dragged.
#include "framework/controls/FWColorPicker.h"

#include "ControlsFixture.h"
#include "framework/app/DiskImage.h"
#include "framework/app/FWDrawContext.h"
#include "framework/controls/ARGBPicker.h"
#include "framework/controls/BeforeAfterPicker.h"
#include "framework/controls/CMYKPicker.h"
#include "framework/controls/ColorSlider.h"
#include "framework/controls/FWColorPickerManager.h"
#include "framework/controls/HSVPicker.h"

#include <cstring>
#include <vector>

namespace {

// A picker with one red slider per row; a drag sets the red channel and reports it.
class RowsPicker : public FWColorPicker {
public:
    RowsPicker(FWColorPickerManager* owner, int32_t pickerId, int rowCount) : FWColorPicker(owner), rows(rowCount) {
        id = pickerId;
    }
    void SetColor(const ColorARGB& colour) override {
        ++setCalls;
        shown = colour;
    }
    void UpdateColor(const ColorARGB& colour) override {
        ++updateCalls;
        shown = colour;
    }
    void BuildViews(int16_t h, int16_t v) override {
        for (int i = 0; i < rows; ++i) {
            auto* slider = new ColorSlider(GetWindow(), FWRect(h, int16_t(v + 20 * i), int16_t(h + 110),
                                                               int16_t(v + 20 * i + 18)),
                                           ColorSlider::kRed);
            slider->SetRange(0.0f, 1.0f, 0.0f, 0);
            AddView(slider);
            sliders.push_back(slider);
        }
    }
    bool HandleControlTracking(FWView* control, const FWEvent& event) override {
        int32_t code = event.message;
        codes.push_back(code);
        ColorARGB colour = shown;
        colour.red = static_cast<ColorSlider*>(control)->GetValue();
        shown = colour;
        NotifyChange(colour, &code);
        return true;
    }
    void ForgetControls() override {
        sliders.clear();
        ++forgotten;
    }

    int rows;
    std::vector<ColorSlider*> sliders;
    std::vector<int32_t> codes;
    ColorARGB shown;
    int setCalls = 0, updateCalls = 0, forgotten = 0;
};

// Pickers 20, 10 and 40 in that order, as a dialog's manager would hold them.
class TestManager : public FWColorPickerManager {
protected:
    void CreatePickers(std::vector<FWColorPicker*>& into) override {
        into.push_back(new RowsPicker(this, 20, 0));
        into.push_back(new RowsPicker(this, 10, 1));
        into.push_back(new RowsPicker(this, 40, 2));
    }
};

class ColorPickerTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
        window->Show();
    }
    void TearDown() override {
        delete window;
        ControlsTest::TearDown();
    }
    uint32_t WindowPixel(int h, int v) {
        Win32Test::PumpUntilIdle();
        return Win32Test::BackingPixel(window->GetHandle(), h + window->GetBorderWidth(), v + window->GetTitleHeight());
    }
    void Paint(const FWRect& area, FWColor32 colour) {
        FWDrawContext context(window);
        context.FillRectWithColor(&area, colour);
    }
    RowsPicker* Picker(TestManager& manager, int32_t pickerId) {
        manager.GetPickers();
        return static_cast<RowsPicker*>(manager.FindPicker(pickerId));
    }
    FWAppWindow* window = nullptr;
};

TEST(ColorConversion, ClampsThenTruncatesEachChannel) {
    struct Case {
        float channel;
        uint8_t byte;
    } cases[] = {{1.0f, 255}, {0.999f, 254}, {0.5f, 127}, {0.0f, 0}, {1.5f, 255}, {-0.25f, 0}, {1.0f / 255, 1}};
    for (const Case& c : cases) {
        ColorARGB colour;
        colour.Set(c.channel, c.channel, c.channel, c.channel);
        FWColor32 bytes = FW_ColorARGBToColor32(colour);
        EXPECT_EQ(bytes.ToARGB(), uint32_t(c.byte) * 0x01010101u) << c.channel;
    }
    ColorARGB back = FW_Color32ToColorARGB(FWColor32::FromARGB(0xFF80FF00));
    EXPECT_FLOAT_EQ(back.alpha, 1.0f);
    EXPECT_FLOAT_EQ(back.red, 128 / 255.0f);
    EXPECT_FLOAT_EQ(back.green, 1.0f);
    EXPECT_FLOAT_EQ(back.blue, 0.0f);
}

TEST_F(ColorPickerTest, InstallPlacesControlsAtOriginAndReinstallBuildsOneSet) {
    TestManager manager;
    RowsPicker* picker = Picker(manager, 40);
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->IsInstalled());

    picker->Install(window, 30, 40);
    ASSERT_EQ(picker->Views().size(), 2u);
    EXPECT_TRUE(picker->IsInstalled());
    EXPECT_EQ(picker->GetWindow(), window);
    for (FWView* view : picker->Views()) {
        EXPECT_EQ(view->GetParent(), window->GetRootView());
        EXPECT_EQ(view->GetNextHandler(), picker);
    }
    EXPECT_EQ(picker->Views()[1]->GetBounds(), FWRect(30, 60, 140, 78));

    picker->Uninstall(window);
    EXPECT_FALSE(picker->IsInstalled());
    EXPECT_EQ(picker->forgotten, 1);
    EXPECT_TRUE(picker->sliders.empty());
    EXPECT_EQ(window->GetRootView()->FirstChild(), nullptr);

    picker->Install(window, 30, 40);
    EXPECT_EQ(picker->Views().size(), 2u);
    int children = 0;
    for (FWView* child = window->GetRootView()->FirstChild(); child; child = child->NextPeer()) ++children;
    EXPECT_EQ(children, 2);
    picker->Uninstall(window);
}

TEST_F(ColorPickerTest, PickerWithoutControlsIsNotInstalled) {
    TestManager manager;
    RowsPicker* picker = Picker(manager, 20);
    picker->Install(window, 0, 0);
    EXPECT_FALSE(picker->IsInstalled());
    int16_t width = 0, height = 0;
    picker->GetSize(&width, &height);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 80);
    FWStr<31> name("x");
    picker->GetName(name);
    EXPECT_EQ(name.GetLength(), 0u);
}

TEST_F(ColorPickerTest, MoveToCurrentOriginErasesNothingAndMoveByErasesOldPlace) {
    TestManager manager;
    RowsPicker* picker = Picker(manager, 10);
    picker->Install(window, 20, 20);
    const FWColor32 marker = FWColor32::FromARGB(0xFF123456);
    Win32Test::PumpUntilIdle();  // the new sliders draw first; the marker then covers them
    Paint(FWRect(0, 0, 200, 100), marker);

    picker->MoveTo(20, 20);
    EXPECT_EQ(WindowPixel(25, 25), marker.ToARGB());
    EXPECT_EQ(picker->Views()[0]->GetBounds(), FWRect(20, 20, 130, 38));

    picker->MoveBy(5, 50);
    EXPECT_EQ(picker->OriginH(), 25);
    EXPECT_EQ(picker->OriginV(), 70);
    EXPECT_EQ(picker->Views()[0]->GetBounds(), FWRect(25, 70, 135, 88));
    EXPECT_EQ(WindowPixel(22, 22) & 0xFFFFFF, FW_GetStandardColor(0).ToARGB() & 0xFFFFFF);  // old place erased
    EXPECT_EQ(WindowPixel(150, 50), marker.ToARGB());                                       // elsewhere kept
    picker->Uninstall(window);
}

TEST_F(ColorPickerTest, IconImageIsTheIconHalvedTowardBlack) {
    const int32_t cached = DiskImage::CacheSize();
    {
        TestManager manager;
        RowsPicker* picker = Picker(manager, 10);
        picker->LoadIcon(301, FW_FourCC("PICT"));
        DiskImage* icon = picker->GetIcon();
        ImageBuffer* image = picker->GetIconImage();
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->bounds, icon->bounds);
        int checked = 0;
        for (int row = 0; row < image->Height(); ++row) {
            for (int column = 0; column < image->Width(); ++column) {
                const uint8_t* from = icon->PixelAt(row, column);
                const uint8_t* to = image->PixelAt(row, column);
                for (int i = 0; i < 3; ++i) ASSERT_EQ(to[i], (from[i] + 1) / 2) << row << "," << column;
                ++checked;
            }
        }
        EXPECT_GT(checked, 0);

        RowsPicker* without = Picker(manager, 40);
        without->LoadIcon(9999, FW_FourCC("PICT"));
        EXPECT_EQ(without->GetIcon(), nullptr);
        EXPECT_EQ(without->GetIconImage(), nullptr);
    }
    EXPECT_EQ(DiskImage::CacheSize(), cached);  // the manager's pickers gave their icons back
}

TEST_F(ColorPickerTest, FindPickerSeesOnlyCreatedPickers) {
    TestManager manager;
    EXPECT_EQ(manager.FindPicker(40), nullptr);
    const std::vector<FWColorPicker*>& pickers = manager.GetPickers();
    ASSERT_EQ(pickers.size(), 3u);
    EXPECT_EQ(manager.FindPicker(40), pickers[2]);
    EXPECT_EQ(manager.FindPicker(70), nullptr);
    EXPECT_EQ(&manager.GetPickers(), &pickers);  // created once
    EXPECT_EQ(manager.GetPickers().size(), 3u);

    FWColorPickerManager plain;
    EXPECT_EQ(plain.FindPicker(HSVPicker::kId), nullptr);
    ASSERT_EQ(plain.GetPickers().size(), 5u);
    EXPECT_EQ(plain.FindPicker(50), plain.GetPickers()[4]);
    EXPECT_EQ(plain.FindPicker(BeforeAfterPicker::kId), plain.GetPickers()[0]);
    EXPECT_EQ(plain.FindPicker(CMYKPicker::kId), plain.GetPickers()[3]);
    EXPECT_NE(dynamic_cast<ARGBPicker*>(plain.GetPickers()[1]), nullptr);
    EXPECT_EQ(plain.FindPicker(HSVPicker::kId), plain.GetPickers()[2]);
    EXPECT_NE(dynamic_cast<HSVPicker*>(plain.FindPicker(HSVPicker::kId)), nullptr);
}

TEST_F(ColorPickerTest, EveryPickerButBeforeAfterHasItsIcon) {
    FWColorPickerManager manager;
    for (FWColorPicker* picker : manager.GetPickers()) {
        if (picker->GetId() == BeforeAfterPicker::kId) {
            EXPECT_EQ(picker->GetIcon(), nullptr);
            continue;
        }
        ASSERT_NE(picker->GetIcon(), nullptr) << picker->GetId();
        EXPECT_EQ(picker->GetIcon()->Width(), 24);
        EXPECT_EQ(picker->GetIcon()->Height(), 24);
        ASSERT_NE(picker->GetIconImage(), nullptr);
        FWStr<31> name;
        picker->GetName(name);
        EXPECT_GT(name.GetLength(), 0u);
    }
}

TEST_F(ColorPickerTest, SetColorReachesOnlyInstalledPickers) {
    TestManager manager;
    RowsPicker* shown = Picker(manager, 10);
    RowsPicker* hidden = Picker(manager, 40);
    shown->Install(window, 0, 0);
    ColorARGB colour;
    colour.Set(1.0f, 0.25f, 0.5f, 0.75f);
    manager.SetColor(colour);
    EXPECT_EQ(shown->setCalls, 1);
    EXPECT_EQ(shown->updateCalls, 0);
    EXPECT_FLOAT_EQ(shown->shown.green, 0.5f);
    EXPECT_EQ(hidden->setCalls, 0);
    EXPECT_FLOAT_EQ(manager.GetColor().blue, 0.75f);
    shown->Uninstall(window);
}

TEST_F(ColorPickerTest, SliderDragReachesOtherInstalledPickersButNotItsOwn) {
    TestManager manager;
    RowsPicker* source = Picker(manager, 10);
    RowsPicker* other = Picker(manager, 40);
    RowsPicker* empty = Picker(manager, 20);
    source->Install(window, 10, 10);
    other->Install(window, 10, 60);

    Win32Test::ScriptInput({At(*window, 15, 22, true, 4), At(*window, 40, 22, true, 4), At(*window, 65, 22, true, 4),
                            At(*window, 65, 22, false)});
    FWEvent down(kFWMouseDownEvent, window, 0);
    down.localPoint = FWPoint(15, 22);  // on the thumb
    EXPECT_TRUE(source->sliders[0]->MouseDown(down));

    ASSERT_GE(source->codes.size(), 3u);
    EXPECT_EQ(source->codes.front(), kPickerTrackStart);
    EXPECT_EQ(source->codes.back(), kPickerTrackEnd);
    EXPECT_EQ(source->updateCalls, 0);
    EXPECT_EQ(other->updateCalls, int(source->codes.size()));
    EXPECT_EQ(empty->updateCalls, 0);  // has no controls, so is not installed
    EXPECT_FLOAT_EQ(other->shown.red, 0.5f);
    EXPECT_FLOAT_EQ(manager.GetColor().red, 0.5f);
    source->Uninstall(window);
    other->Uninstall(window);
}

}  // namespace
