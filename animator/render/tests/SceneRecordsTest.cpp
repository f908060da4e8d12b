// The scene records' bytes: the record-sharing rule, the camera record, world records, light parts, the
// light-exclusion mask, map sub-records, morphs, patch lists, group flags and the mirror transform.
#include "animator/render/GroupRecords.h"
#include "animator/render/LightRecords.h"
#include "animator/render/SceneRecords.h"
#include "animator/scene/NodeHeader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

uint32_t Word(const std::vector<uint8_t>& b, std::size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | uint32_t(b[at + 3]);
}
double F64(const std::vector<uint8_t>& b, std::size_t at) {
    uint64_t bits = (uint64_t(Word(b, at)) << 32) | Word(b, at + 4);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
float F32(const std::vector<uint8_t>& b, std::size_t at) {
    uint32_t bits = Word(b, at);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
// Where a tag's word stands in the bytes, or npos.
std::size_t FindTag(const std::vector<uint8_t>& b, const char (&tag)[5], std::size_t from = 0) {
    for (std::size_t i = from; i + 4 <= b.size(); ++i)
        if (std::memcmp(b.data() + i, tag, 4) == 0) return i;
    return std::string::npos;
}

class RecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) / ("records_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        section = std::make_unique<RenderCtlSection>((folder / "section.tmp").string());
    }
    void TearDown() override {
        section.reset();
        fs::remove_all(folder);
    }
    CtlRecWriter Writer() { return CtlRecWriter{out, table, *section}; }
    fs::path folder;
    ctl::CtlStream out;
    FileTable table;
    std::unique_ptr<RenderCtlSection> section;
};

}  // namespace

