// Flare plug-ins of lights: the callback's answers and the choice of a flare with its rollback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "animator/app/PlugHost.h"
#include "animator/kinds/flare/LightFlare.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"
#include "framework/plugin_api/PlugInABI.h"
#include "framework/tarvik/FS_FileSystem.h"
#include "framework/tarvik/FS_Path.h"

namespace {

// The light kind's fields, kept beside the test's bare lights.
std::map<const NodeHeader*, std::pair<PlugInstance*, uint32_t>> gFlares;

const LightFlareAccess kAccess{
    [](const NodeHeader* l) { return gFlares[l].first; },
    [](NodeHeader* l, PlugInstance* i) { gFlares[l].first = i; },
    [](const NodeHeader* l) { return gFlares[l].second; },
    [](NodeHeader* l, uint32_t o) { gFlares[l].second = o; },
};

class Flares : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Time_InitDefaults();
        Elem_RegisterRecordKinds();
        Elem_InstallSceneAccess();
        FS_RegisterFileType(PlugCode("OVPF"), FWDynamicString("plf"), PlugCode("OVAM"));
        Light_SetFlareAccess(&kAccess);
        light = Elem_CreateNamed(kKindLight, "Key");
        Scene_AddElement(light);
#ifdef TEST_FLARE_PLUGIN
        FS_Path path;
        FS_SetFromNativePath(path, TEST_FLARE_PLUGIN);
        entry = Gallery_AddFile(Plug_FlareGallery(), FWDynamicString("Test flare"), path);
#endif
        unsetenv("TEST_FLARE_INTF");
    }
    void TearDown() override {
        if (PlugInstance* i = gFlares[light].first) {
            Plug_UnlinkInstance(i);
            Plug_FreeInstance(&i, false);
        }
        gFlares.clear();
        Scene_FreeAll();
        Light_SetFlareAccess(nullptr);
        Plug_ClearGalleries();
        Plug_FreeLibraries();
        Elem_ClearKindFunctions();
        unsetenv("TEST_FLARE_INTF");
    }
    // A folder 3010 with one keyed channel, as a flare's channels would be.
    void GiveChannels() {
        Elem_BeginChannelDefinition(light, 10, 90, 3010, 135, 30000);
        const double value = 2.5;
        Elem_DefineChannel(kDefineReal, 0, "Glow", 0, true, false, &value, 0, 0);
        Elem_EndChannelDefinition();
    }
    NodeHeader* light = nullptr;
    int32_t entry = 0;
};

TEST_F(Flares, CallbackChecksSizeAndCode) {
    PlugInstance* instance = Plug_NewInstance(1, kPlugKindFlare, nullptr, 0, Light_FlareHostCallback, light,
                                              kPlugCreatorFlare, nullptr, 0);
    Plug_LinkInstance(nullptr, instance);
    HostSizeRecord free{};
    free.instance = instance;
    EXPECT_EQ(Light_FlareHostCallback(PlugCode("FREE"), int32_t(sizeof free), &free), 0);
    EXPECT_EQ(Light_FlareHostCallback(PlugCode("FREE"), int32_t(sizeof free) + 4, &free), 3);
    EXPECT_EQ(Light_FlareHostCallback(PlugCode("ZZZZ"), 4, &free), 2);
    HostStatusRec status{};
    EXPECT_EQ(Light_FlareHostCallback(PlugCode("STAT"), int32_t(sizeof status), &status), 0);   // not a flare request
    EXPECT_EQ(Light_GetFlareHostCallback(), &Light_FlareHostCallback);
    Plug_UnlinkInstance(instance);
    Plug_FreeInstance(&instance, false);
}

TEST_F(Flares, EmptyFolderHasNoChannels) {
    EXPECT_FALSE(Light_FlareHasChannels(light));
    ChannelRecord* list = Elem_GetChannels(light);
    Chan_Insert(&list, Chan_Create(kChannelFolder, 3010, 0, 10, 90, 135, light, nullptr, 0, 0, 0, nullptr, 0, 0, nullptr),
                nullptr);
    Elem_SetChannels(light, list);
    EXPECT_FALSE(Light_FlareHasChannels(light));
    GiveChannels();
    EXPECT_TRUE(Light_FlareHasChannels(light));
}

#ifdef TEST_FLARE_PLUGIN
TEST_F(Flares, FailedChoiceRestoresTheOldFlareChannelsAndOptions) {
    ASSERT_TRUE(Light_ChooseFlare(light, entry));
    PlugInstance* first = gFlares[light].first;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->owner, light);
    EXPECT_EQ(gFlares[light].second, 1u);
    GiveChannels();
    gFlares[light].second = 0x45;

    setenv("TEST_FLARE_INTF", "4", 1);   // the settings interface is cancelled
    EXPECT_FALSE(Light_ChooseFlare(light, entry));
    EXPECT_EQ(gFlares[light].first, first);
    EXPECT_EQ(gFlares[light].second, 0x45u);
    EXPECT_TRUE(Light_FlareHasChannels(light));
    bool linked = false;
    for (PlugInstance* i = Plug_FirstInstance(); i; i = reinterpret_cast<PlugInstance*>(Node_GetNext(&i->header)))
        linked = linked || i == first;
    EXPECT_TRUE(linked);

    EXPECT_TRUE(Light_ChooseFlare(light, 0));   // entry 0 removes the flare and its folder
    EXPECT_EQ(gFlares[light].first, nullptr);
    EXPECT_EQ(Chan_Find(Elem_GetChannels(light), 3010), nullptr);
}
#endif

}  // namespace
