// Light records of model files: a light written and read back, flag words, map sizes, extended reals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "animator/kinds/light/LightFileRecords.h"
#include "animator/kinds/light/LightKind.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementValues.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "framework/tarvik/Strm_MemoryStream.h"
#include "util/ChunkFields.h"

namespace {

template <class Record>
std::vector<uint8_t> LitBytes(Record record, void (*serialize)(Strm_Stream&, Record&, int32_t, int32_t)) {
    Strm_MemoryStream out;
    serialize(out, record, 0, kBlockWrite);
    return std::vector<uint8_t>(out.GetBlock(), out.GetBlock() + out.GetSize());
}

template <class Record>
void LitRead(const std::vector<uint8_t>& bytes, Record& record, void (*serialize)(Strm_Stream&, Record&, int32_t, int32_t)) {
    Strm_MemoryStream in(const_cast<uint8_t*>(bytes.data()), bytes.size());
    serialize(in, record, int32_t(bytes.size()), kBlockRead);
}

class LightFileScene : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Elem_InstallSceneAccess();
        Elem_ClearKindFunctions();
        Elem_RegisterRecordKinds();
        Light_RegisterKind();
        Time_InitDefaults();
        Notify_DestroyHub();
        Chan_InitEvalRequest(&request, kEvalTime, 1 << kEvalFlagPeek, 0, 0.0, Time_GetFrameDuration());
    }
    void TearDown() override {
        Scene_FreeAll();
        Scene_Reset();
        Elem_ClearKindFunctions();
        Scene_SetElementAccess(nullptr);
        Notify_DestroyHub();
    }
    NodeHeader* Light(const char* name) {
        NodeHeader* l = Elem_CreateNamed(kKindLight, name);
        Scene_AddElement(l);
        return l;
    }
    void Value(NodeHeader* light, int32_t id, double v) {
        Chan_SetKeyValue(Chan_Find(Elem_GetChannels(light), id), 0, kValueDouble, &v);
    }
    // All five records of a light, as bytes.
    std::vector<std::vector<uint8_t>> Records(NodeHeader* light) {
        LightInfoRecord info;
        LightInfo_FromLight(info, light, &request, 1, 3);
        LightAttributesRecord attr;
        LightAttr_FromLight(attr, light, &request);
        LightGlowRecord glow, fog;
        LightGlow_FromLight(glow, light, &request);
        LightFog_FromLight(fog, light, &request);
        LightShadowRecord shadow;
        LightShadow_FromLight(shadow, light, &request);
        return {LitBytes(info, Prj_SerializeLightInfo), LitBytes(attr, Prj_SerializeLightAttributes),
                LitBytes(glow, Prj_SerializeLightGlow), LitBytes(fog, Prj_SerializeLightFog),
                LitBytes(shadow, Prj_SerializeLightShadow)};
    }
    EvalRequest request;
};

}  // namespace

