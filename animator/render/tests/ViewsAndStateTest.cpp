// Camera view adjustments, light flags, projector and dome lights, blur and attribute blocks, and the
// writers' export state over scene elements: cache reset, write-every-frame, glow-layer words, hiding.
#include "animator/render/CameraViews.h"
#include "animator/render/ExportState.h"
#include "animator/render/GlowLayers.h"
#include "animator/render/GroupRecords.h"
#include "animator/render/LightRecords.h"
#include "animator/render/SceneValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementAnimation.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/KeyInterpolation.h"
#include "animator/scene/ElementHierarchy.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/Hierarchy.h"
#include "animator/scene/SceneList.h"

namespace {

void Point(const M3D_Matrix m, double x, double y, double z, double out[3]) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    M3D_TransformPoint(m, out);
}

uint32_t Word(const std::vector<uint8_t>& b, std::size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | uint32_t(b[at + 3]);
}

}  // namespace

TEST(CameraViews, FacesObjectFramesAndStereoEyes) {
    M3D_Matrix view;
    double p[3];
    // Face 2 turns the view half round about y; face 5 a quarter about x.
    M3D_MatIdentity(view);
    Camera_FaceRotation(2, view);
    Point(view, 0, 0, 5, p);
    EXPECT_NEAR(p[2], -5.0, 1e-12);
    M3D_MatIdentity(view);
    Camera_FaceRotation(5, view);
    Point(view, 0, 0, 5, p);
    EXPECT_NEAR(std::fabs(p[1]), 5.0, 1e-12);

    // An object-movie frame beyond rows x columns leaves the view; frame 1 turns by the start angles.
    ObjectMovieGrid grid;
    grid.rows = 2;
    grid.columns = 4;
    grid.tiltStart = grid.tiltEnd = 0.0;
    M3D_MatIdentity(view);
    Camera_ObjectMovieRotation(9, 10.0, grid, view);
    EXPECT_TRUE(M3D_MatIsIdentity(view));
    // Frame 3: half way round, about the point at the aim distance, which stays where it is.
    Camera_ObjectMovieRotation(3, 10.0, grid, view);
    Point(view, 0, 0, 10, p);
    EXPECT_NEAR(p[0], 0.0, 1e-9);
    EXPECT_NEAR(p[2], 10.0, 1e-9);
    Point(view, 0, 0, 0, p);
    EXPECT_NEAR(p[2], 20.0, 1e-9);

    StereoValues stereo;
    stereo.mode = 2;
    stereo.separation = 0.5;
    M3D_MatIdentity(view);
    Camera_ApplyStereo(kEyeLeft, stereo, view);
    Point(view, 0, 0, 0, p);
    EXPECT_NEAR(p[0], 0.25, 1e-12);
    stereo.mode = -1;
    M3D_MatIdentity(view);
    Camera_ApplyStereo(kEyeRight, stereo, view);
    EXPECT_TRUE(M3D_MatIsIdentity(view));
    // Turning for the eyes keeps the convergence point in place and moves the eye sideways.
    stereo.mode = 0;
    stereo.convergence = 10.0;
    M3D_MatIdentity(view);
    Camera_ApplyStereo(kEyeRight, stereo, view);
    Point(view, 0, 0, 10, p);
    EXPECT_NEAR(p[0], 0.0, 1e-9);
    EXPECT_NEAR(p[2], 10.0, 1e-9);

    // An environment face looks from its centre: the centre comes to the origin, the face direction to +z.
    const double centre[3] = {1, 2, 3};
    for (int16_t face = 1; face <= 6; ++face) {
        Camera_FaceView(face, centre, view);
        Point(view, 1, 2, 3, p);
        EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 0.0, 1e-18) << face;
    }
    Camera_FaceView(4, centre, view);
    Point(view, 2, 2, 3, p);   // one unit along +x
    EXPECT_NEAR(p[2], 1.0, 1e-12);
    ViewGeometry g;
    CameraRecord c = CtlRec_EnvironmentFaceCamera(centre, 4, g, MotionSettings{});
    EXPECT_EQ(c.perspective, 0.5);
    EXPECT_TRUE(M3D_MatEqual(c.viewMatrix, c.blurViewMatrix));
}

