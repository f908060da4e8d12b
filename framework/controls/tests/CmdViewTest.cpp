// The command transcript: entry geometry and line counts, scrolling to the bottom on a new entry, the
// input fields' places and their commit into the last entry, and the keys it passes on.
#include "framework/controls/FWCmdView.h"

#include "framework/controls/EditText.h"
#include "framework/controls/Scroller.h"

#include "ControlsFixture.h"

#include <string>

namespace {

// Records the keys that reach it as a view's event hook.
class KeyHook : public FWEventHandler {
public:
    bool KeyDown(const FWEvent& event) override {
        keys.push_back(event.GetCharCode());
        return true;
    }
    std::vector<int> keys;
};

class CmdViewTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = new FWAppWindow(kFWDocumentWindowKind, FWRect(20, 20, 420, 260));
        view = new FWCmdView;
        view->Init(window, FWRect(10, 10, 390, 110));
        window->GetRootView()->AddLastChild(view);
        window->Show();
        window->Select();
        Deliver();
    }
    void TearDown() override {
        delete window;
        ControlsTest::TearDown();
    }
    void Add(const char* first, const char* second = nullptr, const char* input = nullptr) {
        FWDynamicString a(first), b(second ? second : ""), c(input ? input : "");
        view->AddEntry(0, &a, second ? &b : nullptr, input ? &c : nullptr);
    }
    std::string LastText() const { return view->GetEntries().back().text.GetText(); }

    FWAppWindow* window = nullptr;
    FWCmdView* view = nullptr;
};

TEST_F(CmdViewTest, EntriesStackWithOneLineSixteenHighAndThreeLinesThirtySeven) {
    Add("one");
    Add("two", "lines");
    Add("three\nline", "entry");
    const auto& e = view->GetEntries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].top, 1);
    EXPECT_EQ(e[0].GetHeight(), 16);
    EXPECT_EQ(e[1].top, 1 + 16 + 1);
    EXPECT_EQ(e[1].GetHeight(), 25);
    EXPECT_EQ(e[2].GetHeight(), 37);
    EXPECT_EQ(view->GetTotalHeight(), e[2].top + 37 + 3);
    struct Case {
        const char* text;
        int32_t lines;
    } cases[] = {{"a", 1}, {"a\n\nb", 2}, {"a\n", 2}, {"a\r\nb\nc", 3}, {"", 1}};
    for (const Case& c : cases) {
        FWDynamicString t(c.text);
        FWCmdView::Entry entry(0, &t, nullptr, 1);
        EXPECT_EQ(entry.CountLines(), c.lines) << c.text;
    }
}

TEST_F(CmdViewTest, NewEntryScrollsToTheBottomFromWhereverTheViewWas) {
    for (int i = 0; i < 12; ++i) Add(("entry " + std::to_string(i)).c_str());
    Scroller* s = view->GetScroller();
    EXPECT_GT(s->maximum, 0);
    EXPECT_EQ(s->position, s->maximum);
    view->PageScroll(kFWCharPageUp);
    EXPECT_LT(s->position, s->maximum);
    Add("latest");
    EXPECT_EQ(s->position, s->maximum);
    FWRect last, content;
    view->GetEntryRect(view->GetEntries().back(), last);
    view->GetContentRect(content);
    EXPECT_LE(last.bottom, content.bottom) << "the new entry is in view";
    EXPECT_GE(last.top, content.top);
}

TEST_F(CmdViewTest, AddingWithoutFirstTextAppendsALineOrChangesNothing) {
    FWDynamicString more("more");
    view->AddEntry(0, nullptr, &more, nullptr);
    EXPECT_TRUE(view->GetEntries().empty());
    FWDynamicString input("typed");
    EXPECT_FALSE(view->ShowInput(&input, 0)) << "no entry and never a field";
    Add("first");
    view->AddEntry(0, nullptr, &more, nullptr);
    EXPECT_EQ(LastText(), "first\nmore");
    // A last line replaces the last of several lines, and follows a single line.
    FWDynamicString replaced("replaced");
    view->UpdateLastEntry(0, nullptr, &replaced, nullptr);
    EXPECT_EQ(LastText(), "first\nreplaced");
    Add("single");
    view->UpdateLastEntry(0, nullptr, &replaced, nullptr);
    EXPECT_EQ(LastText(), "single\nreplaced");
}

TEST_F(CmdViewTest, InputFieldsSitAtTheLastLineAndCommitIntoTheLastEntry) {
    Add("Question?", nullptr, "answer");
    EditText* field = view->GetActiveField(0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetID(), -100);
    FWRect r0, r1, content;
    view->GetInputRect(0, r0);
    view->GetInputRect(1, r1);
    view->GetContentRect(content);
    EXPECT_EQ(r0.Width(), 250);
    EXPECT_EQ(r0.Height(), 18);
    EXPECT_EQ(r0.right, content.right - 4);
    EXPECT_EQ(r1.top, r0.top - 13);
    // The next call without input commits the typed text to the entry and hides the field.
    field->SetText("yes");
    FWDynamicString next("Next");
    view->UpdateLastEntry(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(LastText(), "Question?yes");
    EXPECT_EQ(view->GetActiveField(0), nullptr);
    EXPECT_FALSE(field->IsVisible());
    view->RemoveAllEntries();
    EXPECT_TRUE(view->GetEntries().empty());
    EXPECT_EQ(view->GetTotalHeight(), 0);
}

TEST_F(CmdViewTest, RepeatedKeysPassOnOnlyPagesAndWithAFieldEditingKeys) {
    KeyHook hook;
    view->SetEventHook(&hook);
    EXPECT_FALSE(view->AutoKey(KeyEvent('a')));
    EXPECT_FALSE(view->AutoKey(KeyEvent(8)));
    view->AutoKey(KeyEvent(kFWCharPageDown));
    Add("entry", nullptr, "field");
    view->AutoKey(KeyEvent(8));
    EXPECT_FALSE(view->AutoKey(KeyEvent('a')));
    EXPECT_EQ(hook.keys, (std::vector<int>{int(kFWCharPageDown), 8}));
    view->SetEventHook(nullptr);
}

}  // namespace
