// The alert: layout from its texts, the answer of each button and key, the exact sentence shown,
// and the reports of the application core going through it.
#include "framework/controls/FWUserMsg.h"

#include "framework/app/FWDocument.h"
#include "framework/controls/PushButton.h"
#include "framework/controls/StaticText.h"
#include "framework/util/FWException.h"
#include "ControlsFixture.h"

#include <cstring>

namespace {

class AlertTest : public ControlsTest {
protected:
    static int32_t LineHeight() {
        FWFontSpec bold;
        bold.style.Set(0, true);
        const FWFontMetrics m = FWFontSpec::GetMetrics(bold);
        return m.ascent + 2 * m.descent;
    }

    // The texts of the labels of the modal dialog in front, in tree order.
    static std::vector<std::string> ShownTexts() {
        std::vector<std::string> texts;
        auto* dialog = dynamic_cast<FWAppWindow*>(FW_GetCurrentModalDialog());
        if (!dialog) return texts;
        for (FWView* v = dialog->GetRootView()->FirstChild(); v; v = v->NextPeer())
            if (auto* label = dynamic_cast<StaticText*>(v)) texts.emplace_back(label->GetText().GetText());
        return texts;
    }

    // Runs the alert while each timer tick performs the next action inside its loop.
    template <typename Run>
    static auto RunWith(std::vector<std::function<void()>> actions, Run run) {
        size_t next = 0;
        CallbackTimer step([&] {
            if (next < actions.size()) actions[next++]();
        });
        FW_StartTimer(&step, 15);
        auto answer = run();
        FW_StopTimer(&step);
        return answer;
    }
};

TEST_F(AlertTest, OneNarrowLineWithoutIconSizesTheAlertFromTheMessage) {
    FWUserMsg alert("%s", "Done.");
    alert.iconId = 0;
    const FWUserMsg::Layout l = alert.ComputeLayout();
    EXPECT_TRUE(l.icon.IsEmpty());
    EXPECT_EQ(l.message, FWRect(20, 10, 320, int16_t(10 + 2 * LineHeight())));
    EXPECT_EQ(l.first.right, 320);
    EXPECT_EQ(l.first.top, l.message.bottom + 20 - 3);
    EXPECT_EQ(l.first.right + 10, 330) << "content width";
    EXPECT_TRUE(l.second.IsEmpty());
    EXPECT_TRUE(l.third.IsEmpty());
}

TEST_F(AlertTest, AlertIsSizedFromItsLayoutAndPlacedHigherThanCentred) {
    FWRect placed;
    int16_t border = 0, title = 0;
    FWUserMsg alert("%s", "Done.");
    alert.iconId = 0;
    const FWUserMsg::Layout l = alert.ComputeLayout();
    RunWith({[&] {
                placed = alert.GetFrameRect();
                border = alert.GetBorderWidth();
                title = alert.GetTitleHeight();
                Type(VK_RETURN);
            }},
            [&] { return alert.RunModal(); });
    const int16_t width = int16_t(330 + 2 * border), height = int16_t(l.first.bottom + 5 + 2 * border + title);
    EXPECT_EQ(placed, FWModalDialog::GetStandardRect(width, height));
}

TEST_F(AlertTest, LineBreaksAddLines) {
    struct Case {
        const char* text;
        int lines;
    };
    const Case cases[] = {{"one\ntwo", 3}, {"one\r\rtwo", 3}, {"one\r\ntwo\rthree", 4}};
    for (const Case& c : cases) {
        FWUserMsg alert("%s", c.text);
        alert.iconId = 0;
        EXPECT_EQ(alert.ComputeLayout().message.Height(), c.lines * LineHeight()) << c.text;
    }
}

TEST_F(AlertTest, IconButtonsAndErrorLineArePlacedAroundTheMessage) {
    FWUserMsg alert("Save changes to \"%s\"?", "scene");
    alert.iconId = 142;
    alert.firstLabel = "Save";
    alert.secondLabel = "Cancel";
    alert.thirdLabel = "Don't Save";
    alert.errorNumber = 5;
    const FWUserMsg::Layout l = alert.ComputeLayout();
    EXPECT_EQ(l.icon, FWRect(10, 10, 42, 42));
    EXPECT_EQ(l.message.left, 62);
    EXPECT_EQ(l.message.top, 20);
    EXPECT_EQ(l.second.right, l.first.left - 10);
    EXPECT_EQ(l.second.top, l.first.top + 3);
    EXPECT_EQ(l.third.left, 10);
    EXPECT_EQ(l.errorLine.left, l.third.right + 10);
    EXPECT_EQ(l.errorLine.right, l.second.left - 10);
}

TEST_F(AlertTest, ShowsTheExactSentenceAndAnswersOK) {
    std::vector<std::string> shown;
    const bool answer = RunWith({[&] {
                                     shown = ShownTexts();
                                     Type(VK_RETURN);
                                 }},
                                [] { return FW_ShowUserMsg("%s", "Rendering is 100% done; \"%s\" stays."); });
    EXPECT_TRUE(answer);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Rendering is 100% done; \"%s\" stays.");
    EXPECT_EQ(FW_GetModalCount(), 0);
    EXPECT_TRUE(app->GetWindows().empty()) << "the alert is gone";
}

