// Undo of an element's deletion: the element comes back with its id, list place, parent, body and
// channels, at its old place among its kind, so later records of the step still find theirs.
#include "animator/scene/UndoElementRecords.h"
#include "animator/scene/UndoSnapshots.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/UndoChannelRecords.h"

namespace {

std::map<const NodeHeader*, ChannelRecord*> gChannels;

const SceneElementAccess kAccess{
    [](const NodeHeader* e) { return reinterpret_cast<const FullElementHead*>(e)->flags; },
    [](NodeHeader* e, uint32_t f) { reinterpret_cast<FullElementHead*>(e)->flags = f; },
    [](const NodeHeader* e) {
        auto it = gChannels.find(e);
        return it == gChannels.end() ? static_cast<ChannelRecord*>(nullptr) : it->second;
    },
    [](NodeHeader* e, ChannelRecord* list) { gChannels[e] = list; },
    [](const NodeHeader*) { return false; },
};

NodeHeader* CreateGroup(const char*) {
    auto* e = &(new ElementRecord{})->head;   // a whole record: the replay updates the placement
    AttachmentMap_Construct(&e->hierarchy.attachments);
    Node_InitFull(&e->header, kKindGroup);
    return &e->header;
}

void FreeGroup(NodeHeader* e) {
    Chan_DestroyList(&gChannels[e]);
    gChannels.erase(e);
    auto* full = reinterpret_cast<ElementRecord*>(e);
    AttachmentMap_Free(&full->head.hierarchy.attachments);
    delete full;
}

// The group's own fields in this test: its name and label.
void GroupBody(UndoStream& s, NodeHeader* e, int16_t mode) {
    auto* full = reinterpret_cast<FullElementHead*>(e);
    Xfer_Str255(s, full->name, mode);   // 32-byte field: names stay under 32 characters
    Xfer_Int32(s, &full->label, mode);
    Xfer_ReplaceChannelList(s, e, mode);
}

class Deletion : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Scene_SetElementAccess(&kAccess);
        ElementKindFunctions group{};
        group.create = CreateGroup;
        group.free = FreeGroup;
        Elem_RegisterKindFunctions(kKindGroup, group);
        Undo_RegisterSnapshotBody(kKindGroup, GroupBody);
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/deletion-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        Undo_OpenLog(folder.c_str());
        for (int i = 0; i < 3; ++i) {
            NodeHeader* g = Elem_Create(kKindGroup);
            auto* full = reinterpret_cast<FullElementHead*>(g);
            full->name[0] = 2;
            full->name[1] = 'g';
            full->name[2] = char('1' + i);
            full->label = i + 1;
            Scene_AddElement(g);
            groups[i] = g;
        }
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
    static std::string Label(const NodeHeader* e) {
        return e ? std::to_string(reinterpret_cast<const FullElementHead*>(e)->label) : "-";
    }
    NodeHeader* groups[3] = {};
    std::string folder;
};

}  // namespace

TEST_F(Deletion, DeletedFirstElementComesBackWithItsIdPlaceBodyAndChannels) {
    NodeHeader* first = groups[0];
    const int32_t id = Node_GetId(first);
    Node_SetParent(first, groups[2]);
    ChannelRecord* channel = Chan_Create(kChannelVector, 1010, 0, 1, 1, 1, first, nullptr, 0, 0, 5, nullptr, 0, 9, nullptr);
    gChannels[first] = channel;
    Undo_BeginStep();
    Undo_RecordDeletion(first);
    Scene_RemoveElement(first);
    Elem_Free(first);
    Undo_EndStep();

    Undo_UndoLastStep();
    NodeHeader* back = Scene_GetFirst();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Node_GetId(back), id);
    EXPECT_EQ(Label(back), "1");
    EXPECT_EQ(reinterpret_cast<FullElementHead*>(back)->name[2], '1');
    EXPECT_EQ(Node_GetParent(back), groups[2]);
    EXPECT_EQ(Scene_IndexInKind(back), 1);
    ASSERT_NE(Scene_ElementChannels(back), nullptr);
    EXPECT_EQ(Chan_GetId(Scene_ElementChannels(back)), 1010);
    EXPECT_EQ(Scene_ElementChannels(back)->element, back);
}

TEST_F(Deletion, LaterReplayedRecordsStillFindTheirElement) {
    // The parent record names the third group by its place in its kind, written before the first
    // group is deleted and replayed after the deletion is undone.
    Undo_BeginStep();
    Undo_RecordParent(groups[2]);
    Node_SetParent(groups[2], groups[1]);
    Undo_RecordDeletion(groups[0]);
    Scene_RemoveElement(groups[0]);
    Elem_Free(groups[0]);
    Undo_EndStep();

    Undo_UndoLastStep();
    EXPECT_EQ(Node_GetParent(groups[2]), nullptr);   // the third group got its parent back
    NodeHeader* back = Scene_NthOfKind(kKindGroup, 1);
    EXPECT_EQ(Label(back), "1");
    EXPECT_EQ(Node_GetParent(back), nullptr);        // and the restored first group was not touched
    EXPECT_EQ(Label(Scene_NthOfKind(kKindGroup, 3)), "3");
}
