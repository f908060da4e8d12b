// Scene records: extended reals, the length rule with defaults on short and long records, all three sources.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/services/Err.h"
#include "renderengine/control/Rec.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

// Big-endian bytes of a record, written field by field.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes& U16(uint16_t v) { return Put(v, 2); }
    Bytes& U32(uint32_t v) { return Put(v, 4); }
    Bytes& F32(float f) { uint32_t v; std::memcpy(&v, &f, 4); return Put(v, 4); }
    Bytes& F64(double d) { uint64_t v; std::memcpy(&v, &d, 8); return Put(v, 8); }
    Bytes& Raw(std::initializer_list<uint8_t> bytes) { data.insert(data.end(), bytes); return *this; }
    Bytes& Zeros(size_t n) { data.insert(data.end(), n, 0); return *this; }
    // A 96-bit extended real: sign and exponent, two padding bytes, 64-bit mantissa.
    Bytes& Ext(uint16_t signExponent, uint64_t mantissa) { U16(signExponent); U16(0); return Put(mantissa, 8); }
    Bytes& ExtOf(long double x) {
        uint8_t raw[16] = {};
        std::memcpy(raw, &x, 10);   // x87 layout: mantissa in bytes 0-7, sign and exponent in 8-9
        uint64_t mantissa;
        uint16_t se;
        std::memcpy(&mantissa, raw, 8);
        std::memcpy(&se, raw + 8, 2);
        return Ext(se, mantissa);
    }
    Bytes& Put(uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) data.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
};

double ExtendedBytesToDouble(uint16_t signExponent, uint64_t mantissa) {
    Bytes b;
    b.Ext(signExponent, mantissa);
    const uint8_t* cursor = b.data.data();
    uint8_t reversed[12];
    Rec_MemReadReversed(&cursor, reversed, 12);
    return Rec_Extended96ToDouble(reversed);
}

TEST(ExtendedReal, ConvertsTheEdgeValues) {
    EXPECT_EQ(ExtendedBytesToDouble(0x3FFF, 0x8000000000000000ull), 1.0);
    EXPECT_EQ(ExtendedBytesToDouble(0xC000, 0xC000000000000000ull), -3.0);
    EXPECT_EQ(ExtendedBytesToDouble(0x7FFF, 0x1234ull), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ExtendedBytesToDouble(0xFFFF, 0xC000000000000000ull), -std::numeric_limits<double>::infinity());
    double negativeZero = ExtendedBytesToDouble(0x8000, 0);
    EXPECT_EQ(negativeZero, 0.0);
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_EQ(ExtendedBytesToDouble(0x0000, 0x4000000000000000ull), 0.0);    // an extended denormal
    EXPECT_EQ(ExtendedBytesToDouble(0x7FFE, 0x8000000000000000ull), std::numeric_limits<double>::infinity());
}

TEST(ExtendedReal, MatchesTheMachinesExtendedToDoubleRounding) {
    // x87 long double has the same 80-bit layout; narrowing it rounds the 64-bit mantissa once.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        uint64_t mantissa = random() | 0x8000000000000000ull;
        uint16_t exponent = uint16_t(16383 - 1000 + int(random() % 2000));
        uint16_t se = uint16_t(exponent | ((random() & 1) << 15));
        long double x;
        uint8_t raw[16] = {};
        std::memcpy(raw, &mantissa, 8);
        std::memcpy(raw + 8, &se, 2);
        std::memcpy(&x, raw, sizeof x);
        ASSERT_EQ(ExtendedBytesToDouble(se, mantissa), double(x)) << std::hex << se << " " << mantissa;
    }
}

class RecordTest : public enginetest::EngineJobTest {};

// The fields of a full 'GINF' record with recognisable values.
Bytes GroupInfoBytes() {
    Bytes b;
    b.U32(11).U32(12).U32(13);
    for (int i = 0; i < 6; ++i) b.F32(0.5f + float(i));
    b.U32(0x12345678);
    b.Raw({4, 'C', 'u', 'b', 'e'}).Zeros(27);
    b.U32(0x5F000000).U16(0xFFFE);
    for (int m = 0; m < 4; ++m)
        for (int i = 0; i < 16; ++i) b.ExtOf((long double)(m * 100 + i) + 0.25L);
    b.U32(21).U32(22).U32(23);
    return b;
}

