// Primitives against their closed forms: volume and area, the shape kernel's validity verdict and the
// Euler–Poincaré formula on the graph; placement in the working coordinate system.
#include "platform/kernel/Primitives.h"
#include "platform/kernel/tests/BodyTestSupport.h"

#include <cmath>
#include <functional>
#include <numbers>

using namespace kernel_test;
using std::numbers::pi;

namespace {

class Primitives : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

// Area of the n-gon on the ellipse (rx, ry) and its perimeter.
void Polygon(double rx, double ry, int n, double& area, double& perimeter) {
    area = 0.5 * n * rx * ry * std::sin(2 * pi / n);
    perimeter = 0;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * pi * k / n, b = 2 * pi * (k + 1) / n;
        perimeter += std::hypot(rx * (std::cos(b) - std::cos(a)), ry * (std::sin(b) - std::sin(a)));
    }
}

// The lateral area of the ruled n-gon frustum from the ellipse polygon at -h/2 to the one scaled by f at h/2.
double PyramidSides(double rx, double ry, int n, double f, double h) {
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * pi * k / n, b = 2 * pi * (k + 1) / n;
        const position p0(rx * std::cos(a), ry * std::sin(a), -h / 2), p1(rx * std::cos(b), ry * std::sin(b), -h / 2);
        const position q0(f * p0.x(), f * p0.y(), h / 2), q1(f * p1.x(), f * p1.y(), h / 2);
        sum += 0.5 * ((q1 - p0) * (q0 - p1)).len();  // a planar quadrilateral: half its diagonals' cross product
    }
    return sum;
}

}  // namespace

