// Blends: exact volumes and areas of rounded and chamfered cubes, the blend faces' surface kinds, refusals that
// leave the body as it was, the staged build and rolling balls.
#include "platform/kernel/Blends.h"
#include "platform/kernel/BodyOps.h"
#include "platform/kernel/Journal.h"
#include "platform/kernel/Booleans.h"
#include "platform/kernel/Primitives.h"
#include "platform/kernel/ShapeBridge.h"
#include "platform/kernel/tests/TestBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

using namespace kernel_test;

namespace {

constexpr double kBlendPi = std::numbers::pi;

class Blends : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

double BlendVolume(BODY* b) {
    double v = 0, acc = 0;
    position c;
    EXPECT_TRUE(api_body_mass_pr(b, position(0, 0, 0), unit_vector(0, 0, 1), 1, 1e-12, v, c, acc).ok());
    return v;
}

double BlendArea(BODY* b) {
    double a = 0, acc = 0;
    EXPECT_TRUE(api_ent_area(b, 1e-12, a, acc).ok());
    return a;
}

bool BlendValid(BODY* b) {
    logical valid = FALSE;
    shape_counts n;
    EXPECT_TRUE(api_check_body_shape(b, valid, n).ok());
    return valid;
}

// The edge of the unit cube running along x at y = 0, z = 0.
EDGE* EdgeAlongX(BODY* b) {
    ENTITY_LIST edges;
    api_get_edges(b, edges);
    for (int i = 0; i < edges.count(); ++i) {
        EDGE* e = static_cast<EDGE*>(edges[i]);
        const position p = e->start()->geometry()->coords(), q = e->end()->geometry()->coords();
        if (std::fabs(p.y()) < 1e-9 && std::fabs(p.z()) < 1e-9 && std::fabs(q.y()) < 1e-9 && std::fabs(q.z()) < 1e-9)
            return e;
    }
    return nullptr;
}

int CountKind(BODY* b, const char* kind) {
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    int n = 0;
    for (int i = 0; i < faces.count(); ++i) {
        SURFACE* s = static_cast<FACE*>(faces[i])->geometry();
        if (s && is_SPLINE(s) && std::string(s->equation().type_name()) == kind) ++n;
    }
    return n;
}

outcome RoundEdges(const ENTITY_LIST& edges, double r) {
    var_radius* rad = nullptr;
    outcome o = api_make_radius_constant(r, rad);
    if (!o.ok()) return o;
    std::unique_ptr<var_radius> keep(rad);
    return api_set_abh_blends(edges, rad, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0.0,
                              0.0, nullptr, 0.0, 0.0, 1, 1, 0.0, 0.0);
}

}  // namespace

TEST_F(Blends, OneRoundedEdgeOfTheUnitCubeIsExact) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    const long id = cube->id();
    ENTITY_LIST edges;
    edges.add(EdgeAlongX(cube));
    const double r = 0.1;
    ASSERT_TRUE(RoundEdges(edges, r).ok());
    ASSERT_NE(find_attrib(edges[0], ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_FFBLEND_TYPE, -1), nullptr);
    // Attributes of the faces beside the blend follow the build to the trimmed faces.
    new ATTRIB_GEN_NAME(static_cast<EDGE*>(edges[0])->coedge()->loop()->face(), "side mark");
    ENTITY_LIST fix;
    fix.add(cube);
    const outcome o = api_fix_blends(fix);
    ASSERT_TRUE(o.ok()) << o.error_number() << " " << find_err_mess(o.error_number());
    EXPECT_EQ(cube->id(), id);
    EXPECT_NEAR(BlendVolume(cube), 1 - (1 - kBlendPi / 4) * r * r, 1e-9);
    EXPECT_NEAR(BlendArea(cube), 6 - 2 * r + kBlendPi * r / 2 - 2 * (1 - kBlendPi / 4) * r * r, 1e-9);
    EXPECT_TRUE(BlendValid(cube));
    EXPECT_EQ(Count(cube, api_get_faces), 7);
    EXPECT_EQ(CountKind(cube, kBlendSurfaceKind), 1);
    ENTITY_LIST faces;
    api_get_faces(cube, faces);
    int marked = 0;
    for (int i = 0; i < faces.count(); ++i) marked += find_named_attrib(faces[i], "side mark") != nullptr;
    EXPECT_EQ(marked, 1);
}

