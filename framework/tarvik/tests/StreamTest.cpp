// Byte streams in memory and the number functions: byte order, sizes, positions and refusals.
#include "framework/tarvik/Strm_MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> Contents(Strm_MemoryStream& stream) {
    return std::vector<uint8_t>(stream.GetBlock(), stream.GetBlock() + stream.GetSize());
}

TEST(StrmNumbers, WriteBigEndianAndNativeBytes) {
    Strm_MemoryStream stream;
    Strm_WriteUInt32(stream, 0x01020304u);
    Strm_WriteUInt32Native(stream, 0x01020304u);
    Strm_WriteUInt16(stream, 0xA1B2);
    Strm_WriteUInt16Native(stream, 0xA1B2);
    Strm_WriteFloat64(stream, 1.0);
    Strm_WriteFloat32(stream, -2.0f);
    Strm_WriteUInt8(stream, 0x7F);
    const std::vector<uint8_t> expected = {
        0x01, 0x02, 0x03, 0x04,                          // big-endian 32
        0x04, 0x03, 0x02, 0x01,                          // machine order 32
        0xA1, 0xB2, 0xB2, 0xA1,                          // 16 both ways
        0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 1.0
        0xC0, 0x00, 0x00, 0x00,                          // -2.0f
        0x7F};
    EXPECT_EQ(Contents(stream), expected);
}

TEST(StrmNumbers, RoundTripEveryWidthAndOrder) {
    Strm_MemoryStream stream;
    Strm_WriteUInt8(stream, 0xFE);
    Strm_WriteUInt16(stream, 0xBEEF);
    Strm_WriteUInt16Native(stream, 0xBEEF);
    Strm_WriteUInt32(stream, 0xDEADBEEFu);
    Strm_WriteUInt32Native(stream, 0xDEADBEEFu);
    Strm_WriteFloat32(stream, 3.25f);
    Strm_WriteUInt32Native(stream, 0x40500000u);   // 3.25f in machine order
    Strm_WriteFloat64(stream, -1.0e300);
    Strm_WriteFloat64Native(stream, 0.1);
    Strm_WriteUInt32(stream, 0x01234567u);          // read back as one 64-bit number
    Strm_WriteUInt32(stream, 0x89ABCDEFu);

    stream.SetPosition(0);
    EXPECT_EQ(Strm_ReadUInt8(stream), 0xFE);
    EXPECT_EQ(Strm_ReadUInt16(stream), 0xBEEF);
    EXPECT_EQ(Strm_ReadUInt16Native(stream), 0xBEEF);
    EXPECT_EQ(Strm_ReadUInt32(stream), 0xDEADBEEFu);
    EXPECT_EQ(Strm_ReadUInt32Native(stream), 0xDEADBEEFu);
    EXPECT_EQ(Strm_ReadFloat32(stream), 3.25f);
    EXPECT_EQ(Strm_ReadFloat32Native(stream), 3.25f);
    EXPECT_EQ(Strm_ReadFloat64(stream), -1.0e300);
    EXPECT_EQ(Strm_ReadFloat64Native(stream), 0.1);
    EXPECT_EQ(Strm_ReadUInt64(stream), 0x0123456789ABCDEFull);
    EXPECT_TRUE(Strm_IsAtEnd(stream));
}

TEST(StrmDataStream, FollowsItsByteOrderFlag) {
    for (bool little : {false, true}) {
        Strm_MemoryStream stream;
        Strm_DataStream data(stream, little);
        data.WriteUInt8(9);
        data.WriteUInt16(0x0102);
        data.WriteUInt32(0x01020304u);
        data.WriteFloat32(1.5f);
        data.WriteFloat64(2.5);
        EXPECT_EQ(stream.GetBlock()[1], little ? 0x02 : 0x01);
        EXPECT_EQ(stream.GetBlock()[3], little ? 0x04 : 0x01);
        stream.SetPosition(0);
        EXPECT_EQ(data.ReadUInt8(), 9);
        EXPECT_EQ(data.ReadUInt16(), 0x0102);
        EXPECT_EQ(data.ReadUInt32(), 0x01020304u);
        EXPECT_EQ(data.ReadFloat32(), 1.5f);
        EXPECT_EQ(data.ReadFloat64(), 2.5);
    }
}

TEST(StrmMemoryStream, GrowsInStepsOf32) {
    Strm_MemoryStream stream;
    EXPECT_EQ(stream.GetCapacity(), 32u);
    std::vector<uint8_t> bytes(64, 0xAB);
    stream.Write(bytes.data(), 33);
    EXPECT_EQ(stream.GetCapacity(), 64u);
    stream.Write(bytes.data(), 31);
    EXPECT_EQ(stream.GetCapacity(), 64u);
    stream.SetPosition(64);
    EXPECT_THROW(stream.SetPosition(65), FS_EndOfDataX);
    stream.Reserve(1000);
    EXPECT_EQ(stream.GetCapacity(), 1000u);
    stream.Write(bytes.data(), 1);   // growth after a reserve goes back to the rounded size
    EXPECT_EQ(stream.GetCapacity(), 96u);
    EXPECT_EQ(stream.GetSize(), 65u);
    EXPECT_EQ(Contents(stream), std::vector<uint8_t>(65, 0xAB));
}

