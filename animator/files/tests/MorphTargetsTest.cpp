// Morph targets: blending, matching file groups, binding shapes, reading target files, copies, relinking.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "animator/files/GeometryDeform.h"
#include "animator/files/MeshRecords.h"
#include "animator/files/ModelFile.h"
#include "animator/files/MorphTargets.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/ElementServices.h"
#include "animator/scene/GroupRecord.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/UndoJournal.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "framework/util/FWException.h"

namespace {

std::vector<std::string> gMorphAlerts;
void RecordMorphAlert(const char* sentence) { gMorphAlerts.emplace_back(sentence); }

DLVectorArray* MorphPoints(std::initializer_list<std::array<double, 3>> points) {
    DLVectorArray* a = DL_NewVectorArray(int32_t(points.size()), kDLFloatTriples);
    int32_t i = 0;
    for (const auto& p : points) DL_VectorSet(a, i++, p.data());
    return a;
}

FS_Path MorphFilePath(const std::string& file) {
    FS_Path path;
    FS_SetFromNativePath(path, file.c_str());
    return path;
}

class Morphs : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
        Group_RegisterRecordKind();
        Morph_InstallServices();
        FW_SetAlertFunction(RecordMorphAlert);
        gMorphAlerts.clear();
        group = Elem_CreateNamed(kKindGroup, "Hull");
        Scene_AddElement(group);
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/morphs-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
    }
    void TearDown() override {
        FW_SetAlertFunction(nullptr);
        Scene_FreeAll();
        Mesh_DeleteAll();
        Morph_SetServices(nullptr);
        Undo_SetServices(nullptr);
        Morph_SetMatchMode(1);
        Elem_ClearKindFunctions();
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    // A morph with one target whose shape for the group holds the given points.
    MorphTarget* AddTarget(DLVectorArray* points, double weight) {
        Morph* morph = Morph_New(nullptr, group, false);
        NodeHeader* list = Elem_GetMorphs(group);
        Morph_Append(&list, morph);
        Elem_SetMorphs(group, list);
        MorphTarget* t = MorphTarget_New(morph, nullptr);
        morph->firstTarget = t;
        t->weight = weight;
        MorphShape* s = MorphTarget_AddEmptyShape(t);
        s->element = group;
        s->elementId = Node_GetId(group);
        s->coordinates.array = points;
        return t;
    }
    NodeHeader* group = nullptr;
    std::string folder;
};

TEST_F(Morphs, BlendPullsTowardsTheTargetByItsWeight) {
    struct Case {
        double weight, amount;
        double expected;
    } cases[] = {{1.0, 1.0, 1.0}, {0.5, 1.0, 0.5}, {-1.0, 1.0, -1.0}, {2.0, 1.0, 2.0}, {1.0, 0.0, 0.0}};
    MorphTarget* t = AddTarget(MorphPoints({{1, 1, 1}}), 0);
    for (const Case& c : cases) {
        t->weight = c.weight;
        MorphBlendList list = Morph_BuildBlendList(group, Elem_GetMorphs(group), 1, c.amount, 1);
        double p[3] = {0, 0, 0};
        Morph_BlendNext(list, p);
        for (double v : p) EXPECT_EQ(v, c.expected) << c.weight << ' ' << c.amount;
        double q[3] = {0, 0, 0};
        Morph_BlendPoint(group, Elem_GetMorphs(group), c.amount, 1, 1, q);
        EXPECT_EQ(q[0], c.expected);
    }
}

TEST_F(Morphs, TwoTargetsAddTheirPullsAndNormalsCanBeNegated) {
    AddTarget(MorphPoints({{2, 0, 0}, {0, 0, 0}}), 0.5);
    AddTarget(MorphPoints({{0, 4, 0}}), 0.25);   // shorter: its second point adds nothing
    MorphBlendList list = Morph_BuildBlendList(group, Elem_GetMorphs(group), 1, 1.0, 1);
    double p[3] = {0, 0, 0};
    Morph_BlendNext(list, p);
    EXPECT_EQ(p[0], 1.0);
    EXPECT_EQ(p[1], 1.0);
    double q[3] = {1, 1, 1};
    Morph_BlendNext(list, q);
    EXPECT_EQ(q[0], 0.5);
    EXPECT_EQ(q[1], 0.5);

    MorphShape* s = Morph_As(Elem_GetMorphs(group))->firstTarget->firstShape;
    s->normals.array = MorphPoints({{0, 0, 1}});
    double n[3];
    ASSERT_TRUE(MorphTarget_GetPoint(group, Morph_As(Elem_GetMorphs(group))->firstTarget, 3, 1, n));
    EXPECT_EQ(n[2], -1.0);
}

