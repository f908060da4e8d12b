// Stream base and in-memory streams: byte orders, typed round trips, helpers, growth, checksums, counting.
#include "framework/util/FWMemoryStream.h"
#include "framework/util/FWStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Content(FWMemoryStream& s) {
    return Bytes(s.GetData(), s.GetData() + s.GetSize());
}

// Writes one value of every typed operation, in slot order.
void WriteEveryType(FWStream& s) {
    s.WriteBool(true);
    s.WriteChar('x');
    s.WriteSInt8(-2);
    s.WriteUInt8(0xFE);
    s.WriteSInt16(-12345);
    s.WriteUInt16(0xBEEF);
    s.WriteSInt32(-123456789);
    s.WriteUInt32(0xDEADBEEF);
    s.WriteFloat32(-1.5f);
    s.WriteFloat64(3.141592653589793);
    s.WriteLongDouble(-0.1);
}

void ExpectEveryType(FWStream& s) {
    EXPECT_TRUE(s.ReadBool());
    EXPECT_EQ(s.ReadChar(), 'x');
    EXPECT_EQ(s.ReadSInt8(), -2);
    EXPECT_EQ(s.ReadUInt8(), 0xFE);
    EXPECT_EQ(s.ReadSInt16(), -12345);
    EXPECT_EQ(s.ReadUInt16(), 0xBEEF);
    EXPECT_EQ(s.ReadSInt32(), -123456789);
    EXPECT_EQ(s.ReadUInt32(), 0xDEADBEEFu);
    EXPECT_EQ(s.ReadFloat32(), -1.5f);
    EXPECT_EQ(s.ReadFloat64(), 3.141592653589793);
    EXPECT_EQ(s.ReadLongDouble(), -0.1);
}

// The big-endian bytes of WriteEveryType, written from the formats by hand.
const Bytes kEveryTypeBigEndian = {
    0x01, 'x', 0xFE, 0xFE,
    0xCF, 0xC7,                                        // -12345
    0xBE, 0xEF,
    0xF8, 0xA4, 0x32, 0xEB,                            // -123456789
    0xDE, 0xAD, 0xBE, 0xEF,
    0xBF, 0xC0, 0x00, 0x00,                            // -1.5f
    0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18,    // pi
    0xBF, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A,    // -0.1
};

TEST(FWStream, HostOrderAndSwapRules) {
    EXPECT_EQ(FWU_GetHostByteOrder(), kFWLittleEndian);
    EXPECT_TRUE(FWU_NeedsByteSwap(kFWBigEndian));
    EXPECT_FALSE(FWU_NeedsByteSwap(kFWLittleEndian));
    EXPECT_FALSE(FWU_NeedsByteSwap(kFWNativeOrder));
    unsigned char odd[] = {1, 2, 3, 4, 5};
    FWU_ReverseBytes(odd, 5);
    EXPECT_EQ(Bytes(odd, odd + 5), (Bytes{5, 4, 3, 2, 1}));
}

