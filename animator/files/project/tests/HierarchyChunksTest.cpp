// The hierarchy and object links of full elements: 'olst' round trips with every interval list, the
// older 'hlst' preorder list, version gates of the link flags, refused parent loops, the merge root
// and positions counted within the file read, and the older flat interval chunks.
#include "animator/files/project/HierarchyChunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "animator/files/project/ElementPositions.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "util/ChunkFile.h"

using namespace prj_test;

namespace {

class HierarchyChunks : public ::testing::Test {
protected:
    void SetUp() override {
        FS_SetFromNativePath(resourcePath, PROJECT_FILES_RESOURCES);
        resources = std::make_unique<Rsrc_FileScope>(resourcePath);
        Rsrc_SetSource(nullptr);
        Scene_RegisterStandardKinds();
        Prj_FileVersion = kPrjCurrentVersion;
        Prj_BeginElementPositions();
    }
    void TearDown() override {
        for (NodeHeader* e = Scene_GetFirst(); e;) {
            NodeHeader* next = Scene_GetNext(e);
            Scene_RemoveElement(e);
            Elem_FreeRecord(&e);
            e = next;
        }
    }
    static NodeHeader* Add(int16_t kind) {
        NodeHeader* e = Elem_CreateRecord(kind);
        Scene_AddElement(e);
        return e;
    }
    static std::vector<uint8_t> WriteList() {
        Strm_MemoryStream out;
        Chunk_ResetFormStack();
        Prj_WriteObjectLinkList(out);
        return StreamBytes(out);
    }
    // Positions count from the start of each kind, as in a file opened into an empty scene.
    static bool ReadList(const std::vector<uint8_t>& bytes, NodeHeader* root = nullptr) {
        return Prj_ReadGroupBytes(bytes.data(), bytes.size(), "test.prj", [&](Strm_Stream& body, uint32_t type, int64_t size) {
            if (type == FourCC("olst")) Prj_ReadObjectLinkList(body, size, root);
            else Prj_ReadHierarchyList(body, size, root);
        });
    }
    // The elements' hierarchy fields back to those of new elements, as a reading finds them; link flag
    // bit 14 stays, as the element's own chunk sets it before 'olst' is read.
    static void ForgetLinks() {
        for (NodeHeader* e = Scene_FirstFull(); e; e = Scene_NextFull(e)) {
            Node_SetParent(e, nullptr);
            Node_SetLinkFlags(e, Node_GetLinkFlags(e) & (1u << 14));
            Node_SetLinkType(e, 1);
            IntervalRecord* lists[3] = {Elem_GetIntervalList1(e), Elem_GetIntervalList2(e), Elem_GetIntervalList3(e)};
            for (IntervalRecord*& l : lists) Ivl_FreeList(&l);
            Elem_SetIntervalList1(e, nullptr);
            Elem_SetIntervalList2(e, nullptr);
            Elem_SetIntervalList3(e, nullptr);
            TransformParams p;
            Link_InitParams(&p);
            Elem_SetTransformParams(e, &p);
        }
    }
    static Bytes Oelm(int32_t kind, int32_t position, int32_t parentKind, int32_t parentPosition, Bytes more = {}) {
        return Bytes().Form("oelm", Bytes()
                                        .Chunk("type", Bytes().U32(uint32_t(kind)).U32(uint32_t(position)))
                                        .Chunk("prnt", Bytes().U32(uint32_t(parentKind)).U32(uint32_t(parentPosition)))
                                        .Raw(more));
    }
    static Bytes Helm(int32_t kind, int32_t position, int32_t children) {
        return Bytes().Form("helm", Bytes()
                                        .Chunk("type", Bytes().U32(uint32_t(kind)).U32(uint32_t(position)))
                                        .Chunk("chld", Bytes().U32(uint32_t(children))));
    }

    FS_Path resourcePath;
    std::unique_ptr<Rsrc_FileScope> resources;
};

TEST_F(HierarchyChunks, LinksAndIntervalsReadBackAndWriteTheSameBytes) {
    NodeHeader* camera = Add(kKindCamera);
    NodeHeader* group1 = Add(kKindGroup);
    NodeHeader* group2 = Add(kKindGroup);
    NodeHeader* light = Add(kKindLight);
    Node_SetParent(group2, group1);
    Node_SetParent(light, group2);
    Hier_RebuildLinks();
    Node_SetLinkType(group2, 2);
    Node_SetLinkFlags(light, (1u << 0) | (1u << 7) | (1u << 14) | (1u << 31));
    TransformParams p;
    Link_InitParams(&p);
    p.loff[0] = 1.5;
    p.poff[2] = -2.0;
    p.pres[1] = 3.0;
    Elem_SetTransformParams(group2, &p);
    LinkConstraint c;
    Cons_Init(&c, 4);
    c.stif[1] = 0.25;
    Elem_SetBlock200(group2, &c);
    const double axis[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}};
    TransformRecord t;
    Elem_GetTransformRecord(camera, &t);
    Xform_SetAxisMatrix(&t, axis);
    Elem_SetTransformRecord(camera, &t);

