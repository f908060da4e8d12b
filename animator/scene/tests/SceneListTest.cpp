// The scene list: insertion by kind order and position, kind chains, category walks, the scene
// stack; and the kind dispatcher's neutral answers.
#include "animator/scene/SceneList.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "animator/scene/ElementKinds.h"
#include "animator/scene/Hierarchy.h"

namespace {

int16_t CategoryOf(int16_t kind) {
    switch (kind) {
    case 8: return kCategoryPlain;
    case 3: case 13: case 16: return kCategorySmall;
    default: return kCategoryFull;
    }
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
    }
    void TearDown() override {
        for (FullElementHead& e : records) AttachmentMap_Free(&e.hierarchy.attachments);
        Scene_Reset();
    }
    NodeHeader* Make(int16_t kind) {
        FullElementHead& e = records.emplace_back();
        AttachmentMap_Construct(&e.hierarchy.attachments);
        if (CategoryOf(kind) == kCategoryFull) Node_InitFull(&e.header, kind);
        else Node_Init(&e.header, kind, CategoryOf(kind));
        return &e.header;
    }
    static std::vector<int16_t> Kinds() {
        std::vector<int16_t> kinds;
        for (NodeHeader* e = Scene_GetFirst(); e; e = Scene_GetNext(e)) kinds.push_back(Node_GetKind(e));
        return kinds;
    }
    std::deque<FullElementHead> records;
};

}  // namespace

TEST_F(SceneTest, ByKindInsertsInRegistrationOrder) {
    NodeHeader* model = Make(3);
    NodeHeader* cam1 = Make(1);
    NodeHeader* material = Make(16);
    NodeHeader* cam2 = Make(1);
    for (NodeHeader* e : {model, cam1, material, cam2}) Scene_AddElement(e);
    EXPECT_EQ(Kinds(), (std::vector<int16_t>{16, 1, 1, 3}));
    EXPECT_EQ(Scene_GetLast(), model);
    EXPECT_EQ(Scene_NthOfKind(1, 2), cam2);
    EXPECT_EQ(Scene_IndexInKind(cam2), 2);
    EXPECT_EQ(Scene_CountOfKind(1), 2);
    EXPECT_EQ(Scene_KindOrder(16), 0);
    EXPECT_EQ(Scene_KindOrder(22), 10);
    EXPECT_EQ(Scene_KindOrder(99), kKindOrderUnregistered);
    EXPECT_EQ(Scene_RegisterKind(1), 3);   // again: unchanged
}

TEST_F(SceneTest, PositionsAndUnregisteredKinds) {
    NodeHeader* light = Make(4);
    NodeHeader* group = Make(5);
    Scene_AddElement(light);
    Scene_AddElement(group);
    NodeHeader* stranger = Make(30);   // never registered: after the last registered kind
    Scene_AddElement(stranger);
    EXPECT_EQ(Scene_GetLast(), stranger);
    EXPECT_EQ(Scene_FirstOfKind(30), nullptr);
    EXPECT_EQ(Scene_CountOfKind(30), 0);

    NodeHeader* afterFirst = Make(6);
    Scene_InsertElement(afterFirst, 1);
    NodeHeader* beyond = Make(1);
    Scene_InsertElement(beyond, 50);   // list too short: the kind order puts the camera first
    NodeHeader* head = Make(10);
    Scene_InsertElement(head, kSceneAtHead);
    NodeHeader* tail = Make(16);
    Scene_InsertElement(tail, kSceneAtTail);
    EXPECT_EQ(Kinds(), (std::vector<int16_t>{10, 1, 4, 6, 5, 30, 16}));
    EXPECT_EQ(Scene_GetIndex(afterFirst), 4);
    EXPECT_EQ(Scene_GetNth(0), head);
}

