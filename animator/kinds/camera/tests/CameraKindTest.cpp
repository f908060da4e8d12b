// Camera kind: creation, channels, copies, undo of a deletion, lens and aim math, rotoscope frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <string>

#include "animator/kinds/camera/CameraKind.h"
#include "animator/kinds/camera/CameraLens.h"
#include "animator/kinds/camera/CameraRenderSettings.h"
#include "animator/kinds/camera/RotoImageChannels.h"
#include "animator/render/RenderSettings.h"
#include "animator/scene/BakeServices.h"
#include "animator/scene/Channel.h"
#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementDeletion.h"
#include "animator/scene/ElementKinds.h"
#include "animator/scene/Notifications.h"
#include "animator/scene/SceneList.h"
#include "animator/scene/UndoJournal.h"
#include "animator/scene/UndoSnapshots.h"
#include "util/M3D.h"
#include "util/ResourceData.h"

namespace {

std::vector<uint8_t> CamStringList(const std::vector<std::string>& items) {
    std::vector<uint8_t> b{uint8_t(items.size() >> 8), uint8_t(items.size())};
    for (const std::string& s : items) {
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

class CameraScene : public ::testing::Test {
protected:
    void SetUp() override {
        Scene_Reset();
        Scene_RegisterStandardKinds();
        Elem_InstallSceneAccess();
        Elem_ClearKindFunctions();
        Elem_RegisterRecordKinds();
        Camera_RegisterKind();
        Undo_RegisterStandardSnapshotBodies();
        Time_InitDefaults();
        Notify_DestroyHub();
        resources.Add('STR#', 30009, CamStringList({"Camera ^0", "Light ^0"}));
        Rsrc_SetSource(&resources);
        saved = Render_GlobalSettings();
        RenderSettings& s = Render_GlobalSettings();
        s.imageWidth = 640, s.imageHeight = 480, s.pixelAspect = 1.0f, s.vrKind = 0;
        s.filmPreset = 0, s.filmWidth = 36, s.filmHeight = 24;
    }
    void TearDown() override {
        if (Undo_IsOpen()) Undo_CloseLog();
        Scene_FreeAll();
        Scene_Reset();
        Elem_ClearKindFunctions();
        Scene_SetElementAccess(nullptr);
        Notify_DestroyHub();
        Rsrc_SetSource(nullptr);
        Render_GlobalSettings() = saved;
    }
    NodeHeader* AddCamera(const char* name = nullptr) {
        NodeHeader* c = Elem_CreateNamed(kKindCamera, name);
        Scene_AddElement(c);
        return c;
    }
    static std::string NameOf(const NodeHeader* e) {
        FWStr<255> name;
        Elem_GetName(e, name);
        return std::string(name.GetText(), name.GetLength());
    }
    MemoryResourceSource resources;
    RenderSettings saved;
};

}  // namespace

TEST_F(CameraScene, ThirdUnnamedCameraIsNumberedThree) {
    AddCamera();
    AddCamera();
    NodeHeader* third = AddCamera();
    EXPECT_EQ(NameOf(third), "Camera 3");
    EXPECT_EQ(NameOf(AddCamera("Main")), "Main");
}

TEST_F(CameraScene, NewCameraHasItsChannelsInOrderAndDefaults) {
    const CameraElementRecord* c = Camera_AsRecord(AddCamera());
    ASSERT_NE(c, nullptr);
    std::vector<int32_t> ids;
    for (ChannelRecord* ch = c->full.channels; ch; ch = Chan_GetNext(ch)) ids.push_back(Chan_GetId(ch));
    const std::vector<int32_t> expected{1000, 1970, 1010, 1100, 1110, 1980, 2000, 2050, 3010, 2010, 2020, 3020, 2030, 2040};
    EXPECT_EQ(ids, expected);
    double zoom = 0;
    Chan_GetCurrentValue(Chan_Find(c->full.channels, 2000), kValueDouble, &zoom);
    EXPECT_EQ(zoom, 2.0);
    EXPECT_EQ(c->viewFormat, 1);
    EXPECT_EQ(c->jitter, 0.75);
    EXPECT_EQ(c->dofFocusOnTarget, 1);
    EXPECT_EQ(c->renderImages, 1);
    EXPECT_EQ(c->imageState[1], 1);
    EXPECT_EQ(c->iconColor[0], 255);
    EXPECT_EQ(c->iconColor[1], 127);
    EXPECT_TRUE(Node_GetLinkFlags(&c->full.head.header) & (1u << 3));
    EXPECT_EQ(c->full.rotationOrder, 14);
}

TEST_F(CameraScene, LayoutFilterTableAndKindRows) {
    uint8_t mask[8] = {};
    Camera_LayoutFilterSet(mask, 2040, true);
    Camera_LayoutFilterSet(mask, 1100, true);
    EXPECT_EQ(mask[0], 1u << 5);
    EXPECT_EQ(mask[1], 1u << 3);
    EXPECT_EQ(Camera_LayoutFilterCountSet(mask), 2);
    EXPECT_EQ(Camera_LayoutFilterFirstSet(mask), 1100);
    EXPECT_FALSE(Camera_LayoutFilterTest(mask, 2050));   // the shutter angle has no row
    EXPECT_EQ(Camera_LayoutFilterId(13), 0);
    EXPECT_EQ(Camera_LayoutFilterId(12), 2040);
    EXPECT_TRUE(Elem_LayoutRowShown(kKindCamera, mask, 2040));
    EXPECT_EQ(Camera_LayoutChannelNameItem(1030), 0);
    EXPECT_EQ(Camera_ChannelNameItem(1030), 6);
    EXPECT_EQ(Camera_LayoutChannelNameItem(2050), 198);
}

TEST_F(CameraScene, CopyDuplicatesImagesAndKeepsTheDestinationsCurrentImage) {
    NodeHeader* a = AddCamera("a");
    CameraElementRecord* ca = Camera_AsRecord(a);
    ca->stereoEyes = 3;
    ca->jitter = 0.25;
    RotoImage* image = RotoImage_Create(ca, 2);
    RotoImage_Insert(&ca->imageList, image);
    NodeHeader* b = Elem_Create(kKindCamera);
    CameraElementRecord* cb = Camera_AsRecord(b);
    int marker = 0;
    cb->currentImage = &marker;
    Elem_Copy(a, b);
    ASSERT_NE(cb->imageList, nullptr);
    EXPECT_NE(cb->imageList, ca->imageList);
    EXPECT_EQ(cb->imageList->type, 2);
    EXPECT_EQ(cb->imageList->camera, cb);
    EXPECT_EQ(cb->stereoEyes, 3);
    EXPECT_EQ(cb->jitter, 0.25);
    EXPECT_EQ(cb->currentImage, &marker);
    Elem_Free(b);
}

TEST_F(CameraScene, DeletingACameraThenUndoRestoresEveryField) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/camera-undo-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    Undo_OpenLog(folder.c_str());
    AddCamera("Other");   // the only camera of a scene is never deleted
    NodeHeader* cam = AddCamera("Rig");
    CameraElementRecord* c = Camera_AsRecord(cam);
    c->cameraFlags = 0x25;
    c->mapTargetMode = 1;
    c->viewFormat = 3;
    c->jitter = 0.5;
    c->stereoEnabled = 1;
    c->stereoEyes = 2;
    c->stereoConvergeOnTarget = 1;
    c->dofEnabled = 1;
    c->dofFocusOnTarget = 0;
    c->shutter = 1;
    c->iconColor[2] = 9;
    RotoImage* fg = RotoImage_Create(c, 2);
    fg->file.AppendCName("");
    fg->file.AppendCName("plates");
    fg->file.AppendCName("a.png");
    fg->crop = FWRect(1, 2, 30, 40);
    fg->sequence.start = 4;
    fg->offsetX = 0.25;
    fg->blurChannel = 3040;
    RotoImage_Insert(&c->imageList, fg);
    RotoImage_Insert(&c->imageList, RotoImage_Create(c, 1));
    const int32_t id = Node_GetId(cam);

    Undo_BeginStep();
    Elem_Delete(cam, true);
    Undo_EndStep();
    ASSERT_EQ(Scene_FindById(id), nullptr);
    Undo_UndoLastStep();

    const CameraElementRecord* back = Camera_AsRecord(Scene_FindById(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(NameOf(&back->full.head.header), "Rig");
    EXPECT_EQ(back->cameraFlags, 0x25);
    EXPECT_EQ(back->mapTargetMode, 1);
    EXPECT_EQ(back->viewFormat, 3);
    EXPECT_EQ(back->jitter, 0.5);
    EXPECT_EQ(back->stereoEnabled, 1);
    EXPECT_EQ(back->stereoEyes, 2);
    EXPECT_EQ(back->stereoConvergeOnTarget, 1);
    EXPECT_EQ(back->dofEnabled, 1);
    EXPECT_EQ(back->dofFocusOnTarget, 0);
    EXPECT_EQ(back->shutter, 1);
    EXPECT_EQ(back->iconColor[2], 9);
    ASSERT_NE(back->imageList, nullptr);
    const RotoImage* i = back->imageList;
    EXPECT_EQ(i->type, 2);
    EXPECT_EQ(i->camera, back);
    EXPECT_EQ(i->file.GetNumNames(), 3u);
    EXPECT_EQ(i->crop.right, 30);
    EXPECT_EQ(i->crop.bottom, 40);
    EXPECT_EQ(i->sequence.start, 4);
    EXPECT_EQ(i->offsetX, 0.25);
    EXPECT_EQ(i->blurChannel, 3040);
    ASSERT_NE(i->header.next, nullptr);
    EXPECT_EQ(reinterpret_cast<const RotoImage*>(i->header.next)->type, 1);
    EXPECT_EQ(Chan_Find(back->full.channels, 2040) != nullptr, true);
    Undo_CloseLog();
    std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// ---- Lens and aim ---------------------------------------------------------------------------------------

TEST_F(CameraScene, LensTableForFilmShortSide24) {
    NodeHeader* cam = AddCamera();
    EXPECT_DOUBLE_EQ(Camera_FilmShortSide(), 24.0);
    EXPECT_DOUBLE_EQ(Camera_FocalFromZoom(cam, 2), 48.0);
    struct Case {
        int16_t format;
        double angle;
    } cases[] = {{1, 36.87}, {2, 28.07}, {3, 45.24}};
    for (const Case& c : cases)
        EXPECT_NEAR(Camera_AngleFromFocal(cam, c.format, 48.0), c.angle, 0.005) << "view format " << c.format;
    EXPECT_EQ(Camera_AngleFromFocal(cam, 1, 0.0), 180.0);
    EXPECT_EQ(Camera_AngleFromFocal(nullptr, 1, 48.0), 0.0);
    EXPECT_EQ(Camera_ZoomFromAngle(cam, 1, 180.0), 1e-10);
    EXPECT_EQ(Camera_ZoomFromAngle(cam, 1, 0.0), 1e10);
    // Surround views: a quarter of the width, so a 1600 x 480 image counts as portrait.
    Render_GlobalSettings().vrKind = 1;
    Render_GlobalSettings().imageWidth = 1600;
    EXPECT_DOUBLE_EQ(Camera_ExtentRatio(cam, 1), 1.0);
}

TEST_F(CameraScene, AngleToZoomToAngleRoundTrips) {
    NodeHeader* cam = AddCamera();
    for (int16_t format = 1; format <= 3; ++format)
        for (double a = 0.5; a < 180; a += 7.25) {
            const double focal = Camera_ZoomFromAngle(cam, format, a);
            const double zoom = Camera_ZoomFromFocal(cam, focal);
            EXPECT_NEAR(Camera_AngleFromFocal(cam, format, Camera_FocalFromZoom(cam, zoom)), a, 1e-4) << a;
        }
}

TEST_F(CameraScene, NonPositiveFilmSizesNeverReachTheZoomChannel) {
    NodeHeader* cam = AddCamera();
    for (double side : {0.0, -5.0}) {
        Render_GlobalSettings().filmWidth = side;
        Render_GlobalSettings().filmHeight = side;
        const double focal = Camera_ZoomFromAngle(cam, 1, 40);
        const double zoom = Camera_ZoomFromFocal(cam, focal);
        EXPECT_TRUE(std::isfinite(focal) && std::isfinite(zoom)) << side;
        EXPECT_GT(Camera_FilmShortSide(), 0);
        double v = 50;
        ChannelRecord* channel = Chan_Find(Camera_AsRecord(cam)->full.channels, 2000);
        Camera_ZoomCallback(channel, 2, kValueDouble, &v);
        EXPECT_TRUE(std::isfinite(v) && v > 0);
    }
    double v = -3;
    Camera_ZoomCallback(Chan_Find(Camera_AsRecord(cam)->full.channels, 2000), 2, kValueDouble, &v);
    EXPECT_GT(v, 0);
}

TEST(CameraAim, AnglesOfTargetsAboveBelowAndBehind) {
    const double eye[3] = {1, 2, 3};
    double a[3];
    const double above[3] = {1, 7, 3};
    Camera_AimAnglesRad(eye, above, nullptr, a);
    EXPECT_NEAR(a[0] * kDegreesPerRadian, 90, 1e-4);
    EXPECT_NEAR(a[1], 0, 1e-12);
    const double below[3] = {1, -7, 3};
    Camera_AimAnglesRad(eye, below, nullptr, a);
    EXPECT_NEAR(a[0] * kDegreesPerRadian, -90, 1e-4);
    const double behind[3] = {1, 2, -3};
    Camera_AimAnglesRad(eye, behind, nullptr, a);
    EXPECT_NEAR(a[1] * kDegreesPerRadian, -180, 1e-4);
    Camera_AimAnglesRad(eye, eye, nullptr, a);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 0);
}

TEST(CameraAim, AimMatrixTurnsTheViewOntoPlusZAndMatchesElementaryRotations) {
    const double eye[3] = {0.5, -1, 2};
    const double target[3] = {3, 4, -6};
    const double roll = 30;
    double m[4][4];
    Camera_AimMatrix(eye, target, nullptr, m);
    double d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const double length = M3D_VecLength(d);
    M3D_TransformPoint(m, d);
    // The program's 29-bit pi leaves a few parts in ten million.
    EXPECT_NEAR(d[0], 0, 1e-6 * length);
    EXPECT_NEAR(d[1], 0, 1e-6 * length);
    EXPECT_NEAR(d[2], length, 1e-6 * length);
    // The same matrix from rotation matrices written out by hand (row vectors: R = Ry . Rx . Rz).
    double a[3];
    Camera_AimAnglesRad(eye, target, &roll, a);
    auto ry = [](double t, double r[3][3]) {
        double v[3][3] = {{std::cos(t), 0, -std::sin(t)}, {0, 1, 0}, {std::sin(t), 0, std::cos(t)}};
        std::memcpy(r, v, sizeof v);
    };
    auto rx = [](double t, double r[3][3]) {
        double v[3][3] = {{1, 0, 0}, {0, std::cos(t), std::sin(t)}, {0, -std::sin(t), std::cos(t)}};
        std::memcpy(r, v, sizeof v);
    };
    auto rz = [](double t, double r[3][3]) {
        double v[3][3] = {{std::cos(t), std::sin(t), 0}, {-std::sin(t), std::cos(t), 0}, {0, 0, 1}};
        std::memcpy(r, v, sizeof v);
    };
    auto mul = [](double x[3][3], double y[3][3], double out[3][3]) {
        double r[3][3] = {};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) r[i][j] += x[i][k] * y[k][j];
        std::memcpy(out, r, sizeof r);
    };
    double y[3][3], x[3][3], z[3][3], expected[3][3];
    ry(a[1], y), rx(a[0], x), rz(a[2], z);
    mul(y, x, expected);
    mul(expected, z, expected);
    Camera_AimMatrix(eye, target, &roll, m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], expected[i][j], 1e-12) << i << j;
}

TEST(CameraAim, AimMatricesEqualScipyRotationsOfTheSameAngles) {
    // Our matrices take row vectors: the aim matrix is scipy's extrinsic y, x, z rotation, transposed.
    const double cases[][7] = {{0, 0, 0, 1, 2, 3, 0},     {1, 1, 1, -4, 2, 9, 30},  {0, 0, 0, 0, 5, 0, -45},
                               {2, -1, 0, 2, -1, -7, 90}, {0, 0, 0, 3, -3, 0.5, 170}, {5, 5, 5, 5, 5, 5, 10}};
    std::string input;
    char number[64];
    for (const auto& c : cases) {
        const double eye[3] = {c[0], c[1], c[2]}, target[3] = {c[3], c[4], c[5]}, roll = c[6];
        double a[3], m[4][4];
        Camera_AimAnglesRad(eye, target, &roll, a);
        Camera_AimMatrix(eye, target, &roll, m);
        for (double v : {a[1], a[0], a[2]}) std::snprintf(number, sizeof number, "%.17g ", v), input += number;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) std::snprintf(number, sizeof number, "%.17g ", m[i][j]), input += number;
        input += "\n";
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/aim-cases-XXXXXX";
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, input.data(), input.size()), ssize_t(input.size()));
    close(fd);
    const std::string script =
        "import sys, numpy as np\n"
        "from scipy.spatial.transform import Rotation\n"
        "ok = True\n"
        "for line in open(sys.argv[1]):\n"
        "    v = [float(x) for x in line.split()]\n"
        "    m = np.array(v[3:12]).reshape(3, 3)\n"
        "    ok = ok and np.allclose(m, Rotation.from_euler('yxz', v[0:3]).as_matrix().T, atol=1e-6)\n"
        "print('agree' if ok else 'differ')\n";
    const std::string command = "/usr/bin/python3 -c \"" + script + "\" " + path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[64] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    std::remove(path.c_str());
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(line), "agree\n");
}

