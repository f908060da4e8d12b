// The text prompt run modally and driven from inside its own loop: its geometry, a refusing validator,
// acceptance and Cancel.
#include "framework/controls/FWGetTextDlog.h"

#include "framework/app/FWIdle.h"
#include "framework/controls/EditText.h"
#include "framework/controls/PushButton.h"
#include "ControlsFixture.h"

#include <string>

namespace {

// Accepts only "good"; counts the questions.
class OnlyGood : public FWGetTextDlog::Validator {
public:
    bool Validate(FWString& text) override {
        ++asked;
        return std::string(text.GetText()) == "good";
    }
    int asked = 0;
};

class TextPromptTest : public ControlsTest {
protected:
    // Runs FW_GetText; each time the timer fires the next action runs against the shown prompt.
    bool RunPrompt(const char* prompt, FWString* text, FWGetTextDlog::Validator* validator,
                   std::vector<std::function<void(FWGetTextDlog&)>> actions) {
        size_t next = 0;
        CallbackTimer step([&] {
            auto* dialog = dynamic_cast<FWGetTextDlog*>(FW_GetCurrentModalDialog());
            if (dialog && next < actions.size()) actions[next++](*dialog);
        });
        FW_StartTimer(&step, 15);
        const bool answer = FW_GetText(prompt, text, validator);
        FW_StopTimer(&step);
        EXPECT_EQ(next, actions.size()) << "every action ran while the prompt was up";
        return answer;
    }

    template <class T>
    static T* Find(FWGetTextDlog& dialog) {
        for (FWView* v = dialog.GetRootView()->FirstChild(); v; v = v->NextPeer())
            if (auto* found = dynamic_cast<T*>(v)) return found;
        return nullptr;
    }

    static void ClickView(FWGetTextDlog& dialog, FWView& view) {
        const FWRect r = view.GetBoundsInWindow();
        Click(dialog, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

TEST_F(TextPromptTest, RefusedTextKeepsTheDialogOpenSelectedAndTheCallersTextUnchanged) {
    FWStr<31> text("first");
    OnlyGood validator;
    FWRect okBounds, cancelBounds, fieldBounds;
    bool stillOpen = false;
    int32_t selStart = -1, selEnd = -1;
    const bool answer = RunPrompt(nullptr, &text, &validator, {
        [&](FWGetTextDlog& d) {
            EditText* field = d.GetEditField();
            EXPECT_EQ(field->GetSelectionStart(), 0);
            EXPECT_EQ(field->GetSelectionEnd(), 5) << "the caller's text starts fully selected";
            fieldBounds = field->GetBounds();
            okBounds = Find<OKButton>(d)->GetBounds();
            cancelBounds = Find<CancelButton>(d)->GetBounds();
            field->SetText("bad");
            field->SetSelection(3, 3);
            ClickView(d, *Find<OKButton>(d));
        },
        [&](FWGetTextDlog& d) {
            stillOpen = d.IsShown() && !d.IsDone();
            d.GetEditField()->GetSelection(selStart, selEnd);
            d.GetEditField()->SetText("good");
            ClickView(d, *Find<OKButton>(d));
        },
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(selStart, 0);
    EXPECT_EQ(selEnd, 3);
    EXPECT_EQ(validator.asked, 2);
    EXPECT_TRUE(answer);
    EXPECT_STREQ(text.GetText(), "good");
    // Without a prompt the field starts at 10; the buttons 10 below it, OK 71 wide, Cancel 65 by 20
    // to its left.
    EXPECT_EQ(fieldBounds.top, 10);
    EXPECT_EQ(okBounds.Width(), 71);
    EXPECT_EQ(okBounds.top, fieldBounds.top + 17 + 10 - 3);
    EXPECT_EQ(okBounds.right, 310);
    EXPECT_EQ(cancelBounds.Width(), 65);
    EXPECT_EQ(cancelBounds.Height(), 20);
    EXPECT_EQ(cancelBounds.right, okBounds.left - 10 - 3);
}

TEST_F(TextPromptTest, CancelAnswersFalseAndLeavesTheTextAlone) {
    FWStr<31> text("kept");
    const bool answer = RunPrompt("Name of the new swatch:", &text, nullptr, {
        [&](FWGetTextDlog& d) {
            d.GetEditField()->SetText("changed");
            ClickView(d, *Find<CancelButton>(d));
        },
    });
    EXPECT_FALSE(answer);
    EXPECT_STREQ(text.GetText(), "kept");
}

TEST_F(TextPromptTest, WithoutValidatorTheTextIsCutToTheCallersCapacity) {
    FWStr<31> text("x");
    const std::string longText(40, 'a');
    const bool answer = RunPrompt("Name:", &text, nullptr, {
        [&](FWGetTextDlog& d) {
            d.GetEditField()->SetText(longText.c_str());
            ClickView(d, *Find<OKButton>(d));
        },
    });
    EXPECT_TRUE(answer);
    EXPECT_EQ(std::string(text.GetText()), std::string(31, 'a'));
}

}  // namespace
