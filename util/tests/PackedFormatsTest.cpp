// Byte colours, shared-exponent triples, extended reals and the finite-value guards.
#include "util/PackedFormats.h"

#include "util/tests/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace {

TEST(SharedExpTriple, PacksAndUnpacksTheTableOfCases) {
    struct Case { float x, y, z; uint8_t bytes[4]; float ux, uy, uz; };
    const Case cases[] = {
        {1, 0.5f, 0.25f, {0x91, 0x00, 0x80, 0x40}, 1.001953125f, 0.501953125f, 0.251953125f},
        {40000, 0, 0, {0x9F, 0xFF, 0x00, 0x00}, 32736, 32, 32},
        {0, 0, 0, {0, 0, 0, 0}, 0, 0, 0},
        {0.00001f, 0, 0, {0, 0, 0, 0}, 0, 0, 0},
        {-5, 1, 0, {0x51, 0x00, 0x00, 0x00}, 0.001953125f, 1.001953125f, 0.001953125f},   // no sign: -5 stored as 0
    };
    for (const Case& k : cases) {
        uint8_t bytes[4];
        Pack_SharedExpTriple(bytes, k.x, k.y, k.z);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(k.bytes, k.bytes + 4)) << k.x;
        float x, y, z;
        Unpack_SharedExpTriple(bytes, &x, &y, &z);
        EXPECT_EQ(x, k.ux); EXPECT_EQ(y, k.uy); EXPECT_EQ(z, k.uz);
    }
    const uint8_t zeroFirst[4] = {0, 0xFF, 0xFF, 0xFF};
    float x = 1, y = 1, z = 1;
    Unpack_SharedExpTriple(zeroFirst, &x, &y, &z);
    EXPECT_EQ(x, 0); EXPECT_EQ(y, 0); EXPECT_EQ(z, 0);
}

TEST(SharedExpTriple, ErrorIsAtMostHalfAStep) {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> value(0, 30000);
    for (int n = 0; n < 10000; ++n) {
        float v = value(random);
        uint8_t bytes[4];
        Pack_SharedExpTriple(bytes, v, 0, 0);
        float x, y, z;
        Unpack_SharedExpTriple(bytes, &x, &y, &z);
        int e;
        std::frexp(v, &e);
        EXPECT_LE(std::fabs(x - v), std::ldexp(1.0, e - 10)) << v;
    }
}

TEST(ByteColour, PacksFirstByteLowest) {
    EXPECT_EQ(Color_PackBytes(0x11, 0x22, 0x33, 0x44), 0x44332211u);
    uint8_t c[4];
    Color_SetBytes(c, 1, 2, 3, 4);
    EXPECT_EQ(c[0], 1); EXPECT_EQ(c[3], 4);
}

std::vector<uint8_t> Ext80(double v) {
    uint8_t out[kExt80Bytes];
    Ext80_FromDouble(&v, out);
    return std::vector<uint8_t>(out, out + kExt80Bytes);
}

TEST(Extended, KnownImages) {
    EXPECT_EQ(Ext80(1.0), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
    EXPECT_EQ(Ext80(-2.5), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}));
    EXPECT_EQ(Ext80(-0.0), (std::vector<uint8_t>(10, 0)));   // stored as +0
    EXPECT_EQ(Ext80(HUGE_VAL), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x7F}));
    EXPECT_EQ(Ext80(std::nan("")), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x7F}));

    const uint8_t negativeInfinity[10] = {1, 2, 3, 4, 5, 6, 7, 0xC0, 0xFF, 0xFF};
    double v;
    Ext80_ToDouble(negativeInfinity, &v);
    EXPECT_EQ(v, -HUGE_VAL);
    const uint8_t negativeZero[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80};
    Ext80_ToDouble(negativeZero, &v);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(std::signbit(v));

    const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    uint8_t twelve[12], back[10];
    std::memset(twelve, 0xEE, sizeof twelve);
    Ext80_ToExt96(ten, twelve);
    EXPECT_EQ(twelve[8], 0); EXPECT_EQ(twelve[9], 0); EXPECT_EQ(twelve[10], 9); EXPECT_EQ(twelve[11], 10);
    twelve[8] = 0x55;   // ignored on the way back
    Ext96_ToExt80(twelve, back);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 10), std::vector<uint8_t>(ten, ten + 10));
    double d = 3.75, r;
    Ext96_FromDouble(&d, twelve);
    Ext96_ToDouble(twelve, &r);
    EXPECT_EQ(r, 3.75);
}

