// The model kind's table rows and the order in which a model's users come out.
#include <gtest/gtest.h>

#include "animator/files/ModelElements.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"

namespace {

class ModelKind : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Elem_ClearKindFunctions();
        Elem_RegisterRecordKinds();
        Model_RegisterKind();
        Elem_InstallSceneAccess();
    }
    void TearDown() override {
        Scene_FreeAll();
        Scene_Reset();
        Elem_ClearKindFunctions();
        Scene_SetElementAccess(nullptr);
    }
    NodeHeader* UserOf(NodeHeader* model, int32_t objectNumber) {
        NodeHeader* g = Elem_CreateRecord(kKindGroup);
        Scene_AddElement(g);
        ModelLinkRecord* link = Model_GetLink(model);
        Elem_SetModelLink(g, &link, nullptr, &objectNumber, nullptr);
        return g;
    }
};

TEST_F(ModelKind, OneChannelRowNamedByItem199) {
    EXPECT_EQ(Elem_ChannelNameId(kKindModel, 40000), 199);
    EXPECT_EQ(Elem_ChannelNameId(kKindModel, 1000), 0);
    EXPECT_EQ(Elem_LayoutRowCount(kKindModel), 1);
    EXPECT_EQ(Elem_LayoutRowAt(kKindModel, 1), 40000);
    uint8_t rows[8] = {};
    Elem_SetLayoutRowShown(kKindModel, rows, 40000, true);
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(Elem_LayoutRowsShownCount(kKindModel, rows), 1);
}

// Every user comes out once, smallest object number first, however many there are.
TEST_F(ModelKind, UsersComeOutOnceEachInObjectNumberOrder) {
    NodeHeader* model = Elem_Create(kKindModel);
    Scene_AddElement(model);
    ModelUserList list;
    EXPECT_EQ(Model_FirstUser(model, list), nullptr);
    EXPECT_EQ(Model_NextUser(list), nullptr);

    NodeHeader* five = UserOf(model, 5);
    NodeHeader* two = UserOf(model, 2);
    NodeHeader* nine = UserOf(model, 9);
    NodeHeader* one = UserOf(model, 1);
    std::vector<NodeHeader*> seen;
    for (NodeHeader* e = Model_FirstUser(model, list); e; e = Model_NextUser(list)) seen.push_back(e);
    EXPECT_EQ(seen, (std::vector<NodeHeader*>{one, two, five, nine}));
}

}  // namespace
