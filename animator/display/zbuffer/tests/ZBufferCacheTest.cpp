// The process-wide texel image cache. Each test frees the cache in its fixture.
#include "animator/display/zbuffer/ZBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TexelCache : ::testing::Test {
    ~TexelCache() override { ZB_FreeTexelCache(); }

    static std::vector<uint8_t> Image(uint8_t fill, int32_t bytes = 4 * 4 * 4) {
        return std::vector<uint8_t>(size_t(bytes), fill);
    }
};

TEST_F(TexelCache, CachesCopiesWithFreshIdentifiers) {
    const std::vector<uint8_t> a = Image(1), b = Image(2, 8 * 2 * 4);
    const int32_t first = ZB_CacheTexelImage(a.data(), 16, 4, 4);
    const int32_t second = ZB_CacheTexelImage(b.data(), 32, 8, 2);
    EXPECT_NE(first, 0);
    EXPECT_NE(second, first);
    const ZBufferTexelImage* entry = ZB_FindTexelImage(second);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width, 8);
    EXPECT_EQ(entry->rowBytes, 32);
    EXPECT_EQ(entry->pixels[63], 2);
    EXPECT_EQ(ZB_FindTexelImage(0), nullptr);
    EXPECT_EQ(ZB_FindTexelImage(second + 100), nullptr);

    ZBufferTexture texture{};
    EXPECT_FALSE(ZB_TextureFromCache(&texture, 999));
    ASSERT_TRUE(ZB_TextureFromCache(&texture, second));
    EXPECT_EQ(texture.texels, entry->pixels);
    EXPECT_EQ(texture.texelRowBytes, 32);
    EXPECT_EQ(texture.texelRect.right, 8);
    EXPECT_EQ(texture.texelRect.bottom, 2);
    EXPECT_EQ(ZB_CacheTexelImage(a.data(), -1, 4, 4), 0);
}

TEST_F(TexelCache, RemovedTexturesEntryIsReusedOnceForTheSameSize) {
    const std::vector<uint8_t> a = Image(0xA1), b = Image(0xB2), c = Image(0xC3);
    const int32_t idA = ZB_CacheTexelImage(a.data(), 16, 4, 4);
    const uint8_t* storage = ZB_FindTexelImage(idA)->pixels;
    ZB_ReleaseTexelImage(idA);   // A removed: its entry is the spare
    EXPECT_EQ(ZB_SpareTexelImage(), ZB_FindTexelImage(idA));

    const int32_t idB = ZB_CacheTexelImage(b.data(), 16, 4, 4);
    EXPECT_NE(idB, idA);
    EXPECT_EQ(ZB_FindTexelImage(idB)->pixels, storage);   // one allocation reused
    EXPECT_EQ(ZB_SpareTexelImage(), nullptr);             // and it now belongs to B

    // Binding C of the same size must not overwrite B, which is still shown.
    const int32_t idC = ZB_CacheTexelImage(c.data(), 16, 4, 4);
    EXPECT_NE(ZB_FindTexelImage(idC)->pixels, storage);
    EXPECT_EQ(ZB_FindTexelImage(idB)->pixels[0], 0xB2);

    // Removing C makes it the spare; removing another (unknown) texture then frees the spare only:
    // B's pixels stay valid (the sanitizers would report a read of freed memory).
    ZB_ReleaseTexelImage(idC);
    ZB_ReleaseTexelImage(12345);
    EXPECT_EQ(ZB_SpareTexelImage(), nullptr);
    EXPECT_EQ(ZB_FindTexelImage(idC), nullptr);
    ZBufferTexture texture{};
    ASSERT_TRUE(ZB_TextureFromCache(&texture, idB));
    EXPECT_EQ(texture.texels[63], 0xB2);
}

TEST_F(TexelCache, SpareOfAnotherSizeIsFreedAndReleasingTheSpareAgainIsHarmless) {
    const std::vector<uint8_t> a = Image(1), big = Image(9, 8 * 8 * 4);
    const int32_t idA = ZB_CacheTexelImage(a.data(), 16, 4, 4);
    ZB_ReleaseTexelImage(idA);
    ZB_ReleaseTexelImage(idA);   // the same entry again: nothing happens
    EXPECT_NE(ZB_SpareTexelImage(), nullptr);
    const int32_t idBig = ZB_CacheTexelImage(big.data(), 32, 8, 8);
    EXPECT_EQ(ZB_FindTexelImage(idA), nullptr);   // the spare did not fit and was freed
    EXPECT_EQ(ZB_FindTexelImage(idBig)->pixels[255], 9);
    EXPECT_EQ(ZB_SpareTexelImage(), nullptr);
}

} // namespace
