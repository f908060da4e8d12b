// Software line drawing into raw 8-, 16- and 32-bit buffers.
#include "animator/display/DLLines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pixels = std::set<std::pair<int, int>>;

template <typename T>
Pixels Written(const std::vector<T>& buffer, int width) {
    Pixels out;
    for (size_t i = 0; i < buffer.size(); ++i)
        if (buffer[i] != T{}) out.insert({int(i % width), int(i / width)});
    return out;
}

TEST(SoftwareLines, PlainWalkWritesOnePixelPerMajorStep) {
    const int w = 12;
    std::vector<uint8_t> b8(w * w, 0);
    DL_DrawLine8(0, 0, 4, 2, 2, b8.data(), w, 7);
    EXPECT_EQ(Written(b8, w), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));

    // The 16- and 32-bit forms write the same pixels in their own formats.
    std::vector<uint16_t> b16(w * w, 0);
    DL_DrawLine16(0, 0, 4, 2, 2, reinterpret_cast<uint8_t*>(b16.data()), w * 2, 0x7C1F);
    EXPECT_EQ(Written(b16, w), Written(b8, w));
    EXPECT_EQ(b16[2 * w + 4], 0x7C1F);
    std::vector<uint32_t> b32(w * w, 0);
    const uint32_t colour = 0xFF336699;
    DL_DrawLine32(0, 0, 4, 2, 2, reinterpret_cast<uint8_t*>(b32.data()), w * 4, &colour);
    EXPECT_EQ(Written(b32, w), Written(b8, w));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&b32[w + 2])[0], 0x99);   // blue first in memory
}

TEST(SoftwareLines, EndPointsAreOrderedDownwards) {
    const int w = 10;
    struct Case {
        int16_t x0, y0, x1, y1;
        Pixels pixels;
    } cases[] = {
        // error term 0: the first step already moves along the minor axis
        {5, 5, 5, 5, {{5, 5}}},
        {2, 9, 6, 1, {{6, 1}, {5, 2}, {5, 3}, {4, 4}, {4, 5}, {3, 6}, {3, 7}, {2, 8}, {2, 9}}},
        {7, 3, 2, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}},
        {1, 2, 1, 6, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}}},
        {8, 0, 0, 3, {{8, 0}, {7, 1}, {6, 1}, {5, 2}, {4, 2}, {3, 2}, {2, 3}, {1, 3}, {0, 3}}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b(w * w, 0);
        DL_DrawLine8(c.x0, c.y0, c.x1, c.y1, 0, b.data(), w, 1);
        const Pixels got = Written(b, w);
        EXPECT_EQ(got, c.pixels) << c.x0 << "," << c.y0;
    }
}

TEST(SoftwareLines, MarksFollowThePixels) {
    const int w = 8;
    std::vector<uint16_t> pixels(w * 4, 0);
    std::vector<uint32_t> marks(w * 4, 0);
    DL_DrawLineMarked16(6, 2, 1, 2, 0, reinterpret_cast<uint8_t*>(pixels.data()), w * 2, 0x1234, marks.data(), w,
                        77);
    EXPECT_EQ(Written(pixels, w), Written(marks, w));
    EXPECT_EQ(Written(marks, w).size(), 6u);
    EXPECT_EQ(marks[2 * w + 1], 77u);
    std::vector<uint32_t> p32(w * 4, 0), m32(w * 4, 0);
    DL_DrawLineMarked32(0, 0, 7, 3, 0, reinterpret_cast<uint8_t*>(p32.data()), w * 4, 5, m32.data(), w, 9);
    EXPECT_EQ(Written(p32, w), Written(m32, w));
}

TEST(SoftwareLines, AntialiasedEndsAndDiagonal) {
    const int w = 8;
    std::vector<uint8_t> b(w * w, 0);
    DL_DrawLineAA8(0, 0, 1, 1, b.data(), w, 255);
    EXPECT_EQ(Written(b, w), (Pixels{{0, 0}, {1, 1}}));
    EXPECT_EQ(b[0], 255);

    // Slope 1: ends solid; the diagonal fully weighted (255 * 255 / 256 = 254 in the 8-bit form), its
    // neighbours untouched.
    std::vector<uint8_t> d(w * w, 0);
    DL_DrawLineAA8(4, 4, 0, 0, d.data(), w, 255);
    EXPECT_EQ(Written(d, w), (Pixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));
    EXPECT_EQ(d[0], 255);
    EXPECT_EQ(d[2 * w + 2], 254);

    // A horizontal line is solid from end to end.
    std::vector<uint8_t> h(w * w, 0);
    DL_DrawLineAA8(6, 5, 1, 5, h.data(), w, 200);
    for (int x = 1; x <= 6; ++x) EXPECT_EQ(h[5 * w + x], 200) << x;
}

TEST(SoftwareLines, AntialiasedShallowLineSharesWeightBetweenTwoRows) {
    const int w = 16;
    std::vector<uint32_t> b(w * 4, 0);
    const uint8_t argb[4] = {255, 255, 255, 255};
    const uint32_t white = 0xFFFFFFFF;
    DL_DrawLineAA32(0, 0, 9, 2, reinterpret_cast<uint8_t*>(b.data()), w * 4, argb, &white);
    EXPECT_EQ(b[0], white);
    EXPECT_EQ(b[2 * w + 9], white);
    // Every inner column gets ink split over two neighbouring rows: each channel's two weights sum to
    // at most one full colour.
    for (int x = 1; x < 9; ++x) {
        int total = 0, rows = 0;
        for (int y = 0; y < 3; ++y) {
            const int blue = reinterpret_cast<uint8_t*>(&b[y * w + x])[0];
            total += blue;
            rows += blue ? 1 : 0;
        }
        EXPECT_GE(total, 250) << x;
        EXPECT_LE(total, 256) << x;
        EXPECT_LE(rows, 2) << x;
    }
    // The 16-bit form: ends in 1-5-5-5, fully weighted channels exact.
    std::vector<uint16_t> s(w * 4, 0);
    DL_DrawLineAA16(0, 0, 9, 2, reinterpret_cast<uint8_t*>(s.data()), w * 2, 0x00FF0000);
    EXPECT_EQ(s[0], 0x7C00);
    EXPECT_EQ(s[2 * w + 9], 0x7C00);
}

} // namespace
