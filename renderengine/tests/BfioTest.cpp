// Buffered big-endian I/O: round trips, refills across the buffer's end, patching, zeros, truncation.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/services/Err.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;
using enginetest::ReadAllBytes;
using enginetest::WriteAllBytes;

class BfioTest : public enginetest::EngineJobTest {
protected:
    EngineFile* Open(const char* leaf) { return ANIO_OpenByName((folder / leaf).c_str(), nullptr); }
    EngineFile* CreateForWriting(const char* leaf) {
        EngineFile* file = Open(leaf);
        BFIO_CreateWrite(file, FourCC("????"), FourCC("????"));
        return file;
    }
    EngineFile* OpenForReading(const char* leaf) {
        EngineFile* file = Open(leaf);
        EXPECT_TRUE(BFIO_Open(file));
        return file;
    }
};

TEST_F(BfioTest, EveryNumberTypeRoundTripsBigEndian) {
    EngineFile* out = CreateForWriting("values.bin");
    BFIO_WriteByte(out, 0xAB);
    BFIO_WriteInt16(out, 0x1234);
    BFIO_WriteInt32(out, 0xDEADBEEF);
    BFIO_WriteFloat(out, 1.5f);
    BFIO_WriteFloat(out, std::numeric_limits<float>::infinity());
    const unsigned char pixel[4] = {0xFF, 1, 2, 3};
    BFIO_WritePixel24(out, pixel);
    const unsigned char counted[] = {3, 'a', 'b', 'c'};
    BFIO_WriteCountedString(out, counted);
    const unsigned char doubleBits[8] = {0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18};  // pi
    BFIO_WriteBytes(out, doubleBits, 8);
    BFIO_WriteBytes(out, "\x01\x02\x03\x01\x02\x03\x34\x12", 8);
    BFIO_CloseWrite(out);
    ANIO_DisposeFile(out);

    const std::vector<uint8_t> expected = {0xAB, 0x12, 0x34, 0xDE, 0xAD, 0xBE, 0xEF, 0x3F, 0xC0, 0, 0, 0, 0, 0,
                                           0,    1,    2,    3,    3,    'a',  'b',  'c',  0x40, 0x09, 0x21, 0xFB,
                                           0x54, 0x44, 0x2D, 0x18, 1,    2,    3,    1,    2,    3,    0x34, 0x12};
    EXPECT_EQ(ReadAllBytes(folder / "values.bin"), expected);

    EngineFile* in = OpenForReading("values.bin");
    EXPECT_EQ(BFIO_ReadByte(in), 0xAB);
    EXPECT_EQ(BFIO_ReadInt16(in), 0x1234);
    EXPECT_EQ(BFIO_PeekInt32(in), 0xDEADBEEFu);
    EXPECT_EQ(BFIO_ReadInt32(in), 0xDEADBEEFu);
    EXPECT_EQ(BFIO_ReadFloat(in), 1.5f);
    EXPECT_EQ(BFIO_ReadFloat(in), 0.0f);
    unsigned char rgb[3];
    BFIO_ReadBytes(in, rgb, 3);
    EXPECT_EQ(rgb[0], 1);
    EXPECT_EQ(rgb[2], 3);
    EXPECT_EQ(BFIO_ReadByte(in), 3);
    BFIO_Skip(in, 3);
    EXPECT_DOUBLE_EQ(BFIO_ReadDouble(in), 3.141592653589793);
    EXPECT_EQ(BFIO_ReadUIntN(in, 3), 66051u);
    EXPECT_EQ(BFIO_ReadUIntN(in, -3), 197121u);
    EXPECT_EQ(BFIO_ReadInt16LE(in), 0x1234);
    EXPECT_TRUE(BFIO_AtEnd(in));
    EXPECT_FALSE(Err_Aborted());
    EXPECT_EQ(BFIO_ReadByte(in), 0);
    EXPECT_EQ(gJobErrors.libraryCode, kBfioCode);
    EXPECT_EQ(gJobErrors.number, kBfioBytePastEnd);
    EXPECT_EQ(BFIO_ReadInt32(in), 0u);  // after the abort: zeros, no further report
    EXPECT_EQ(gJobErrors.number, kBfioBytePastEnd);
    BFIO_Close(in);
    ANIO_DisposeFile(in);
}

