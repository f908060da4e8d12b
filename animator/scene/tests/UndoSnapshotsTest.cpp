// Snapshot bodies, field records by kind, name search, the undoable flag setters, the scrap file and
// damaged journal records.
#include "animator/scene/UndoSnapshots.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementDeletion.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementSearch.h"
#include "animator/scene/GroupRecord.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/ScrapFile.h"
#include "animator/scene/UndoChannelRecords.h"
#include "animator/scene/UndoElementRecords.h"
#include "animator/scene/UndoSettingsRecords.h"

namespace {

constexpr uint32_t Bit(int n) { return 1u << n; }

void SetName(NodeHeader* e, const char* name) {
    uint8_t n[32] = {};
    n[0] = uint8_t(std::strlen(name));
    std::memcpy(n + 1, name, n[0]);
    Elem_SetNameCounted(e, n);
}

std::string RunReader(const std::string& path, const char* option) {
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    const std::string script = std::string(source ? source : ".") + "/animator/scene/tests/read_undo_journal.py";
    FILE* pipe = popen(("/usr/bin/python3 " + script + " " + option + " '" + path + "' 2>&1").c_str(), "r");
    if (!pipe) return "no python";
    std::string text;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
    return text;
}

class Snapshots : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
        Group_RegisterRecordKind();
        Elem_InstallSceneAccess();
        Undo_RegisterStandardSnapshotBodies();
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/snapshots-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        Undo_OpenLog(folder.c_str());
        camera = Add(kKindCamera, "Camera");
        light = Add(kKindLight, "Key light");
        group = Add(kKindGroup, "Hull");
        material = Add(kKindMaterial, "Steel");
        Group_SetLinkedGroup(group, material);
    }
    void TearDown() override {
        Undo_CloseLog();
        Scene_FreeAll();
        Elem_ClearKindFunctions();
        Undo_RegisterStandardSnapshotBodies();
        Scene_SetElementAccess(nullptr);
        Scene_Reset();
        Notify_DestroyHub();
        rmdir(folder.c_str());
    }
    NodeHeader* Add(int16_t kind, const char* name) {
        NodeHeader* e = Elem_Create(kind);
        SetName(e, name);
        Scene_AddElement(e);
        return e;
    }
    // Runs a field handler on data written at the end of the journal file.
    UndoChangeBits ReplayField(NodeHeader* e, int32_t field, const void* bytes, int32_t length) {
        UndoStream& s = *Undo_Stream();
        const int64_t at = 1 << 20;
        s.SetPosition(at);
        s.Write(bytes, size_t(length));
        s.SetPosition(at);
        UndoChangeBits bits = 0;
        FieldReplay r{s, e, field, length, bits};
        Undo_GetFieldHandler(Node_GetKind(e))(r);
        EXPECT_EQ(s.GetPosition(), at + length) << "field " << field << " left its bytes unread";
        return bits;
    }
    NodeHeader *camera{}, *light{}, *group{}, *material{};
    std::string folder;
};

}  // namespace

TEST_F(Snapshots, EveryBodyWrittenReadAndWrittenAgainGivesTheSameBytes) {
    ElementRecord* f = Elem_AsFull(group);
    f->transformParams.loff[2] = 1.5;
    f->constraints.pmax[0] = 9;
    Ivl_Add(&f->attachList, kAttachList, camera, 0, 1);
    Ivl_Add(&f->lookAtList, kLookAtList, light, 2, 3);
    Ivl_Add(&f->autoRollList, kAutoRollList, group, 0, 4);
    GroupElementRecord* g = Group_AsRecord(group);
    g->byteBlocks = ByteBlock_NewFilled(group, reinterpret_cast<const uint8_t*>("\3abc"), nullptr, 3);
    g->model.blurLayers = 42;
    for (NodeHeader* e : {camera, light, group, material}) {
        SCOPED_TRACE(Node_GetKind(e));
        UndoStream& s = *Undo_Stream();
        const SnapshotBody body = Undo_GetSnapshotBody(Node_GetKind(e));
        s.SetPosition(4096);
        body(s, e, kXferWrite);
        const int64_t end = s.GetPosition();
        EXPECT_EQ(Undo_SectionDepth(), 0);
        NodeHeader* copy = Elem_Create(Node_GetKind(e));
        s.SetPosition(4096);
        body(s, copy, kXferRead);
        EXPECT_EQ(s.GetPosition(), end);
        s.SetPosition(4096);
        body(s, nullptr, kXferSkip);
        EXPECT_EQ(s.GetPosition(), end);
        std::vector<uint8_t> first(size_t(end - 4096)), second(first.size());
        s.SetPosition(4096);
        s.Read(first.data(), first.size());
        s.SetPosition(end);
        body(s, copy, kXferWrite);
        s.SetPosition(end);
        s.Read(second.data(), second.size());
        EXPECT_EQ(first, second);
        Elem_Free(copy);
    }
}

