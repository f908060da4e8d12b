// Key curves: the packed body against a hand-written fixture, the explicit body round trip, the run
// lengths of long columns as the independent decoder reads them, and the column readers' budgets.
#include "animator/files/project/KeyCurveChunks.h"

#include <gtest/gtest.h>

#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/scene/FrameCache.h"
#include "animator/scene/KeyEvaluation.h"
#include "animator/scene/KeyInterpolation.h"

using namespace prj_test;

namespace {

// Curves are read as parts of a current project.
class CurrentVersion : public ::testing::Environment {
public:
    void SetUp() override { Prj_FileVersion = kPrjCurrentVersion; }
};
const auto* const kCurrentVersion = ::testing::AddGlobalTestEnvironment(new CurrentVersion);

// A curve owned by the test.
struct Curve {
    KeyCurve c;
    explicit Curve(int16_t type = kInterpLinear) { Key_InitCurve(&c, 0.0, type); }
    ~Curve() { Key_ClearCurve(&c); }
    Curve& Key(double t, double v) {
        Key_AppendKey(&c, Key_New(v, t, c.interpolation));
        return *this;
    }
    Curve& Done() {
        Key_UpdateTimeRange(&c);
        Key_UpdateCurveTangents(&c);
        return *this;
    }
};

std::vector<uint8_t> PackedForm(const KeyCurve* curve) {
    Strm_MemoryStream out;
    Prj_WriteKeyCurveForm(out, FourCC("data"), curve);
    return StreamBytes(out);
}

// Reads bytes holding one FORM of a packed body into the curve.
void ReadPacked(const std::vector<uint8_t>& bytes, KeyCurve* curve) {
    Strm_MemoryStream in(const_cast<uint8_t*>(bytes.data()), bytes.size());
    Strm_ReadUInt32(in);
    const uint32_t size = Strm_ReadUInt32(in);
    Strm_ReadUInt32(in);
    Prj_ReadKeyCurveBody(in, size - 4, curve);
}

}  // namespace

TEST(PackedKeyCurve, WritesTheHandWrittenLayout) {
    Curve curve;
    curve.Key(0.0, 1.0).Key(1.0, 2.0).Done();
    Key_SetFlag(curve.c.firstKey, kKeySelected, true);
    curve.c.flags = int16_t((1 << kCurveSelected) | (1 << kCurveSelected2));   // only bit 4 is stored
    const Bytes keys = Bytes()
                           .Chunk("@flg", Bytes().U16(1 << kKeySelected).U16(0))
                           .Chunk("@dat", RunF64({{1, 1.0}, {1, 2.0}}))
                           .Chunk("@tme", RunF64({{1, 0.0}, {1, 1.0}}));
    const Bytes expected = Bytes().Form("data", Bytes()
                                                    .Chunk("tkey", Bytes().U16(0))
                                                    .Chunk("flag", Bytes().U16(1 << kCurveSelected))
                                                    .Chunk("xtlf", Bytes().U32(2))
                                                    .Chunk("xtrt", Bytes().U32(2))
                                                    .Chunk("#key", Bytes().U16(2).U16(2))
                                                    .Form("key!", keys));
    EXPECT_EQ(PackedForm(&curve.c), expected.data);

    Curve back;
    ReadPacked(expected.data, &back.c);
    ASSERT_EQ(back.c.keyCount, 2);
    EXPECT_EQ(Key_GetKeyValue(&back.c, 1), 1.0);
    EXPECT_EQ(Key_GetKeyTime(&back.c, 2), 1.0);
    EXPECT_TRUE(Key_GetFlag(back.c.firstKey, kKeySelected));
    EXPECT_EQ(back.c.flags, 1 << kCurveSelected);
}

TEST(PackedKeyCurve, ConstantCurveWritesValueAndTimeOnly) {
    Curve curve;
    curve.c.constant = 4.5;
    curve.c.firstKeyTime = 2.0;
    const Bytes expected = Bytes().Form("data", Bytes()
                                                    .Chunk("tkey", Bytes().U16(0))
                                                    .Chunk("flag", Bytes().U16(0))
                                                    .Chunk("xtlf", Bytes().U32(2))
                                                    .Chunk("xtrt", Bytes().U32(2))
                                                    .Chunk("ckyd", Bytes().F64(4.5))
                                                    .Chunk("ckyt", Bytes().F64(2.0)));
    EXPECT_EQ(PackedForm(&curve.c), expected.data);
}

TEST(PackedKeyCurve, ReadsOlderFieldForms) {
    // A 4-byte 'ckyt' is a float; a 'tkey' never changes a velocity curve; a one-byte run count below
    // version 1000.
    const int16_t saved = Prj_FileVersion;
    Prj_FileVersion = 999;
    const Bytes old = Bytes().Form("data", Bytes()
                                               .Chunk("tkey", Bytes().U16(2))
                                               .Chunk("ckyt", Bytes().F32(1.5f))
                                               .Chunk("#key", Bytes().U16(3).U16(1))
                                               .Form("key!", Bytes()
                                                                 .Chunk("@dat", Bytes().U8(3).F64(7.0))
                                                                 .Chunk("@tme", Bytes().U8(1).F64(0).U8(1).F64(1).U8(1).F64(2))));
    Curve velocity(kInterpVelocity);
    ReadPacked(old.data, &velocity.c);
    EXPECT_EQ(velocity.c.interpolation, kInterpVelocity);
    EXPECT_EQ(velocity.c.keyCount, 3);
    EXPECT_EQ(Key_GetKeyValue(&velocity.c, 3), 7.0);
    EXPECT_EQ(Key_GetKeyTime(&velocity.c, 3), 2.0);
    Prj_FileVersion = saved;
}

