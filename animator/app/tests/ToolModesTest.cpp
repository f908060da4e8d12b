// Tool modes: entering and leaving, temporary modes, switching, and what the palettes are asked to show.
#include "animator/app/AppAlerts.h"
#include "animator/app/AppToolModes.h"

#include "framework/tarvik/Rsrc_Resources.h"
#include "platform/win32/Win32Test.h"
#include "util/ResourceData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {
const bool kHeadless = (Win32Test::UseBackend(Win32Test::BackendKind::Headless), true);

std::set<int32_t> gLit;
std::vector<std::string> gHeard;

class ToolModes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { resources = Rsrc_OpenResFile(FWDynamicString(ANIMATOR_RESOURCES), 1); }
    static void TearDownTestSuite() { Rsrc_CloseResFile(resources); }
    void SetUp() override {
        Win32Test::Reset();
        gLit.clear();
        gHeard.clear();
        ToolModeHooks hooks;
        hooks.highlightButton = [](int32_t button, bool on) {
            if (on) gLit.insert(button);
            else gLit.erase(button);
        };
        hooks.highlightCurrentTool = [](bool on) { gHeard.push_back(on ? "current on" : "current off"); };
        hooks.resetChainA = [] { gHeard.push_back("chain A"); };
        hooks.resetChainB = [] { gHeard.push_back("chain B"); };
        App_SetToolModeHooks(hooks);
        App_ResetToolState();
        gHeard.clear();
    }
    void TearDown() override { App_SetToolModeHooks(ToolModeHooks{}); }
    static int32_t resources;
};
int32_t ToolModes::resources = 0;
}  // namespace

TEST_F(ToolModes, EnteringShowsThePromptAndLightsTheButtonLeavingRestores) {
    App_EnterToolMode(100);
    EXPECT_EQ(App_ToolState().toolCode, 100);
    EXPECT_EQ(App_ToolState().previousCode, 0);
    EXPECT_EQ(gLit, std::set<int32_t>{24});
    EXPECT_TRUE(App_ToolPromptShown());
    EXPECT_STREQ(App_ToolPrompt().GetText(), "Click the last element of the chain.");   // entry 6 of list 25101
    App_LeaveToolMode(true);
    EXPECT_TRUE(gLit.empty());
    EXPECT_FALSE(App_ToolPromptShown());
    EXPECT_EQ(App_ToolState().toolCode, 0);
    EXPECT_EQ(gHeard.back(), "current on");
}

TEST_F(ToolModes, TemporaryModesEndOnlyWhenFlaggedAndForTheirCodes) {
    App_EnterToolMode(120);
    App_EndTemporaryTool();   // flag 0: nothing
    EXPECT_EQ(App_ToolState().toolCode, 120);

    App_ResetToolState();
    App_EnterToolMode(70);
    App_ToolState().temporary = 1;
    App_EndTemporaryTool();   // 70 keeps running
    EXPECT_EQ(App_ToolState().toolCode, 70);

    App_ResetToolState();
    App_EnterToolMode(110);
    App_ToolState().temporary = 1;
    gLit.insert(4);
    App_EndTemporaryTool();
    EXPECT_EQ(App_ToolState().toolCode, 0);
    EXPECT_EQ(App_ToolState().temporary, 0);
    EXPECT_EQ(gLit.count(4), 0u);

    App_EnterToolMode(210);
    App_ToolState().temporary = 1;
    gHeard.clear();
    App_EndTemporaryTool();
    ASSERT_FALSE(gHeard.empty());
    EXPECT_EQ(gHeard.front(), "chain A");
    EXPECT_EQ(App_ToolState().toolCode, 0);
}

TEST_F(ToolModes, SwitchingToTheCurrentCodeDoesNothing) {
    App_EnterToolMode(80);
    gHeard.clear();
    EXPECT_FALSE(App_SwitchToolMode(80));
    EXPECT_EQ(gLit, std::set<int32_t>{16});
    EXPECT_TRUE(gHeard.empty());
    EXPECT_TRUE(App_SwitchToolMode(90));
    EXPECT_TRUE(gLit.empty());
    EXPECT_EQ(App_ToolState().toolCode, 0);   // left with restore
}

TEST_F(ToolModes, AlertKindsOutsideOneToThreeShowNothing) {
    App_ShowAlert(0, FWStr<31>("zero"));
    App_ShowAlert(4, FWStr<31>("four"));
    EXPECT_TRUE(Win32Test::MessageBoxTexts().empty());
    App_ShowAlert(1, FWStr<31>("one"));
    App_ShowAlertWithCode(2, FWStr<31>("Saving failed"), 0);
    App_ShowAlertWithCode(5, FWStr<31>("never"), 3);
    App_ShowAlertWithCode(3, FWStr<31>("Reading failed"), 42);
    const auto texts = Win32Test::MessageBoxTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "one");
    EXPECT_EQ(texts[1], "Saving failed");
    EXPECT_EQ(texts[2].rfind("Reading failed (", 0), 0u);
    EXPECT_NE(texts[2].find("error 42)"), std::string::npos);
}

// The resource compiler writes menu records in the form the menu builder reads.
TEST_F(ToolModes, CompiledMenuResourceHoldsTheItemRecords) {
    ResourceData menu(FourCC("FMNU"), 150);
    ASSERT_GT(menu.length, 8);
    std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 6};
    for (const char* text : {"Linear", "Smooth", "Ease in", "Ease out", "Step", "Custom"}) {
        const uint8_t head[] = {0, 0, 0, 0, 0, 0, 0, 0, 's', 't', 'n', 'd'};
        expected.insert(expected.end(), head, head + sizeof head);
        expected.push_back(uint8_t(std::strlen(text)));
        expected.insert(expected.end(), text, text + std::strlen(text));
    }
    EXPECT_EQ(std::vector<uint8_t>(menu.data, menu.data + menu.length), expected);
}