// The x87 extended format of the compiler's long double is the oracle for the field-by-field code.
TEST(Extended, AgreesWithTheLongDoubleImageOverARandomSample) {
    static_assert(std::numeric_limits<long double>::digits == 64, "needs the x86-64 80-bit long double");
    std::mt19937_64 random(17);
    for (int n = 0; n < 200000; ++n) {
        uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, 8);
        if (!std::isfinite(v)) continue;
        long double wide = v;
        uint8_t expected[16] = {};
        std::memcpy(expected, &wide, 10);
        uint8_t ours[kExt80Bytes];
        Ext80_FromDouble(&v, ours);
        if (v == 0) continue;   // -0.0 is stored as +0 on purpose
        ASSERT_EQ(std::memcmp(ours, expected, 10), 0) << v;
        double back;
        Ext80_ToDouble(ours, &back);
        ASSERT_EQ(back, v);
    }
    // Extended values with more precision than a double: rounded as the compiler rounds them.
    std::uniform_int_distribution<int> exponent(16383 - 1000, 16383 + 1000);
    for (int n = 0; n < 200000; ++n) {
        uint8_t image[16] = {};
        uint64_t significand = random() | 0x8000000000000000ull;
        unsigned word = unsigned(exponent(random)) | (n & 1 ? 0x8000u : 0);
        std::memcpy(image, &significand, 8);
        image[8] = uint8_t(word);
        image[9] = uint8_t(word >> 8);
        long double wide;
        std::memcpy(&wide, image, sizeof wide);
        double ours;
        Ext80_ToDouble(image, &ours);
        ASSERT_EQ(ours, double(wide)) << n;
    }
}

// A sample-rate field written by an independent program.
TEST(Extended, ReadsAndWritesTheSampleRateOfAnAiffFromSox) {
    mathtest::TempFolder folder;
    for (double rate : {8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0}) {
        std::string file = folder.File("tone.aiff");
        std::string output;
        char command[512];
        std::snprintf(command, sizeof command, "sox -n -r %.0f -c 1 -b 16 %s synth 0.01 sine 440", rate, file.c_str());
        ASSERT_EQ(mathtest::RunCommand(command, &output), 0) << output;
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // COMM: tag, size, channels (2), frames (4), sample size (2), then the 80-bit big-endian rate.
        size_t at = 12;
        while (at + 8 <= bytes.size() && std::memcmp(&bytes[at], "COMM", 4) != 0) {
            uint32_t size = uint32_t(bytes[at + 4]) << 24 | bytes[at + 5] << 16 | bytes[at + 6] << 8 | bytes[at + 7];
            at += 8 + size + (size & 1);
        }
        ASSERT_LE(at + 8 + 18, bytes.size()) << "no COMM chunk";
        uint8_t little[kExt80Bytes];
        for (int i = 0; i < kExt80Bytes; ++i) little[i] = bytes[at + 8 + 8 + 9 - i];
        double read;
        Ext80_ToDouble(little, &read);
        EXPECT_EQ(read, rate);
        EXPECT_EQ(Ext80(rate), std::vector<uint8_t>(little, little + kExt80Bytes));
    }
}

TEST(FiniteGuards, CleanNegativeZeroAndNonFiniteValues) {
    float f = -0.0f;
    EXPECT_TRUE(Float_IsFinite(&f));
    EXPECT_FALSE(std::signbit(f));
    float nan = std::nanf("");
    EXPECT_FALSE(Float_IsFinite(&nan));
    EXPECT_TRUE(std::isnan(nan));
    double d = -0.0;
    EXPECT_TRUE(Double_IsFinite(&d));
    EXPECT_FALSE(std::signbit(d));
    EXPECT_EQ(Double_Sanitize(HUGE_VAL), 0.0);
    EXPECT_FALSE(std::signbit(Double_Sanitize(-0.0)));
    EXPECT_EQ(Double_Sanitize(-2.5), -2.5);
    EXPECT_EQ(Float_Sanitize(-HUGE_VALF), 0.0f);
}

} // namespace
