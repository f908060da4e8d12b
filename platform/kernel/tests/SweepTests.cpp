// Sweeps and revolves: Pappus's theorems for revolved and arc-swept profiles, extrusions with and without
// draft, rigid sweeps, results kept in the profile's body, and refusals that leave the model as it was.
#include "platform/kernel/Primitives.h"
#include "platform/kernel/Sheets.h"
#include "platform/kernel/Sweeps.h"
#include "platform/kernel/Wires.h"
#include "platform/kernel/tests/BodyTestSupport.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace kernel_test;
using std::numbers::pi;

namespace {

class Sweeps : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

BODY* PolygonWire(const std::vector<position>& pts, logical closed = TRUE) {
    BODY* w = nullptr;
    EXPECT_TRUE(api_build_wire(nullptr, closed, static_cast<int>(pts.size()), pts.data(), nullptr, w).ok());
    return w;
}

// A one-face sheet covering the closed wire body.
FACE* Cover(BODY* wire) {
    ENTITY_LIST faces;
    EXPECT_TRUE(api_cover_wires(wire, nullptr, faces).ok());
    return faces.count() ? static_cast<FACE*>(faces[0]) : nullptr;
}

// A disc of radius r centred at c in the plane through c spanned by a and b (unit vectors).
FACE* Disc(const position& c, const vector& a, const vector& b, double r, BODY*& body) {
    EDGE* circle = nullptr;
    EXPECT_TRUE(api_curve_arc_3pt(c + r * a, c + r * b, c - r * a, TRUE, circle).ok());
    EXPECT_TRUE(api_make_ewire(1, &circle, body).ok());
    return Cover(body);
}

}  // namespace

TEST_F(Sweeps, RevolvedRectangleObeysPappus) {
    // A 1 x 1 square at distance 2..3 from the z axis: volume 2π x̄ A = 2π · 2.5 · 1, for a full turn and a quarter.
    for (double angle : {2 * pi, pi / 2}) {
        BODY* sheet = PolygonWire({position(2, 0, 0), position(3, 0, 0), position(3, 0, 1), position(2, 0, 1)});
        FACE* f = Cover(sheet);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(api_sw_face_axis(f, 0, position(0, 0, 0), unit_vector(0, 0, 1), angle, 0, 0, 0).ok());
        EXPECT_NEAR(Volume(sheet), angle * 2.5, 1e-7);
        EXPECT_TRUE(ShapeValid(sheet));
    }
    // A wire revolved into a solid and into a sheet: a closed planar wire makes the solid.
    BODY* wire = PolygonWire({position(2, 0, 0), position(3, 0, 0), position(3, 0, 1), position(2, 0, 1)});
    ASSERT_TRUE(api_sw_wire_axis_sol(wire, position(0, 0, 0), unit_vector(0, 0, 1), 2 * pi, 0, 0, 0).ok());
    EXPECT_NEAR(Volume(wire), 5 * pi, 1e-7);
    BODY* open = PolygonWire({position(1, 0, 0), position(1, 0, 2)}, FALSE);
    ASSERT_TRUE(api_sw_chain_axis(open->wire()->coedge(), position(0, 0, 0), unit_vector(0, 0, 1), 2 * pi, 0, 0, 0).ok());
    EXPECT_NEAR(Area(open), 4 * pi, 1e-7);  // the wall of a cylinder of radius 1 and height 2
}

TEST_F(Sweeps, DiscSweptAlongAnArcObeysPappus) {
    // Path: a quarter circle of radius 1 about the z axis; profile: a disc of radius 0.2 across its start.
    EDGE* arc = nullptr;
    ASSERT_TRUE(api_curve_arc_3pt(position(1, 0, 0), position(std::sqrt(0.5), std::sqrt(0.5), 0), position(0, 1, 0),
                                  FALSE, arc).ok());
    BODY* path = nullptr;
    ASSERT_TRUE(api_make_ewire(1, &arc, path).ok());
    BODY* disc = nullptr;
    FACE* f = Disc(position(1, 0, 0), vector(1, 0, 0), vector(0, 0, 1), 0.2, disc);
    ASSERT_NE(f, nullptr);
    new ATTRIB_GEN_NAME(disc, "kept");
    ASSERT_TRUE(api_sw_face_wire(f, 0, path, 0, 0).ok());
    EXPECT_NEAR(Volume(disc), pi * 0.04 * (pi / 2), 1e-7);
    EXPECT_NE(find_named_attrib(disc, "kept"), nullptr);
    EXPECT_TRUE(ShapeValid(disc));
    EXPECT_FALSE(path->is_deleted());
}

TEST_F(Sweeps, ExtrusionsAddToTheirBodies) {
    // A square sheet extruded into a prism, in place.
    BODY* sheet = PolygonWire({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)});
    FACE* f = Cover(sheet);
    ASSERT_TRUE(api_sw_face_vec(f, 0, vector(0.5, 0, 2), 0, 0).ok());
    EXPECT_NEAR(Volume(sheet), 2, 1e-12);

    // The top of a block pulled up by 1 along its normal: the block grows and keeps its id.
    BODY* block = nullptr;
    ASSERT_TRUE(api_solid_block(position(0, 0, 0), position(1, 2, 3), block).ok());
    const long id = block->id();
    ENTITY_LIST faces;
    api_get_faces(block, faces);
    FACE* top = nullptr;
    for (int i = 0; i < faces.count() && !top; ++i) {
        const box b = get_face_box(static_cast<FACE*>(faces[i]));
        if (b.low().z() > 2.9) top = static_cast<FACE*>(faces[i]);
    }
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(api_sw_face_norm(top, 0, 1, 0, 0).ok());
    EXPECT_NEAR(Volume(block), 8, 1e-9);
    EXPECT_EQ(block->id(), id);

    // A draft leans the sides: a unit square raised by 1 with 10 degrees narrows to 1 - 2 tan 10° at the top.
    BODY* drafted = PolygonWire({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)});
    FACE* df = Cover(drafted);
    const double a = 10 * pi / 180, top_side = 1 - 2 * std::tan(a);
    ASSERT_TRUE(api_sw_face_vec(df, 0, vector(0, 0, 1), a, 0).ok());
    EXPECT_NEAR(Volume(drafted), (1 + top_side * top_side + top_side) / 3, 1e-9);

    // A wire extruded into a sheet: four walls.
    BODY* walls = PolygonWire({position(0, 0, 0), position(2, 0, 0), position(2, 1, 0), position(0, 1, 0)});
    ASSERT_TRUE(api_rsw_wire_vec(walls, vector(0, 0, 3), nullptr).ok());
    EXPECT_EQ(Count(walls, api_get_faces), 4);
    EXPECT_NEAR(Area(walls), 6 * 3, 1e-9);
}

