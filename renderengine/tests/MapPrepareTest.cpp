// Map preparation: which maps of an object take part in a frame, what their entries record, and how a prepared
// map reaches its texels once its image is loaded.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/frame/Cacb.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/frame/Maps.h"
#include "renderengine/control/Rec.h"
#include "renderengine/frame/Rfrm.h"
#include "renderengine/tests/ControlFileBuilder.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A native image of w x h 24-bit pixels whose red byte is the column and green byte the row from the top.
std::vector<uint8_t> NativeImage(int32_t w, int32_t h) {
    std::vector<uint8_t> b;
    auto put16 = [&](uint32_t v) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    };
    auto put32 = [&](uint32_t v) {
        put16(v >> 16);
        put16(v & 0xFFFF);
    };
    put16(5);
    put32(1);
    put32(0);
    for (int i = 0; i < 4; ++i) put16(0);
    b.push_back(24);
    b.push_back(0);
    put16(0);
    put16(0);
    put16(uint32_t(h));
    put16(uint32_t(w));
    b.push_back(0);
    b.push_back(0);
    put32(uint32_t(w * h * 3));
    put16(0);
    put16(0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            b.push_back(uint8_t(x));
            b.push_back(uint8_t(y));
            b.push_back(0);
        }
    return b;
}

enum FileIndex : int32_t { kWood = 0, kSpecial = 1, kWarp2 = 2, kAux1 = 3, kCubic = 4 };

class MapPrepareTest : public enginetest::EngineJobTest {
protected:
    uint64_t Budget() const override { return uint64_t(16) << 20; }
    void SetUp() override {
        EngineJobTest::SetUp();
        for (int i = 0; i < 256; ++i) ByteToUnit[i] = float(i) * 0.003921569f;
        fs::create_directories(folder / "job");
        const char* names[] = {"wood.img", "~~special.img", "$WARP2$.img", "$AUX1$.img", "sky$CUBIC$.img"};
        enginetest::ControlFileBuilder builder(folder);
        for (const char* name : names) {
            enginetest::WriteAllBytes(folder / "job" / name, NativeImage(20, 10));
            builder.Code(ctl::kDelt).Ref(folder / "job" / name);
        }
        enginetest::WriteAllBytes(folder / "job" / "Zedivu.ccn", builder.Finish());
        bool exists = false;
        gCtrl.stream = ANIO_OpenByName((folder / "job" / "Zedivu.ccn").c_str(), &exists);
        ASSERT_TRUE(exists);
        ASSERT_TRUE(ANIO_LoadControlTable(gCtrl.stream));
        Rec_BuildDefaultRecords();
        gFrame.textures = gFrame.reflections = true;
        gFrame.width = 64;
        gFrame.height = 32;
        gFrame.grid = 2;
        gMapSwitches = MapSwitches{true, true, true, true, true, true, true, true, false, 0, {-1, -1, -1}, 64, 32,
                                   true, true};
        for (int i = 0; i < 16; ++i) gCamera.viewMatrix[i] = gCamera.viewInverse[i] = i % 5 == 0 ? 1.0 : 0.0;
        GRPR_DefaultModifiers(&extras);
        attributes = gDefaultAttributes;
        attributes.kindWord = 0;
        attributes.word2 = 0;
    }
    void TearDown() override {
        ANIO_DisposeFile(gCtrl.stream);
        gCtrl.stream = nullptr;
        EngineJobTest::TearDown();
    }
    // A new-style surface map of the given kind on file `file`, crop 20 x 10, unit scales.
    static MapRecord Placement(int32_t file, uint32_t kind = 10, uint32_t flags = 0x4) {
        MapRecord p = gDefaultMap;
        p.kindWord = int16_t(flags);
        p.wordB = int16_t(kind);
        p.wordC = 1;
        p.wordD = file;
        const int16_t rect[4] = {0, 0, 10, 20};
        std::memcpy(p.rect, rect, sizeof rect);
        for (int i = 0; i < 3; ++i) {
            p.triple1[i] = 0.0;
            p.triple2[i] = 1.0;
        }
        for (int i = 0; i < 16; ++i) p.matrix1[i] = i % 5 == 0 ? 1.0 : 0.0;
        p.value = 0.0;
        p.floatG = 1.0f;
        p.wordH = 0;
        p.wordE = 0;
        return p;
    }
    MapListEntry* Prepare(MapRecord p, bool surface = true, MapListHeader* reuse = nullptr) {
        MapListHeader* before = group.attachmentsTail;
        TRTN_PrepareMap(&group, &p, &extras, surface ? &attributes : nullptr, reuse);
        if (reuse != nullptr) return reinterpret_cast<MapListEntry*>(reuse);
        return group.attachmentsTail != before ? reinterpret_cast<MapListEntry*>(group.attachmentsTail) : nullptr;
    }
    RenderGroup group{};
    MapModifiers extras{};
    AttributeRecord attributes{};
};

