// The text field and its engine: word breaks, keys with undo runs and the acceptance test, layout
// around the label, focus, the edit commands through the framework clipboard, deferred hits, unit
// fields, and the same behaviour driven through the headless window layer.
#include "framework/controls/EditText.h"

#include "framework/app/FWClipboard.h"
#include "framework/app/FWIdleProcess.h"
#include "framework/app/FWPlatform.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/EditTextEngine.h"
#include "framework/controls/FWUnitFields.h"
#include "framework/util/FWUnitInput.h"
#include "framework/util/FWValueScanners.h"
#include "ControlsFixture.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace {

std::string TextOf(const EditText& field) {
    FWDynamicString text;
    field.GetText(&text);
    return std::string(text.GetText(), text.GetLength());
}

FWEvent Key(uint8_t character, uint16_t modifiers = 0) {
    FWEvent event(kFWKeyDownEvent, nullptr, modifiers);
    event.message = character;
    return event;
}

// A window that counts the hits of its controls.
class FieldWindow : public FWAppWindow {
public:
    FieldWindow() : FWAppWindow(kFWDocumentWindowKind, FWRect(40, 40, 360, 200)) {}
    bool HandleControlHit(FWView* view) override {
        hits.push_back(view);
        return true;
    }
    std::vector<FWView*> hits;
};

class EditTextTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new FieldWindow;
        field = new EditText(window, FWRect(20, 30, 220, 40), nullptr);
        window->GetRootView()->AddLastChild(field);
        window->Show();
        window->Select();
        Deliver();
    }

    void Focus() {
        window->SetKeyView(field);
        Deliver();
    }

    // Key-down and character messages through the layer, as a user types.
    static void TypeText(const std::string& keys) {
        for (char c : keys) Type(std::toupper(static_cast<unsigned char>(c)));
        Deliver();
    }

    static void TypeWithControl(int vk) {
        Win32Test::KeyDown(VK_CONTROL);
        Type(vk);
        Deliver();
        Win32Test::KeyUp(VK_CONTROL);
        Deliver();
    }

    // The window point at the text's left edge plus `dx` pixels, in the middle of the line.
    FWPoint TextPoint(int32_t dx) const {
        const FWRect r = field->GetTextRect();
        return field->ViewToWindow(FWPoint(int16_t(r.left + dx), int16_t((r.top + r.bottom) / 2)));
    }

    FieldWindow* window = nullptr;
    EditText* field = nullptr;
};

// The engine measures text in the application font, so it needs a running framework.
using EditTextEngineWords = ControlsTest;
using EditTextEngineKeys = ControlsTest;
using EditTextEngineClicks = ControlsTest;

// ---- engine ------------------------------------------------------------------------------------------

TEST_F(EditTextEngineWords, WordBreaksJoinNumbersAmountsAndContractions) {
    struct Case {
        const char* text;
        int32_t position;
        int32_t start, end;
    };
    const Case cases[] = {
        {"$1,234.50 each", 3, 0, 9},      // a dollar amount with decimals, nothing of the blank
        {"$1,234.50 each", 12, 10, 14},
        {"pay $1,234.50 each", 8, 4, 13},
        {"it's done", 2, 0, 4},           // an apostrophe inside a word
        {"well-known fact", 7, 0, 10},    // two words joined by a hyphen
        {"growth 12% today", 8, 7, 10},   // a number with a percent sign
        {"a    b", 2, 1, 5},              // a run of blanks is a word of its own
        {"abc def", 3, 0, 3},             // between two words with p < 6: the word before
        {"abcdef ghi", 6, 6, 7},          // with p >= 6: the word after
    };
    for (const Case& c : cases) {
        EditTextEngine engine(nullptr);
        engine.SetText(c.text, int32_t(std::strlen(c.text)));
        int32_t s = -1, e = -1;
        engine.WordRange(c.position, s, e);
        EXPECT_EQ(s, c.start) << c.text << " at " << c.position;
        EXPECT_EQ(e, c.end) << c.text << " at " << c.position;
    }
}