TEST(CameraAim, TilesStereoEyesAndFaces) {
    double m[4][4], ref[4][4];
    M3D_MatIdentity(m);
    Camera_TileRotation(13, 5, m, 3, 10, 40, 4, 0, 360);
    EXPECT_TRUE(M3D_MatIsIdentity(m));
    Camera_TileRotation(12, 5, m, 3, 10, 40, 4, 0, 360);
    M3D_MatIdentity(ref);
    M3D_MatTranslate(ref, 0, 0, -5);
    M3D_MatRotateY(ref, 270 * kRadiansPerDegree);
    M3D_MatRotateX(ref, 30 * kRadiansPerDegree);
    M3D_MatTranslate(ref, 0, 0, 5);
    EXPECT_TRUE(M3D_MatEqual(m, ref));
    for (int16_t eye : {1, 2}) {
        M3D_MatIdentity(m);
        Camera_EyeOffset(eye, 2, 6, 100, m);
        EXPECT_DOUBLE_EQ(m[3][0], eye == 1 ? 3 : -3);
    }
    M3D_MatIdentity(m);
    Camera_FaceRotation(7, m);
    EXPECT_TRUE(M3D_MatIsIdentity(m));
}

// ---- Rotoscope images ---------------------------------------------------------------------------------

TEST(RotoImages, SequenceRuleForTenFramesFromFrameThree) {
    RotoImage* image = RotoImage_Create(nullptr, 1);
    image->sequence.count = 10;
    image->sequence.start = 3;
    EXPECT_EQ(RotoImage_FrameAt(image, 0), 2);
    EXPECT_EQ(RotoImage_FrameAt(image, 7), 9);
    const int32_t byMode[3] = {2, 8, 9};   // repeat, back and forth, hold
    for (int32_t mode = 0; mode < 3; ++mode) {
        image->sequence.mode = mode;
        EXPECT_EQ(RotoImage_FrameAt(image, 8), byMode[mode]) << "mode " << mode;
    }
    // A span of one frame and a first frame past the file's end still show frames of the file.
    for (int32_t mode = 0; mode < 3; ++mode) {
        image->sequence.mode = mode;
        image->sequence.start = 10;
        EXPECT_EQ(RotoImage_FrameAt(image, 5), 9) << mode;
        image->sequence.start = 25;
        const int32_t f = RotoImage_FrameAt(image, 5);
        EXPECT_TRUE(f >= 0 && f < 10) << mode << " gave " << f;
    }
    image->sequence.count = 1;
    EXPECT_EQ(RotoImage_FrameAt(image, 5), 0);
    EXPECT_EQ(RotoImage_FrameAt(nullptr, 5), 1);
    RotoImage_Free(&image);
    EXPECT_EQ(image, nullptr);
}