// Radii that vary along the edge, from 0.05 at its start (x = 0) to 0.15 at its end: the volume removed lies
// between that of the two constant fillets, and more of it is removed near the end, so the body's centre of
// mass moves towards the start.
TEST_F(Blends, VaryingRadiiFollowTheirFunctions) {
    const double k = 1 - kBlendPi / 4, r0 = 0.05, r1 = 0.15;
    for (var_radius::kind_type kind : {var_radius::two_ends, var_radius::pos_rads}) {
        BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
        ENTITY_LIST edges;
        edges.add(EdgeAlongX(cube));
        ASSERT_LT(static_cast<EDGE*>(edges[0])->start()->geometry()->coords().x(), 0.5);
        var_radius* rad = nullptr;
        if (kind == var_radius::two_ends) {
            ASSERT_TRUE(api_make_radius_two_ends(r0, r1, rad).ok());
        } else {
            // Positions in any order along the edge.
            const position at[3] = {position(1, 0, 0), position(0, 0, 0), position(0.5, 0, 0)};
            const double radii[3] = {r1, r0, 0.5 * (r0 + r1)};
            ASSERT_TRUE(api_make_radius_pos_rads(static_cast<EDGE*>(edges[0]), 3, at, radii, rad).ok());
        }
        std::unique_ptr<var_radius> keep(rad);
        ASSERT_TRUE(api_set_abh_blends(edges, rad, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                                       0.0, 0.0, nullptr, 0.0, 0.0, 1, 1, 0.0, 0.0)
                        .ok());
        const outcome o = api_fix_blends(edges);
        ASSERT_TRUE(o.ok()) << find_err_mess(o.error_number());
        double v = 0, acc = 0;
        position centre;
        ASSERT_TRUE(api_body_mass_pr(cube, position(0, 0, 0), unit_vector(0, 0, 1), 1, 1e-9, v, centre, acc).ok());
        EXPECT_GT(1 - v, k * r0 * r0) << kind;
        EXPECT_LT(1 - v, k * r1 * r1) << kind;
        EXPECT_LT(centre.x(), 0.5 - 1e-4) << kind;
        EXPECT_TRUE(BlendValid(cube));
        EXPECT_EQ(CountKind(cube, kBlendSurfaceKind), 1);
    }
}

// A fixed blend is one change of the model: rolling back gives the body as it was, blend attributes included,
// and rolling forward the rounded body again.
TEST_F(Blends, FixingRollsBackAndForward) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST edges;
    api_get_edges(cube, edges);
    ASSERT_TRUE(RoundEdges(edges, 0.1).ok());
    DELTA_STATE* before = nullptr;
    ASSERT_TRUE(api_note_state(before).ok());
    const std::string dump_before = debug_dump(cube, true);
    ASSERT_TRUE(api_fix_blends(edges).ok());
    const std::string dump_after = debug_dump(cube, true);
    DELTA_STATE* after = nullptr;
    ASSERT_TRUE(api_note_state(after).ok());
    ASSERT_TRUE(api_change_state(before).ok());
    EXPECT_EQ(debug_dump(cube, true), dump_before);
    EXPECT_NE(find_attrib(edges[0], ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_FFBLEND_TYPE, -1), nullptr);
    ASSERT_TRUE(api_change_state(after).ok());
    EXPECT_EQ(debug_dump(cube, true), dump_after);
    EXPECT_TRUE(BlendValid(cube));
}

