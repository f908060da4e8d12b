// The bridge to shapes and what is measured through it: validity and counts of converted bodies, round trips
// back into entities, signed volumes and the errors for bodies that have no volume.
#include "platform/kernel/ShapeBridge.h"
#include "platform/kernel/tests/TestBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

using namespace kernel_test;

namespace {

class ShapeBridge : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

const std::vector<std::vector<int>> kBlockLoops = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                   {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};

std::vector<position> BlockCorners(const position& lo, const position& hi) {
    std::vector<position> c;
    for (int i = 0; i < 8; ++i)
        c.emplace_back(i & 1 ? hi.x() : lo.x(), i & 2 ? hi.y() : lo.y(), i & 4 ? hi.z() : lo.z());
    return c;
}

// Every loop run the other way: the planes face inwards, a consistent inside-out block.
BODY* MakeInsideOutBlock() {
    auto loops = kBlockLoops;
    for (auto& l : loops) std::reverse(l.begin(), l.end());
    return MakeBodyFromFaces(BlockCorners(position(0, 0, 0), position(1, 1, 1)), loops);
}

BODY* MakeSphereBody(const position& c, double r) {
    FACE* f = new FACE(nullptr, nullptr, new SPHERE(c, r), FORWARD);
    return new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
}

// Two blocks, one lump each.
BODY* MakeTwoLumpBody() {
    BODY* a = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    BODY* b = MakeBlock(position(3, 0, 0), position(4, 2, 1));
    LUMP* second = b->lump();
    b->set_lump(nullptr);
    second->set_body(a);
    a->lump()->set_next(second);
    api_del_entity(b);
    return a;
}

// A 3 x 3 x 1 plate with a 1 x 1 square hole through it: top and bottom faces have an inner loop, genus 1.
BODY* MakePlateWithHole() {
    std::vector<VERTEX*> v;
    const double xy[8][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 1}, {2, 1}, {2, 2}, {1, 2}};
    for (int z = 0; z < 2; ++z)
        for (const auto& p : xy) v.push_back(new VERTEX(new APOINT(position(p[0], p[1], z))));
    std::map<std::pair<int, int>, EDGE*> edges;
    auto holed = [&](const std::vector<int>& outer, const std::vector<int>& inner) {
        FACE* f = MakePlanarFace(outer, v, edges);
        FACE* carrier = MakePlanarFace(inner, v, edges);
        LOOP* hole = carrier->loop();
        carrier->set_loop(nullptr);
        hole->set_face(f);
        f->loop()->set_next(hole);
        api_del_entity(carrier);
        return f;
    };
    std::vector<FACE*> faces = {holed({0, 3, 2, 1}, {4, 5, 6, 7}), holed({8, 9, 10, 11}, {12, 15, 14, 13})};
    for (const auto& l : std::vector<std::vector<int>>{{0, 1, 9, 8}, {1, 2, 10, 9}, {2, 3, 11, 10}, {3, 0, 8, 11},
                                                       {4, 12, 13, 5}, {5, 13, 14, 6}, {6, 14, 15, 7}, {7, 15, 12, 4}})
        faces.push_back(MakePlanarFace(l, v, edges));
    for (size_t i = 0; i + 1 < faces.size(); ++i) faces[i]->set_next(faces[i + 1]);
    return new BODY(new LUMP(new SHELL(faces[0], nullptr, nullptr), nullptr));
}

std::vector<position> SortedVertices(BODY* b) {
    ENTITY_LIST l;
    api_get_vertices(b, l);
    std::vector<position> out;
    for (int i = 0; i < l.count(); ++i) out.push_back(static_cast<VERTEX*>(l[i])->geometry()->coords());
    std::sort(out.begin(), out.end(), [](const position& p, const position& q) {
        return std::make_tuple(p.x(), p.y(), p.z()) < std::make_tuple(q.x(), q.y(), q.z());
    });
    return out;
}

double Volume(BODY* b, outcome* o = nullptr) {
    double v = 0, acc = 0;
    position c;
    const outcome r = api_body_mass_pr(b, position(0, 0, 0), unit_vector(0, 0, 1), 1, 0.01, v, c, acc);
    if (o) *o = r;
    return v;
}

}  // namespace

