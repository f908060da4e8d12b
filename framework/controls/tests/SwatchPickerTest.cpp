// The swatch picker and its grid: hit testing, picking by click and drag, adding and removing cells,
// the scroll rows, the colour bytes and what the picker leaves of the collection file when it closes.
#include "framework/controls/SwatchPicker.h"

#include "ControlsFixture.h"
#include "framework/app/FWEventDispatcher.h"
#include "framework/controls/FWColorPickerManager.h"
#include "framework/controls/FWUserMsg.h"
#include "framework/controls/Scroller.h"
#include "framework/controls/SwatchFile.h"

#include <memory>
#include <utility>

namespace {

class RecordingSwatchPicker : public SwatchPicker {
public:
    using SwatchPicker::SwatchPicker;
    void PickColor(const SwatchColor& colour, int32_t* code) override {
        picks.emplace_back(*code, colour);
        SwatchPicker::PickColor(colour, code);
    }
    std::vector<std::pair<int32_t, SwatchColor>> picks;
};

class SwatchPickerTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        Swatch_ResetForTests();
        window = new FWAppWindow(kFWDocumentWindowKind, FWRect(100, 80, 400, 300));
        window->Show();
    }
    void TearDown() override {
        if (picker) picker->Uninstall(window);
        picker.reset();
        delete window;
        Swatch_ResetForTests();
        unsetenv("XDG_CONFIG_HOME");
        ControlsTest::TearDown();
    }

    // A picker installed at (10, 30) showing a new set of `count` colours, colour i = (i, 0, 0).
    CSwatchDisplay* Show(int32_t count) {
        if (!picker) picker = std::make_unique<RecordingSwatchPicker>(&manager);
        auto* set = new CSwatchSet(int16_t(count), nullptr);
        set->name.AssignCString("Grid test");
        for (int32_t i = 0; i < count; ++i) set->colors[std::size_t(i)] = SwatchColor{uint8_t(i), 0, 0};
        Swatch_GetList().Append(set);
        picker->Install(window, 10, 30);
        picker->SelectSwatch(Swatch_GetList().GetCount() - 1);
        return picker->GetGrid();
    }
    // The window point in the middle of cell k of the rows shown from the top.
    static FWPoint CellPoint(int32_t k) { return FWPoint(int16_t(12 + 10 * (k % 14) + 5), int16_t(32 + 10 * (k / 14) + 5)); }
    FWEvent Down(FWPoint p, uint16_t modifiers = 0) {
        FWEvent event(kFWMouseDownEvent, window, modifiers);
        event.localPoint = p;
        return event;
    }

    FWAppWindow* window = nullptr;
    FWColorPickerManager manager;
    std::unique_ptr<RecordingSwatchPicker> picker;
};

TEST_F(SwatchPickerTest, HitTestIsStrictAndCountsTheAddCell) {
    CSwatchDisplay* grid = Show(14);
    EXPECT_EQ(grid->GetBounds(), FWRect(11, 31, 152, 112));
    EXPECT_EQ(grid->GetVisibleRows(), 2) << "14 colours: a full row and the add cell's row";
    struct Case {
        FWPoint p;
        int32_t hit;
    };
    // The line at h = 21 between columns 0 and 1 belongs to column 0.
    for (const Case& c : {Case{FWPoint(11, 40), -1}, Case{FWPoint(12, 40), -1}, Case{FWPoint(20, 32), -1},
                          Case{FWPoint(13, 33), 0}, Case{FWPoint(21, 40), 0}, Case{FWPoint(22, 40), 1},
                          Case{FWPoint(150, 40), 13}, Case{FWPoint(13, 43), -2}, Case{FWPoint(140, 100), -2},
                          Case{FWPoint(151, 40), -1}}) {
        EXPECT_EQ(grid->HitTest(c.p), c.hit) << c.p.h << "," << c.p.v;
    }
}

TEST_F(SwatchPickerTest, ClickDragAcrossThreeCellsAndReleaseReportsStartChangesEnd) {
    CSwatchDisplay* grid = Show(20);
    Win32Test::ScriptInput({At(*window, CellPoint(0).h, CellPoint(0).v, true, 3),
                            At(*window, CellPoint(1).h, CellPoint(1).v, true, 3),
                            At(*window, 200, 200, true, 3),   // off the cells: ignored
                            At(*window, CellPoint(2).h, CellPoint(2).v, true, 3),
                            At(*window, CellPoint(3).h, CellPoint(3).v, true, 3),
                            At(*window, CellPoint(3).h, CellPoint(3).v, false)});
    EXPECT_TRUE(grid->MouseDown(Down(CellPoint(0))));
    std::vector<int32_t> codes, reds;
    for (const auto& [code, colour] : picker->picks) {
        codes.push_back(code);
        reds.push_back(colour.red);
    }
    EXPECT_EQ(codes, (std::vector<int32_t>{0, 1, 1, 1, 2}));
    EXPECT_EQ(reds, (std::vector<int32_t>{0, 1, 2, 3, 3})) << "the release repeats the last cell crossed";
    EXPECT_FLOAT_EQ(manager.GetColor().red, 3 / 255.0f);
}

