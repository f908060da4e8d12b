// Deleting every element of a scene built in code with undo recorded, then one Undo, gives back a
// scene whose deep dump equals the one before; and deletion clears the references the scene holds.
#include "animator/files/MeshUndo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "animator/files/ModelElements.h"
#include "animator/scene/DependencyOrder.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementDeletion.h"
#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementSearch.h"
#include "animator/scene/GroupRecord.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/UndoElementRecords.h"
#include "animator/scene/UndoSnapshots.h"

namespace {

std::string Name(const NodeHeader* e) {
    uint8_t n[256] = {};
    Elem_GetNameCounted(e, n);
    return std::string(reinterpret_cast<const char*>(n + 1), n[0]);
}

int32_t IdOf(const NodeHeader* e) { return e ? Node_GetId(e) : 0; }

// A short fingerprint of a block's bytes (FNV-1a), so the dump stays readable.
template <class T>
std::string Bytes(const T& value) {
    uint64_t h = 14695981039346656037ull;
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    for (size_t i = 0; i < sizeof value; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return std::to_string(h % 1000000007);
}

void DumpIntervals(std::ostringstream& out, const IntervalRecord* list) {
    out << " ivl" << Ivl_Count(list) << '[';
    for (int32_t i = 1; i <= Ivl_Count(list); ++i) {
        const IntervalRecord* r = Ivl_GetNth(list, i);
        out << IdOf(r->element) << '@' << r->start << '-' << r->end << ' ';
    }
    out << ']';
}

// Everything a deletion and its undo must keep: order, ids, kind places, tree, links, lists, blocks.
std::string DeepDump() {
    std::ostringstream out;
    for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e)) {
        out << Scene_GetIndex(e) << ": kind " << Node_GetKind(e) << " #" << Scene_IndexInKind(e) << " id "
            << Node_GetId(e) << " '" << Name(e) << "' flags " << Elem_GetFlagWord(e) << " label " << Elem_GetLabel(e);
        if (const ElementRecord* f = Elem_AsFull(e)) {
            ModelLinkRecord* link = nullptr;
            Elem_GetModelLink(e, &link, nullptr, nullptr, nullptr);
            out << " parent " << IdOf(Node_GetParent(e)) << " model " << IdOf(link ? link->model : nullptr)
                << " rot " << f->rotationOrder << " disp " << f->displayFlags << " words " << f->modelWords[1] << ','
                << f->modelWords[2] << " tp " << Bytes(f->transformParams) << " lc " << Bytes(f->constraints)
                << " tr " << Bytes(f->transform) << " key8 " << IdOf(Node_GetAttachment(e, kAttachLinked));
            DumpIntervals(out, f->attachList);
            DumpIntervals(out, f->lookAtList);
            DumpIntervals(out, f->autoRollList);
        }
        if (const GroupElementRecord* g = Group_AsRecord(e)) {
            out << " mesh " << IdOf(Node_GetAttachment(e, kAttachMesh)) << " material " << IdOf(g->material)
                << " mode " << g->linkMode << " g " << Bytes(g->model.extent) << Bytes(g->model.samples) << Bytes(g->surface)
                << " blocks[";
            for (const ByteBlockRecord* b = g->byteBlocks; b; b = StrRec_Next(b))
                out << std::string(reinterpret_cast<const char*>(b->name + 1), b->name[0]) << '/' << b->colour << '/'
                    << std::string(reinterpret_cast<const char*>(b->data), size_t(b->size)) << ' ';
            out << ']';
        }
        if (const ModelElementRecord* m = Model_AsRecord(e)) {
            out << " path";
            for (uint32_t i = 0; i < m->filePath.GetNumNames(); ++i) out << '/' << m->filePath.GetName(i).GetText();
            out << " src " << m->sourceCode << " pts " << m->pointTotal;
        }
        out << " channels[";
        for (ChannelRecord* c = Scene_ElementChannels(e); c; c = Chan_GetNext(c)) out << Chan_GetId(c) << ' ';
        out << "]\n";
    }
    for (MeshRecord* m = Mesh_First(); m; m = Mesh_Next(m))
        out << "mesh " << Node_GetId(&m->header) << " uses " << m->useCount << " points " << DL_Count(m->points)
            << " polys " << DL_PolygonCount(m->polygons) << " model " << IdOf(m->model) << '\n';
    return out.str();
}

