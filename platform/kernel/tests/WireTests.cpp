// Edges and wire bodies: chains that join up, arcs through three points, reversing, cleaning, removing edges
// and forward conversion, checked on the coedges' positions and on the shape kernel's view of the wire.
#include "platform/kernel/Wires.h"
#include "platform/kernel/tests/BodyTestSupport.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace kernel_test;

namespace {

class Wires : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

// The start positions of a wire's coedges in order, and whether it closes.
std::vector<position> Starts(WIRE* w, bool* closed = nullptr) {
    std::vector<position> out;
    COEDGE* c = w->coedge();
    do {
        out.push_back(c->start()->geometry()->coords());
        if (!c->next()) out.push_back(c->end()->geometry()->coords());
        c = c->next();
    } while (c && c != w->coedge());
    if (closed) *closed = c == w->coedge();
    return out;
}

void ExpectPositions(const std::vector<position>& got, const std::vector<position>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_LT((got[i] - want[i]).len(), 1e-12) << "point " << i;
}

EDGE* Line(const position& a, const position& b) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_line(a, b, e).ok());
    return e;
}

}  // namespace

TEST_F(Wires, EdgesJoinIntoOneChainWhateverWayTheyRun) {
    const position p[4] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)};
    // The second edge runs against the chain; the last closes it.
    EDGE* edges[4] = {Line(p[0], p[1]), Line(p[2], p[1]), Line(p[2], p[3]), Line(p[0], p[3])};
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_ewire(4, edges, body).ok());
    bool closed = false;
    ExpectPositions(Starts(body->wire(), &closed), {p[0], p[1], p[2], p[3]});
    EXPECT_TRUE(closed);
    EXPECT_EQ(Count(body, api_get_vertices), 4);
    EXPECT_EQ(body->wire()->coedge()->next()->sense(), REVERSED);
    logical valid = FALSE;
    shape_counts n;
    ASSERT_TRUE(api_check_body_shape(body, valid, n).ok());
    EXPECT_TRUE(valid);
    EXPECT_EQ(n.vertices, 4);

    // Forward conversion turns the reversed edges round and keeps the wire's course.
    ASSERT_TRUE(forward_convert_body_wires(body).ok());
    ExpectPositions(Starts(body->wire()), {p[0], p[1], p[2], p[3]});
    ENTITY_LIST coedges;
    api_get_coedges(body, coedges);
    for (int i = 0; i < coedges.count(); ++i) EXPECT_EQ(static_cast<COEDGE*>(coedges[i])->sense(), FORWARD);

    // Reversing runs the other way round.
    ASSERT_TRUE(api_reverse_wire(body->wire()).ok());
    std::vector<position> back = Starts(body->wire(), &closed);
    EXPECT_TRUE(closed);
    ExpectPositions(back, {p[1], p[0], p[3], p[2]});

    // Ends that do not meet are refused and the edges stay free.
    EDGE* apart[2] = {Line(p[0], p[1]), Line(p[2], p[3])};
    BODY* none = nullptr;
    EXPECT_EQ(api_make_ewire(2, apart, none).error_number(), kernel_message(KERNEL_BAD_ARGUMENT));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(apart[0]->coedge(), nullptr);
}

TEST_F(Wires, ArcThroughThreePointsPassesThroughTheMiddleOne) {
    const position a(1, 0, 0), m(0, 1, 0), b(-1, 0, 0);
    EDGE* arc = nullptr;
    ASSERT_TRUE(api_curve_arc_3pt(a, m, b, FALSE, arc).ok());
    ASSERT_TRUE(is_ELLIPSE(arc->geometry()));
    const curve& c = arc->geometry()->equation();
    const interval r = arc->param_range();
    EXPECT_NEAR(r.end_pt() - r.start_pt(), std::numbers::pi, 1e-12);
    EXPECT_LT((c.eval_position(0.5 * (r.start_pt() + r.end_pt())) - m).len(), 1e-12);
    // The arc the other way round through a point below.
    EDGE* low = nullptr;
    ASSERT_TRUE(api_curve_arc_3pt(a, position(std::sqrt(0.5), -std::sqrt(0.5), 0), m, FALSE, low).ok());
    const interval lr = low->param_range();
    EXPECT_NEAR(lr.end_pt() - lr.start_pt(), 1.5 * std::numbers::pi, 1e-12);
    EDGE* full = nullptr;
    ASSERT_TRUE(api_curve_arc_3pt(a, m, b, TRUE, full).ok());
    EXPECT_EQ(full->start(), full->end());
    EDGE* none = nullptr;
    EXPECT_EQ(api_curve_arc_3pt(a, position(2, 0, 0), position(3, 0, 0), FALSE, none).error_number(),
              geom_message(GEOM_DEGENERATE));
}

