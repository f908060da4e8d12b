// Faces and edges from laws, space warps and bends, spline conversion and face preparation.
#include "platform/kernel/BodyOps.h"
#include "platform/kernel/Booleans.h"
#include "platform/kernel/LawGeometry.h"
#include "platform/kernel/Primitives.h"
#include "platform/kernel/ShapeBridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

class LawGeometry : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

law* ParseLaw(const char* text) {
    law* l = nullptr;
    EXPECT_TRUE(api_str_to_law(text, &l).ok()) << text;
    return l;
}

// The length of a B-spline curve by Gauss-Legendre quadrature on fine uniform pieces.
double LawCurveLength(bs3_curve c) {
    const interval r = bs3_curve_range(c);
    const double g[2] = {-0.5773502691896257, 0.5773502691896257};
    const int n = 20000;
    const double h = (r.end_pt() - r.start_pt()) / n;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double mid = r.start_pt() + (i + 0.5) * h;
        for (double x : g) sum += 0.5 * h * bs3_curve_deriv(mid + 0.5 * h * x, c).len();
    }
    return sum;
}

TEST_F(LawGeometry, FaceAndEdgeFromLawsFollowTheLaw) {
    law* fl = ParseLaw("vec(u, sin(u)*cos(v), v)");
    FACE* face = nullptr;
    ASSERT_TRUE(api_face_law(fl, 0, 1, 0, 2, face).ok());
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->loop(), nullptr);
    ASSERT_TRUE(is_SPLINE(face->geometry()));
    const bs3_surface s = static_cast<SPLINE*>(face->geometry())->def().sur();
    std::mt19937 rng(110);
    std::uniform_real_distribution<double> U(0, 1), V(0, 2);
    double worst = 0;
    for (int i = 0; i < 10000; ++i) {
        const double u = U(rng), v = V(rng);
        const position p = bs3_surface_position(par_pos(u, v), s);
        worst = std::max(worst, (p - position(u, std::sin(u) * std::cos(v), v)).len());
    }
    EXPECT_LT(worst, 1e-6);
    fl->remove();

    law* el = ParseLaw("vec(cos(t), sin(t), t)");
    EDGE* edge = nullptr;
    ASSERT_TRUE(api_edge_law(el, 0, 2 * M_PI, edge).ok());
    ASSERT_NE(edge, nullptr);
    ASSERT_TRUE(is_INTCURVE(edge->geometry()));
    EXPECT_NEAR(LawCurveLength(static_cast<INTCURVE*>(edge->geometry())->def().cur()), 2 * M_PI * std::sqrt(2.0), 1e-6);
    el->remove();

    // Laws of the wrong sizes, empty ranges and values outside a function's domain are refused.
    const struct {
        const char* text;
        bool face;
        double lo, hi;
        err_mess_type error;
    } bad[] = {
        {"vec(u, v)", true, 0, 1, law_message(LAW_SIZE)},
        {"vec(x, y, z)", true, 0, 1, law_message(LAW_SIZE)},
        {"vec(u, v, 1/(u-0.5))", true, 0, 1, law_message(LAW_DOMAIN)},
        {"vec(t, sqrt(t), 0)", false, -1, 1, law_message(LAW_DOMAIN)},
        {"vec(t, t, t)", false, 1, 1, kernel_message(KERNEL_BAD_ARGUMENT)},
        {"vec(u, v)", false, 0, 1, law_message(LAW_SIZE)},
        {"vec(1, 2, 3)", false, 0, 1, geom_message(GEOM_DEGENERATE)},
    };
    for (const auto& c : bad) {
        law* l = ParseLaw(c.text);
        FACE* f = nullptr;
        EDGE* e = nullptr;
        const outcome o = c.face ? api_face_law(l, c.lo, c.hi, 0, 1, f) : api_edge_law(l, c.lo, c.hi, e);
        EXPECT_EQ(o.error_number(), c.error) << c.text;
        EXPECT_EQ(f, nullptr);
        EXPECT_EQ(e, nullptr);
        l->remove();
    }
}

double LawBodyVolume(BODY* b) {
    double v = 0, acc = 0;
    position c;
    EXPECT_TRUE(api_body_mass_pr(b, position(0, 0, 0), unit_vector(0, 0, 1), 0, 1e-9, v, c, acc).ok());
    return v;
}