TEST_F(RecordTest, ShortGroupInfoKeepsDefaultsAndConsumesItsLength) {
    Rec_BuildDefaultRecords();
    Bytes b = GroupInfoBytes();
    b.data.resize(78);
    b.Zeros(4);   // bytes of the next record, not to be touched
    GroupInfoRecord record = gDefaultGroupInfo;
    const uint8_t* cursor = b.data.data();
    Rec_ReadGroupInfo(Rec_MemorySource(&cursor), 78, &record);
    EXPECT_EQ(cursor - b.data.data(), 78);
    EXPECT_EQ(record.thirdWord, 13);
    EXPECT_EQ(record.values[5], 5.5f);
    EXPECT_EQ(record.renderFlags, 0x12345678u);
    EXPECT_EQ(record.name[0], 4);
    EXPECT_EQ(record.timeStamp, 0x5F000000);
    EXPECT_EQ(record.shortWord, -2);
    EXPECT_EQ(0, std::memcmp(record.matrix1, gDefaultGroupInfo.matrix1, sizeof record.matrix1));
    EXPECT_EQ(record.matrix4[15], 1.0);
    EXPECT_EQ(record.trailingWord3, 0);
}

TEST_F(RecordTest, FieldCutInTheMiddleAndAllAfterItKeepTheirDefaults) {
    Rec_BuildDefaultRecords();
    Bytes b = GroupInfoBytes();
    // 12 + 24 + 4 + 10 bytes: the name is cut, so the name and everything after keep their defaults.
    GroupInfoRecord record = gDefaultGroupInfo;
    const uint8_t* cursor = b.data.data();
    Rec_ReadGroupInfo(Rec_MemorySource(&cursor), 50, &record);
    EXPECT_EQ(cursor - b.data.data(), 50);
    EXPECT_EQ(record.renderFlags, 0x12345678u);
    EXPECT_EQ(record.name[0], 0);
    EXPECT_EQ(record.timeStamp, gDefaultGroupInfo.timeStamp);
    // A group of fields is read all or nothing.
    record = gDefaultGroupInfo;
    cursor = b.data.data();
    Rec_ReadGroupInfo(Rec_MemorySource(&cursor), 12 + 20, &record);
    EXPECT_EQ(record.values[0], 0.0f);
    EXPECT_EQ(record.renderFlags, 0x40000000u);
    // Length 0 reads and consumes nothing.
    cursor = b.data.data();
    Rec_ReadGroupInfo(Rec_MemorySource(&cursor), 0, &record);
    EXPECT_EQ(cursor, b.data.data());
}

TEST_F(RecordTest, LongRecordReadsWhatItKnowsFromEverySourceAndSkipsTheRest) {
    Bytes b = GroupInfoBytes();
    ASSERT_EQ(b.data.size(), 858u);
    b.Zeros(12);             // extra fields of a newer writer
    b.U32(0xCAFEF00D);       // the next value in the stream
    enginetest::WriteAllBytes(folder / "records", b.data);

    GroupInfoRecord memory{}, buffered{}, plain{};
    const uint8_t* cursor = b.data.data();
    Rec_ReadGroupInfo(Rec_MemorySource(&cursor), 870, &memory);
    EXPECT_EQ(cursor - b.data.data(), 870);

    bool exists = false;
    EngineFile* file = ANIO_OpenByName((folder / "records").c_str(), &exists);
    ASSERT_TRUE(exists);
    ASSERT_TRUE(BFIO_Open(file));
    Rec_ReadGroupInfo(Rec_BufferedSource(file), 870, &buffered);
    EXPECT_EQ(BFIO_ReadInt32(file), 0xCAFEF00Du);
    BFIO_Close(file);

    ASSERT_TRUE(ANIO_OpenRead(file));
    Rec_ReadGroupInfo(Rec_PlainSource(file), 870, &plain);
    uint32_t next = 0;
    ANIO_ReadReversed(file, &next, 4);
    EXPECT_EQ(next, 0xCAFEF00Du);
    ANIO_Close(file);
    ANIO_DisposeFile(file);
    ASSERT_FALSE(Err_Aborted());

    for (const GroupInfoRecord* r : {&memory, &buffered, &plain}) {
        EXPECT_EQ(r->matrix1[1], 1.25);
        EXPECT_EQ(r->matrix4[15], 315.25);
        EXPECT_EQ(r->trailingWord1, 21);
        EXPECT_EQ(r->trailingWord3, 23);
        EXPECT_EQ(0, std::memcmp(r, &memory, sizeof *r));
    }
}