void SetName(NodeHeader* e, const char* name) {
    uint8_t n[32] = {};
    n[0] = uint8_t(std::strlen(name));
    std::memcpy(n + 1, name, n[0]);
    Elem_SetNameCounted(e, n);
}

NodeHeader* Add(int16_t kind, const char* name, int32_t label) {
    NodeHeader* e = Elem_Create(kind);
    SetName(e, name);
    Elem_SetLabel(e, label);
    Scene_AddElement(e);
    if (kind == kKindSound) return e;   // sounds keep no channels
    ChannelRecord* channel = Chan_Create(kChannelScalar, 1010 + label * 10, 0, 1, 1, 1, e, nullptr, 0, 0, 5, nullptr, 0, 9, nullptr);
    Scene_SetElementChannels(e, channel);
    return e;
}

MeshRecord* MakeMesh(NodeHeader* model) {
    MeshRecord* mesh = Mesh_New();
    Mesh_SetModel(mesh, model, 7);
    mesh->points = DL_NewVectorArray(0, kDLFloatTriples);
    mesh->normals = DL_NewVectorArray(0, kDLDoubleTriples);
    mesh->polygons = DL_NewPolygonArray();
    const double points[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5}};
    for (const auto& p : points) DL_VectorAppend(&mesh->points, p[0], p[1], p[2]);
    DL_VectorAppend(&mesh->normals, 0, 0, 1);
    const int32_t quad[] = {0, 1, 2, 3};
    DL_PolygonAppend(mesh->polygons, quad, 4, DLPolygonColour{});
    mesh->useCount = 0;
    Mesh_Register(mesh);
    return mesh;
}

ByteBlockRecord* Block(NodeHeader* owner, const char* name, const char* data, uint32_t colour) {
    uint8_t counted[256] = {};
    counted[0] = uint8_t(std::strlen(name));
    std::memcpy(counted + 1, name, counted[0]);
    ByteBlockRecord* b = ByteBlock_NewFilled(owner, counted, &colour, int32_t(std::strlen(data)));
    std::memcpy(b->data, data, std::strlen(data));
    return b;
}