TEST(LightFlags, TableOfSwitches) {
    const struct {
        const char* name;
        void (*set)(LightFlagInputs&);
        uint32_t bits;
    } cases[] = {
        {"nothing on", [](LightFlagInputs&) {}, (1u << 29) | (1u << 30) | (1u << 31)},
        {"falloff with a zero channel", [](LightFlagInputs& i) { i.falloffSwitch = true; }, 0},
        {"falloff", [](LightFlagInputs& i) { i.falloffSwitch = true; i.falloffChannel = 3; }, 1u << 0},
        {"spot", [](LightFlagInputs& i) { i.type = kLightTypeSpot; }, 1u << 1},
        {"aimed", [](LightFlagInputs& i) { i.type = kLightTypeAimed; }, 1u << 5},
        {"maps without pre-render", [](LightFlagInputs& i) { i.castsShadows = true; }, 0},
        {"maps", [](LightFlagInputs& i) { i.castsShadows = true; i.preRenderFlags = 1; }, 1u << 4},
        {"traced", [](LightFlagInputs& i) { i.castsShadows = true; i.shadowMethod = 1; i.shadowOptions = 3; },
         (1u << 16) | (1u << 18) | (1u << 19)},
        {"flare outside the main pass",
         [](LightFlagInputs& i) { i.flarePlugIn = i.lensFlaresOption = true; i.passKind = kPassLightView; }, 0},
        {"flare", [](LightFlagInputs& i) { i.flarePlugIn = i.lensFlaresOption = true; i.flareOptions = 0x3B; },
         (1u << 6) | (1u << 7) | (1u << 13) | (1u << 10) | (1u << 11) | (1u << 12) | (1u << 9) | (1u << 15)},
        {"image", [](LightFlagInputs& i) { i.hasImage = true; }, 1u << 8},
        {"volumes", [](LightFlagInputs& i) { i.firstVolumeSwitch = i.firstCountSwitch = i.secondShapeActive = true; },
         (1u << 2) | (1u << 26) | (1u << 23)},
        {"switches", [](LightFlagInputs& i) { i.switchA = i.switchB = i.switchC = i.switchD = i.switchE = true; },
         (1u << 27) | (1u << 28)},
    };
    for (const auto& c : cases) {
        LightFlagInputs in;
        c.set(in);
        const uint32_t always = (in.switchC ? 0 : 1u << 29) | (in.switchE ? 0 : 1u << 31) |
                                (!in.switchD || in.type == kLightTypeAimed ? 1u << 30 : 0);
        EXPECT_EQ(CtlRec_LightFlags(in), c.bits | always) << c.name;
    }
}

TEST(ProjectorAndDomeLights, FixedPartsAndImageUseBits) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "projector_light";
    std::filesystem::create_directories(folder);
    {
        ctl::CtlStream out;
        FileTable table;
        RenderCtlSection section((folder / "section.tmp").string());
        CtlRecWriter w{out, table, section};
        ProjectorLightValues p;
        p.sequenceFolder = (folder / "frames").string();
        p.imageFile = (folder / "frames" / "f0001.img").string();
        p.rect[2] = 240;
        p.rect[3] = 320;
        p.cameraZoom = 2.0;
        p.renderedWidth = 320;
        p.renderedHeight = 240;
        p.imageUseMode = 3;
        p.mapFlags = (1u << 7) | (1u << 1) | (1u << 11);
        p.wrapModes[0] = 2;
        p.wrapModes[1] = 9;
        CtlRec_WriteProjectorLight(w, p);
        const std::vector<uint8_t>& b = out.Bytes();
        // Common part 308, shadow-map part 4 + 32 + 8, image part 4 + 4 + 8 + 8 + 8 + 4 + 4 + 4 + 4 + 4.
        ASSERT_EQ(b.size(), 308u + 44 + 52);
        EXPECT_EQ(Word(b, 288), 2u);
        EXPECT_EQ(Word(b, 292), (1u << 4) | (1u << 8) | (1u << 14) | (1u << 30));
        EXPECT_EQ(Word(b, 308 + 36), 25u);
        const std::size_t image = 308 + 44;
        float zoom;
        uint32_t bits = Word(b, image + 24);
        std::memcpy(&zoom, &bits, 4);
        EXPECT_FLOAT_EQ(zoom, 1.5f);   // reduced by 240/320
        EXPECT_EQ(b[b.size() - 4], 0x0F);
        EXPECT_EQ(b[b.size() - 3], 2);
        EXPECT_EQ(b[b.size() - 2], 0);   // a wrap mode above 3 counts as 0
    }
    std::filesystem::remove_all(folder);

    ctl::CtlStream dome;
    const double d[3] = {0, -1, 0};
    CtlRec_WriteWorldLight(dome, d, 4);
    const std::vector<uint8_t>& b = dome.Bytes();
    ASSERT_EQ(b.size(), 4u + 256 + 24 + 4 + 4 + 4 + 8 + 4 + 24);
    EXPECT_EQ(Word(b, 4 + 256 + 24 + 8), (1u << 16) | (1u << 30));
    float intensity;
    uint32_t bits = Word(b, 4 + 256 + 24 + 12 + 8);
    std::memcpy(&intensity, &bits, 4);
    EXPECT_EQ(intensity, 0.25f);
}

