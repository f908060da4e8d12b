// Material kind: new records, the channel folder and table, parameters in and out of elements.
#include <gtest/gtest.h>

#include <vector>

#include "animator/files/MaterialElements.h"
#include "animator/kinds/group/GroupKind.h"
#include "animator/kinds/material/MaterialKind.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"

namespace {

class MaterialKind : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Time_InitDefaults();
        Elem_RegisterRecordKinds();
        Material_RegisterKind();
        Group_RegisterKind();
    }
    void TearDown() override {
        Scene_FreeAll();
        Elem_ClearKindFunctions();
    }
    NodeHeader* Make(int16_t kind) {
        NodeHeader* e = Elem_CreateNamed(kind, "Steel");
        Scene_AddElement(e);
        return e;
    }
};

double Scalar(NodeHeader* e, int32_t id) {
    double v = -1;
    Chan_GetCurrentValue(Chan_Find(Elem_GetChannels(e), id), 4, &v);
    return v;
}

ByteColor Colour(NodeHeader* e, int32_t id) {
    ByteColor c{};
    Chan_GetCurrentValue(Chan_Find(Elem_GetChannels(e), id), 2, &c);
    return c;
}

TEST_F(MaterialKind, NewMaterialHasItsWordsZeroAndTheFolderDefaults) {
    NodeHeader* m = Make(kKindMaterial);
    for (int32_t w = 0; w < 7; ++w) EXPECT_EQ(Material_GetSurfaceWord(m, w), 0u) << w;
    int folders = 0, colours = 0, scalars = 0;
    for (ChannelRecord* c = Elem_GetChannels(m); c; c = Chan_GetNext(c)) {
        folders += c->kind == kChannelFolder;
        colours += c->kind == kChannelColour;
        scalars += c->kind == kChannelScalar;
    }
    EXPECT_EQ(folders, 11);
    EXPECT_EQ(colours, 12);
    EXPECT_EQ(scalars, 24);
    EXPECT_EQ(Scalar(m, 2310), 1.0);   // trmm: 1.0 in the channel, 0.0 in fresh parameters
    EXPECT_EQ(Scalar(m, 2250), 1.0);   // lumm
    EXPECT_EQ(Scalar(m, 2090), 200.0);
    const ByteColor lumc = Colour(m, 2070);
    EXPECT_EQ(lumc.alpha, 255);
    EXPECT_EQ(lumc.red, 0);
    EXPECT_EQ(Chan_Find(Elem_GetChannels(m), 2000)->descendantCount, 46);
    EXPECT_FALSE(Chan_HasAlpha(Chan_Find(Elem_GetChannels(m), 2010)));
    EXPECT_TRUE(Chan_HasAlpha(Chan_Find(Elem_GetChannels(m), 2040)));
}

TEST_F(MaterialKind, ChannelTableAnswersByTableOrder) {
    EXPECT_EQ(Material_ChannelCount(), 25);
    EXPECT_EQ(Material_ChannelIdAt(0), 0);
    EXPECT_EQ(Material_ChannelIdAt(1), 2010);
    EXPECT_EQ(Material_ChannelIdAt(25), 1000000);
    EXPECT_EQ(Material_ChannelIdAt(26), 0);
    uint8_t bits[8] = {};
    bits[22 / 8] |= 1 << (22 % 8);
    bits[24 / 8] |= 1 << (24 % 8);
    EXPECT_EQ(Material_FirstChannelBit(bits), 2430);
    EXPECT_EQ(Material_CountChannelBits(bits), 2);
    Material_SetChannelBit(bits, 2210, true);   // a multiplier: no bit
    EXPECT_EQ(Material_CountChannelBits(bits), 2);
    EXPECT_FALSE(Material_TestChannelBit(bits, 2210));
    Material_SetChannelBit(bits, 2010, true);
    EXPECT_EQ(bits[0], 1);
    EXPECT_EQ(Material_FirstChannelBit(bits), 2010);
    Material_SetChannelBit(bits, 1000000, false);
    EXPECT_EQ(Material_TestChannelBit(bits, 1000000), false);
    EXPECT_EQ(Material_ChannelNameIndex(2020), 64);
    EXPECT_EQ(Material_ChannelNameIndex(2400), 72);
    EXPECT_EQ(Material_ChannelListNameIndex(2400), 0);
    EXPECT_EQ(Material_ChannelListNameIndex(2390), 191);
}