TEST_F(RecordTest, SharedRecordStoresOnceRefersBackAndWritesNegativeCachesInline) {
    CtlRecWriter w = Writer();
    int builds = 0;
    auto build = [&] {
        ++builds;
        return std::vector<uint8_t>{1, 2, 3, 4};
    };
    int32_t cache = 0;
    CtlRec_WriteShared(w, ctl::FourCC("GATR"), cache, 4, build);   // stored: -12
    CtlRec_WriteShared(w, ctl::FourCC("GATR"), cache, 4, build);   // back-reference, not built
    int32_t inline_ = -1;
    CtlRec_WriteShared(w, ctl::FourCC("GOUT"), inline_, 4, build);
    const uint8_t expected[] = {'G', 'A', 'T', 'R', 0xFF, 0xFF, 0xFF, 0xF4, 'G', 'A', 'T', 'R', 0xFF, 0xFF, 0xFF, 0xF4,
                                'G', 'O', 'U', 'T', 0, 0, 0, 4, 1, 2, 3, 4};
    EXPECT_EQ(out.Bytes(), std::vector<uint8_t>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(cache, 12);
    EXPECT_EQ(inline_, -1);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(section->RecordCount(), 1);
    EXPECT_EQ(section->RunningSize(), 12 + 4 + 4);
}

TEST_F(RecordTest, CameraRecordZoomFloorAndMirrorLayout) {
    CameraRecord c;
    c.perspective = 0.0;
    c.blurPerspective = -2.0;
    c.blurStepLimit = -3;
    CtlRec_WriteCameraRecord(out, c);
    const std::vector<uint8_t>& b = out.Bytes();
    ASSERT_EQ(b.size(), kCameraRecordBytes);
    EXPECT_EQ(F64(b, 0), 1e-10);
    EXPECT_FALSE(std::signbit(F64(b, 16)));
    EXPECT_EQ(F64(b, 24 + 4 * 8), kAngleScale);
    EXPECT_EQ(F64(b, 24 + 5 * 8), 1e-10);
    EXPECT_EQ(Word(b, 24 + 12 * 8), 0xFFFFFFFDu);   // sign-extended
    EXPECT_EQ(F32(b, b.size() - 8), 1.0f);

    ctl::CtlStream mirror;
    CameraRecord m;
    m.mirrorLayout = true;
    m.nearDistance = 0.0;
    m.clipPlane[0] = 0.5;
    m.clipPlane[2] = -3.0;
    CtlRec_WriteCameraRecord(mirror, m);
    const std::vector<uint8_t>& mb = mirror.Bytes();
    ASSERT_EQ(mb.size(), kCameraRecordBytes + kMirrorClipPlaneBytes);
    EXPECT_EQ(Word(mb, 16), 0x80000000u);   // negative zero
    EXPECT_EQ(F64(mb, 24), 0.5);
    EXPECT_EQ(F64(mb, 40), -3.0);
}

TEST(CameraVariants, NeighbourZoomExtrapolatesAndLightViewSizeIsAtLeastOne) {
    CameraView v;
    v.zoom = 2.0;
    v.neighbourZoom = 2.5;
    v.steppedForward = true;
    v.jitterOn = true;
    v.jitter[0] = 0.25;
    v.jitterScale = 2.0;
    ViewGeometry g;
    g.offsetX = 1.0;
    MotionSettings motion;
    CameraRecord c = CtlRec_CameraOfView(v, g, motion);
    EXPECT_EQ(c.blurPerspective, 1.5);
    EXPECT_EQ(c.centreX, 1.5);
    EXPECT_EQ(c.blurCentreX, 1.0);   // never jittered
    EXPECT_EQ(c.motionScale, 0.5);
    v.hasShutter = true;
    v.shutterAngle = 90.0;
    EXPECT_EQ(CtlRec_CameraOfView(v, g, motion).motionScale, 0.25);
    M3D_Matrix view;
    M3D_MatIdentity(view);
    EXPECT_EQ(CtlRec_LightViewCamera(1.0, 0.5, 256.0, view, motion).viewScale, 256.0);
    EXPECT_EQ(CtlRec_LightViewCamera(1.0, 0.5, 0.2, view, motion).viewScale, 1.0);
    EXPECT_EQ(CtlRec_MapViewCamera(1.0, 512, view, motion).blurViewScale, 512.0);
}

TEST(WorldRecords, NoWorldWritesTheDefaultsAndFogIsClamped) {
    ctl::CtlStream none;
    CtlRec_WriteWorldRecords(none, nullptr);
    const std::vector<uint8_t> expected = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0};
    EXPECT_EQ(none.Bytes(), expected);

    WorldValues w;
    w.flags = (1u << kWorldFogFlag) | (1u << kWorldGradient2Flag);
    w.fogType = 7;   // outside 1..4
    w.fogColourSource = 4;
    w.fogStartDensity = -0.5f;
    w.fogEndDensity = 1.7f;
    w.worldValue = 0.5f;
    w.gradient2Value = 2.0f;
    ctl::CtlStream out;
    CtlRec_WriteWorldRecords(out, &w);
    const std::vector<uint8_t>& b = out.Bytes();
    ASSERT_EQ(b.size(), 4u + 4 + 4 + 4 + 16 + 4 + 12);
    EXPECT_EQ(Word(b, 8), 0u);
    EXPECT_EQ(Word(b, 12), 0xFFFFFFFFu);   // source 4: white
    EXPECT_EQ(F32(b, 24), 0.0f);
    EXPECT_EQ(F32(b, 28), 1.0f);
    EXPECT_EQ(F32(b, 32), 1.0f);           // a world value below 1
    EXPECT_EQ(F32(b, 36), 2.0f);           // the second gradient without the first
}

TEST_F(RecordTest, ImagePlanesOnlyWithAnEnabledPlane) {
    CtlRecWriter w = Writer();
    std::vector<ImagePlane> planes(2);
    planes[0].enabled = planes[1].enabled = false;
    CtlRec_WriteCameraPlanes(w, true, planes);
    EXPECT_TRUE(out.Bytes().empty());
    planes[1].enabled = true;
    planes[1].imageFile = (folder / "plate.img").string();
    planes[1].kind = 2;
    planes[1].flagWord = 0x1F0;
    planes[1].modePair = 0x00030002;
    CtlRec_WriteCameraPlanes(w, false, planes);
    EXPECT_TRUE(out.Bytes().empty());
    CtlRec_WriteCameraPlanes(w, true, planes);
    const std::vector<uint8_t>& b = out.Bytes();
    ASSERT_EQ(b.size(), 4 + kImagePlaneBytes);
    EXPECT_EQ(Word(b, 0), 1u);
    EXPECT_EQ(b[4 + 40], 0xF1);   // low byte of the flags with bit 0 for kind 2
    EXPECT_EQ(b[4 + 41], 3);
    EXPECT_EQ(b[4 + 42], 2);
}