TEST_F(SceneTest, WalksByCategoryAndFindsById) {
    NodeHeader* material = Make(16);
    NodeHeader* sound = Make(8);
    NodeHeader* camera = Make(1);
    NodeHeader* group = Make(5);
    NodeHeader* model = Make(3);
    for (NodeHeader* e : {model, group, sound, camera, material}) Scene_AddElement(e);
    EXPECT_EQ(Scene_FirstFull(), camera);
    EXPECT_EQ(Scene_NextFull(camera), group);
    EXPECT_EQ(Scene_NextFull(group), nullptr);
    EXPECT_EQ(Scene_LastFull(), group);
    EXPECT_EQ(Scene_PrevFull(group), camera);
    EXPECT_EQ(Scene_NthFull(2), group);
    EXPECT_EQ(Scene_NthFull(0), nullptr);
    EXPECT_EQ(Scene_CountFull(), 2);
    EXPECT_EQ(Scene_IndexOfFull(group), 2);
    EXPECT_EQ(Scene_IndexOfFull(sound), 0);
    EXPECT_EQ(Scene_FirstWithChannels(), material);
    EXPECT_EQ(Scene_NextWithChannels(material), camera);   // the sound has none
    EXPECT_EQ(Scene_LastWithChannels(), model);
    EXPECT_EQ(Scene_PrevWithChannels(camera), material);
    EXPECT_EQ(Scene_FindById(Node_GetId(group)), group);
    EXPECT_EQ(Scene_FindById(12345), nullptr);
    Scene_SetFlagAll(16, true);
    EXPECT_EQ(Scene_ElementFlags(camera) >> 16 & 1, 1u);
    Scene_SetFlagAll(16, false);
    EXPECT_EQ(Scene_ElementFlags(camera), 0u);
}

TEST_F(SceneTest, RemovingAndPuttingBackKeepsTheKindPlace) {
    NodeHeader* a = Make(1);
    NodeHeader* b = Make(1);
    NodeHeader* c = Make(1);
    for (NodeHeader* e : {a, b, c}) Scene_AddElement(e);
    const int32_t listPosition = Scene_GetIndex(a), kindPosition = Scene_IndexInKind(a);
    Scene_RemoveElement(a);
    EXPECT_EQ(Scene_FirstOfKind(1), b);
    EXPECT_EQ(a->next, nullptr);
    Scene_InsertElementInKind(a, listPosition - 1 == 0 ? kSceneAtHead : listPosition - 1, kindPosition);
    EXPECT_EQ(Scene_GetFirst(), a);
    EXPECT_EQ(Scene_NthOfKind(1, 1), a);
    EXPECT_EQ(Scene_NextOfKind(a), b);
    EXPECT_EQ(Scene_PrevOfKind(b), a);

    // Plain insertion appends to the chain: the position in the kind can change.
    Scene_RemoveElement(a);
    Scene_InsertElement(a, kSceneAtHead);
    EXPECT_EQ(Scene_IndexInKind(a), 3);

    for (NodeHeader* e : {a, b, c}) Scene_RemoveElement(e);
    EXPECT_EQ(Scene_GetFirst(), nullptr);
    EXPECT_EQ(Scene_GetLast(), nullptr);
    EXPECT_FALSE(Scene_HasKind(1));
}

TEST_F(SceneTest, PushAndPopForTheMerge) {
    NodeHeader* kept = Make(4);
    Scene_AddElement(kept);
    Scene_Pop();   // empty stack: nothing
    EXPECT_EQ(Scene_GetFirst(), kept);
    Scene_Push();
    EXPECT_EQ(Scene_GetFirst(), nullptr);
    EXPECT_EQ(Scene_KindOrder(4), 4);
    NodeHeader* read = Make(16);
    Scene_AddElement(read);
    Scene_RemoveElement(read);
    Scene_Pop();
    Scene_AddElement(read);
    EXPECT_EQ(Kinds(), (std::vector<int16_t>{16, 4}));
    EXPECT_EQ(Scene_StackDepth(), 0);
}

namespace {

int gFreed = 0;
NodeHeader* gMade = nullptr;
NodeHeader* CreateWith(const char* name) {
    gMade = new NodeHeader{};
    Node_Init(gMade, 3, kCategorySmall);
    gMade->recordWord = name ? 1 : 0;
    return gMade;
}
void FreeIt(NodeHeader* e) {
    ++gFreed;
    delete e;
}
const int32_t kRows[] = {40000};

}  // namespace

