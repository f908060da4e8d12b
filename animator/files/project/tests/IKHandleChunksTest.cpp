// IK handles in a whole project: fields, display values, chain ends restored after reading with their
// attachments, the hierarchy of the same file, a merge under a parent, the version gate of link bit
// 14, and bone counts checked against their chunk.
#include "animator/files/project/IKHandleChunks.h"

#include <gtest/gtest.h>

#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/render/RenderSettings.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/IKHandleRecord.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"
#include "util/ChunkFile.h"

using namespace prj_test;

namespace {

class IKHandleChunks : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
        IKHandle_RegisterRecordKind();
        Time_InitDefaults();
        Render_ResetSettings(Render_GlobalSettings());
        IKHandle_SetDisplaySettings(1, 1, 1, 0);
    }
    void TearDown() override {
        Scene_FreeAll();
        Elem_RegisterRecordKinds();
    }
    static NodeHeader* Add(const char* name) {
        NodeHeader* h = Elem_CreateNamed(kKindIKHandle, name);
        Scene_AddElement(h);
        return h;
    }
    static std::vector<uint8_t> WriteProject() {
        Strm_MemoryStream out;
        FWStr<255> name("ik.prj");
        EXPECT_TRUE(Prj_WriteProjectNoNote(out, name)) << Prj_LastWriteError();
        return StreamBytes(out);
    }
    static bool Read(const std::vector<uint8_t>& bytes, PrjReadKind kind = PrjReadKind::Open, NodeHeader* parent = nullptr) {
        Strm_MemoryStream stream(const_cast<uint8_t*>(bytes.data()), bytes.size());
        return Prj_ReadProjectStream(stream, "ik.prj", kind, parent);
    }
    // Handle 1 solves the chain from handle 2 (start) up to handle 3 (end); 2 hangs under 3.
    static void BuildScene() {
        NodeHeader* h1 = Add("Arm");
        NodeHeader* h2 = Add("Hand");
        NodeHeader* h3 = Add("Shoulder");
        IKHandleRecord* r = IKHandle_AsRecord(h1);
        IKHandle_SetStartElement(h1, h2);
        IKHandle_SetEndElement(h1, h3);
        IKHandle_SetSolverType(h1, 2);
        r->bones = {{1.0, 2.0, 3.0}, {-4.0, 0.5, 0.0}};
        r->optionWord = 3;
        Elem_SetRotationOrder(h1, 2);
        Elem_SetLabel(h1, 4);
        Elem_SetHidden(h1, 1);
        Node_SetParent(h2, h3);
        Hier_RebuildLinks();
        IKHandle_SetDisplaySettings(2.0f, 0.5f, 1.0f, 7.0f);
    }
};

