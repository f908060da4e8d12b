// Local operations: face tweaks and moves that keep every entity, refusals that leave the body as it was, and
// face removal that heals the gap.
#include "platform/kernel/Blends.h"
#include "platform/kernel/Booleans.h"
#include "platform/kernel/LocalOps.h"
#include "platform/kernel/Primitives.h"
#include "platform/kernel/ShapeBridge.h"
#include "platform/kernel/tests/TestBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace kernel_test;

namespace {

class LocalOps : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

double LopVolume(BODY* b) {
    double v = 0, acc = 0;
    position c;
    EXPECT_TRUE(api_body_mass_pr(b, position(0, 0, 0), unit_vector(0, 0, 1), 1, 1e-12, v, c, acc).ok());
    return v;
}

// The planar face whose plane lies at the given height with normal +z or -z.
FACE* FaceAtHeight(BODY* b, double z) {
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (int i = 0; i < faces.count(); ++i) {
        FACE* f = static_cast<FACE*>(faces[i]);
        if (!f->geometry() || !is_PLANE(f->geometry())) continue;
        auto* p = static_cast<PLANE*>(f->geometry());
        if (std::fabs(std::fabs(p->normal().z()) - 1) < 1e-12 && std::fabs(p->root_point().z() - z) < 1e-12) return f;
    }
    return nullptr;
}

// The ids of every face, edge and vertex of the body in walk order.
std::vector<long> TopologyIds(BODY* b) {
    ENTITY_LIST l;
    api_get_faces(b, l);
    api_get_edges(b, l);
    api_get_vertices(b, l);
    std::vector<long> ids;
    for (int i = 0; i < l.count(); ++i) ids.push_back(l[i]->id());
    return ids;
}

bool LopValid(BODY* b) {
    logical valid = FALSE;
    shape_counts n;
    EXPECT_TRUE(api_check_body_shape(b, valid, n).ok());
    return valid;
}

}  // namespace

TEST_F(LocalOps, MovingTheTopFaceUpKeepsEveryEntity) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    FACE* top = FaceAtHeight(cube, 1);
    ASSERT_NE(top, nullptr);
    const std::vector<long> ids = TopologyIds(cube);
    FACE* faces[] = {top};
    const outcome o = api_move_faces(1, faces, translate_transf(vector(0, 0, 0.5)), position(0, 0, 0), position(0, 0, 0));
    ASSERT_TRUE(o.ok()) << find_err_mess(o.error_number());
    EXPECT_NEAR(LopVolume(cube), 1.5, 1e-12);
    EXPECT_EQ(TopologyIds(cube), ids);
    EXPECT_TRUE(LopValid(cube));
}

TEST_F(LocalOps, TiltingTheTopFaceAboutItsMiddleLineKeepsTheVolume) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    FACE* faces[] = {FaceAtHeight(cube, 1)};
    ASSERT_NE(faces[0], nullptr);
    const vector mid(0.5, 0.5, 1);
    const transf tilt =
        translate_transf(-mid) * rotate_transf(10 * std::numbers::pi / 180, vector(1, 0, 0)) * translate_transf(mid);
    ASSERT_TRUE(api_move_faces(1, faces, tilt, position(0, 0, 0), position(0, 0, 0)).ok());
    EXPECT_NEAR(LopVolume(cube), 1, 1e-12);
    EXPECT_TRUE(LopValid(cube));
}

TEST_F(LocalOps, TweakToAGivenSurfaceTakesThatSurface) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    FACE* faces[] = {FaceAtHeight(cube, 1)};
    PLANE* tool = new PLANE(position(0, 0, 2), unit_vector(0, 0, 1));
    SURFACE* tools[] = {tool};
    int reverse[] = {0};
    ASSERT_TRUE(api_tweak_faces(1, faces, tools, reverse, position(0, 0, 0), position(0, 0, 0)).ok());
    EXPECT_NEAR(LopVolume(cube), 2, 1e-12);
}