TEST_F(BfioTest, ValueStraddlingTheBufferEndIsReadAfterARefill) {
    std::vector<uint8_t> bytes(kBfioBufferBytes + 100, 0);
    const int64_t at = kBfioBufferBytes - 2;
    bytes[at] = 0x11; bytes[at + 1] = 0x22; bytes[at + 2] = 0x33; bytes[at + 3] = 0x44;
    bytes[at + 4] = 0x7F; bytes[at + 5] = 0x80; bytes[at + 6] = 0; bytes[at + 7] = 0;
    WriteAllBytes(folder / "big.bin", bytes);
    EngineFile* in = OpenForReading("big.bin");
    BFIO_Seek(in, at);
    EXPECT_EQ(BFIO_ReadInt32(in), 0x11223344u);
    EXPECT_EQ(BFIO_ReadFloat(in), 0.0f);  // positive infinity
    EXPECT_EQ(BFIO_Position(in), at + 8);
    EXPECT_EQ(BFIO_ReadBufferOf(in)->filePosition - BFIO_ReadBufferOf(in)->position, at & ~int64_t(31));
    BFIO_Seek(in, kBfioBufferBytes * 4);
    EXPECT_EQ(BFIO_Position(in), int64_t(bytes.size()));
    EXPECT_TRUE(BFIO_AtEnd(in));
    std::vector<uint8_t> block(bytes.size());
    BFIO_Seek(in, 0);
    BFIO_ReadBlock(in, block.data(), int64_t(block.size()));
    EXPECT_EQ(block, bytes);
    EXPECT_FALSE(Err_Aborted());
    BFIO_Close(in);
    ANIO_DisposeFile(in);
}

TEST_F(BfioTest, PatchingChangesPendingBytesInTheBufferAndFlushedBytesInTheFile) {
    EngineFile* out = CreateForWriting("patch.bin");
    BFIO_WriteInt32(out, 0);                 // size placeholder, flushed below
    BFIO_WriteZeros(out, kBfioBufferBytes);  // flushes the placeholder
    BFIO_WriteInt32(out, 0);                 // second placeholder, still pending
    BFIO_WriteInt32(out, 7);
    const int64_t end = BFIO_WritePosition(out);
    BFIO_PutInt32At(out, 0xCAFEF00D, 0);
    BFIO_PutInt32At(out, 0x01020304, end - 8);
    BFIO_PutInt16At(out, 0xBEEF, end - 2);
    EXPECT_EQ(BFIO_WritePosition(out), end);
    BFIO_WriteInt32(out, 9);                 // later writes still append at the end
    BFIO_CloseWrite(out);
    ANIO_DisposeFile(out);
    std::vector<uint8_t> bytes = ReadAllBytes(folder / "patch.bin");
    ASSERT_EQ(int64_t(bytes.size()), end + 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0xCA, 0xFE, 0xF0, 0x0D}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 12, bytes.end()),
              (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0xBE, 0xEF, 0, 0, 0, 9}));
    EXPECT_FALSE(Err_Aborted());
}

TEST_F(BfioTest, LargeZeroRunsGoThroughWholeBuffers) {
    EngineFile* out = CreateForWriting("zeros.bin");
    BFIO_WriteByte(out, 1);
    BFIO_WriteZeros(out, 600000);
    EXPECT_EQ(BFIO_WritePosition(out), 600001);
    BFIO_CloseWrite(out);
    ANIO_DisposeFile(out);
    std::vector<uint8_t> bytes = ReadAllBytes(folder / "zeros.bin");
    ASSERT_EQ(bytes.size(), 600001u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 600000);
}

TEST_F(BfioTest, SetWriteLengthCutsBackEvenAfterAFailure) {
    EngineFile* out = CreateForWriting("frames.bin");
    BFIO_WriteZeros(out, 300000);            // one complete frame, partly flushed
    const int64_t complete = BFIO_WritePosition(out);
    BFIO_WriteZeros(out, 300000);            // a frame that then fails
    Err_ReportInternal(FourCC("RLOP"), 1, 0, nullptr);
    BFIO_SetWriteLength(out, complete);
    EXPECT_EQ(BFIO_WritePosition(out), complete);
    BFIO_CloseWrite(out);
    ANIO_DisposeFile(out);
    EXPECT_EQ(int64_t(fs::file_size(folder / "frames.bin")), complete);
}

TEST_F(BfioTest, ReadsAfterAnAbortDeliverZeros) {
    WriteAllBytes(folder / "data.bin", {1, 2, 3, 4, 5, 6, 7, 8});
    EngineFile* in = OpenForReading("data.bin");
    Err_ReportInternal(FourCC("TEST"), 1, 0, nullptr);
    unsigned char bytes[4] = {9, 9, 9, 9};
    BFIO_ReadBytes(in, bytes, 4);
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);
    EXPECT_EQ(BFIO_ReadInt16(in), 0);
    EXPECT_TRUE(BFIO_AtEnd(in));
    EXPECT_EQ(gJobErrors.libraryCode, FourCC("TEST"));
    BFIO_Close(in);
    ANIO_DisposeFile(in);
}

}  // namespace