struct LawBodyCounts {
    int faces, edges, vertices;
    bool operator==(const LawBodyCounts&) const = default;
};
LawBodyCounts LawCountsOf(BODY* b) {
    ENTITY_LIST f, e, v;
    api_get_faces(b, f);
    api_get_edges(b, e);
    api_get_vertices(b, v);
    return {f.count(), e.count(), v.count()};
}

bool LawBodyValid(BODY* b) {
    logical valid = FALSE;
    shape_counts counts;
    return api_check_body_shape(b, valid, counts).ok() && valid;
}

TEST_F(LawGeometry, SpaceWarpsMapBodies) {
    // An affine law maps exactly.
    BODY* cube = nullptr;
    ASSERT_TRUE(api_solid_block(position(0, 0, 0), position(1, 1, 1), cube).ok());
    law* stretch = ParseLaw("vec(2*x, y, z)");
    ASSERT_TRUE(api_space_warp(cube, stretch).ok());
    EXPECT_NEAR(LawBodyVolume(cube), 2.0, 1e-12);
    stretch->remove();

    // A twist about z: the volume stays, so do the counts, and the vertices go exactly where the law sends them.
    BODY* block = nullptr;
    ASSERT_TRUE(api_solid_block(position(-0.5, -0.25, 0), position(0.5, 0.25, 1), block).ok());
    const LawBodyCounts before = LawCountsOf(block);
    ENTITY_LIST verts;
    api_get_vertices(block, verts);
    std::vector<position> want;
    law* twist = ParseLaw("vec(x*cos(z) - y*sin(z), x*sin(z) + y*cos(z), z)");
    for (int i = 0; i < verts.count(); ++i) {
        position p;
        twist->evaluate_position(static_cast<VERTEX*>(verts[i])->geometry()->coords(), p);
        want.push_back(p);
    }
    ASSERT_TRUE(api_space_warp(block, twist).ok());
    EXPECT_NEAR(LawBodyVolume(block), 0.5, 0.5e-5);
    EXPECT_EQ(LawCountsOf(block), before);
    EXPECT_TRUE(LawBodyValid(block));
    ENTITY_LIST after;
    api_get_vertices(block, after);
    for (const position& w : want) {
        double nearest = 1e9;
        for (int i = 0; i < after.count(); ++i)
            nearest = std::min(nearest, (static_cast<VERTEX*>(after[i])->geometry()->coords() - w).len());
        EXPECT_LT(nearest, 1e-12);
    }
    twist->remove();

    // A flattening law fails and leaves the body as it was; so do laws of the wrong size or outside their domain.
    for (const char* text : {"vec(x, y, 0)", "vec(x, y)", "vec(x, y, z/(z-0.5))"}) {
        const std::string dump = debug_dump(block);
        law* bad = ParseLaw(text);
        EXPECT_FALSE(api_space_warp(block, bad).ok()) << text;
        EXPECT_EQ(debug_dump(block), dump) << text;
        bad->remove();
    }
}

