// Smoke elements in a whole project: fields read back and written the same, the box from stored
// corners in any order (extended reals before version 210), and the version gate of link bit 14.
#include "animator/files/project/SmokeChunks.h"

#include <gtest/gtest.h>

#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/render/RenderSettings.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/SmokeRecord.h"
#include "animator/scene/TimeBase.h"
#include "util/ChunkFile.h"

using namespace prj_test;

namespace {

class SmokeChunks : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
        Smoke_RegisterRecordKind();
        Time_InitDefaults();
        Render_ResetSettings(Render_GlobalSettings());
    }
    void TearDown() override {
        Scene_FreeAll();
        Elem_RegisterRecordKinds();
    }
    static std::vector<uint8_t> WriteProject() {
        Strm_MemoryStream out;
        FWStr<255> name("smoke.prj");
        EXPECT_TRUE(Prj_WriteProjectNoNote(out, name)) << Prj_LastWriteError();
        return StreamBytes(out);
    }
    static bool ReadSmoke(const Bytes& list, int16_t version) {
        Prj_FileVersion = version;
        return Prj_ReadGroupBytes(list.data.data(), list.data.size(), "s.prj", [](Strm_Stream& body, uint32_t, int64_t size) {
            Prj_ReadSmokeList(body, size);
        });
    }
};

TEST_F(SmokeChunks, FieldsReadBackAndWriteTheSameBytes) {
    NodeHeader* s = Elem_CreateNamed(kKindSmoke, "Fog");
    NodeHeader* t = Elem_CreateNamed(kKindSmoke, "Steam");
    Scene_AddElement(s);
    Scene_AddElement(t);
    Node_SetParent(t, s);
    Hier_RebuildLinks();
    SmokeElementRecord* r = Smoke_AsRecord(s);
    ASSERT_NE(r, nullptr);
    const double a[3] = {1, 2, 3}, b[3] = {-4, 5, 6};
    Smoke_SetBox(s, a, b);
    r->smokeFlag = 1;
    r->ownFlags = 0x80000000u;
    for (int i = 0; i < 6; ++i) r->display[i] = 0.5 * i;
    r->displayFlags = 12;
    Elem_SetRotationOrder(s, 3);
    Node_SetLinkFlags(s, Node_GetLinkFlags(s) | (1u << 14));

    const std::vector<uint8_t> first = WriteProject();
    Scene_FreeAll();
    ASSERT_TRUE(Prj_ReadProjectBytes(first.data(), first.size(), "smoke.prj", PrjReadKind::Open)) << Prj_LastReadError();
    Hier_RebuildLinks();
    NodeHeader* back = Scene_NthOfKind(kKindSmoke, 1);
    const SmokeElementRecord* br = Smoke_AsRecord(back);
    ASSERT_NE(br, nullptr);
    EXPECT_EQ(br->box[0], -4.0);
    EXPECT_EQ(br->box[3], 1.0);
    EXPECT_EQ(br->size[0], 5.0);
    EXPECT_EQ(br->smokeFlag, 1);
    EXPECT_EQ(br->ownFlags, 0x80000000u);
    EXPECT_EQ(br->display[5], 2.5);
    EXPECT_EQ(br->displayFlags, 12);
    EXPECT_EQ(Elem_GetRotationOrder(back), 3);
    EXPECT_NE(Node_GetLinkFlags(back) & (1u << 14), 0u);
    EXPECT_EQ(Node_GetParent(Scene_NthOfKind(kKindSmoke, 2)), back);
    EXPECT_EQ(FirstDifference(first, WriteProject()), "");
}

TEST_F(SmokeChunks, BoxFromCornersInAnyOrderAndOlderExtendedReals) {
    Bytes doubles;
    for (double v : {1.0, 1.0, 1.0, -1.0, 3.0, 1.0}) doubles.F64(v);
    Bytes extended;
    for (double v : {1.0, 1.0, 1.0, -1.0, 3.0, 1.0}) extended.Ext80(v);
    ASSERT_TRUE(ReadSmoke(Bytes().Form("smkl", Bytes().Form("smke", Bytes().Chunk("xtnt", doubles))), 210));
    ASSERT_TRUE(ReadSmoke(Bytes().Form("smkl", Bytes().Form("smke", Bytes().Chunk("xtnt", extended))), 209));
    for (int n : {1, 2}) {
        const SmokeElementRecord* r = Smoke_AsRecord(Scene_NthOfKind(kKindSmoke, n));
        EXPECT_EQ(r->size[0], 2.0) << n;
        EXPECT_EQ(r->size[1], 2.0) << n;
        EXPECT_EQ(r->size[2], 0.0) << n;
        EXPECT_EQ(r->box[0], -1.0) << n;
        EXPECT_EQ(r->box[4], 3.0) << n;
    }
}

TEST_F(SmokeChunks, LinkBit14ComesFromBflgFromVersion3011) {
    const Bytes list = Bytes().Form("smkl", Bytes().Form("smke", Bytes().Chunk("bflg", Bytes().U32(1u << 5))));
    ASSERT_TRUE(ReadSmoke(list, 3010));
    ASSERT_TRUE(ReadSmoke(list, 3011));
    EXPECT_EQ(Node_GetLinkFlags(Scene_NthOfKind(kKindSmoke, 1)) & (1u << 14), 0u);
    EXPECT_NE(Node_GetLinkFlags(Scene_NthOfKind(kKindSmoke, 2)) & (1u << 14), 0u);
}

}  // namespace
