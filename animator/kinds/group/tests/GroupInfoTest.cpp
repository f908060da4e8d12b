// Group information, blur and option-word records, and the material conversions they use.
#include <gtest/gtest.h>

#include <cstring>

#include "animator/app/AppPreferences.h"
#include "animator/kinds/group/GroupInfo.h"
#include "animator/kinds/group/GroupKind.h"
#include "animator/kinds/material/MaterialConversions.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"

namespace {

class GroupRecords : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Time_InitDefaults();
        Elem_RegisterRecordKinds();
        Material_RegisterKind();
        Group_RegisterKind();
        group = Elem_CreateNamed(kKindGroup, "Hull");
        Scene_AddElement(group);
        g = Group_AsRecord(group);
    }
    void TearDown() override {
        Scene_FreeAll();
        Elem_ClearKindFunctions();
    }
    NodeHeader* group = nullptr;
    GroupElementRecord* g = nullptr;
};

TEST_F(GroupRecords, LevelBitsFollowTheSamples) {
    struct Case {
        int16_t samples;
        int32_t level;
        uint32_t bits;
    } cases[] = {{0, -1, 7}, {2, -1, 1}, {2, 5, 1}, {0, 5, 5}, {4, 2, 2}};
    for (const Case& c : cases) {
        g->model.samples = c.samples;
        EXPECT_EQ(GroupInfo_Flags(group, true, c.level) & 7u, c.bits) << c.samples << ' ' << c.level;
    }
    const uint32_t flags = GroupInfo_Flags(group, false, -1);
    EXPECT_TRUE(flags >> 31 & 1);   // hidden
    EXPECT_TRUE(flags >> 30 & 1);
    EXPECT_TRUE(flags >> 14 & 1);   // the group is its own attribute source
}

TEST_F(GroupRecords, ApplyingARecordSetsSamplesActiveBitAndCompoundName) {
    GroupInfo r;
    Lib_InitGINF(&r);
    std::strcpy(r.name, "Wheel");
    r.word4 = 7u | (1u << 27) | (1u << 31) | (1u << 19);
    GroupInfo_Apply(&r, group);
    EXPECT_EQ(g->model.samples, 0);
    EXPECT_EQ(g->full.head.flags & 1u, 0u);
    EXPECT_EQ(g->model.renderOptions & 4u, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(g->full.head.name + 1), g->full.head.name[0]), "~~Wheel");
    EXPECT_EQ(g->model.infoFlags >> 27 & 1, 0u);

    std::strcpy(r.name, "A name of exactly thirty chars");   // 30 characters: keeps its length
    GroupInfo_Apply(&r, group);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(g->full.head.name + 1), g->full.head.name[0]),
              "~~name of exactly thirty chars");
}

TEST_F(GroupRecords, BlurRecordsTakeModeLengthAndLimit) {
    g->model.blurMode = 2;
    g->model.blurLength = 0.5f;
    g->model.blurLayers = 3;
    GroupGBLRRecord r;
    GroupBlur_Build(&r, group, false, false, 1, -1.0f);
    EXPECT_EQ(r.word1, 1u << 30);   // mode 2 needs enable bit 1
    EXPECT_EQ(r.factor, 0.5f);
    GroupBlur_Build(&r, group, false, false, 2, 0.25f);
    EXPECT_EQ(r.word1, (1u << 31) | (1u << 30) | (1u << 28));
    EXPECT_EQ(r.factor, 0.25f);
    GroupBlur_Build(&r, group, false, false, 2, 2.0f);
    EXPECT_EQ(r.factor, 0.5f);
    r.word1 = 1u << 31;
    r.word3 = 9;
    GroupBlur_Apply(&r, group);
    EXPECT_EQ(g->model.blurMode, 1);
    EXPECT_EQ(g->model.blurLayers, 9);
}

