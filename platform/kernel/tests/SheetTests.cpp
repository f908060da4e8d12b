// Faces and sheets: covers keep the wire's edges and give the polygon's area, capped sheets close into solids,
// uncovering leaves the edges, reversal turns volumes negative, spline faces fit their grids.
#include "platform/kernel/Primitives.h"
#include "platform/kernel/Sheets.h"
#include "platform/kernel/Wires.h"
#include "platform/kernel/tests/BodyTestSupport.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace kernel_test;

namespace {

class Sheets : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

BODY* Polygon(const std::vector<position>& pts) {
    BODY* w = nullptr;
    EXPECT_TRUE(api_build_wire(nullptr, TRUE, static_cast<int>(pts.size()), pts.data(), nullptr, w).ok());
    return w;
}

FACE* FacingUp(BODY* b) {
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (int i = 0; i < faces.count(); ++i) {
        FACE* f = static_cast<FACE*>(faces[i]);
        if (!is_PLANE(f->geometry())) continue;
        vector n = static_cast<PLANE*>(f->geometry())->normal();
        if (f->sense() == REVERSED) n = -n;
        if (n.z() > 0.5) return f;
    }
    return nullptr;
}

}  // namespace

TEST_F(Sheets, CoverOfAPlanarPolygonHasItsAreaAndKeepsItsEdges) {
    // An L-shaped hexagon tilted out of the xy plane: area 3.
    const transf tilt = rotate_transf(0.3, vector(1, 1, 0));
    std::vector<position> pts = {position(0, 0, 0), position(2, 0, 0), position(2, 1, 0),
                                 position(1, 1, 0), position(1, 2, 0), position(0, 2, 0)};
    for (position& p : pts) p = p * tilt;
    BODY* body = Polygon(pts);
    ENTITY_LIST edges_before;
    api_get_edges(body, edges_before);
    new ATTRIB_GEN_NAME(edges_before[0], "edge mark");
    ENTITY_LIST faces;
    ASSERT_TRUE(api_cover_wires(body, nullptr, faces).ok());
    ASSERT_EQ(faces.count(), 1);
    EXPECT_EQ(body->wire(), nullptr);
    EXPECT_NEAR(Area(body), 3, 1e-12);
    ENTITY_LIST edges_after;
    api_get_edges(body, edges_after);
    ASSERT_EQ(edges_after.count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_GE(edges_before.lookup(edges_after[i]), 0);
    EXPECT_NE(find_named_attrib(edges_before[0], "edge mark"), nullptr);
    EXPECT_TRUE(ShapeValid(body));
    // The face turns counter-clockwise about its normal.
    const vector n = static_cast<PLANE*>(static_cast<FACE*>(faces[0])->geometry())->normal();
    EXPECT_NEAR((n - vector(0, 0, 1) * tilt).len(), 0, 1e-12);

    // An open wire is no cover.
    const position open[3] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0)};
    BODY* w = nullptr;
    ASSERT_TRUE(api_build_wire(nullptr, FALSE, 3, open, nullptr, w).ok());
    ENTITY_LIST none;
    EXPECT_EQ(api_cover_wires(w, nullptr, none).error_number(), kernel_message(KERNEL_BAD_ARGUMENT));
    EXPECT_NE(w->wire(), nullptr);
}

TEST_F(Sheets, UncoveredBlockCapsBackIntoTheSolid) {
    BODY* b = nullptr;
    ASSERT_TRUE(api_solid_block(position(0, 0, 0), position(2, 3, 4), b).ok());
    FACE* top = FacingUp(b);
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(api_uncover_face(top).ok());
    EXPECT_EQ(Count(b, api_get_faces), 5);
    EXPECT_EQ(b->wire(), nullptr);  // every top edge is still used by a side
    double v = 0, acc = 0;
    position c;
    EXPECT_FALSE(api_body_mass_pr(b, position(0, 0, 0), unit_vector(0, 0, 1), 1, 1e-9, v, c, acc).ok());
    ENTITY_LIST caps;
    ASSERT_TRUE(api_cover_sheet(b, nullptr, caps).ok());
    ASSERT_EQ(caps.count(), 1);
    EXPECT_NEAR(Volume(b), 24, 1e-12);
    EXPECT_TRUE(ShapeValid(b));
    EXPECT_EQ(EulerGenus(b), 0);

    // Uncovering every face leaves the twelve edges as wires.
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (int i = 0; i < faces.count(); ++i) ASSERT_TRUE(api_uncover_face(static_cast<FACE*>(faces[i])).ok());
    EXPECT_EQ(Count(b, api_get_faces), 0);
    EXPECT_EQ(Count(b, api_get_edges), 12);
    EXPECT_EQ(b->lump(), nullptr);
}

