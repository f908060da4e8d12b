// World elements in a whole project: their words and flags read back and written the same, the hidden
// flag gated by the version, and a long name chunk cut to 31 characters.
#include "animator/files/project/WorldChunks.h"

#include <gtest/gtest.h>

#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/render/RenderSettings.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"
#include "animator/scene/WorldRecord.h"
#include "util/ChunkFile.h"

using namespace prj_test;

namespace {

class WorldChunks : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
        World_RegisterRecordKind();
        Time_InitDefaults();
        Render_ResetSettings(Render_GlobalSettings());
    }
    void TearDown() override {
        Scene_FreeAll();
        Elem_RegisterRecordKinds();
    }
    static std::vector<uint8_t> WriteProject() {
        Strm_MemoryStream out;
        FWStr<255> name("worlds.prj");
        EXPECT_TRUE(Prj_WriteProjectNoNote(out, name)) << Prj_LastWriteError();
        return StreamBytes(out);
    }
    static bool ReadWorlds(const Bytes& list, int16_t version) {
        Prj_FileVersion = version;
        return Prj_ReadGroupBytes(list.data.data(), list.data.size(), "w.prj", [](Strm_Stream& body, uint32_t, int64_t size) {
            Prj_ReadWorldList(body, size);
        });
    }
};

TEST_F(WorldChunks, WordsAndFlagsReadBackAndWriteTheSameBytes) {
    NodeHeader* w = Elem_CreateNamed(kKindWorld, "Sky");
    Scene_AddElement(w);
    WorldElementRecord* r = World_AsRecord(w);
    ASSERT_NE(r, nullptr);
    r->optionFlags = 0x80000005u;
    r->fopt = -2;
    r->fmde = 7;
    Elem_SetActive(w, 0);
    Elem_SetNoKeying(w, 1);
    Elem_SetLabel(w, 9);

    const std::vector<uint8_t> first = WriteProject();
    Scene_FreeAll();
    ASSERT_TRUE(Prj_ReadProjectBytes(first.data(), first.size(), "worlds.prj", PrjReadKind::Open)) << Prj_LastReadError();
    NodeHeader* back = Scene_NthOfKind(kKindWorld, 1);
    const WorldElementRecord* b = World_AsRecord(back);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->optionFlags, 0x80000005u);
    EXPECT_EQ(b->fopt, -2);
    EXPECT_EQ(b->fmde, 7);
    EXPECT_FALSE(Elem_IsActive(back));
    EXPECT_TRUE(Elem_IsNoKeying(back));
    EXPECT_EQ(Elem_GetLabel(back), 9);
    FWStr<255> name;
    Elem_GetName(back, name);
    EXPECT_STREQ(name.GetText(), "Sky");
    EXPECT_EQ(FirstDifference(first, WriteProject()), "");
}

TEST_F(WorldChunks, HiddenFromVersion3011AndLongNamesCut) {
    Bytes name;
    name.U8(35);
    for (int i = 0; i < 39; ++i) name.U8('a' + i % 26);
    const Bytes list = Bytes().Form("wrll", Bytes().Form("wrld", Bytes().Chunk("bflg", Bytes().U32(4)).Chunk("name", name)));
    ASSERT_TRUE(ReadWorlds(list, 3010)) << Prj_LastReadError();
    ASSERT_TRUE(ReadWorlds(list, 3011)) << Prj_LastReadError();
    // Small elements always read as hidden; the flag word itself tells them apart.
    EXPECT_EQ(Elem_AsSmall(Scene_NthOfKind(kKindWorld, 1))->flags & 2u, 0u);
    EXPECT_EQ(Elem_AsSmall(Scene_NthOfKind(kKindWorld, 2))->flags & 2u, 2u);
    FWStr<255> text;
    Elem_GetName(Scene_NthOfKind(kKindWorld, 2), text);
    EXPECT_EQ(std::string(text.GetText()), std::string("abcdefghijklmnopqrstuvwxyzabcde"));
}

}  // namespace