TEST_F(MapPrepareTest, MapsThatCannotTakePartAreSkippedOrDropped) {
    struct Case {
        const char* what;
        MapRecord placement;
        bool surface;
        bool prepared;
    };
    MapRecord equalSides = Placement(kWood);
    equalSides.rect[3] = equalSides.rect[1];
    MapRecord oldNothing = Placement(kWood, 0x0201, 0);   // alpha code 2, colour code 1
    MapRecord oldAlpha = Placement(kWood, 0x0301, 0);     // alpha code 3
    MapRecord flatBump = Placement(kWood, 1);
    MapRecord bump = Placement(kWood, 1);
    bump.value = 1.0;
    MapRecord kindZero = Placement(kWood, 0);
    MapRecord kindZeroOpacity = Placement(kWood, 0x80);
    MapRecord off = Placement(kWood, 10, 0x4 | 0x1);
    const Case cases[] = {
        {"special name on a surface map", Placement(kSpecial), true, false},
        {"special name on the reflection map", Placement(kSpecial), false, true},
        {"crop with equal sides", equalSides, true, false},
        {"colour code 1 with alpha code 2", oldNothing, true, false},
        {"colour code 1 with alpha code 3", oldAlpha, true, true},
        {"bump map of height 0", flatBump, true, false},
        {"bump map of height 1", bump, true, true},
        {"kind 0", kindZero, true, false},
        {"kind 0 raising the opacity", kindZeroOpacity, true, true},
        {"map switched off", off, true, false},
    };
    extras.displacement = 0.5f;
    for (const Case& c : cases) {
        MapListEntry* map = Prepare(c.placement, c.surface);
        EXPECT_EQ(map != nullptr, c.prepared) << c.what;
        EXPECT_FALSE(Err_Aborted()) << c.what << ": " << enginetest::KeptMessage();
    }
}

TEST_F(MapPrepareTest, SpecialSourcesPickAnAuxiliaryBufferByKind) {
    struct Case {
        int32_t kinds[3];
        bool switchOn;
        int32_t file;
        uint32_t source;   // 0: skipped
        int32_t error;
    };
    const Case cases[] = {
        {{-1, -1, 0}, true, kWarp2, 4, 0},
        {{1, 0, 2}, true, kWarp2, 3, 0},
        {{-1, -1, -1}, true, kWarp2, 0, 0},
        {{0, 0, 0}, false, kWarp2, 0, 0},
        {{0, 1, -1}, true, kAux1, 0, kTrtnNoAux1Buffer},
        {{0, 1, 2}, true, kAux1, 4, 0},
    };
    for (const Case& c : cases) {
        Err_ResetJobErrors();
        std::memcpy(gMapSwitches.bufferKinds, c.kinds, sizeof c.kinds);
        gMapSwitches.auxiliaryBuffers = c.switchOn;
        MapListEntry* map = Prepare(Placement(c.file));
        SCOPED_TRACE(testing::Message() << c.kinds[0] << " " << c.kinds[1] << " " << c.kinds[2]);
        ASSERT_EQ(map != nullptr, c.source != 0);
        if (map != nullptr) {
            EXPECT_EQ(map->source, c.source);
            EXPECT_EQ(map->image.imageFile, nullptr);   // the map reads the frame's own buffer
            EXPECT_EQ(map->image.imageRect[kRectRight], 64);
        }
        EXPECT_EQ(gJobErrors.number, c.error);
    }
}

