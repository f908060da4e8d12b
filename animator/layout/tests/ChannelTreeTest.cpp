// The channel outline tree and the channel graph's channel set.
#include "animator/layout/ChannelSet.h"
#include "animator/layout/ChannelTree.h"

#include "animator/scene/Channel.h"
#include "framework/app/ImageBuffer.h"
#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
const bool kHeadless = (Win32Test::UseBackend(Win32Test::BackendKind::Headless), Win32Test::Reset(), true);

struct Listener : FWChannelNodeManager {
    std::vector<std::string> heard;
    bool answer = true;
    void ChannelSelected(FWChannelItem* item) override { heard.push_back("selected " + Name(item)); }
    void ChannelOpened(FWChannelItem* item) override { heard.push_back("opened " + Name(item)); }
    bool ChannelChecked(FWChannelItem* item, bool on) override {
        heard.push_back("checked " + Name(item) + (on ? " on" : " off"));
        return answer;
    }
    void ChannelColorChanged(FWChannelItem* item, const uint8_t*) override { heard.push_back("colour " + Name(item)); }
    void FolderSelected(FWChannelFolder* folder) override { heard.push_back("folder " + Name(folder)); }
    static std::string Name(FWChannelNode* n) { return n->GetName().GetText(); }
};

std::vector<std::string> ChildNames(FWChannelNode* parent) {
    std::vector<std::string> out;
    for (FWChannelNode* c = parent->FirstChild(); c; c = c->NextPeer()) out.push_back(c->GetName().GetText());
    return out;
}

uint32_t Pixel(ImageBuffer* image, int row, int column) {
    uint32_t word;
    std::memcpy(&word, image->PixelAt(row, column), 4);
    return word;
}
}  // namespace

TEST(ChannelTree, NewEntryIsCheckedRedAndUnnamedWithAFramedSwatch) {
    FWChannelItem item;
    EXPECT_TRUE(item.IsChecked());
    EXPECT_EQ(item.GetChannelId(), 0);
    EXPECT_TRUE(item.GetName().IsEmpty());
    ImageBuffer* swatch = item.GetIcon();
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(Pixel(swatch, 0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(swatch, 10, 15), 0xFF000000u);
    EXPECT_EQ(Pixel(swatch, 5, 8), 0xFFFF0000u);
    EXPECT_FALSE(item.SetChecked(false));   // no manager: the mark changes, the answer is false
    EXPECT_FALSE(item.IsChecked());

    item.SetName(std::string(300, 'n').c_str());
    EXPECT_EQ(item.GetName().GetLength(), 255u);
    item.SetName(nullptr);
    EXPECT_TRUE(item.GetName().IsEmpty());
}

TEST(ChannelTree, SelectKeepsOneCurrentNodeAndTellsOnlyOfSelections) {
    Listener listener;
    auto* a = new FWChannelItem;
    auto* b = new FWChannelItem;
    a->SetName("A");
    b->SetName("B");
    a->SetManager(&listener);
    b->SetManager(&listener);
    a->Select();
    b->Select();
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"selected A", "selected B"}));
    a->SetSelected(false);
    EXPECT_EQ(FWChannelNode::Current(), b);
    delete b;
    EXPECT_EQ(FWChannelNode::Current(), nullptr);
    a->Select();
    EXPECT_EQ(FWChannelNode::Current(), a);
    delete a;
}