TEST_F(Sheets, ReversingAndSidednessTurnAndCloseTheBody) {
    BODY* b = nullptr;
    ASSERT_TRUE(api_solid_block(position(0, 0, 0), position(1, 2, 3), b).ok());
    ASSERT_TRUE(api_reverse_body(b).ok());
    EXPECT_NEAR(Volume(b), -6, 1e-12);
    ASSERT_TRUE(api_body_to_2d(b).ok());
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (int i = 0; i < faces.count(); ++i) EXPECT_EQ(static_cast<FACE*>(faces[i])->sides(), DOUBLE_SIDED);
    // Enclosing turns the inside-out shell outward again and makes its faces single-sided.
    ASSERT_TRUE(api_enclose_void(static_cast<FACE*>(faces[0]), 0, 0).ok());
    EXPECT_NEAR(Volume(b), 6, 1e-12);
    EXPECT_EQ(static_cast<FACE*>(faces[3])->sides(), SINGLE_SIDED);
    ASSERT_TRUE(api_enclose_void(static_cast<FACE*>(faces[0]), 1, 0).ok());
    EXPECT_NEAR(Volume(b), -6, 1e-12);
    FACE* one = static_cast<FACE*>(faces[0]);
    const REVBIT sense = one->sense(), coedge_sense = one->loop()->start()->sense();
    COEDGE* second = one->loop()->start()->next();
    ASSERT_TRUE(api_reverse_face(one).ok());
    EXPECT_NE(one->sense(), sense);
    EXPECT_NE(one->loop()->start()->sense(), coedge_sense);
    EXPECT_EQ(one->loop()->start()->previous(), second);
    // An open shell encloses nothing.
    BODY* sheet = MakeSquareSheet(1);
    EXPECT_EQ(api_enclose_void(sheet->lump()->shell()->face(), 0, 0).error_number(), geom_message(GEOM_OPEN_BODY));
}

TEST_F(Sheets, SplineFacesInterpolateAndFitTheirGrids) {
    // Points on the saddle z = x y over [0, 1]²: a bicubic interpolant reproduces it exactly.
    constexpr int n = 5;
    std::vector<position> grid;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = i / double(n - 1), y = j / double(n - 1);
            grid.emplace_back(x, y, x * y);
        }
    FACE* f = nullptr;
    ASSERT_TRUE(api_mk_fa_spl_intp(n, n, grid.data(), nullptr, nullptr, nullptr, nullptr, f).ok());
    ASSERT_TRUE(is_SPLINE(f->geometry()));
    const spline& s = static_cast<SPLINE*>(f->geometry())->def();
    // The saddle's area: the integral of sqrt(1 + x² + y²) over the unit square.
    BODY* sheet = nullptr;
    ASSERT_TRUE(api_make_spline(s, sheet).ok());
    EXPECT_NEAR(Area(sheet), 1.28078926, 1e-7);

    std::vector<position> sphere;
    constexpr int m = 21;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
            const double u = -0.5 + i / double(m - 1), v = -0.5 + j / double(m - 1);
            sphere.emplace_back(std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v));
        }
    FACE* fit = nullptr;
    ASSERT_TRUE(api_mk_fa_spl_fit(resabs, m, m, sphere.data(), nullptr, nullptr, fit).ok());
    const spline& fs = static_cast<SPLINE*>(fit->geometry())->def();
    // Grid points lie on the fitted surface within the tolerance.
    for (size_t k = 0; k < sphere.size(); k += 7) {
        const position& p = sphere[k];
        position foot;
        unit_vector nrm;
        par_pos uv;
        fs.point_perp(p, foot, nrm, uv);
        EXPECT_LT((foot - p).len(), 1e-5);
    }
    const vector dir(1, 0, 0);
    FACE* none = nullptr;
    EXPECT_EQ(api_mk_fa_spl_fit(resabs, m, m, sphere.data(), &dir, nullptr, none).error_number(),
              geom_message(GEOM_NOT_CONVERTED));
}