TEST_F(RecordTest, LightPartsFollowFlagsAndType) {
    CtlRecWriter w = Writer();
    LightRecordValues spot;
    spot.type = kLightTypeSpot;
    spot.flags = kLightSpot | kLightShadowMap | kLightSoftShadow;
    spot.softShadowSamples = 1;   // written as 2
    spot.shadowMap.file = (folder / "Shadow1.map").string();
    spot.shadowMap.size4080 = 5.0;
    spot.shadowMap.negateSquare = true;
    CtlRec_WriteLight(w, spot);
    const std::vector<uint8_t>& b = out.Bytes();
    // 4 + 256 + 24 + 4 + 4 + 4 + 8 + 4, soft shadow 8, directions 24, cone 12, shadow map 4 + 4 + 12 + 16 + 8.
    ASSERT_EQ(b.size(), 308u + 8 + 24 + 12 + 44);
    EXPECT_EQ(b[308 + 4] << 8 | b[308 + 5], 2);
    EXPECT_EQ(Word(b, b.size() - 8), uint32_t(-25));
    EXPECT_EQ(Word(b, b.size() - 4), 5u);
}

TEST(LightExclusion, ThirtyThreeSlotsTakeTwoWordsInMachineOrder) {
    EXPECT_EQ(CtlRec_ExclusionMaskBytes(33), 8);
    EXPECT_EQ(CtlRec_ExclusionMaskBytes(32), 4);
    ctl::CtlStream out;
    CtlRec_WriteGLEX(out, {33, 1}, 33);
    const std::vector<uint8_t>& b = out.Bytes();
    ASSERT_EQ(b.size(), 16u);
    EXPECT_EQ(Word(b, 4), 8u);
    uint32_t words[2];
    std::memcpy(words, b.data() + 8, 8);
    EXPECT_EQ(words[0], 0x80000000u);
    EXPECT_EQ(words[1], 0x80000000u);
    ctl::CtlStream none;
    CtlRec_WriteGLEX(none, {34, 0}, 33);   // no slot of the frame
    CtlRec_WriteGLEX(none, {1}, 0);
    EXPECT_TRUE(none.Bytes().empty());
}

TEST(LightExclusion, LinkListsAndProjectionModesDecideWhatLightsAGroup) {
    NodeHeader a{}, b{}, c{};
    struct Case {
        LightLinkList list;
        bool admitsA, admitsB;
    } linkCases[] = {
        {{true, {}}, true, true},
        {{false, {}}, true, true},
        {{true, {&a}}, true, false},
        {{false, {&a}}, false, true},
        {{false, {&a, &b}}, false, false},
    };
    for (const Case& t : linkCases) {
        EXPECT_EQ(CtlRec_LightLinkAdmits(t.list, &a), t.admitsA);
        EXPECT_EQ(CtlRec_LightLinkAdmits(t.list, &b), t.admitsB);
    }
    EXPECT_TRUE(CtlRec_CameraProjectsOnto({kProjectOntoAll, nullptr, {}}, &a));
    EXPECT_FALSE(CtlRec_CameraProjectsOnto({kProjectOntoNone, nullptr, {}}, &a));
    const CameraProjection targeted{kProjectOntoTarget, &a, {&c}};
    EXPECT_TRUE(CtlRec_CameraProjectsOnto(targeted, &a));
    EXPECT_TRUE(CtlRec_CameraProjectsOnto(targeted, &c));
    EXPECT_FALSE(CtlRec_CameraProjectsOnto(targeted, &b));
    // Without a target, mode 2 must not take a missing group for its target.
    EXPECT_FALSE(CtlRec_CameraProjectsOnto({kProjectOntoTarget, nullptr, {}}, nullptr));
}

