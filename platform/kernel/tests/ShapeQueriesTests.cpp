// Ray tests, trimmed isolines, silhouettes and the tight boxes of faces and edges.
#include "platform/kernel/ShapeBridge.h"
#include "platform/kernel/ShapeQueries.h"
#include "platform/kernel/tests/TestBodies.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kernel_test;

namespace {

class ShapeQueries : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

double Length(EDGE* e) {
    const curve& c = e->geometry()->equation();
    const interval r = e->param_range();
    double len = 0;
    position prev = c.eval_position(r.start_pt());
    for (int i = 1; i <= 200; ++i) {
        const position p = c.eval_position(r.start_pt() + r.length() * i / 200);
        len += (p - prev).len();
        prev = p;
    }
    return len;
}

BODY* Sphere(double r) {
    FACE* f = new FACE(nullptr, nullptr, new SPHERE(position(0, 0, 0), r), FORWARD);
    return new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
}

}  // namespace

TEST_F(ShapeQueries, RaysHitFacesEdgesAndVerticesInOrder) {
    BODY* block = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ASSERT_TRUE(api_apply_transf(block, translate_transf(vector(10, 0, 0))).ok());
    ENTITY* targets[] = {block};
    ENTITY_LIST hits;
    double* t = nullptr;
    ASSERT_TRUE(api_ray_test_ents(position(10.5, 0.5, -5), unit_vector(0, 0, 1), 0.01, 0, 1, targets, hits, t).ok());
    ASSERT_EQ(hits.count(), 2);
    EXPECT_TRUE(is_FACE(hits[0]) && is_FACE(hits[1]));
    EXPECT_NEAR(t[0], 5, 1e-9);
    EXPECT_NEAR(t[1], 6, 1e-9);
    delete[] t;

    // Near a corner the vertex is hit in the face's place; only the first hit when one is wanted.
    ENTITY_LIST near;
    ASSERT_TRUE(api_ray_test_ents(position(10.05, 0.05, -5), unit_vector(0, 0, 1), 0.1, 1, 1, targets, near, t).ok());
    ASSERT_EQ(near.count(), 1);
    EXPECT_TRUE(is_VERTEX(near[0]));
    EXPECT_LE((static_cast<VERTEX*>(near[0])->geometry()->coords() - position(0, 0, 0)).len(), 1e-12);
    EXPECT_NEAR(t[0], 5, 0.1);
    delete[] t;

    // A miss, and a ray pointing away.
    ENTITY_LIST none;
    ASSERT_TRUE(api_ray_test_ents(position(0, 0, -5), unit_vector(0, 0, 1), 0.01, 0, 1, targets, none, t).ok());
    EXPECT_EQ(none.count(), 0);
    delete[] t;
    ASSERT_TRUE(api_ray_test_ents(position(10.5, 0.5, -5), unit_vector(0, 0, -1), 0.01, 0, 1, targets, none, t).ok());
    EXPECT_EQ(none.count(), 0);
    delete[] t;
}