TEST(RotoImages, InsertionKeepsForegroundsFirst) {
    RotoImage* head = nullptr;
    RotoImage* back = RotoImage_Create(nullptr, 1);
    RotoImage_Insert(&head, back);
    RotoImage* front = RotoImage_Create(nullptr, 2);
    RotoImage_Insert(&head, front);
    EXPECT_EQ(head, front);
    RotoImage* head2 = nullptr;
    RotoImage_Insert(&head2, RotoImage_Create(nullptr, 2));
    RotoImage* b2 = RotoImage_Create(nullptr, 1);
    RotoImage_Insert(&head2, b2);
    EXPECT_EQ(reinterpret_cast<RotoImage*>(head2->header.next), b2);
    EXPECT_EQ(RotoImage_CountOfType(head, 1), 1);
    back->marks = 1;
    RotoImage* taken = RotoImage_TakeSelected(&head);
    EXPECT_EQ(taken, back);
    EXPECT_EQ(head, front);
    EXPECT_EQ(head->header.next, nullptr);
    RotoImage_FreeList(&head);
    RotoImage_FreeList(&taken);
    RotoImage_FreeList(&head2);
    EXPECT_EQ(head, nullptr);
}

TEST(RotoImages, PlacementAndRenderMapping) {
    RotoImage* image = RotoImage_Create(nullptr, 1);
    FWRect out;
    RotoImage_PlaceInView(image, nullptr, FWRect(0, 0, 200, 100), out);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.right, 200);
    EXPECT_EQ(out.bottom, 100);
    image->scaleX = 0.5, image->offsetX = 0.25;
    RotoImage_PlaceInView(image, nullptr, FWRect(0, 0, 200, 100), out);
    EXPECT_EQ(out.left, 100);
    EXPECT_EQ(out.right, 200);
    image->scaleX = 1, image->offsetX = 0;
    image->crop = FWRect(0, 0, 640, 480);
    const float frame[2] = {640, 480};
    float offset[2], scale[2];
    RotoImage_RenderMapping(image, nullptr, frame, nullptr, nullptr, offset, scale);
    EXPECT_FLOAT_EQ(offset[0], 0);
    EXPECT_FLOAT_EQ(offset[1], 480);
    EXPECT_FLOAT_EQ(scale[0], 1);
    EXPECT_FLOAT_EQ(scale[1], -1);
    image->scaleY = 0;
    RotoImage_RenderMapping(image, nullptr, frame, nullptr, nullptr, offset, scale);
    EXPECT_TRUE(std::isfinite(scale[1]) && std::isfinite(offset[1]));
    RotoImage_Free(&image);
}