TEST(ExplicitKeyCurve, RoundTripsEveryStoredTypeAndTheCache) {
    for (int16_t type : {0, 1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(type);
        Curve curve(type);
        curve.Key(0.0, 1.0).Key(0.5, 3.0).Key(2.0, -1.0);
        Key_SetTcb(curve.c.firstKey, 1, 0.25);
        curve.Done();
        Key_AllocFrameCache(&curve.c, 3);
        FrameCacheEntry* e = FrameCache_Entries(curve.c.frameCache);
        for (int i = 0; i < 3; ++i) FrameCache_InitEntry(&e[i], i & 1, i + 1, 0.5 * i);
        curve.c.filter = 5;
        Strm_MemoryStream out;
        Prj_WriteCurveChunk(out, FourCC("xdat"), &curve.c);
        const std::vector<uint8_t> first = StreamBytes(out);

        Curve back;
        Strm_MemoryStream in(const_cast<uint8_t*>(first.data()), first.size());
        in.SetPosition(12);
        Prj_ReadCurveChunk(in, int64_t(first.size()) - 12, &back.c);
        EXPECT_EQ(back.c.interpolation, type);
        EXPECT_EQ(back.c.filter, 5);
        EXPECT_EQ(Key_FrameCacheCount(&back.c), 3);
        for (double t = -0.5; t <= 2.5; t += 0.125) EXPECT_EQ(Key_EvalCurve(&back.c, t, 0.0), Key_EvalCurve(&curve.c, t, 0.0));
        Strm_MemoryStream again;
        Prj_WriteCurveChunk(again, FourCC("xdat"), &back.c);
        EXPECT_EQ(FirstDifference(StreamBytes(again), first), "");
    }
}

TEST(RunLengthColumns, LongColumnsSplitIntoRunsAndPlainForm) {
    TempFolder folder;
    Curve keys;
    for (int i = 0; i < 300; ++i) keys.Key(i * 0.1, 5.0);
    keys.Done();
    Key_AllocFrameCache(&keys.c, 40000);
    FrameCacheEntry* e = FrameCache_Entries(keys.c.frameCache);
    for (int i = 0; i < 40000; ++i) FrameCache_InitEntry(&e[i], 0, i % 2 ? 7 : 9, 1.25);
    const std::vector<uint8_t> form = PackedForm(&keys.c);
    // The decoder reads the curve as the body of a one-channel list.
    Bytes list;
    list.Form("chll", Bytes().Form("chnl", Bytes()
                                               .Chunk("hder", Bytes().U32(10).U16(1).U16(1).U16(1).U32(0).U16(0).U16(0).U16(0)
                                                                  .U8(1).U8('a').U32(0).U32(1))
                                               .Form("sngl", Bytes().Chunk("lflg", Bytes().U32(0)).Raw(Bytes{form}))));
    WriteFile(folder / "runs.chll", list.data);
    const std::string decoded = Decode("chll", folder / "runs.chll");
    EXPECT_NE(decoded.find("curve data type=0 keys=300 frames=40000"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("@dat runs 255,45"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("cache @dat runs 32766,7234"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("cache @flg runs 32766,7234"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("cache @idx plain 40000"), std::string::npos) << decoded;

    Curve back;
    ReadPacked(form, &back.c);
    ASSERT_EQ(Key_FrameCacheCount(&back.c), 40000);
    const FrameCacheEntry* b = FrameCache_Entries(back.c.frameCache);
    EXPECT_EQ(b[39999].frame, 7);
    EXPECT_EQ(b[39998].frame, 9);
    EXPECT_EQ(b[20000].value, 1.25);
    EXPECT_EQ(Key_GetKeyValue(&back.c, 300), 5.0);
    EXPECT_EQ(FirstDifference(PackedForm(&back.c), form), "");
}

TEST(RunLengthColumns, ReadersStopAtTheirBudget) {
    // Runs covering 2 of 3 keys, and a cache column covering 1 of 2 entries.
    const Bytes keyColumn = RunF64({{2, 1.0}});
    Strm_MemoryStream keys(const_cast<uint8_t*>(keyColumn.data.data()), keyColumn.data.size());
    KeyColumnReader reader(keys, int64_t(keyColumn.data.size()), kPrjCurrentVersion, kKeyColumnFloat64, false);
    reader.Next();
    reader.Next();
    try {
        reader.Next();
        FAIL() << "read past its column";
    } catch (const KeyIOException& e) {
        EXPECT_EQ(e.code, 3);
    }
    const Bytes cacheColumn = Bytes().U16(kFrameColumnInt32).U16(1).U32(4);
    Strm_MemoryStream cache(const_cast<uint8_t*>(cacheColumn.data.data()), cacheColumn.data.size());
    FrameColumnReader frames(cache, int64_t(cacheColumn.data.size()));
    EXPECT_EQ(frames.Next(), 4.0);
    try {
        frames.Next();
        FAIL() << "read past its column";
    } catch (const KeyIOException& e) {
        EXPECT_EQ(e.code, 4);
    }
}