    IntervalRecord* attach = nullptr;
    auto* a = reinterpret_cast<AttachInterval*>(Ivl_Add(&attach, kAttachList, group1, 1.0, 2.5));
    ASSERT_NE(a, nullptr);
    a->offset[1] = 4.0;
    a->reference[2] = 8.0;
    a->rotation[0][1] = 0.5;
    a->block.lrot[0] = 30.0;
    a->common.flags = 6;
    Elem_SetIntervalList1(camera, attach);
    IntervalRecord* lookAt = nullptr;
    auto* l = reinterpret_cast<LookAtInterval*>(Ivl_Add(&lookAt, kLookAtList, light, 0.0, 3.0));
    l->offset[0] = -1.0;
    Elem_SetIntervalList2(camera, lookAt);
    IntervalRecord* roll = nullptr;
    auto* r = reinterpret_cast<AutoRollInterval*>(Ivl_Add(&roll, kAutoRollList, camera, 2.0, 4.0));
    r->size = 50.0;
    r->angle = 45.0;
    Elem_SetIntervalList3(camera, roll);

    const std::vector<uint8_t> first = WriteList();
    ForgetLinks();
    ASSERT_TRUE(ReadList(first)) << Prj_LastReadError();
    Hier_RebuildLinks();

    EXPECT_EQ(Node_GetParent(group2), group1);
    EXPECT_EQ(Node_GetParent(light), group2);
    EXPECT_EQ(Node_GetParent(camera), nullptr);
    EXPECT_EQ(Node_GetLinkType(group2), 2);
    EXPECT_EQ(Node_GetLinkFlags(light), (1u << 0) | (1u << 7) | (1u << 14) | (1u << 31));
    TransformParams back;
    Elem_GetTransformParams(group2, &back);
    EXPECT_EQ(back.loff[0], 1.5);
    EXPECT_EQ(back.poff[2], -2.0);
    EXPECT_EQ(back.pres[1], 3.0);
    LinkConstraint cb;
    Elem_GetBlock200(group2, &cb);
    EXPECT_EQ(cb.type, 4);
    EXPECT_EQ(cb.stif[1], 0.25);
    double axisBack[4][4];
    Elem_GetAxisMatrix(camera, axisBack);
    EXPECT_EQ(std::memcmp(axisBack, axis, sizeof axis), 0);

    ASSERT_EQ(Ivl_Count(Elem_GetIntervalList1(camera)), 1);
    const auto* a2 = reinterpret_cast<const AttachInterval*>(Ivl_GetNth(Elem_GetIntervalList1(camera), 1));
    EXPECT_EQ(a2->common.element, group1);
    EXPECT_EQ(a2->common.flags, 6);
    EXPECT_EQ(a2->common.start, 1.0);
    EXPECT_EQ(a2->common.end, 2.5);
    EXPECT_EQ(a2->offset[1], 4.0);
    EXPECT_EQ(a2->reference[2], 8.0);
    EXPECT_EQ(a2->rotation[0][1], 0.5);
    EXPECT_EQ(a2->block.lrot[0], 30.0);
    const auto* l2 = reinterpret_cast<const LookAtInterval*>(Ivl_GetNth(Elem_GetIntervalList2(camera), 1));
    ASSERT_NE(l2, nullptr);
    EXPECT_EQ(l2->common.element, light);
    EXPECT_EQ(l2->offset[0], -1.0);
    const auto* r2 = reinterpret_cast<const AutoRollInterval*>(Ivl_GetNth(Elem_GetIntervalList3(camera), 1));
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(r2->common.element, camera);
    EXPECT_EQ(r2->size, 50.0);
    EXPECT_EQ(r2->gravity, 1.0);
    EXPECT_EQ(r2->angle, 45.0);

    const std::vector<uint8_t> second = WriteList();
    EXPECT_EQ(FirstDifference(first, second), "");

