// The message boxes driven from inside their own loops: the out-of-range box with its buttons and
// refusal, the three answers of the yes/no/cancel box, long messages, and boxes that cannot be built.
#include "util/ui/MessageBoxes.h"

#include "FeedbackFixture.h"
#include "util/ui/CursorStack.h"
#include "framework/controls/EditText.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "util/UserFeedback.h"

#include <string>

namespace {

class MessageBoxesTest : public FeedbackTest {
protected:
    static std::string FieldText(FWModalOutOfRange& box) {
        FWStr<255> text;
        Ctl_GetEditText(&box, FWModalOutOfRange::kValueItem, &text);
        return text.GetText();
    }
    static void Type(FWModalOutOfRange& box, const char* text) {
        FWStr<255> t(text);
        Ctl_SetEditText(&box, FWModalOutOfRange::kValueItem, &t, nullptr);
    }
};

TEST_F(MessageBoxesTest, OutOfRangeBoxRefusesBeepsOffersTheMaximumAndAccepts) {
    double result = 90;
    EXPECT_TRUE(User_CheckRange(FWStr<255>("Angle"), 0, 180, 45, 90, 6, &result)) << "in range: no box";
    EXPECT_EQ(FW_GetCurrentModalDialog(), nullptr);

    result = 200;
    int beeps = 0;
    std::string shown, message;
    bool stillOpen = false;
    const bool answer = WhileBoxIsUp<FWModalOutOfRange>(
        {
            [&](FWModalOutOfRange& b) {
                shown = FieldText(b);
                message = b.GetMessage().GetText();
                beeps = Win32Test::BeepCount();
                Type(b, "181");
                ClickView(b, 2);
            },
            [&](FWModalOutOfRange& b) {
                stillOpen = b.IsShown() && !b.IsDone();
                beeps = Win32Test::BeepCount() - beeps;
                ClickView(b, FWModalOutOfRange::kMaximumItem);
            },
            [&](FWModalOutOfRange& b) {
                shown += "|" + FieldText(b);
                ClickView(b, 2);
            },
        },
        [&] { return User_CheckRange(FWStr<255>("Angle"), 0, 180, 45, 200, 6, &result); });
    EXPECT_EQ(shown, "200.0|180.0");
    EXPECT_EQ(message, "Angle must lie between 0.0 and 180.0.");
    EXPECT_TRUE(stillOpen) << "181 keeps the box open";
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(answer);
    EXPECT_EQ(result, 180);
}

TEST_F(MessageBoxesTest, OutOfRangeCancelKeepsTheValueAndWholeKindsShowIntegers) {
    double result = 200;
    std::string shown, message;
    const bool answer = WhileBoxIsUp<FWModalOutOfRange>(
        {[&](FWModalOutOfRange& b) {
             shown = FieldText(b);
             message = b.GetMessage().GetText();
             ClickView(b, FWModalOutOfRange::kDefaultItem);
         },
         [&](FWModalOutOfRange& b) {
             shown += "|" + FieldText(b);
             ClickView(b, 3);
         }},
        [&] { return User_CheckRange(FWStr<255>("Count"), 1.5, 99.9, 7.8, 200.6, 2, &result); });
    EXPECT_FALSE(answer);
    EXPECT_EQ(result, 200);
    EXPECT_EQ(shown, "200|7") << "whole kinds round down";
    EXPECT_EQ(message, "Count must lie between 1 and 99.");
}

TEST_F(MessageBoxesTest, YesNoCancelAnswersByButton) {
    struct Case {
        int32_t button;
        int32_t answer;
    };
    for (const Case c : {Case{2, 1}, Case{FWModalCancelDecision::kNoItem, 0}, Case{3, -1}}) {
        const int32_t answer = WhileBoxIsUp<FWModalCancelDecision>(
            {[&](FWModalCancelDecision& b) { ClickView(b, c.button); }},
            [&] { return User_AskYesNoCancel(FWStr<255>("Save the changes?")); });
        EXPECT_EQ(answer, c.answer) << "button " << c.button;
    }
    EXPECT_EQ(Cursor_Depth(), 0);
}

TEST_F(MessageBoxesTest, YesNoAndErrorBoxesShowTheirTextUnderTheArrow) {
    std::string message;
    HCURSOR cursor = nullptr;
    User_Cursor busy(2);
    const bool yes = WhileBoxIsUp<FWModalDecision>(
        {[&](FWModalDecision& b) {
            message = b.GetMessage().GetText();
            cursor = Win32Test::ShownCursor();
            ClickView(b, 2);
        }},
        [&] { return User_AskYesNo(FWStr<255>("Go on?")); });
    EXPECT_TRUE(yes);
    EXPECT_EQ(message, "Go on?");
    EXPECT_EQ(cursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(Win32Test::ShownCursor(), LoadCursorA(nullptr, IDC_WAIT)) << "the cursor below comes back";

    const std::string long300(300, 'x');
    size_t length = 0;
    WhileBoxIsUp<FWModalError>({[&](FWModalError& b) {
                                   length = b.GetMessage().GetLength();
                                   ClickView(b, 2);
                               }},
                               [&] { return User_ShowError(FWStr<255>(long300.c_str())); });
    EXPECT_EQ(length, 255u);

    WhileBoxIsUp<FWModalError>({[&](FWModalError& b) {
                                   message = b.GetMessage().GetText();
                                   ClickView(b, 2);
                               }},
                               [&] { return User_ShowErrorCode(FWStr<255>("scene.prj"), -43); });
    EXPECT_EQ(message.substr(0, 10), "scene.prj\r");
    EXPECT_NE(message.find("(error -43)"), std::string::npos) << message;
}

TEST_F(MessageBoxesTest, AMissingLayoutAnswersCancel) {
    const int32_t file = Rsrc_CurResFile();
    Rsrc_CloseResFile(file);
    EXPECT_EQ(User_AskYesNoCancel(FWStr<255>("Save the changes?")), -1);
    double result = 200;
    EXPECT_FALSE(User_CheckRange(FWStr<255>("Angle"), 0, 180, 45, 200, 6, &result));
    EXPECT_EQ(result, 200);
}

TEST_F(MessageBoxesTest, MessageWindowStaysUpWithoutWaiting) {
    User_ShowMessage(FWStr<255>("Rendering frame 1"));
    FWModalMessage* window = Box_MessageWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(FW_GetCurrentModalDialog(), nullptr) << "the other windows stay usable";
    User_ShowMessage(FWStr<255>("Rendering frame 2"));
    EXPECT_EQ(Box_MessageWindow(), window);
    EXPECT_EQ(std::string(window->GetMessage().GetText()), "Rendering frame 2");
}

}  // namespace