TEST_F(LocalOps, MovingACylindersEndAlongItsAxisCarriesItsCircle) {
    BODY* cyl = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone(position(0, 0, 0), position(0, 0, 1), 0.5, 0.5, 0.5, nullptr, cyl).ok());
    FACE* faces[] = {FaceAtHeight(cyl, 1)};
    ASSERT_NE(faces[0], nullptr);
    const std::vector<long> ids = TopologyIds(cyl);
    const outcome o = api_move_faces(1, faces, translate_transf(vector(0, 0, 1)), position(0, 0, 0), position(0, 0, 0));
    ASSERT_TRUE(o.ok()) << find_err_mess(o.error_number());
    EXPECT_NEAR(LopVolume(cyl), std::numbers::pi * 0.25 * 2, 1e-9);
    EXPECT_EQ(TopologyIds(cyl), ids);
    EXPECT_TRUE(LopValid(cyl));
    // Tilting that end would need an ellipse the tweak does not make: refused, nothing changed.
    const std::string before = debug_dump(cyl);
    const transf tilt = rotate_transf(0.1, vector(1, 0, 0));
    EXPECT_EQ(api_move_faces(1, faces, tilt, position(0, 0, 0), position(0, 0, 0)).error_number(),
              blend_message(LOP_EDGE_CURVE));
    EXPECT_EQ(debug_dump(cyl), before);
}

TEST_F(LocalOps, MovesThatWouldTurnTheBodyInsideOutAreRefused) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    FACE* faces[] = {FaceAtHeight(cube, 1)};
    const std::string before = debug_dump(cube);
    for (double dz : {-1.5, -1.0}) {
        const outcome o = api_move_faces(1, faces, translate_transf(vector(0, 0, dz)), position(0, 0, 0),
                                         position(0, 0, 0));
        EXPECT_EQ(o.error_number(), blend_message(LOP_TOPOLOGY_CHANGE)) << dz;
        EXPECT_EQ(debug_dump(cube), before);
    }
}

TEST_F(LocalOps, RemovingTheFacesOfABossGivesBackTheBlock) {
    BODY* block = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    BODY* boss = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone(position(0.5, 0.5, 0.9), position(0.5, 0.5, 1.5), 0.2, 0.2, 0.2, nullptr, boss).ok());
    ASSERT_TRUE(api_unite(boss, block).ok());
    ASSERT_GT(LopVolume(block), 1.05);
    ENTITY_LIST faces;
    api_get_faces(block, faces);
    std::vector<FACE*> boss_faces;
    for (int i = 0; i < faces.count(); ++i) {
        FACE* f = static_cast<FACE*>(faces[i]);
        if (is_CONE(f->geometry()) || f == FaceAtHeight(block, 1.5)) boss_faces.push_back(f);
    }
    ASSERT_EQ(boss_faces.size(), 2u);
    const long id = block->id();
    ASSERT_TRUE(api_remove_faces(2, boss_faces.data(), position(0, 0, 0), position(0, 0, 0)).ok());
    EXPECT_EQ(block->id(), id);
    EXPECT_NEAR(LopVolume(block), 1, 1e-9);
    EXPECT_EQ(Count(block, api_get_faces), 6);
}

TEST_F(LocalOps, RemovingAFaceWithoutGeometryLeavesTheRestOpen) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    FACE* top = FaceAtHeight(cube, 1);
    top->set_geometry(nullptr);
    ASSERT_TRUE(api_remove_face(top).ok());
    EXPECT_TRUE(top->is_deleted());
    EXPECT_EQ(Count(cube, api_get_faces), 5);
    EXPECT_EQ(Count(cube, api_get_edges), 12);  // the top's edges stay with the side faces
    EXPECT_EQ(cube->wire(), nullptr);
}

TEST_F(LocalOps, RemovingAFaceThatCannotBeHealedChangesNothing) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    const std::string before = debug_dump(cube);
    EXPECT_EQ(api_remove_face(FaceAtHeight(cube, 1)).error_number(), blend_message(LOP_REMOVE_FAILED));
    EXPECT_EQ(debug_dump(cube), before);
}