    TempFolder folder;
    WriteFile(folder / "olst.bin", second);
    const std::string walked = Decode("top", folder / "olst.bin");
    EXPECT_NE(walked.find("FORM olst FORM oelm,FORM oelm,FORM oelm,FORM oelm"), std::string::npos) << walked;
    const std::string links = Decode("elements", folder / "olst.bin");
    for (const char* line : {"link 5:2 parent=5:1", "link 4:1 parent=5:2", "link 1:1 atch 5:1", "link 1:1 loka 4:1",
                             "link 1:1 auro 1:1"})
        EXPECT_NE(links.find(line), std::string::npos) << line << " in\n" << links;
}

TEST_F(HierarchyChunks, ListsWithOnlyTheirHeadAreNotWritten) {
    NodeHeader* camera = Add(kKindCamera);
    Elem_SetIntervalList2(camera, Ivl_NewRecord(kLookAtList));   // a lone head
    Strm_MemoryStream out;
    Chunk_ResetFormStack();
    Prj_WriteObjectLinkChunk(out, camera);
    const std::vector<uint8_t> bytes = StreamBytes(out);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("loka"), std::string::npos);
    EXPECT_EQ(text.find("atch"), std::string::npos);
    EXPECT_EQ(text.find("auro"), std::string::npos);
}

TEST_F(HierarchyChunks, OelmWithoutMethOrMdngGivesTypeOneAndTheIdentity) {
    NodeHeader* group = Add(kKindGroup);
    Node_SetLinkType(group, 2);
    const double skew[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};
    Elem_SetTransformMatrix(group, skew);
    TransformRecord t;
    Elem_GetTransformRecord(group, &t);
    Xform_SetAxisMatrix(&t, skew);
    Elem_SetTransformRecord(group, &t);
    ASSERT_TRUE(ReadList(Bytes().Form("olst", Oelm(kKindGroup, 1, 0, 0)).data)) << Prj_LastReadError();
    EXPECT_EQ(Node_GetLinkType(group), 1);
    double axis[4][4];
    EXPECT_FALSE(Elem_GetAxisMatrix(group, axis)) << "the axis matrix is the identity";
}

TEST_F(HierarchyChunks, LinkFlagBit14ComesFromTheGroupOnlyUpToVersion3010) {
    for (int16_t version : {int16_t(3010), int16_t(3011)}) {
        NodeHeader* group = Add(kKindGroup);
        Node_SetLinkFlags(group, 0);
        Prj_FileVersion = version;
        const Bytes flag = Bytes().Chunk("flag", Bytes().U32((1u << 14) | (1u << 3) | 1u));
        ASSERT_TRUE(ReadList(Bytes().Form("olst", Oelm(kKindGroup, 1, 0, 0, flag)).data)) << Prj_LastReadError();
        const uint32_t expected = version <= 3010 ? (1u << 14) | 1u : 1u;
        EXPECT_EQ(Node_GetLinkFlags(group), expected) << "version " << version << "; bit 3 is never carried";
        TearDown();
    }
}

TEST_F(HierarchyChunks, PreorderHlstHangsQAndRUnderPAndSUnderR) {
    NodeHeader* p = Add(kKindGroup);
    NodeHeader* q = Add(kKindGroup);
    NodeHeader* r = Add(kKindCamera);
    NodeHeader* s = Add(kKindLight);
    Node_SetLinkFlags(q, 1u);
    const Bytes list = Bytes().Form("hlst", Bytes()
                                                .Raw(Helm(kKindGroup, 1, 2))
                                                .Raw(Helm(kKindGroup, 2, 0))
                                                .Raw(Helm(kKindCamera, 1, 1))
                                                .Raw(Helm(kKindLight, 1, 0)));
    ASSERT_TRUE(ReadList(list.data)) << Prj_LastReadError();
    EXPECT_EQ(Node_GetParent(p), nullptr);
    EXPECT_EQ(Node_GetParent(q), p);
    EXPECT_EQ(Node_GetParent(r), p);
    EXPECT_EQ(Node_GetParent(s), r);
    EXPECT_EQ(Node_GetLinkFlags(q), 1u << 31) << "bit 31 set and bit 0 cleared";
}