TEST_F(ShapeBridge, BlocksConvertValidAndComeBackWithTheSameTopology) {
    struct Case {
        const char* name;
        BODY* body;
        shape_counts want;
    };
    const Case cases[] = {
        {"block", MakeBlock(position(-1, 0, 2), position(2, 3, 4)), {1, 1, 6, 6, 12, 8}},
        {"two lumps", MakeTwoLumpBody(), {2, 2, 12, 12, 24, 16}},
        {"inside out", MakeInsideOutBlock(), {1, 1, 6, 6, 12, 8}},
        {"plate with a hole", MakePlateWithHole(), {1, 1, 10, 12, 24, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logical valid = FALSE;
        shape_counts n;
        ASSERT_TRUE(api_check_body_shape(c.body, valid, n).ok());
        EXPECT_TRUE(valid);
        EXPECT_EQ(n.solids, c.want.solids);
        EXPECT_EQ(n.shells, c.want.shells);
        EXPECT_EQ(n.faces, c.want.faces);
        EXPECT_EQ(n.wires, c.want.wires);
        EXPECT_EQ(n.edges, c.want.edges);
        EXPECT_EQ(n.vertices, c.want.vertices);

        BODY* back = nullptr;
        ASSERT_TRUE(api_body_through_shape(c.body, back).ok());
        const int v = Count(back, api_get_vertices), e = Count(back, api_get_edges), f = Count(back, api_get_faces),
                  l = Count(back, api_get_loops), s = Count(back, api_get_shells);
        EXPECT_EQ(v, Count(c.body, api_get_vertices));
        EXPECT_EQ(e, Count(c.body, api_get_edges));
        EXPECT_EQ(f, Count(c.body, api_get_faces));
        EXPECT_EQ(l, Count(c.body, api_get_loops));
        EXPECT_EQ(Count(back, api_get_coedges), Count(c.body, api_get_coedges));
        const int genus = std::string(c.name) == "plate with a hole" ? 1 : 0;
        EXPECT_EQ(v - e + f - (l - f), 2 * (s - genus));  // Euler-Poincare
        const auto p = SortedVertices(c.body), q = SortedVertices(back);
        ASSERT_EQ(p.size(), q.size());
        for (size_t i = 0; i < p.size(); ++i) EXPECT_LE((p[i] - q[i]).len(), 1e-12);
        // The body that came back converts valid again and keeps its volume, sign included.
        ASSERT_TRUE(api_check_body_shape(back, valid, n).ok());
        EXPECT_TRUE(valid);
        EXPECT_NEAR(Volume(back), Volume(c.body), 1e-12);
    }
}

TEST_F(ShapeBridge, MassPropertiesOfClosedBodies) {
    BODY* block = MakeBlock(position(0, 0, 0), position(1, 2, 3));
    double v = 0, acc = 0;
    position c;
    ASSERT_TRUE(api_body_mass_pr(block, position(0, 0, 0), unit_vector(0, 0, 1), 1, 0.01, v, c, acc).ok());
    EXPECT_NEAR(v, 6, 1e-12);
    EXPECT_LE((c - position(0.5, 1, 1.5)).len(), 1e-12);

    EXPECT_NEAR(Volume(MakeSphereBody(position(1, 2, 3), 2)), 32 * std::numbers::pi / 3, 1e-9);
    EXPECT_NEAR(Volume(MakeInsideOutBlock()), -1, 1e-12);
    EXPECT_NEAR(Volume(MakeTwoLumpBody()), 3, 1e-12);
    EXPECT_NEAR(Volume(MakePlateWithHole()), 8, 1e-12);

    // Body transforms: a similarity moves the shape exactly; other maps are baked.
    BODY* moved = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ASSERT_TRUE(api_apply_transf(moved, rotate_transf(0.7, vector(1, 1, 0)) * scale_transf(2)).ok());
    EXPECT_NEAR(Volume(moved), 8, 1e-12);
    BODY* stretched = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ASSERT_TRUE(api_apply_transf(stretched, scale_transf(2, 1, 3)).ok());
    EXPECT_NEAR(Volume(stretched), 6, 1e-12);
    BODY* mirrored = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ASSERT_TRUE(api_apply_transf(mirrored, scale_transf(-2, 1, 3)).ok());
    EXPECT_NEAR(Volume(mirrored), 6, 1e-12);
    // A curved body under a non-uniform scale goes through B-splines: an ellipsoid of semi-axes 2, 2, 4. The
    // integration over B-spline faces is numeric, good to a few parts in 1e7 here.
    BODY* ellipsoid = MakeSphereBody(position(0, 0, 0), 2);
    ASSERT_TRUE(api_apply_transf(ellipsoid, scale_transf(1, 1, 2)).ok());
    EXPECT_NEAR(Volume(ellipsoid), 64 * std::numbers::pi / 3, 1e-4);
}

TEST_F(ShapeBridge, BodiesWithoutAVolumeFailAndChangeNothing) {
    // A block missing its top face: an open shell.
    auto loops = kBlockLoops;
    loops.erase(loops.begin() + 1);
    BODY* open = MakeBodyFromFaces(BlockCorners(position(0, 0, 0), position(1, 1, 1)), loops);
    BODY* no_surface = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    no_surface->lump()->shell()->face()->set_geometry(nullptr);

    struct Case {
        const char* name;
        BODY* body;
        err_mess_type want;
    };
    const Case cases[] = {
        {"open shell", open, geom_message(GEOM_OPEN_BODY)},
        {"sheet", MakeSquareSheet(2), geom_message(GEOM_OPEN_BODY)},
        {"face without geometry", no_surface, geom_message(GEOM_NO_SURFACE)},
        {"null", nullptr, kernel_message(KERNEL_NULL_ENTITY)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = c.body ? debug_dump(c.body) : "";
        outcome o;
        Volume(c.body, &o);
        EXPECT_EQ(o.error_number(), c.want);
        if (c.body) EXPECT_EQ(debug_dump(c.body), before);
    }
}

TEST_F(ShapeBridge, PositiveVolumeTestLeavesTheModelAsItWas) {
    BODY* block = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    const std::string before = debug_dump(block, false);
    DELTA_STATE* ds = nullptr;
    ASSERT_TRUE(api_note_state(ds).ok());
    EXPECT_GT(Volume(block), resabs);
    ASSERT_TRUE(api_change_state(ds).ok());
    EXPECT_EQ(debug_dump(block, false), before);
}

TEST_F(ShapeBridge, BodyBoxesAreTight) {
    auto expect_box = [](const box& b, const position& lo, const position& hi) {
        // Tight up to the resabs margin every box carries.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b.low().coordinate(i), lo.coordinate(i) - resabs, 1e-9) << i;
            EXPECT_NEAR(b.high().coordinate(i), hi.coordinate(i) + resabs, 1e-9) << i;
        }
    };
    // A sphere has no vertices or edges to sample: only the surface gives its extent.
    expect_box(get_body_box(MakeSphereBody(position(1, 2, 3), 2)), position(-1, 0, 1), position(3, 4, 5));

    // A unit cube turned a quarter of a right angle about z, by its own transform or by one given in its place.
    BODY* block = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    const double h = std::sqrt(0.5);
    transf turn = rotate_transf(std::numbers::pi / 4, vector(0, 0, 1));
    expect_box(get_body_box(block, &turn), position(-h, 0, 0), position(h, 2 * h, 1));
    ASSERT_TRUE(api_apply_transf(block, turn).ok());
    expect_box(get_body_box(block), position(-h, 0, 0), position(h, 2 * h, 1));
    transf none;
    expect_box(get_body_box(block, &none), position(0, 0, 0), position(1, 1, 1));
}

TEST_F(ShapeBridge, CurvedBodiesWiresAndLumpsComeBackAsTheyWent) {
    const double pi = std::numbers::pi;
    struct Case {
        const char* name;
        BODY* body;
        double volume;  // NaN: no volume (sheets and wires)
        bool euler;     // faces are discs or discs with holes
    };
    const double none = std::nan("");
    const Case cases[] = {
        {"cylinder", MakeFrustum(1, 1, 2), 2 * pi, true},
        {"cone", MakeFrustum(1, 0.5, 1), pi * 1.75 / 3, true},
        {"sphere", MakeSphereBody(position(1, 0, 0), 2), 32 * pi / 3, true},
        {"torus", MakeTorusBody(2, 0.5), pi * pi, false},
        {"spline sheet", MakeBumpSheet(), none, false},
        {"wire", MakeLineAndArcWire(), none, false},
        {"two lumps", JoinLumps(MakeFrustum(1, 1, 2), MakeBlock(position(3, 0, 0), position(4, 1, 1))), 2 * pi + 1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logical valid = FALSE;
        shape_counts n;
        ASSERT_TRUE(api_check_body_shape(c.body, valid, n).ok());
        EXPECT_TRUE(valid);

        BODY* back = nullptr;
        ASSERT_TRUE(api_body_through_shape(c.body, back).ok());
        for (auto get : {api_get_lumps, api_get_shells, api_get_faces, api_get_loops, api_get_coedges, api_get_edges,
                         api_get_vertices, api_get_wires})
            EXPECT_EQ(Count(back, get), Count(c.body, get));
        if (c.euler) {
            const int v = Count(back, api_get_vertices), e = Count(back, api_get_edges),
                      f = Count(back, api_get_faces), l = Count(back, api_get_loops),
                      s = Count(back, api_get_shells);
            EXPECT_EQ(v - e + f - (l - f), 2 * s);
        }
        const auto p = SortedVertices(c.body), q = SortedVertices(back);
        ASSERT_EQ(p.size(), q.size());
        for (size_t i = 0; i < p.size(); ++i) EXPECT_LE((p[i] - q[i]).len(), 1e-12);
        // The kinds of surface come back as they went.
        ENTITY_LIST fa, fb;
        api_get_faces(c.body, fa);
        api_get_faces(back, fb);
        for (int i = 0; i < fa.count() && i < fb.count(); ++i)
            EXPECT_EQ(std::string(static_cast<FACE*>(fb[i])->geometry()->equation().type_name()),
                      static_cast<FACE*>(fa[i])->geometry()->equation().type_name());
        ASSERT_TRUE(api_check_body_shape(back, valid, n).ok());
        EXPECT_TRUE(valid);
        if (!std::isnan(c.volume)) {
            EXPECT_NEAR(Volume(c.body), c.volume, 1e-9);
            EXPECT_NEAR(Volume(back), c.volume, 1e-9);
        }
    }
}
