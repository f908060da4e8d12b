// Booleans on made primitives (exact volumes, identities, attributes and rolling back), sheet cuts and wire
// unions, and the whole-body operations: combining, separating, stitching, cleaning, imprints, slices and
// projected wires.
#include "platform/kernel/Booleans.h"
#include "platform/kernel/Primitives.h"
#include "platform/kernel/Sheets.h"
#include "platform/kernel/Wires.h"
#include "platform/kernel/tests/BodyTestSupport.h"

#include <cmath>
#include <functional>
#include <numbers>

using namespace kernel_test;
using std::numbers::pi;

namespace {

class BodyOps : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

BODY* Block(const position& a, const position& b) {
    BODY* body = nullptr;
    EXPECT_TRUE(api_solid_block(a, b, body).ok());
    return body;
}

BODY* Cylinder(const position& a, const position& b, double r) {
    BODY* body = nullptr;
    EXPECT_TRUE(api_solid_cylinder_cone(a, b, r, r, r, nullptr, body).ok());
    return body;
}

FACE* FaceAbove(BODY* b, double z) {
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (int i = 0; i < faces.count(); ++i)
        if (get_face_box(static_cast<FACE*>(faces[i])).low().z() > z) return static_cast<FACE*>(faces[i]);
    return nullptr;
}

double WireLength(BODY* w) {
    double sum = 0;
    ENTITY_LIST edges;
    api_get_edges(w, edges);
    for (int i = 0; i < edges.count(); ++i) {
        EDGE* e = static_cast<EDGE*>(edges[i]);
        const interval r = e->param_range();
        const curve& c = e->geometry()->equation();
        constexpr int n = 2000;
        for (int k = 0; k < n; ++k) {
            const double t0 = r.start_pt() + (r.end_pt() - r.start_pt()) * k / n;
            const double t1 = r.start_pt() + (r.end_pt() - r.start_pt()) * (k + 1) / n;
            const double s = e->sense() == FORWARD ? 1 : -1;
            sum += (c.eval_position(s * t1) - c.eval_position(s * t0)).len();
        }
    }
    return sum;
}

}  // namespace

TEST_F(BodyOps, CubeMinusThroughCylinderKeepsTheBlankAndRollsBackExactly) {
    BODY* cube = Block(position(0, 0, 0), position(1, 1, 1));
    BODY* drill = Cylinder(position(0.5, 0.5, -0.5), position(0.5, 0.5, 1.5), 0.25);
    const long id = cube->id();
    FACE* side = nullptr;  // a side the drill does not touch
    ENTITY_LIST faces;
    api_get_faces(cube, faces);
    for (int i = 0; i < faces.count() && !side; ++i)
        if (get_face_box(static_cast<FACE*>(faces[i])).high().x() < 0.1) side = static_cast<FACE*>(faces[i]);
    ASSERT_NE(side, nullptr);
    new ATTRIB_GEN_NAME(side, "side mark");
    FACE* top = FaceAbove(cube, 0.9);
    new ATTRIB_GEN_NAME(top, "top mark");
    const std::string cube_before = debug_dump(cube, true), drill_before = debug_dump(drill, true);
    DELTA_STATE* before = nullptr;
    api_note_state(before);

    ASSERT_TRUE(api_subtract(drill, cube).ok());
    EXPECT_NEAR(Volume(cube), 1 - pi / 16, 1e-12);
    EXPECT_EQ(cube->id(), id);
    EXPECT_TRUE(drill->is_deleted());
    logical valid = FALSE;
    shape_counts n;
    ASSERT_TRUE(api_check_body_shape(cube, valid, n).ok());
    EXPECT_TRUE(valid);
    EXPECT_EQ(n.vertices, 10);
    EXPECT_EQ(n.edges, 15);
    EXPECT_EQ(n.faces, 7);
    int side_marks = 0, top_marks = 0;
    api_get_faces(cube, faces);
    for (int i = 0; i < faces.count(); ++i) {
        side_marks += find_named_attrib(faces[i], "side mark") != nullptr;
        top_marks += find_named_attrib(faces[i], "top mark") != nullptr;
    }
    EXPECT_EQ(side_marks, 1);
    EXPECT_EQ(top_marks, 1);  // the top survives with a hole in it

    ASSERT_TRUE(api_change_state(before).ok());
    EXPECT_FALSE(drill->is_deleted());
    EXPECT_EQ(debug_dump(cube, true), cube_before);
    EXPECT_EQ(debug_dump(drill, true), drill_before);
}

