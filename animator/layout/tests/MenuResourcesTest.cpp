// Menus from menu resources: command numbers, texts, separators, submenus and damaged records.
#include "animator/layout/MenuResources.h"

#include "util/tests/ResourceFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {
class MenuResources : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        char pattern[] = "/tmp/menus-XXXXXX";
        folder = mkdtemp(pattern);
        const std::string script = std::string(std::getenv("SUITE_SOURCE_DIR") ? std::getenv("SUITE_SOURCE_DIR") : "") +
                                   "/animator/layout/tests/data/make_menus.py";
        ASSERT_EQ(std::system(("python3 '" + script + "' " + folder).c_str()), 0);
        for (int id = 250; id <= 255; ++id) {
            std::ifstream in(folder + "/" + std::to_string(id) + ".fmnu", std::ios::binary);
            resources.Add(FourCC("FMNU"), int16_t(id), std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
        }
    }
    void TearDown() override {
        Menu_FreeItemTables();
        std::system(("rm -rf " + folder).c_str());
        ResourceTest::TearDown();
    }
    std::string folder;
    MenuTextStore store;
};
}  // namespace

TEST_F(MenuResources, ItemsCarryTheirNumbersTextsAndFlags) {
    int32_t count = -1;
    MenuItemTable* table = Menu_BuildItems(250, store, &count, true);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(count, 8);
    Menu_ResolveTexts(table, count, store);
    const FWOpDescriptor* e = table->entries.data();
    EXPECT_EQ(e[2].commandId, 0x00FA0003);
    EXPECT_EQ(e[2].commandId & 0xFFFF, 3);
    EXPECT_EQ(e[3].commandId, 0x12345);
    EXPECT_STREQ(e[1].text, "-");
    EXPECT_EQ(e[1].flags, int32_t(kFWOpSeparator));
    EXPECT_EQ(e[0].flags, 6);
    EXPECT_EQ(e[4].keyChar, 'S');
    EXPECT_EQ(e[4].keyModifiers, 0x100);
    EXPECT_EQ(e[5].pictureId1, 130);
    EXPECT_EQ(e[6].flags, 6 | int32_t(kFWOpIsMenu));
    ASSERT_EQ(e[6].subCount, 1);
    EXPECT_STREQ(e[6].subTable[0].text, "Inner");
    EXPECT_EQ(e[6].subTable[0].commandId, (251 << 16) + 1);
    EXPECT_EQ(std::string(e[7].text), std::string(31, 'A'));

    // The framework builds its menu from the table.
    FWOpMenu menu("", 250, kFWOpIsMenu, 0, 0, nullptr, nullptr, nullptr, e, count);
    EXPECT_EQ(menu.GetCount(), 8);
    EXPECT_TRUE(FWUserOp::IsGrayed(menu.GetOpAt(1)) || menu.GetOpAt(1)->GetFlags() & kFWOpSeparator);
}

TEST_F(MenuResources, CutRecordsGiveOnlyTheCompleteItems) {
    int32_t count = -1;
    MenuItemTable* table = Menu_BuildItems(253, store, &count, false);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(count, 2);
    Menu_ResolveTexts(table, count, store);
    EXPECT_STREQ(table->entries[1].text, "Two");

    table = Menu_BuildItems(254, store, &count, false);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(count, 1);
}

TEST_F(MenuResources, SelfNamingSubmenuStopsAtTheDepthLimit) {
    int32_t count = -1;
    MenuItemTable* table = Menu_BuildItems(252, store, &count, true);
    ASSERT_NE(table, nullptr);
    Menu_ResolveTexts(table, count, store);
    int32_t depth = 0;
    for (const FWOpDescriptor* e = table->entries.data(); e[1].subCount > 0; e = e[1].subTable) ++depth;
    EXPECT_EQ(depth, kMenuMaxDepth);
    FWOpMenu menu("", 252, kFWOpIsMenu, 0, 0, nullptr, nullptr, nullptr, table->entries.data(), count);
    EXPECT_EQ(menu.GetCount(), 2);
}

TEST_F(MenuResources, MissingMenusGiveNothing) {
    int32_t count = 77;
    EXPECT_EQ(Menu_BuildItems(999, store, &count, true), nullptr);
    EXPECT_EQ(count, 77);
    EXPECT_EQ(Popup_Show(999, 0, 0, nullptr), 0);
    EXPECT_FALSE(Popup_GetSize(999, nullptr, nullptr));
}

TEST_F(MenuResources, ItemTextsWithoutBuilding) {
    FWStr<255> text("unchanged");
    EXPECT_TRUE(Menu_GetItemText(255, 1, text));
    EXPECT_STREQ(text.GetText(), "unchanged");
    EXPECT_TRUE(Menu_GetItemText(255, 2, text));
    EXPECT_STREQ(text.GetText(), "After");
    EXPECT_FALSE(Menu_GetItemText(255, 0, text));
    EXPECT_FALSE(Menu_GetItemText(255, 3, text));
    EXPECT_TRUE(Menu_GetItemText(250, 8, text));
    EXPECT_EQ(text.GetLength(), 40u);
    EXPECT_TRUE(Menu_GetItemText(250, 7, text));
    EXPECT_STREQ(text.GetText(), "More");
    EXPECT_FALSE(Menu_GetItemText(253, 3, text));
    FWStr<255> popupText("kept");
    Popup_GetItemText(popupText, 253, 4);
    EXPECT_STREQ(popupText.GetText(), "kept");
}