TEST(GroupBlocks, BlurBlockAndAttributeBlock) {
    EXPECT_FALSE(CtlRec_WritesBlur(0, 1));
    EXPECT_FALSE(CtlRec_WritesBlur(1, 0));
    EXPECT_TRUE(CtlRec_WritesBlur(2, 2));
    M3D_Matrix m;
    M3D_MatIdentity(m);
    GroupBlurRecord one = CtlRec_BlurBlock(1, 1, 0.8f, 0.5, 7, m);
    EXPECT_EQ(one.word1, (1u << 31) | (1u << 30));
    EXPECT_EQ(one.value, 0.5f);
    GroupBlurRecord two = CtlRec_BlurBlock(1, 2, 0.0f, 0.5, 7, m);
    EXPECT_EQ(two.word1, 0u);   // mode 2 needs export bit 1
    two = CtlRec_BlurBlock(2, 2, 0.3f, 0.0, 7, m);
    EXPECT_EQ(two.word1, (1u << 31) | (1u << 28) | (1u << 30));
    EXPECT_EQ(two.value, 0.3f);

    EXPECT_EQ(CtlRec_AttributeWord(0x1234, false, 0x00FF, 0x0000), 0x1234);
    EXPECT_EQ(CtlRec_AttributeWord(0x1234, true, 0x00FF, 0x0000), 0x007F);
    EXPECT_EQ(CtlRec_AttributeWord(0x1234, true, 0x0001, 0x0080), 0x0081);
    SurfaceRecord resolved, owner;
    Prj_InitSurface(resolved);
    Prj_InitSurface(owner);
    owner.factor[3] = 0.75f;
    resolved.colour[7][1] = 200;
    CtlRec_PrepareAttributes(resolved, owner, 0x0044);
    EXPECT_EQ(resolved.flags, 0x0044);
    EXPECT_EQ(resolved.factor[3], 0.75f);
    EXPECT_EQ(resolved.colour[7][1], 200);   // the diffuse factor as the group has it

    GroupPassInputs zero;
    zero.plugInGroup = true;
    zero.plugInId = 0;
    EXPECT_FALSE(CtlRec_GroupTakesPart(zero, kPassGlowLayer));
}

namespace {

// A parent group P with a child group C, and a plain root group R, as scene elements.
class SceneGroups : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Elem_RegisterRecordKinds();
        for (NodeHeader** e : {&parent, &child, &root}) {
            *e = Elem_CreateRecord(5);
            Scene_AddElement(*e);
            Elem_SetRendered(*e, 1);
        }
        Node_SetParent(child, parent);
        Hier_RebuildLinks();
        for (NodeHeader* e : {parent, child, root}) {
            GroupExportState s;
            s.element = e;
            groups.push_back(s);
        }
    }
    void TearDown() override {
        Render_FreeGlowLayers();
        Hier_FreeBottomUpList();
        Scene_Reset();
        for (NodeHeader** e : {&parent, &child, &root}) Elem_FreeRecord(e);
    }
    NodeHeader* parent = nullptr;
    NodeHeader* child = nullptr;
    NodeHeader* root = nullptr;
    std::vector<GroupExportState> groups;
};

}  // namespace

