// Booleans through the bridge: exact volumes of the results, the blank kept in place, attributes following
// the operation's history, and failures that leave the model as it was.
#include "platform/kernel/Attrib.h"
#include "platform/kernel/Booleans.h"
#include "platform/kernel/ShapeBridge.h"
#include "platform/kernel/tests/TestBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kernel_test;

namespace {

class Booleans : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

double Volume(BODY* b) {
    double v = 0, acc = 0;
    position c;
    EXPECT_TRUE(api_body_mass_pr(b, position(0, 0, 0), unit_vector(0, 0, 1), 1, 0.01, v, c, acc).ok());
    return v;
}

// The face of the body whose outward normal is n (planar faces only).
FACE* PlanarFaceFacing(BODY* b, const vector& n, int skip = 0) {
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (int i = 0; i < faces.count(); ++i) {
        FACE* f = static_cast<FACE*>(faces[i]);
        if (!is_PLANE(f->geometry())) continue;
        vector m = static_cast<PLANE*>(f->geometry())->normal();
        if (f->sense() == REVERSED) m = -m;
        if ((m - n).len() < 1e-9 && skip-- == 0) return f;
    }
    return nullptr;
}

}  // namespace

TEST_F(Booleans, CubeMinusThroughCylinderIsExactAndKeepsTheBlank) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    new ATTRIB_GEN_NAME(cube, "body mark");
    BODY* drill = MakeFrustum(0.25, 0.25, 2);
    ASSERT_TRUE(api_apply_transf(drill, translate_transf(vector(0.5, 0.5, -0.5))).ok());
    ASSERT_TRUE(api_subtract(drill, cube).ok());
    EXPECT_TRUE(drill->is_deleted());
    EXPECT_NEAR(Volume(cube), 1 - std::numbers::pi / 16, 1e-12);
    EXPECT_NE(find_named_attrib(cube, "body mark"), nullptr);
    logical valid = FALSE;
    shape_counts n;
    ASSERT_TRUE(api_check_body_shape(cube, valid, n).ok());
    EXPECT_TRUE(valid);
    // 6 block faces and the hole's wall (one face without a seam), the hole's two circles on top and bottom.
    EXPECT_EQ(Count(cube, api_get_faces), 7);
    EXPECT_EQ(Count(cube, api_get_edges), 14);

    // Union and intersection of two overlapping blocks.
    BODY* a = MakeBlock(position(0, 0, 0), position(2, 2, 2));
    BODY* b = MakeBlock(position(1, 1, 1), position(3, 3, 3));
    BODY* c = MakeBlock(position(0, 0, 0), position(2, 2, 2));
    BODY* d = MakeBlock(position(1, 1, 1), position(3, 3, 3));
    ASSERT_TRUE(api_unite(b, a).ok());
    EXPECT_NEAR(Volume(a), 15, 1e-12);
    ASSERT_TRUE(api_intersect(d, c).ok());
    EXPECT_NEAR(Volume(c), 1, 1e-12);
}

TEST_F(Booleans, ASplitFaceGivesItsPiecesItsAttributesByTheirSplitActions) {
    BODY* bar = MakeBlock(position(0, 0, 0), position(3, 1, 1));
    FACE* top = PlanarFaceFacing(bar, vector(0, 0, 1));
    ASSERT_NE(top, nullptr);
    new ATTRIB_GEN_INTEGER(top, "copied", 7, SplitCopy);
    new ATTRIB_GEN_INTEGER(top, "kept", 8, SplitKeep);
    new ATTRIB_GEN_INTEGER(top, "lost", 9, SplitLose);
    // A slab through the middle cuts the bar, and its top face, in two.
    ASSERT_TRUE(api_subtract(MakeBlock(position(1, -1, -1), position(2, 2, 2)), bar).ok());
    EXPECT_NEAR(Volume(bar), 2, 1e-12);
    EXPECT_EQ(Count(bar, api_get_lumps), 2);
    FACE* pieces[2] = {PlanarFaceFacing(bar, vector(0, 0, 1)), PlanarFaceFacing(bar, vector(0, 0, 1), 1)};
    ASSERT_NE(pieces[0], nullptr);
    ASSERT_NE(pieces[1], nullptr);
    int copied = 0, kept = 0, lost = 0;
    for (FACE* f : pieces) {
        if (auto* a = find_named_attrib(f, "copied")) copied += static_cast<ATTRIB_GEN_INTEGER*>(a)->value() == 7;
        kept += find_named_attrib(f, "kept") != nullptr;
        lost += find_named_attrib(f, "lost") != nullptr;
    }
    EXPECT_EQ(copied, 2);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(lost, 0);
    // Faces the cut did not touch keep theirs.
}

TEST_F(Booleans, FailuresLeaveTheModelAsItWas) {
    BODY* blank = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    BODY* tool = MakeBlock(position(0.5, 0, 0), position(2, 1, 1));
    tool->lump()->shell()->face()->set_geometry(nullptr);
    const std::string before = debug_dump(blank, false), tool_before = debug_dump(tool, false);
    const outcome o = api_unite(tool, blank);
    EXPECT_EQ(o.error_number(), geom_message(GEOM_NO_SURFACE));
    EXPECT_FALSE(tool->is_deleted());
    EXPECT_EQ(debug_dump(blank, false), before);
    EXPECT_EQ(debug_dump(tool, false), tool_before);
    EXPECT_EQ(api_unite(blank, blank).error_number(), kernel_message(KERNEL_BAD_ARGUMENT));
    EXPECT_EQ(api_unite(nullptr, blank).error_number(), kernel_message(KERNEL_NULL_ENTITY));
}