TEST_F(ShapeQueries, IsolinesStopAtAHole) {
    // A 3 x 3 square face with a 1 x 1 hole in its middle, lines through the middle each way.
    std::vector<VERTEX*> v;
    const double xy[8][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 1}, {2, 1}, {2, 2}, {1, 2}};
    for (const auto& p : xy) v.push_back(new VERTEX(new APOINT(position(p[0], p[1], 0))));
    std::map<std::pair<int, int>, EDGE*> edges;
    FACE* f = MakePlanarFace({0, 1, 2, 3}, v, edges);
    FACE* carrier = MakePlanarFace({4, 7, 6, 5}, v, edges);
    LOOP* hole = carrier->loop();
    carrier->set_loop(nullptr);
    hole->set_face(f);
    f->loop()->set_next(hole);
    api_del_entity(carrier);
    BODY* sheet = new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));

    ENTITY_LIST lines;
    ASSERT_TRUE(api_face_nu_nv_isolines(1, 1, sheet->lump()->shell()->face(), transf(), &lines).ok());
    ASSERT_EQ(lines.count(), 4);
    for (int i = 0; i < lines.count(); ++i) {
        EDGE* e = static_cast<EDGE*>(lines[i]);
        EXPECT_NEAR(Length(e), 1, 1e-9);
        const position m = e->geometry()->equation().eval_position(0.5 * (e->start_param() + e->end_param()));
        EXPECT_FALSE(m.x() > 1 && m.x() < 2 && m.y() > 1 && m.y() < 2);  // never inside the hole
        EXPECT_EQ(e->coedge(), nullptr);
    }
    // Without a hole a line runs across; the transform carries it.
    ENTITY_LIST across;
    BODY* plain = MakeSquareSheet(3);
    ASSERT_TRUE(api_face_nu_nv_isolines(1, 0, plain->lump()->shell()->face(), translate_transf(vector(0, 0, 5)), &across).ok());
    ASSERT_EQ(across.count(), 1);
    EXPECT_NEAR(Length(static_cast<EDGE*>(across[0])), 3, 1e-9);
    EXPECT_NEAR(static_cast<EDGE*>(across[0])->start_pos().z(), 5, 1e-12);
}

TEST_F(ShapeQueries, SilhouettesOfASphereAndACylinder) {
    BODY* sphere = Sphere(2);
    ENTITY_LIST sil;
    ASSERT_TRUE(api_silhouette_edges(sphere->lump()->shell()->face(), transf(), position(0, 0, 10), position(0, 0, 0),
                                     0, &sil).ok());
    ASSERT_EQ(sil.count(), 1);
    EDGE* eq = static_cast<EDGE*>(sil[0]);
    EXPECT_EQ(eq->start(), eq->end());  // closed
    for (int i = 0; i <= 50; ++i) {
        const position p = eq->geometry()->equation().eval_position(eq->start_param() + (eq->end_param() - eq->start_param()) * i / 50);
        EXPECT_NEAR(p.z(), 0, 1e-6);
        EXPECT_NEAR(std::hypot(p.x(), p.y()), 2, 1e-6);
    }

    BODY* cylinder = MakeFrustum(1, 1, 2);
    FACE* side = cylinder->lump()->shell()->face()->next();
    ENTITY_LIST lines;
    ASSERT_TRUE(api_silhouette_edges(side, transf(), position(10, 0, 1), position(0, 0, 1), 0, &lines).ok());
    ASSERT_EQ(lines.count(), 2);
    for (int i = 0; i < 2; ++i) {
        EDGE* e = static_cast<EDGE*>(lines[i]);
        EXPECT_TRUE(is_STRAIGHT(e->geometry()));
        EXPECT_NEAR(std::fabs(e->start_pos().y()), 1, 1e-9);
        EXPECT_NEAR(e->start_pos().x(), 0, 1e-9);
        EXPECT_NEAR(Length(e), 2, 1e-9);
    }
}

TEST_F(ShapeQueries, FaceAndEdgeBoxesAreTight) {
    BODY* cylinder = MakeFrustum(1, 1, 2);
    ASSERT_TRUE(api_apply_transf(cylinder, translate_transf(vector(0, 0, 1))).ok());
    FACE* side = cylinder->lump()->shell()->face()->next();
    // Tight up to the resabs margin every box carries (and the shape kernel's own 1e-7 on curved faces).
    const box fb = get_face_box(side);
    EXPECT_NEAR(fb.low().x(), -1 - resabs, 2e-7);
    EXPECT_NEAR(fb.high().y(), 1 + resabs, 2e-7);
    EXPECT_NEAR(fb.low().z(), 1 - resabs, 2e-7);
    EXPECT_NEAR(fb.high().z(), 3 + resabs, 2e-7);
    EDGE* top = side->loop()->next()->start()->edge();
    const box eb = get_edge_box(top);
    EXPECT_NEAR(eb.low().z(), 3 - resabs, 2e-7);
    EXPECT_NEAR(eb.high().z(), 3 + resabs, 2e-7);
    EXPECT_NEAR(eb.low().y(), -1 - resabs, 2e-7);
}