TEST(FWStream, NumbersInEachByteOrder) {
    struct Case { int32_t order; Bytes int32; Bytes one; } cases[] = {
        {kFWBigEndian, {1, 2, 3, 4}, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {kFWLittleEndian, {4, 3, 2, 1}, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {kFWNativeOrder, {4, 3, 2, 1}, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
    };
    for (const auto& c : cases) {
        FWMemoryStream s(kFWReadWrite, c.order);
        s.WriteSInt32(0x01020304);
        s.WriteFloat64(1.0);
        Bytes expected = c.int32;
        expected.insert(expected.end(), c.one.begin(), c.one.end());
        EXPECT_EQ(Content(s), expected) << "order " << c.order;
    }
}

TEST(FWStream, BigEndianRoundTripOfEveryTypeThroughMemoryAndChecksumStreams) {
    FWMemoryStream memory(kFWReadWrite, kFWBigEndian);
    FWChecksumStream summed(memory);
    WriteEveryType(summed);
    ASSERT_EQ(Content(memory), kEveryTypeBigEndian);
    uint32_t expectedSum = 0;
    for (unsigned char b : kEveryTypeBigEndian) expectedSum += b;
    EXPECT_EQ(summed.GetChecksum(), expectedSum);

    summed.SetPosition(0);
    summed.ResetChecksum();
    ExpectEveryType(summed);
    EXPECT_EQ(summed.GetChecksum(), expectedSum);

    FWMemoryStream copy(kFWReadOnly, kFWBigEndian, kEveryTypeBigEndian.data(),
                        static_cast<uint32_t>(kEveryTypeBigEndian.size()));
    ExpectEveryType(copy);
}

TEST(FWStream, CountingStreamMeasuresWhatAWriterWouldWrite) {
    FWCountingStream counter;
    WriteEveryType(counter);
    EXPECT_EQ(counter.GetSize(), kEveryTypeBigEndian.size());

    FWCountingStream c;
    unsigned char ten[10] = {};
    c.Write(ten, 10);
    c.SetPosition(4);
    c.Write(ten, 2);
    EXPECT_EQ(c.GetSize(), 10u);
    EXPECT_EQ(c.GetPosition(), 6u);
    c.SetPosition(50);
    c.Write(ten, 1);
    EXPECT_EQ(c.GetSize(), 51u);
}

TEST(FWStream, FloatsPassBitForBitAndBoolReadsAnyNonZero) {
    FWMemoryStream s(kFWReadWrite, kFWBigEndian);
    s.WriteFloat32(std::numeric_limits<float>::quiet_NaN());
    s.WriteFloat64(-std::numeric_limits<double>::infinity());
    s.WriteUInt8(0x80);
    s.SetPosition(0);
    EXPECT_TRUE(std::isnan(s.ReadFloat32()));
    EXPECT_EQ(s.ReadFloat64(), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(s.ReadBool());
}

TEST(FWStream, PadToMultiple) {
    struct Case { uint32_t size; uint32_t position; uint32_t newPosition; uint32_t newSize; } cases[] = {
        {8, 8, 8, 8},      // already aligned
        {9, 9, 12, 12},    // three zero bytes written
        {20, 9, 12, 20},   // bytes already there: only moves
        {40, 33, 36, 40},
    };
    for (const auto& c : cases) {
        Bytes data(c.size, 0xAA);
        FWMemoryStream s(kFWReadWrite, kFWBigEndian, data.data(), c.size);
        s.SetPosition(c.position);
        FWU_PadToMultiple(s, 4);
        EXPECT_EQ(s.GetPosition(), c.newPosition);
        EXPECT_EQ(s.GetSize(), c.newSize);
        for (uint32_t i = c.size; i < c.newSize; ++i) EXPECT_EQ(s.GetData()[i], 0);
        if (c.position < c.size && c.size >= c.newPosition) {
            EXPECT_EQ(s.GetData()[c.position], 0xAA);
        }
    }
}

TEST(FWStream, PlaceholdersAndPatchesKeepThePosition) {
    FWMemoryStream s(kFWReadWrite, kFWBigEndian);
    s.WriteSInt32(0x11111111);
    uint32_t at = FWU_WriteSizePlaceholder(s);
    EXPECT_EQ(at, 4u);
    uint32_t at16 = FWU_WriteSizePlaceholder16(s);
    uint32_t at8 = FWU_WriteSizePlaceholder8(s);
    FWU_PatchSInt32(s, at, 12);
    FWU_PatchSInt16(s, at16, -2);
    FWU_PatchSInt8(s, at8, 7);
    EXPECT_EQ(s.GetPosition(), 11u);
    EXPECT_EQ(Content(s), (Bytes{0x11, 0x11, 0x11, 0x11, 0, 0, 0, 12, 0xFF, 0xFE, 7}));

    // A failed patch leaves the position where it was.
    EXPECT_THROW(FWU_PatchSInt32(s, 100, 1), FWSetPositionFailedException);
    EXPECT_EQ(s.GetPosition(), 11u);
}

// Records the size of every write so that the copy's pieces can be seen.
class PieceRecorder : public FWCountingStream {
public:
    void Write(const void* buffer, uint32_t count) override {
        pieces.push_back(count);
        FWCountingStream::Write(buffer, count);
    }
    std::vector<uint32_t> pieces;
};

TEST(FWStream, CopiesInPiecesOf4096AndKeepsTheSourcePosition) {
    Bytes data(8193);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7);
    FWMemoryStream source(kFWReadOnly, kFWBigEndian, data.data(), 8193);
    PieceRecorder recorder;
    FWU_CopyStreamBytes(source, 8193, recorder);
    EXPECT_EQ(recorder.pieces, (std::vector<uint32_t>{4096, 4096, 1}));

    source.SetPosition(100);
    Bytes old(9000, 0x55);
    FWMemoryStream destination(kFWReadWrite, kFWBigEndian, old.data(), 9000);
    EXPECT_EQ(FWU_CopyStream(source, destination), 8193u);
    EXPECT_EQ(source.GetPosition(), 100u);
    EXPECT_EQ(destination.GetPosition(), 8193u);
    EXPECT_EQ(Bytes(destination.GetData(), destination.GetData() + 8193), data);
    EXPECT_EQ(destination.GetData()[8193], 0x55);   // what lay beyond stays

    FWU_SkipBytes(source, 0);
    EXPECT_EQ(source.GetPosition(), 100u);
    FWU_SkipBytes(source, 5);
    EXPECT_EQ(source.GetPosition(), 105u);
}

TEST(FWStream, AccessChecksAndExceptionMessages) {
    FWMemoryStream readOnly(kFWReadOnly, kFWBigEndian);
    FWMemoryStream writeOnly(kFWWriteOnly, kFWBigEndian);
    try {
        readOnly.WriteSInt32(1);
        FAIL();
    } catch (const FWStreamException& e) {
        EXPECT_STREQ(e.GetMessage(), "there was an attempt to write to a read-only stream");
    }
    try {
        writeOnly.ReadSInt32();
        FAIL();
    } catch (const FWReadAccessException& e) {
        EXPECT_STREQ(e.GetMessage(), "there was an attempt to read from a write-only stream");
    }
    EXPECT_STREQ(FWGetSizeFailedException().GetMessage(), "an error occurred during a \"GetStreamSize\" operation");
    EXPECT_STREQ(FWOpenFailedException().GetMessage(), "an error occurred opening a stream");
}

TEST(FWMemoryStream, GrowsByGranule) {
    FWMemoryStream s(kFWReadWrite, kFWBigEndian);
    EXPECT_EQ(s.GetSize(), 0u);
    EXPECT_EQ(s.GetCapacity(), 1024u);
    Bytes kilo(1024, 1);
    s.Write(kilo.data(), 1024);
    EXPECT_EQ(s.GetCapacity(), 1024u);
    s.WriteUInt8(2);
    EXPECT_EQ(s.GetCapacity(), 2048u);
    EXPECT_EQ(s.GetSize(), 1025u);

    FWMemoryStream g(kFWReadWrite, kFWBigEndian, kilo.data(), 250);
    g.SetGranule(100);
    EXPECT_EQ(g.GetCapacity(), 300u);
    EXPECT_EQ(g.GetSize(), 250u);
    g.SetGranule(0);
    EXPECT_EQ(g.GetGranule(), 100u);
}

TEST(FWMemoryStream, ReadsAndPositionsAreBoundedByTheLength) {
    Bytes data(3000, 9);
    FWMemoryStream s(kFWReadWrite, kFWBigEndian, data.data(), 3000);
    EXPECT_EQ(s.GetCapacity(), 3072u);
    Bytes out(3001);
    EXPECT_EQ(s.Read(out.data(), 3000), 3000u);
    EXPECT_THROW(s.Read(out.data(), 1), FWReadFailedException);
    EXPECT_EQ(s.GetPosition(), 3000u);
    s.SetPosition(3000);
    EXPECT_THROW(s.SetPosition(3001), FWSetPositionFailedException);
    s.WriteUInt8(7);   // a write at the length appends
    EXPECT_EQ(s.GetSize(), 3001u);
    s.SetPosition(2999);
    EXPECT_THROW(s.ReadSInt32(), FWReadFailedException);   // a typed read cut short
    EXPECT_EQ(s.GetPosition(), 2999u);
    s.SetPosition(1);
    s.WriteUInt8(0xAB);   // inside the content: overwrites
    EXPECT_EQ(s.GetSize(), 3001u);
    EXPECT_EQ(s.GetData()[1], 0xAB);
}

TEST(FWChecksumStream, SumsTheBytesAsTheyStandOnTheStream) {
    FWMemoryStream memory(kFWReadWrite, kFWBigEndian);
    FWChecksumStream s(memory);
    EXPECT_EQ(s.GetMode(), kFWReadWrite);
    EXPECT_EQ(s.GetByteOrder(), kFWBigEndian);
    const unsigned char ff01[] = {0xFF, 0x01};
    s.Write(ff01, 2);
    EXPECT_EQ(s.GetChecksum(), 256u);
    s.ResetChecksum();
    s.WriteSInt16(-1);
    EXPECT_EQ(s.GetChecksum(), 510u);
    s.SetPosition(0);
    EXPECT_EQ(s.GetChecksum(), 510u);
}

}  // namespace
