// Byte streams on real files: numbers round trip, modes, short reads, positions and temporary files.
#include "framework/tarvik/Strm_FileStream.h"

#include "framework/tarvik/Env_Init.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/tests/TarvikTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tarvik_test;

namespace {

class FileStreamTest : public ::testing::Test {
protected:
    StartedEnvironment environment;
    TempFolder folder;
};

TEST_F(FileStreamTest, NumbersRoundTripBigEndianThroughAFile) {
    FS_Path path = PathOf(folder / "numbers");
    {
        Strm_FileStream out(path, kStrm_Write);
        Strm_WriteUInt32(out, 0x01020304u);
        Strm_WriteUInt16(out, 0xCAFE);
        Strm_WriteFloat64(out, 1.0);
        Strm_WriteFloat32(out, 0.5f);
        Strm_WriteUInt32Native(out, 0x01020304u);
        EXPECT_EQ(out.GetSize(), 22u);
    }
    EXPECT_EQ(ReadText(folder / "numbers"),
              std::string("\x01\x02\x03\x04\xCA\xFE\x3F\xF0\0\0\0\0\0\0\x3F\0\0\0\x04\x03\x02\x01", 22));
    Strm_FileStream in(path, kStrm_Read);
    EXPECT_EQ(in.GetSize(), 22u);
    EXPECT_EQ(Strm_ReadUInt32(in), 0x01020304u);
    EXPECT_EQ(Strm_ReadUInt16(in), 0xCAFE);
    EXPECT_EQ(Strm_ReadFloat64(in), 1.0);
    EXPECT_EQ(Strm_ReadFloat32(in), 0.5f);
    EXPECT_EQ(Strm_ReadUInt32Native(in), 0x01020304u);
    EXPECT_TRUE(Strm_IsAtEnd(in));
}

TEST_F(FileStreamTest, ReadingAMissingFileCreatesNothing) {
    EXPECT_THROW(Strm_FileStream(PathOf(folder / "missing"), kStrm_Read), FS_FileNotFoundX);
    EXPECT_FALSE(Exists(folder / "missing"));
    EXPECT_THROW(Strm_FileStream(PathOf(folder / "nofolder/x"), kStrm_Write), FS_FileNotOpenX);
    EXPECT_THROW(Strm_FileStream(PathOf(folder.path), kStrm_ReadWrite), FS_FileNotOpenX);
}

TEST_F(FileStreamTest, WriteModeTruncatesAndReadWriteKeeps) {
    WriteText(folder / "f", "0123456789");
    {
        Strm_FileStream both(PathOf(folder / "f"), kStrm_ReadWrite);
        EXPECT_EQ(both.GetSize(), 10u);
        both.SetPosition(2);
        Strm_WriteUInt8(both, 'x');
    }
    EXPECT_EQ(ReadText(folder / "f"), "01x3456789");
    { Strm_FileStream out(PathOf(folder / "f"), kStrm_Write); }
    EXPECT_EQ(ReadText(folder / "f"), "");
}

TEST_F(FileStreamTest, ShortReadThrowsAfterTakingWhatWasThere) {
    WriteText(folder / "f", "abc");
    Strm_FileStream in(PathOf(folder / "f"), kStrm_Read);
    in.SetPosition(1);
    char buffer[8] = {};
    EXPECT_THROW(in.Read(buffer, 4), FS_EndOfDataX);
    EXPECT_EQ(in.GetPosition(), 3u);
    EXPECT_STREQ(buffer, "bc");
    in.Read(buffer, 0);
}

TEST_F(FileStreamTest, PositionPastTheEndExtendsOnWrite) {
    Strm_FileStream out(PathOf(folder / "f"), kStrm_Write);
    out.SetPosition(100);
    EXPECT_EQ(out.GetPosition(), 100u);
    Strm_WriteUInt8(out, 1);
    EXPECT_EQ(out.GetSize(), 101u);
    EXPECT_THROW(out.SetPosition(UINT64_MAX), FS_EndOfDataX);
}

TEST_F(FileStreamTest, TemporaryFileIsPrivateExclusiveAndGoesAway) {
    FS_Path name;
    FS_MakeTempFileName(PathOf(folder.path), name);
    FWDynamicString native;
    FS_GetNativePath(name, native);
    {
        Strm_TempFileStream temp(name, kStrm_ReadWrite);
        Strm_WriteUInt32(temp, 42);
        temp.SetPosition(0);
        EXPECT_EQ(Strm_ReadUInt32(temp), 42u);
        struct stat info;
        ASSERT_EQ(stat(native.GetText(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_THROW(Strm_TempFileStream(name, kStrm_Write), FS_FileNotOpenX);   // never opens someone's file
    }
    EXPECT_FALSE(Exists(native.GetText()));
}

}  // namespace