TEST_F(Snapshots, TheDecoderSeesEachNestedSectionCarryItsOwnByteCount) {
    ElementRecord* f = Elem_AsFull(group);
    Ivl_Add(&f->attachList, kAttachList, camera, 0, 1);
    Ivl_Add(&f->attachList, kAttachList, light, 2, 3);
    Ivl_Add(&f->autoRollList, kAutoRollList, group, 0, 4);
    Undo_BeginStep();
    Elem_Delete(group, true);
    Undo_EndStep();
    const std::string out = RunReader(Undo_LogPath(), "--sections");
    EXPECT_EQ(out.rfind("types 7\nsection kind 5: ", 0), 0u) << out;
    EXPECT_NE(out.find(" bytes, ends at trailer\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  interval section: 3560 bytes, 2 entries, exact\n"
                       "  interval section: 4 bytes, 0 entries, exact\n"
                       "  interval section: 54 bytes, 1 entries, exact\n"),
              std::string::npos)
        << out;
}

TEST_F(Snapshots, SectionStackStartsEmptyAfterAWriteFailedInsideASection) {
    UndoStream& s = *Undo_Stream();
    s.SetPosition(100);
    ASSERT_TRUE(Xfer_BeginSection(s, kXferWrite, true));
    ASSERT_TRUE(Xfer_BeginSection(s, kXferWrite, true));
    EXPECT_EQ(Undo_SectionDepth(), 2);   // as if the write had thrown here
    Undo_BeginStep();
    EXPECT_EQ(Undo_SectionDepth(), 0);
    Undo_EndStep();
}

struct FieldCase {
    const char* name;
    int16_t kind;
    int32_t field;
    std::vector<uint8_t> bytes;
    UndoChangeBits bits;
};

TEST_F(Snapshots, FieldRecordsRestoreEachFieldAndSetTheKindsBits) {
    const uint8_t off = 0;
    const int32_t order = 7, word = 0x80;
    uint32_t flags = 0x41;
    TransformParams params{};
    params.pres[0] = 2;
    auto bytesOf = [](const void* p, size_t n) {
        return std::vector<uint8_t>(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    };
    const FieldCase cases[] = {
        {"camera hidden", kKindCamera, kFieldHidden, {1}, Bit(24)},
        {"camera active", kKindCamera, kFieldActive, bytesOf(&off, 1), Bit(23) | Bit(24)},
        {"light block 1", kKindLight, kFieldTransformParams, bytesOf(&params, sizeof params), Bit(22) | Bit(23) | Bit(25)},
        {"group active", kKindGroup, kFieldActive, {0}, Bit(22) | Bit(23) | Bit(24)},
        {"group link flags", kKindGroup, kFieldLinkFlags, bytesOf(&flags, 4), Bit(22) | Bit(23) | Bit(0)},
        {"group rotation order", kKindGroup, kFieldGroupRotationOrder, bytesOf(&order, 4), Bit(0) | Bit(22) | Bit(23)},
        {"group setting word", kKindGroup, kFieldGroupSettingWord, bytesOf(&word, 4),
         Bit(13) | Bit(1) | Bit(4) | Bit(22) | Bit(23)},
        {"group material word", kKindGroup, 2160, bytesOf(&word, 4), Bit(13)},
        {"wrong width is skipped", kKindGroup, kFieldGroupRotationOrder, {1, 2}, 0},
        {"unknown id is skipped", kKindCamera, 9999, {1, 2, 3}, 0},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        NodeHeader* e = Scene_FirstOfKind(c.kind);
        EXPECT_EQ(ReplayField(e, c.field, c.bytes.data(), int32_t(c.bytes.size())), c.bits);
    }
    EXPECT_TRUE(Elem_IsHidden(camera));
    EXPECT_FALSE(Elem_IsActive(group));
    EXPECT_EQ(Node_GetLinkFlags(group), 0x41u);
    EXPECT_EQ(Elem_GetRotationOrder(group), 7);
    EXPECT_EQ(Group_GetSettingWord(group), 0x80);
    EXPECT_EQ(Group_AsRecord(group)->surface[kGroupTpmd], 0x80u);
    EXPECT_EQ(Elem_AsFull(light)->transformParams.pres[0], 2);
}

TEST_F(Snapshots, ALinkRecordedBySerialIdFindsItsElementAfterItsDeletionIsUndone) {
    Undo_BeginStep();
    Elem_Delete(material, true);   // records the group's field 27 with the material's id, then the material
    Undo_EndStep();
    ASSERT_EQ(Group_GetLinkedGroup(group), nullptr);
    Undo_UndoLastStep();
    NodeHeader* back = Scene_FirstOfKind(kKindMaterial);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Group_GetLinkedGroup(group), back);
    EXPECT_EQ(Node_GetAttachment(group, kAttachLinked), back);
}

