// The control file's table rewrite: in place when it ends the file, appended when it does not, entry links,
// the empty table, a round trip, and tables that are refused.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "farm/comm/ControlFileTable.h"
#include "farm/comm/SKC_Commands.h"
#include "framework/tarvik/Env_Init.h"
#include "framework/tarvik/Strm_FileStream.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> U32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

ControlFileEntry Entry(uint32_t flags, std::vector<std::string> first, std::vector<std::string> second = {}) {
    ControlFileEntry e;
    e.SetFlags(flags);
    e.SetFileType(0x56495255);
    e.SetFurtherWord(77);
    FS_DateTime t;
    t.Set(2026, 11, 16, 18, 5, 9);
    e.SetDateTime(t);
    e.SetFirstNames(std::move(first));
    e.SetSecondNames(std::move(second));
    return e;
}

class ControlFileTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        Env_Initialize();
        folder = fs::temp_directory_path() / ("ctltable-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        FS_SetFromNativePath(path, (folder / "job.ccn").c_str());
    }
    void TearDown() override {
        fs::remove_all(folder);
        Env_Terminate();
    }

    // A file of 32 header bytes and a body, with an old table of the given size at the body's end or,
    // when trailer is set, followed by 16 more bytes.
    void WriteFile(uint32_t oldTableSize, bool trailer) {
        std::vector<uint8_t> bytes(32, 0xEE);
        Append(bytes, std::vector<uint8_t>(40, 0xAB));   // body
        const uint32_t table = uint32_t(bytes.size());
        Append(bytes, U32(1002));
        Append(bytes, U32(0));
        bytes.resize(table + oldTableSize, 0);
        if (trailer) Append(bytes, std::vector<uint8_t>(16, 0xCD));
        std::copy_n(U32(oldTableSize).begin(), 4, bytes.begin() + 16);
        std::copy_n(U32(table).begin(), 4, bytes.begin() + 20);
        std::ofstream(folder / "job.ccn", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::vector<uint8_t> Bytes() {
        std::ifstream in(folder / "job.ccn", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    void Write(const std::vector<ControlFileEntry>& list) {
        Strm_FileStream stream(path, kStrm_ReadWrite);
        ControlFileTable_Write(stream, list);
    }
    std::vector<ControlFileEntry> Read() {
        Strm_FileStream stream(path, kStrm_Read);
        std::vector<ControlFileEntry> list;
        ControlFileTable_Read(stream, list);
        return list;
    }

    fs::path folder;
    FS_Path path;
};

TEST_F(ControlFileTableTest, ALastTableIsRewrittenInPlaceWithLinksAndOffsets) {
    WriteFile(8, false);
    const std::vector<ControlFileEntry> list = {Entry(0, {"", "a", "", "model.fac"}), Entry(1, {"b"}, {"c", "out.img"}),
                                                Entry(0x10, {"plug.plm"})};
    Write(list);
    const std::vector<uint8_t> b = Bytes();
    const uint32_t table = ReadU32(b, 20);
    EXPECT_EQ(table, 72u) << "written over the old table";
    EXPECT_EQ(ReadU32(b, 16), b.size() - table) << "the size word covers the new table, which ends the file";
    EXPECT_EQ(ReadU32(b, table), 1002u);
    EXPECT_EQ(ReadU32(b, table + 4), 3u);
    const uint32_t e0 = table + ReadU32(b, table + 8), e1 = table + ReadU32(b, table + 12), e2 = table + ReadU32(b, table + 16);
    EXPECT_EQ(e0, table + 20);
    EXPECT_EQ(ReadU32(b, e0), e1) << "entry 0 links to entry 1";
    EXPECT_EQ(ReadU32(b, e1), e2);
    EXPECT_EQ(ReadU32(b, e2), 0u) << "the last entry links nowhere";
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 16), std::vector<uint8_t>(16, 0xEE));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 32, b.begin() + 72), std::vector<uint8_t>(40, 0xAB));

    const std::vector<ControlFileEntry> back = Read();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].FirstNames(), (std::vector<std::string>{"", "a", "model.fac"}))
        << "empty names are dropped, but for the root of an absolute path";
    EXPECT_EQ(back[1].SecondNames(), (std::vector<std::string>{"c", "out.img"}));
    EXPECT_EQ(back[2].GetFlags(), 0x10u);
    EXPECT_EQ(back[1].GetFurtherWord(), 77u);
    EXPECT_TRUE(back[1].GetDateTime().IsEqual(list[1].GetDateTime()));
    EXPECT_EQ(back[1].GetSecondPath().GetFileType(), 0x56495255u);
}

TEST_F(ControlFileTableTest, ATableFollowedByOtherBlocksIsAppendedAndTheOldOneStays) {
    WriteFile(8, true);
    const size_t before = Bytes().size();
    Write({Entry(0, {"x"})});
    const std::vector<uint8_t> b = Bytes();
    EXPECT_EQ(ReadU32(b, 20), before);
    EXPECT_EQ(ReadU32(b, 72), 1002u) << "the old table is left where it was";
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 80, b.begin() + 96), std::vector<uint8_t>(16, 0xCD));
    ASSERT_EQ(Read().size(), 1u);
}

TEST_F(ControlFileTableTest, ASmallerTableLeavesTheOldTailOutsideItsSizeAndAnEmptyListIsEightBytes) {
    WriteFile(60, false);
    Write({});
    const std::vector<uint8_t> b = Bytes();
    EXPECT_EQ(b.size(), 72u + 60u);
    EXPECT_EQ(ReadU32(b, 16), 8u);
    EXPECT_EQ(ReadU32(b, 76), 0u);
    EXPECT_TRUE(Read().empty());
}

TEST_F(ControlFileTableTest, TablesThatDoNotFitTheFileAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> table;
    };
    std::vector<uint8_t> longName = U32(1002);
    Append(longName, U32(1));
    Append(longName, U32(12));
    Append(longName, std::vector<uint8_t>(23, 0));   // link, flags, word, type, date-time
    Append(longName, U32(1));
    Append(longName, {0x01, 0x00});                  // a name of 256 bytes
    Append(longName, std::vector<uint8_t>(256, 'n'));
    Append(longName, U32(0));
    std::vector<uint8_t> hugeCount = U32(1002);
    Append(hugeCount, U32(0x40000000));
    const Case cases[] = {{"wrong tag", U32(1001)}, {"a count past the file", hugeCount}, {"a name over 255 bytes", longName}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(32, 0);
        std::copy_n(U32(32).begin(), 4, bytes.begin() + 20);
        Append(bytes, c.table);
        std::ofstream(folder / "job.ccn", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        Strm_FileStream stream(path, kStrm_Read);
        std::vector<ControlFileEntry> list{Entry(0, {"left over"})};
        EXPECT_THROW(ControlFileTable_Read(stream, list), SKC_ExceptionX) << c.what;
        EXPECT_TRUE(list.empty()) << c.what;
    }
}

}  // namespace