TEST_F(SceneGroups, PrePassResetsCachesAndAParentsAttachmentMakesChildrenWriteEveryFrame) {
    int32_t mapCache = 44;
    groups[2].mapCaches.push_back(&mapCache);
    groups[2].caches.gimn = 12;
    groups[2].renderOptions = 1u << 3;
    CtlRec_ResetExportState(groups);
    EXPECT_EQ(groups[2].caches.gimn, 0);
    EXPECT_EQ(mapCache, 0);
    EXPECT_TRUE(groups[2].writeEveryFrame);   // a pass-dependent render option
    EXPECT_FALSE(groups[0].writeEveryFrame);
    EXPECT_FALSE(groups[1].writeEveryFrame);
    // The parent is attached to the root: its placement, and its child's, change over time.
    Node_SetAttachment(parent, root, 1);
    CtlRec_ResetExportState(groups);
    EXPECT_TRUE(groups[0].writeEveryFrame);
    EXPECT_TRUE(groups[1].writeEveryFrame);
    EXPECT_FALSE(Elem_HasAnimatedTransform(root));
    Node_SetAttachment(parent, nullptr, 1);
}

TEST_F(SceneGroups, GlowLayerWordsFollowTheSelectedLayer) {
    GlowLayer*& list = Render_GlowLayers();
    GlowLayer* first = Render_CreateGlowLayer(nullptr, 2.0, 1.0);
    GlowLayer* second = Render_CreateGlowLayer(nullptr, 2.0, 1.0);
    Render_InsertGlowLayer(list, first, nullptr);
    Render_InsertGlowLayer(list, second, nullptr);
    second->members.push_back({kGlowMemberOn, child});
    second->members.push_back({0, root});   // off: not a member for the glow
    CtlRec_SelectGlowLayer(groups, second);
    EXPECT_EQ(groups[0].glowLayerWord, 0);
    EXPECT_EQ(groups[1].glowLayerWord, 2);
    EXPECT_EQ(groups[2].glowLayerWord, 0);
    CtlRec_SelectGlowLayer(groups, nullptr);
    for (const GroupExportState& g : groups) EXPECT_EQ(g.glowLayerWord, -1);
}

TEST_F(SceneGroups, HidingAPlugInGroupKeepsItsDescendantsLiveBits) {
    Elem_SetRendered(child, 0);
    CtlRec_HideGroup(parent, true);
    EXPECT_FALSE(Elem_IsRendered(parent));
    EXPECT_FALSE(Elem_IsRendered(child));
    CtlRec_ShowGroup(parent, true);
    EXPECT_TRUE(Elem_IsRendered(parent));
    EXPECT_FALSE(Elem_IsRendered(child));   // it was not live before
    Elem_SetRendered(child, 1);
    CtlRec_HideGroup(parent, false);
    EXPECT_TRUE(Elem_IsRendered(child));     // only a plug-in group's descendants are touched
    CtlRec_ShowGroup(parent, false);
    EXPECT_TRUE(Elem_IsRendered(parent));
}

TEST(LightBlock, SlotsForLiveLightsProjectorsWithFoldersAndDomeLights) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "light_block";
    std::filesystem::create_directories(folder);
    {
        ctl::CtlStream out;
        FileTable table;
        RenderCtlSection section((folder / "section.tmp").string());
        CtlRecWriter w{out, table, section};
        LightRecordValues first, second;
        ProjectorLightValues withFolder, without;
        withFolder.sequenceFolder = (folder / "seq").string();
        withFolder.imageFile = (folder / "seq" / "a.img").string();
        LightBlock block;
        block.lights = {{&first, false, 9, {}}, {&second, true, 0, {}}};
        block.projectors = {{&without, false, 0, {}}, {&withFolder, true, 0, {}}};
        LightSlotWorld dome;
        dome.domeLights = true;
        dome.directions = {{{0, -1, 0}}, {{1, 0, 0}}, {{0, 0, 1}}, {{-1, 0, 0}}};
        LightSlotWorld off;
        off.directions = {{{0, -1, 0}}};
        block.worlds = {off, dome};
        EXPECT_EQ(CtlRec_WriteLightBlock(w, block, kPassMain), 6);
        EXPECT_EQ(block.lights[0].slot, 0);
        EXPECT_EQ(block.lights[1].slot, 1);
        EXPECT_EQ(block.projectors[0].slot, 0);
        EXPECT_EQ(block.projectors[1].slot, 2);
        EXPECT_EQ(block.worlds[0].firstSlot, 0);
        EXPECT_EQ(block.worlds[1].firstSlot, 3);
        const std::vector<uint8_t>& b = out.Bytes();
        ASSERT_EQ(b.size(), 4u + 308 + (308 + 44 + 52) + 4 * 332);
        EXPECT_EQ(Word(b, 0), 6u);
        uint32_t bits = Word(b, b.size() - 24 - 4);
        float intensity;
        std::memcpy(&intensity, &bits, 4);
        EXPECT_EQ(intensity, 0.25f);

        ctl::CtlStream view;
        CtlRecWriter v{view, table, section};
        EXPECT_EQ(CtlRec_WriteLightBlock(v, block, kPassLightView), 6);
        EXPECT_EQ(view.Bytes(), std::vector<uint8_t>(4, 0));
    }
    std::filesystem::remove_all(folder);

    float cone[3];
    CtlRec_SpotCone(40.0, 10.0, true, 2.0, cone);
    EXPECT_EQ(cone[0], 20.0f);
    EXPECT_EQ(cone[1], 15.0f);
    EXPECT_EQ(cone[2], 2.0f);
    CtlRec_SpotCone(40.0, 10.0, false, 2.0, cone);
    EXPECT_EQ(cone[1], 5.0f);
}