TEST_F(EditTextEngineKeys, TypingBackspaceAndUndoSwapTheSnapshot) {
    EditTextEngine engine(nullptr);
    engine.SetText("abc", 3);
    engine.SetSelection(0, 3);
    EXPECT_TRUE(engine.HandleKey(Key('x'), nullptr, false, nullptr));
    EXPECT_EQ(engine.GetText(), "x");
    EXPECT_TRUE(engine.HandleKey(Key(8), nullptr, false, nullptr));
    EXPECT_EQ(engine.GetText(), "");
    EXPECT_TRUE(engine.HandleKey(Key('z', kFWModControl), nullptr, false, nullptr));
    EXPECT_EQ(engine.GetText(), "x") << "the delete run's snapshot comes back";
    EXPECT_EQ(engine.GetSelectionStart(), 1);
    EXPECT_TRUE(engine.HandleKey(Key('Z', kFWModControl), nullptr, false, nullptr));
    EXPECT_EQ(engine.GetText(), "") << "a second Ctrl+Z redoes";
    EXPECT_FALSE(engine.HandleKey(Key('c', kFWModControl), nullptr, false, nullptr));
    EXPECT_TRUE(engine.HandleKey(Key(0x8E), nullptr, false, nullptr)) << "accented characters are taken";
    EXPECT_EQ(engine.GetText(), "") << "but not inserted";
}

TEST_F(EditTextEngineKeys, RefusedUndoKeepsTextAndSnapshot) {
    // The snapshot "abc" is refused by an integer scanner: nothing may change, the screen text and the
    // stored text stay the same.
    REScanner* integers = FWU_GetValueScanner(kFWSignedInteger, false);
    EditTextEngine engine(nullptr);
    engine.SetText("abc", 3);
    engine.SetSelection(0, 3);
    ASSERT_TRUE(engine.HandleKey(Key('7'), nullptr, false, nullptr));
    ASSERT_EQ(engine.GetText(), "7");
    EXPECT_TRUE(engine.HandleKey(Key('z', kFWModControl), integers, false, nullptr));
    EXPECT_EQ(engine.GetText(), "7");
    EXPECT_EQ(engine.GetUndoText(), "abc");
    EXPECT_TRUE(engine.HandleKey(Key('z', kFWModControl), nullptr, false, nullptr));
    EXPECT_EQ(engine.GetText(), "abc") << "accepted once the test allows it";
    EXPECT_EQ(engine.GetUndoText(), "7");
}

TEST_F(EditTextEngineKeys, ShiftArrowsGrowAndShrinkFromTheAnchor) {
    EditTextEngine engine(nullptr);
    engine.SetText("abcdefgh", 8);
    engine.SetSelection(5, 5);
    engine.HandleKey(Key(kFWCharLeft, kFWModShift), nullptr, false, nullptr);
    EXPECT_EQ(engine.GetSelectionStart(), 4);
    EXPECT_EQ(engine.GetSelectionEnd(), 5);
    EXPECT_EQ(engine.GetAnchor(), 5);
    engine.HandleKey(Key(kFWCharRight, kFWModShift), nullptr, false, nullptr);
    EXPECT_EQ(engine.GetSelectionStart(), 5);
    EXPECT_EQ(engine.GetSelectionEnd(), 5);
    engine.HandleKey(Key(kFWCharEnd), nullptr, false, nullptr);
    EXPECT_EQ(engine.GetSelectionStart(), 8);
    engine.SetText("ab", 2);
    EXPECT_EQ(engine.GetSelectionStart(), 2) << "a selection beyond a shorter text is pulled back";
}

TEST_F(EditTextEngineClicks, NearestPrefixWidthWithTiesToTheLowerIndex) {
    EditTextEngine engine(nullptr);
    engine.SetText("iWi", 3);
    const int32_t w1 = engine.PrefixWidth(1), w2 = engine.PrefixWidth(2);
    EXPECT_EQ(engine.IndexAt(w1 + (w2 - w1) / 2 + 1), 2) << "nearer the right half: after the character";
    EXPECT_EQ(engine.IndexAt(w1 + 1), 1);
    if ((w2 - w1) % 2 == 0) EXPECT_EQ(engine.IndexAt(w1 + (w2 - w1) / 2), 1) << "exactly between: the lower index";
    EXPECT_EQ(engine.PrefixWidth(10), engine.PrefixWidth(3));
}

// ---- the field ----------------------------------------------------------------------------------------

