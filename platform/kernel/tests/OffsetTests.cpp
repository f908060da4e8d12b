// Offsets: exact volumes of offset cubes (out with rounded edges and corners, in as a smaller cube), the area a
// square wire's offset encloses, and one face's offset.
#include "platform/kernel/Blends.h"
#include "platform/kernel/BodyOps.h"
#include "platform/kernel/Offsets.h"
#include "platform/kernel/ShapeBridge.h"
#include "platform/kernel/Sheets.h"
#include "platform/kernel/Wires.h"
#include "platform/kernel/tests/TestBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace kernel_test;

namespace {

class Offsets : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

double OffsetVolume(BODY* b) {
    double v = 0, acc = 0;
    position c;
    EXPECT_TRUE(api_body_mass_pr(b, position(0, 0, 0), unit_vector(0, 0, 1), 1, 1e-12, v, c, acc).ok());
    return v;
}

BODY* UnitSquareWire() {
    const position p[4] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)};
    EDGE* edges[4];
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(api_mk_ed_line(p[i], p[(i + 1) % 4], edges[i]).ok());
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_ewire(4, edges, wire).ok());
    return wire;
}

double EnclosedArea(BODY* wire) {
    ENTITY_LIST faces;
    EXPECT_TRUE(api_cover_wires(wire, nullptr, faces).ok());
    double a = 0, acc = 0;
    EXPECT_TRUE(api_ent_area(faces[0], 1e-12, a, acc).ok());
    return a;
}

}  // namespace

TEST_F(Offsets, CubeOffsetOutwardHasRoundedEdgesAndCorners) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    const long id = cube->id();
    const double d = 0.1, pi = std::numbers::pi;
    const outcome o = api_offset_body(cube, d, position(0, 0, 0), position(0, 0, 0));
    ASSERT_TRUE(o.ok()) << find_err_mess(o.error_number());
    EXPECT_EQ(cube->id(), id);
    const double expected = 1 + 6 * d + 3 * pi * d * d + 4 * pi * d * d * d / 3;
    EXPECT_NEAR(OffsetVolume(cube) / expected, 1, 1e-8);
}

TEST_F(Offsets, CubeOffsetInwardIsTheSmallerCube) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ASSERT_TRUE(api_offset_body(cube, -0.1, position(0, 0, 0), position(0, 0, 0)).ok());
    EXPECT_NEAR(OffsetVolume(cube), 0.512, 1e-9);
    EXPECT_EQ(Count(cube, api_get_faces), 6);
}

TEST_F(Offsets, InwardOffsetPastTheMiddleFailsAndChangesNothing) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    const std::string before = debug_dump(cube);
    EXPECT_FALSE(api_offset_body(cube, -0.6, position(0, 0, 0), position(0, 0, 0)).ok());
    EXPECT_EQ(debug_dump(cube), before);
}

TEST_F(Offsets, SquareWireOffsetWithRoundCorners) {
    BODY* wire = UnitSquareWire();
    BODY* out = nullptr;
    ASSERT_TRUE(api_offset_planar_wire(wire, 0.1, unit_vector(0, 0, 1), out).ok());
    EXPECT_NEAR(EnclosedArea(out), 1.4 + 0.01 * std::numbers::pi, 1e-9);
    // Seen from the other side the same distance goes inward.
    BODY* in = nullptr;
    ASSERT_TRUE(api_offset_planar_wire(wire, 0.1, unit_vector(0, 0, -1), in).ok());
    EXPECT_NEAR(EnclosedArea(in), 0.64, 1e-9);
}

TEST_F(Offsets, FaceOffsetIsANewFaceAlongTheNormal) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST faces;
    api_get_faces(cube, faces);
    FACE* top = nullptr;
    for (int i = 0; i < faces.count() && !top; ++i) {
        FACE* f = static_cast<FACE*>(faces[i]);
        if (std::fabs(f->loop()->start()->start()->geometry()->coords().z() - 1) < 1e-12 &&
            std::fabs(f->loop()->start()->end()->geometry()->coords().z() - 1) < 1e-12 &&
            std::fabs(f->loop()->start()->next()->end()->geometry()->coords().z() - 1) < 1e-12)
            top = f;
    }
    ASSERT_NE(top, nullptr);
    const std::string before = debug_dump(cube);
    FACE* made = nullptr;
    ASSERT_TRUE(api_offset_face(top, 0.25, made).ok());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(debug_dump(cube), before);
    ENTITY_LIST verts;
    api_get_vertices(made, verts);
    ASSERT_EQ(verts.count(), 4);
    for (int i = 0; i < verts.count(); ++i)
        EXPECT_NEAR(static_cast<VERTEX*>(verts[i])->geometry()->coords().z(), 1.25, 1e-12);
    ASSERT_TRUE(is_PLANE(made->geometry()));
}