TEST_F(IKHandleChunks, HandlesAndTheirEndsReadBackAndWriteTheSameBytes) {
    BuildScene();
    const std::vector<uint8_t> first = WriteProject();
    Scene_FreeAll();
    IKHandle_SetDisplaySettings(1, 1, 1, 0);
    ASSERT_TRUE(Read(first)) << Prj_LastReadError();
    Hier_RebuildLinks();

    ASSERT_EQ(Scene_CountOfKind(kKindIKHandle), 3);
    NodeHeader* h1 = Scene_NthOfKind(kKindIKHandle, 1);
    NodeHeader* h2 = Scene_NthOfKind(kKindIKHandle, 2);
    NodeHeader* h3 = Scene_NthOfKind(kKindIKHandle, 3);
    const IKHandleRecord* r = IKHandle_AsRecord(h1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(IKHandle_GetStartElement(h1), h2);
    EXPECT_EQ(IKHandle_GetEndElement(h1), h3);
    EXPECT_EQ(Node_GetAttachment(h3, kAttachChainEnd), h1);
    EXPECT_EQ(Node_GetAttachment(h2, kAttachChainStart), h1);
    EXPECT_FALSE(r->enabled2) << "the second enable flag is cleared after reading";
    EXPECT_FALSE(r->firstBuild) << "the stored pole stays where it was";
    EXPECT_EQ(r->solverType, 2);
    ASSERT_EQ(r->bones.size(), 2u);
    EXPECT_EQ(r->bones[1][0], -4.0);
    EXPECT_EQ(r->optionWord, 3u);
    EXPECT_EQ(Elem_GetRotationOrder(h1), 2);
    EXPECT_EQ(Elem_GetLabel(h1), 4);
    EXPECT_TRUE(Elem_IsHidden(h1));
    EXPECT_EQ(Node_GetParent(h2), h3);
    EXPECT_EQ(IKHandle_GetStartElement(h2), nullptr) << "no stored end stays no end";
    float a, b, c, d;
    IKHandle_GetDisplaySettings(a, b, c, d);
    EXPECT_EQ(a, 2.0f);
    EXPECT_EQ(d, 7.0f);

    const std::vector<uint8_t> second = WriteProject();
    EXPECT_EQ(FirstDifference(first, second), "");
    TempFolder folder;
    WriteFile(folder / "ik.prj", second);
    const std::string walked = Decode("top", folder / "ik.prj");
    EXPECT_NE(walked.find("FORM ikhl prim,FORM ikhd,FORM ikhd,FORM ikhd"), std::string::npos) << walked;
    EXPECT_NE(walked.find("FORM olst FORM oelm,FORM oelm,FORM oelm"), std::string::npos) << walked;
    // The decoder names every element and its references from the file alone.
    EXPECT_EQ(Decode("elements", folder / "ik.prj"),
              "element 21:1 name=Arm root=21:3 leaf=21:2\n"
              "element 21:2 name=Hand root=none leaf=none\n"
              "element 21:3 name=Shoulder root=none leaf=none\n"
              "link 21:1 parent=none\n"
              "link 21:2 parent=21:3\n"
              "link 21:3 parent=none\n");
}

TEST_F(IKHandleChunks, MergedFileHangsUnderItsParentAndRefersToItsOwnElements) {
    BuildScene();
    const std::vector<uint8_t> bytes = WriteProject();
    NodeHeader* parent = Scene_NthOfKind(kKindIKHandle, 2);
    ASSERT_TRUE(Read(bytes, PrjReadKind::Merge, parent)) << Prj_LastReadError();
    ASSERT_EQ(Scene_CountOfKind(kKindIKHandle), 6);
    NodeHeader* m1 = Scene_NthOfKind(kKindIKHandle, 4);
    NodeHeader* m2 = Scene_NthOfKind(kKindIKHandle, 5);
    NodeHeader* m3 = Scene_NthOfKind(kKindIKHandle, 6);
    EXPECT_EQ(IKHandle_GetStartElement(m1), m2);
    EXPECT_EQ(IKHandle_GetEndElement(m1), m3);
    EXPECT_EQ(Node_GetParent(m1), parent);
    EXPECT_EQ(Node_GetParent(m3), parent);
    EXPECT_EQ(Node_GetParent(m2), m3);
    EXPECT_FALSE(Hier_RebuildLinks());
}

TEST_F(IKHandleChunks, LinkBit14IsTakenFromVersion3011AndOneEndGivesNoAttachment) {
    for (int16_t version : {int16_t(3010), int16_t(3011)}) {
        Scene_FreeAll();
        Add("other");
        const Bytes file = Bytes()
                               .Chunk("vrsn", Bytes().U16(uint32_t(version)))
                               .Form("ikhl", Bytes().Form("ikhd", Bytes()
                                                                      .Chunk("bflg", Bytes().U32(1u << 4))
                                                                      .Chunk("root", Bytes().U32(kKindIKHandle).U32(1))
                                                                      .Chunk("leaf", Bytes().U32(0).U32(0))));
        Strm_MemoryStream stream(const_cast<uint8_t*>(file.data.data()), file.data.size());
        ASSERT_TRUE(Prj_ReadProjectStream(stream, "old.prj", PrjReadKind::Merge, nullptr)) << Prj_LastReadError();
        NodeHeader* h = Scene_NthOfKind(kKindIKHandle, 2);
        EXPECT_EQ((Node_GetLinkFlags(h) >> 14) & 1u, version >= 3011 ? 1u : 0u) << version;
        EXPECT_EQ(IKHandle_GetEndElement(h), h) << "positions count within the merged file";
        EXPECT_EQ(IKHandle_GetStartElement(h), nullptr);
        EXPECT_EQ(Node_GetAttachment(h, kAttachChainEnd), nullptr);
    }
}

TEST_F(IKHandleChunks, BoneCountsBeyondTheirChunkFail) {
    for (uint32_t n : {2u, 0x0AAAAAABu, 0xFFFFFFFFu}) {
        Scene_FreeAll();
        const Bytes file = Bytes().Chunk("vrsn", Bytes().U16(3013)).Form("ikhl", Bytes().Form("ikhd",
            Bytes().Chunk("prfa", Bytes().U32(1000).U32(n).F64(1).F64(2).F64(3))));
        EXPECT_FALSE(Read(file.data)) << n;
        EXPECT_NE(Prj_LastReadError().find("'prfa'"), std::string::npos) << Prj_LastReadError();
    }
    Scene_FreeAll();
    const Bytes none = Bytes().Chunk("vrsn", Bytes().U16(3013)).Form("ikhl", Bytes().Form("ikhd",
        Bytes().Chunk("prfa", Bytes().U32(1000).U32(0))));
    ASSERT_TRUE(Read(none.data)) << Prj_LastReadError();
    EXPECT_TRUE(IKHandle_AsRecord(Scene_NthOfKind(kKindIKHandle, 1))->bones.empty());
}

}  // namespace
