// Preparing faces for spline editing.
#include "modeler/geometry/SplineFacePrep.h"
#include "platform/kernel/LawGeometry.h"
#include "platform/kernel/Primitives.h"
#include "platform/kernel/ShapeBridge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace spline_face_prep_test {

class SplineFacePrep : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

bool ShapeValid(BODY* b) {
    logical valid = FALSE;
    shape_counts counts;
    return api_check_body_shape(b, valid, counts).ok() && valid;
}

TEST_F(SplineFacePrep, CylinderFacesBecomeValidExplicitSplinesOnTheSameSurface) {
    BODY* cyl = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone(position(0, 0, 0), position(0, 0, 2), 1, 1, 1, nullptr, cyl).ok());
    EXPECT_TRUE(AcisUtil_PrepareSplineFaces(cyl, true));
    ENTITY_LIST faces;
    api_get_faces(cyl, faces);
    ASSERT_EQ(faces.count(), 4);  // the side split at its seam, and the two caps
    int side = 0;
    for (int i = 0; i < faces.count(); ++i) {
        FACE* f = static_cast<FACE*>(faces[i]);
        ASSERT_TRUE(is_SPLINE(f->geometry()));
        const bs3_surface s = static_cast<SPLINE*>(f->geometry())->def().sur();
        EXPECT_NE(bs3_surface_form_u(s), bs3_periodic);
        EXPECT_NE(bs3_surface_form_v(s), bs3_periodic);
        const interval ru = bs3_surface_range_u(s), rv = bs3_surface_range_v(s);
        bool on_side = true;
        for (int a = 0; a <= 10; ++a)
            for (int b = 0; b <= 10; ++b) {
                const position p = bs3_surface_position(
                    par_pos(ru.start_pt() + ru.length() * a / 10, rv.start_pt() + rv.length() * b / 10), s);
                on_side = on_side && std::fabs(std::hypot(p.x(), p.y()) - 1) <= 1e-7;
            }
        side += on_side;
        // Edge curves that were pieces of circles are bounded now.
        for (COEDGE* c = f->loop()->start(); c;) {
            EXPECT_EQ(c->edge()->geometry()->equation().param_period(), 0.0);
            c = c->next();
            if (c == f->loop()->start()) break;
        }
    }
    EXPECT_EQ(side, 2);
    EXPECT_TRUE(ShapeValid(cyl));
    double v = 0, acc = 0;
    position cg;
    ASSERT_TRUE(api_body_mass_pr(cyl, position(0, 0, 0), unit_vector(0, 0, 1), 0, 1e-9, v, cg, acc).ok());
    EXPECT_NEAR(v, 2 * M_PI, 1e-5);  // integrated over rational B-spline faces
}

TEST_F(SplineFacePrep, OnlyFacesShellsAndBodiesAreConvertedAndPolesOnVerticesSplitNothing) {
    BODY* block = nullptr;
    ASSERT_TRUE(api_solid_block(position(0, 0, 0), position(1, 1, 1), block).ok());
    EXPECT_TRUE(AcisUtil_PrepareSplineFaces(block->lump(), true));
    ENTITY_LIST faces;
    api_get_faces(block, faces);
    for (int i = 0; i < faces.count(); ++i) EXPECT_TRUE(is_PLANE(static_cast<FACE*>(faces[i])->geometry()));

    // A point on a vertex splits nothing; a point inside an edge splits it.
    FACE* f = static_cast<FACE*>(faces[0]);
    COEDGE* c = f->loop()->start();
    const position corner = c->start()->geometry()->coords();
    EXPECT_FALSE(AcisUtil_SplitBoundaryAtPoints(f, 1, &corner));
    const position mid = corner + 0.5 * (c->end()->geometry()->coords() - corner);
    EXPECT_TRUE(AcisUtil_SplitBoundaryAtPoints(f, 1, &mid));
    ENTITY_LIST edges;
    api_get_edges(block, edges);
    EXPECT_EQ(edges.count(), 13);

    EXPECT_TRUE(AcisUtil_PrepareSplineFaces(f, true));
    EXPECT_TRUE(is_SPLINE(f->geometry()));
    EXPECT_TRUE(ShapeValid(block));
}

}  // namespace spline_face_prep_test