TEST_F(LawGeometry, BendsKeepTheNeutralPlane) {
    // Root at the origin, axis z, bend towards +y: the length runs along -x. The block lies radius x angle long
    // on the positive side, symmetric about the neutral plane y = 0.
    const double r = 1, angle = M_PI / 2, h = 0.1;
    BODY* block = nullptr;
    ASSERT_TRUE(api_solid_block(position(-r * angle, -h, -0.5), position(0, h, 0.5), block).ok());
    const double v0 = LawBodyVolume(block);
    ASSERT_TRUE(api_bend_entity(block, position(0, 0, 0), unit_vector(0, 0, 1), unit_vector(0, 1, 0), r, angle, -1,
                                FALSE)
                    .ok());
    EXPECT_NEAR(LawBodyVolume(block), v0, 1e-5 * v0);
    EXPECT_TRUE(LawBodyValid(block));
    // The faces at y = +h and -h wrap onto cylinders of radius r - h and r + h; the end faces keep their area
    // (2 r h angle on each side face): the neutral plane keeps its length.
    ENTITY_LIST faces;
    api_get_faces(block, faces);
    std::vector<double> areas;
    for (int i = 0; i < faces.count(); ++i) {
        double a = 0, acc = 0;
        ASSERT_TRUE(api_ent_area(faces[i], 1e-9, a, acc).ok());
        areas.push_back(a);
    }
    std::sort(areas.begin(), areas.end());
    const std::vector<double> expect = {2 * h, 2 * h, 2 * r * h * angle, 2 * r * h * angle, (r - h) * angle, (r + h) * angle};
    ASSERT_EQ(areas.size(), expect.size());
    std::vector<double> sorted = expect;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], sorted[i], 1e-5 * sorted[i]);

    // The bend tool's start values on a unit block give a valid body.
    BODY* unit = nullptr;
    ASSERT_TRUE(api_solid_block(position(0, 0, 0), position(1, 1, 1), unit).ok());
    const outcome bent = api_bend_entity(unit, position(0, 0, 0), unit_vector(0, 0, -1), unit_vector(0, -1, 0), 0.1,
                                         M_PI / 2, -1.0, TRUE);
    ASSERT_TRUE(bent.ok()) << find_err_mess(bent.error_number());
    EXPECT_TRUE(LawBodyValid(unit));

    // Angle 0 changes nothing; a width that does not cover the body and a zero radius are refused unchanged.
    BODY* other = nullptr;
    ASSERT_TRUE(api_solid_block(position(0, 0, 0), position(1, 1, 1), other).ok());
    const std::string dump = debug_dump(other);
    EXPECT_TRUE(api_bend_entity(other, position(0, 0, 0), unit_vector(0, 0, 1), unit_vector(0, 1, 0), 1, 0).ok());
    EXPECT_EQ(debug_dump(other), dump);
    EXPECT_EQ(api_bend_entity(other, position(0, 0, 0), unit_vector(0, 0, 1), unit_vector(0, 1, 0), 1, 1, 0.5)
                  .error_number(),
              law_message(LAW_BEND_WIDTH));
    EXPECT_EQ(api_bend_entity(other, position(0, 0, 0), unit_vector(0, 0, 1), unit_vector(0, 1, 0), 0, 1)
                  .error_number(),
              kernel_message(KERNEL_BAD_ARGUMENT));
    EXPECT_EQ(debug_dump(other), dump);
}

}  // namespace

namespace {

TEST_F(LawGeometry, SplineConversionAndSimplificationKeepTheBody) {
    BODY* block = nullptr;
    ASSERT_TRUE(api_solid_block(position(0, 0, 0), position(2, 1, 1), block).ok());
    ASSERT_TRUE(api_convert_to_spline(block).ok());
    ENTITY_LIST faces, edges;
    api_get_faces(block, faces);
    api_get_edges(block, edges);
    ASSERT_EQ(faces.count(), 6);
    for (int i = 0; i < faces.count(); ++i) EXPECT_TRUE(is_SPLINE(static_cast<FACE*>(faces[i])->geometry()));
    for (int i = 0; i < edges.count(); ++i) EXPECT_TRUE(is_INTCURVE(static_cast<EDGE*>(edges[i])->geometry()));
    EXPECT_NEAR(LawBodyVolume(block), 2.0, 1e-9);

    ASSERT_TRUE(api_simplify_body(block).ok());
    faces.clear();
    edges.clear();
    api_get_faces(block, faces);
    api_get_edges(block, edges);
    for (int i = 0; i < faces.count(); ++i) EXPECT_TRUE(is_PLANE(static_cast<FACE*>(faces[i])->geometry()));
    for (int i = 0; i < edges.count(); ++i) EXPECT_TRUE(is_STRAIGHT(static_cast<EDGE*>(edges[i])->geometry()));
    EXPECT_NEAR(LawBodyVolume(block), 2.0, 1e-9);
    EXPECT_TRUE(LawBodyValid(block));

    // A curved spline stays as it is.
    BODY* cyl = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone(position(0, 0, 0), position(0, 0, 1), 1, 1, 1, nullptr, cyl).ok());
    EXPECT_NEAR(LawBodyVolume(cyl), M_PI, 1e-6);
    ASSERT_TRUE(api_convert_to_spline(cyl).ok());
    EXPECT_NEAR(LawBodyVolume(cyl), M_PI, 1e-6);
    EXPECT_TRUE(LawBodyValid(cyl));
    ASSERT_TRUE(api_simplify_body(cyl).ok());
    int splines = 0;
    faces.clear();
    api_get_faces(cyl, faces);
    for (int i = 0; i < faces.count(); ++i) splines += is_SPLINE(static_cast<FACE*>(faces[i])->geometry());
    EXPECT_GE(splines, 1);
    EXPECT_NEAR(LawBodyVolume(cyl), M_PI, 1e-6);
}

