// Model elements and their files: loading a model file into the scene with its tree and on-demand
// geometry, the parent question and the clean-up of failed loads, the geometry check, and the completion
// of model files without normals (checked against numpy and byte comparisons of the backup).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <tuple>

#include "animator/files/ElementBlocks.h"
#include "animator/files/MaterialElements.h"
#include "animator/files/GroupReload.h"
#include "animator/files/MeshRecords.h"
#include "animator/files/ModelElementLoading.h"
#include "animator/files/ModelElements.h"
#include "animator/files/ModelFile.h"
#include "animator/files/ModelLoading.h"
#include "animator/files/ModelWriter.h"
#include "animator/files/NormalsCompletion.h"
#include "animator/files/project/DisplayPolygonChunks.h"
#include "animator/files/project/MaterialChunks.h"
#include "animator/files/project/ModelChunks.h"
#include "animator/files/project/StringRecordChunks.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/ElementServices.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/SceneList.h"
#include "animator/textures/TexMapLists.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Rsrc_Resources.h"
#include "framework/tarvik/Strm_FileStream.h"
#include "framework/tarvik/Strm_MemoryStream.h"
#include "util/UserFeedback.h"

using namespace prj_test;

namespace {

// What a test group holds.
enum class Shape {
    Quad,          // four points, one quadrilateral
    QuadAndFive,   // six points, a quadrilateral and a pentagon (stored as a record of kind 1)
    PointsOnly,    // points and no polygon chunk
    Nothing,       // no geometry: an effector
};

struct TestObject {
    const char* name;
    int32_t parent;              // index in the list, -1 for a root
    Shape shape = Shape::Quad;
    bool normals = true;
    bool colours = false;
};

FS_Path PathOf(const std::filesystem::path& p) {
    FS_Path path;
    FS_SetFromNativePath(path, p.c_str());
    return path;
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void FillGeometry(const TestObject& o, FactGroupGeometry& g) {
    if (o.shape == Shape::Nothing) return;
    const double quad[][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 1}, {2, 1, 2}};
    const int32_t points = o.shape == Shape::QuadAndFive ? 6 : 4;
    g.points = DL_NewVectorArray(0, kDLFloatTriples);
    for (int32_t i = 0; i < points; ++i) DL_VectorAppend(&g.points, quad[i][0], quad[i][1], quad[i][2]);
    if (o.normals) {
        g.normals = DL_NewVectorArray(0, kDLFloatTriples);
        for (int32_t i = 0; i < points; ++i) DL_VectorAppend(&g.normals, 0, 0, 1);
    }
    if (o.colours) {
        g.colours = DL_NewColourArray(0, 0, kDLColourTypeRGBA);
        for (int32_t i = 0; i < points; ++i) DL_ColourAppendFloats(&g.colours, 1, 0, 0, 1);
    }
    if (o.shape == Shape::PointsOnly) return;
    g.polygons = DL_NewPolygonArray();
    const int32_t q[] = {0, 1, 2, 3};
    DL_PolygonAppend(g.polygons, q, 4, {255, 255, 255, 255});
    if (o.shape == Shape::QuadAndFive) {
        const int32_t five[] = {1, 4, 5, 2, 0};
        DL_PolygonAppend(g.polygons, five, 5, {255, 255, 255, 255});
    }
}

// A model file as the suite writes it: every object a FORM 'GRUP' (effectors included), in tree order.
void WriteModel(const std::filesystem::path& file, const std::vector<TestObject>& objects) {
    std::vector<FactWriteItem> items;
    for (const TestObject& o : objects) {
        FactWriteItem item{};
        item.info.kind = o.shape == Shape::Nothing ? kFactKindEffector : kFactKindGroup;
        item.parent = o.parent;
        item.write = [o](Strm_Stream& stream, uint32_t children, uint32_t descendants, uint32_t) {
            GroupInfoRecord info;
            Prj_InitGroupInfo(info);
            info.name[0] = uint8_t(std::strlen(o.name));
            std::memcpy(info.name + 1, o.name, info.name[0]);
            const float bounds[6] = {0, 0, 0, 1, 1, 0};
            std::copy(bounds, bounds + 6, info.bounds);
            info.childCount = children;
            info.descendantCount = descendants;
            FactGroupGeometry geometry;
            FillGeometry(o, geometry);
            Fact_WriteGroup(stream, info, geometry);
        };
        items.push_back(item);
    }
    ASSERT_TRUE(Fact_WriteObjects(PathOf(file), items, FactWriteMode::WithSubtrees, 0));
}

std::string NameOf(const NodeHeader* e) {
    FWStr<255> name;
    Elem_GetName(e, name);
    return name.GetText();
}

NodeHeader* Named(const char* name) {
    for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e))
        if (NameOf(e) == name) return e;
    return nullptr;
}

// Answers questions with a fixed answer and counts them.
struct Answers : UserFeedback {
    bool answer = false;
    int asked = 0;
    bool AskYesNo(const FWString&) override {
        ++asked;
        return answer;
    }
};

class ModelLoading : public ::testing::Test {
protected:
    void SetUp() override {
        FS_SetFromNativePath(resourcePath, PROJECT_FILES_RESOURCES);
        resources = std::make_unique<Rsrc_FileScope>(resourcePath);
        ASSERT_NE(resources->reference, 0) << PROJECT_FILES_RESOURCES;
        Rsrc_SetSource(nullptr);
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
        Model_RegisterKind();
        Material_RegisterRecordKind();
        FS_RegisterFolder(kBackupFolderNumber, PathOf(folder.path / "backups"));
        std::filesystem::create_directories(folder.path / "backups");
    }
    void TearDown() override {
        Scene_FreeAll();
        Mesh_DeleteAll();
        Dlg_SetAskParent(nullptr);
        Valid_SetCheckModelFiles(nullptr);
        User_SetFeedback(nullptr);
        Mesh_SetPolygonDisplayPreference(false);
        FS_RegisterFolder(kBackupFolderNumber, FS_Path());
    }

