// The numbered exception, stored paths, four-character codes and counted strings.
#include "framework/plugin_api/ApiStreams.h"

#include "framework/tarvik/FS_Exception.h"
#include "framework/tarvik/Strm_MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

TEST(ApiStreams, NumberedExceptionKeepsItsMessageInCopies) {
    auto original = std::make_unique<OV_Exception>(12);
    OV_Exception copy(*original);
    original.reset();
    EXPECT_STREQ(copy.GetMessage(), "an error (12) occurred");
    EXPECT_EQ(copy.GetErrorNumber(), 12);
}

TEST(ApiStreams, EmptyPathIsEightBytesAndPathsRoundTrip) {
    Strm_MemoryStream empty;
    Api_WritePath(empty, FS_Path());
    EXPECT_EQ(empty.GetSize(), 8u);

    FS_Path path;
    path.SetFileType(0x50524546);
    path.AppendName(FWStr<31>("home"));
    path.AppendName(FWStr<31>(""));
    path.AppendName(FWStr<31>("scene.prj"));
    Strm_MemoryStream stream;
    Api_WritePath(stream, path);
    EXPECT_EQ(stream.GetSize(), 8u + 3 * 4 + 4 + 0 + 9);
    stream.SetPosition(0);
    FS_Path back;
    back.AppendName(FWStr<31>("old"));
    Api_ReadPath(stream, back);
    EXPECT_TRUE(FS_Path::IsEqual(back, path));
    EXPECT_EQ(back.GetFileType(), path.GetFileType());
}

// Counts and lengths that the data cannot hold, or that no real path has, are refused before allocating.
TEST(ApiStreams, ReadPathRefusesCountsAndLengthsBeyondTheData) {
    const std::vector<std::vector<uint8_t>> damaged = {
        {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},                      // four billion names
        {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 'a'},                  // second name missing
        {0, 0, 0, 0, 0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 'a'},      // a name longer than the data
        {0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0},                    // 4096 names: above the limit
    };
    for (const auto& bytes : damaged) {
        std::vector<uint8_t> copy = bytes;
        Strm_MemoryStream stream(copy.data(), copy.size());
        FS_Path path;
        EXPECT_THROW(Api_ReadPath(stream, path), FS_EndOfDataX);
    }
}

TEST(ApiStreams, FourCCAndCountedStrings) {
    Strm_MemoryStream stream;
    const uint8_t code[4] = {'P', 'R', 'E', 'F'};
    Api_WriteFourCC(stream, code);
    stream.SetPosition(0);
    uint8_t back[4] = {};
    Api_ReadFourCC(stream, back);
    EXPECT_EQ(std::memcmp(back, code, 4), 0);

    uint8_t counted[16];
    Api_StringToCounted15(FWStr<31>("abcdefghijklmnopqrst"), counted);
    EXPECT_EQ(counted[0], 15);
    EXPECT_EQ(std::memcmp(counted + 1, "abcdefghijklmno", 15), 0);
    Api_StringToCounted15(FWStr<31>(""), counted);
    EXPECT_EQ(counted[0], 0);
    const uint8_t text[] = {3, 'x', 'y', 'z'};
    FWStr<31> s;
    Api_CountedToString(text, s);
    EXPECT_STREQ(s.GetText(), "xyz");
}