// ---- Render settings ------------------------------------------------------------------------------------

TEST_F(CameraScene, SettingTheRenderSettingsThenUndoRestoresEveryField) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/render-undo-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    Undo_OpenLog(folder.c_str());
    RenderSettings before;
    Camera_GetRenderSettings(nullptr, before);
    before.outputName.Set("shot.mov");
    before.outputFolder.AppendCName("");
    before.outputFolder.AppendCName("renders");
    before.objectPanEnd = 180;
    Camera_SetRenderSettings(nullptr, before);

    RenderSettings changed;
    Camera_GetRenderSettings(nullptr, changed);
    changed.outputName.Set("other.mov");
    changed.outputFolder.Clear();
    changed.imageWidth = 320, changed.imageHeight = 200, changed.pixelAspect = 2, changed.gamma = 2.2f;
    changed.imageOffsetH = 3, changed.imageOffsetV = -4;
    changed.regionLeft = 0.1, changed.regionRight = 0.9, changed.regionTop = 0.2, changed.regionBottom = 0.8;
    changed.options = 7, changed.blurOptions = 2, changed.vrKind = 2;
    changed.antialiasMode = 1, changed.antialiasLevel = 4, changed.subdivisionLevel = 5;
    changed.adaptiveLow = 6, changed.adaptiveHigh = 7;
    changed.lineThickness = 1.5, changed.blurThreshold = 2.5, changed.shutterFraction = 0.25, changed.shutterOffset = 0.125;
    changed.blurSamples = 9, changed.blurFrames = 10, changed.rayDepth = 11, changed.engineCode = 12;
    changed.outputDepth = 3, changed.outputFormat = 2, changed.shadingMode = 1, changed.renderProjection = 2;
    changed.filmPreset = 0, changed.filmWidth = 50, changed.filmHeight = 40, changed.filmUnits = 2;
    changed.resolutionPreset = 3, changed.objectRows = 5, changed.objectTiltStart = 45, changed.objectTiltEnd = -45;
    changed.objectColumns = 8, changed.objectPanStart = 10, changed.objectPanEnd = 350;
    Undo_BeginStep();
    Undo_RecordRenderSettings();
    Camera_SetRenderSettings(nullptr, changed);
    Undo_EndStep();
    EXPECT_EQ(Render_GlobalSettings().rayDepth, 11);
    Undo_UndoLastStep();

    const RenderSettings& now = Render_GlobalSettings();
    EXPECT_EQ(std::string(now.outputName.GetText(), now.outputName.GetLength()), "shot.mov");
    EXPECT_TRUE(FS_Path::IsEqual(now.outputFolder, before.outputFolder));
    EXPECT_EQ(now.imageWidth, before.imageWidth);
    EXPECT_EQ(now.imageHeight, before.imageHeight);
    EXPECT_EQ(now.pixelAspect, before.pixelAspect);
    EXPECT_EQ(now.gamma, before.gamma);
    EXPECT_EQ(now.imageOffsetH, before.imageOffsetH);
    EXPECT_EQ(now.imageOffsetV, before.imageOffsetV);
    EXPECT_EQ(now.regionLeft, before.regionLeft);
    EXPECT_EQ(now.regionRight, before.regionRight);
    EXPECT_EQ(now.regionTop, before.regionTop);
    EXPECT_EQ(now.regionBottom, before.regionBottom);
    EXPECT_EQ(now.options, before.options);
    EXPECT_EQ(now.blurOptions, before.blurOptions);
    EXPECT_EQ(now.vrKind, before.vrKind);
    EXPECT_EQ(now.antialiasMode, before.antialiasMode);
    EXPECT_EQ(now.antialiasLevel, before.antialiasLevel);
    EXPECT_EQ(now.subdivisionLevel, before.subdivisionLevel);
    EXPECT_EQ(now.adaptiveLow, before.adaptiveLow);
    EXPECT_EQ(now.adaptiveHigh, before.adaptiveHigh);
    EXPECT_EQ(now.lineThickness, before.lineThickness);
    EXPECT_EQ(now.blurThreshold, before.blurThreshold);
    EXPECT_EQ(now.shutterFraction, before.shutterFraction);
    EXPECT_EQ(now.shutterOffset, before.shutterOffset);
    EXPECT_EQ(now.blurSamples, before.blurSamples);
    EXPECT_EQ(now.blurFrames, before.blurFrames);
    EXPECT_EQ(now.rayDepth, before.rayDepth);
    EXPECT_EQ(now.engineCode, before.engineCode);
    EXPECT_EQ(now.outputDepth, before.outputDepth);
    EXPECT_EQ(now.outputFormat, before.outputFormat);
    EXPECT_EQ(now.shadingMode, before.shadingMode);
    EXPECT_EQ(now.renderProjection, before.renderProjection);
    EXPECT_EQ(now.filmPreset, before.filmPreset);
    EXPECT_EQ(now.filmWidth, before.filmWidth);
    EXPECT_EQ(now.filmHeight, before.filmHeight);
    EXPECT_EQ(now.filmUnits, before.filmUnits);
    EXPECT_EQ(now.resolutionPreset, before.resolutionPreset);
    EXPECT_EQ(now.objectRows, before.objectRows);
    EXPECT_EQ(now.objectTiltStart, before.objectTiltStart);
    EXPECT_EQ(now.objectTiltEnd, before.objectTiltEnd);
    EXPECT_EQ(now.objectColumns, before.objectColumns);
    EXPECT_EQ(now.objectPanStart, before.objectPanStart);
    EXPECT_EQ(now.objectPanEnd, 180);
    Undo_CloseLog();
    std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(CameraScene, ACustomFilmWithoutASizeIsRefused) {
    RenderSettings s;
    Camera_GetRenderSettings(nullptr, s);
    s.filmPreset = 0, s.filmWidth = 0, s.filmHeight = 24, s.rayDepth = 3;
    Camera_SetRenderSettings(nullptr, s);
    EXPECT_EQ(Render_GlobalSettings().rayDepth, 3);
    EXPECT_EQ(Render_GlobalSettings().filmWidth, 36);
    EXPECT_EQ(Render_GlobalSettings().filmHeight, 24);
}