TEST(LightExclusion, ListsFollowEachFramesSlotNumbering) {
    NodeHeader a{}, b{}, c{};
    std::vector<LightRecordValues> records(33);
    ProjectorLightValues projector;
    LightBlock block;
    for (LightRecordValues& r : records) block.lights.push_back({&r, true, 0, {}});
    block.lights[0].live = false;
    block.lights[0].links = {true, {&b}};        // admits b alone, but not live in the first frame
    block.lights[1].links = {false, {&a}};       // excludes a
    block.lights[32].links = {true, {&b}};       // admits b alone
    block.projectors.push_back({&projector, true, 0, {kProjectOntoTarget, &b, {}}});
    LightSlotWorld world;
    world.domeLights = true;
    world.directions.assign(4, {0.0, 0.0, 1.0});
    block.worlds.push_back(world);

    LightExclusionLists lists;
    CtlRec_BuildExclusionLists(lists, block, {&a, &b, &c});
    // 33 lights, a projector map and four dome lights: 38 bits in two words.
    EXPECT_EQ(lists.mask.size(), 2u);

    ASSERT_EQ(CtlRec_AssignLightSlots(block), 37);
    std::vector<int32_t> slots;
    ASSERT_TRUE(CtlRec_BuildExclusionMask(lists, &a, slots));
    EXPECT_EQ(slots, (std::vector<int32_t>{1, 32, 33}));
    EXPECT_EQ(lists.mask[0], 0x80000001u);
    EXPECT_EQ(lists.mask[1], 0x80000000u);
    EXPECT_FALSE(CtlRec_BuildExclusionMask(lists, &b, slots));
    EXPECT_TRUE(slots.empty());
    EXPECT_EQ(lists.mask[0] | lists.mask[1], 0u);
    // c is excluded only by the light without a slot, by the last light and by the projector.
    ASSERT_TRUE(CtlRec_BuildExclusionMask(lists, &c, slots));
    EXPECT_EQ(slots, (std::vector<int32_t>{32, 33}));

    // The next frame numbers the first light too: every later slot moves up by one.
    block.lights[0].live = true;
    ASSERT_EQ(CtlRec_AssignLightSlots(block), 38);
    ASSERT_TRUE(CtlRec_BuildExclusionMask(lists, &a, slots));
    EXPECT_EQ(slots, (std::vector<int32_t>{1, 2, 33, 34}));
    ctl::CtlStream glex;
    CtlRec_WriteGLEX(glex, slots, 38);
    ASSERT_EQ(glex.Bytes().size(), 16u);
    EXPECT_EQ(Word(glex.Bytes(), 4), 8u);

    CtlRec_FreeExclusionLists(lists);
    EXPECT_TRUE(lists.mask.empty());
    EXPECT_FALSE(CtlRec_BuildExclusionMask(lists, &a, slots));
}

TEST(LightExclusion, AnEmptySceneStillHasAMaskWord) {
    NodeHeader a{};
    LightBlock block;
    LightExclusionLists lists;
    CtlRec_BuildExclusionLists(lists, block, {&a});
    EXPECT_EQ(lists.mask.size(), 1u);
    std::vector<int32_t> slots{7};
    EXPECT_FALSE(CtlRec_BuildExclusionMask(lists, &a, slots));
    EXPECT_TRUE(slots.empty());
}

TEST(PatchList, RunsArePaddedToWholeDoubleWords) {
    std::vector<uint8_t> stored(64, 0), current(64, 0);
    for (int i = 3; i < 6; ++i) current[std::size_t(i)] = 1;
    for (int i = 20; i < 28; ++i) current[std::size_t(i)] = 2;
    const std::vector<uint8_t> list = CtlRec_BuildPatchList(stored, current);
    ASSERT_EQ(list.size(), 16u + 24u);
    EXPECT_EQ(Word(list, 0), 3u);
    EXPECT_EQ(Word(list, 4), 3u);
    EXPECT_EQ(Word(list, 16), 20u);
    EXPECT_EQ(Word(list, 20), 8u);
    EXPECT_TRUE(CtlRec_BuildPatchList(stored, stored).empty());
}