TEST_F(RecordTest, AttributesReadToTheCallersLimitLeaveTheLastTwoValues) {
    Rec_BuildDefaultRecords();
    Bytes b;
    b.U16(0x1111).Raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).F32(3.0f).Raw({9, 9, 9, 9}).F32(4.0f);
    b.Raw({8, 8, 8, 8, 7, 7, 7, 7}).F32(5.0f).F32(6.0f).Raw({6, 6, 6, 6, 5, 5, 5, 5});
    for (int i = 0; i < 7; ++i) b.F32(10.0f + float(i));
    b.U16(0x2222).Raw({4, 4, 4, 4}).F32(7.0f).Raw({3, 3, 3, 3});
    for (int i = 0; i < 9; ++i) b.F32(20.0f + float(i));
    ASSERT_EQ(b.data.size(), kAttributeFileBytes);
    AttributeRecord record = gDefaultAttributes;
    const uint8_t* cursor = b.data.data();
    Rec_ReadAttributes(Rec_MemorySource(&cursor), kAttributeMaxBytes, &record);
    EXPECT_EQ(cursor - b.data.data(), 120);
    EXPECT_EQ(record.kindWord, 0x1111);
    EXPECT_EQ(record.colour3[3], 12);
    EXPECT_EQ(record.values7[6], 16.0f);
    EXPECT_EQ(record.word2, 0x2222);
    EXPECT_EQ(record.values9[6], 26.0f);
    EXPECT_EQ(record.values9[7], 1.0f);
    EXPECT_EQ(record.values9[8], 1.0f);
}

TEST_F(RecordTest, DefaultsOfTheTemplatesAndTheOutline) {
    Rec_BuildDefaultRecords();
    EXPECT_EQ(gDefaultGroupInfo.renderFlags, 0x40000000u);
    EXPECT_NE(gDefaultGroupInfo.timeStamp, 0);
    EXPECT_EQ(gDefaultAttributes.kindWord, 0x2200);
    EXPECT_EQ(gDefaultAttributes.factor1, 200.0f);
    EXPECT_EQ(gDefaultAttributes.colour5[0], 255);
    EXPECT_EQ(gDefaultAttributes.colour5[1], 0);
    EXPECT_EQ(gDefaultMap.wordE, 1);
    EXPECT_EQ(gDefaultMap.value, 1.0);
    EXPECT_EQ(gDefaultMap.triple2[2], 1.0);
    EXPECT_EQ(gDefaultMap.triples[0][0], 0.0);
    EXPECT_EQ(gDefaultMap.triples[9][2], 1.0);
    EXPECT_EQ(gDefaultGroupBlur.matrix[5], 1.0);
    GroupOutlineRecord outline;
    std::memset(&outline, 0x55, sizeof outline);
    Rec_DefaultOutline(&outline);
    EXPECT_EQ(outline.flagWord, 0);
    EXPECT_EQ(outline.colour2[0], 255);
    EXPECT_EQ(outline.value3, 1.0f);
}