TEST_F(HierarchyChunks, HlstQuaternionBecomesTheLinkRotation) {
    NodeHeader* g = Add(kKindGroup);
    // A quarter turn about z: w = cos 45°, z = sin 45°.
    const double h = std::sqrt(0.5);
    const Bytes helm = Bytes().Form("helm", Bytes()
                                                .Chunk("prmt", Bytes().F64(h).F64(0).F64(0).F64(h))
                                                .Chunk("type", Bytes().U32(kKindGroup).U32(1)));
    ASSERT_TRUE(ReadList(Bytes().Form("hlst", helm).data)) << Prj_LastReadError();
    TransformParams p;
    Elem_GetTransformParams(g, &p);
    EXPECT_NEAR(p.prer[0][0], 0.0, 1e-12);
    EXPECT_NEAR(p.prer[0][1], 1.0, 1e-12);
    EXPECT_NEAR(p.prer[1][0], -1.0, 1e-12);
    EXPECT_NEAR(p.prer[2][2], 1.0, 1e-12);
}

TEST_F(HierarchyChunks, ParentLoopsAreRefusedAndLeaveARoot) {
    NodeHeader* a = Add(kKindGroup);
    NodeHeader* b = Add(kKindGroup);
    NodeHeader* c = Add(kKindGroup);
    AlertLog alerts;
    // a under b, b under c, c under a: the last would close the loop. An element naming itself too.
    const Bytes list = Bytes().Form("olst", Bytes()
                                                .Raw(Oelm(kKindGroup, 1, kKindGroup, 2))
                                                .Raw(Oelm(kKindGroup, 2, kKindGroup, 3))
                                                .Raw(Oelm(kKindGroup, 3, kKindGroup, 1)));
    ASSERT_TRUE(ReadList(list.data)) << Prj_LastReadError();
    EXPECT_EQ(Node_GetParent(a), b);
    EXPECT_EQ(Node_GetParent(b), c);
    EXPECT_EQ(Node_GetParent(c), nullptr);
    ASSERT_EQ(alerts.Count(), 1u);
    EXPECT_NE(alerts.Texts()[0].find("own ancestor"), std::string::npos) << alerts.Texts()[0];
    EXPECT_FALSE(Hier_RebuildLinks()) << "no cycle is left";

    ASSERT_TRUE(ReadList(Bytes().Form("olst", Oelm(kKindGroup, 3, kKindGroup, 3)).data));
    EXPECT_EQ(Node_GetParent(c), nullptr);
    // A preorder list naming one element twice would hang it under itself.
    ASSERT_TRUE(ReadList(Bytes().Form("hlst", Bytes().Raw(Helm(kKindGroup, 3, 1)).Raw(Helm(kKindGroup, 3, 0))).data));
    EXPECT_EQ(Node_GetParent(c), nullptr);
    EXPECT_EQ(alerts.Count(), 3u);
    EXPECT_FALSE(Hier_RebuildLinks());
}

TEST_F(HierarchyChunks, MissingElementsAlertWithTheirKind) {
    Add(kKindGroup);
    AlertLog alerts;
    ASSERT_TRUE(ReadList(Bytes().Form("olst", Oelm(kKindLight, 2, 0, 0)).data));
    ASSERT_TRUE(ReadList(Bytes().Form("hlst", Helm(kKindCamera, 7, 0)).data));
    ASSERT_EQ(alerts.Count(), 2u);
    EXPECT_NE(alerts.Texts()[0].find("kind 4"), std::string::npos) << alerts.Texts()[0];
    EXPECT_NE(alerts.Texts()[1].find("element 1 number 7"), std::string::npos) << alerts.Texts()[1];
}

TEST_F(HierarchyChunks, MergedRootsHangUnderTheMergeParentAndPositionsCountWithinTheFile) {
    NodeHeader* before = Add(kKindGroup);   // of the open project
    Prj_BeginElementPositions();
    NodeHeader* merged1 = Add(kKindGroup);
    NodeHeader* merged2 = Add(kKindGroup);
    Prj_BeginElementPositions();   // what the reader does first
    // Positions name the file's own elements: group 1 of the file is merged1 now.
    NodeHeader* saved = Scene_NthOfKind(kKindGroup, 1);
    ASSERT_EQ(saved, before);
    std::vector<uint8_t> bytes = Bytes().Form("olst", Bytes().Raw(Oelm(kKindGroup, 1, 0, 0)).Raw(Oelm(kKindGroup, 2, kKindGroup, 1))).data;
    // Read as if the file's two groups were added by this read: count from before they joined.
    Scene_RemoveElement(merged1);
    Scene_RemoveElement(merged2);
    Prj_BeginElementPositions();
    Scene_AddElement(merged1);
    Scene_AddElement(merged2);
    ASSERT_TRUE(Prj_ReadGroupBytes(bytes.data(), bytes.size(), "m.prj", [&](Strm_Stream& body, uint32_t, int64_t size) {
        Prj_ReadObjectLinkList(body, size, before);
    })) << Prj_LastReadError();
    EXPECT_EQ(Node_GetParent(merged1), before);
    EXPECT_EQ(Node_GetParent(merged2), merged1);
    EXPECT_EQ(Node_GetParent(before), nullptr);
}