TEST_F(EditTextTest, LayoutLeavesRoomForTheLabelAndAMinimumWidth) {
    const FWFontMetrics m = FWFontSpec::GetMetrics(window->textFont);
    const int32_t height = m.ascent + m.descent + 6;
    EXPECT_EQ(field->GetBounds(), FWRect(20, 30, 220, int16_t(30 + height)));
    EXPECT_EQ(field->GetFrame().left, 20) << "no label, no space";
    FWStr<31> label("Name:");
    EditText labelled(window, FWRect(10, 10, 15, 20), &label);
    const int32_t w = FWFontSpec::TextWidth(window->textFont, "Name:", 5);
    EXPECT_EQ(labelled.GetFrame().left, 10 + w + 2);
    EXPECT_EQ(labelled.GetFrame().right, 10 + w + 2 + 13) << "narrower than 13 is widened";
    EXPECT_EQ(labelled.GetBounds().right, labelled.GetFrame().right);
    EXPECT_EQ(labelled.GetTextRect(), FWRect(int16_t(10 + w + 5), 13, int16_t(10 + w + 12), int16_t(10 + height - 3)));
    EXPECT_EQ(labelled.GetLabelPosition(), FWPoint(10, int16_t(10 + m.ascent + 3)));
    EXPECT_EQ(labelled.AdjustMode(1), 5);
    EXPECT_EQ(labelled.AdjustMode(8), 9);
    std::unique_ptr<FWView> copy(labelled.Duplicate(FWPoint(5, 5)));
    labelled.SetText("kept");
    EXPECT_EQ(TextOf(static_cast<EditText&>(*copy)), "") << "a copy starts empty";
}

TEST_F(EditTextTest, SignedIntegerFieldRefusesLettersSilently) {
    field->SetValueFilter(true, kFWSignedInteger, false);
    Focus();
    const int beeps = Win32Test::BeepCount();
    TypeText("12a3");
    EXPECT_EQ(TextOf(*field), "123");
    // A refused edit makes no sound (the engine's rule); the window layer heard nothing.
    EXPECT_EQ(Win32Test::BeepCount(), beeps);
    TypeWithControl('Z');
    EXPECT_EQ(TextOf(*field), "123") << "the undo key is off unless the field's builder turns it on";
    field->undoKey = true;
    TypeWithControl('Z');
    EXPECT_EQ(TextOf(*field), "") << "Ctrl+Z brings back the text before the typing run";
    TypeWithControl('Z');
    EXPECT_EQ(TextOf(*field), "123");
}

TEST_F(EditTextTest, ClearMayLeaveATextTheScannerWouldRefuse) {
    field->SetText("-5");
    field->SetValueFilter(true, kFWSignedInteger, false);
    field->SetSelection(1, 2);
    field->DoEditCommand(kFWEditClearEvent, FWEvent());
    EXPECT_EQ(TextOf(*field), "-");
    field->SetValueFilter(true, kFWUnsignedInteger, false);
    field->SetSelection(0, 1);
    field->DoEditCommand(kFWEditClearEvent, FWEvent());
    EXPECT_EQ(TextOf(*field), "");
}

TEST_F(EditTextTest, DoubleClickSelectsTheDollarAmount) {
    field->SetText("$1,234.50 each");
    Focus();
    const FWPoint p = TextPoint(field->GetEngine()->PrefixWidth(3));
    Click(*window, p.h, p.v);
    Deliver();
    EXPECT_EQ(field->GetSelectionStart(), 3);
    EXPECT_EQ(field->GetSelectionEnd(), 3);
    Click(*window, p.h, p.v);
    Deliver();
    FWDynamicString selected;
    ASSERT_TRUE(field->GetSelectedText(&selected));
    EXPECT_STREQ(selected.GetText(), "$1,234.50");
}

TEST_F(EditTextTest, ShiftClickExtendsAndADragFollowsTheMouse) {
    field->SetText("abcdefghij");
    Focus();
    field->SetSelection(2, 2);
    const FWPoint at6 = TextPoint(field->GetEngine()->PrefixWidth(6));
    field->GetEngine()->HandleClick(field->WindowToView(at6), true);
    EXPECT_EQ(field->GetSelectionStart(), 2);
    EXPECT_EQ(field->GetSelectionEnd(), 6);
    Win32Test::AdvanceClock(2000);   // no double click
    const FWPoint at1 = TextPoint(field->GetEngine()->PrefixWidth(1));
    const FWPoint at8 = TextPoint(field->GetEngine()->PrefixWidth(8));
    Win32Test::ScriptInput({At(*window, at1.h, at1.v, true, 40), At(*window, at8.h, at8.v, true, 40),
                            At(*window, at8.h, at8.v, false)});
    GetAsyncKeyState(VK_LBUTTON);
    Deliver();
    EXPECT_EQ(field->GetSelectionStart(), 1);
    EXPECT_EQ(field->GetSelectionEnd(), 8);
}

