// A fresh group's tagged records read from the control file and the values derived from them: object flags,
// outline widths, light mask, layer, references into the record section, unknown tags, and the attribute rules.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Light.h"
#include "renderengine/control/Rec.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/control/World.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

struct Words {
    std::vector<uint8_t> bytes;
    Words& U32(uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(v >> shift));
        return *this;
    }
    Words& F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return U32(bits);
    }
    Words& F64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return U32(uint32_t(bits >> 32)).U32(uint32_t(bits));
    }
    // 'GIMN' inline: identity matrix, bounds, the object flags, an empty name, the two counts.
    Words& CompactInfo(uint32_t flags) {
        U32(FourCC("GIMN")).U32(196);
        for (int i = 0; i < 16; ++i) F64(i % 5 == 0 ? 1.0 : 0.0);
        for (float v : {-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f}) F32(v);
        U32(flags);
        for (int i = 0; i < 8; ++i) U32(0);
        return U32(0).U32(0);
    }
};

class GroupRecordsTest : public enginetest::EngineJobTest {
protected:
    void SetUp() override {
        EngineJobTest::SetUp();
        savedFrame = gFrame;
        savedLights = gLights;
        savedCamera = gCamera;
        savedGroupFrame = gGroupFrame;
        gGroupFrame = {4, 0.5f, 4, false};
        Rec_BuildDefaultRecords();
        GRPR_ResetGroups();
        gFrame.grid = 4;
        gFrame.samplingDivisor = 2;
        gFrame.subSampling = true;
        gFrame.outlines = true;
        gFrame.renderLevel = 4;
        gFrame.defaultLineWidth = 0.5f;
        gLights = FrameLights{};
        Rec_SetIdentity4d(gCamera.viewMatrix);
        gCtrl.sectionData = nullptr;
        gCtrl.sectionSize = 0;
    }
    void TearDown() override {
        GRPR_FreeAllGroups();
        if (gCtrl.stream != nullptr) {
            BFIO_Close(gCtrl.stream);
            ANIO_DisposeFile(gCtrl.stream);
            gCtrl.stream = nullptr;
        }
        gCtrl.sectionData = nullptr;
        gCtrl.sectionSize = 0;
        gFrame = savedFrame;
        gLights = savedLights;
        gCamera = savedCamera;
        gGroupFrame = savedGroupFrame;
        EngineJobTest::TearDown();
    }
    // A fresh group whose records are the given words followed by the closing zero word.
    RenderGroup* Read(Words records) {
        records.U32(0).U32(0xCAFEF00D);
        enginetest::WriteAllBytes(folder / "records", records.bytes);
        bool exists = false;
        gCtrl.stream = ANIO_OpenByName((folder / "records").c_str(), &exists);
        EXPECT_TRUE(exists && BFIO_Open(gCtrl.stream));
        RenderGroup* g = GRPR_NewGroup(0, nullptr, false);
        if (!Err_Aborted()) {
            EXPECT_EQ(BFIO_ReadInt32(gCtrl.stream), 0xCAFEF00Du);   // the loop stopped at the zero
        }
        return g;
    }
    FrameSettings savedFrame;
    FrameLights savedLights;
    FrameCamera savedCamera;
    GroupFrameValues savedGroupFrame;
};

TEST_F(GroupRecordsTest, RecordsSetFlagsOutlineMaskLayerAndMorphTargets) {
    gLights.count = 33;
    gWorld.fogType = 0;
    Words w;
    w.CompactInfo((1u << 18) | (1u << 17) | 2);   // facing given, first side; sub-samples shifted by 2
    w.U32(FourCC("GOUT")).U32(28).U32(0x80000000u);
    w.U32(0xFF000000u).F32(0.0f).U32(0xFF000000u).F32(2.0f).U32(0xFF000000u).F32(1.0f);
    w.U32(FourCC("GLEX")).U32(4).U32(0x12345678u);
    w.U32(FourCC("GLYR")).U32(4).U32(5);
    w.U32(FourCC("MORF")).U32(44);
    for (uint32_t i = 0; i < 11; ++i) w.U32(i);
    RenderGroup* g = Read(w);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_NE(g->renderFlags & kGroupVisible, 0u);
    EXPECT_EQ(g->bounds[5], 3.0f);
    EXPECT_EQ(g->aaGrid, 2u);            // 4 >> 2 is 1, raised to the sampling divisor
    EXPECT_EQ(g->facing, 2u);            // first side, switched by a transform that is not mirrored
    EXPECT_NE(g->renderFlags & kGroupOutlines, 0u);
    EXPECT_EQ(g->outline.width[0], g->lineWidth);
    EXPECT_EQ(g->outline.width[1], 4.0f);
    EXPECT_EQ(g->outline.width[2], 2.0f);
    // 33 lights take 8 bytes of mask; the 4-byte record fills only the first word.
    ASSERT_NE(g->lightMask, nullptr);
    EXPECT_EQ(Arena_BlockSize(g->lightMask), 8u);
    uint8_t expected[8] = {0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(g->lightMask, expected, 8), 0);
    EXPECT_EQ(g->layer, 5);
    ASSERT_EQ(g->morphCount, 2u);       // the 4-byte tail is skipped
    EXPECT_EQ(g->morphTargets[1].words[4], 9);
}