TEST_F(RecordTest, CompactMapAndBlurCarryOverAsTheGroupReaderDoes) {
    Rec_BuildDefaultRecords();
    Bytes b;
    b.U16(3).U16(4).U16(5);
    for (int i = 0; i < 16; ++i) b.F64(double(i));
    b.U16(1).U16(2).U16(30).U16(40);
    for (int i = 0; i < 6; ++i) b.F32(0.5f * float(i));
    b.U32(77).F32(0.75f);
    for (int i = 0; i < 9; ++i) b.F64(100.0 + i);
    b.U32(9).F32(2.5f).U16(6);
    ASSERT_EQ(b.data.size(), kMapCompactBytes);
    MapCompact compact{};
    const uint8_t* cursor = b.data.data();
    Rec_ReadMapCompact(Rec_MemorySource(&cursor), 256, &compact);
    MapRecord map = gDefaultMap;
    Rec_ApplyMapCompact(compact, &map);
    EXPECT_EQ(map.kindWord, 3);
    EXPECT_EQ(map.matrix1[15], 15.0);
    EXPECT_EQ(map.rect[3], 40);
    EXPECT_EQ(map.triple2[2], 2.5);
    EXPECT_EQ(map.value, 0.75);
    EXPECT_EQ(map.matrix2[6], 105.0);   // row 1, column 2 of the 3 x 3
    EXPECT_EQ(map.matrix2[15], 1.0);
    EXPECT_EQ(map.wordH, 6);
    EXPECT_EQ(map.triples[1][0], 1.0);

    Bytes blur;
    blur.U32(1).F32(0.5f).U32(3);
    GroupBlurCompact compactBlur{};
    GroupBlurRecord full = gDefaultGroupBlur;
    cursor = blur.data.data();
    Rec_ReadGroupBlurCompact(Rec_MemorySource(&cursor), 8, &compactBlur);
    Rec_ApplyGroupBlurCompact(compactBlur, 8, &full);
    EXPECT_EQ(full.flagWord, 1);
    EXPECT_EQ(full.value, 0.5f);
    EXPECT_EQ(full.word, 0);
    EXPECT_EQ(full.matrix[0], 1.0);
}

TEST_F(RecordTest, MorphListShaderAndByteBlocks) {
    Bytes morph;
    for (int i = 0; i < 10; ++i) morph.U32(uint32_t(i + 1));
    morph.Raw({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
    MorphList list{};
    const uint8_t* cursor = morph.data.data();
    Rec_ReadMorphList(Rec_MemorySource(&cursor), 50, &list);
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.entries[1].words[4], 10);
    EXPECT_EQ(cursor - morph.data.data(), 50);

    Bytes shader;
    for (int i = 0; i < 16; ++i) shader.F32(i % 5 == 0 ? 1.0f : 0.0f);
    shader.F32(0.5f).F32(2.0f).U32(1).U32(3).U32(64).Raw({1, 2, 3});
    ShaderRecord record;
    Rec_DefaultShader(&record);
    cursor = shader.data.data();
    Rec_ReadShader(Rec_MemorySource(&cursor), uint32_t(shader.data.size()), &record);
    EXPECT_EQ(cursor - shader.data.data(), 87);
    EXPECT_EQ(record.libraryIndex, 3);
    ASSERT_NE(record.parameterData, nullptr);
    EXPECT_EQ(record.parameterData[0], 0);   // the parameters did not fit: a zeroed block
    EXPECT_EQ(Arena_BlockSize(record.parameterData), 64u);

    Bytes negative;
    for (int i = 0; i < 16; ++i) negative.F32(0.0f);
    negative.F32(1.0f).F32(1.0f).U32(0).U32(1).U32(0xFFFFFFF0u);
    Rec_DefaultShader(&record);
    cursor = negative.data.data();
    Rec_ReadShader(Rec_MemorySource(&cursor), 84, &record);
    EXPECT_EQ(record.parameterData, nullptr);
    EXPECT_EQ(gJobErrors.libraryCode, kGrprCode);
    EXPECT_EQ(gJobErrors.number, kGrprShaderParameterSize);

    Err_ResetJobErrors();
    Bytes exclusions;
    exclusions.Raw({0x80, 0x01, 0x02});
    ByteBlockRecord block{};
    cursor = exclusions.data.data();
    Rec_ReadByteBlock(Rec_MemorySource(&cursor), 3, &block);
    ASSERT_EQ(block.size, 3u);
    EXPECT_EQ(block.data[0], 0x80);
    EXPECT_EQ(block.data[2], 0x02);
}

TEST_F(RecordTest, ExtendedMatrixConsumes192BytesAndFillsSixteenDoubles) {
    Bytes b;
    for (int i = 0; i < 16; ++i) b.ExtOf((long double)i * -0.5L);
    b.U32(0xABCD0123);
    const uint8_t* cursor = b.data.data();
    double m[16];
    Rec_ReadMatrixExtended(Rec_MemorySource(&cursor), m);
    EXPECT_EQ(cursor - b.data.data(), 192);
    EXPECT_EQ(m[15], -7.5);
    uint32_t after;
    Rec_MemReadReversed(&cursor, &after, 4);
    EXPECT_EQ(after, 0xABCD0123u);
}

}  // namespace