TEST(LightPlacement, CameraAndAmbientLightsAndWorldPositionsWithExtrapolation) {
    LightRecordValues out;
    LightPlacementInputs camera;
    camera.type = kLightTypeCamera;
    camera.position[0] = 5.0;
    CtlRec_LightPlacement(camera, out);
    EXPECT_EQ(out.position[2], -1.0f);
    EXPECT_EQ(out.position[0], 0.0f);
    EXPECT_EQ(out.neighbourPosition[2], -1.0f);

    LightPlacementInputs spot;
    spot.type = kLightTypeSpot;
    spot.position[0] = 1.0;
    spot.neighbourPosition[0] = 2.0;
    M3D_MatIdentity(spot.parent);
    spot.parent[3][2] = 10.0;            // the parent moved 10 along z
    M3D_MatIdentity(spot.neighbourParent);
    spot.neighbourParent[3][2] = 11.0;
    spot.aim[2] = -5.0;
    spot.neighbourAim[2] = -4.0;
    spot.steppedForward = true;
    CtlRec_LightPlacement(spot, out);
    EXPECT_EQ(out.position[0], 1.0f);
    EXPECT_EQ(out.position[2], 10.0f);
    EXPECT_EQ(out.neighbourPosition[0], 0.0f);   // 2 x 1 - 2
    EXPECT_EQ(out.neighbourPosition[2], 9.0f);   // 2 x 10 - 11
    EXPECT_EQ(out.direction[0], 1.0f);           // P - A: (1, 0, 10) - (0, 0, 5)
    EXPECT_EQ(out.direction[2], 5.0f);
    EXPECT_EQ(out.neighbourDirection[2], 5.0f);  // 9 - (2 x 5 - 6)

    spot.hasTarget = true;
    spot.targetCorner[2] = 1.0;
    spot.steppedForward = false;
    CtlRec_LightPlacement(spot, out);
    EXPECT_EQ(out.direction[2], 14.0f);          // the target's corner without the parent matrix: 10 - (-4)
}

namespace {

// Appends a channel with a constant value to an element's list.
ChannelRecord* AddChannel(ChannelRecord*& list, NodeHeader* element, int32_t id, int16_t kind, int16_t valueType,
                          const void* value) {
    ChannelRecord* c = Chan_Create(kind, id, 0, 1, 1, 1, element, nullptr, 0, 0, 5, nullptr, kInterpLinear, valueType,
                                   value);
    if (list == nullptr) list = c;
    else Node_InsertAfter(Node_GetLast(&list->header), &c->header);
    return c;
}

}  // namespace