TEST_F(SwatchPickerTest, AddCellAppendsTheCurrentColourAndContextClickRemovesOne) {
    CSwatchDisplay* grid = Show(13);
    ColorARGB colour;
    colour.red = 1.5f;    // out of range: clamped, never wrapped to the low eight bits
    colour.green = 0.5f;
    colour.blue = -0.2f;
    picker->SetColor(colour);
    uint8_t bytes[3];
    picker->GetColorBytes(bytes);
    EXPECT_EQ((std::vector<int>{bytes[0], bytes[1], bytes[2]}), (std::vector<int>{255, 127, 0}));

    grid->MouseDown(Down(CellPoint(13)));
    CSwatchSet* set = picker->GetCurrentSet();
    ASSERT_EQ(set->GetCount(), 14);
    EXPECT_EQ(set->colors.back(), (SwatchColor{255, 127, 0}));
    EXPECT_EQ(grid->GetVisibleRows(), 2) << "the add cell moved into a new row";

    grid->MouseDown(Down(CellPoint(2), kFWModContext));
    ASSERT_EQ(set->GetCount(), 13);
    EXPECT_EQ(set->colors[2], (SwatchColor{3, 0, 0})) << "the colours after it moved down";
    EXPECT_TRUE(picker->picks.empty()) << "adding and removing pick nothing";

    set->SetCount(1);
    grid->Rebuild();
    grid->ContextMouseDown(Down(CellPoint(0), kFWModContext));
    grid->ContextMouseDown(Down(CellPoint(1), kFWModContext));
    EXPECT_EQ(set->GetCount(), 1) << "a set keeps its last colour, and then the add cell does nothing either";
}

TEST_F(SwatchPickerTest, RemovingKeepsTheScrollRowsInRange) {
    CSwatchDisplay* grid = Show(154);
    EXPECT_EQ(grid->GetScroller()->visible, 8);
    EXPECT_EQ(grid->GetScroller()->total, 12);
    grid->GetScroller()->position = 4;
    grid->HandleControlTracking(grid->GetScroller(), FWEvent());
    ASSERT_EQ(grid->GetFirstRow(), 4);
    grid->RemoveColor(0);
    EXPECT_EQ(grid->GetFirstRow(), 3) << "12 rows became 11";
    EXPECT_EQ(grid->GetScroller()->position, 3);

    grid = Show(155);
    grid->GetScroller()->position = 4;
    grid->HandleControlTracking(grid->GetScroller(), FWEvent());
    grid->RemoveColor(0);
    EXPECT_EQ(grid->GetFirstRow(), 4) << "155 colours: still 12 rows";
}

TEST_F(SwatchPickerTest, ClosingThePickerLeavesATruncatedCollectionAsItWas) {
    FWFilePath path;
    Swatch_GetCollectionPath(path);
    CSwatchList two;
    auto* a = new CSwatchSet(int16_t(2), nullptr);
    a->name.AssignCString("Kept");
    two.Append(a);
    auto* b = new CSwatchSet(int16_t(3), nullptr);
    b->name.AssignCString("Later");
    two.Append(b);
    Swatch_WriteCollection(path, two);
    std::vector<unsigned char> bytes = ReadBytes(path.GetText());
    bytes.resize(bytes.size() - 4);
    {
        std::ofstream out(path.GetText(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    picker = std::make_unique<RecordingSwatchPicker>(&manager);
    ASSERT_NE(picker->GetCurrentSet(), nullptr);
    EXPECT_STREQ(picker->GetCurrentSet()->name.GetText(), "Kept");
    picker->Install(window, 10, 30);
    picker->GetGrid()->MouseDown(Down(CellPoint(2)));   // the add cell: the list changed
    picker->Uninstall(window);
    picker.reset();
    EXPECT_EQ(ReadBytes(path.GetText()), bytes);
}

TEST_F(SwatchPickerTest, NewPickerShowsTheRememberedSet) {
    {
        RecordingSwatchPicker first(&manager);
        EXPECT_EQ(Swatch_GetList().GetCount(), 5) << "the built-in sets on a first run";
        EXPECT_STREQ(first.GetCurrentSet()->name.GetText(), "System");
        first.SelectSwatch(3);
        first.SelectSwatch(-1);
        first.SelectSwatch(9);
    }
    RecordingSwatchPicker second(&manager);
    EXPECT_STREQ(second.GetCurrentSet()->name.GetText(), "Spectrum");
    int16_t w = 0, h = 0;
    second.GetSize(&w, &h);
    EXPECT_EQ(w, 149);
    EXPECT_EQ(h, 83);
    EXPECT_EQ(second.GetId(), 70);
}

TEST_F(SwatchPickerTest, ValidatorRefusesEmptyLongAndTakenNamesWithAnAlert) {
    Swatch_LoadSwatchSets();
    struct Case {
        const char* name;
        bool accepted;
        const char* message;
    };
    const std::string tooLong(32, 'x'), longest(31, 'y');
    const Case cases[] = {
        {"", false, "You must enter a valid name or cancel."},
        {tooLong.c_str(), false,
         "The name \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\" is too long.\r\rPlease enter a shorter swatch name."},
        {"Metals", false, "The name \"Metals\" is already in use.\r\rPlease enter a unique swatch name."},
        {"metals", true, nullptr},
        {longest.c_str(), true, nullptr},
        {"100%s", true, nullptr},
    };
    SwatchNameValidator validator;
    for (const Case& c : cases) {
        std::string shown;
        CallbackTimer answer([&] {
            if (auto* alert = dynamic_cast<FWUserMsg*>(FW_GetCurrentModalDialog())) {
                shown = alert->GetMessageText();
                Type(VK_RETURN);
            }
        });
        FW_StartTimer(&answer, 15);
        FWDynamicString text(c.name);
        EXPECT_EQ(validator.Validate(text), c.accepted) << c.name;
        FW_StopTimer(&answer);
        EXPECT_EQ(shown, c.message ? c.message : "") << c.name;
    }
}

}  // namespace
