// The host callback on an element's deformation channels: folders made on demand and removed when empty,
// channels of each data kind with their starting values, and values read and written.
#include <gtest/gtest.h>

#include "animator/deform/host/DeformChannels.h"
#include "animator/deform/host/DeformHost.h"
#include "animator/deform/host/DeformRegistry.h"
#include "animator/deform/host/DeformStack.h"
#include "animator/deform/host/Deformation.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/SceneList.h"
#include "util/Containers.h"
#include "util/StringLists.h"

namespace {

ChannelRecord* gList = nullptr;

const SceneElementAccess kAccess{
    [](const NodeHeader* e) { return reinterpret_cast<const FullElementHead*>(e)->flags; },
    [](NodeHeader* e, uint32_t f) { reinterpret_cast<FullElementHead*>(e)->flags = f; },
    [](const NodeHeader*) { return gList; },
    [](NodeHeader*, ChannelRecord* list) { gList = list; },
    [](const NodeHeader*) { return false; },
};

class HostCallback : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_SetElementAccess(&kAccess);
        StringList_OpenShared();
        AttachmentMap_Construct(&element.hierarchy.attachments);
        Node_InitFull(&element.header, 5);
        deformation = Deform_New(&element.header);
    }
    void TearDown() override {
        Deform_Delete(&deformation);
        Elem_FreeChannelList(&gList);
        AttachmentMap_Free(&element.hierarchy.attachments);
        StringList_CloseShared();
        Scene_SetElementAccess(nullptr);
    }
    int32_t AddRegionFolder(int32_t after) {
        struct Record { Deformation* d; const PStr* name; int32_t after; int32_t newId; } r{deformation, name, after, 0};
        EXPECT_EQ(Deform_HostCallback(Deform_Code("ADRG"), &r), 0);
        return r.newId;
    }
    int32_t AddChannel(uint32_t kind, const void* initial, int32_t parent) {
        DeformHostAddChannel r{deformation, kind, name, initial, parent, 0, 0};
        EXPECT_EQ(Deform_HostCallback(Deform_Code("ADCH"), &r), 0);
        return r.newId;
    }
    FullElementHead element{};
    Deformation* deformation = nullptr;
    const PStr name[8] = {6, 'R', 'e', 'g', 'i', 'o', 'n'};
};

TEST_F(HostCallback, ChannelsStartWithTheirKindsValuesAndTakeNewOnes) {
    int32_t folder = AddRegionFolder(0);
    ASSERT_NE(folder, 0);
    ASSERT_NE(Chan_Find(gList, 30000), nullptr);
    int32_t flag = AddChannel(Deform_Code("BOOL"), nullptr, folder);
    double start[3] = {1, 2, 3};
    int32_t corner = AddChannel(Deform_Code("CORD"), start, folder);
    ASSERT_NE(flag, 0);
    ASSERT_NE(corner, 0);

    uint8_t on = 0;
    DeformHostChannelValue get{deformation, flag, Deform_Code("BOOL"), &on};
    EXPECT_EQ(Deform_HostCallback(Deform_Code("GDCH"), &get), 0);
    EXPECT_EQ(on, 1);   // a switch without a starting value starts on

    double v[3] = {0, 0, 0};
    DeformHostChannelValue getCorner{deformation, corner, Deform_Code("CORD"), v};
    Deform_HostCallback(Deform_Code("GDCH"), &getCorner);
    EXPECT_EQ(v[0], 1.0); EXPECT_EQ(v[2], 3.0);

    // A missing channel leaves the value as it was; an unknown data kind answers 3.
    double kept = 7.0;
    DeformHostChannelValue missing{deformation, 99999, Deform_Code("REAL"), &kept};
    EXPECT_EQ(Deform_HostCallback(Deform_Code("GDCH"), &missing), 0);
    EXPECT_EQ(kept, 7.0);
    DeformHostAddChannel odd{deformation, Deform_Code("TEXT"), name, nullptr, folder, 0, 0};
    EXPECT_EQ(Deform_HostCallback(Deform_Code("ADCH"), &odd), 3);
}

TEST_F(HostCallback, RemovingTheLastRegionRemovesTheDeformationFolder) {
    int32_t first = AddRegionFolder(0);
    int32_t second = AddRegionFolder(first);
    struct Record { Deformation* d; int32_t id; };
    Record r1{deformation, first};
    EXPECT_EQ(Deform_HostCallback(Deform_Code("RDRG"), &r1), 0);
    EXPECT_NE(Chan_Find(gList, 30000), nullptr);
    Record r2{deformation, second};
    EXPECT_EQ(Deform_HostCallback(Deform_Code("RDRG"), &r2), 0);
    EXPECT_EQ(Chan_Find(gList, 30000), nullptr);
}

// A linear wave adds its waves and phase channels after the amount ('DACH') and reads them back ('DGCH'),
// with the region's channels and the amount.
TEST_F(HostCallback, WaveDeformerDefinesAndReadsItsOwnChannels) {
    Deform_InitRegistry();
    const double low[3] = {0, 0, 0}, high[3] = {4, 1, 1};
    DeformRegion* region = Deform_AppendRegion(deformation, low, high);
    DeformerEntry* wave = Deform_AppendEntry(deformation, region, kDeformWaveLinear);
    ASSERT_NE(wave, nullptr);
    wave->settings.amount = 0.5;
    ASSERT_EQ(Deform_DefineRegionChannels(deformation, region), 0);
    ASSERT_EQ(Deform_DefineEntryChannels(deformation, region, wave, nullptr), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NE(wave->channels[i], 0) << i;
    for (int i = 0; i < 6; ++i) EXPECT_NE(region->channels[i], 0) << i;

    // The channels hold the values they were defined with: reading them puts those back into the records.
    Deform_SetParamDouble(wave->settings, deform_param::kWaveLinearWaves, 9.0);
    wave->settings.amount = 3.0;
    region->data.high[0] = 99.0;
    Deform_ReadRegionChannels(deformation);
    EXPECT_EQ(Deform_ParamDouble(wave->settings, deform_param::kWaveLinearWaves), 2.0);
    EXPECT_EQ(wave->settings.amount, 0.5);
    EXPECT_EQ(region->data.high[0], 4.0);
}

TEST_F(HostCallback, NoBonesUntilTheEffectorKindExists) {
    DeformHostBoneList list{deformation, 5, reinterpret_cast<void**>(1), 0, {}};
    EXPECT_EQ(Deform_HostCallback(Deform_Code("BLST"), &list), 0);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.bones, nullptr);
    EXPECT_EQ(Deform_HostCallback(Deform_Code("BINF"), &list), 3);
}

}  // namespace
