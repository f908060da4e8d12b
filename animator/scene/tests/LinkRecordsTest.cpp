// Link records of full elements: defaults, lock masks and tool tests, link-frame matrices, limits set
// from the current pose, re-basing the link and the link presets.
#include "animator/scene/LinkOperations.h"
#include "animator/scene/TransformBlocks.h"

#include <gtest/gtest.h>

#include "animator/scene/ChannelKeys.h"
#include "animator/scene/ChannelQueries.h"
#include "animator/scene/CurrentTime.h"
#include "animator/scene/KeyCurve.h"
#include "animator/scene/UndoChannelRecords.h"
#include "animator/scene/tests/LinkSceneFixture.h"

namespace {

using linktest::LinkScene;

TEST(LinkRecords, NewElementHasDefaultLinkAndUnlockedConstraint) {
    NodeHeader* e = Elem_CreateRecord(kKindGroup);
    TransformParams p;
    LinkConstraint c;
    Elem_GetTransformParams(e, &p);
    Elem_GetBlock200(e, &c);
    EXPECT_TRUE(M3D_MatIsIdentity(p.prer));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.pres[i], 1.0);
        EXPECT_EQ(p.poff[i] + p.loff[i] + p.lrot[i] + p.prot[i], 0.0);
    }
    EXPECT_EQ(c.type, 0);
    EXPECT_TRUE(Cons_CanMove(&c) && Cons_CanRotate(&c));
    Elem_FreeRecord(&e);
}

TEST(LinkRecords, LockMasksOfTypesAndCustomWords) {
    const struct {
        int32_t type;
        int32_t mask;
        bool move, rotate;
    } cases[] = {{0, 0x8000, true, true},      {1, 0x8002, true, true},  {2, 0x800A, true, true},
                 {3, 0x802A, true, true},      {4, 0x8007, false, true}, {5, 0x801B, true, true},
                 {6, 0x800F, false, true},     {7, 0x803B, true, false}, {8, 0x801F, false, true},
                 {9, 0x803F, false, false},    {0x8012, 0x8012, true, true}, {0x803F, 0x803F, false, false},
                 {12, 0x8000, false, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.type);
        LinkConstraint c;
        Cons_Init(&c, k.type);
        EXPECT_EQ(Cons_LockMask(k.type), k.mask);
        EXPECT_EQ(Cons_CanMove(&c), k.move);
        EXPECT_EQ(Cons_CanRotate(&c), k.rotate);
        const bool numbered = k.type >= 0 && k.type <= 9;
        const bool custom = (k.type & 0x8000) != 0;
        const bool perAxis[6] = {Cons_CanMoveX(&c),   Cons_CanMoveY(&c),   Cons_CanMoveZ(&c),
                                 Cons_CanRotateX(&c), Cons_CanRotateY(&c), Cons_CanRotateZ(&c)};
        for (int bit = 0; bit < 6; ++bit)
            EXPECT_EQ(perAxis[bit], (numbered || custom) ? ((k.mask >> bit) & 1) == 0 : true) << bit;
    }
}

TEST(LinkRecords, ToolsRespectTheConstraintUnlessTheLinkFlagsOverride) {
    LinkConstraint c;
    Cons_Init(&c, 4);   // move X, Y and Z locked
    EXPECT_FALSE(Cons_AllowsTool(&c, 0, 5));
    EXPECT_TRUE(Cons_AllowsTool(&c, 1 << 2, 5));
    EXPECT_TRUE(Cons_AllowsTool(&c, 0, 27));
    Cons_Init(&c, 9);
    EXPECT_FALSE(Cons_AllowsTool(&c, 0, 24));
    EXPECT_TRUE(Cons_AllowsTool(&c, 1 << 1, 24));
    EXPECT_TRUE(Cons_AllowsTool(&c, 0, 100));
}

TEST(LinkRecords, IntoAndOutOfTheLinkFrameAreInverses) {
    TransformParams p;
    Link_InitParams(&p);
    const double loff[3] = {1.5, -2, 0.25}, lrot[3] = {30, -45, 100};
    Link_SetLoff(&p, loff);
    Link_SetLrot(&p, lrot);
    double into[4][4], out[4][4], both[4][4];
    Link_IntoFrameMatrix(&p, into);
    Link_OutOfFrameMatrix(&p, out);
    M3D_MatMultiply(into, out, both);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(both[r][c], r == c ? 1.0 : 0.0, 1e-12);
    double point[3] = {loff[0], loff[1], loff[2]};
    M3D_TransformPoint(into, point);   // the link point is the frame's origin
    for (double v : point) EXPECT_NEAR(v, 0.0, 1e-12);
    EXPECT_EQ(kLinkDegToRad, double(0.017453292f));
}

class LinkOps : public LinkScene {};

