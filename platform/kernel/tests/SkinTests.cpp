// Skins, lofts and net surfaces: a ruled skin of two squares is a frustum, a pinched skin fails with 31007 and
// changes nothing, tangent lofts keep to their boundaries, and Gordon surfaces reproduce the surfaces their
// nets were cut from.
#include "platform/kernel/Primitives.h"
#include "platform/kernel/Sheets.h"
#include "platform/kernel/Skins.h"
#include "platform/kernel/Wires.h"
#include "platform/kernel/tests/BodyTestSupport.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace kernel_test;

namespace {

class Skins : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

BODY* Wire(const std::vector<position>& pts, logical closed) {
    BODY* w = nullptr;
    EXPECT_TRUE(api_build_wire(nullptr, closed, static_cast<int>(pts.size()), pts.data(), nullptr, w).ok());
    return w;
}

// A square of half-side h at height z, corners counter-clockwise from (h, h) turned by `turn` quarter turns.
BODY* Square(double h, double z, int turn = 0) {
    const position c[4] = {position(h, h, z), position(-h, h, z), position(-h, -h, z), position(h, -h, z)};
    std::vector<position> pts;
    for (int k = 0; k < 4; ++k) pts.push_back(c[(k + turn) % 4]);
    return Wire(pts, TRUE);
}

const spline& SplineOf(BODY* sheet) {
    FACE* f = sheet->lump()->shell()->face();
    EXPECT_TRUE(is_SPLINE(f->geometry()));
    return static_cast<SPLINE*>(f->geometry())->def();
}

double DistanceTo(const spline& s, const position& p) {
    position foot;
    unit_vector n;
    par_pos uv;
    s.point_perp(p, foot, n, uv);
    return (foot - p).len();
}

}  // namespace

TEST_F(Skins, RuledSkinOfTwoSquaresIsAFrustum) {
    BODY* sections[2] = {Square(1, 0), Square(0.5, 1)};
    BODY* sheet = nullptr;
    ASSERT_TRUE(api_skin_wires(2, sections, sheet, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE).ok());
    EXPECT_EQ(Count(sheet, api_get_faces), 4);
    const double slant = std::hypot(0.5, 1.0);
    EXPECT_NEAR(Area(sheet), 4 * 0.5 * (2 + 1) * slant, 1e-9);
    BODY* solid = nullptr;
    ASSERT_TRUE(api_skin_wires(2, sections, solid, TRUE, FALSE, TRUE, FALSE, FALSE, TRUE).ok());
    EXPECT_NEAR(Volume(solid), (4 + 1 + 2) / 3.0, 1e-9);
    EXPECT_TRUE(ShapeValid(solid));
    EXPECT_EQ(EulerGenus(solid), 0);
    EXPECT_FALSE(sections[0]->is_deleted());
}

TEST_F(Skins, PinchedSkinFailsAndChangesNothing) {
    // The second square starts at the opposite corner: every ruling crosses the axis at z = 0.5.
    BODY* sections[2] = {Square(1, 0), Square(1, 1, 2)};
    const std::string a = debug_dump(sections[0], false), b = debug_dump(sections[1], false);
    BODY* sheet = nullptr;
    EXPECT_EQ(api_skin_wires(2, sections, sheet, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE).error_number(),
              SURFACE_PINCHED);
    EXPECT_EQ(sheet, nullptr);
    EXPECT_EQ(debug_dump(sections[0], false), a);
    EXPECT_EQ(debug_dump(sections[1], false), b);
    EXPECT_EQ(api_skin_wires(1, sections, sheet, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE).error_number(),
              kernel_message(KERNEL_BAD_ARGUMENT));
}