TEST_F(Blends, AllTwelveEdgesRoundedGiveSphericalCorners) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST edges, verts;
    api_get_edges(cube, edges);
    api_get_vertices(cube, verts);
    const double r = 0.1;
    ASSERT_TRUE(RoundEdges(edges, r).ok());
    for (int i = 0; i < verts.count(); ++i) {
        if (i % 2) {
            ASSERT_TRUE(api_set_vblend_auto(static_cast<VERTEX*>(verts[i]), 1.0, 2, 0).ok());
            continue;
        }
        // A picked vertex handed to the edge calls takes part as a corner.
        ENTITY_LIST one;
        one.add(verts[i]);
        curve* cal = nullptr;
        EDGE* first = nullptr;
        EDGE* last = nullptr;
        ASSERT_TRUE(api_smooth_edges_to_curve(one, cal, first, last).ok());
        EXPECT_EQ(cal, nullptr);
        ASSERT_TRUE(RoundEdges(one, r).ok());
        EXPECT_NE(find_attrib(verts[i], ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_VBLEND_TYPE), nullptr);
    }
    ASSERT_TRUE(api_fix_blends(edges).ok());
    const double s = 1 - 2 * r;
    EXPECT_NEAR(BlendVolume(cube), s * s * s + 6 * s * s * r + 3 * kBlendPi * r * r * s + 4 * kBlendPi * r * r * r / 3, 1e-9);
    EXPECT_TRUE(BlendValid(cube));
    EXPECT_EQ(CountKind(cube, kBlendSurfaceKind), 12);
    EXPECT_EQ(CountKind(cube, kVertexBlendSurfaceKind), 8);
    ENTITY_LIST after;
    api_get_vertices(cube, after);
    for (int i = 0; i < after.count(); ++i) EXPECT_EQ(find_attrib(after[i], ATTRIB_BLEND_TYPE), nullptr);
}

TEST_F(Blends, ConstantChamferRemovesItsPrism) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST edges;
    edges.add(EdgeAlongX(cube));
    ASSERT_TRUE(api_set_const_chamfers(edges, 0.1, 0.1, 0, 0, 0, 0, 0, 0, 0, 0).ok());
    ASSERT_TRUE(api_fix_blends(edges).ok());
    EXPECT_NEAR(BlendVolume(cube), 1 - 0.005, 1e-9);
    EXPECT_TRUE(BlendValid(cube));
    EXPECT_EQ(CountKind(cube, kBlendSurfaceKind), 1);
}

TEST_F(Blends, ChamferOfTwoDistancesRemovesItsTriangle) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST edges;
    edges.add(EdgeAlongX(cube));
    var_radius* left = nullptr;
    var_radius* right = nullptr;
    ASSERT_TRUE(api_make_radius_rnd_chamfer(0.1, 0.1, 0.2, 0.2, left, right).ok());
    std::unique_ptr<var_radius> kl(left), kr(right);
    var_cross_section plain(3, 0, 0);
    ASSERT_TRUE(api_set_abh_blends(edges, left, right, &plain, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0.0,
                                   0.0, nullptr, 0.0, 0.0, 1, 1, 0.0, 0.0)
                    .ok());
    ASSERT_TRUE(api_fix_blends(edges).ok());
    EXPECT_NEAR(BlendVolume(cube), 1 - 0.5 * 0.1 * 0.2, 1e-9);
}

TEST_F(Blends, TooLargeRadiusGives35018AndLeavesTheBody) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST edges;
    api_get_edges(cube, edges);
    ASSERT_TRUE(RoundEdges(edges, 1.5).ok());
    const std::string before = debug_dump(cube);
    EXPECT_EQ(api_fix_blends(edges).error_number(), BLEND_RADIUS_TOO_LARGE);
    EXPECT_EQ(debug_dump(cube), before);
}

