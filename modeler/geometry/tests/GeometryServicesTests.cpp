// Geometry services on the kernel layer: identification tags, the planar vertex move and working-data arrays.
#include "modeler/geometry/IdentificationTags.h"
#include "modeler/geometry/PlanarVertexMove.h"
#include "modeler/geometry/WorkingData.h"
#include "platform/kernel/tests/TestBodies.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class GeometryServices : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
    static ENTITY_LIST Faces(ENTITY* e) {
        ENTITY_LIST l;
        api_get_faces(e, l);
        return l;
    }
    static int TagCount(ENTITY* e) {
        int n = 0;
        for (ATTRIB_GEN_NAME* a = find_named_attrib(e, kIdentificationTagName); a; a = find_next_named_attrib(a)) ++n;
        return n;
    }
};

TEST_F(GeometryServices, TagsSurviveABodyCopyAndAreFoundAndRemoved) {
    BODY* block = kernel_test::MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST faces = Faces(block);
    ASSERT_TRUE(AcisUtil_TagEntity(faces[3], 0));
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(block, copy).ok());
    ENTITY_LIST copied = Faces(copy);
    EXPECT_EQ(AcisUtil_FindTagged(copied, true, 0), copied[3]);
    for (int i = 0; i < copied.count(); ++i) EXPECT_EQ(TagCount(copied[i]), 0);
    EXPECT_TRUE(AcisUtil_UntagEntity(faces[3], 0));
    EXPECT_EQ(TagCount(faces[3]), 0);
    EXPECT_FALSE(AcisUtil_UntagEntity(faces[3], 0));

    // No entity's first tag holds the value: null, nothing removed.
    AcisUtil_TagEntity(faces[0], 1);
    AcisUtil_TagEntity(faces[0], 2);
    AcisUtil_TagEntity(faces[1], 3);
    EXPECT_EQ(AcisUtil_FindTagged(faces, true, 2), nullptr);
    EXPECT_EQ(TagCount(faces[0]) + TagCount(faces[1]), 3);
    int value = -1;
    EXPECT_TRUE(AcisUtil_GetTag(static_cast<FACE*>(faces[0]), value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(AcisUtil_GetTag(static_cast<FACE*>(faces[2]), value));
    EXPECT_TRUE(AcisUtil_UntagEntity(faces[0], 2));  // only the second goes
    EXPECT_TRUE(AcisUtil_GetTag(static_cast<FACE*>(faces[0]), value));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(TagCount(faces[0]), 1);
    EXPECT_FALSE(AcisUtil_TagEntity(nullptr, 0));
}

TEST_F(GeometryServices, ExtractFaceLeavesTheBodyAsItWasAndNoTags) {
    BODY* block = kernel_test::MakeBlock(position(0, 0, 0), position(1, 2, 3));
    ENTITY_LIST faces = Faces(block);
    const std::string before = debug_dump(block, true);
    BODY* lifted = nullptr;
    ASSERT_TRUE(AcisUtil_ExtractFace(static_cast<FACE*>(faces[4]), lifted).ok());
    EXPECT_EQ(debug_dump(block, true), before);
    ENTITY_LIST lf = Faces(lifted);
    ASSERT_EQ(lf.count(), 1);
    EXPECT_EQ(TagCount(lf[0]), 0);
    EXPECT_EQ(TagCount(faces[4]), 0);
    const plane& pl = static_cast<PLANE*>(static_cast<FACE*>(lf[0])->geometry())->def();
    EXPECT_EQ(pl.normal, static_cast<PLANE*>(static_cast<FACE*>(faces[4])->geometry())->def().normal);
    ENTITY_LIST edges;
    api_get_edges(lifted, edges);
    EXPECT_EQ(edges.count(), 4);
}

TEST_F(GeometryServices, MovingABlockVertexGivesNewLinesAndPlanesThroughIt) {
    BODY* block = kernel_test::MakeBlock(position(0, 0, 0), position(1, 1, 1));
    api_apply_transf(block, translate_transf(vector(10, 0, 0)));
    ENTITY_LIST verts;
    api_get_vertices(block, verts);
    struct Case { int index; position world, local; bool root_at_new; } cases[] = {
        {0, position(9.5, -0.25, -0.5), position(-0.5, -0.25, -0.5), true},  // its edges' lines start at it
        {7, position(11.5, 1.25, 1.0), position(1.5, 1.25, 1.0), false},    // its edges' lines start far away
    };
    for (const Case& c : cases) {
        VERTEX* v = nullptr;
        for (int i = 0; i < verts.count(); ++i) {
            auto* cand = static_cast<VERTEX*>(verts[i]);
            const position at = cand->geometry()->coords();
            if (at == position(c.index & 1, (c.index >> 1) & 1, (c.index >> 2) & 1)) v = cand;
        }
        ASSERT_NE(v, nullptr);
        ENTITY_LIST faces, edges;
        api_get_faces(v, faces);
        api_get_edges(v, edges);
        std::vector<unit_vector> old_normals;
        for (int i = 0; i < faces.count(); ++i)
            old_normals.push_back(static_cast<PLANE*>(static_cast<FACE*>(faces[i])->geometry())->normal());
        AcisUtil_MovePlanarVertex(v, c.world);
        const position q = v->geometry()->coords();
        EXPECT_NEAR((q - c.local).len(), 0, 1e-12);
        for (int i = 0; i < edges.count(); ++i) {
            auto* e = static_cast<EDGE*>(edges[i]);
            auto* line = static_cast<STRAIGHT*>(e->geometry());
            const position other = (e->start() == v ? e->end() : e->start())->geometry()->coords();
            EXPECT_EQ(line->root_point(), c.root_at_new ? q : other);
            EXPECT_NEAR((line->direction() - normalise(c.root_at_new ? other - q : q - other)).len(), 0, 1e-15);
        }
        for (int i = 0; i < faces.count(); ++i) {
            auto* pl = static_cast<PLANE*>(static_cast<FACE*>(faces[i])->geometry());
            EXPECT_EQ(pl->root_point(), q);
            EXPECT_GE(pl->normal() % old_normals[i], 0);
        }
    }
}

TEST_F(GeometryServices, FailedMovesLeaveTheBodyByteForByte) {
    BODY* block = kernel_test::MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST verts;
    api_get_vertices(block, verts);
    auto* v = static_cast<VERTEX*>(verts[0]);
    APOINT* point = v->geometry();
    const std::string before = debug_dump(block, true);
    const long live = kernel_live_entity_count();
    // The move succeeds inside a frame that then fails.
    API_BEGIN
        AcisUtil_MovePlanarVertex(v, position(-1, -1, -1));
        check_outcome(outcome(1));
    API_END
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(debug_dump(block, true), before);
    EXPECT_EQ(v->geometry(), point);
    EXPECT_EQ(kernel_live_entity_count(), live);

    // A curved face at the vertex: nothing changes.
    ENTITY_LIST faces;
    api_get_faces(v, faces);
    static_cast<FACE*>(faces[0])->set_geometry(new CONE(position(), unit_vector(0, 0, 1), vector(1, 0, 0), 1, 0, 1));
    const std::string curved = debug_dump(block, true);
    AcisUtil_MovePlanarVertex(v, position(-1, -1, -1));
    EXPECT_EQ(debug_dump(block, true), curved);

    // A face whose loop has no edge away from the vertex: the move's own frame fails and rolls back.
    BODY* digon = kernel_test::MakeBodyFromFaces({position(0, 0, 0), position(1, 0, 0), position(0, 1, 0)}, {{0, 1, 2}});
    ENTITY_LIST dv;
    api_get_vertices(digon, dv);
    // Bend the loop into two coedges on edges that both end at the first vertex.
    auto* f = static_cast<FACE*>(Faces(digon)[0]);
    COEDGE* c0 = f->loop()->start();
    COEDGE* c2 = c0->previous();
    c0->set_next(c2);
    c2->set_previous(c0);
    const std::string two = debug_dump(digon, true);
    AcisUtil_MovePlanarVertex(static_cast<VERTEX*>(dv[0]), position(0, 0, 1));
    EXPECT_EQ(debug_dump(digon, true), two);
}

TEST_F(GeometryServices, IsFartherFromLineRoot) {
    STRAIGHT line(position(0, 0, 0), unit_vector(1, 0, 0));
    EXPECT_TRUE(AcisUtil_IsFartherFromLineRoot(&line, position(1, 0, 0), position(2, 0, 0)));
    EXPECT_FALSE(AcisUtil_IsFartherFromLineRoot(&line, position(2, 0, 0), position(1, 0, 0)));
    EXPECT_FALSE(AcisUtil_IsFartherFromLineRoot(&line, position(0, 2, 0), position(2, 0, 0)));
}

TEST(WorkingData, ElementWiseOperations) {
    PositionArray p;
    p.Add(position(1, 2, 3), 0.5);
    p.Add(position(-1, 0, 4), 2.0);
    const PositionArray doubled = p * 2.0;
    EXPECT_EQ(doubled.Position(1), position(-2, 0, 8));
    EXPECT_EQ(doubled.Param(0), 1.0);
    EXPECT_EQ(doubled.Param(1), 1.0);

    VectorArray v;
    v.Add(vector(0, 0, 0));
    v.Add(VectorElement(vector(0, 5e-7, 0)));
    v.Add(vector(3, 4, 0));
    VectorArray n = v;
    n.Normalise();
    EXPECT_EQ(n.Vector(0), vector(0, 0, 0));
    EXPECT_EQ(n.Vector(1), vector(0, 5e-7, 0));
    EXPECT_NEAR(n.Vector(2).len(), 1, 1e-15);
    EXPECT_THROW(v.Add(PositionElement(position(), 1)), std::invalid_argument);

    p += v;  // the first two vectors
    EXPECT_EQ(p.Position(1), position(-1, 5e-7, 4));
    EXPECT_EQ(p.Param(0), 0.5);
    EXPECT_EQ(p.Param(1), 2.0);

    const ScalarArray lengths = Lengths(v);
    EXPECT_EQ(lengths.At(2), 5);
    EXPECT_EQ((lengths / 5).At(2), 1);
    EXPECT_EQ((v * lengths).Vector(2), vector(15, 20, 0));
    VectorArray diff = p - doubled;
    EXPECT_EQ(diff.Count(), 2);
    VectorArray back;
    back.AssignPositions(p);
    EXPECT_EQ(back.Vector(0), vector(1, 2, 3));
}

TEST(WorkingData, ShorterSecondOperandIsRefused) {
    PositionArray two, one;
    two.Add(position(), 1);
    two.Add(position(), 1);
    one.Add(position(), 1);
    VectorArray v1;
    v1.Add(vector(1, 0, 0));
    ScalarArray s0, s2;
    s2.Add(1);
    s2.Add(2);
    EXPECT_THROW(two - one, std::length_error);
    EXPECT_THROW(two + v1, std::length_error);
    EXPECT_THROW(two - v1, std::length_error);
    EXPECT_THROW(two += v1, std::length_error);
    EXPECT_THROW(v1 * s0, std::length_error);
    EXPECT_THROW(s2 + s0, std::length_error);
    VectorArray v2 = v1;
    v2.Add(vector(0, 1, 0));
    v2.Add(vector(0, 0, 1));
    EXPECT_THROW(v2 + two, std::length_error);
}

}  // namespace