TEST(StrmMemoryStream, ShortReadThrowsAndKeepsPosition) {
    uint8_t block[5] = {1, 2, 3, 4, 5};
    Strm_MemoryStream stream(block, sizeof block);
    stream.SetPosition(2);
    uint8_t buffer[4] = {};
    EXPECT_THROW(stream.Read(buffer, 4), FS_EndOfDataX);
    EXPECT_EQ(stream.GetPosition(), 2u);
    EXPECT_THROW(stream.Read(buffer, UINT64_MAX), FS_EndOfDataX);   // no wrap-around
    stream.Read(buffer, 3);
    EXPECT_EQ(buffer[2], 5);
}

TEST(StrmMemoryStream, CallersBlockIsWrittenInPlaceButNeverGrown) {
    uint8_t block[6] = {};
    {
        Strm_MemoryStream stream(block, sizeof block);
        Strm_WriteUInt32(stream, 0x0A0B0C0Du);
        EXPECT_THROW(Strm_WriteUInt32(stream, 1), FS_EndOfDataX);
        stream.Reserve(100);
        EXPECT_EQ(stream.GetBlock(), block);
        EXPECT_FALSE(stream.OwnsBlock());
        Strm_MemoryStream source;
        Strm_WriteUInt32(source, 7);
        source.SetPosition(0);
        stream.SetPosition(4);
        EXPECT_THROW(Strm_CopyBytes(source, stream, 4), FS_EndOfDataX);
    }   // destroying the stream leaves the block alone (the sanitizer would see a bad free)
    EXPECT_EQ(block[0], 0x0A);
    EXPECT_EQ(block[3], 0x0D);
}

TEST(StrmMemoryStream, CopyBytesCrossesPieceBoundaries) {
    Strm_MemoryStream source;
    for (uint32_t i = 0; i < 10000; ++i) Strm_WriteUInt8(source, static_cast<uint8_t>(i * 7));
    source.SetPosition(3);
    Strm_MemoryStream destination;
    Strm_WriteUInt8(destination, 0xEE);
    Strm_CopyBytes(source, destination, 9000);
    ASSERT_EQ(destination.GetSize(), 9001u);
    for (uint32_t i = 0; i < 9000; ++i) ASSERT_EQ(destination.GetBlock()[1 + i], static_cast<uint8_t>((i + 3) * 7));
    EXPECT_EQ(source.GetPosition(), 9003u);
}

TEST(StrmCountingStream, CountsWithoutStoring) {
    Strm_CountingStream stream;
    uint8_t bytes[10] = {};
    stream.Write(bytes, 10);
    stream.SetPosition(10);
    EXPECT_THROW(stream.SetPosition(11), FS_EndOfDataX);
    stream.SetPosition(2);
    stream.Write(bytes, 3);
    EXPECT_EQ(stream.GetSize(), 10u);
    EXPECT_EQ(stream.GetPosition(), 5u);
    Strm_WriteFloat64(stream, 1.0);
    Strm_WriteUInt16(stream, 1);
    EXPECT_EQ(stream.GetSize(), 15u);
}

TEST(StrmPositionSaver, RestoresAlsoWhenAnExceptionPasses) {
    Strm_MemoryStream stream;
    Strm_WriteUInt32(stream, 1);
    Strm_WriteUInt32(stream, 2);
    try {
        Strm_PositionSaver saver(stream, 4);
        EXPECT_EQ(Strm_ReadUInt32(stream), 2u);
        Strm_ReadUInt32(stream);
        FAIL() << "the read past the end did not throw";
    } catch (const FS_EndOfDataX&) {
    }
    EXPECT_EQ(stream.GetPosition(), 8u);
    Strm_Skip(stream, 0);
    stream.SetPosition(0);
    Strm_Skip(stream, 6);
    EXPECT_EQ(stream.GetPosition(), 6u);
    uint8_t reversed[3] = {1, 2, 3};
    Strm_ReverseBytes(reversed, 3);
    EXPECT_EQ(reversed[0], 3);
    EXPECT_EQ(reversed[2], 1);
}

TEST(StrmCheckedFloat, RefusesOnlyTheNamedPatterns) {
    struct Case {
        uint32_t pattern;
        uint32_t checks;
        const char* thrown;   // null: accepted
    };
    const Case cases[] = {
        {0x7F800000u, kStrm_RefuseInfinity, "Strm_BadFloatInfinityX"},
        {0xFF800000u, kStrm_RefuseInfinity, nullptr},   // negative infinity passes
        {0x7FC00000u, kStrm_RefuseInfinity, nullptr},   // NaN passes when only infinity is refused
        {0x7FC00000u, kStrm_RefuseQuietNaN, "Strm_BadFloatNanX"},
        {0x7FC00002u, kStrm_RefuseQuietNaN, nullptr},   // another NaN pattern
        {0x7F800001u, kStrm_RefuseSignallingNaN, "Strm_BadFloatSigNanX"},
        {0x7FC00001u, kStrm_RefuseSignallingNaN, "Strm_BadFloatSigNanX"},
        {0x7F800000u, 0, nullptr},
        {0x3F800000u, 7, nullptr},
    };
    for (const Case& c : cases) {
        Strm_MemoryStream stream;
        Strm_WriteUInt32(stream, c.pattern);
        stream.SetPosition(0);
        const char* thrown = nullptr;
        try {
            Strm_ReadCheckedFloat32(stream, c.checks);
        } catch (const Strm_BadFloatX& e) {
            thrown = e.name();
        }
        EXPECT_STREQ(thrown, c.thrown) << std::hex << c.pattern;
        EXPECT_EQ(stream.GetPosition(), 4u);
    }
}

}  // namespace
