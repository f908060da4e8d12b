// Paths from the control file's file-table entries: both name lists, folders, and entries that do not fit.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Arena.h"
#include "renderengine/control/Ctrl.h"

namespace {

// A table of one entry with the given lists, written by hand from the format.
std::vector<uint8_t> Table(uint32_t flags, const std::vector<std::string>& list1, const std::vector<std::string>& list2) {
    std::vector<uint8_t> t;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) t.push_back(uint8_t(v >> (24 - 8 * i))); };
    auto list = [&](const std::vector<std::string>& names) {
        u32(uint32_t(names.size()));
        for (const std::string& name : names) {
            t.push_back(uint8_t(name.size() >> 8));
            t.push_back(uint8_t(name.size()));
            t.insert(t.end(), name.begin(), name.end());
        }
    };
    u32(1002);
    u32(1);
    u32(12);         // the entry's offset
    u32(0);          // next
    u32(flags);
    u32(0);          // size
    u32(0);          // type
    for (int i = 0; i < 7; ++i) t.push_back(0);  // date
    list(list1);
    list(list2);
    return t;
}

struct Paths {
    std::string main, alternate;
    bool hasMain = false, hasAlternate = false;
};

Paths Get(const std::vector<uint8_t>& table, uint32_t index, std::size_t length) {
    EntryPaths out;
    CTRL_GetEntryPaths(table.data(), uint32_t(length), index, &out, true);
    Paths p;
    if (out.mainPath != nullptr) p = {out.mainPath, "", true, false};
    if (out.alternatePath != nullptr) {
        p.alternate = out.alternatePath;
        p.hasAlternate = true;
    }
    Arena_Free(out.mainPath);
    Arena_Free(out.alternatePath);
    return p;
}

class EntryPathsTest : public ::testing::Test {
protected:
    void SetUp() override { Arena_Init(1 << 20); }
    void TearDown() override { Arena_Shutdown(); }
};

TEST_F(EntryPathsTest, BuildsPathsFromTheNameLists) {
    std::vector<uint8_t> plain = Table(0, {"", "maps", "wood.tga"}, {});
    Paths p = Get(plain, 0, plain.size());
    EXPECT_EQ(p.main, "/maps/wood.tga");
    EXPECT_FALSE(p.hasAlternate);

    std::vector<uint8_t> folder = Table(2, {"", "maps", "wood.tga"}, {});
    EXPECT_EQ(Get(folder, 0, folder.size()).main, "/maps/wood.tga/");

    std::vector<uint8_t> empty = Table(2, {}, {});
    EXPECT_EQ(Get(empty, 0, empty.size()).main, "/");

    std::vector<uint8_t> moved = Table(0, {"C:", "Maps", "wood.tga"}, {"", "job", "wood.tga"});
    p = Get(moved, 0, moved.size());
    EXPECT_EQ(p.main, "/job/wood.tga");
    EXPECT_EQ(p.alternate, "C:/Maps/wood.tga");
}

TEST_F(EntryPathsTest, EntriesThatDoNotFitGiveNoPath) {
    std::vector<uint8_t> table = Table(0, {"", "maps", "wood.tga"}, {});
    EXPECT_FALSE(Get(table, 1, table.size()).hasMain);               // one past the last entry
    std::size_t list2 = table.size() - 4;
    EXPECT_FALSE(Get(table, 0, list2 - 1).hasMain);                  // the last name runs one byte past
    EXPECT_TRUE(Get(table, 0, list2).hasMain);                       // ... and fits exactly
    std::vector<uint8_t> wrongTag = table;
    wrongTag[3] = 0xEB;
    EXPECT_FALSE(Get(wrongTag, 0, wrongTag.size()).hasMain);
    std::vector<uint8_t> hugeCount = table;
    hugeCount[4] = 0x40;  // an entry count whose offsets would lie far past the table
    EXPECT_FALSE(Get(hugeCount, 0x40000000, hugeCount.size()).hasMain);
}

}  // namespace