TEST_F(Wires, BuiltWireRunsThroughItsPointsOnItsCurves) {
    const position pts[3] = {position(0, 0, 0), position(2, 0, 0), position(2, 2, 0)};
    straight s0(pts[0], unit_vector(1, 0, 0));
    ellipse half(position(2, 1, 0), unit_vector(0, 0, 1), vector(0, -1, 0), 1);
    straight s2(pts[2], normalise(pts[0] - pts[2]));
    curve* curves[3] = {&s0, &half, &s2};
    BODY* open = nullptr;
    ASSERT_TRUE(api_build_wire(nullptr, FALSE, 3, pts, curves, open).ok());
    bool closed = true;
    ExpectPositions(Starts(open->wire(), &closed), {pts[0], pts[1], pts[2]});
    EXPECT_FALSE(closed);
    BODY* same = nullptr;
    ASSERT_TRUE(api_build_wire(open, TRUE, 3, pts, curves, same).ok());
    EXPECT_EQ(same, open);
    EXPECT_EQ(Count(open, api_get_wires), 2);
    EXPECT_TRUE(ShapeValid(open));

    // A B-spline edge runs over its curve's whole range.
    const position row[3] = {position(0, 0, 0), position(1, 1, 0), position(2, 0, 0)};
    bs3_curve bs = RowCurve(row);
    EDGE* e = nullptr;
    ASSERT_TRUE(api_mk_ed_bs3_curve(bs, e).ok());
    EXPECT_LT((e->start_pos() - row[0]).len(), 1e-12);
    EXPECT_LT((e->end_pos() - row[2]).len(), 1e-12);
    bs3_curve_delete(bs);
    EDGE* copy = nullptr;
    ASSERT_TRUE(api_edge(e, copy).ok());
    EXPECT_NE(copy->start(), e->start());
    EXPECT_LT((copy->end_pos() - row[2]).len(), 1e-12);
}

TEST_F(Wires, CleaningDropsTinyEdgesAndJoinsCollinearOnes) {
    const position pts[6] = {position(0, 0, 0), position(1, 0, 0), position(1, 0, 0) + vector(1e-8, 0, 0),
                             position(3, 0, 0), position(3, 2, 0), position(3, 3, 0)};
    // The tiny edge needs its line given: the builder refuses to choose one for it.
    straight tiny(pts[1], unit_vector(1, 0, 0));
    curve* curves[5] = {nullptr, &tiny, nullptr, nullptr, nullptr};
    BODY* w = nullptr;
    ASSERT_TRUE(api_build_wire(nullptr, FALSE, 6, pts, curves, w).ok());
    ASSERT_EQ(Count(w, api_get_edges), 5);
    ASSERT_TRUE(api_clean_wire(w).ok());
    ExpectPositions(Starts(w->wire()), {pts[0], pts[3], pts[5]});
    EXPECT_EQ(Count(w, api_get_vertices), 3);
    EXPECT_TRUE(ShapeValid(w));
}

TEST_F(Wires, RemovingAMiddleEdgeSplitsTheWire) {
    const position pts[4] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(2, 1, 0)};
    BODY* w = nullptr;
    ASSERT_TRUE(api_build_wire(nullptr, FALSE, 4, pts, nullptr, w).ok());
    EDGE* middle = w->wire()->coedge()->next()->edge();
    ASSERT_TRUE(api_remove_wire_edge(middle).ok());
    ASSERT_EQ(Count(w, api_get_wires), 2);
    ExpectPositions(Starts(w->wire()), {pts[0], pts[1]});
    ExpectPositions(Starts(w->wire()->next()), {pts[2], pts[3]});
    EXPECT_EQ(Count(w, api_get_vertices), 4);
    // The last edges of both wires: the body is left without wires.
    ASSERT_TRUE(api_remove_wire_edge(w->wire()->coedge()->edge()).ok());
    ASSERT_TRUE(api_remove_wire_edge(w->wire()->coedge()->edge()).ok());
    EXPECT_EQ(w->wire(), nullptr);
}