TEST_F(SceneTest, DispatcherGivesNeutralAnswersOutsideItsKinds) {
    Elem_ClearKindFunctions();
    EXPECT_EQ(Elem_Create(2), nullptr);
    EXPECT_EQ(Elem_Create(7), nullptr);
    EXPECT_EQ(Elem_Create(0), nullptr);
    EXPECT_EQ(Elem_Create(1), nullptr);   // camera not registered yet
    EXPECT_FALSE(Elem_IsActiveForKind(nullptr));
    EXPECT_EQ(Elem_UpdateDeformCaches(nullptr), 0);

    ElementKindFunctions model{};
    model.create = CreateWith;
    model.free = FreeIt;
    model.copy = [](const NodeHeader*, NodeHeader* t) { t->word5 = 99; };
    model.layoutRows = kRows;
    model.layoutRowCount = 1;
    Elem_RegisterKindFunctions(3, model);
    Elem_RegisterKindFunctions(12, model);   // a sub-record kind is never freed through here
    NodeHeader* m = Elem_CreateNamed(3, "given");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->recordWord, 0u);   // models take their default name
    NodeHeader other{};
    Node_Init(&other, 3, kCategorySmall);
    Elem_Copy(&other, m);
    EXPECT_EQ(m->word5, 0u);        // models are not copied
    NodeHeader texture{};
    Node_Init(&texture, 12, kCategorySubRecord);
    Elem_Free(&texture);
    EXPECT_EQ(gFreed, 0);
    Scene_AddElement(m);
    Scene_FreeAll();
    EXPECT_EQ(gFreed, 1);
    EXPECT_EQ(Scene_GetFirst(), nullptr);
    EXPECT_EQ(Elem_LayoutRowAt(3, 1), 40000);
    Elem_ClearKindFunctions();
}

TEST_F(SceneTest, LayoutRowSets) {
    Elem_ClearKindFunctions();
    ElementKindFunctions camera{};
    static constexpr int32_t kRows[] = {12, 13, 14, 1000, 1010, 1100, 1110, 2000, 2010, 2020, 2030, 2040};
    camera.layoutRows = kRows;
    camera.layoutRowCount = 12;
    Elem_RegisterKindFunctions(1, camera);
    uint8_t set[2] = {0, 0};
    EXPECT_EQ(Elem_LayoutRowAt(1, 4), 1000);
    EXPECT_EQ(Elem_LayoutRowAt(1, 13), 0);
    Elem_SetLayoutRowShown(1, set, 9999, true);
    EXPECT_EQ(set[0] | set[1], 0);
    EXPECT_FALSE(Elem_LayoutRowShown(1, set, 9999));
    Elem_SetLayoutRowShown(1, set, 2030, true);   // index 10: byte 1, bit 2
    EXPECT_EQ(set[1], 0x04);
    EXPECT_EQ(Elem_LayoutFirstShownRow(1, set), 2030);
    Elem_SetLayoutRowShown(1, set, 1000, true);
    EXPECT_EQ(Elem_LayoutRowsShownCount(1, set), 2);
    EXPECT_EQ(Elem_LayoutFirstShownRow(1, set), 1000);
    EXPECT_TRUE(Elem_IsLayoutSpecialRow(5, 15));
    EXPECT_FALSE(Elem_IsLayoutSpecialRow(1, 15));
    EXPECT_FALSE(Elem_IsLayoutSpecialRow(13, 12));
    Elem_ClearKindFunctions();
}

TEST_F(SceneTest, RotationDrivenByAnUnsolvableHandleAboveUnlessAChainStartsBetween) {
    Elem_ClearKindFunctions();
    ElementKindFunctions ik{};
    ik.isSolvable = [](const NodeHeader*) { return false; };
    ik.dialogOption = [](const NodeHeader*) { return true; };
    Elem_RegisterKindFunctions(21, ik);
    NodeHeader* grand = Make(5);
    NodeHeader* parent = Make(5);
    NodeHeader* child = Make(5);
    NodeHeader* handle = Make(21);
    Node_SetParent(parent, grand);
    Node_SetParent(child, parent);
    Node_SetAttachment(grand, handle, kAttachChainEnd);
    EXPECT_TRUE(Elem_IsRotationDriven(child));
    Node_SetAttachment(parent, handle, kAttachChainStart);
    EXPECT_FALSE(Elem_IsRotationDriven(child));
    Node_SetAttachment(child, grand, kAttachAimTarget);
    EXPECT_TRUE(Elem_IsRotationDriven(child));
    Elem_ClearKindFunctions();
}