TEST_F(MapPrepareTest, ScalesOffsetsTilingAndFacesFollowThePlacement) {
    MapRecord p = Placement(kWood, 10, 0x4 | 0x8000 | 0x400 | 0x8 | 0x800 | 0x20);
    p.triple2[0] = 0.0;
    p.triple2[1] = -0.0;
    p.triple2[2] = std::numeric_limits<double>::quiet_NaN();
    p.triple1[0] = 4.0;
    p.rect[1] = 2;   // crop 18 wide from column 2
    MapListEntry* map = Prepare(p);
    ASSERT_NE(map, nullptr);
    EXPECT_FLOAT_EQ(map->uScale, 1.0f / 18.0f);
    EXPECT_FLOAT_EQ(map->uOffset, (4.0f - 2.0f) / 18.0f);
    EXPECT_FLOAT_EQ(map->vScale, 1.0f / 10.0f);
    EXPECT_FLOAT_EQ(map->wScale, 1.0f / 5.0f);   // projection 1: divided by half the crop height
    EXPECT_EQ(map->image.uTiling, 3u);
    EXPECT_EQ(map->image.vTiling, 1u);
    EXPECT_EQ(map->image.bilinear, 1);
    EXPECT_EQ(map->image.sampleCount, 5);
    EXPECT_FLOAT_EQ(map->image.sampleSpread, 37.5f);
    EXPECT_EQ(map->flags & (kMapApplies | kMapLinear | kMapNeighbours), kMapApplies | kMapLinear | kMapNeighbours);
    EXPECT_EQ(map->header.size, kMapRecordBytes);

    // The screen projection: v grows upwards on the screen.
    MapRecord screen = Placement(kWood);
    screen.wordC = 5;
    map = Prepare(screen);
    ASSERT_NE(map, nullptr);
    EXPECT_FLOAT_EQ(map->uScale, 1.0f / 128.0f);
    EXPECT_FLOAT_EQ(map->vScale, -1.0f / 64.0f);
    EXPECT_FLOAT_EQ(map->uOffset, 0.5f);

    // A cubic reflection map: six faces of one file, no tiling, scales from the crop.
    MapRecord cubic = Placement(kCubic, 14 | 0x4000);
    cubic.wordC = 1;
    map = Prepare(cubic, false);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->projection, 4u);
    EXPECT_EQ(map->image.faceCount, 6u);
    EXPECT_EQ(map->image.uTiling, 0u);
    EXPECT_EQ(map->header.kind, 1);
    EXPECT_NE(map->flags & kMapReflection, 0u);
    EXPECT_FLOAT_EQ(map->uScale, 0.5f);   // 20 x 0.5, relative to the crop of 20
}

TEST_F(MapPrepareTest, OverrideValuesComeOnlyFromAMapsOwnAttributeRecord) {
    MapRecord p = Placement(kWood, 0x0303, 0x100);   // old style, alpha code 3, colour code 3
    attributes = gDefaultAttributes;                  // a record of its own: non-zero first word
    MapListEntry* map = Prepare(p);
    ASSERT_NE(map, nullptr);
    EXPECT_NE(map->overrideValues, nullptr);
    EXPECT_NE(map->flags & kMapOverrides, 0u);
    attributes.kindWord = 0x7FFF;                     // none given
    map = Prepare(p);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->overrideValues, nullptr);
    EXPECT_EQ(map->flags & kMapOverrides, 0u);
    EXPECT_EQ(map->header.kind, 0);                   // still a surface map
}

TEST_F(MapPrepareTest, ARefilledRecordWhoseMapIsNowDroppedStaysInTheListAndLoadsNothing) {
    MapRecord p = Placement(kWood);
    MapListEntry* map = Prepare(p);
    ASSERT_NE(map, nullptr);
    EXPECT_NE(map->flags & kMapApplies, 0u);
    TRTN_CloseMapFiles(&map->image);
    MapRecord dropped = Placement(kWood, 0);
    Prepare(dropped, true, &map->header);
    EXPECT_EQ(group.attachments, &map->header);
    EXPECT_EQ(map->header.next, nullptr);
    EXPECT_NE(map->flags & kMapDropped, 0u);
    EXPECT_EQ(map->flags & kMapApplies, 0u);
    EXPECT_FALSE(TRTN_LoadObjectMap(map, nullptr, nullptr));
}

TEST_F(MapPrepareTest, APreparedPlanarMapReachesItsTexelsOnceLoaded) {
    gSettings.cacheMemory = -32768;
    gPageFile = ANIO_OpenPageFile(nullptr, nullptr);
    CACB_Init();
    Arena_SetPurgeCallback(CACB_Purge);
    CACB_OpenPageFile();
    CACB_AddBuffers(4);
    MapRecord p = Placement(kWood);
    p.rect[1] = 4;   // crop columns 4 to 19
    MapListEntry* map = Prepare(p);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(TRTN_FindOrAddMap(&map->image));
    EXPECT_TRUE(TRTN_LoadObjectMap(map, nullptr, nullptr));
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
    // Object point x = 6.5 is crop column 2.5 - 4 ... u = (6.5 - 4), v = 2.25 rows up from the crop's bottom.
    float x = 6.5f, y = 2.25f, z = 0.0f;
    Map_Project(map, map->projection, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 2.5f);
    EXPECT_FLOAT_EQ(y, 2.25f);
    float texel[4] = {};
    Map_FilterColor(&map->image, texel, 1.0f, x, y, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(texel[1], ByteToUnit[4 + 2]);   // image column 6
    EXPECT_FLOAT_EQ(texel[2], ByteToUnit[10 - 1 - 2]);
    CACB_FreeRecords();
    CACB_FlushPages();
    CACB_ClosePageFile();
    ANIO_DisposeFile(gPageFile);
    gPageFile = nullptr;
}

}  // namespace