TEST_F(Primitives, VolumesAndAreasMatchTheirClosedForms) {
    struct Case {
        const char* name;
        std::function<outcome(BODY*&)> make;
        double volume, area;
        int genus;  // -2: the loopless torus face, for which the formula does not count the handle
    };
    double hex_area, hex_perimeter;
    Polygon(2, 1, 6, hex_area, hex_perimeter);
    double sq_area, sq_perimeter;
    Polygon(1.5, 1, 4, sq_area, sq_perimeter);
    const double f = 0.5 / 1.5;  // pyramid top over base radius
    const double slant = std::hypot(1.0 - 0.25, 3.0);
    const Case cases[] = {
        {"block", [](BODY*& b) { return api_solid_block(position(1, 2, 3), position(-1, 0.5, 7), b); }, 2 * 1.5 * 4,
         2 * (2 * 1.5 + 1.5 * 4 + 4 * 2), 0},
        {"cylinder", [](BODY*& b) { return api_solid_cylinder_cone(position(0, 0, 0), position(0, 3, 4), 1.5, 1.5, 1.5, nullptr, b); },
         pi * 2.25 * 5, 2 * pi * 2.25 + 2 * pi * 1.5 * 5, 0},
        {"frustum", [](BODY*& b) { return api_solid_cylinder_cone(position(1, 1, 1), position(1, 1, 4), 1, 1, 0.25, nullptr, b); },
         pi * 3 / 3 * (1 + 0.25 + 0.0625), pi * (1 + 0.0625) + pi * 1.25 * slant, 0},
        {"sphere", [](BODY*& b) { return api_solid_sphere(position(1, -2, 0.5), 1.25, b); }, 4 * pi * std::pow(1.25, 3) / 3,
         4 * pi * 1.5625, 0},
        {"torus", [](BODY*& b) { return api_make_torus(3, 0.5, b); }, 2 * pi * pi * 3 * 0.25, 4 * pi * pi * 3 * 0.5, -2},
        {"prism", [](BODY*& b) { return api_make_prism(2.5, 2, 1, 6, b); }, hex_area * 2.5, 2 * hex_area + hex_perimeter * 2.5, 0},
        {"pyramid", [](BODY*& b) { return api_make_pyramid(3, 1.5, 1, 0.5, 4, b); },
         3.0 / 3 * (sq_area + f * f * sq_area + f * sq_area), sq_area * (1 + f * f) + PyramidSides(1.5, 1, 4, f, 3), 0},
        {"pyramid to an apex", [](BODY*& b) { return api_make_pyramid(2, 1.5, 1, 0, 4, b); }, 2.0 / 3 * sq_area,
         sq_area + PyramidSides(1.5, 1, 4, 0, 2), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* b = nullptr;
        ASSERT_TRUE(c.make(b).ok());
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR(Volume(b), c.volume, 1e-9 * c.volume);
        EXPECT_NEAR(Area(b), c.area, 1e-9 * c.area);
        EXPECT_TRUE(ShapeValid(b));
        if (c.genus != -2) EXPECT_EQ(EulerGenus(b), c.genus);
    }
}

TEST_F(Primitives, PrismAndPyramidStandCentredOnTheOriginAlongZ) {
    BODY* prism = nullptr;
    ASSERT_TRUE(api_make_prism(4, 2, 1, 5, prism).ok());
    const box b = get_body_box(prism);
    EXPECT_NEAR(b.low().z(), -2, 1e-5);
    EXPECT_NEAR(b.high().z(), 2, 1e-5);
    EXPECT_NEAR(b.high().x(), 2, 1e-5);  // the first corner lies on +x
    EXPECT_EQ(Count(prism, api_get_faces), 7);
    BODY* apex = nullptr;
    ASSERT_TRUE(api_make_pyramid(2, 1, 1, 0, 3, apex).ok());
    EXPECT_EQ(Count(apex, api_get_faces), 4);
    EXPECT_EQ(Count(apex, api_get_vertices), 4);
}

TEST_F(Primitives, BlockFollowsTheActiveWorkingCoordinateSystem) {
    WCS* wcs = nullptr;
    ASSERT_TRUE(api_wcs_create(position(1, 2, 3), position(2, 3, 3), position(0, 3, 3), wcs).ok());
    ASSERT_TRUE(api_wcs_set_active(wcs).ok());
    BODY* b = nullptr;
    ASSERT_TRUE(api_solid_block(position(0, 0, 0), position(1, 2, 3), b).ok());
    api_wcs_set_active(nullptr);
    EXPECT_NEAR(Volume(b), 6, 1e-12);
    // The WCS corner (1, 0, 0) lies at origin + x axis, (0, 2, 0) at origin + 2 y axis.
    const position want[] = {position(1, 2, 3) + normalise(vector(1, 1, 0)),
                             position(1, 2, 3) + 2 * normalise(vector(-1, 1, 0)),
                             position(1, 2, 6)};
    ENTITY_LIST verts;
    api_get_vertices(b, verts);
    for (const position& w : want) {
        bool found = false;
        for (int i = 0; i < verts.count(); ++i)
            found |= (static_cast<VERTEX*>(verts[i])->geometry()->coords() - w).len() < 1e-9;
        EXPECT_TRUE(found) << w.x() << " " << w.y() << " " << w.z();
    }
}

TEST_F(Primitives, RefusesWhatItCannotMakeAndMakesNothing) {
    struct Bad {
        const char* name;
        std::function<outcome(BODY*&)> make;
        err_mess_type error;
    };
    const err_mess_type bad = kernel_message(KERNEL_BAD_ARGUMENT);
    const Bad cases[] = {
        {"flat block", [](BODY*& b) { return api_solid_block(position(0, 0, 0), position(1, 1, 0), b); }, bad},
        {"zero height", [](BODY*& b) { return api_solid_cylinder_cone(position(0, 0, 0), position(0, 0, 0), 1, 1, 1, nullptr, b); }, bad},
        {"elliptical base", [](BODY*& b) { return api_solid_cylinder_cone(position(0, 0, 0), position(0, 0, 1), 2, 1, 2, nullptr, b); },
         geom_message(GEOM_NOT_CONVERTED)},
        {"zero sphere", [](BODY*& b) { return api_solid_sphere(position(0, 0, 0), 0, b); }, bad},
        {"self-crossing torus", [](BODY*& b) { return api_make_torus(1, 1, b); }, bad},
        {"two-sided prism", [](BODY*& b) { return api_make_prism(1, 1, 1, 2, b); }, bad},
        {"negative top", [](BODY*& b) { return api_make_pyramid(1, 1, 1, -1, 4, b); }, bad},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* b = nullptr;
        EXPECT_EQ(c.make(b).error_number(), c.error);
        EXPECT_EQ(b, nullptr);
    }
}

TEST_F(Primitives, PlanarFaceOfThreeCornersIsTheirParallelogram) {
    FACE* f = nullptr;
    ASSERT_TRUE(api_make_plface(position(0, 0, 0), position(2, 0, 0), position(1, 3, 0), f).ok());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->shell(), nullptr);
    EXPECT_EQ(Count(f, api_get_vertices), 4);
    EXPECT_TRUE(is_PLANE(f->geometry()));
    FACE* none = nullptr;
    EXPECT_EQ(api_make_plface(position(0, 0, 0), position(1, 0, 0), position(2, 0, 0), none).error_number(),
              geom_message(GEOM_DEGENERATE));
}

TEST_F(Primitives, WiggleBlockHasABicubicTopThroughItsBorderHeights) {
    BODY* flat = nullptr;
    ASSERT_TRUE(api_wiggle(4, 2, 1, 0, 0, 0, 0, TRUE, flat).ok());
    EXPECT_NEAR(Volume(flat), 8, 1e-9);
    BODY* waved = nullptr;
    ASSERT_TRUE(api_wiggle(100, 100, 50, 2, 2, 2, 2, TRUE, waved).ok());
    EXPECT_TRUE(ShapeValid(waved));
    EXPECT_EQ(Count(waved, api_get_faces), 6);
    int splines = 0;
    ENTITY_LIST faces;
    api_get_faces(waved, faces);
    for (int i = 0; i < faces.count(); ++i) splines += is_SPLINE(static_cast<FACE*>(faces[i])->geometry());
    EXPECT_EQ(splines, 1);
    // Waves are odd about the middle, so the volume is the flat block's.
    EXPECT_NEAR(Volume(waved), 100 * 100 * 50, 1e-6 * 100 * 100 * 50);
}
