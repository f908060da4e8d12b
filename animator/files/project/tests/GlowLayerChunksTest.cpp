// Glow layers in a whole project: values read back and written the same, only the on bit of the flag
// word stored, defaults for a layer without values, and members that are not selection sets refused.
#include "animator/files/project/GlowLayerChunks.h"

#include <gtest/gtest.h>

#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/tests/ProjectTestSupport.h"
#include "animator/render/RenderSettings.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/TimeBase.h"

using namespace prj_test;

namespace {

class GlowLayerChunks : public ::testing::Test {
protected:
    void SetUp() override {
        Render_FreeGlowLayers();
        Time_InitDefaults();
        Render_ResetSettings(Render_GlobalSettings());
    }
    void TearDown() override { Render_FreeGlowLayers(); }
    static bool WriteProject(std::vector<uint8_t>& bytes) {
        Strm_MemoryStream out;
        FWStr<255> name("glow.prj");
        const bool ok = Prj_WriteProjectNoNote(out, name);
        bytes = StreamBytes(out);
        return ok;
    }
};

TEST_F(GlowLayerChunks, LayersReadBackAndWriteTheSameBytes) {
    Render_InsertGlowLayer(Render_GlowLayers(), Render_CreateGlowLayer(reinterpret_cast<const uint8_t*>("\x04Halo"), 3.5, 0.25), nullptr);
    GlowLayer* second = Render_CreateGlowLayer(nullptr, 2.0, 1.0);
    second->flags = 0x80000006u;   // off, with bits that are not stored
    Render_InsertGlowLayer(Render_GlowLayers(), second, nullptr);
    std::vector<uint8_t> first;
    ASSERT_TRUE(WriteProject(first)) << Prj_LastWriteError();
    Render_FreeGlowLayers();
    ASSERT_TRUE(Prj_ReadProjectBytes(first.data(), first.size(), "glow.prj", PrjReadKind::Open)) << Prj_LastReadError();
    GlowLayer* a = Render_GetNthGlowLayer(Render_GlowLayers(), 1);
    GlowLayer* b = Render_GetNthGlowLayer(Render_GlowLayers(), 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Render_GetNthGlowLayer(Render_GlowLayers(), 3), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->name + 1), a->name[0]), "Halo");
    EXPECT_EQ(a->flags, kGlowLayerOn);
    EXPECT_EQ(a->radius, 3.5);
    EXPECT_EQ(a->strength, 0.25);
    EXPECT_EQ(b->flags, 0u);
    std::vector<uint8_t> again;
    ASSERT_TRUE(WriteProject(again));
    EXPECT_EQ(FirstDifference(first, again), "");
}

TEST_F(GlowLayerChunks, LayerWithoutValuesGetsTheDefaultsAndIsAppended) {
    Render_InsertGlowLayer(Render_GlowLayers(), Render_CreateGlowLayer(nullptr, 9.0, 9.0), nullptr);
    const Bytes list = Bytes().Form("glll", Bytes().Form("glay", Bytes().Chunk("flag", Bytes().U32(1))));
    ASSERT_TRUE(Prj_ReadGroupBytes(list.data.data(), list.data.size(), "g.prj", [](Strm_Stream& body, uint32_t, int64_t size) {
        Prj_ReadGlowLayerList(body, size);
    })) << Prj_LastReadError();
    GlowLayer* read = Render_GetNthGlowLayer(Render_GlowLayers(), 2);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->radius, 2.0);
    EXPECT_EQ(read->strength, 1.0);
}

TEST_F(GlowLayerChunks, MembersThatAreNotSelectionSetsAreRefused) {
    GlowLayer* layer = Render_CreateGlowLayer(nullptr, 2.0, 1.0);
    layer->members.push_back({kGlowMemberOn, nullptr});
    Render_InsertGlowLayer(Render_GlowLayers(), layer, nullptr);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(WriteProject(bytes));
    EXPECT_NE(Prj_LastWriteError().find("selection sets"), std::string::npos) << Prj_LastWriteError();
}

}  // namespace