class SceneUndo : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
        Group_RegisterRecordKind();
        Model_RegisterKind();
        Elem_InstallSceneAccess();
        Undo_RegisterStandardSnapshotBodies();
        Mesh_InstallUndo();
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/scene-undo-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        Undo_OpenLog(folder.c_str());

        model = Add(kKindModel, "model", 1);
        FS_Path path;
        path.AppendCName("");
        path.AppendCName("models");
        path.AppendCName("ship.viru");
        Model_SetFilePath(model, &path);
        Model_SetSourceCode(model, 1);
        material = Add(kKindMaterial, "steel", 2);
        sound = Add(kKindSound, "hum", 3);
        world = Add(kKindWorld, "world", 4);
        camera1 = Add(kKindCamera, "cam1", 5);
        camera2 = Add(kKindCamera, "cam2", 6);
        light = Add(kKindLight, "key", 7);
        groupA = Add(kKindGroup, "hull", 8);
        groupB = Add(kKindGroup, "deck", 9);
        effector = Add(kKindEffector, "bend", 1);
        smoke = Add(kKindSmoke, "fog", 2);
        handle = Add(kKindIKHandle, "arm", 3);

        // A hierarchy, model links, a shared mesh, byte blocks, a material link and interval lists.
        Node_SetParent(groupB, groupA);
        Node_SetParent(camera2, light);
        Node_SetParent(handle, groupB);
        Hier_RebuildLinks();
        ModelLinkRecord* link = Model_GetLink(model);
        for (NodeHeader* g : {groupA, groupB}) Elem_SetModelLink(g, &link, nullptr, nullptr, nullptr);
        int32_t w3 = 4, w4 = 12;
        Elem_SetModelLink(groupA, nullptr, nullptr, &w3, &w4);
        MeshRecord* mesh = MakeMesh(model);
        Group_SetMesh(groupA, mesh);
        Group_SetMesh(groupB, mesh);
        mesh->useCount = 2;
        GroupElementRecord* a = Group_AsRecord(groupA);
        a->byteBlocks = Block(groupA, "notes", "first block", 0x11223344);
        StrRec_Append(&a->byteBlocks, Block(groupA, "tags", "second", 0xAABBCCDD));
        a->surface[kGroupSflg] = 0x55;
        a->model.extent.dimension = 3;
        a->model.extent.corners[6][2] = 2.5f;
        Group_SetLinkedGroup(groupA, material);
        Elem_AsFull(light)->transformParams.loff[1] = 3.25;
        Elem_AsFull(smoke)->constraints.rmax[2] = 45;
        Elem_AsFull(effector)->transform.transform[3][0] = 7;
        Elem_AsFull(camera1)->rotationOrder = 14;
        Ivl_Add(&Elem_AsFull(effector)->attachList, kAttachList, groupB, 0, 2);
        Ivl_Add(&Elem_AsFull(effector)->attachList, kAttachList, light, 3, 4);
        Ivl_Add(&Elem_AsFull(camera1)->lookAtList, kLookAtList, groupA, 1, 5);
        Ivl_Add(&Elem_AsFull(smoke)->autoRollList, kAutoRollList, smoke, 0, 1);
    }
    void TearDown() override {
        Undo_CloseLog();
        Scene_FreeAll();
        Mesh_DeleteAll();
        Elem_ClearKindFunctions();
        Undo_RegisterStandardSnapshotBodies();
        Undo_SetModelLinkLookup(nullptr);
        Undo_SetSubRecordServices(kKindMesh, nullptr);
        Scene_SetElementAccess(nullptr);
        Scene_Reset();
        Notify_DestroyHub();
        rmdir(folder.c_str());
    }
    NodeHeader *model{}, *material{}, *sound{}, *world{}, *camera1{}, *camera2{}, *light{}, *groupA{}, *groupB{},
        *effector{}, *smoke{}, *handle{};
    std::string folder;
};

}  // namespace

TEST_F(SceneUndo, DeletingEachElementAndUndoingGivesTheSameDeepDump) {
    Hier_UpdateAll();   // the replay brings every placement up to date; start from there
    const std::string before = DeepDump();
    const int32_t count = Scene_Count();
    for (int32_t n = 1; n <= count; ++n) {
        NodeHeader* e = Scene_GetNth(n);
        SCOPED_TRACE("element " + std::to_string(n) + " '" + Name(e) + "'");
        const int16_t kind = Node_GetKind(e);
        Undo_BeginStep();
        Elem_Delete(e, true);
        Undo_EndStep();
        const bool removed = Scene_Count() < count;
        EXPECT_EQ(removed, kind != kKindWorld) << DeepDump();
        Undo_UndoLastStep();
        EXPECT_EQ(Undo_SectionDepth(), 0);
        EXPECT_EQ(DeepDump(), before);
    }
}

