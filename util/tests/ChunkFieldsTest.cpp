// Field codecs inside chunk bodies, byte for byte.
#include "util/ChunkFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/tarvik/Strm_MemoryStream.h"
#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"
#include "util/UserFeedback.h"

namespace {
using Bytes = std::vector<uint8_t>;
Bytes Contents(Strm_MemoryStream& s) { return Bytes(s.GetBlock(), s.GetBlock() + s.GetSize()); }

struct Reader {
    Bytes bytes;
    Strm_MemoryStream stream;
    explicit Reader(Bytes b) : bytes(std::move(b)), stream(bytes.data(), bytes.size()) {}
};
}  // namespace

TEST(ChunkFields, Flags) {
    struct { Bytes bytes; int32_t size; bool expected; uint64_t consumed; } cases[] = {
        {{0x00, 0x01}, 2, true, 2}, {{0x01, 0x00}, 2, false, 2}, {{0x01}, 1, true, 1}, {{0x02}, 1, false, 1},
        {{1, 1, 1, 1}, 4, false, 4}, {{1}, 0, false, 0},
    };
    for (auto& c : cases) {
        Reader r(c.bytes);
        EXPECT_EQ(Chunk_ReadFlag(r.stream, c.size), c.expected);
        EXPECT_EQ(r.stream.GetPosition(), c.consumed);
    }
    Reader shortFlag({1, 1});
    EXPECT_THROW(Chunk_ReadFlag(shortFlag.stream, 4000000), FS_EndOfDataX);
}

TEST(ChunkFields, FixedStringsKeepNoStaleBytes) {
    // A 32-byte field whose length byte says 40.
    Bytes field(32, 'k');
    field[0] = 40;
    {
        Reader r(field);
        PStr buffer[32];
        std::memset(buffer, 0xEE, sizeof buffer);
        Chunk_ReadFixedPString(r.stream, buffer, 32, 32);
        EXPECT_EQ(buffer[0], 31);
        EXPECT_EQ(r.stream.GetPosition(), 32u);
    }
    {
        Bytes wide = field;
        wide.resize(40, 'w');
        Reader r(wide);
        PStr buffer[32];
        Chunk_ReadFixedPString(r.stream, buffer, 32, 40);
        EXPECT_EQ(buffer[0], 31);
        EXPECT_EQ(buffer[31], 'k');
        EXPECT_EQ(r.stream.GetPosition(), 40u);
    }
    {
        // Field 32 into a 256-byte buffer with a length byte of 200: only what the field holds.
        Bytes f(32, 'a');
        f[0] = 200;
        Reader r(f);
        PStr buffer[256];
        std::memset(buffer, 0xEE, sizeof buffer);
        Chunk_ReadFixedPString(r.stream, buffer, 256, 32);
        EXPECT_EQ(buffer[0], 31);
        for (int i = 32; i < 256; ++i) ASSERT_EQ(buffer[i], 0) << i;
        EXPECT_EQ(r.stream.GetPosition(), 32u);
    }
    {
        Bytes f(256, 0);
        f[0] = 3;
        f[1] = 'a';
        f[2] = 'b';
        f[3] = 'c';
        f[4] = 'X';   // garbage after the text stays out of the string
        Reader r(f);
        FWStr<255> s("previous text that is longer");
        Chunk_ReadFixedString(r.stream, s, 256, 256);
        EXPECT_STREQ(s.GetText(), "abc");
        EXPECT_EQ(r.stream.GetPosition(), 256u);
    }
    {
        Bytes f(8, 0);
        f[0] = 0xFF;
        Reader r(f);
        FWStr<255> s;
        Chunk_ReadFixedString(r.stream, s, 256, 8);
        EXPECT_EQ(s.GetLength(), 7u);
    }
}