// Each form the builders cannot make is refused when it is set, with its own text, and changes nothing.
TEST_F(Blends, RefusedFormsChangeNothing) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST edges;
    edges.add(EdgeAlongX(cube));
    var_radius* a = nullptr;
    var_radius* b = nullptr;
    var_radius* c = nullptr;
    ASSERT_TRUE(api_make_radius_constant(0.1, a).ok());
    ASSERT_TRUE(api_make_radius_constant(0.2, b).ok());
    ASSERT_TRUE(api_make_radius_two_ends(0.1, 0.2, c).ok());
    std::unique_ptr<var_radius> ka(a), kb(b), kc(c);
    var_cross_section plain(3, 0, 0), rounded(3, 0.1, 0.1), thumb(1, 0.5, 0.5);
    const std::string before = debug_dump(cube);
    struct Case {
        var_radius* left;
        var_radius* right;
        var_cross_section* section;
        double setback;
        double thumbweight;
        kernel_blend_message expected;
    };
    const Case cases[] = {
        {a, b, nullptr, 0, 0, BLEND_LEFT_RIGHT_DIFFER},
        {c, nullptr, &plain, 0, 0, BLEND_CHAMFER_VARIES},
        {a, a, &rounded, 0, 0, BLEND_CROSS_SECTION_FORM},
        {a, a, &thumb, 0, 0, BLEND_CROSS_SECTION_FORM},
        {a, nullptr, nullptr, 0.05, 0, BLEND_SETBACK},
        {a, nullptr, &plain, 0, 0.3, BLEND_CROSS_SECTION_FORM},
    };
    for (const Case& k : cases) {
        const outcome o = api_set_abh_blends(edges, k.left, k.right, k.section, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, 0, 0, k.setback, 0.0, nullptr, 0.0, 0.0, 1, 1, k.thumbweight, 0.0);
        EXPECT_EQ(o.error_number(), blend_message(k.expected));
        EXPECT_STRNE(find_err_mess(o.error_number()), "");
        EXPECT_EQ(debug_dump(cube), before);
    }
    EXPECT_EQ(api_set_const_chamfers(edges, 0.1, 0.1, 0.02, 0, 0, 0, 0, 0, 0, 0).error_number(),
              blend_message(BLEND_SETBACK));
    EXPECT_EQ(api_set_vblend(cube->lump()->shell()->face()->loop()->start()->start(), 1.5, 2.0, 2, 0).error_number(),
              blend_message(BLEND_BULGE));
    EXPECT_EQ(debug_dump(cube), before);
    EXPECT_STREQ(find_err_mess(blend_message(BLEND_LEFT_RIGHT_DIFFER)), "left and right blend radii must be the same");
}

TEST_F(Blends, InstructionsAreKeptAndChangeNothingElse) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    EDGE* e = EdgeAlongX(cube);
    ASSERT_TRUE(api_set_inst_blend(cube, e, 2, nullptr).ok());
    auto* inst = static_cast<ATT_BL_INST*>(find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_BLINFO_TYPE, ATT_BL_INST_TYPE, -1));
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->action(), 2);
    ASSERT_TRUE(api_set_inst_blend(cube, e, 0, nullptr).ok());
    EXPECT_EQ(find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_BLINFO_TYPE, ATT_BL_INST_TYPE, -1), nullptr);
    ENTITY_LIST fix;
    fix.add(cube);
    EXPECT_EQ(api_fix_blends(fix).error_number(), blend_message(BLEND_NOTHING_TO_FIX));
    // The blend dialogs' option is known.
    EXPECT_TRUE(api_set_int_option("Bl_remote_ints", 1).ok());
}

TEST_F(Blends, DeleteBlendsRemovesWaitingBlends) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST edges;
    api_get_edges(cube, edges);
    ASSERT_TRUE(RoundEdges(edges, 0.1).ok());
    ENTITY_LIST body;
    body.add(cube);
    ASSERT_TRUE(api_delete_blends(body).ok());
    for (int i = 0; i < edges.count(); ++i) EXPECT_EQ(find_attrib(edges[i], ATTRIB_BLEND_TYPE), nullptr);
}

TEST_F(Blends, StagedBuildAnswersEachStageAndReplacesTheBodyAtTheEnd) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST edges;
    api_get_edges(cube, edges);
    ENTITY_LIST picked;
    for (int i = 0; i < 4; ++i) picked.add(edges[i]);  // the bottom face's loop
    ASSERT_TRUE(RoundEdges(picked, 0.1).ok());
    ENTITY_LIST attribs;
    for (int i = 0; i < picked.count(); ++i) attribs.add(find_attrib(picked[i], ATTRIB_BLEND_TYPE));
    blend1_data data(attribs, 3);
    BODY* sheet = nullptr;
    BODY* early = nullptr;
    // Concluding before anything was gathered is out of order.
    EXPECT_EQ(api_concl_blend_ss(data, early).error_number(), blend_message(BLEND_STAGE_ORDER));
    ASSERT_TRUE(api_init_blend_ss(data, sheet).ok());
    for (int i = 0; i < data.count(); ++i) ASSERT_TRUE(api_do_one_blend_ss(data, i, sheet).ok());
    const std::string before = debug_dump(cube);
    ASSERT_TRUE(api_concl_blend_ss(data, sheet).ok());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(debug_dump(cube), before);  // the body waits for completion
    const int sheet_faces = Count(sheet, api_get_faces);
    EXPECT_EQ(CountKind(sheet, kBlendSurfaceKind) + CountKind(sheet, kVertexBlendSurfaceKind), sheet_faces);
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_blend_wire(sheet, cube, wire).ok());
    ASSERT_NE(wire, nullptr);
    EXPECT_GT(Count(wire, api_get_edges), 0);
    ASSERT_TRUE(api_complete_blends(wire, sheet, cube).ok());
    EXPECT_TRUE(sheet->is_deleted());
    // The sheet held every face the build made.
    EXPECT_EQ(CountKind(cube, kBlendSurfaceKind) + CountKind(cube, kVertexBlendSurfaceKind), sheet_faces);
    EXPECT_EQ(CountKind(cube, kBlendSurfaceKind), 4);
    EXPECT_TRUE(BlendValid(cube));
    EXPECT_LT(BlendVolume(cube), 1 - 4 * (1 - kBlendPi / 4) * 0.01 * 0.9);
}