TEST_F(SceneUndo, DeletionClearsTheReferencesTheSceneHolds) {
    // The material link and its key-8 attachment go with the material, and come back with it.
    Undo_BeginStep();
    Elem_Delete(material, true);
    Undo_EndStep();
    EXPECT_EQ(Group_GetLinkedGroup(groupA), nullptr);
    EXPECT_EQ(Node_GetAttachment(groupA, kAttachLinked), nullptr);
    Undo_UndoLastStep();
    NodeHeader* back = Scene_FirstOfKind(kKindMaterial);
    EXPECT_EQ(Group_GetLinkedGroup(groupA), back);
    EXPECT_EQ(Node_GetAttachment(groupA, kAttachLinked), back);

    // Interval entries naming the deleted element go; a list left empty is freed.
    Undo_BeginStep();
    Elem_Delete(groupA, true);
    Undo_EndStep();
    EXPECT_EQ(Elem_AsFull(camera1)->lookAtList, nullptr);
    EXPECT_EQ(Node_GetParent(groupB), nullptr);   // the child was made a root, not left dangling
    Undo_UndoLastStep();
    groupA = Scene_NthOfKind(kKindGroup, 1);
    EXPECT_EQ(Ivl_GetElement(Ivl_GetNth(Elem_AsFull(camera1)->lookAtList, 1)), groupA);
    EXPECT_EQ(Node_GetParent(groupB), groupA);

    // The only camera is kept and 41 is posted; its parent's deletion makes it a root first.
    Undo_BeginStep();
    Elem_Delete(camera1, true);
    Undo_EndStep();
    ASSERT_EQ(Scene_CountOfKind(kKindCamera), 1);
    Notify_DestroyHub();
    Elem_Delete(camera2, false);
    EXPECT_EQ(Scene_CountOfKind(kKindCamera), 1);
    int32_t code = 0;
    intptr_t argument = 0;
    uint32_t mask = 0;
    Notify_PeekHead(&code, &argument, &mask);
    EXPECT_EQ(code, 41);
    Elem_Delete(light, false);
    EXPECT_EQ(Scene_CountOfKind(kKindCamera), 1);
    EXPECT_EQ(Node_GetParent(camera2), nullptr);
}

TEST_F(SceneUndo, DeletingAChainEndDropsTheHandlesEndsWhateverItsKind) {
    static NodeHeader* gEnd = nullptr;
    static NodeHeader* gStart = nullptr;
    ElementDeletionServices services{};
    services.ikEndElement = [](const NodeHeader*) { return gEnd; };
    services.ikSetEndElement = [](NodeHeader*, NodeHeader* e) { gEnd = e; };
    services.ikSetStartElement = [](NodeHeader*, NodeHeader* e) { gStart = e; };
    Elem_SetDeletionServices(&services);
    ElementKindFunctions ik = Elem_GetKindFunctions(kKindIKHandle);
    ik.ikStartElement = [](const NodeHeader*) { return gStart; };
    Elem_RegisterKindFunctions(kKindIKHandle, ik);
    // The chain runs from the light (its top) down to the smoke (its tip).
    gEnd = light;
    gStart = smoke;
    Node_SetAttachment(light, handle, kAttachChainEnd);
    Node_SetAttachment(smoke, handle, kAttachChainStart);
    Elem_Delete(light, false);
    EXPECT_EQ(gEnd, nullptr);
    EXPECT_EQ(gStart, smoke);
    Elem_Delete(smoke, false);
    EXPECT_EQ(gStart, nullptr);
    Elem_SetDeletionServices(nullptr);
}

TEST_F(SceneUndo, GroupDeletionGivesItsMeshBackAndRecountsTheUses) {
    MeshRecord* mesh = Group_GetMesh(groupB);
    Undo_BeginStep();
    Elem_Delete(groupB, true);
    Undo_EndStep();
    Undo_UndoLastStep();
    EXPECT_EQ(Group_GetMesh(Scene_NthOfKind(kKindGroup, 2)), mesh);
    EXPECT_EQ(mesh->useCount, 2u);
    Mesh_FreeUnused();
    EXPECT_EQ(Mesh_First(), mesh);   // used by two groups: kept
    MeshRecord* unused = MakeMesh(nullptr);
    EXPECT_EQ(Mesh_Count(), 2);
    Mesh_FreeUnused();
    EXPECT_EQ(Mesh_Count(), 1);
    EXPECT_NE(Mesh_First(), unused);
}