TEST_F(RecordTest, DeformationStoresTheBlobOnceAndPatchesLaterFrames) {
    CtlRecWriter w = Writer();
    std::vector<uint8_t> stored;
    int32_t cache = 0;
    DeformationValues d;
    d.deformed = true;
    d.storedBlob = &stored;
    d.frameBlob = std::vector<uint8_t>(32, 7);
    CtlRec_WriteDeformation(w, d, cache);
    EXPECT_EQ(cache, 12);
    EXPECT_EQ(out.Bytes().size(), 8u);   // DEFM -12, no DDEF
    CtlRec_WriteDeformation(w, d, cache);
    EXPECT_EQ(out.Bytes().size(), 16u);  // unchanged: the same DEFM, no DDEF
    d.frameBlob[4] = 9;
    CtlRec_WriteDeformation(w, d, cache);
    const std::vector<uint8_t>& b = out.Bytes();
    ASSERT_EQ(b.size(), 16u + 8 + 8 + 16);
    EXPECT_EQ(FindTag(b, "DDEF"), 24u);
    EXPECT_EQ(Word(b, 28), 16u);
    EXPECT_EQ(section->RecordCount(), 1);
}

TEST_F(RecordTest, DeformationWhoseStructureChangedIsStoredWhole) {
    CtlRecWriter w = Writer();
    std::vector<uint8_t> stored;
    int32_t cache = 0;
    DeformationValues d;
    d.deformed = true;
    d.storedBlob = &stored;
    d.frameBlob = std::vector<uint8_t>(32, 7);
    CtlRec_WriteDeformation(w, d, cache);
    const int32_t first = cache;
    d.frameBlob = std::vector<uint8_t>(48, 7);   // one more deformer: a longer blob
    CtlRec_WriteDeformation(w, d, cache);
    EXPECT_NE(cache, first);
    EXPECT_EQ(section->RecordCount(), 2);
    EXPECT_EQ(stored.size(), 48u);
    EXPECT_EQ(FindTag(out.Bytes(), "DDEF"), std::string::npos);
}

TEST_F(RecordTest, MapSubRecordsAndOptionWordD) {
    CtlRecWriter w = Writer();
    std::vector<MapRecordValues> maps(3);
    maps[0].opacity = 1.0f;
    maps[0].imageFile = (folder / "wood.img").string();
    maps[0].modeWord = 2;
    maps[0].clip = 0.0f;
    maps[1].kind = MapRecordKind::kReflection;
    maps[1].opacity = 0.999f;
    maps[1].imageFile = (folder / "Mirror7.map").string();
    maps[2].kind = MapRecordKind::kShader;
    maps[2].shaderFile = (folder / "marble.shd").string();
    maps[2].shader.data = {1, 2, 3};
    CtlRec_WriteMaps(w, maps, kWordDReflections | kWordDShaders);
    const std::vector<uint8_t>& b = out.Bytes();
    EXPECT_EQ(FindTag(b, "TMMN"), std::string::npos);
    EXPECT_EQ(FindTag(b, "RMMN"), 0u);
    EXPECT_NE(FindTag(b, "RFRM"), std::string::npos);
    EXPECT_NE(FindTag(b, "ROPA"), std::string::npos);
    EXPECT_NE(FindTag(b, "SHAD"), std::string::npos);
    EXPECT_EQ(section->RecordCount(), 2);
    EXPECT_EQ(section->RunningSize(), 12 + 4 + 256 + 4 + 84 + 3);

    ctl::CtlStream textures;
    CtlRecWriter t{textures, table, *section};
    CtlRec_WriteMaps(t, maps, kWordDTextures);
    const std::vector<uint8_t>& tb = textures.Bytes();
    EXPECT_EQ(FindTag(tb, "TMMN"), 0u);
    EXPECT_EQ(FindTag(tb, "TOPA"), std::string::npos);
    const std::size_t clip = FindTag(tb, "TCLP");
    ASSERT_NE(clip, std::string::npos);
    EXPECT_EQ(clip + 8, tb.size());
}

TEST_F(RecordTest, MorphEntriesCarryChunkHeaderOffsets) {
    CtlRecWriter w = Writer();
    MorphTargetValues a{0.5f, 0.75f, true, (folder / "smile.viru").string(), 20, 0};
    CtlRec_WriteMORF(w, {a});
    const std::vector<uint8_t>& b = out.Bytes();
    ASSERT_EQ(b.size(), 8u + 20);
    EXPECT_EQ(Word(b, 4), 20u);
    EXPECT_EQ(F32(b, 8), 0.5f);
    EXPECT_EQ(F32(b, 12), 0.25f);   // extrapolated backwards
    EXPECT_EQ(Word(b, 20), 12u);
    EXPECT_EQ(Word(b, 24), 0u);     // no normal chunk
    ctl::CtlStream none;
    CtlRecWriter n{none, table, *section};
    CtlRec_WriteMORF(n, {});
    EXPECT_TRUE(none.Bytes().empty());
}

