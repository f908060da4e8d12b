// Length-prefixed blocks, byte ranges, bit fields and byte colours.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "util/BitsColors.h"
#include "util/Containers.h"
#include "util/MemoryBlocks.h"

namespace {
void* BlockOf(const std::vector<uint8_t>& bytes) {
    void* b = Mem_Alloc(int32_t(bytes.size()));
    std::memcpy(b, bytes.data(), bytes.size());
    return b;
}
std::vector<uint8_t> BytesOf(const void* block) {
    const uint8_t* p = static_cast<const uint8_t*>(block);
    return std::vector<uint8_t>(p, p + Mem_Size(block));
}
}  // namespace

TEST(MemoryBlocks, KeepLengthAndAlignment) {
    void* empty = Mem_Alloc(0);
    EXPECT_EQ(Mem_Size(empty), 0);
    Mem_Free(&empty);
    EXPECT_EQ(empty, nullptr);
    void* none = nullptr;
    Mem_Resize(&none, 10);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(Mem_Size(nullptr), 0);

    void* b = Mem_Alloc(24);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    static_cast<double*>(b)[2] = 2.5;
    Mem_Resize(&b, 4000);
    EXPECT_EQ(Mem_Size(b), 4000);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    EXPECT_EQ(static_cast<double*>(b)[2], 2.5);
    try {
        Mem_Resize(&b, -1);
        FAIL();
    } catch (const AllocException& e) {
        EXPECT_EQ(e.requested, -1);
    }
    EXPECT_EQ(Mem_Size(b), 4000);   // the old block survives
    Mem_FreeBlock(b);
    EXPECT_THROW(Mem_Alloc(INT32_MAX), AllocException);
}