TEST_F(AlertTest, NullFormatShowsNothing) { EXPECT_FALSE(FW_ShowUserMsg(nullptr)); }

TEST_F(AlertTest, EachButtonGivesItsAnswer) {
    struct Case {
        std::function<void(FWUserMsg&)> press;
        int32_t answer;
        bool confirmed;
    };
    auto click = [](FWUserMsg& alert, FWView* button) {
        const FWRect r = button->GetBoundsInWindow();
        Click(alert, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    auto findButton = [](FWUserMsg& alert, bool (*is)(const FWView*)) -> FWView* {
        for (FWView* v = alert.GetRootView()->FirstChild(); v; v = v->NextPeer())
            if (is(v)) return v;
        return nullptr;
    };
    const Case cases[] = {
        {[&](FWUserMsg& a) { click(a, findButton(a, FW_IsConfirmButton)); }, FWUserMsg::kFirstButton, true},
        {[&](FWUserMsg& a) { click(a, findButton(a, FW_IsCancelButton)); }, FWUserMsg::kSecondButton, false},
        {[&](FWUserMsg& a) { click(a, a.GetThirdButton()); }, FWUserMsg::kThirdButton, true},
        {[](FWUserMsg&) { Type(VK_ESCAPE); }, FWUserMsg::kSecondButton, false},
        {[](FWUserMsg&) { Type('D'); }, FWUserMsg::kThirdButton, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        FWUserMsg alert("Save changes to \"%s\"?", "scene");
        alert.iconId = 142;
        alert.firstLabel = "Save";
        alert.secondLabel = "Cancel";
        alert.thirdLabel = "Don't Save";
        EXPECT_EQ(alert.GetAnswer(), FWUserMsg::kNoAnswer);
        const bool confirmed = RunWith({[&] { c.press(alert); }}, [&] { return alert.RunModal(); });
        EXPECT_EQ(alert.GetAnswer(), c.answer) << "case " << index;
        EXPECT_EQ(confirmed, c.confirmed) << "case " << index;
        ASSERT_NE(alert.GetThirdButton(), nullptr);
        EXPECT_EQ(alert.GetThirdButton()->GetID(), 2);
        ++index;
    }
}

TEST_F(AlertTest, ErrorNumberAddsABoldLine) {
    std::vector<std::string> shown;
    RunWith({[&] {
                 shown = ShownTexts();
                 Type(VK_RETURN);
             }},
            [] {
                FWUserMsg alert("%s", "The render stopped.");
                alert.errorNumber = -37;
                alert.beep = true;
                return alert.RunModal();
            });
    EXPECT_EQ(shown, (std::vector<std::string>{"The render stopped.", "Error = -37"}));
    EXPECT_GE(Win32Test::BeepCount(), 1);
}

TEST_F(AlertTest, ReportsOfTheApplicationCoreUseTheAlert) {
    std::vector<std::string> shown;
    RunWith({[&] {
                 shown = ShownTexts();
                 Type(VK_RETURN);
             }},
            [] {
                FWException failure("the disk is full");
                failure.ReportFailure("save the document \"scene\"");
                return 0;
            });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Could not save the document \"scene\" because the disk is full.");
    EXPECT_TRUE(Win32Test::MessageBoxTexts().empty()) << "not the window layer's message box";
}

TEST_F(AlertTest, ReportsBeforeTheApplicationExistsUseTheMessageBox) {
    FW_DeleteApplication();
    FWException failure("the preferences are damaged");
    failure.ReportSorry();
    EXPECT_EQ(Win32Test::MessageBoxTexts(), std::vector<std::string>{"Sorry, the preferences are damaged."});
}

TEST_F(AlertTest, SaveChangesQuestionAndAboutBoxUseTheAlert) {
    struct Case {
        int key;
        bool closed;
    };
    for (const Case c : {Case{VK_ESCAPE, false}, Case{'D', true}}) {
        auto* document = new FWDocument;
        document->SetModified(true);
        std::vector<std::string> shown;
        const bool closed = RunWith({[&] {
                                         shown = ShownTexts();
                                         Type(c.key);
                                     }},
                                    [&] { return app->CloseCommand(); });
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(shown, std::vector<std::string>{"Save changes to \"Untitled\"?"});
        EXPECT_EQ(app->GetDocuments().size(), c.closed ? 0u : 1u);
        if (!c.closed) delete document;
    }
    std::vector<std::string> shown;
    RunWith({[&] {
                 shown = ShownTexts();
                 Type(VK_RETURN);
             }},
            [&] {
                app->ShowAbout();
                return 0;
            });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Orvane Framework Application\r\r", 0), 0u) << shown[0];
    EXPECT_TRUE(Win32Test::MessageBoxTexts().empty());
}

}  // namespace