TEST_F(Sweeps, RigidSweepsKeepTheProfilesOrientation) {
    // A unit square carried along a slanted line: a sheared prism of volume 1 x rise.
    BODY* sheet = PolygonWire({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)});
    FACE* f = Cover(sheet);
    BODY* path = PolygonWire({position(0, 0, 0), position(1, 0.5, 2)}, FALSE);
    ASSERT_TRUE(api_rsw_face_path(f, 0, path->wire()->coedge(), nullptr).ok());
    EXPECT_NEAR(Volume(sheet), 2, 1e-9);
    // The top face stays parallel to the bottom: the box runs from z 0 to 2 and x 0 to 2.
    const box b = get_body_box(sheet);
    EXPECT_NEAR(b.high().x(), 2, 1e-5);

    // A closed wire swept with solid options along a polyline becomes a solid in its own body.
    BODY* ring = nullptr;
    Disc(position(0, 0, 0), vector(1, 0, 0), vector(0, 1, 0), 0.1, ring);
    BODY* ring_wire = nullptr;
    EDGE* circle = nullptr;
    ASSERT_TRUE(api_curve_arc_3pt(position(0.1, 0, 0), position(0, 0.1, 0), position(-0.1, 0, 0), TRUE, circle).ok());
    ASSERT_TRUE(api_make_ewire(1, &circle, ring_wire).ok());
    BODY* line = PolygonWire({position(0, 0, 0), position(0, 0, 1)}, FALSE);
    sweep_options opts;
    opts.set_solid(TRUE);
    BODY* made = nullptr;
    ASSERT_TRUE(api_sweep_with_options(ring_wire, line, &opts, made).ok());
    EXPECT_EQ(made, ring_wire);
    EXPECT_NEAR(Volume(ring_wire), pi * 0.01, 1e-9);
}

TEST_F(Sweeps, RefusedAndFailedSweepsLeaveTheModelAsItWas) {
    BODY* sheet = PolygonWire({position(2, 0, 0), position(3, 0, 0), position(3, 0, 1), position(2, 0, 1)});
    FACE* f = Cover(sheet);
    const std::string before = debug_dump(sheet, false);
    EXPECT_EQ(api_sw_face_axis(f, 0, position(0, 0, 0), unit_vector(0, 0, 1), pi, 4, 0, 0).error_number(),
              sweep_message(SWEEP_REVOLVE_FORM));
    EXPECT_EQ(api_sw_face_axis(f, 0, position(0, 0, 0), unit_vector(0, 0, 1), pi, 0, 0.1, 0).error_number(),
              sweep_message(SWEEP_REVOLVE_FORM));
    // A draft along a direction other than the normal.
    EXPECT_EQ(api_sw_face_vec(f, 0, vector(1, 1, 1), 0.1, 0).error_number(), sweep_message(SWEEP_DRAFT_NOT_PLANAR));
    EXPECT_EQ(debug_dump(sheet, false), before);

    // A draft on a curved face.
    BODY* cyl = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone(position(0, 0, 0), position(0, 0, 1), 1, 1, 1, nullptr, cyl).ok());
    ENTITY_LIST faces;
    api_get_faces(cyl, faces);
    FACE* wall = nullptr;
    for (int i = 0; i < faces.count(); ++i)
        if (is_CONE(static_cast<FACE*>(faces[i])->geometry())) wall = static_cast<FACE*>(faces[i]);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(api_sw_face_norm(wall, 0, 1, 0.1, 0).error_number(), sweep_message(SWEEP_DRAFT_NOT_PLANAR));

    // A disc of radius 0.5 swept round an arc of radius 0.2: the tube crosses itself.
    EDGE* arc = nullptr;
    ASSERT_TRUE(api_curve_arc_3pt(position(0.2, 0, 0), position(0, 0.2, 0), position(-0.2, 0, 0), FALSE, arc).ok());
    BODY* path = nullptr;
    ASSERT_TRUE(api_make_ewire(1, &arc, path).ok());
    BODY* disc = nullptr;
    FACE* d = Disc(position(0.2, 0, 0), vector(1, 0, 0), vector(0, 0, 1), 0.5, disc);
    const std::string disc_before = debug_dump(disc, false);
    EXPECT_EQ(api_sw_face_wire(d, 0, path, 0, 0).error_number(), SURFACE_TWISTED);
    EXPECT_EQ(debug_dump(disc, false), disc_before);
    sweep_options twisted;
    twisted.set_twist_angle(1);
    BODY* out = nullptr;
    EXPECT_EQ(api_sweep_with_options(disc, path, &twisted, out).error_number(), sweep_message(SWEEP_PATH_FORM));
}
