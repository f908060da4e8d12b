// Effectors in a whole project: fields and icon settings read back and written the same, the box
// from stored corners (extended reals before version 210), the link bit gate, and what waits for its
// own chunks refused.
#include "animator/files/project/EffectorChunks.h"

#include <gtest/gtest.h>

#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/render/RenderSettings.h"
#include "animator/scene/EffectorRecord.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"
#include "util/ChunkFile.h"

using namespace prj_test;

namespace {

class EffectorChunks : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
        Effector_RegisterRecordKind();
        Time_InitDefaults();
        Render_ResetSettings(Render_GlobalSettings());
        Effector_IconSettings() = {};
    }
    void TearDown() override {
        Scene_FreeAll();
        Elem_RegisterRecordKinds();
        Effector_IconSettings() = {};
    }
    static bool WriteProject(std::vector<uint8_t>& bytes) {
        Strm_MemoryStream out;
        FWStr<255> name("fx.prj");
        const bool ok = Prj_WriteProjectNoNote(out, name);
        bytes = StreamBytes(out);
        return ok;
    }
    static bool ReadEffectors(const Bytes& list, int16_t version) {
        Prj_FileVersion = version;
        return Prj_ReadGroupBytes(list.data.data(), list.data.size(), "e.prj", [](Strm_Stream& body, uint32_t, int64_t size) {
            Prj_ReadEffectorList(body, size);
        });
    }
};

TEST_F(EffectorChunks, FieldsAndIconSettingsReadBackAndWriteTheSameBytes) {
    NodeHeader* e = Elem_CreateNamed(kKindEffector, "Wind");
    Scene_AddElement(e);
    EffectorElementRecord* r = Effector_AsRecord(e);
    ASSERT_NE(r, nullptr);
    r->boxOrigin[0] = -10;
    r->boxSize[0] = 30;
    Effector_UpdateBox(e);
    Effector_SetInteractionMode(e, 3);
    r->direction[0] = 0.5;
    r->options1 = 7;
    r->options2 = 9;
    r->colour1 = 0x11223344u;
    r->colour2 = 0x55667788u;
    r->bias[2] = -1.5;
    r->modeWord = 4;
    r->boxFlag = 0;
    Elem_SetRotationOrder(e, 1);
    Effector_IconSettings() = {2.0, 0.5};

    std::vector<uint8_t> first;
    ASSERT_TRUE(WriteProject(first)) << Prj_LastWriteError();
    Scene_FreeAll();
    Effector_IconSettings() = {};
    ASSERT_TRUE(Prj_ReadProjectBytes(first.data(), first.size(), "fx.prj", PrjReadKind::Open)) << Prj_LastReadError();
    NodeHeader* back = Scene_NthOfKind(kKindEffector, 1);
    const EffectorElementRecord* b = Effector_AsRecord(back);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->boxOrigin[0], -10.0);
    EXPECT_EQ(b->boxSize[0], 30.0);
    EXPECT_EQ(b->box[3], 20.0);
    EXPECT_EQ(b->type, 3);
    EXPECT_EQ(b->direction[0], 0.5);
    EXPECT_EQ(b->options1, 7u);
    EXPECT_EQ(b->options2, 9u);
    EXPECT_EQ(b->colour1, 0x11223344u);
    EXPECT_EQ(b->colour2, 0x55667788u);
    EXPECT_EQ(b->bias[2], -1.5);
    EXPECT_EQ(b->modeWord, 4u);
    EXPECT_EQ(b->boxFlag, 0);
    EXPECT_EQ(Elem_GetRotationOrder(back), 1);
    EXPECT_EQ(Effector_IconSettings().size, 2.0);
    EXPECT_EQ(Effector_IconSettings().second, 0.5);
    std::vector<uint8_t> again;
    ASSERT_TRUE(WriteProject(again));
    EXPECT_EQ(FirstDifference(first, again), "");
}

TEST_F(EffectorChunks, BoxFromStoredCornersInBothRealForms) {
    Bytes doubles, extended;
    for (double v : {4.0, 0.0, 0.0, 1.0, 2.0, 3.0}) {
        doubles.F64(v);
        extended.Ext80(v);
    }
    ASSERT_TRUE(ReadEffectors(Bytes().Form("afcl", Bytes().Form("afct", Bytes().Chunk("xtnt", doubles))), 210));
    const Bytes bvec = Bytes().Ext80(1).Ext80(2).Ext80(3);
    ASSERT_TRUE(ReadEffectors(Bytes().Form("afcl", Bytes().Form("afct", Bytes().Chunk("xtnt", extended).Chunk("bvec", bvec))), 209));
    for (int n : {1, 2}) {
        const EffectorElementRecord* r = Effector_AsRecord(Scene_NthOfKind(kKindEffector, n));
        EXPECT_EQ(r->boxSize[0], 3.0) << "a maximum below the minimum still gives a positive size";
        EXPECT_EQ(r->boxOrigin[0], 4.0) << "the origin is the first corner as stored";
        EXPECT_EQ(r->boxSize[2], 3.0);
    }
    EXPECT_EQ(Effector_AsRecord(Scene_NthOfKind(kKindEffector, 2))->direction[2], 3.0);
}

TEST_F(EffectorChunks, LinkBit14FromVersion3011AndPartsWithoutChunksRefused) {
    const Bytes bit5 = Bytes().Form("afcl", Bytes().Form("afct", Bytes().Chunk("bflg", Bytes().U32(1u << 5))));
    ASSERT_TRUE(ReadEffectors(bit5, 3010));
    ASSERT_TRUE(ReadEffectors(bit5, 3011));
    EXPECT_EQ(Node_GetLinkFlags(Scene_NthOfKind(kKindEffector, 1)) & (1u << 14), 0u);
    EXPECT_NE(Node_GetLinkFlags(Scene_NthOfKind(kKindEffector, 2)) & (1u << 14), 0u);
    for (const char* group : {"dfrm", "txtr"}) {
        const Bytes list = Bytes().Form("afcl", Bytes().Form("afct", Bytes().Form(group, Bytes().Chunk("iset", Bytes().U32(1)))));
        EXPECT_FALSE(ReadEffectors(list, 3013)) << group;
    }
}

}  // namespace
