// Run-time channel definitions: ids from the base with reuse, the root folder, placement in the
// tree, custom names given back, removal.
#include "animator/scene/ChannelDefinitions.h"

#include <gtest/gtest.h>

#include <string>

#include "animator/scene/Hierarchy.h"
#include "animator/scene/SceneList.h"
#include "util/Containers.h"
#include "util/StringLists.h"

namespace {

ChannelRecord* gList = nullptr;
int gForgotten = 0;

const SceneElementAccess kAccess{
    [](const NodeHeader* e) { return reinterpret_cast<const FullElementHead*>(e)->flags; },
    [](NodeHeader* e, uint32_t f) { reinterpret_cast<FullElementHead*>(e)->flags = f; },
    [](const NodeHeader*) { return gList; },
    [](NodeHeader*, ChannelRecord* list) { gList = list; },
    [](const NodeHeader*) { return false; },
};

class Definitions : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_SetElementAccess(&kAccess);
        StringList_OpenShared();
        Elem_SetChannelForgetHook([](ChannelRecord*) { ++gForgotten; });
        gForgotten = 0;
        AttachmentMap_Construct(&element.hierarchy.attachments);
        Node_InitFull(&element.header, 5);
    }
    void TearDown() override {
        Elem_EndChannelDefinition();
        Elem_FreeChannelList(&gList);
        AttachmentMap_Free(&element.hierarchy.attachments);
        Elem_SetChannelForgetHook(nullptr);
        StringList_CloseShared();
        Scene_SetElementAccess(nullptr);
    }
    int32_t Real(const char* name, int32_t after = 0, bool custom = false) {
        return Elem_DefineChannel(kDefineReal, 0, name, 0, custom, false, nullptr, after, 0);
    }
    static std::string Ids() {
        std::string out;
        for (ChannelRecord* c = gList; c; c = Chan_GetNext(c))
            out += std::to_string(Chan_GetId(c)) + (c->parent ? "<" + std::to_string(Chan_GetId(c->parent)) : "") + " ";
        return out;
    }
    FullElementHead element{};
};

}  // namespace

TEST_F(Definitions, RootFolderMadeOnFirstDefineAndIdsReused) {
    Elem_BeginChannelDefinition(&element.header, 7, 3, 5000, 0, 5000);
    EXPECT_EQ(Real("a"), 5010);
    EXPECT_EQ(Real("b"), 5020);
    EXPECT_EQ(Real("c"), 5030);
    EXPECT_EQ(Ids(), "5000 5010<5000 5020<5000 5030<5000 ");
    EXPECT_EQ(Chan_Find(gList, 5010)->category, 7);
    EXPECT_EQ(Chan_Find(gList, 5010)->group, 3);
    EXPECT_EQ(Chan_Find(gList, 5000)->group, 0);
    Elem_RemoveChannelSubtree(&element.header, 5020);
    Chan_RebuildFolderCounts(gList);
    EXPECT_EQ(Real("d"), 5020);
    EXPECT_EQ(Ids(), "5000 5010<5000 5030<5000 5020<5000 ");
    EXPECT_EQ(Real("first", 5000), 5040);   // after the root: first inside it
    EXPECT_EQ(Ids(), "5000 5040<5000 5010<5000 5030<5000 5020<5000 ");
}

TEST_F(Definitions, WithoutRootTheBaseItselfIsFree) {
    Elem_BeginChannelDefinition(&element.header, 1, 1, 0, 0, 700);
    EXPECT_EQ(Real("a"), 700);
    EXPECT_EQ(Real("b"), 710);
    ChannelRecord* first = Chan_Find(gList, 700);
    Chan_Remove(&gList, first);
    Elem_DestroyDefinedChannel(&first);
    EXPECT_EQ(Real("c"), 700);
}

TEST_F(Definitions, FoldersNestAndCloseAndOtherTypesMakeNothing) {
    Elem_BeginChannelDefinition(&element.header, 1, 1, 0, 0, 100);
    EXPECT_EQ(Elem_DefineChannel(kDefineFolder, 0, "f", 0, false, false, nullptr, 0, 0), 100);
    EXPECT_EQ(Elem_DefineChannel(kDefineColour, 0, "col", 0, false, false, nullptr, 0, 0), 110);
    EXPECT_EQ(Elem_CloseChannelFolder(), 0);
    EXPECT_EQ(Elem_DefineChannel(kDefineVector, 0, "v", 0, false, false, nullptr, 0, 0), 120);
    EXPECT_EQ(Elem_DefineChannel(10, 0, "x", 0, false, false, nullptr, 0, 0), 0);
    EXPECT_EQ(Elem_DefineChannel(13, 0, "x", 0, false, false, nullptr, 0, 0), 0);
    EXPECT_EQ(Ids(), "100 110<100 120 ");
    EXPECT_FALSE(Chan_HasAlpha(Chan_Find(gList, 110)));
    EXPECT_THROW(Elem_CloseChannelFolder(), StackException);
}

TEST_F(Definitions, CustomNamesAreGivenBackAndReused) {
    Elem_BeginChannelDefinition(&element.header, 1, 1, 0, 0, 100);
    Real("mine", 0, true);
    const int16_t slot = Chan_Find(gList, 100)->nameIndex;
    EXPECT_LT(slot, 0);
    ChannelRecord* c = Chan_Find(gList, 100);
    Chan_Remove(&gList, c);
    Elem_DestroyDefinedChannel(&c);
    EXPECT_EQ(gForgotten, 1);
    Real("again", 0, true);
    EXPECT_EQ(Chan_Find(gList, 100)->nameIndex, slot);
}

TEST_F(Definitions, SameShapeAndIdCopy) {
    Elem_BeginChannelDefinition(&element.header, 1, 1, 900, 0, 900);
    Real("a");
    Real("b");
    ChannelRecord* root = Chan_Find(gList, 900);
    ChannelRecord* copy = nullptr;
    Chan_CopyList(root, &copy, &element.header);
    EXPECT_TRUE(Chan_SameSubtreeShape(root, copy));
    Node_SetRecordWord(&Chan_GetNext(copy)->header, 4242);
    Chan_CopySubtreeIds(root, copy);
    EXPECT_EQ(Chan_GetId(Chan_GetNext(copy)), 910);
    EXPECT_FALSE(Chan_SameSubtreeShape(root, Chan_GetNext(root)));
    Chan_DestroyList(&copy);
}