TEST_F(LinkOps, RotationMinimumAboveTheMaximumIsSwappedAndTheRestFollows) {
    NodeHeader* g = Make(kKindGroup);
    const double rotation[3] = {50, 7, 8};
    for (int i = 0; i < 3; ++i) {
        ChannelRecord* c = AddChannel(g, kChannelScalar, 1120 + 10 * i);
        Chan_SetStaticValue(c, kValueDouble, &rotation[i]);
    }
    LinkConstraint c;
    Cons_Init(&c, 0);
    c.rmax[0] = 20;
    c.rcnt[0] = 10;
    c.rmin[1] = -5, c.rmax[1] = 5, c.rcnt[1] = 1;
    Elem_SetBlock200(g, &c);
    Link_SetLimitFromCurrent(g, 2);   // rmin x := 50, above rmax x = 20
    LinkConstraint after;
    Elem_GetBlock200(g, &after);
    EXPECT_EQ(after.rmin[0], 20);
    EXPECT_EQ(after.rmax[0], 50);
    EXPECT_EQ(after.rcnt[0], 20);   // pulled into the new range
    EXPECT_EQ(after.rmin[1], -5);
    EXPECT_EQ(after.rmax[1], 5);
    EXPECT_EQ(after.rcnt[1], 1);
    EXPECT_EQ(Elem_ChannelChangeCount(), 0);   // no position channels to queue

    const double position[3] = {3, 4, 5};
    AddChannel(g, kChannelVector, 1010);
    Chan_SetStaticValue(Chan_Find(Elem_GetChannels(g), 1010), kValueVector, position);
    Link_SetLimitFromCurrent(g, 13);   // pmax := position on all axes
    Elem_GetBlock200(g, &after);
    EXPECT_EQ(after.pmax[2], 5);
    EXPECT_EQ(after.rcnt[0], 20);   // a position limit leaves the rest rotation
    EXPECT_EQ(Elem_ChannelChangeCount(), 1);
}

TEST_F(LinkOps, RebasingARootMovesItsPositionKeysByTheOldOffsetAndTheLinkPoint) {
    OpenUndo();
    NodeHeader* camera = Make(kKindCamera);
    ChannelRecord* position = AddChannel(camera, kChannelVector, 1010);
    ChannelRecord* aim = AddChannel(camera, kChannelVector, 1100);
    const double p0[3] = {1, 2, 3}, p1[3] = {4, 5, 6}, a0[3] = {0, 0, -10};
    Chan_SetKeyValue(position, 1, kValueVector, p0);   // the channel's one key, at time 0
    Chan_AddKey(position, 1.0, kValueVector, p1);
    Chan_SetKeyValue(aim, 1, kValueVector, a0);
    TransformParams p;
    Elem_GetTransformParams(camera, &p);
    p.loff[0] = 1;
    p.poff[1] = 2;
    Elem_SetTransformParams(camera, &p);

    Undo_BeginStep();
    Link_Rebase(camera);
    Undo_EndStep();

    Elem_GetTransformParams(camera, &p);
    EXPECT_EQ(p.poff[0], -1);
    EXPECT_EQ(p.poff[1], 0);
    VectorPart* v = Chan_Vector(position);
    EXPECT_EQ(Key_GetKeyValue(&v->x, 1), 1 + 1);   // old poff (0, 2, 0) + (1, 0, 0)
    EXPECT_EQ(Key_GetKeyValue(&v->y, 1), 2 + 2);
    EXPECT_EQ(Key_GetKeyValue(&v->x, 2), 4 + 1);
    EXPECT_EQ(Key_GetKeyValue(&v->z, 2), 6);
    EXPECT_EQ(Key_GetKeyValue(&Chan_Vector(aim)->x, 1), 1);   // the aim point moves with it
    EXPECT_EQ(Key_GetKeyValue(&Chan_Vector(aim)->y, 1), 2);
    EXPECT_EQ(Elem_ChannelChangeCount(), 1);

    Undo_UndoLastStep();   // keys and link record come back
    Elem_GetTransformParams(camera, &p);
    EXPECT_EQ(p.poff[1], 2);
    EXPECT_EQ(Key_GetKeyValue(&Chan_Vector(position)->x, 1), 1);
}

TEST_F(LinkOps, RebasingAChildLeavesItsCurrentPositionAtZero) {
    NodeHeader* parent = Make(kKindGroup);
    NodeHeader* child = Make(kKindGroup, parent);
    ChannelRecord* position = AddChannel(child, kChannelVector, 1010);
    const double p0[3] = {3, -1, 2};
    Chan_SetKeyValue(position, 1, kValueVector, p0);
    Elem_UpdateChannels(child, 3);   // the current values follow the keys
    TransformParams p;
    Elem_GetTransformParams(child, &p);
    p.loff[2] = 1;
    Elem_SetTransformParams(child, &p);
    Link_Rebase(child);
    double now[3];
    Elem_GetPosition(child, nullptr, now);
    for (double x : now) EXPECT_EQ(x, 0.0);
}

TEST_F(LinkOps, PresetsTakeTheExtentAndFixedAxes) {
    NodeHeader* camera = Make(kKindCamera);
    struct {
        int16_t which;
        int32_t item;
        double loff[3], lrot[3];
    } cases[] = {{1, 1, {0, 0, 0}, {0, 0, 0}}, {1, 7, {0.5, 0, 0}, {0, 0, 0}}, {1, 2, {0, 0, -0.5}, {0, 0, 0}},
                 {2, 2, {0, 0, -0.5}, {0, 90, 0}}, {2, 9, {0, 0, -0.5}, {0, 90, 0}}};
    for (const auto& k : cases) {
        Link_ApplyPreset(camera, k.which, k.item);
        TransformParams p;
        Elem_GetTransformParams(camera, &p);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p.loff[i], k.loff[i]) << k.which << "/" << k.item;
            EXPECT_EQ(p.lrot[i], k.lrot[i]) << k.which << "/" << k.item;
        }
    }
    NodeHeader* material = Make(kKindMaterial);   // no extent: nothing changes
    Link_ApplyPreset(material, 1, 7);
}

}  // namespace