TEST(ChannelTree, MovesKeepOrderAndRefuseMovingAFolderIntoItsOwnSubtree) {
    FWChannelFolder root, inner;
    FWChannelItem x, y, z;
    root.SetName("root");
    inner.SetName("inner");
    x.SetName("x");
    y.SetName("y");
    z.SetName("z");
    ASSERT_TRUE(x.MoveInto(&root));
    ASSERT_TRUE(y.MoveAfter(&x));
    ASSERT_TRUE(z.MoveBefore(&x));
    EXPECT_EQ(ChildNames(&root), (std::vector<std::string>{"z", "x", "y"}));
    ASSERT_TRUE(inner.MoveInto(&root));
    EXPECT_EQ(ChildNames(&root).front(), "inner");

    EXPECT_FALSE(root.MoveInto(&inner));     // into its own child
    EXPECT_FALSE(root.MoveInto(&root));      // into itself
    EXPECT_FALSE(root.MoveAfter(&x));        // next to its own descendant
    EXPECT_EQ(ChildNames(&root), (std::vector<std::string>{"inner", "z", "x", "y"}));

    FWChannelFolder folder;
    FWChannelItem own;
    own.SetName("own");
    own.MoveInto(&folder);
    folder.AdoptChildren(&x);   // the middle of z, x, y after inner
    EXPECT_EQ(ChildNames(&folder), (std::vector<std::string>{"inner", "z", "x", "y", "own"}));
    EXPECT_TRUE(ChildNames(&root).empty());
}

TEST(ChannelTree, EmptyFolderForgetsItWasExpanded) {
    FWChannelFolder folder;
    FWChannelItem item;
    item.MoveInto(&folder);
    folder.SetExpanded(true);
    EXPECT_TRUE(folder.IsExpanded());
    item.Detach();
    EXPECT_FALSE(folder.IsExpanded());
    item.MoveInto(&folder);
    EXPECT_FALSE(folder.IsExpanded());
}

TEST(ChannelTree, CancelledColourDialogChangesNothing) {
    Listener listener;
    FWChannelItem item;
    item.SetManager(&listener);
    ChannelNode_SetColorPicker(nullptr);
    item.DoIconAction();
    EXPECT_EQ(item.GetFlags() & 2, 0u);
    EXPECT_TRUE(listener.heard.empty());

    ChannelNode_SetColorPicker([](float c[4], const FWString&) {
        c[0] = 1.0f;
        c[1] = 0.5f;
        c[2] = 0.0f;
        return true;
    });
    item.DoIconAction();
    EXPECT_EQ(item.GetColor()[0], 255);
    EXPECT_EQ(item.GetColor()[1], 127);
    EXPECT_EQ(item.GetFlags() & 2, 2u);
    EXPECT_EQ(listener.heard.size(), 1u);
    ChannelNode_SetColorPicker(nullptr);
}

TEST(ChannelSet, ColoursCycleAndIdsAreNeverReused) {
    ChanSet set;
    std::vector<ChannelRecord> records(7);
    ChannelRecord* channels = records.data();
    int32_t ids[7];
    for (int i = 0; i < 7; ++i) ids[i] = ChanSet_Add(&set, channels + i, 1.0);
    uint8_t first[4], seventh[4], second[4];
    ChanSet_GetColour(&set, ids[0], first);
    ChanSet_GetColour(&set, ids[6], seventh);
    ChanSet_GetColour(&set, ids[1], second);
    EXPECT_EQ(std::memcmp(first, seventh, 4), 0);
    EXPECT_EQ(first[0], 255);
    EXPECT_EQ(first[1], 255);   // red first
    EXPECT_NE(std::memcmp(first, second, 4), 0);
    EXPECT_EQ(ChanSet_Add(&set, channels + 3, 2.0), 0);   // already shown

    ChanSet_Remove(&set, ids[3], nullptr);
    const int32_t again = ChanSet_Add(&set, channels + 3, 1.0);
    EXPECT_EQ(again, 8);
    EXPECT_FALSE(ChanSet_Contains(&set, ids[3]));
    EXPECT_EQ(ChanSet_GetScale(&set, 99), 1.0);
    EXPECT_EQ(ChanSet_GetFlags(&set, 99), 0);
    EXPECT_EQ(ChanSet_GetFlags(&set, again), 3);

    ChanSet_SetFlags(&set, ids[0], int32_t(0x80000001u));
    ChanSet_SetFlags(&set, ids[1], int32_t(0x80000001u));
    EXPECT_TRUE(ChanSet_RemoveSelected(&set, nullptr));
    EXPECT_FALSE(ChanSet_RemoveSelected(&set, nullptr));
    EXPECT_EQ(ChanSet_FindId(&set, channels), 0);
    EXPECT_EQ(ChanSet_FindId(nullptr, channels), 0);
}