TEST_F(Blends, RollingBallBetweenFacesSharingAnEdgeRoundsThatEdge) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    EDGE* e = EdgeAlongX(cube);
    FACE* f1 = e->coedge()->loop()->face();
    FACE* f2 = e->coedge()->partner()->loop()->face();
    ASSERT_TRUE(api_set_ee_cr_blend(cube, f1, f2, 2, position(0.5, 0, 0), 0.1).ok());
    ENTITY_LIST fix;
    fix.add(cube);
    ASSERT_TRUE(api_fix_blends(fix).ok());
    EXPECT_NEAR(BlendVolume(cube), 1 - (1 - kBlendPi / 4) * 0.01, 1e-9);
}

TEST_F(Blends, RollingBallThatCannotBeMadeIsAnErrorAndChangesNothing) {
    BODY* cube = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    EDGE* e = EdgeAlongX(cube);
    EXPECT_EQ(api_set_ee_cr_blend(cube, e, cube, 2, position(0, 0, 0), 0.1).error_number(),
              blend_message(BLEND_ENTITY_PAIR));
    // Opposite faces of the cube: a small ball cannot touch both.
    ENTITY_LIST faces;
    api_get_faces(cube, faces);
    ASSERT_TRUE(api_set_ee_cr_blend(cube, faces[0], faces[1], 2, position(0.5, 0.5, 0.5), 0.01).ok());
    const std::string before = debug_dump(cube);
    ENTITY_LIST fix;
    fix.add(cube);
    const outcome o = api_fix_blends(fix);
    EXPECT_FALSE(o.ok());
    EXPECT_EQ(debug_dump(cube), before);
}

TEST_F(Blends, EdgeWhoseTangentChainIsNotAllPickedGives35006) {
    // A block with a half cylinder on its +x side: the top straight edges run on tangentially into the arc.
    BODY* block = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    BODY* cyl = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone(position(1, 0.5, 0), position(1, 0.5, 1), 0.5, 0.5, 0.5, nullptr, cyl).ok());
    ASSERT_TRUE(api_unite(cyl, block).ok());
    ENTITY_LIST edges;
    api_get_edges(block, edges);
    EDGE* straight_top = nullptr;
    for (int i = 0; i < edges.count() && !straight_top; ++i) {
        EDGE* e = static_cast<EDGE*>(edges[i]);
        const position p = e->start()->geometry()->coords(), q = e->end()->geometry()->coords();
        if (is_STRAIGHT(e->geometry()) && std::fabs(p.z() - 1) < 1e-9 && std::fabs(q.z() - 1) < 1e-9 &&
            std::fabs(p.y() - q.y()) < 1e-9 && std::fabs(p.y()) < 1e-9)
            straight_top = e;
    }
    ASSERT_NE(straight_top, nullptr);
    ENTITY_LIST picked;
    picked.add(straight_top);
    curve* cal = nullptr;
    EDGE* first = nullptr;
    EDGE* last = nullptr;
    ASSERT_TRUE(api_smooth_edges_to_curve(picked, cal, first, last).ok());
    delete cal;
    EXPECT_TRUE(first != straight_top || last != straight_top);  // the chain runs on into the arc
    ASSERT_TRUE(RoundEdges(picked, 0.05).ok());
    const std::string before = debug_dump(block);
    EXPECT_EQ(api_fix_blends(picked).error_number(), BLEND_EDGES_INCOMPLETE);
    EXPECT_EQ(debug_dump(block), before);
}