TEST_F(LawGeometry, EdgesSplitAtVerticesOnThemAndBoundaryPointsAreFound) {
    BODY* block = nullptr;
    ASSERT_TRUE(api_solid_block(position(0, 0, 0), position(1, 1, 1), block).ok());
    ENTITY_LIST faces;
    api_get_faces(block, faces);
    FACE* f = static_cast<FACE*>(faces[0]);
    COEDGE* c = f->loop()->start();
    const position a = c->start()->geometry()->coords(), b = c->end()->geometry()->coords();
    const position mid = a + 0.5 * (b - a);
    EXPECT_EQ(sg_point_on_boundary(a, f), c->start());
    EXPECT_EQ(sg_point_on_boundary(mid, f), c);
    EXPECT_EQ(sg_point_on_boundary(position(0.5, 0.5, 0.5), f), nullptr);

    VERTEX* v = new VERTEX(new APOINT(mid));
    ENTITY_LIST made;
    ASSERT_TRUE(sg_split_edge_at_vertex(c->edge(), v, made).ok());
    EXPECT_EQ(made.count(), 1);
    const LawBodyCounts counts = LawCountsOf(block);
    EXPECT_EQ(counts.edges, 13);
    EXPECT_EQ(counts.vertices, 9);
    EXPECT_TRUE(LawBodyValid(block));
    EXPECT_NEAR(LawBodyVolume(block), 1.0, 1e-12);
    // A vertex off the edge, or at its end, is refused.
    VERTEX* off = new VERTEX(new APOINT(position(5, 5, 5)));
    EXPECT_FALSE(sg_split_edge_at_vertex(c->edge(), off, made).ok());
    EXPECT_FALSE(sg_split_edge_at_vertex(c->edge(), c->edge()->start(), made).ok());

    // The poles of a sphere's face; a block's faces have none.
    BODY* ball = nullptr;
    ASSERT_TRUE(api_solid_sphere(position(0, 0, 0), 1, ball).ok());
    ENTITY_LIST bf;
    api_get_faces(ball, bf);
    position poles[2];
    EXPECT_EQ(sg_surface_get_poles(static_cast<FACE*>(bf[0]), poles), 2);
    EXPECT_NEAR(std::fabs(poles[0].z()), 1, 1e-9);
    EXPECT_EQ(sg_surface_get_poles(f, poles), 0);
}

TEST_F(LawGeometry, CylinderFacesBecomeExplicitSplinesSplitAtTheSeam) {
    BODY* cyl = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone(position(0, 0, 0), position(0, 0, 2), 1, 1, 1, nullptr, cyl).ok());
    ASSERT_TRUE(sg_split_periodic_faces(cyl).ok());
    ENTITY_LIST faces;
    api_get_faces(cyl, faces);
    EXPECT_EQ(faces.count(), 4);
    std::mt19937 rng(26);
    int side = 0;
    for (int i = 0; i < faces.count(); ++i) {
        FACE* f = static_cast<FACE*>(faces[i]);
        const bool curved = !is_PLANE(f->geometry());
        bs3_surface s = bs3_surface_make_sur(f);
        ASSERT_NE(s, nullptr);
        if (curved) {
            ++side;
            const interval ru = bs3_surface_range_u(s), rv = bs3_surface_range_v(s);
            std::uniform_real_distribution<double> U(ru.start_pt(), ru.end_pt()), V(rv.start_pt(), rv.end_pt());
            for (int k = 0; k < 1000; ++k) {
                const position p = bs3_surface_position(par_pos(U(rng), V(rng)), s);
                EXPECT_NEAR(std::hypot(p.x(), p.y()), 1.0, 1e-7);
                EXPECT_GT(p.z(), -1e-7);
                EXPECT_LT(p.z(), 2 + 1e-7);
            }
        }
        f->set_geometry(new SPLINE(spline(s)));
    }
    EXPECT_EQ(side, 2);
    ASSERT_TRUE(sg_add_pcurves_to_entity(cyl).ok());
    EXPECT_TRUE(LawBodyValid(cyl));
    EXPECT_NEAR(LawBodyVolume(cyl), 2 * M_PI, 1e-6);
}

}  // namespace