TEST_F(GroupRecords, OptionWordUsesOneMappingBothWays) {
    const uint32_t word = 1u | (1u << 3) | (1u << 20);
    GroupFlags_FromWord(word, group);
    EXPECT_EQ(g->model.renderOptions, 1u | (1u << 2) | (1u << 3));
    uint32_t back = 0;
    GroupFlags_ToWord(&back, group);
    EXPECT_EQ(back, word);
    GroupFlags_ClearWord(&back);
    EXPECT_EQ(back, 0u);
}

TEST(MaterialConversions, DefaultParametersGiveTheDefaultSurface) {
    MaterialParams p;
    Material_InitParams(&p);
    SurfaceAttributes s;
    OutlineAttributes o;
    Material_ParamsToSurface(&p, &s, &o);
    EXPECT_EQ(s.flags, 0x2200);
    const uint8_t white[4] = {255, 255, 255, 255}, clear[4] = {0, 0, 0, 0}, black[4] = {255, 0, 0, 0};
    EXPECT_EQ(std::memcmp(s.baseColour, white, 4), 0);
    EXPECT_EQ(std::memcmp(s.colour14, white, 4), 0);
    EXPECT_EQ(std::memcmp(s.colour3, white, 4), 0);
    EXPECT_EQ(std::memcmp(s.specularColour, white, 4), 0);
    EXPECT_EQ(std::memcmp(s.colour7, black, 4), 0);
    EXPECT_EQ(std::memcmp(s.colour10, clear, 4), 0);
    EXPECT_EQ(s.flags22, (1 << 4) | (1 << 5));
    EXPECT_EQ(s.specularExponent, 200.0f);
    EXPECT_EQ(s.factor8, 1.0f);
    EXPECT_EQ(s.factor11, 0.0f);
    EXPECT_EQ(o.pairs[0].factor, 1.0f);
}

TEST(MaterialConversions, RefractionIndexAndFactorsStayInRange) {
    struct Case {
        double tndx, refo;
        float index, factor;
    } cases[] = {{0.5, 0.0, 1.0f, 1e-10f}, {1e200, -3.0, float(1e100), 1e-10f}, {1.33, 0.7, 1.33f, 0.7f}};
    for (const Case& c : cases) {
        MaterialParams p;
        Material_InitParams(&p);
        p.tndx = c.tndx;
        p.refo = c.refo;
        SurfaceAttributes s;
        Material_ParamsToSurface(&p, &s, nullptr);
        EXPECT_EQ(s.factor8, c.index) << c.tndx;
        EXPECT_EQ(s.factors15[0], c.factor) << c.refo;
    }
}

TEST(MaterialConversions, TransparencyTypeReadsBackFromTheColour) {
    struct Case {
        uint8_t red;
        int32_t ttpe;
    } cases[] = {{255, 0}, {254, 1}};
    for (const Case& c : cases) {
        SurfaceAttributes s;
        Lib_InitSurface(&s);
        s.flags22 = (1 << 3) | (1 << 4);
        s.colour7[0] = 128, s.colour7[1] = c.red, s.colour7[2] = 255, s.colour7[3] = 255;
        MaterialParams p;
        Material_ParamsFromSurface(&p, &s, nullptr, 0);
        EXPECT_EQ(p.ttpe, c.ttpe) << int(c.red);
        EXPECT_EQ(p.flgc >> 29 & 1, 1u);
    }
}

TEST(MaterialConversions, DisplayAmbientUsesTheDiffusionAmount) {
    MaterialParams p;
    Material_InitParams(&p);
    p.dism = 0.5;
    p.ambm = 0.1;
    p.ltpe = 2;
    GroupDisplayMaterial d{};
    d.emission[0] = 0.75f;
    Material_DisplayFromParams(&d, &p);
    EXPECT_EQ(d.ambient[0], 0.5f);
    EXPECT_EQ(d.emission[0], 0.75f);   // luminance type 2 leaves it
    EXPECT_EQ(d.shininess, 200.0f);
    SurfaceAttributes s;
    Material_ParamsToSurface(&p, &s, nullptr);
    EXPECT_EQ(s.colour3[1], 25);       // ambc scaled by ambm
    EXPECT_EQ(s.colour3[0], 127);      // alpha from dism
}

}  // namespace