TEST_F(EditTextTest, CutCopyAndPasteGoThroughTheFrameworkClipboard) {
    FWClipboard* clipboard = FW_GetClipboard();
    field->SetText("hello world");
    Focus();
    field->SetSelection(0, 5);
    EXPECT_TRUE(Ctl_KeyEditTextCanCopy(window));
    Ctl_KeyEditTextCopy(window);
    auto* item = dynamic_cast<FWClipboardText*>(clipboard->GetData(typeid(FWClipboardText)));
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->GetText().GetText(), "hello");
    field->SetSelection(5, 11);
    Ctl_KeyEditTextCut(window);
    EXPECT_EQ(TextOf(*field), "hello");
    item = dynamic_cast<FWClipboardText*>(clipboard->GetData(typeid(FWClipboardText)));
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->GetText().GetText(), " world");
    field->SetSelection(0, 0);
    EXPECT_TRUE(Ctl_KeyEditTextCanPaste(window));
    Ctl_KeyEditTextPaste(window);
    EXPECT_EQ(TextOf(*field), " worldhello");
    EXPECT_EQ(field->GetSelectionStart(), 6) << "the caret after the pasted text";

    // A numeric field offers Paste only for a text it would take.
    field->SetText("12");
    field->SetValueFilter(true, kFWUnsignedInteger, false);
    field->SetSelection(2, 2);
    EXPECT_FALSE(field->CanEditCommand(kFWEditPasteEvent));
    field->DoEditCommand(kFWEditPasteEvent, FWEvent());
    EXPECT_EQ(TextOf(*field), "12");
    clipboard->Clear();
    clipboard->PutData(new FWClipboardText("34"));
    EXPECT_TRUE(field->CanEditCommand(kFWEditPasteEvent));
    field->DoEditCommand(kFWEditPasteEvent, FWEvent());
    EXPECT_EQ(TextOf(*field), "1234");
    EXPECT_TRUE(field->CanEditCommand(kFWEditSelectAllEvent));
    field->DoEditCommand(kFWEditSelectAllEvent, FWEvent());
    EXPECT_EQ(field->GetSelectionEnd(), 4);
}

TEST_F(EditTextTest, TypingGivesOneDeferredHitOnceThePauseHasPassed) {
    field->notifyOnReturnOnly = true;
    Focus();
    window->hits.clear();
    TypeText("abc");
    FW_RunIdleProcesses();
    EXPECT_TRUE(window->hits.empty()) << "nothing before the pause";
    Win32Test::AdvanceClock(uint32_t(FWAppWindow::GetDeferralDelay() * 1000 / 60 + 50));
    FW_RunIdleProcesses();
    EXPECT_EQ(window->hits, std::vector<FWView*>{field});
    FW_RunIdleProcesses();
    EXPECT_EQ(window->hits.size(), 1u);

    // Navigation keys give no deferred hit; without notify-on-Return-only every key is reported at once.
    window->hits.clear();
    Type(VK_LEFT);
    Deliver();
    Win32Test::AdvanceClock(5000);
    FW_RunIdleProcesses();
    EXPECT_TRUE(window->hits.empty());
    field->notifyOnReturnOnly = false;
    field->notifyAfterTyping = false;
    TypeText("d");
    EXPECT_EQ(window->hits, std::vector<FWView*>{field});
}

TEST_F(EditTextTest, ReturnOnlyReportsReturnAtOnceAndRepeatsFollowTheSameRule) {
    field->notifyOnReturnOnly = true;
    field->notifyAfterTyping = false;
    std::string log;
    struct Counting : FWViewAction {
        explicit Counting(std::string& log) : log(log) {}
        void ViewHit(FWView*) override { log += "a"; }
        std::string& log;
    };
    field->SetAction(new Counting(log));
    Focus();
    window->hits.clear();
    TypeText("x");
    EXPECT_TRUE(window->hits.empty());
    EXPECT_EQ(log, "a") << "the action object hears every handled key";
    Type(VK_RETURN);
    Deliver();
    EXPECT_EQ(window->hits, std::vector<FWView*>{field});
    EXPECT_EQ(log, "aa");
    FWEvent repeat = Key('y');
    repeat.type = kFWAutoKeyEvent;
    EXPECT_TRUE(field->AutoKey(repeat));
    EXPECT_EQ(TextOf(*field), "xy");
    EXPECT_EQ(window->hits.size(), 1u) << "a repeated key is not reported with Return-only set";
    field->notifyOnReturnOnly = false;
    EXPECT_TRUE(field->AutoKey(repeat));
    EXPECT_EQ(window->hits.size(), 2u);
    field->SetEditable(false);
    EXPECT_FALSE(field->KeyDown(Key('z')));
    EXPECT_EQ(TextOf(*field), "xyy");
}