    // A model element for the file, read into the scene without loading geometry.
    NodeHeader* ReadOnly(const std::filesystem::path& file) {
        NodeHeader* model = Elem_Create(kKindModel);
        Scene_AddElement(model);
        FS_Path path = PathOf(file);
        Model_SetFilePath(model, &path);
        EXPECT_TRUE(Model_ReadFile(model));
        return model;
    }

    TempFolder folder;
    FS_Path resourcePath;
    std::unique_ptr<Rsrc_FileScope> resources;
    AlertLog alerts;
};

TEST_F(ModelLoading, LoadsTheTreeAndTheRequestedArrays) {
    WriteModel(folder / "tree.fac", {{"c", -1}, {"a", 0}, {"b", 0}});
    FS_Path projectFolder = PathOf(folder.path);
    NodeHeader* model = Prj_LoadModel(ModelLoadMode::Interactive, PathOf(folder / "tree.fac"), &projectFolder);
    ASSERT_NE(model, nullptr) << (alerts.Count() ? AlertLog::Texts()[0] : "");
    EXPECT_EQ(NameOf(model), "tree.fac");
    NodeHeader *c = Named("c"), *a = Named("a"), *b = Named("b");
    ASSERT_TRUE(c && a && b);
    EXPECT_EQ(Node_GetParent(a), c);
    EXPECT_EQ(Node_GetParent(b), c);
    EXPECT_EQ(Node_GetParent(c), nullptr);
    int32_t numbers[3];
    const NodeHeader* order[] = {c, a, b};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Model_IsUsedBy(model, order[i]));
        Elem_GetModelLink(order[i], nullptr, nullptr, &numbers[i], nullptr);
        EXPECT_EQ(numbers[i], i);
    }
    for (const NodeHeader* g : order) {
        const MeshRecord* mesh = Group_GetMesh(g);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(DL_Count(mesh->points), 4);
        EXPECT_EQ(DL_Count(mesh->normals), 4);
        EXPECT_EQ(DL_PolygonCount(mesh->polygons), 1);
        ASSERT_NE(mesh->edges, nullptr);
        EXPECT_EQ(DL_LinkCount(mesh->edges), 4);
        // The file has no colours and no texture vertices: their slots stay null and their bits clear.
        EXPECT_EQ(mesh->colours, nullptr);
        EXPECT_EQ(mesh->texVertices, nullptr);
        EXPECT_EQ(mesh->loadedMask, uint32_t(kMeshPoints | kMeshEdges | kMeshPolygons | kMeshNormals));
        float n[3];
        DL_PolygonNormal(mesh->polygons, 0, n);
        EXPECT_FLOAT_EQ(n[2], 1.0f);
    }
    EXPECT_EQ(alerts.Count(), 0u);
}