TEST_F(SceneUndo, ThreeByteBlocksComeBackFirstThirdSecond) {
    GroupElementRecord* a = Group_AsRecord(groupA);
    StrRec_Append(&a->byteBlocks, Block(groupA, "third", "3", 3));
    Undo_BeginStep();
    Elem_Delete(groupA, true);
    Undo_EndStep();
    Undo_UndoLastStep();
    std::string order;
    for (ByteBlockRecord* b = Group_GetByteBlocks(Scene_NthOfKind(kKindGroup, 1)); b; b = StrRec_Next(b))
        order += std::string(reinterpret_cast<const char*>(b->name + 1), b->name[0]) + ' ';
    EXPECT_EQ(order, "notes third tags ");
}

TEST_F(SceneUndo, MeshBodyWrittenReadAndWrittenAgainGivesTheSameBytes) {
    MeshRecord* mesh = Group_GetMesh(groupA);
    Mesh_SetSlot(mesh, kMeshSlotPolygons, 0x454C454D, 120, 64);
    mesh->colours = DL_NewColourArray(0, 0, 3);
    DL_ColourAppendFloats(&mesh->colours, 0.25f, 0.5f, 0.75f, 1.0f);
    mesh->edges = DL_PolygonEdges(mesh->polygons, DL_Count(mesh->points));
    UndoStream& s = *Undo_Stream();
    s.SetPosition(1000);
    Xfer_Mesh(s, &mesh->header, kXferWrite);
    const int64_t end = s.GetPosition();
    MeshRecord* copy = Mesh_New();
    s.SetPosition(1000);
    Xfer_Mesh(s, &copy->header, kXferRead);
    EXPECT_EQ(s.GetPosition(), end);
    std::vector<uint8_t> first(size_t(end - 1000)), second(first.size());
    s.SetPosition(1000);
    s.Read(first.data(), first.size());
    s.SetPosition(end);
    Xfer_Mesh(s, &copy->header, kXferWrite);
    s.SetPosition(end);
    s.Read(second.data(), second.size());
    EXPECT_EQ(first, second);
    EXPECT_EQ(DL_PolygonVertexCount(copy->polygons, 0), 4);
    Mesh_Delete(copy);
}

TEST_F(SceneUndo, PentagonFlipsToItsReverseAndBack) {
    MeshRecord* mesh = Mesh_New();
    mesh->points = DL_NewVectorArray(0, kDLFloatTriples);
    mesh->normals = DL_NewVectorArray(0, kDLFloatTriples);
    mesh->polygons = DL_NewPolygonArray();
    for (int i = 0; i < 5; ++i) DL_VectorAppend(&mesh->points, i, i * i, 0);
    DL_VectorAppend(&mesh->normals, 0, 0, 1);
    const int32_t pentagon[] = {0, 1, 2, 3, 4};
    DL_PolygonAppend(mesh->polygons, pentagon, 5, DLPolygonColour{});
    auto order = [&] {
        const int32_t* v = DL_PolygonVertices(mesh->polygons, 0);
        return std::string{char('a' + v[0]), char('a' + v[1]), char('a' + v[2]), char('a' + v[3]), char('a' + v[4])};
    };
    Mesh_ApplyFlip(mesh);   // setting equals what the arrays hold: nothing
    EXPECT_EQ(order(), "abcde");
    Mesh_SetFlip(mesh, 1);
    Mesh_ApplyFlip(mesh);
    EXPECT_EQ(order(), "edcba");
    double n[3] = {};
    DL_VectorGet(mesh->normals, 0, n);
    EXPECT_EQ(n[2], -1);
    Mesh_ApplyFlip(mesh);
    EXPECT_EQ(order(), "edcba");
    Mesh_SetFlip(mesh, 0);
    Mesh_ApplyFlip(mesh);
    EXPECT_EQ(order(), "abcde");
    Mesh_Delete(mesh);
}