TEST_F(Morphs, MatchModesFindTheirGroup) {
    auto entry = [](uint32_t kind, const char* name, int32_t count) {
        FactObjectEntry e;
        e.kind = kind;
        e.name[0] = uint8_t(std::strlen(name));
        std::memcpy(e.name + 1, name, e.name[0]);
        e.pointCount = count;
        return e;
    };
    const std::vector<FactObjectEntry> table = {entry(kFactCamera, "Arm", 8), entry(kFactGroup, "Leg", 8),
                                                entry(kFactGroup, "Arm", 6), entry(kFactGroup, "Arm", 8)};
    const uint8_t arm[] = "\3Arm";
    struct Case {
        int32_t mode, index, count, match;
    } cases[] = {
        {0, 3, 8, 2},   // the first group
        {1, 3, 8, 4},   // the entry at the index has the name and count
        {1, 1, 8, 1},   // else the first with both, a camera included
        {1, 4, 8, 1},   // an index past the table goes to the search
        {2, 2, 8, 3},   // the first group from the index
        {2, 9, 8, 0},
        {3, 0, 1, 3},   // the first group of the name
        {4, 0, 6, 3},   // the first group of the count
        {4, 0, 5, 0},
        {5, 0, 8, 0},
    };
    for (const Case& c : cases) {
        Morph_SetMatchMode(c.mode);
        EXPECT_EQ(Morph_MatchGroup(table, arm, c.count, c.index), c.match) << c.mode << ' ' << c.index;
    }
}

TEST_F(Morphs, TargetFileBindsOnlyAGroupOfTheSameVertexCount) {
    // A model file with one group "Hull" of three points.
    const std::string file = folder + "/target.fac";
    {
        Strm_FileStream out(MorphFilePath(file), kStrm_Write);
        FactGroupGeometry geometry;
        geometry.points = MorphPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        GroupInfoRecord info;
        Prj_InitGroupInfo(info);
        info.vertexCount = 3;
        std::memcpy(info.name, "\4Hull", 5);
        Chunk_BeginForm(out, kFactModel);
        Fact_WriteGroup(out, info, geometry);
        Chunk_EndForm(out);
    }
    GroupElementRecord* g = Group_AsRecord(group);
    std::memcpy(g->model.modelGroupName, "\4Hull", 5);
    MeshRecord* mesh = Mesh_New();
    mesh->points = MorphPoints({{0, 0, 0}, {0, 0, 0}});   // two points: the file's three do not fit
    mesh->useCount = 1;
    Mesh_Register(mesh);
    Group_SetMesh(group, mesh);

    MorphTarget* t = MorphTarget_New(nullptr, nullptr);
    EXPECT_FALSE(MorphTarget_LoadShapes(MorphFilePath(file), group, t));
    EXPECT_EQ(t->firstShape, nullptr);

    DL_FreeVectorArray(&mesh->points);
    mesh->points = MorphPoints({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    ASSERT_TRUE(MorphTarget_LoadShapes(MorphFilePath(file), group, t));
    ASSERT_NE(t->firstShape, nullptr);
    EXPECT_EQ(DL_Count(MorphTarget_GetArray(group, t, 1)), 3);
    MorphTarget_Free(&t);
}

TEST_F(Morphs, MissingTargetFileIsReportedAndNotCreated) {
    const std::string gone = folder + "/gone.fac";
    MorphTarget* t = MorphTarget_New(nullptr, nullptr);
    EXPECT_FALSE(MorphTarget_LoadShapes(MorphFilePath(gone), group, t));
    EXPECT_EQ(gMorphAlerts.size(), 1u);
    EXPECT_FALSE(std::ifstream(gone).good());
    MorphTarget_Free(&t);
}

TEST_F(Morphs, CopiesOwnTheirArraysAndRelinkFindsTheElement) {
    AddTarget(MorphPoints({{1, 2, 3}}), 0.5);
    NodeHeader* copy = Elem_CreateNamed(kKindGroup, "Copy");
    Scene_AddElement(copy);
    Elem_Copy(group, copy);   // the morph list goes through the installed services
    Morph* m = Morph_As(Elem_GetMorphs(copy));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->owner, copy);
    MorphShape* s = m->firstTarget->firstShape;
    EXPECT_EQ(s->element, copy);
    EXPECT_NE(s->coordinates.array, Morph_As(Elem_GetMorphs(group))->firstTarget->firstShape->coordinates.array);
    EXPECT_EQ(m->firstTarget->weight, 0.5);

    s->element = nullptr;
    Undo_GetServices().resolveMorphLinks();
    EXPECT_EQ(s->element, copy);
}

TEST_F(Morphs, ArraysBlendInPlaceThroughTheGeometryLoop) {
    AddTarget(MorphPoints({{2, 2, 2}, {4, 4, 4}}), 0.5);
    DLVectorArray* cache = MorphPoints({{0, 0, 0}, {0, 0, 0}});
    ASSERT_TRUE(Morph_ApplyToVectors(group, Elem_GetMorphs(group), kMorphPoints, nullptr, cache));
    double v[3];
    DL_VectorGet(cache, 1, v);
    EXPECT_EQ(v[0], 2.0);
    DL_FreeVectorArray(&cache);
}

}  // namespace