TEST(ChunkFields, WritesFixedAndPaddedStrings) {
    Strm_MemoryStream s;
    Chunk_WriteFixedString(s, FWStr<255>("abc"), 8);
    EXPECT_EQ(Contents(s), (Bytes{3, 'a', 'b', 'c', 0, 0, 0, 0}));
    Strm_MemoryStream t;
    Chunk_WriteFixedString(t, FWStr<255>("0123456789"), 8);
    EXPECT_EQ(Contents(t), (Bytes{7, '0', '1', '2', '3', '4', '5', '6'}));
    Strm_MemoryStream big;
    Chunk_WriteFixedString(big, FWStr<255>("x"), 600);
    EXPECT_EQ(big.GetSize(), 600u);

    const PStr empty[1] = {0}, a[2] = {1, 'a'}, ab[3] = {2, 'a', 'b'};
    EXPECT_EQ(Chunk_PaddedPStringSize(empty), 2);
    EXPECT_EQ(Chunk_PaddedPStringSize(nullptr), 2);
    EXPECT_EQ(Chunk_PaddedPStringSize(a), 2);
    EXPECT_EQ(Chunk_PaddedPStringSize(ab), 4);
    Strm_MemoryStream p;
    Chunk_WritePaddedPString(p, ab);
    Chunk_WritePaddedPString(p, a);
    EXPECT_EQ(Contents(p), (Bytes{2, 'a', 'b', 0, 1, 'a'}));
    p.SetPosition(0);
    PStr back[256];
    Chunk_ReadPaddedPString(p, back);
    EXPECT_EQ(back[0], 2);
    Chunk_ReadPaddedPString(p, back);
    EXPECT_EQ(back[1], 'a');
    EXPECT_TRUE(Strm_IsAtEnd(p));
}

TEST(ChunkFields, RectanglesAndExtendedReals) {
    Strm_MemoryStream s;
    Chunk_WriteRect(s, FWRect(-2, 1, 300, 200));   // left, top, right, bottom
    EXPECT_EQ(Contents(s), (Bytes{0, 1, 0xFF, 0xFE, 0, 200, 1, 44}));
    s.SetPosition(0);
    FWRect r;
    Chunk_ReadRect(s, r);
    EXPECT_EQ(r, FWRect(-2, 1, 300, 200));

    struct { Bytes bytes; double value; } ext80[] = {
        {{0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 1.0},
        {{0xC0, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}, -2.0},
        {{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100.0},
        {{0x7F, 0xFF, 0x12, 0x34, 0, 0, 0, 0, 0, 1}, HUGE_VAL},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
    };
    for (auto& c : ext80) {
        Reader rd(c.bytes);
        EXPECT_EQ(Chunk_ReadExtended80(rd.stream), c.value);
        Reader old(c.bytes);
        EXPECT_EQ(Chunk_ReadReal(old.stream, true), c.value);
    }
    Strm_MemoryStream e;
    Chunk_WriteExtended96(e, 1.0);
    EXPECT_EQ(Contents(e), (Bytes{0x3F, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}));
    e.SetPosition(0);
    EXPECT_EQ(Chunk_ReadExtended96(e), 1.0);
    Strm_MemoryStream round;
    for (double v : {-0.15625, 3.0e-300, 1.7976931348623157e308, 123456.789}) Chunk_WriteExtended96(round, v);
    round.SetPosition(0);
    for (double v : {-0.15625, 3.0e-300, 1.7976931348623157e308, 123456.789}) EXPECT_EQ(Chunk_ReadExtended96(round), v);
    Reader dbl({0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18});
    EXPECT_DOUBLE_EQ(Chunk_ReadReal(dbl.stream, false), 3.141592653589793);
}

namespace {
class ProgressCounter final : public UserFeedback {
public:
    void SetProgress(uint64_t position) override { positions.push_back(position); }
    std::vector<uint64_t> positions;
};
}  // namespace

TEST(ChunkFields, ReadsLargeBlocksInPieces) {
    Bytes data(600000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    Reader r(data);
    ProgressCounter counter;
    User_SetFeedback(&counter);
    Bytes out(data.size());
    Chunk_ReadBlock(r.stream, out.data(), int64_t(out.size()));
    User_SetFeedback(nullptr);
    EXPECT_EQ(out, data);
    EXPECT_EQ(counter.positions, (std::vector<uint64_t>{0, 262144, 524288}));
    Reader shortBlock({1, 2, 3});
    EXPECT_THROW(Chunk_ReadBlock(shortBlock.stream, out.data(), 10), FS_EndOfDataX);
}
