// The control file's file table and record section builders, against bytes written by hand from the format.
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "animator/render/ControlFileFormat.h"
#include "animator/render/FileTable.h"
#include "animator/render/RenderCtlSection.h"

namespace {

uint32_t WordAt(const std::vector<uint8_t>& bytes, std::size_t at) {
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
}

TEST(FileTable, FirstReferenceKeepsItsFlagsAndEntriesLinkToTheNext) {
    FileTable table;
    EXPECT_EQ(table.Add("/nowhere/out.ovd", 4), 0u);
    EXPECT_EQ(table.Add("/nowhere/out.ovd", 1), 0u);
    EXPECT_EQ(table.Add("/nowhere/jobs", ctl::kEntryFolder), 1u);
    EXPECT_EQ(table.Add("/nowhere/a", 0), 2u);
    ctl::CtlStream out;
    out.PutU32(0xAAAAAAAA);  // the table is written wherever the stream stands
    table.Write(out);
    const std::vector<uint8_t>& b = out.Bytes();
    const std::size_t t = 4;
    EXPECT_EQ(WordAt(b, t), 1002u);
    EXPECT_EQ(WordAt(b, t + 4), 3u);
    const uint32_t first = WordAt(b, t + 8);
    EXPECT_EQ(first, 8u + 4 * 3);
    // Entry 0: "/nowhere/out.ovd" = 3 names ("", "nowhere", "out.ovd"); 23 + 4 + 2 + 2 + 7 + 2 + 7 + 4 = 51 bytes.
    const uint32_t second = WordAt(b, t + 12);
    EXPECT_EQ(second, first + 51);
    EXPECT_EQ(WordAt(b, t + first), second);                        // next-entry offset
    EXPECT_EQ(WordAt(b, t + first + 4), 4u);                        // flags of the first reference
    EXPECT_EQ(WordAt(b, t + first + 8), 0u);                        // size of a file that does not exist
    EXPECT_EQ(WordAt(b, t + first + 12), ctl::kUnknownFileType);
    for (int i = 16; i < 23; ++i) EXPECT_EQ(b[t + first + i], 0) << i;  // no date
    EXPECT_EQ(WordAt(b, t + first + 23), 3u);
    EXPECT_EQ(WordAt(b, t + second + 12), 0u);                      // a folder has type 0
    EXPECT_EQ(WordAt(b, t + WordAt(b, t + 16)), 0u);                // the last entry links nowhere
    EXPECT_EQ(out.Position(), b.size());
}

TEST(FileTable, ExistingFileCarriesItsSizeAndDate) {
    std::string path = std::filesystem::temp_directory_path() / ("filetable-" + std::to_string(getpid()));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite("hello", 5, 1, file);
    std::fclose(file);
    FileTable table;
    table.Add(path, 0, ctl::FourCC("TEXT"));
    ctl::CtlStream out;
    table.Write(out);
    std::remove(path.c_str());
    const std::vector<uint8_t>& b = out.Bytes();
    EXPECT_EQ(WordAt(b, 12 + 8), 5u);
    EXPECT_EQ(WordAt(b, 12 + 12), ctl::FourCC("TEXT"));
    EXPECT_GE((b[12 + 16] << 8) | b[12 + 17], 2000);
    EXPECT_EQ(WordAt(b, 12), 0u);  // a table of one entry: its first word stays 0
}

TEST(RenderCtlSection, RecordsFlushBehindTheirHeadAndResetStartsAgain) {
    std::string path = std::filesystem::temp_directory_path() / ("section-" + std::to_string(getpid()));
    {
        RenderCtlSection section(path);
        ctl::CtlStream out;
        out.PutU32(7);
        EXPECT_EQ(section.Flush(out), 4u);
        EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0, 0, 0, 7, 0, 0, 0x03, 0xE8, 0, 0, 0, 0, 0, 0, 0, 12}));

        EXPECT_EQ(section.AddBytes(3, "abc"), 12);
        EXPECT_EQ(section.AddRecord(2), 19);
        section.WriteBytes("xy", 2);
        ctl::CtlStream second;
        EXPECT_EQ(section.Flush(second), 0u);
        EXPECT_EQ(second.Bytes(), (std::vector<uint8_t>{0, 0, 0x03, 0xE8, 0, 0, 0, 2, 0, 0, 0, 25, 0, 0, 0, 3, 'a', 'b',
                                                        'c', 0, 0, 0, 2, 'x', 'y'}));
        section.Reset();
        EXPECT_EQ(section.AddRecord(0), 12);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ControlFileFields, ColoursFramesAndHeader) {
    ctl::CtlStream out;
    const uint8_t colour[4] = {0, 1, 128, 255};
    CtlWrite_Color16(out, colour);
    EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0, 0, 1, 1, 0x80, 0x80, 0xFF, 0xFF}));
    ctl::CtlStream pair;
    CtlWrite_ShortPair(pair, -2, 3);
    EXPECT_EQ(pair.Bytes(), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 3}));
    ctl::CtlStream header;
    ctl::CtlWrite_Header(header, ctl::kOptionRayDepth);
    ctl::CtlPatch_HeaderWord(header, ctl::kWordCommandsOffset, 60);
    EXPECT_EQ(header.Length(), 56u);
    EXPECT_EQ(WordAt(header.Bytes(), 0), 22u);
    EXPECT_EQ(WordAt(header.Bytes(), 4), 1u << 20);
    EXPECT_EQ(WordAt(header.Bytes(), 40), 60u);
    EXPECT_EQ(WordAt(header.Bytes(), 44), ctl::FourCC("OVDC"));
}

}  // namespace
