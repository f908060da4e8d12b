// Entity checks: status codes of hand-made B-spline faces and edges, wires crossing themselves, and whole bodies
// through the shape kernel's analysers.
#include "platform/kernel/EntityCheck.h"
#include "platform/kernel/tests/KernelTestSupport.h"
#include "platform/kernel/tests/TestBodies.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

using namespace kernel_test;

namespace {

class EntityCheck : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

std::set<int> Codes(const check_status_list* l) {
    std::set<int> out;
    for (; l; l = l->next()) out.insert(l->status());
    return out;
}

// A face on a surface of degree du x 2 over the given u knots, with rows of three control points at the
// given heights (z) and positions (x); y runs 0, 1, 2 along each row.
FACE* SplineFace(int du, int form_u, const std::vector<double>& uknots, const std::vector<position>& row_starts) {
    const int nu = static_cast<int>(row_starts.size());
    std::vector<position> pts;
    for (const position& r : row_starts)
        for (int j = 0; j < 3; ++j) pts.push_back(r + vector(0, j, 0));
    const double vk[6] = {0, 0, 0, 1, 1, 1};
    bs3_surface s = bs3_surface_from_ctrlpts(du, FALSE, form_u, 0, nu, 2, FALSE, bs3_open, 0, 3, pts.data(), nullptr,
                                             resabs, static_cast<int>(uknots.size()), uknots.data(), 6, vk, resnor);
    EXPECT_NE(s, nullptr);
    return new FACE(nullptr, nullptr, new SPLINE(spline(s)), FORWARD);
}

}  // namespace

TEST_F(EntityCheck, HandMadeSplineFacesGetTheirCodes) {
    struct Case {
        const char* name;
        FACE* face;
        std::set<int> want;
    };
    const Case cases[] = {
        {"smooth", SplineFace(2, bs3_open, {0, 0, 0, 1, 1, 1}, {position(0, 0, 0), position(1, 0, 1), position(2, 0, 0)}), {}},
        {"coincident control points",
         SplineFace(2, bs3_open, {0, 0, 0, 1, 1, 1}, {position(0, 0, 0), position(0, 0, 0), position(2, 0, 0)}),
         {check_coincident}},
        {"marked closed but open",
         SplineFace(2, bs3_closed, {0, 0, 0, 1, 1, 1}, {position(0, 0, 0), position(1, 0, 1), position(2, 0, 0)}),
         {check_bad_closure}},
        {"position break",
         SplineFace(1, bs3_open, {0, 0, 1, 1, 2, 2}, {position(0, 0, 0), position(1, 0, 0), position(1, 0, 0.5), position(2, 0, 0.5)}),
         {check_non_G0}},
        {"tangent break",
         SplineFace(1, bs3_open, {0, 0, 1, 2, 2}, {position(0, 0, 0), position(1, 0, 0), position(2, 0, 1)}),
         {check_non_G1}},
        {"no surface", new FACE(nullptr, nullptr, nullptr, FORWARD), {check_no_equation}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check_status_list* list = nullptr;
        const outcome o = api_check_face(c.face, list);
        EXPECT_EQ(Codes(list), c.want);
        EXPECT_EQ(o.ok(), c.want.empty());
        delete list;
    }
}

TEST_F(EntityCheck, EdgesAndWires) {
    const position coincident[3] = {position(0, 0, 0), position(0, 0, 0), position(1, 1, 0)};
    EDGE* bad = new EDGE(new VERTEX(new APOINT(coincident[0])), new VERTEX(new APOINT(coincident[2])),
                         new INTCURVE(intcurve(RowCurve(coincident), 0, nullptr, nullptr, nullptr, nullptr)), FORWARD);
    check_status_list* list = nullptr;
    EXPECT_FALSE(api_check_edge(bad, list).ok());
    EXPECT_TRUE(list && list->holds(check_coincident));
    delete list;
    list = nullptr;
    EDGE* bare = new EDGE(new VERTEX(new APOINT(position(0, 0, 0))), new VERTEX(new APOINT(position(1, 0, 0))), nullptr, FORWARD);
    EXPECT_FALSE(api_check_edge(bare, list).ok());
    EXPECT_EQ(Codes(list), std::set<int>{check_no_equation});
    delete list;

    // A bow tie crosses itself; the open line-and-arc wire does not.
    EXPECT_TRUE(api_check_wire_self_inters(MakeLineAndArcWire()->wire()).ok());
    std::vector<VERTEX*> v;
    for (const position& p : {position(0, 0, 0), position(2, 2, 0), position(2, 0, 0), position(0, 2, 0)})
        v.push_back(new VERTEX(new APOINT(p)));
    COEDGE* first = nullptr;
    COEDGE* prev = nullptr;
    for (int i = 0; i < 4; ++i) {
        VERTEX* a = v[i];
        VERTEX* b = v[(i + 1) % 4];
        const position p = a->geometry()->coords(), q = b->geometry()->coords();
        prev = new COEDGE(new EDGE(a, b, new STRAIGHT(p, normalise(q - p)), FORWARD), FORWARD, prev, nullptr);
        if (!first) first = prev;
    }
    prev->set_next(first);
    first->set_previous(prev);
    BODY* bow = new BODY(new WIRE(first, nullptr));
    EXPECT_EQ(api_check_wire_self_inters(bow->wire()).error_number(), geom_message(GEOM_WIRE_SELF_INTERSECTS));
}

TEST_F(EntityCheck, WholeBodiesThroughTheAnalysers) {
    const auto dir = TempDir("checks");
    const auto path = dir / "EntityChecks";
    ENTITY_LIST bad;
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(api_check_entity(MakeFrustum(1, 0.5, 1), &bad, f).ok());
    std::fclose(f);
    EXPECT_EQ(bad.count(), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    // Two overlapping lumps in one body intersect each other.
    BODY* overlap = JoinLumps(MakeBlock(position(0, 0, 0), position(2, 2, 2)), MakeBlock(position(1, 1, 1), position(3, 3, 3)));
    f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(api_check_entity(overlap, &bad, f).ok());
    std::fclose(f);
    EXPECT_GT(bad.count(), 0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("self-intersection"), std::string::npos) << text.str();
    std::filesystem::remove_all(dir);
}