TEST_F(SceneGroups, WorldAndCameraValuesComeFromTheirChannels) {
    NodeHeader* world = Elem_CreateRecord(13);
    ChannelRecord* channels = nullptr;
    const uint8_t background[4] = {255, 10, 20, 30};
    const double start = 3.0, density = 1.7, value = 0.5;
    AddChannel(channels, world, 2400, kChannelColour, kValueColourAlpha, background);
    AddChannel(channels, world, 2100, kChannelScalar, kValueDouble, &start);
    AddChannel(channels, world, 2130, kChannelScalar, kValueDouble, &density);
    AddChannel(channels, world, 2500, kChannelScalar, kValueDouble, &value);
    Elem_AsSmall(world)->channels = channels;
    EvalRequest request;
    Chan_InitEvalRequest(&request, 3, 0, 1, 1.0 / 30.0, 1.0 / 30.0);
    WorldFields fields;
    fields.flags = (1u << kWorldBackgroundFlag) | (1u << kWorldFogFlag);
    fields.fogType = 2;
    fields.fogColourSource = 3;
    const WorldValues w = CtlRec_WorldValuesOf(world, fields, request);
    EXPECT_EQ(w.background[1], 10);
    EXPECT_EQ(w.background[3], 30);
    EXPECT_EQ(w.fogStart, 3.0f);
    EXPECT_EQ(w.fogEndDensity, 1.7f);
    ctl::CtlStream out;
    CtlRec_WriteWorldRecords(out, &w);
    const std::vector<uint8_t>& b = out.Bytes();
    ASSERT_EQ(b.size(), 36u);
    EXPECT_EQ(Word(b, 4), 0xFF0A141Eu);    // the background colour
    EXPECT_EQ(Word(b, 12), 0xFF0A141Eu);   // fog colour from the background (source 3)
    EXPECT_EQ(Word(b, 28), 0x3F800000u);   // end density clamped to 1
    EXPECT_EQ(Word(b, 32), 0x3F800000u);   // a world value below 1 is written as 1
    Elem_FreeRecord(&world);

    NodeHeader* camera = Elem_CreateRecord(1);
    ChannelRecord* cameraChannels = nullptr;
    const double zoom = 2.5, shutter = 90.0;
    AddChannel(cameraChannels, camera, 2000, kChannelScalar, kValueDouble, &zoom);
    AddChannel(cameraChannels, camera, 2050, kChannelScalar, kValueDouble, &shutter);
    Elem_AsFull(camera)->channels = cameraChannels;
    const CameraView view = CtlRec_CameraViewOf(camera, request, request, false, true);
    EXPECT_EQ(view.zoom, 2.5);
    EXPECT_EQ(view.neighbourZoom, 2.5);
    EXPECT_EQ(view.shutterAngle, 90.0);
    // An element at rest: its view matrix is the identity with the second axis negated.
    EXPECT_EQ(view.viewMatrix[1][1], -1.0);
    EXPECT_EQ(view.viewMatrix[0][0], 1.0);
    EXPECT_EQ(CtlRec_CameraOfView(view, ViewGeometry{}, MotionSettings{}).motionScale, 0.25);
    Elem_FreeRecord(&camera);
}

TEST_F(SceneGroups, MaterialOwnerAndTheGroupsBelowAPlugInGroup) {
    EXPECT_EQ(CtlRec_MaterialOwner(child), child);   // the parent's name does not begin with "~~"
    Elem_SetNameCounted(parent, reinterpret_cast<const PStr*>("\x06~~wood"));
    EXPECT_EQ(CtlRec_MaterialOwner(child), child);   // one child only
    NodeHeader* second = Elem_CreateRecord(5);
    Scene_AddElement(second);
    Node_SetParent(second, parent);
    NodeHeader* grandchild = Elem_CreateRecord(5);
    Scene_AddElement(grandchild);
    Node_SetParent(grandchild, child);
    Hier_RebuildLinks();
    EXPECT_EQ(CtlRec_MaterialOwner(child), parent);
    EXPECT_EQ(CtlRec_MaterialOwner(root), root);

    auto all = [](const NodeHeader*) { return true; };
    int32_t direct = 0;
    EXPECT_EQ(CtlRec_CountPassGroups(parent, all, &direct), 3);
    EXPECT_EQ(direct, 2);
    auto notSecond = [&](const NodeHeader* g) { return g != second; };
    EXPECT_EQ(CtlRec_CountPassGroups(parent, notSecond, &direct), 2);
    EXPECT_EQ(direct, 1);
    EXPECT_NE(CtlRec_NthPassGroup(parent, all, 3), nullptr);
    EXPECT_EQ(CtlRec_NthPassGroup(parent, all, 4), nullptr);
    EXPECT_EQ(CtlRec_NthPassGroup(parent, notSecond, 1) == second, false);

    Scene_RemoveElement(second);
    Scene_RemoveElement(grandchild);
    Elem_FreeRecord(&second);
    Elem_FreeRecord(&grandchild);
}
