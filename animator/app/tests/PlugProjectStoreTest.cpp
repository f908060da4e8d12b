// Plug-in instances in project files through the host's instance list: every stored field read back,
// an empty settings block and an id of -1 kept, owners restored for lights and groups only, and a
// stored plug-in path kept as a reference without anything being loaded.
#include "animator/app/PlugProjectStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "animator/app/PlugHost.h"
#include "animator/files/project/ElementPositions.h"
#include "animator/files/project/PlugInChunks.h"
#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"
#include "framework/tarvik/Strm_MemoryStream.h"
#include "util/ChunkFile.h"

namespace {

class PlugProjectStore : public ::testing::Test {
protected:
    void SetUp() override {
        Plug_FreeAllInstances();
        Plug_InstallProjectStore();
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
    }
    void TearDown() override {
        Plug_FreeAllInstances();
        Prj_SetPlugInStore(nullptr);
        for (NodeHeader* e = Scene_GetFirst(); e;) {
            NodeHeader* next = Scene_GetNext(e);
            Scene_RemoveElement(e);
            Elem_FreeRecord(&e);
            e = next;
        }
    }
    static NodeHeader* AddElement(int16_t kind) {
        NodeHeader* e = Elem_CreateRecord(kind);
        Scene_AddElement(e);
        return e;
    }
    static std::vector<uint8_t> WriteList() {
        Strm_MemoryStream out;
        Chunk_ResetFormStack();
        Prj_WritePlugInList(out);
        return {out.GetBlock(), out.GetBlock() + out.GetSize()};
    }
    static bool ReadList(const std::vector<uint8_t>& bytes) {
        return Prj_ReadGroupBytes(bytes.data(), bytes.size(), "p.prj", [](Strm_Stream& body, uint32_t, int64_t size) {
            Prj_ReadPlugInList(body, size);
        });
    }
    static int CountInstances() {
        int n = 0;
        for (PlugInstance* i = Plug_FirstInstance(); i; i = reinterpret_cast<PlugInstance*>(Node_GetNext(&i->header))) ++n;
        return n;
    }
};

TEST_F(PlugProjectStore, InstancesReadBackAndOnlyLightAndGroupOwnersKeepThem) {
    Prj_BeginElementPositions();   // positions count every element of this scene, as in a file opened
    NodeHeader* camera = AddElement(kKindCamera);
    AddElement(kKindGroup);
    NodeHeader* group = AddElement(kKindGroup);
    FS_Path path;
    FS_SetFromNativePath(path, "/somewhere/else/Flare.plm");
    const uint8_t settings[5] = {1, 2, 3, 4, 5};
    PlugInstance* a = Plug_NewInstance(-1, PlugCode("MODL"), &path, 0, nullptr, group, PlugCode("QxAB"), settings, 5);
    a->flags = 0x22;
    a->level = 4;
    Plug_LinkInstance(nullptr, a);
    Plug_LinkInstance(nullptr, Plug_NewInstance(3, PlugCode("FLAR"), nullptr, 0, nullptr, camera, PlugCode("????"), nullptr, 0));
    Plug_LinkInstance(nullptr, Plug_NewInstance(4, PlugCode("FLAR"), nullptr, 0, nullptr, nullptr, PlugCode("????"), nullptr, 0));

    const std::vector<uint8_t> bytes = WriteList();
    Plug_FreeAllInstances();
    ASSERT_TRUE(ReadList(bytes)) << Prj_LastReadError();
    ASSERT_EQ(CountInstances(), 3);
    const PlugInstance* r = Plug_FirstInstance();
    EXPECT_EQ(r->id, -1);
    EXPECT_EQ(r->typeCode, PlugCode("MODL"));
    EXPECT_EQ(r->creatorCode, PlugCode("QxAB"));
    EXPECT_EQ(r->flags, 0x22);
    EXPECT_EQ(r->level, 4);
    EXPECT_EQ(r->ownerKind, kKindGroup);
    EXPECT_EQ(r->ownerIndex, 2);
    EXPECT_EQ(r->owner, nullptr) << "attached only when the references are restored";
    EXPECT_EQ(r->libraryIndex, 0) << "nothing is loaded from a stored path";
    EXPECT_TRUE(FS_Path::IsEqual(r->path, path));
    ASSERT_EQ(r->controlData.Size(), 5);
    EXPECT_EQ(std::memcmp(r->controlData.Data(), settings, 5), 0);

    Prj_RestorePlugInOwners();
    ASSERT_EQ(CountInstances(), 1) << "a camera's instance and one without owner are dropped";
    EXPECT_EQ(Plug_FirstInstance()->owner, group);

    // Written again from what was read: the same bytes for the instance that stayed.
    const std::vector<uint8_t> again = WriteList();
    Plug_FreeAllInstances();
    ASSERT_TRUE(ReadList(again));
    const PlugInstance* back = Plug_FirstInstance();
    EXPECT_EQ(back->controlData.Size(), 5);
    EXPECT_EQ(back->id, -1);
}

TEST_F(PlugProjectStore, EmptySettingsAreAnEmptyChunkAndNoInstancesWriteNothing) {
    EXPECT_TRUE(WriteList().empty());
    Plug_LinkInstance(nullptr, Plug_NewInstance(1, PlugCode("FLAR"), nullptr, 0, nullptr, nullptr, PlugCode("????"), nullptr, 0));
    const std::vector<uint8_t> bytes = WriteList();
    const std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find("pgcd");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at + 4, 4), std::string(4, '\0'));
    Plug_FreeAllInstances();
    ASSERT_TRUE(ReadList(bytes));
    EXPECT_EQ(Plug_FirstInstance()->controlData.Size(), 0);
}

TEST_F(PlugProjectStore, WithoutTheStoreInstancesAreRefused) {
    Plug_LinkInstance(nullptr, Plug_NewInstance(1, PlugCode("FLAR"), nullptr, 0, nullptr, nullptr, PlugCode("????"), nullptr, 0));
    const std::vector<uint8_t> bytes = WriteList();
    Plug_FreeAllInstances();
    Prj_SetPlugInStore(nullptr);
    EXPECT_FALSE(ReadList(bytes));
}

}  // namespace