TEST_F(HierarchyChunks, OlderFlatIntervalChunksAreRead) {
    NodeHeader* camera = Add(kKindCamera);
    NodeHeader* group = Add(kKindGroup);
    Prj_FileVersion = 200;
    auto ext96 = [](Bytes& b, double v) {
        // 12-byte extended: 16-bit sign and exponent, 16 bits of padding, 64-bit mantissa.
        Bytes e;
        e.Ext80(v);
        b.U8(e.data[0]).U8(e.data[1]).U16(0);
        for (size_t i = 2; i < 10; ++i) b.U8(e.data[i]);
    };
    Bytes atky;
    atky.U32(kKindGroup).U32(1).U32(3);
    atky.U16(0);
    for (int k = 0; k < 4 * 3; ++k) ext96(atky, 0.0);                        // dropped vectors
    for (int i = 0; i < 16; ++i) ext96(atky, (i % 5 == 0) ? 1.0 : 0.0);      // link matrix
    for (int k = 0; k < 5 * 3; ++k) ext96(atky, k == 0 ? 2.0 : 0.0);          // five vectors
    atky.F32(1.25f).F32(3.5f);
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) ext96(atky, v);          // offset, reference
    for (int i = 0; i < 16; ++i) ext96(atky, i == 1 ? 0.5 : (i % 5 == 0 ? 1.0 : 0.0));
    Bytes arky;
    arky.U32(kKindCamera).U32(1).U32(9).F32(0.5f).F32(0.75f).F64(2.0).F64(30.0);
    Bytes laky;
    laky.U32(kKindGroup).U32(1).U32(1).F32(0.0f).F32(2.0f);
    for (double v : {7.0, 8.0, 9.0}) ext96(laky, v);
    const Bytes more = Bytes()
                           .Form("atch", Bytes().Chunk("atky", atky))
                           .Form("loka", Bytes().Chunk("laky", laky))
                           .Form("auro", Bytes().Chunk("arky", arky))
                           .Form("auik", Bytes().Chunk("mode", Bytes().U32(1)));
    ASSERT_TRUE(ReadList(Bytes().Form("olst", Oelm(kKindCamera, 1, 0, 0, more)).data)) << Prj_LastReadError();

    const auto* a = reinterpret_cast<const AttachInterval*>(Ivl_GetNth(Elem_GetIntervalList1(camera), 1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->common.element, group);
    EXPECT_EQ(a->common.flags, 3);
    EXPECT_EQ(a->common.start, 1.25);
    EXPECT_EQ(a->common.end, 3.5);
    EXPECT_EQ(a->offset[2], 3.0);
    EXPECT_EQ(a->reference[0], 4.0);
    EXPECT_EQ(a->rotation[0][1], 0.5);
    EXPECT_EQ(a->rotation[3][3], 1.0);
    const auto* l = reinterpret_cast<const LookAtInterval*>(Ivl_GetNth(Elem_GetIntervalList2(camera), 1));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->common.element, group);
    EXPECT_EQ(l->offset[2], 9.0);
    const auto* r = reinterpret_cast<const AutoRollInterval*>(Ivl_GetNth(Elem_GetIntervalList3(camera), 1));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->common.element, camera);
    EXPECT_EQ(r->common.end, 0.75);
    EXPECT_EQ(r->size, 100.0) << "the older chunk has no size";
    EXPECT_EQ(r->gravity, 2.0);
    EXPECT_EQ(r->angle, 30.0);
}

TEST_F(HierarchyChunks, CutGroupsFailAndKeepNothingHalfRead) {
    NodeHeader* camera = Add(kKindCamera);
    Add(kKindGroup);
    IntervalRecord* attach = nullptr;
    Ivl_Add(&attach, kAttachList, Scene_NthOfKind(kKindGroup, 1), 0.0, 1.0);
    Elem_SetIntervalList1(camera, attach);
    const std::vector<uint8_t> bytes = WriteList();
    for (size_t cut = 12; cut < bytes.size(); cut += 7) {
        std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + long(cut));
        // The group's size still names the whole: the reader must stop at the data's end.
        EXPECT_FALSE(ReadList(shorter)) << "cut at " << cut;
    }
}

}  // namespace