TEST_F(LightFileScene, ALightWrittenAndReadBackIsEqual) {
    NodeHeader* a = Light("Key");
    LightElementRecord* la = Light_AsRecord(a);
    *Light_OptionByte(la, 8) = 1;
    *Light_OptionByte(la, 4) = 0;
    *Light_OptionByte(la, 0) = 0;
    *Light_OptionByte(la, 9) = 1;
    la->image.enabled = 1;
    la->shadow.method = 1;
    la->shadow.optionWord1 = 6;
    la->shadow.secondWord1 = 7;
    Light_SetType(a, 5);
    Elem_SetActive(a, 0);
    const double position[3] = {1, 2, 3}, aim[3] = {-1, 0.5, 8};
    Chan_SetKeyValue(Chan_Find(Elem_GetChannels(a), 1010), 0, kValueVector, position);
    Chan_SetKeyValue(Chan_Find(Elem_GetChannels(a), 1100), 0, kValueVector, aim);
    Value(a, 1110, 12.5);
    Value(a, 2040, 0.75);
    Value(a, 2080, 40);
    Value(a, 2130, 9);
    Value(a, 4010, 0.4);
    Value(a, 4050, 2.5);
    const uint8_t colour[4] = {255, 10, 20, 30};
    Chan_SetKeyValue(Chan_Find(Elem_GetChannels(a), 2050), 0, kValueColourAlpha, colour);

    const auto written = Records(a);
    ASSERT_EQ(written[0].size(), size_t(kLightInfoBytes));
    ASSERT_EQ(written[1].size(), size_t(kLightAttributesBytes));
    ASSERT_EQ(written[4].size(), size_t(kLightShadowBytes));
    const uint32_t wordA = uint32_t(written[0][0]) << 24 | uint32_t(written[0][1]) << 16 | uint32_t(written[0][2]) << 8 | written[0][3];
    EXPECT_TRUE(wordA & (1u << 13));    // byte 8
    EXPECT_FALSE(wordA & (1u << 14));   // byte 4
    EXPECT_TRUE(wordA & (1u << 15));    // byte 0 clear
    EXPECT_TRUE(wordA & (1u << 31));    // inactive
    EXPECT_EQ(written[4][12], 0);       // map width 0.4 written as 1
    EXPECT_EQ(written[4][13], 1);

    NodeHeader* b = Light(nullptr);
    LightInfoRecord info;
    LightInfo_Init(info);
    LitRead(written[0], info, Prj_SerializeLightInfo);
    int32_t children = 0, descendants = 0;
    LightInfo_ToLight(info, b, &children, &descendants);
    EXPECT_EQ(children, 1);
    EXPECT_EQ(descendants, 3);
    LightAttributesRecord attr;
    LightAttr_Init(attr);
    LitRead(written[1], attr, Prj_SerializeLightAttributes);
    LightAttr_ToLight(attr, b);
    LightGlowRecord glow, fog;
    LightGlow_Init(glow);
    LitRead(written[2], glow, Prj_SerializeLightGlow);
    LightGlow_ToLight(glow, b);
    LightFog_Init(fog);
    LitRead(written[3], fog, Prj_SerializeLightFog);
    LightFog_ToLight(fog, b);
    LightShadowRecord shadow;
    LightShadow_InitRecord(shadow);
    LitRead(written[4], shadow, Prj_SerializeLightShadow);
    LightShadow_ToLight(shadow, b);

    EXPECT_EQ(Records(b), written);
    const LightElementRecord* lb = Light_AsRecord(b);
    EXPECT_EQ(*Light_OptionByte(const_cast<LightElementRecord*>(lb), 8), 1);
    EXPECT_EQ(*Light_OptionByte(const_cast<LightElementRecord*>(lb), 0), 0);
    EXPECT_EQ(lb->shadow.optionWord1, 6);
    EXPECT_EQ(lb->lightType, 5);
    double width = 0;
    Elem_GetChannelValue(b, 4010, &request, kValueDouble, &width);
    EXPECT_EQ(width, 1.0);
}

TEST_F(LightFileScene, ExtendedRealsDecodeAsAnAiffSampleRateDoes) {
    NodeHeader* a = Light("x");
    const double position[3] = {1, 2, 3};
    Chan_SetKeyValue(Chan_Find(Elem_GetChannels(a), 1010), 0, kValueVector, position);
    const auto written = Records(a);
    const std::vector<uint8_t>& linf = written[0];
    std::string hex;
    char digits[3];
    for (int k = 0; k < 3; ++k) {
        const size_t at = 48 + 12 * size_t(k);
        EXPECT_EQ(linf[at + 2], 0);
        EXPECT_EQ(linf[at + 3], 0);
        for (size_t i = 0; i < 12; ++i) {
            if (i == 2 || i == 3) continue;   // the two zero bytes after the exponent word
            std::snprintf(digits, sizeof digits, "%02x", linf[at + i]);
            hex += digits;
        }
        hex += k < 2 ? " " : "";
    }
    const std::string script =
        "import aifc, io, sys, warnings\n"
        "warnings.simplefilter('ignore')\n"
        "print(' '.join(repr(aifc._read_float(io.BytesIO(bytes.fromhex(h)))) for h in sys.argv[1:]))\n";
    const std::string command = "python3 -W ignore -c \"" + script + "\" " + hex;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(line), "1.0 2.0 3.0\n");
}