TEST_F(Snapshots, NameSearchFollowsItsOptionBits) {
    auto find = [](const char* text, uint32_t options) {
        NodeHeader* e = Scene_FindElementByName(nullptr, text, options, nullptr);
        uint8_t n[256] = {};
        Elem_GetNameCounted(e, n);
        return e ? std::string(reinterpret_cast<char*>(n + 1), n[0]) : std::string("-");
    };
    EXPECT_EQ(find("ul", 0), "Hull");                                 // inside, any case
    EXPECT_EQ(find("UL", 0), "Hull");
    EXPECT_EQ(find("UL", kSearchCaseSensitive), "-");
    EXPECT_EQ(find("hull", kSearchWholeName), "Hull");
    EXPECT_EQ(find("hul", kSearchWholeName), "-");
    EXPECT_EQ(find("Hull", kSearchWholeName | kSearchCaseSensitive), "Hull");
    EXPECT_EQ(find("", 0), "Steel");                                  // the first element searched
    EXPECT_EQ(find("", kSearchWholeName), "-");
    EXPECT_EQ(find("Hull and more", 0), "-");                         // longer than every name
    EXPECT_EQ(Scene_FindElementByName(Scene_GetLast(), "a", 0, nullptr), nullptr);
    WildcardPattern pattern;
    FWStr<255> text;
    text.Set("K*t");
    Str_CompilePattern(&pattern, text, '*', 0);
    EXPECT_EQ(Scene_FindElementByName(nullptr, "ignored", kSearchPattern, &pattern), light);
}

TEST_F(Snapshots, SettingAFlagToItsValueRecordsAFieldAndAnswersFalse) {
    Undo_BeginStep();
    EXPECT_FALSE(Elem_SetHiddenUndoable(group, false));
    Undo_EndStep();
    EXPECT_TRUE(Undo_CanUndo());
    Undo_BeginStep();
    EXPECT_TRUE(Elem_SetHiddenUndoable(group, true));
    EXPECT_TRUE(Elem_SetKeyingUndoable(group, false));
    EXPECT_TRUE(Elem_SetActiveUndoable(group, false));
    Undo_EndStep();
    Undo_UndoLastStep();
    EXPECT_FALSE(Elem_IsHidden(group));
    EXPECT_FALSE(Elem_IsNoKeying(group));
    EXPECT_TRUE(Elem_IsActive(group));
    // A material channel edit is noted once.
    Undo_BeginStep();
    Group_NoteMaterialChannelEdited(group, 2012);
    const int64_t once = Undo_Stream()->GetPosition();
    Group_NoteMaterialChannelEdited(group, 2012);
    EXPECT_EQ(Undo_Stream()->GetPosition(), once);
    Undo_EndStep();
    EXPECT_EQ(Group_GetSettingWord(group) & 0x80, 0x80);
}

TEST_F(Snapshots, DamagedRecordsEndTheReplayCleanly) {
    // A deletion whose body claims far more than the step holds, after a parent record that must
    // still replay.
    Undo_BeginStep();
    Undo_RecordParent(light);
    Node_SetParent(light, camera);
    Undo_RecordDeletion(group);
    Undo_EndStep();
    UndoStream& s = *Undo_Stream();
    // The deletion is the last record: its start is in the last trailer. Its section length follows
    // the type and the 24-byte header; make it claim far more than the step holds.
    int32_t length = 0, start = 0;
    s.SetPosition(0);
    s.Read(&length, 4);
    s.SetPosition(4 + length - 8);
    s.Read(&start, 4);
    s.PatchUInt32At(0x7FFFFFF0u, start + 2 + 24);
    Undo_UndoLastStep();
    EXPECT_EQ(Node_GetParent(light), nullptr);   // the record before the damaged one replayed
}

TEST_F(Snapshots, ScrapFileRoundTripsABlockAndLeavesNoFile) {
    const uint8_t block[] = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'm', 'a', 't', 'l'};
    std::string path;
    ASSERT_TRUE(Scrap_WriteAll(block, int32_t(sizeof block), &path));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(Scrap_WriteAll(block, 4, &path));   // an existing scrap file is left as it was
    int32_t size = 0;
    uint8_t* back = Scrap_ReadAll(&size);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(back, back + size), std::vector<uint8_t>(block, block + sizeof block));
    delete[] back;
    Scrap_Delete();
    EXPECT_NE(stat(path.c_str(), &st), 0);
    Scrap_Delete();   // nothing to delete: nothing happens
    ASSERT_TRUE(Scrap_Prepare(&path));
    back = Scrap_ReadAll(&size);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(size, 0);
    delete[] back;
    Scrap_Delete();
}