TEST_F(Skins, LoftBetweenFacingFacesKeepsToTheirBoundaries) {
    BODY* lower = Square(0.5, 0);
    BODY* upper = Square(0.5, 1, 0);
    ENTITY_LIST fl, fu;
    ASSERT_TRUE(api_cover_wires(lower, nullptr, fl).ok());
    ASSERT_TRUE(api_cover_wires(upper, nullptr, fu).ok());
    ASSERT_TRUE(api_reverse_body(upper).ok());  // the faces look at each other
    // Tangent factors along the straight gap only change the speed along the rulings: the walls stay flat.
    for (double factor : {0.0, 1.0, 2.0}) {
        SCOPED_TRACE(factor);
        BODY* sheet = nullptr;
        const outcome o = api_loft_faces(static_cast<FACE*>(fl[0]), factor, static_cast<FACE*>(fu[0]), factor, sheet, FALSE,
                                         FALSE, FALSE, FALSE, FALSE);
        ASSERT_TRUE(o.ok()) << o.error_number();
        EXPECT_NEAR(Area(sheet), 4, 1e-4);
    }
    // Leaving a tilted face along its normal bends the loft out of the straight walls.
    BODY* tilted = Wire({position(-0.5, -0.5, 1), position(0.5, -0.5, 1), position(0.5, 0.5, 1.5), position(-0.5, 0.5, 1.5)}, TRUE);
    ENTITY_LIST ft;
    ASSERT_TRUE(api_cover_wires(tilted, nullptr, ft).ok());
    ASSERT_TRUE(api_reverse_body(tilted).ok());
    BODY* bent = nullptr;
    BODY* ruled = nullptr;
    ASSERT_TRUE(api_loft_faces(static_cast<FACE*>(fl[0]), 1, static_cast<FACE*>(ft[0]), 1, bent, FALSE, FALSE, FALSE, FALSE, FALSE).ok());
    ASSERT_TRUE(api_loft_faces(static_cast<FACE*>(fl[0]), 0, static_cast<FACE*>(ft[0]), 0, ruled, FALSE, FALSE, FALSE, FALSE, FALSE).ok());
    EXPECT_GT(std::fabs(Area(bent) - Area(ruled)), 1e-3);
    // The bent loft still runs along the lower square's edges, in four sewn patches.
    ENTITY_LIST patches;
    api_get_faces(bent, patches);
    EXPECT_EQ(patches.count(), 4);
    for (const position& p : {position(0, -0.5, 0), position(0.5, 0.2, 0), position(-0.3, 0.5, 0)}) {
        double nearest = 1e300;
        for (int i = 0; i < patches.count(); ++i)
            nearest = std::min(nearest, DistanceTo(static_cast<SPLINE*>(static_cast<FACE*>(patches[i])->geometry())->def(), p));
        EXPECT_LT(nearest, 1e-4);
    }
}

TEST_F(Skins, NetOfThreeByThreeReproducesTheSurfaceItWasCutFrom) {
    // Straight rulings of the saddle z = x y over [0, 2]²: lines of constant x and of constant y.
    std::vector<BODY*> us, vs;
    for (double c : {0.0, 1.0, 2.0}) {
        us.push_back(Wire({position(c, 0, 0), position(c, 2, 2 * c)}, FALSE));
        vs.push_back(Wire({position(0, c, 0), position(2, c, 2 * c)}, FALSE));
    }
    BODY* saddle = nullptr;
    ASSERT_TRUE(api_net_wires(3, vs.data(), 3, us.data(), saddle, FALSE, FALSE, 1e-6).ok());
    const spline& s = SplineOf(saddle);
    for (double x : {0.25, 0.7, 1.5})
        for (double y : {0.4, 1.3, 1.9}) EXPECT_LT(DistanceTo(s, position(x, y, x * y)), 1e-6) << x << " " << y;

    // Arcs of the cylinder x² + z² = 4 across straight lines along y: the net gives back the cylinder.
    std::vector<BODY*> arcs, lines;
    for (double y : {0.0, 1.0, 3.0}) {
        EDGE* e = nullptr;
        ASSERT_TRUE(api_curve_arc_3pt(position(-1, y, std::sqrt(3.0)), position(0, y, 2), position(1, y, std::sqrt(3.0)),
                                      FALSE, e).ok());
        BODY* w = nullptr;
        ASSERT_TRUE(api_make_ewire(1, &e, w).ok());
        arcs.push_back(w);
    }
    for (double x : {-1.0, 0.0, 1.0}) lines.push_back(Wire({position(x, 0, std::sqrt(4 - x * x)), position(x, 3, std::sqrt(4 - x * x))}, FALSE));
    BODY* cyl = nullptr;
    ASSERT_TRUE(api_net_wires(3, lines.data(), 3, arcs.data(), cyl, FALSE, FALSE, 1e-6).ok());
    const spline& c = SplineOf(cyl);
    for (double a : {-0.4, 0.1, 0.45})
        for (double y : {0.5, 2.2}) EXPECT_LT(DistanceTo(c, position(2 * std::sin(a), y, 2 * std::cos(a))), 1e-5);

    // Curves that miss each other make no net.
    BODY* apart[2] = {Wire({position(0, 0, 5), position(0, 2, 5)}, FALSE), Wire({position(2, 0, 5), position(2, 2, 5)}, FALSE)};
    BODY* none = nullptr;
    EXPECT_EQ(api_net_wires(2, apart, 3, us.data(), none, FALSE, FALSE, 1e-6).error_number(),
              kernel_message(KERNEL_BAD_ARGUMENT));
}