TEST_F(ModelLoading, LoadsByRequestMask) {
    WriteModel(folder / "m.fac", {{"g", -1, Shape::QuadAndFive, true, true}});
    NodeHeader* model = ReadOnly(folder / "m.fac");
    MeshRecord* mesh = Group_GetMesh(Named("g"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Model_CountMissing(model, kMeshPolygons), 1);

    // Polygons need their points: asked for alone they stay null.
    Geom_LoadMissing(model, kMeshPolygons);
    EXPECT_EQ(mesh->polygons, nullptr);
    Geom_LoadUnloaded(model, kMeshPoints | kMeshColours, false);
    EXPECT_EQ(DL_Count(mesh->points), 6);
    EXPECT_EQ(DL_ColourCount(mesh->colours), 6);
    EXPECT_EQ(mesh->normals, nullptr);
    EXPECT_EQ(mesh->loadedMask, uint32_t(kMeshPoints | kMeshColours));

    // The pentagon is a record of kind 1: not a polygon to draw, but its edges are drawn unless the
    // polygon-display preference asks for the polygons' edges only.
    Geom_LoadMissing(model, kMeshPolygons);
    EXPECT_EQ(DL_PolygonCount(mesh->polygons), 1);
    EXPECT_EQ(DL_LinkCount(mesh->edges), 8);
    Mesh_SetPolygonDisplayPreference(true);
    Geom_LoadUnloaded(nullptr, kMeshAllArrays, true);
    EXPECT_EQ(DL_LinkCount(mesh->edges), 4);
    EXPECT_EQ(DL_Count(mesh->normals), 6);
    const int32_t stats[4] = {0, 0, 0, 1};   // polygons of 2, 1, 3 and 4 vertices
    EXPECT_TRUE(std::equal(stats, stats + 4, mesh->polygonStats));
}

TEST_F(ModelLoading, ReadsGroupsEffectorsAndSourceCodes) {
    struct Case {
        const char* what;
        Bytes extra;
        int32_t source;
    };
    Case cases[] = {
        {"SRCE 10", Bytes().Chunk("SRCE", Bytes().U32(10)), 1},
        {"SRCE 0", Bytes().Chunk("SRCE", Bytes().U32(0)), 32767},
        {"no SRCE", Bytes(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Strm_MemoryStream info;
        GroupInfoRecord record;
        Prj_InitGroupInfo(record);
        Prj_SerializeGroupInfo(info, record, 0, kBlockWrite);
        const Bytes header = Bytes().Form("GHDR", Bytes().Chunk("GINF", Bytes{StreamBytes(info)}));
        Bytes body;
        body.Raw(c.extra)
            .Form("GRUP", Bytes().Raw(header).Chunk("CORD", Bytes().F32(0).F32(0).F32(0)).Chunk("ELEM", Bytes()))
            .Form("GRUP", Bytes().Raw(header));
        WriteFile(folder / "s.fac", Bytes().Form("3DFL", body).data);
        NodeHeader* model = ReadOnly(folder / "s.fac");
        EXPECT_EQ(Model_GetSourceCode(model), c.source);
        // An 'ELEM' of no bytes, or none at all, makes an effector, and an effector has no mesh.
        EXPECT_EQ(Scene_CountOfKind(kKindEffector), 2);
        EXPECT_EQ(Mesh_Count(), 0);
        Scene_FreeAll();
    }
}

TEST_F(ModelLoading, ClassifiesTheObjectsOfAFile) {
    auto cameraWith = [](uint32_t children) {
        CameraInfoRecord record{};
        Prj_InitCameraInfo(record);
        record.childCount = children;
        Strm_MemoryStream s;
        Prj_SerializeCameraInfo(s, record, 0, kBlockWrite);
        return Bytes().Form("CAMR", Bytes().Form("CHDR", Bytes().Chunk("CINF", Bytes{StreamBytes(s)})));
    };
    auto groupWith = [](uint32_t children) {
        GroupInfoRecord record;
        Prj_InitGroupInfo(record);
        record.childCount = children;
        Strm_MemoryStream s;
        Prj_SerializeGroupInfo(s, record, 0, kBlockWrite);
        return Bytes().Form("GRUP", Bytes().Form("GHDR", Bytes().Chunk("GINF", Bytes{StreamBytes(s)})));
    };
    struct Case {
        const char* what;
        Bytes file;
        int32_t expected;
    };
    Case cases[] = {
        {"no objects", Bytes().Form("3DFL", Bytes()), 1},
        {"two roots", Bytes().Form("3DFL", Bytes().Raw(groupWith(0)).Raw(groupWith(0))), 2},
        {"one object", Bytes().Form("3DFL", Bytes().Raw(groupWith(0))), 3},
        {"a camera with a child", Bytes().Form("3DFL", Bytes().Raw(cameraWith(1)).Raw(groupWith(0))), 3},
        {"no FORM 3DFL", Bytes().Chunk("JUNK", Bytes().U32(1)), 3},
        {"cut short", Bytes().Tag("FORM").U32(400).Tag("3DFL"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(folder / "c.fac", c.file.data);
        NodeHeader* model = Elem_Create(kKindModel);
        FS_Path path = PathOf(folder / "c.fac");
        Model_SetFilePath(model, &path);
        EXPECT_EQ(Model_ClassifyFile(model), c.expected);
        Elem_Free(model);
    }
    // A camera with a child followed by a group: the group hangs under the camera.
    WriteFile(folder / "c.fac", Bytes().Form("3DFL", Bytes().Raw(cameraWith(1)).Raw(groupWith(0))).data);
    ReadOnly(folder / "c.fac");
    EXPECT_EQ(Node_GetParent(Scene_FirstOfKind(kKindEffector)), Scene_FirstOfKind(kKindCamera));
}

TEST_F(ModelLoading, FailedLoadsLeaveNothingBehind) {
    // A file without objects warns and leaves nothing.
    WriteFile(folder / "empty.fac", Bytes().Form("3DFL", Bytes()).data);
    EXPECT_EQ(Prj_LoadModel(ModelLoadMode::Interactive, PathOf(folder / "empty.fac"), nullptr), nullptr);
    EXPECT_EQ(Scene_Count(), 0);
    ASSERT_EQ(alerts.Count(), 1u);
    EXPECT_EQ(AlertLog::Texts()[0], "The model file holds no object to load.");

    // Several unrelated objects ask for a parent; a cancelled question removes everything read.
    WriteModel(folder / "two.fac", {{"a", -1}, {"b", -1}});
    EXPECT_EQ(Prj_LoadModel(ModelLoadMode::Interactive, PathOf(folder / "two.fac"), nullptr), nullptr);
    EXPECT_EQ(Scene_Count(), 0);
    EXPECT_EQ(Mesh_Count(), 0);

    // A missing file is reported and never created.
    EXPECT_EQ(Prj_LoadModel(ModelLoadMode::Plain, PathOf(folder / "missing.fac"), nullptr), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.fac"));
    EXPECT_EQ(AlertLog::Texts().back(), "The model file \"missing.fac\" could not be read.");
    EXPECT_EQ(Scene_Count(), 0);

    // A group without points fails the geometry check with the group's and the model's names.
    WriteModel(folder / "flat.fac", {{"g", -1, Shape::Quad, false}});
    {
        // Drop the point chunk by renaming it to a tag no reader knows.
        std::vector<uint8_t> bytes = FileBytes(folder / "flat.fac");
        const std::string text(bytes.begin(), bytes.end());
        const size_t at = text.find("CORD");
        ASSERT_NE(at, std::string::npos);
        std::memcpy(&bytes[at], "XXXX", 4);
        WriteFile(folder / "flat.fac", bytes);
    }
    EXPECT_EQ(Prj_LoadModel(ModelLoadMode::Plain, PathOf(folder / "flat.fac"), nullptr), nullptr);
    EXPECT_EQ(AlertLog::Texts().back(), "The group \"g\" of the model \"flat.fac\" cannot be used. It has no points.");
    EXPECT_EQ(Scene_Count(), 0);
    EXPECT_EQ(Mesh_Count(), 0);
}

TEST_F(ModelLoading, AChosenParentTakesTheModelsObjects) {
    NodeHeader* parent = Elem_CreateNamed(kKindCamera, "holder");
    Scene_AddElement(parent);
    static NodeHeader* chosen;
    chosen = parent;
    Dlg_SetAskParent([](NodeHeader*, NodeHeader** p) {
        *p = chosen;
        return true;
    });
    WriteModel(folder / "two.fac", {{"a", -1}, {"b", -1}});
    FS_Path projectFolder = PathOf(folder.path);
    ASSERT_NE(Prj_LoadModel(ModelLoadMode::Interactive, PathOf(folder / "two.fac"), &projectFolder), nullptr);
    for (const char* name : {"a", "b"}) {
        EXPECT_EQ(Node_GetParent(Named(name)), parent);
        LinkConstraint constraint;
        Elem_GetBlock200(Named(name), &constraint);
        EXPECT_EQ(constraint.type, 9);
    }
    EXPECT_EQ(Node_GetChildCount(parent), 2);
}

TEST_F(ModelLoading, DamagedGeometryFailsTheLoad) {
    // A polygon whose index lies past the points: the load fails under the sanitizers without a trace.
    WriteModel(folder / "bad.fac", {{"g", -1}});
    std::vector<uint8_t> bytes = FileBytes(folder / "bad.fac");
    const std::string text(bytes.begin(), bytes.end());
    const size_t elem = text.find("ELEM");
    ASSERT_NE(elem, std::string::npos);
    bytes[elem + 8 + 2 + 4 + 3] = 9;   // the fourth index of the first record
    WriteFile(folder / "bad.fac", bytes);
    EXPECT_EQ(Prj_LoadModel(ModelLoadMode::Plain, PathOf(folder / "bad.fac"), nullptr), nullptr);
    EXPECT_EQ(Scene_Count(), 0);
    EXPECT_EQ(Mesh_Count(), 0);

    // A size word past the file: reading stops with the warning.
    WriteFile(folder / "cut.fac", Bytes().Form("3DFL", Bytes().Tag("FORM").U32(99).Tag("GRUP")).data);
    EXPECT_EQ(Prj_LoadModel(ModelLoadMode::Plain, PathOf(folder / "cut.fac"), nullptr), nullptr);
    EXPECT_EQ(AlertLog::Texts().back(), "The model file \"cut.fac\" could not be read.");
    EXPECT_EQ(Scene_Count(), 0);
}

TEST_F(ModelLoading, ReloadMatchesGroupsByObjectNumberAndUpdatesTheirCopies) {
    WriteModel(folder / "r.fac", {{"a", -1}, {"b", -1}});
    NodeHeader* model = Prj_LoadModel(ModelLoadMode::Plain, PathOf(folder / "r.fac"), nullptr);
    ASSERT_NE(model, nullptr);
    NodeHeader* b = Named("b");
    // A copy of b: the same object of the same model, with a mesh of its own.
    NodeHeader* copy = Elem_CreateNamed(kKindGroup, "b copy");
    Scene_AddElement(copy);
    ModelLinkRecord* link = Model_GetLink(model);
    const int32_t one = 1;
    Elem_SetModelLink(copy, &link, nullptr, &one, nullptr);
    MeshRecord* copyMesh = Mesh_New();
    Mesh_SetModel(copyMesh, model, 0);
    Mesh_Register(copyMesh);
    Group_SetMesh(copy, copyMesh);

    // The file changes: b gets a new name and more geometry, and a comes later in the file.
    WriteModel(folder / "r.fac", {{"a", -1}, {"b2", -1, Shape::QuadAndFive}});
    Group_GetMesh(b)->outOfUse = 1;
    int32_t reloaded = 0;
    ASSERT_TRUE(Model_ReloadGroups(model, &reloaded));
    EXPECT_EQ(reloaded, 3);
    EXPECT_EQ(NameOf(b), "b2");
    EXPECT_EQ(NameOf(copy), "b2");
    int32_t offsetB = 0, offsetCopy = 0;
    Elem_GetModelLink(b, nullptr, nullptr, nullptr, &offsetB);
    Elem_GetModelLink(copy, nullptr, nullptr, nullptr, &offsetCopy);
    EXPECT_GT(offsetB, 0);
    EXPECT_EQ(offsetB, offsetCopy);
    EXPECT_EQ(Group_GetMesh(b)->outOfUse, 0);
    EXPECT_EQ(Group_GetMesh(b)->loadedMask, 0u);
    Geom_LoadUnloaded(model, kMeshAllArrays, false);
    EXPECT_EQ(DL_Count(Group_GetMesh(b)->points), 6);
    EXPECT_EQ(DL_Count(copyMesh->points), 6);
    EXPECT_EQ(DL_Count(Group_GetMesh(Named("a"))->points), 4);

    // A file that can no longer be read is reported.
    std::filesystem::remove(folder / "r.fac");
    EXPECT_FALSE(Model_ReloadGroups(model));
    EXPECT_EQ(AlertLog::Texts().back(), "The model file \"r.fac\" could not be read.");
}

// ---- Models in project files ----

TEST_F(ModelLoading, ModelsAreStoredInProjectsAndNamedAfterTheirFiles) {
    auto addModel = [](const std::filesystem::path& file, const char* name, int32_t label) {
        NodeHeader* m = Elem_Create(kKindModel);
        Scene_AddElement(m);
        FS_Path path = PathOf(file);
        Model_SetFilePath(m, &path);
        Elem_SetName(m, FWStr<255>(name));
        Elem_SetLabel(m, label);
        return m;
    };
    WriteModel(folder / "a.fac", {{"g", -1}});
    addModel(folder / "a.fac", "not the file's name", 3);
    Elem_SetActive(addModel(folder / "b.fac", "b", 0), 0);
    addModel(folder / "a.fac", "a again", 0);
    ASSERT_NE(Prj_LoadModel(ModelLoadMode::Plain, PathOf(folder / "a.fac"), nullptr), nullptr);
    EXPECT_EQ(Prj_CountSaveSteps(), 4 + 1 + 1);   // the models, the group and its mesh

    // Full elements cannot be stored yet: keep the models alone.
    Model_FreeUsers(Scene_NthOfKind(kKindModel, 4));
    Mesh_DeleteAll();
    const FS_Path project = PathOf(folder / "models.prj");
    {
        Strm_FileStream out(project, 1);
        FWStr<255> name("models.prj"), annotation("");
        ASSERT_TRUE(Prj_WriteProject(out, name, annotation)) << Prj_LastWriteError();
    }
    const std::string table = Decode("ftbl", folder / "models.prj");
    const std::string a = "VIRU 0 " + (folder / "a.fac").string() + "\n";
    const std::string b = "VIRU 0 " + (folder / "b.fac").string() + "\n";
    EXPECT_EQ(table, "FTBL 1002 entries=2\n" + a + b);
    EXPECT_NE(Decode("top", folder / "models.prj").find("FORM fobl FORM fobj,FORM fobj,FORM fobj,FORM fobj\n"), std::string::npos);

    Scene_FreeAll();
    ASSERT_TRUE(Prj_ReadProject(project)) << Prj_LastReadError();
    ASSERT_EQ(Scene_CountOfKind(kKindModel), 4);
    const char* names[] = {"a.fac", "b.fac", "a.fac", "a.fac"};
    const int32_t labels[] = {3, 0, 0, 0};
    for (int32_t n = 1; n <= 4; ++n) {
        NodeHeader* m = Scene_NthOfKind(kKindModel, n);
        EXPECT_EQ(NameOf(m), names[n - 1]);
        EXPECT_EQ(Elem_GetLabel(m), labels[n - 1]);
        EXPECT_EQ(Model_GetFileNumber(m), n);
        EXPECT_EQ(Elem_IsActive(m), n != 2);
        FS_Path path;
        Model_GetFilePath(m, path);
        EXPECT_TRUE(FS_Path::IsEqual(path, PathOf(folder / names[n - 1])));
    }
}

TEST_F(ModelLoading, MaterialsReadBackEqual) {
    for (int i = 0; i < 2; ++i) {
        NodeHeader* m = Elem_CreateNamed(kKindMaterial, i ? "second" : "first");
        Scene_AddElement(m);
        for (int32_t w = 0; w < kMaterialWordCount; ++w) Material_SetWord(m, w, uint32_t(100 * i + w + 1));
        Elem_SetLabel(m, i + 4);
        Elem_SetActive(m, uint8_t(i));
        Node_SetRecordWord(m, i ? 2u : 0u);
    }
    FWStr<255> name("materials.prj"), annotation("");
    Strm_MemoryStream out;
    ASSERT_TRUE(Prj_WriteProject(out, name, annotation)) << Prj_LastWriteError();
    const std::vector<uint8_t> bytes = StreamBytes(out);
    WriteFile(folder / "materials.prj", bytes);
    EXPECT_NE(Decode("top", folder / "materials.prj")
                  .find("FORM matl FORM matr,FORM matr\n"),
              std::string::npos);
    Scene_FreeAll();
    ASSERT_TRUE(Prj_ReadProjectBytes(bytes.data(), bytes.size(), "materials.prj", PrjReadKind::Open)) << Prj_LastReadError();
    ASSERT_EQ(Scene_CountOfKind(kKindMaterial), 2);
    for (int i = 0; i < 2; ++i) {
        NodeHeader* m = Scene_NthOfKind(kKindMaterial, i + 1);
        EXPECT_EQ(NameOf(m), i ? "second" : "first");
        for (int32_t w = 0; w < kMaterialWordCount; ++w) EXPECT_EQ(Material_GetWord(m, w), uint32_t(100 * i + w + 1));
        EXPECT_EQ(Elem_GetLabel(m), i + 4);
        EXPECT_EQ(Elem_IsActive(m), i == 1);
        EXPECT_EQ(Node_GetRecordWord(m) & 2u, i ? 2u : 0u);
    }
    // Their texture maps cannot be stored yet: the save is refused rather than losing them.
    TexMapRecord* map = TexMap_New(kMapClassTexture, kProjectionFlat, 5, 1, nullptr, Scene_FirstOfKind(kKindMaterial));
    NodeHeader* maps = nullptr;
    TexMap_Append(&maps, map);
    Elem_SetTextureMaps(Scene_FirstOfKind(kKindMaterial), maps);
    Strm_MemoryStream refused;
    EXPECT_FALSE(Prj_WriteProject(refused, name, annotation));
    EXPECT_EQ(Prj_LastWriteError(), "texture maps of materials cannot be stored in project files yet");
}

TEST_F(ModelLoading, StoredModelNumbersBecomeModelLinks) {
    NodeHeader* models[2];
    for (int i = 0; i < 2; ++i) {
        models[i] = Elem_Create(kKindModel);
        Scene_AddElement(models[i]);
        Model_SetFileNumber(models[i], i + 1);
    }
    const int32_t numbers[] = {2, 1, 7, 0};
    NodeHeader* groups[4];
    for (int i = 0; i < 4; ++i) {
        groups[i] = Elem_Create(kKindGroup);
        Scene_AddElement(groups[i]);
        Elem_SetModelLink(groups[i], nullptr, &numbers[i], nullptr, nullptr);
    }
    Prj_RestoreModelLinks(Scene_FirstFull());
    EXPECT_TRUE(Model_IsUsedBy(models[1], groups[0]));
    EXPECT_TRUE(Model_IsUsedBy(models[0], groups[1]));
    for (int i : {2, 3}) {
        ModelLinkRecord* link = nullptr;
        Elem_GetModelLink(groups[i], &link, nullptr, nullptr, nullptr);
        EXPECT_EQ(link, nullptr);
    }
}

TEST_F(ModelLoading, DamagedModelChunksAreRefused) {
    struct Case {
        const char* what;
        Bytes fobj;
    };
    Case cases[] = {
        {"flag word cut short", Bytes().Chunk("bflg", Bytes().U16(1))},
        {"path count past its chunk", Bytes().Form("file", Bytes().Chunk("lctr", Bytes().U32(0).U32(1000)))},
        {"name length past its chunk", Bytes().Form("file", Bytes().Chunk("lctr", Bytes().U32(0).U32(1).U32(99).U8('a')))},
        {"morphs that cannot be read yet", Bytes().Form("morf", Bytes().Chunk("mgrp", Bytes().U32(0)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = Bytes().Chunk("vrsn", Bytes().U16(3013)).Form("fobl", Bytes().Form("fobj", c.fobj));
        EXPECT_FALSE(Prj_ReadProjectBytes(file.data.data(), file.data.size(), "bad.prj", PrjReadKind::Open));
        EXPECT_FALSE(Prj_LastReadError().empty());
        Scene_FreeAll();
    }
}

// ---- Display polygon records ----

// The mesh list as the project writer stores it, and read back into a fresh list.
std::vector<uint8_t> WriteMeshList() {
    Prj_NumberModels();
    Prj_NumberMeshRecords();
    Strm_MemoryStream out;
    Prj_WriteMeshRecordList(out);
    return StreamBytes(out);
}

bool ReadMeshList(const std::vector<uint8_t>& bytes) {
    return Prj_ReadGroupBytes(bytes.data(), bytes.size(), "meshes.prj",
                              [](Strm_Stream& body, uint32_t, int64_t size) { Prj_ReadMeshRecordList(body, size); });
}

size_t Find(const std::vector<uint8_t>& bytes, const char* tag) {
    const std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find(tag);
    EXPECT_NE(at, std::string::npos) << tag;
    return at;
}

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

class MeshRecords : public ModelLoading {
protected:
    void TearDown() override {
        Prj_SetStoreGeometry(false);
        ModelLoading::TearDown();
    }
    // A loaded mesh with every array but texture vertices.
    MeshRecord* Loaded() {
        WriteModel(folder / "m.fac", {{"g", -1, Shape::QuadAndFive, true, true}});
        model = Prj_LoadModel(ModelLoadMode::Plain, PathOf(folder / "m.fac"), nullptr);
        EXPECT_NE(model, nullptr);
        return Group_GetMesh(Named("g"));
    }
    NodeHeader* model = nullptr;
};

TEST_F(MeshRecords, ReadBackEqualWithAndWithoutArrays) {
    MeshRecord* mesh = Loaded();
    ASSERT_NE(mesh, nullptr);
    for (bool store : {false, true}) {
        SCOPED_TRACE(store ? "arrays stored" : "no arrays");
        Prj_SetStoreGeometry(store);
        const std::vector<uint8_t> bytes = WriteMeshList();
        const int32_t before = Mesh_Count();
        ASSERT_TRUE(ReadMeshList(bytes)) << Prj_LastReadError();
        ASSERT_EQ(Mesh_Count(), before + 1);
        MeshRecord* read = Mesh_First();
        while (Mesh_Next(read)) read = Mesh_Next(read);
        EXPECT_EQ(read->recordNumber, 1);
        EXPECT_EQ(Prj_StoredModelNumber(read), 1);
        EXPECT_EQ(read->groupKindWord, mesh->groupKindWord);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(read->slots[i].tag, mesh->slots[i].tag);
            EXPECT_EQ(read->slots[i].position, mesh->slots[i].position);
            EXPECT_EQ(read->slots[i].size, mesh->slots[i].size);
        }
        EXPECT_TRUE(std::equal(mesh->polygonStats, mesh->polygonStats + 4, read->polygonStats));
        EXPECT_EQ(read->outOfUse, 0);
        if (!store) {
            EXPECT_EQ(read->points, nullptr);
            EXPECT_EQ(read->edges, nullptr);
            EXPECT_EQ(read->loadedMask, 0u);
        } else {
            EXPECT_EQ(read->loadedMask, mesh->loadedMask);
            ASSERT_EQ(DL_Count(read->points), DL_Count(mesh->points));
            EXPECT_EQ(DL_VectorIsDouble(read->points), DL_VectorIsDouble(mesh->points));
            for (int32_t i = 0; i < DL_Count(mesh->points); ++i) {
                double a[3], b[3];
                DL_VectorGet(mesh->points, i, a);
                DL_VectorGet(read->points, i, b);
                EXPECT_TRUE(std::equal(a, a + 3, b));
                DL_VectorGet(mesh->normals, i, a);
                DL_VectorGet(read->normals, i, b);
                EXPECT_TRUE(std::equal(a, a + 3, b));
                float c[4], d[4];
                DL_ColourGetFloats(mesh->colours, i, c);
                DL_ColourGetFloats(read->colours, i, d);
                EXPECT_TRUE(std::equal(c, c + 4, d));
            }
            ASSERT_EQ(DL_PolygonCount(read->polygons), DL_PolygonCount(mesh->polygons));
            for (int32_t i = 0; i < DL_PolygonCount(mesh->polygons); ++i) {
                const int32_t n = DL_PolygonVertexCount(mesh->polygons, i);
                ASSERT_EQ(DL_PolygonVertexCount(read->polygons, i), n);
                EXPECT_TRUE(std::equal(DL_PolygonVertices(mesh->polygons, i), DL_PolygonVertices(mesh->polygons, i) + n,
                                       DL_PolygonVertices(read->polygons, i)));
                float a[3], b[3];
                DL_PolygonNormal(mesh->polygons, i, a);
                DL_PolygonNormal(read->polygons, i, b);
                EXPECT_TRUE(std::equal(a, a + 3, b));
            }
            ASSERT_EQ(DL_LinkCount(read->edges), DL_LinkCount(mesh->edges));
            for (int32_t i = 0; i < DL_LinkCount(mesh->edges); ++i) {
                const DLLinkEntry &a = *DL_LinkAt(mesh->edges, i), &b = *DL_LinkAt(read->edges, i);
                EXPECT_EQ(std::make_tuple(a.vertexA, a.vertexB, a.firstPolygon, a.secondPolygon),
                          std::make_tuple(b.vertexA, b.vertexB, b.firstPolygon, b.secondPolygon));
            }
        }
        // The stored model number names the model again.
        Prj_RestoreMeshModels();
        EXPECT_EQ(read->model, model);
        Mesh_Delete(read);
    }
}

TEST_F(MeshRecords, ArraysOfAnotherLayoutAreNotTaken) {
    Loaded();
    Prj_SetStoreGeometry(true);
    const std::vector<uint8_t> bytes = WriteMeshList();
    struct Case {
        const char* tag;
        uint32_t value;
    };
    for (Case c : {Case{"pfrm", 1}, Case{"vers", 1015}}) {
        SCOPED_TRACE(c.tag);
        std::vector<uint8_t> changed = bytes;
        PutWord(changed, Find(changed, c.tag) + 8, c.value);
        ASSERT_TRUE(ReadMeshList(changed)) << Prj_LastReadError();
        MeshRecord* read = Mesh_First();
        while (Mesh_Next(read)) read = Mesh_Next(read);
        EXPECT_EQ(read->outOfUse, 1);
        EXPECT_EQ(read->points, nullptr);
        EXPECT_EQ(read->loadedMask, 0u);
        Mesh_Delete(read);
    }
}

TEST_F(MeshRecords, DamagedArraysAreRefused) {
    Loaded();
    Prj_SetStoreGeometry(true);
    const std::vector<uint8_t> bytes = WriteMeshList();
    struct Case {
        const char* what;
        const char* tag;
        size_t offset;   // from the tag to the word changed
        uint32_t value;
        bool refused;    // the read fails; otherwise it succeeds with the record's arrays dropped
    };
    const Case cases[] = {
        {"size word below the points", "cord", 8, 6 * 12 + 24 - 12, true},
        {"point count past the chunk", "cord", 16, 0x10000000, true},
        {"unknown vector storage", "norm", 12, 7, true},
        {"colour count past its size word", "clor", 16, 7, true},
        {"polygon count past its size word", "poly", 12, 1000, true},
        {"vertex count past its size word", "poly", 12 + 4 + 4 + 8 + 12, 0x40000000, true},
        {"edge count past the chunk", "edge", 16, 0x0FFFFFFF, true},
        {"edge index past the points", "edge", 20, 99, false},
        {"polygon index past the points", "poly", 12 + 4 + 4 + 8 + 12 + 4, 99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> changed = bytes;
        PutWord(changed, Find(changed, c.tag) + c.offset, c.value);
        const bool read = ReadMeshList(changed);
        EXPECT_EQ(read, !c.refused);
        MeshRecord* last = Mesh_First();
        while (Mesh_Next(last)) last = Mesh_Next(last);
        if (read) {
            // Indices that name no point: the record keeps no arrays, to be loaded from the model file.
            EXPECT_EQ(last->points, nullptr);
            EXPECT_EQ(last->loadedMask, 0u);
        } else {
            EXPECT_FALSE(Prj_LastReadError().empty());
            EXPECT_EQ(last->outOfUse, 1);
            EXPECT_EQ(last->points, nullptr);
        }
        Mesh_Delete(last);
    }
}

// ---- String records ----

TEST(StringRecords, KeepTheirOrderAndBytesThroughASaveAndARead) {
    ByteBlockRecord* list = nullptr;
    const std::vector<std::vector<uint8_t>> data = {{}, {1, 2, 3, 4, 5}, std::vector<uint8_t>(300, 0xA5)};
    const char* names[] = {"R1", "R2", "R3"};
    for (int i = 0; i < 3; ++i) {
        ByteBlockRecord* r = StrRec_New(nullptr);
        r->name[0] = 2;
        std::memcpy(r->name + 1, names[i], 2);
        r->colour = 0x11223300u + uint32_t(i);
        StrRec_SetData(r, data[size_t(i)].data(), int32_t(data[size_t(i)].size()));
        StrRec_Append(&list, r);
    }
    Strm_MemoryStream out;
    Prj_WriteStringList(out, list);
    const std::vector<uint8_t> bytes = StreamBytes(out);
    // The empty record writes 'size' 0 and an empty 'data'.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find(std::string("size\0\0\0\x04\0\0\0\0data\0\0\0\0", 20)), std::string::npos);

    ByteBlockRecord* read = nullptr;
    ASSERT_TRUE(Prj_ReadGroupBytes(bytes.data(), bytes.size(), "strings.prj", [&](Strm_Stream& body, uint32_t, int64_t size) {
        read = Prj_ReadStringList(body, size, nullptr);
    })) << Prj_LastReadError();
    ASSERT_EQ(StrRec_Count(read), 3);
    int i = 0;
    for (const ByteBlockRecord* r = read; r; r = StrRec_Next(r), ++i) {
        EXPECT_EQ(std::string(r->name + 1, r->name + 1 + r->name[0]), names[i]);
        EXPECT_EQ(r->colour, 0x11223300u + uint32_t(i));
        EXPECT_EQ(std::vector<uint8_t>(r->data, r->data + r->size), data[size_t(i)]);
    }
    // Written again, the list gives the same bytes.
    Strm_MemoryStream again;
    Prj_WriteStringList(again, read);
    EXPECT_EQ(StreamBytes(again), bytes);
    StrRec_FreeList(&list);
    StrRec_FreeList(&read);
}

TEST(StringRecords, DamagedRecordsAreRefusedAndFreed) {
    const Bytes good = Bytes().Form("stri", Bytes().Chunk("size", Bytes().U32(2)).Chunk("data", Bytes().U8(1).U8(2)));
    struct Case {
        const char* what;
        Bytes stri;
    };
    Case cases[] = {
        {"data longer than its size", Bytes().Chunk("size", Bytes().U32(1)).Chunk("data", Bytes().U8(1).U8(2))},
        {"data shorter than its size", Bytes().Chunk("size", Bytes().U32(4000)).Chunk("data", Bytes().U8(1))},
        {"data before its size", Bytes().Chunk("data", Bytes().U8(1)).Chunk("size", Bytes().U32(1))},
        {"colour cut short", Bytes().Chunk("colr", Bytes().U16(1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = Bytes().Form("strg", Bytes().Raw(good).Form("stri", c.stri));
        ByteBlockRecord* read = nullptr;
        EXPECT_FALSE(Prj_ReadGroupBytes(file.data.data(), file.data.size(), "bad.prj", [&](Strm_Stream& body, uint32_t, int64_t size) {
            read = Prj_ReadStringList(body, size, nullptr);
        }));
        EXPECT_EQ(read, nullptr);   // the record read before the damage is freed, not leaked
    }
}

// ---- Normals completion ----

TEST_F(ModelLoading, CompletesAFileWithoutNormalsOnce) {
    WriteModel(folder / "bare.fac", {{"g", -1, Shape::QuadAndFive, false}, {"e", 0, Shape::Nothing}, {"p", -1, Shape::PointsOnly, false}});
    const std::vector<uint8_t> original = FileBytes(folder / "bare.fac");
    FS_Path projectFolder = PathOf(folder.path);
    EXPECT_TRUE(Fact_EnsureNormals(PathOf(folder / "bare.fac"), &projectFolder));

    const std::string check = Shell("/usr/bin/python3 " + std::string(std::getenv("SUITE_SOURCE_DIR")) +
                                    "/animator/files/project/tests/check_normals.py " + (folder / "bare.fac").string());
    EXPECT_EQ(check,
              "FHDR OWNR FINF\n"
              "GRUP GHDR CORD NVRT ELEM\n"
              "GRUP GHDR\n"
              "GRUP GHDR CORD NVRT\n"
              "ok\n");
    std::unique_ptr<OwnerRecord> owner = Fact_ReadOwnerRecord(PathOf(folder / "bare.fac"));
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->code, kOwnerCompleted);
    EXPECT_EQ(std::string(owner->name + 1, owner->name + 1 + owner->name[0]), "Orvane, Inc.");
    WriteFile(folder / "original.fac", original);
    EXPECT_EQ(Shell("cmp " + (folder / "original.fac").string() + " " + (folder / "backups" / "bare.fac").string() +
                    " && echo same"),
              "same\n");

    // Loaded again, the file is left as it is.
    const std::vector<uint8_t> completed = FileBytes(folder / "bare.fac");
    EXPECT_FALSE(Fact_EnsureNormals(PathOf(folder / "bare.fac"), &projectFolder));
    EXPECT_EQ(FileBytes(folder / "bare.fac"), completed);

    // The completed file loads with its normals.
    ASSERT_NE(Prj_LoadModel(ModelLoadMode::Plain, PathOf(folder / "bare.fac"), nullptr), nullptr);
    EXPECT_EQ(DL_Count(Group_GetMesh(Named("g"))->normals), 6);
}

TEST_F(ModelLoading, AsksBeforeCompletingAFileOutsideTheProject) {
    std::filesystem::create_directories(folder / "project");
    WriteModel(folder / "outside.fac", {{"g", -1, Shape::Quad, false}});
    const std::vector<uint8_t> original = FileBytes(folder / "outside.fac");
    FS_Path projectFolder = PathOf(folder / "project");
    Answers answers;
    User_SetFeedback(&answers);
    EXPECT_FALSE(Fact_EnsureNormals(PathOf(folder / "outside.fac"), &projectFolder));
    EXPECT_EQ(answers.asked, 1);
    EXPECT_EQ(FileBytes(folder / "outside.fac"), original);
    EXPECT_FALSE(std::filesystem::exists(folder / "backups" / "outside.fac"));

    // Agreed: the backup takes the next free numbered name.
    WriteFile(folder / "backups" / "outside.fac", {1});
    WriteFile(folder / "backups" / "outside.fac 1", {2});
    answers.answer = true;
    EXPECT_TRUE(Fact_EnsureNormals(PathOf(folder / "outside.fac"), &projectFolder));
    EXPECT_EQ(FileBytes(folder / "backups" / "outside.fac 2"), original);
    EXPECT_NE(FileBytes(folder / "outside.fac"), original);
}

TEST_F(ModelLoading, LeavesFilesOfOtherProducersAndCompleteFilesAlone) {
    FS_Path projectFolder = PathOf(folder.path);
    // Every group has normals.
    WriteModel(folder / "full.fac", {{"g", -1}});
    const std::vector<uint8_t> full = FileBytes(folder / "full.fac");
    EXPECT_FALSE(Fact_EnsureNormals(PathOf(folder / "full.fac"), &projectFolder));
    EXPECT_EQ(FileBytes(folder / "full.fac"), full);
    // A producer that writes 0 first in 'TVER' is never completed.
    const Bytes zero = Bytes().Form("3DFL", Bytes()
                                              .Form("FHDR", Bytes().Chunk("TVER", Bytes().U32(0).U32(0)))
                                              .Form("GRUP", Bytes().Chunk("CORD", Bytes().F32(0).F32(0).F32(0))));
    WriteFile(folder / "zero.fac", zero.data);
    EXPECT_FALSE(Fact_EnsureNormals(PathOf(folder / "zero.fac"), &projectFolder));
    EXPECT_EQ(FileBytes(folder / "zero.fac"), zero.data);
    // A damaged group leaves the file as it was, with the backup made.
    WriteModel(folder / "bad.fac", {{"g", -1, Shape::Quad, false}});
    std::vector<uint8_t> bytes = FileBytes(folder / "bad.fac");
    const std::string text(bytes.begin(), bytes.end());
    bytes[text.find("ELEM") + 8 + 2 + 4 + 3] = 9;
    WriteFile(folder / "bad.fac", bytes);
    EXPECT_FALSE(Fact_EnsureNormals(PathOf(folder / "bad.fac"), &projectFolder));
    EXPECT_EQ(FileBytes(folder / "bad.fac"), bytes);
    EXPECT_EQ(FileBytes(folder / "backups" / "bad.fac"), bytes);
}

} // namespace