TEST(GroupFlags, TakingPartAndInstanceFlags) {
    GroupPassInputs hidden;
    hidden.renderOptions = 1u << 4;
    for (PassKind k : {kPassMain, kPassMirror, kPassEnvironment}) EXPECT_FALSE(CtlRec_GroupTakesPart(hidden, k));
    EXPECT_TRUE(CtlRec_GroupTakesPart(hidden, kPassLightView));
    EXPECT_TRUE(CtlRec_GroupTakesPart(hidden, kPassGlowLayer));
    GroupPassInputs excluded;
    excluded.passLightAdmits = false;
    EXPECT_FALSE(CtlRec_GroupTakesPart(excluded, kPassLightView));
    GroupPassInputs empty;
    empty.hasGeometry = false;
    EXPECT_FALSE(CtlRec_GroupTakesPart(empty, kPassGlowLayer));

    const struct {
        int32_t level, count;
        uint32_t low;
    } levels[] = {{-1, 0, 7}, {-1, 4, 3}, {5, 4, 3}, {2, 4, 2}, {5, 0, 5}};
    for (const auto& c : levels) {
        GimnFlagInputs in;
        in.exportLevel = c.level;
        in.levelCount = c.count;
        EXPECT_EQ(CtlRec_GimnFlags(in, kPassMain) & 7u, c.low) << c.level << " " << c.count;
    }
    GimnFlagInputs in;
    in.renderFlags = 0x80000F00u;
    in.renderOptions = (1u << 0) | (1u << 2);
    in.deformed = true;
    in.deformByte1 = true;
    in.ownerIsGroupOrMaterial = true;
    in.ownerAttributeWord = 1u << 3;
    const uint32_t main = CtlRec_GimnFlags(in, kPassMain);
    EXPECT_EQ(main & (1u << 31), 0u);
    EXPECT_EQ(main & ((1u << 30) | (1u << 23) | (1u << 19) | (1u << 14) | (1u << 13) | (1u << 10) | (1u << 6)),
              (1u << 30) | (1u << 23) | (1u << 19) | (1u << 14) | (1u << 13) | (1u << 10) | (1u << 6));
    EXPECT_EQ(main & ((1u << 11) | (1u << 9) | (1u << 8) | (1u << 5)), 0u);
    EXPECT_TRUE(CtlRec_GimnFlags(in, kPassMirror) & (1u << 11));   // option bit 0 in a reflection pass
}

TEST(Mirror, ReflectsAcrossItsPlaneAndAnEdgeOnMirrorIsNotVisible) {
    // A mirror in the plane z = 2 of the world, seen by a camera at the origin looking along z.
    M3D_Matrix placement, view, mirror;
    M3D_MatIdentity(placement);
    placement[3][2] = 2.0;
    M3D_MatIdentity(view);
    double clip[3];
    ASSERT_TRUE(CtlRec_MirrorTransform(placement, view, mirror, clip));
    double p[3] = {0.5, 0.25, 0.0};
    M3D_TransformPoint(mirror, p);
    EXPECT_NEAR(p[2], 4.0, 1e-12);
    EXPECT_NEAR(p[0], 0.5, 1e-12);
    EXPECT_NEAR(clip[0], 0.0, 1e-12);
    EXPECT_NEAR(clip[1], 0.0, 1e-12);
    EXPECT_NEAR(clip[2], 2.0, 1e-12);
    // Turned 90 degrees about y, the camera sees it edge-on: no clip plane, no mirror pass.
    M3D_Matrix edgeOn = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 2, 1}};
    clip[0] = clip[1] = clip[2] = 7.0;
    EXPECT_FALSE(CtlRec_MirrorTransform(edgeOn, view, mirror, clip));
    M3D_Matrix flat = {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    EXPECT_FALSE(CtlRec_MirrorTransform(flat, view, mirror, clip));
}