TEST_F(CameraScene, ImageChannelsFollowTheImageOrderAndGoWithTheirImages) {
    NodeHeader* cam = AddCamera("c");
    CameraElementRecord* c = Camera_AsRecord(cam);
    FS_Path back, front;
    back.AppendCName("");
    back.AppendCName("plate.png");
    front.AppendCName("");
    front.AppendCName("mask.png");
    RotoImage* b = Camera_AddImage(cam, 1, back);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->crop.right, 0);   // a file that cannot be read: empty bounds, no frames
    EXPECT_EQ(b->sequence.count, 0);
    ASSERT_NE(b->folderChannel, 0);
    RotoImage* f = Camera_AddImage(cam, 2, front);
    ASSERT_NE(f->folderChannel, 0);
    EXPECT_EQ(c->imageList, f);
    // Folder 3030, then the foreground's folder with its six channels, then the background's.
    ChannelRecord* folder = Chan_Find(c->full.channels, 3030);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(Chan_GetId(Chan_GetNext(folder)), f->folderChannel);
    ChannelRecord* afterFront = Chan_GetNext(folder);
    for (int k = 0; k < 7; ++k) afterFront = Chan_GetNext(afterFront);
    EXPECT_EQ(Chan_GetId(afterFront), b->folderChannel);
    double scale = 0;
    Chan_GetCurrentValue(Chan_Find(c->full.channels, f->scaleXChannel), kValueDouble, &scale);
    EXPECT_EQ(scale, 1.0);
    RotoImage_RemoveChannels(f, false);
    RotoImage_RemoveChannels(b, false);
    EXPECT_EQ(Chan_Find(c->full.channels, 3030), nullptr);
    EXPECT_EQ(f->folderChannel, 0);
    EXPECT_FALSE(Camera_SetImageFile(cam, b, back));
}