TEST_F(MaterialKind, ParametersStartWithTheirDefaults) {
    MaterialParams p;
    Material_InitParams(&p);
    EXPECT_EQ(p.flgc, 0x2200u);
    EXPECT_EQ(p.spcs, 200.0);
    EXPECT_EQ(p.trmm, 0.0);
    EXPECT_EQ(p.lumc.alpha, 0.0f);
    EXPECT_EQ(p.rflc.alpha, 1.0f);
}

TEST_F(MaterialKind, ApplyingToAGroupKeepsItsOwnLowFlagBits) {
    NodeHeader* g = Make(kKindGroup);
    Material_SetSurfaceWord(g, kSurfFlgc, 0x0000FF7Fu);
    MaterialParams p;
    Material_InitParams(&p);
    p.flgc = 0xABCD0080u;
    p.flgo = 7;
    p.ltpe = 2;
    ASSERT_EQ(Material_ApplyParams(&p, g, nullptr, 1), 1);
    EXPECT_EQ(Material_GetSurfaceWord(g, kSurfFlgc), 0xABCDFFFFu);
    EXPECT_EQ(Material_GetSurfaceWord(g, kSurfFlgo), 7u);
    EXPECT_EQ(Material_GetSurfaceWord(g, kSurfLtpe), 2u);

    NodeHeader* m = Make(kKindMaterial);
    Material_ApplyParams(&p, m, nullptr, 1);
    EXPECT_EQ(Material_GetSurfaceWord(m, kSurfFlgc), 0xABCD0080u);
    EXPECT_EQ(Material_ApplyParams(&p, nullptr, nullptr, 1), 0);
}

TEST_F(MaterialKind, ParametersGoIntoTheChannelsAndComeBack) {
    NodeHeader* m = Make(kKindMaterial);
    MaterialParams p;
    Material_InitParams(&p);
    p.refm = 0.25;
    p.tndx = 1.5;
    p.refc = {0.0f, 0.5f, 1.0f, 1.0f};   // blue, green, red, alpha
    Material_ApplyParams(&p, m, nullptr, 1);
    EXPECT_EQ(Scalar(m, 2210), 0.25);
    const ByteColor c = Colour(m, 2010);
    EXPECT_EQ(c.red, 255);
    EXPECT_EQ(c.green, 127);   // 0.5 x 255 truncated
    EXPECT_EQ(c.blue, 0);

    MaterialParams back;
    Material_InitParams(&back);
    Material_EvalParams(&back, m, nullptr);
    EXPECT_EQ(back.refm, 0.25);
    EXPECT_EQ(back.tndx, 1.5);
    EXPECT_FLOAT_EQ(back.refc.green, 127 * kByteToUnit);
}

TEST_F(MaterialKind, SignedValuesCarryTheirMode) {
    struct Case {
        int32_t mode;
        double x, signedValue;
    } cases[] = {{1, 0.0, -1e-10}, {1, 2.0, -2.0}, {2, 0.0, 1e-10}, {2, 3.0, 3.0}, {0, 5.0, 0.0}, {7, 5.0, 0.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Material_SignedFromMode(c.mode, c.x), c.signedValue) << c.mode << ' ' << c.x;
    }
    double m = -1;
    EXPECT_EQ(Material_ModeFromSigned(-1e-10, &m), 1);
    EXPECT_EQ(m, 1e-10);
    EXPECT_EQ(Material_ModeFromSigned(0.0, &m), 0);
    EXPECT_EQ(m, 0.0);
}

TEST_F(MaterialKind, CopyTakesWordsAndChannels) {
    NodeHeader* a = Make(kKindMaterial);
    NodeHeader* b = Make(kKindMaterial);
    MaterialParams p;
    Material_InitParams(&p);
    p.spcs = 42.0;
    Material_ApplyParams(&p, a, nullptr, 1);
    Material_SetSurfaceWord(a, kSurfTtpe, 2);
    Elem_Copy(a, b);
    EXPECT_EQ(Material_GetSurfaceWord(b, kSurfTtpe), 2u);
    EXPECT_EQ(Scalar(b, 2090), 42.0);
}

}  // namespace