TEST_F(GroupRecordsTest, OnlyTheZeroWordLeavesTheTemplates) {
    RenderGroup* g = Read(Words{});
    ASSERT_FALSE(Err_Aborted());
    EXPECT_EQ(g->renderFlags, 0u);
    EXPECT_EQ(g->layer, 0);
    EXPECT_EQ(g->lightMask, nullptr);
    EXPECT_EQ(g->lineWidth, 2.0f);   // grid 4 x the default line width 0.5
}

TEST_F(GroupRecordsTest, ReferencesReadFromTheRecordSection) {
    // The section: 4 bytes of its own header, then a record of length 4 holding 7.
    uint8_t section[12] = {0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 7};
    gCtrl.sectionData = section;
    gCtrl.sectionSize = sizeof section;
    RenderGroup* g = Read(Words{}.U32(FourCC("GLYR")).U32(uint32_t(-4)));
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    EXPECT_EQ(g->layer, 7);
}

TEST_F(GroupRecordsTest, BadRecordsStopTheJobWithTheirErrors) {
    struct Case {
        const char* name;
        Words records;
        int32_t number;
        int64_t value;
    };
    const Case cases[] = {
        {"reference past the section", Words{}.U32(FourCC("GLYR")).U32(uint32_t(-12)), kGrprReferenceBeyondSection, 12},
        {"unknown tag", Words{}.U32(FourCC("ZZZZ")), kGrprUnknownTag, FourCC("ZZZZ")},
        // A texture-map attribute record is taken only right after a map record.
        {"attribute sub-record out of place", Words{}.U32(FourCC("GLYR")).U32(4).U32(1).U32(FourCC("TATR")),
         kGrprUnknownTag, FourCC("TATR")},
    };
    uint8_t section[12] = {0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 7};
    for (const Case& c : cases) {
        gCtrl.sectionData = section;
        gCtrl.sectionSize = sizeof section;
        Read(c.records);
        EXPECT_TRUE(Err_Aborted()) << c.name;
        EXPECT_EQ(gJobErrors.libraryCode, kGrprCode) << c.name;
        EXPECT_EQ(gJobErrors.number, c.number) << c.name;
        EXPECT_NE(enginetest::KeptMessage().find("Error value: " + std::to_string(c.value)), std::string::npos)
            << c.name << ": " << enginetest::KeptMessage();
        TearDown();
        SetUp();
    }
}

TEST_F(GroupRecordsTest, AttributeRulesForFactorsShadowModesLevelsAndLineWidth) {
    gLights.shadowLights = 1;
    gFrame.transparencies = true;
    RenderGroup* g = Read(Words{});
    ASSERT_FALSE(Err_Aborted());
    AttributeRecord r = gDefaultAttributes;

    r.factor2 = 0.5f;
    r.factor1 = -0.0001f;
    r.kindWord = 0x020A;   // level 3; shadow bits 1 and 3
    r.factor3 = 3.0f;
    GRPR_ApplyAttributes(g, r);
    EXPECT_EQ(g->attributes.value2, 1.0f);
    EXPECT_EQ(g->attributes.value1, 0.0001f);
    EXPECT_EQ(g->shadingLevel, 3u);
    EXPECT_EQ(g->shadeFlags & (0x1Fu << 10), (1u << 13) | (1u << 14));   // mode 13 alone, with bit 14
    EXPECT_EQ(g->lineWidth, 6.0f);

    r.factor2 = 2.5f;
    r.factor1 = 0.0f;
    r.kindWord = 0x0F00;   // the level sum 16 is masked to 0
    GRPR_ApplyAttributes(g, r);
    EXPECT_EQ(g->attributes.value2, 2.5f);
    EXPECT_EQ(g->attributes.value1, 5e-6f);
    EXPECT_EQ(g->shadingLevel, 0u);
    EXPECT_NE(g->renderFlags & kGroupWireframe, 0u);

    g->renderFlags |= 1u << 10;   // line width not scaled by the grid
    GRPR_ApplyAttributes(g, r);
    EXPECT_EQ(g->lineWidth, 1.5f);
}

}  // namespace