TEST_F(BodyOps, UnionAndIntersectionVolumes) {
    struct Case {
        const char* name;
        std::function<BODY*()> blank, tool;
        double united, common;
        double tolerance;  // relative; faces bounded by fitted intersection curves measure within it
    };
    const double steinmetz = 16.0 / 3;  // two unit cylinders crossing at right angles share 16 r³ / 3
    const Case cases[] = {
        {"overlapping blocks", [] { return Block(position(0, 0, 0), position(1, 1, 1)); },
         [] { return Block(position(0.5, 0, 0), position(1.5, 1, 1)); }, 1.5, 0.5, 1e-12},
        {"sphere and half space", [] { BODY* s = nullptr; api_solid_sphere(position(0, 0, 0), 1, s); return s; },
         [] { return Block(position(-2, -2, 0), position(2, 2, 2)); }, 32 + 2 * pi / 3, 2 * pi / 3, 1e-9},
        {"crossing cylinders", [] { return Cylinder(position(-2, 0, 0), position(2, 0, 0), 1); },
         [] { return Cylinder(position(0, -2, 0), position(0, 2, 0), 1); }, 2 * 4 * pi - steinmetz, steinmetz, 1e-6},
        {"apart", [] { return Block(position(0, 0, 0), position(1, 1, 1)); },
         [] { return Block(position(2, 0, 0), position(3, 1, 1)); }, 2, 0, 1e-12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* a = c.blank();
        ASSERT_TRUE(api_unite(c.tool(), a).ok());
        EXPECT_NEAR(Volume(a), c.united, c.tolerance * c.united);
        BODY* b = c.blank();
        ASSERT_TRUE(api_intersect(c.tool(), b).ok());
        if (c.common > 0) EXPECT_NEAR(Volume(b), c.common, c.tolerance * c.common);
        else EXPECT_EQ(b->lump(), nullptr);
    }
}

TEST_F(BodyOps, SheetToolSplitsTheBodyAndWireBodiesUnite) {
    BODY* bar = Block(position(0, 0, 0), position(3, 1, 1));
    BODY* sheet = nullptr;
    FACE* f = nullptr;
    ASSERT_TRUE(api_make_plface(position(1, -1, -1), position(1, 2, -1), position(1, -1, 2), f).ok());
    sheet = new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
    ASSERT_TRUE(api_subtract(sheet, bar).ok());
    EXPECT_EQ(Count(bar, api_get_lumps), 2);
    EXPECT_NEAR(Volume(bar), 3, 1e-12);

    const position a[2] = {position(0, 0, 0), position(2, 2, 0)}, b[2] = {position(0, 2, 0), position(2, 0, 0)};
    BODY* w1 = nullptr;
    BODY* w2 = nullptr;
    ASSERT_TRUE(api_build_wire(nullptr, FALSE, 2, a, nullptr, w1).ok());
    ASSERT_TRUE(api_build_wire(nullptr, FALSE, 2, b, nullptr, w2).ok());
    ASSERT_TRUE(api_unite(w2, w1).ok());
    EXPECT_TRUE(w2->is_deleted());
    EXPECT_EQ(Count(w1, api_get_edges), 4);  // split where they cross
    EXPECT_EQ(Count(w1, api_get_vertices), 5);
}

TEST_F(BodyOps, CombineSeparateStitchAndClean) {
    BODY* a = Block(position(0, 0, 0), position(1, 1, 1));
    BODY* b = Block(position(2, 0, 0), position(3, 1, 2));
    ASSERT_TRUE(api_combine_body(b, a).ok());
    EXPECT_TRUE(b->is_deleted());
    EXPECT_EQ(Count(a, api_get_lumps), 2);
    EXPECT_NEAR(Volume(a), 3, 1e-12);
    int count = 0;
    BODY** parts = nullptr;
    ASSERT_TRUE(api_separate_body(a, count, parts).ok());
    ASSERT_EQ(count, 2);
    EXPECT_EQ(parts[0], a);
    EXPECT_NEAR(Volume(parts[0]) + Volume(parts[1]), 3, 1e-12);
    EXPECT_EQ(Count(parts[1], api_get_lumps), 1);
    delete[] parts;

    // An open box and its lid stitched into a solid.
    BODY* box = Block(position(0, 0, 0), position(2, 2, 1));
    ASSERT_TRUE(api_uncover_face(FaceAbove(box, 0.9)).ok());
    FACE* lid = nullptr;
    ASSERT_TRUE(api_make_plface(position(0, 0, 1), position(2, 0, 1), position(0, 2, 1), lid).ok());
    BODY* lid_body = new BODY(new LUMP(new SHELL(lid, nullptr, nullptr), nullptr));
    ASSERT_TRUE(api_stitch(box, lid_body, 0).ok());
    EXPECT_TRUE(lid_body->is_deleted());
    EXPECT_NEAR(std::fabs(Volume(box)), 4, 1e-12);

    // Two blocks united side by side leave split faces that cleaning merges.
    BODY* left = Block(position(0, 0, 0), position(1, 1, 1));
    ASSERT_TRUE(api_unite(Block(position(1, 0, 0), position(2, 1, 1)), left).ok());
    ASSERT_TRUE(api_clean_body(left).ok());
    EXPECT_EQ(Count(left, api_get_faces), 6);
    EXPECT_NEAR(Volume(left), 2, 1e-12);
}

TEST_F(BodyOps, SlicesImprintsAndProjectedWires) {
    BODY* cyl = Cylinder(position(0, 0, 0), position(0, 0, 2), 0.5);
    BODY* ring = nullptr;
    ASSERT_TRUE(api_planar_slice(cyl, position(0, 0, 1), unit_vector(0, 0, 1), ring).ok());
    ASSERT_NE(ring->wire(), nullptr);
    EXPECT_NEAR(WireLength(ring), pi, 1e-5);

    BODY* a = Block(position(0, 0, 0), position(2, 2, 2));
    BODY* b = Block(position(1, 1, 1), position(3, 3, 3));
    BODY* cut = nullptr;
    ASSERT_TRUE(api_abh_slice(a, b, cut).ok());
    EXPECT_NEAR(WireLength(cut), 6, 1e-9);  // three unit edges on a's faces, three on b's

    BODY* base = Block(position(0, 0, 0), position(4, 4, 1));
    BODY* stamp = Block(position(1, 1, 1), position(2, 2, 2));
    ASSERT_TRUE(api_imprint(stamp, base).ok());
    EXPECT_EQ(Count(base, api_get_faces), 7);  // the top carries the stamp's footprint
    EXPECT_EQ(Count(stamp, api_get_faces), 6);
    EXPECT_NEAR(Volume(base), 16, 1e-12);

    BODY* slab = Block(position(0, 0, 0), position(4, 4, 1));
    const position sq[4] = {position(1, 1, 3), position(3, 1, 3), position(3, 3, 3), position(1, 3, 3)};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_build_wire(nullptr, TRUE, 4, sq, nullptr, wire).ok());
    EXPECT_EQ(api_project_wire(wire, slab, unit_vector(0, 0, -1), 1).error_number(), kernel_message(KERNEL_BAD_ARGUMENT));
    ASSERT_TRUE(api_project_wire(wire, slab, unit_vector(0, 0, -1), 5).ok());
    EXPECT_EQ(Count(slab, api_get_faces), 7);
    EXPECT_FALSE(wire->is_deleted());
}