TEST_F(EditTextTest, FocusSelectsEverythingAndItsLossCanReport) {
    field->SetText("abcd");
    field->notifyOnFocusLoss = true;
    Focus();
    EXPECT_TRUE(field->IsActive());
    EXPECT_EQ(field->GetSelectionStart(), 0);
    EXPECT_EQ(field->GetSelectionEnd(), 4);
    window->hits.clear();
    window->SetKeyView(nullptr);
    EXPECT_FALSE(field->IsActive());
    EXPECT_EQ(window->hits, std::vector<FWView*>{field});
    field->SetVisible(false);
    EXPECT_EQ(window->GetKeyView(), nullptr);
}

TEST_F(EditTextTest, CaretBlinksAsAnExclusiveOrLine) {
    field->SetText("ab");
    Focus();
    field->SetSelection(1, 1);
    const FWPoint caret = field->ViewToWindow(
        FWPoint(int16_t(field->GetTextRect().left + field->GetEngine()->PrefixWidth(1)), int16_t(field->GetTextRect().top + 2)));
    window->ViewMngr().Draw(*std::make_unique<FWDrawContext>(static_cast<FWWindow*>(window)));
    auto pixel = [&] {
        Win32Test::PumpUntilIdle();
        return Win32Test::BackingPixel(window->GetHandle(), caret.h + window->GetBorderWidth(),
                                       caret.v + window->GetTitleHeight());
    };
    const bool shown = field->GetEngine()->IsCaretShown();
    const uint32_t before = pixel();
    Win32Test::AdvanceClock(uint32_t((FW_GetCaretBlinkTicks() + 2) * 1000 / 60));
    FW_RunIdleProcesses();
    EXPECT_NE(field->GetEngine()->IsCaretShown(), shown);
    EXPECT_NE(pixel(), before);
}

TEST_F(EditTextTest, LengthFieldReadsBackWhatWasTyped) {
    FWU_SetLengthField(window, field->GetID(), 1.5, nullptr);
    EXPECT_EQ(field->GetScanner(), &FWU_GetLengthScanner());
    EXPECT_TRUE(field->GetScanMode());
    double value = 0;
    FWLengthUnit* unit = nullptr;
    FWU_GetLengthField(window, field->GetID(), value, unit);
    EXPECT_DOUBLE_EQ(value, 1.5);
    ASSERT_NE(unit, nullptr);
    Focus();
    Type(VK_DELETE);
    for (const char* keys : {"5M", " ", "20CM"}) {
        for (const char* k = keys; *k; ++k) Type(*k == ' ' ? VK_SPACE : *k);
        Deliver();
    }
    EXPECT_EQ(TextOf(*field), "5m 20cm");
    FWU_GetLengthField(window, field->GetID(), value, unit);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit, &FWU_GetDefaultLengthUnit());
    EXPECT_NEAR(unit->ToBase(value), 5.2, 1e-12);
    TypeText("Q");
    EXPECT_EQ(TextOf(*field), "5m 20cm") << "a letter that starts no unit is refused";

    FWAngleUnit& degrees = FWU_GetDefaultAngleUnit();
    FWU_SetAngleField(window, field->GetID(), M_PI / 2, &degrees);
    FWAngleUnit* angleUnit = nullptr;
    FWU_GetAngleField(window, field->GetID(), value, angleUnit);
    EXPECT_NEAR(value, 90.0, 1e-9);
}

TEST_F(EditTextTest, AccessByIdLeavesOtherViewsAlone) {
    Ctl_SetEditTextInteger(window, field->GetID(), -42, nullptr);
    EXPECT_EQ(Ctl_GetEditTextInteger(window, field->GetID()), -42);
    Ctl_SetEditTextReal(window, field->GetID(), 2.5f, nullptr);
    EXPECT_DOUBLE_EQ(Ctl_GetEditTextReal(window, field->GetID()), 2.5);
    FWStr<31> untouched("same");
    Ctl_GetEditText(window, 9999, &untouched);
    EXPECT_STREQ(untouched.GetText(), "same");
    EXPECT_EQ(Ctl_GetEditTextInteger(window, 9999), 0);
    EXPECT_FALSE(Ctl_KeyEditTextCanCut(window)) << "no key view";
}

}  // namespace
