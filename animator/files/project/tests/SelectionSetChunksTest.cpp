// Selection sets in a whole project with the effectors and glow layers that name them: members and
// references restored after reading, written again the same, reference lists keeping a repeated set's
// first entry, member counts checked against their group, and a merge counting within its file.
#include "animator/files/project/SelectionSetChunks.h"

#include <gtest/gtest.h>

#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/render/RenderSettings.h"
#include "animator/scene/EffectorRecord.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/IKHandleRecord.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"
#include "util/ChunkFile.h"

using namespace prj_test;

namespace {

class SelectionSetChunks : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
        Effector_RegisterRecordKind();
        IKHandle_RegisterRecordKind();
        SelSet_ResetState();
        Render_FreeGlowLayers();
        Time_InitDefaults();
        Render_ResetSettings(Render_GlobalSettings());
    }
    void TearDown() override {
        Render_FreeGlowLayers();
        SelSet_ResetState();
        Scene_FreeAll();
        Elem_RegisterRecordKinds();
    }
    static std::vector<uint8_t> WriteProject() {
        Strm_MemoryStream out;
        FWStr<255> name("sets.prj");
        EXPECT_TRUE(Prj_WriteProjectNoNote(out, name)) << Prj_LastWriteError();
        return StreamBytes(out);
    }
    static bool Read(const std::vector<uint8_t>& bytes, PrjReadKind kind = PrjReadKind::Open) {
        Strm_MemoryStream stream(const_cast<uint8_t*>(bytes.data()), bytes.size());
        return Prj_ReadProjectStream(stream, "sets.prj", kind, nullptr);
    }
    static SelectionSet* NewSet(const char* name) {
        FWStr<255> text(name);
        SelectionSet* set = SelSet_New(nullptr);
        SelSet_SetName(set, text);
        SelSet_Insert(nullptr, set);
        return set;
    }
    // Two IK handles and an effector; set 1 holds handle 2 and the effector, and a member whose
    // element is gone; set 2 is empty. The effector lists set 2 (off) and set 1; a glow layer set 2.
    static void BuildScene() {
        NodeHeader* h1 = Elem_CreateNamed(kKindIKHandle, "One");
        NodeHeader* h2 = Elem_CreateNamed(kKindIKHandle, "Two");
        NodeHeader* fx = Elem_CreateNamed(kKindEffector, "Push");
        Scene_AddElement(h1);
        Scene_AddElement(h2);
        Scene_AddElement(fx);
        SelectionSet* a = NewSet("Front");
        SelectionSet* b = NewSet("Back");
        b->memberOrder = 2;
        b->flags = 4;
        SelSet_AppendMember(a, h2, kKindIKHandle, 1);
        SelSet_AppendMember(a, fx, kKindEffector, 1);
        SelSet_AppendMember(a, nullptr, kKindIKHandle, 1);
        EffectorElementRecord* r = Effector_AsRecord(fx);
        r->selectionSets.entries = {{0, b}, {kSetEntryEnabled, a}};
        GlowLayer* glow = Render_CreateGlowLayer(nullptr, 2.0, 1.0);
        glow->members.push_back({kGlowMemberOn, &b->header});
        Render_InsertGlowLayer(Render_GlowLayers(), glow, nullptr);
    }
};