TEST(MemoryBlocks, InsertDeleteAndSwapRanges) {
    void* b = BlockOf({1, 2, 3});
    b = Mem_InsertBlock(b, BlockOf({8, 9}), 99);
    EXPECT_EQ(BytesOf(b), (std::vector<uint8_t>{1, 2, 3, 8, 9}));
    b = Mem_InsertBlock(b, BlockOf({7}), 1);
    EXPECT_EQ(BytesOf(b), (std::vector<uint8_t>{1, 7, 2, 3, 8, 9}));
    b = Mem_DeleteRange(b, 1, 3);
    EXPECT_EQ(BytesOf(b), (std::vector<uint8_t>{1, 3, 8, 9}));
    EXPECT_EQ(Mem_DeleteRange(b, 0, 4), nullptr);

    struct Case { int a, la, b, lb; std::vector<uint8_t> expected; } cases[] = {
        {0, 2, 5, 4, {3, 3, 3, 3, 2, 2, 2, 1, 1}},
        {5, 4, 0, 2, {3, 3, 3, 3, 2, 2, 2, 1, 1}},
        {0, 5, 5, 4, {3, 3, 3, 3, 1, 1, 2, 2, 2}},
        {2, 3, 5, 4, {1, 1, 3, 3, 3, 3, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> v = {1, 1, 2, 2, 2, 3, 3, 3, 3};
        EXPECT_TRUE(Mem_SwapRanges(v.data(), nullptr, c.a, c.la, c.b, c.lb));
        EXPECT_EQ(v, c.expected) << c.a << " " << c.la << " " << c.b << " " << c.lb;
    }
    std::vector<uint8_t> v = {1, 1, 2, 2, 2, 3, 3, 3, 3};
    uint8_t scratch[4];
    Mem_SwapRanges(v.data(), scratch, 0, 2, 5, 4);
    EXPECT_EQ(v, (std::vector<uint8_t>{3, 3, 3, 3, 2, 2, 2, 1, 1}));
}

TEST(BitFields, SetAndGetFields) {
    EXPECT_EQ(Bits_GetFromInt(0xF0, 4, 4), 15u);
    EXPECT_EQ(Bits_GetFromInt(0xF0, 4, 1), 1u);
    EXPECT_EQ(Bits_GetFromInt(0xC0000000u, 30, 5), 3u);
    EXPECT_EQ(Bits_GetFromByte(0x1FF, 8, 1), 0);
    EXPECT_EQ(Bits_GetFromShort(0xFFFF0000u, 0, 16), 0);
    uint32_t w = 0xFF;
    Bits_SetInInt(&w, 3, 2, 1);
    EXPECT_EQ(w, 0xF7u);
    w = 0xFF;
    Bits_SetInInt(&w, 0, 5, 3);
    EXPECT_EQ(w, 0xFDu);
    Bits_SetInInt(&w, 31, 1, 0);
    EXPECT_EQ(w, 0x800000FDu);
    uint8_t b = 0;
    Bits_SetInByte(&b, 6, 7, 3);
    EXPECT_EQ(b, 0xC0);
    uint16_t s = 0;
    Bits_SetInShort(&s, 14, 0xF, 4);
    EXPECT_EQ(s, 0xC000);
}

TEST(Bytes, SwapEqualAndXor) {
    uint8_t a[] = {1, 2, 3}, b[] = {4, 5, 6};
    Bytes_Swap(a, b, 3);
    EXPECT_EQ(a[0], 4);
    EXPECT_EQ(b[2], 3);
    EXPECT_TRUE(Bytes_Equal(a, a, 3));
    EXPECT_FALSE(Bytes_Equal(a, b, 3));
    EXPECT_FALSE(Bytes_Equal(a, nullptr, 3));
    EXPECT_TRUE(Bytes_Equal(nullptr, nullptr, 3));
    uint8_t x[] = {0x10, 0x20}, y[] = {0x10, 0x20};
    Bytes_Xor(x, 2, 0x1A5);
    Bytes_Xor(y, 2, 0x7A5);
    EXPECT_EQ(std::memcmp(x, y, 2), 0);
    EXPECT_EQ(x[0], 0x10 ^ 0xA5);
    Bytes_Xor(x, 2, 0xA5);
    EXPECT_EQ(x[1], 0x20);
}

TEST(ByteColors, PackConvertAndBlend) {
    ByteColor c;
    Color_PackARGB(&c, 300, -5, 128, 255);
    EXPECT_EQ(c.alpha, 255);
    EXPECT_EQ(c.red, 255);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(c.blue, 128);
    uint32_t word;
    Color_PackARGBInt(&word, 1, 2, 3, 4);
    EXPECT_EQ(word, 0x03020104u);
    EXPECT_EQ(Color_PackARGBInt(nullptr, 1, 2, 3, 4), nullptr);

    ByteColor red{255, 255, 0, 0}, hsv;
    Color_RGBToHSV(&red, &hsv);
    EXPECT_EQ(hsv.red, 0);
    EXPECT_EQ(hsv.green, 255);
    EXPECT_EQ(hsv.blue, 255);
    ByteColor grey{255, 128, 128, 128};
    Color_RGBToHSV(&grey, &hsv);
    EXPECT_EQ(hsv.red, 0);
    EXPECT_EQ(hsv.green, 0);
    EXPECT_EQ(hsv.blue, 128);
    EXPECT_EQ(Color_Hue16(&grey), 0);
    ByteColor h0{9, 0, 200, 200}, h255{9, 255, 200, 200}, out0, out255;
    Color_HSVToRGB(&h0, &out0);
    Color_HSVToRGB(&h255, &out255);
    EXPECT_EQ(std::memcmp(&out0, &out255, 4), 0);
    EXPECT_EQ(out0.alpha, 9);
    ByteColor green;
    Color_FromHue(&green, 120);
    EXPECT_EQ(green.green, 255);
    EXPECT_EQ(green.red, 0);
    ByteColor blue{255, 0, 0, 255};
    EXPECT_EQ(Color_Hue16(&blue), int32_t(240.0 / 360.0 * 65535.0));

    ByteColor a{1, 0, 100, 200}, b{2, 255, 0, 100}, mix{7, 0, 0, 0};
    Color_Lerp(&a, &b, 0.5, &mix);
    EXPECT_EQ(mix.alpha, 7);
    EXPECT_EQ(mix.red, 128);
    EXPECT_EQ(mix.green, 50);
    EXPECT_EQ(mix.blue, 150);
    Color_Scale(&a, 0.5);
    EXPECT_EQ(a.blue, 100);
    Color_Invert(&a);
    EXPECT_EQ(a.alpha, 254);
    ByteColor white{255, 255, 255, 255};
    EXPECT_EQ(Color_Luminance(&white), 255);
    RGB16 wide;
    Color_BytesToRGB16(&white, &wide);
    EXPECT_EQ(wide.red, 65535);
    uint8_t bgr[4];
    Color_RGB16ToBGRBytes(&wide, bgr);
    EXPECT_EQ(bgr[3], 255);
    EXPECT_EQ(bgr[0], 255);
}
