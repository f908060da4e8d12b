// 'TABL' tables, grids, the preview background, the id gap finder and sample tables.
#include "util/ResourceTables.h"

#include <gtest/gtest.h>

#include <cmath>

#include "util/NumericCore.h"
#include "util/tests/ResourceFixture.h"

using ResourceTablesTest = ResourceTest;

TEST_F(ResourceTablesTest, TableEntriesAndFallbacks) {
    std::vector<uint8_t> t;
    for (int32_t v : {7, 3, 10, 20, 30}) PutInt32(t, v);
    resources.Add(FourCC("TABL"), 500, t);
    EXPECT_EQ(MacRes_GetTableEntry(0, 500), 7);
    EXPECT_EQ(MacRes_GetTableEntry(4, 500), 7);
    EXPECT_EQ(MacRes_GetTableEntry(2, 500), 20);
    EXPECT_EQ(MacRes_FindTableEntry(30, 500), 3);
    EXPECT_EQ(MacRes_FindTableEntry(99, 500), 99);
    EXPECT_EQ(MacRes_GetTableEntry(2, 501), 2);
    EXPECT_EQ(MacRes_FindTableEntry(30, 501), 30);
    std::vector<uint8_t> lying;   // count 1000000 with two values
    for (int32_t v : {-1, 1000000, 5, 6}) PutInt32(lying, v);
    resources.Add(FourCC("TABL"), 502, lying);
    EXPECT_EQ(MacRes_GetTableEntry(2, 502), 6);
    EXPECT_EQ(MacRes_GetTableEntry(3, 502), -1);
    EXPECT_EQ(MacRes_FindTableEntry(77, 502), 77);
}

TEST_F(ResourceTablesTest, GridsLoadInNativeOrder) {
    std::vector<uint8_t> words(8192, 0);
    words[2] = 0x12;
    words[3] = 0x34;
    resources.Add(FourCC("NORM"), 0, words);
    resources.Add(FourCC("ALPH"), 0, std::vector<uint8_t>(4096, 9));
    resources.Add(FourCC("HILI"), 0, std::vector<uint8_t>(100, 9));
    uint16_t* norm = MacRes_LoadWordGrid64(FourCC("NORM"), 0);
    ASSERT_NE(norm, nullptr);
    EXPECT_EQ(norm[1], 0x1234);
    uint8_t* alpha = MacRes_LoadByteGrid64(FourCC("ALPH"), 0);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha[4095], 9);
    EXPECT_EQ(MacRes_LoadWordGrid64(FourCC("HILI"), 0), nullptr);
    EXPECT_EQ(MacRes_LoadByteGrid64(FourCC("MRRR"), 0), nullptr);
    MatPreview_SetTable(kPreviewNormal, norm);
    MatPreview_SetTable(kPreviewAlpha, alpha);
    MatPreview_FreeTables();
    EXPECT_EQ(MatPreview_GetTable(kPreviewNormal), nullptr);
}

TEST(PreviewBackground, ChecksInNinePixelCells) {
    PreviewBackground p{1, {255, 1, 2, 3}};
    ByteColor c;
    struct { int x, y; uint8_t red; } cases[] = {{0, 0, 0}, {9, 0, 255}, {0, 9, 255}, {9, 9, 0}, {8, 8, 0}};
    for (auto& k : cases) {
        MatPreview_CheckerColor(&p, k.x, k.y, &c);
        EXPECT_EQ(c.red, k.red) << k.x << "," << k.y;
    }
    p.mode = 5;
    MatPreview_CheckerColor(&p, 0, 0, &c);
    EXPECT_EQ(c.blue, 3);
    p.mode = 9;
    c.red = 77;
    MatPreview_CheckerColor(&p, 0, 0, &c);
    EXPECT_EQ(c.red, 77);
}

TEST(IdGapFinder, FindsFirstGap) {
    IdGapFinder a(1000, 10);
    for (int n : {1020, 1000, 1010}) a.Add(n);
    EXPECT_EQ(a.FirstFree(), 1030);
    IdGapFinder b(1000, 10);
    b.Add(1000);
    b.Add(1020);
    EXPECT_EQ(b.FirstFree(), 1010);
}

TEST(SampleTables, SpacedAndBoundedForLargeCounts) {
    Math_SeedRandom(0.25);
    const int32_t first = Math_Rand15();
    Math_SeedRandom(0.25);
    SamplePoint* one = Sample_DiscTable(1, 1.0);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[0].first, 0.0);
    EXPECT_EQ(Math_Rand15(), first);   // no random number was drawn
    delete[] one;
    EXPECT_EQ(Sample_SquareTable(0, 1.0), nullptr);

    SamplePoint* disc = Sample_DiscTable(16, 1.0);
    for (int i = 1; i < 16; ++i) {
        const double xi = std::cos(disc[i].first) * disc[i].second, yi = std::sin(disc[i].first) * disc[i].second;
        for (int k = 0; k < i; ++k) {
            const double xk = std::cos(disc[k].first) * disc[k].second, yk = std::sin(disc[k].first) * disc[k].second;
            EXPECT_GT((xi - xk) * (xi - xk) + (yi - yk) * (yi - yk), 2.0 / 16) << i << " " << k;
        }
    }
    delete[] disc;
    // A count whose spacing rule cannot be met everywhere still finishes.
    SamplePoint* dense = Sample_DiscTable(400, 1.0);
    ASSERT_NE(dense, nullptr);
    delete[] dense;
    SamplePoint* square = Sample_SquareTable(300, 1.0);
    ASSERT_NE(square, nullptr);
    for (int i = 0; i < 300; ++i) EXPECT_LE(std::fabs(square[i].first), 16384.0 / 16383.0);
    delete[] square;
}