TEST_F(SelectionSetChunks, SetsAndTheirReferencesAreRestoredAndWrittenTheSame) {
    BuildScene();
    const std::vector<uint8_t> first = WriteProject();
    Render_FreeGlowLayers();
    SelSet_ResetState();
    Scene_FreeAll();
    ASSERT_TRUE(Read(first)) << Prj_LastReadError();

    ASSERT_EQ(SelSet_Count(), 2);
    SelectionSet* a = SelSet_GetNth(1);
    SelectionSet* b = SelSet_GetNth(2);
    FWStr<255> name;
    SelSet_GetName(a, name);
    EXPECT_STREQ(name.GetText(), "Front");
    EXPECT_EQ(b->memberOrder, 2);
    EXPECT_EQ(b->flags, 4);
    ASSERT_EQ(a->members.size(), 3u);
    EXPECT_EQ(a->members[0].element, Scene_NthOfKind(kKindIKHandle, 2));
    EXPECT_EQ(a->members[0].flags, 1);
    EXPECT_EQ(a->members[1].element, Scene_NthOfKind(kKindEffector, 1));
    EXPECT_EQ(a->members[2].element, nullptr) << "a member naming no element is switched off";
    EXPECT_EQ(a->members[2].flags, 0);
    EXPECT_EQ(a->members[2].kind, 0);
    const EffectorElementRecord* r = Effector_AsRecord(Scene_NthOfKind(kKindEffector, 1));
    ASSERT_EQ(r->selectionSets.entries.size(), 2u);
    EXPECT_EQ(r->selectionSets.entries[0].set, b);
    EXPECT_EQ(r->selectionSets.entries[0].flags, 0) << "a stored flag word of 0 is not the default 1";
    EXPECT_EQ(r->selectionSets.entries[1].set, a);
    ASSERT_NE(Render_GlowLayers(), nullptr);
    ASSERT_EQ(Render_GlowLayers()->members.size(), 1u);
    EXPECT_EQ(Render_GlowLayers()->members[0].element, &b->header);

    // The member that was switched off is written as it now stands, so compare a second round.
    const std::vector<uint8_t> second = WriteProject();
    Render_FreeGlowLayers();
    SelSet_ResetState();
    Scene_FreeAll();
    ASSERT_TRUE(Read(second)) << Prj_LastReadError();
    EXPECT_EQ(FirstDifference(second, WriteProject()), "");
}

TEST_F(SelectionSetChunks, RepeatedSetKeepsItsFirstEntryAndFlags) {
    const Bytes body = Bytes()
                           .Chunk("iset", Bytes().U32(2)).Chunk("iflg", Bytes().U32(0))
                           .Chunk("iset", Bytes().U32(2)).Chunk("iflg", Bytes().U32(1))
                           .Chunk("iset", Bytes().U32(1)).Chunk("flag", Bytes().U32(5));
    const Bytes group = Bytes().Form("binc", body);
    std::vector<Prj_SetRef> refs;
    ASSERT_TRUE(Prj_ReadGroupBytes(group.data.data(), group.data.size(), "r.prj", [&](Strm_Stream& s, uint32_t, int64_t size) {
        refs = Prj_ReadSetRefList(s, size);
    }));
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].position, 2);
    EXPECT_EQ(refs[0].flags, 0);
    EXPECT_EQ(refs[1].position, 1);
    EXPECT_EQ(refs[1].flags, 5);
}

TEST_F(SelectionSetChunks, MemberCountsBeyondTheirGroupFail) {
    for (uint32_t count : {2u, 1000000u, 0x7fffffffu}) {
        const Bytes file = Bytes().Chunk("vrsn", Bytes().U16(3013)).Form("slsl", Bytes().Form("slst", Bytes()
            .Chunk("datt", Bytes().U32(count))
            .Chunk("data", Bytes().U32(1).U32(kKindIKHandle).U32(1))));
        EXPECT_FALSE(Read(file.data)) << count;
        EXPECT_NE(Prj_LastReadError().find("slst"), std::string::npos) << Prj_LastReadError();
        SelSet_ResetState();
    }
}

TEST_F(SelectionSetChunks, MergedSetsNameTheMergedElementsAndSets) {
    BuildScene();
    const std::vector<uint8_t> bytes = WriteProject();
    ASSERT_TRUE(Read(bytes, PrjReadKind::Merge)) << Prj_LastReadError();
    ASSERT_EQ(SelSet_Count(), 4);
    SelectionSet* mergedFront = SelSet_GetNth(3);
    EXPECT_EQ(mergedFront->members[0].element, Scene_NthOfKind(kKindIKHandle, 4));
    const EffectorElementRecord* r = Effector_AsRecord(Scene_NthOfKind(kKindEffector, 2));
    ASSERT_EQ(r->selectionSets.entries.size(), 2u);
    EXPECT_EQ(r->selectionSets.entries[0].set, SelSet_GetNth(4));
    EXPECT_EQ(r->selectionSets.entries[1].set, mergedFront);
}

}  // namespace
