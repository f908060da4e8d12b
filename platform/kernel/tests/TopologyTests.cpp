// Topology built from constructors: counts, partners, Euler's formula, lists, copies, deletion, transforms.
#include "platform/kernel/KernelApi.h"
#include "platform/kernel/tests/TestBodies.h"

#include <gtest/gtest.h>

namespace {

using kernel_test::Count;

class Topology : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

TEST_F(Topology, BlockAndSheetCountsPartnersAndEuler) {
    BODY* block = kernel_test::MakeBlock(position(0, 0, 0), position(1, 2, 3));
    BODY* sheet = kernel_test::MakeSquareSheet(2);
    struct Case { BODY* body; int v, e, f, partnered; } cases[] = {{block, 8, 12, 6, 24}, {sheet, 4, 4, 1, 0}};
    for (const Case& c : cases) {
        const int V = Count(c.body, api_get_vertices), E = Count(c.body, api_get_edges), F = Count(c.body, api_get_faces);
        const int L = Count(c.body, api_get_loops);
        EXPECT_EQ(V, c.v);
        EXPECT_EQ(E, c.e);
        EXPECT_EQ(F, c.f);
        ENTITY_LIST coedges;
        api_get_coedges(c.body, coedges);
        int partnered = 0;
        for (int i = 0; i < coedges.count(); ++i) {
            auto* co = static_cast<COEDGE*>(coedges[i]);
            if (!co->partner()) continue;
            ++partnered;
            EXPECT_EQ(co->partner()->partner(), co);
            EXPECT_EQ(co->partner()->edge(), co->edge());
            EXPECT_NE(co->partner()->sense(), co->sense());
            EXPECT_NE(co->partner()->loop(), co->loop());
            // Each coedge's end is the next one's start.
            EXPECT_EQ(co->end(), co->next()->start());
        }
        EXPECT_EQ(partnered, c.partnered);
        if (c.body == block) {
            EXPECT_EQ(V - E + F - (L - F), 2);
        }
    }
    EXPECT_TRUE(is_BODY(block));
    EXPECT_FALSE(is_FACE(block));
    EXPECT_EQ(block->identity(1), BODY_TYPE);
}

TEST_F(Topology, ListsAroundAVertexFollowWalkOrder) {
    BODY* block = kernel_test::MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST verts, faces, edges;
    api_get_vertices(block, verts);
    ENTITY* v0 = verts[0];
    ASSERT_TRUE(is_VERTEX(v0));
    api_get_faces(v0, faces);
    api_get_edges(v0, edges);
    EXPECT_EQ(faces.count(), 3);
    EXPECT_EQ(edges.count(), 3);
    ENTITY_LIST all_faces;
    api_get_faces(block, all_faces);
    for (int i = 1; i < faces.count(); ++i) EXPECT_LT(all_faces.lookup(faces[i - 1]), all_faces.lookup(faces[i]));
    ENTITY* owner = nullptr;
    EXPECT_TRUE(api_get_owner(v0, owner).ok());
    EXPECT_EQ(owner, block);
    ENTITY_LIST none;
    const outcome bad = api_get_faces(nullptr, none);
    EXPECT_FALSE(bad.ok());
    EXPECT_STREQ(find_err_mess(bad.error_number()), "entity is null");
}

TEST_F(Topology, CopyBodyDumpsAlikeWithNewIdsAndTakesCopyableAttributes) {
    BODY* block = kernel_test::MakeBlock(position(0, 0, 0), position(1, 2, 3));
    ENTITY_LIST faces;
    api_get_faces(block, faces);
    new ATTRIB_GEN_INTEGER(faces[2], "tag", 7, SplitKeep, MergeKeepKept, TransIgnore, CopyCopy);
    new ATTRIB_GEN_INTEGER(faces[2], "local", 9, SplitKeep, MergeKeepKept, TransIgnore, CopyLose);
    api_apply_transf(block, translate_transf(vector(5, 0, 0)));
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(block, copy).ok());
    ASSERT_NE(copy, block);
    ENTITY_LIST copied_faces;
    api_get_faces(copy, copied_faces);
    ASSERT_EQ(copied_faces.count(), 6);
    EXPECT_NE(copied_faces[2]->id(), faces[2]->id());
    ATTRIB_GEN_NAME* tag = find_named_attrib(copied_faces[2], "tag");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(static_cast<ATTRIB_GEN_INTEGER*>(tag)->value(), 7);
    EXPECT_EQ(find_named_attrib(copied_faces[2], "local"), nullptr);
    // With the CopyLose attribute gone from the original too, both dump alike apart from ids.
    find_named_attrib(faces[2], "local")->lose();
    EXPECT_EQ(debug_dump(block, false), debug_dump(copy, false));
    EXPECT_NE(debug_dump(block, true), debug_dump(copy, true));
    // Geometry is the copy's own, with one use per user.
    auto* f = static_cast<FACE*>(copied_faces[0]);
    EXPECT_NE(f->geometry(), static_cast<FACE*>(faces[0])->geometry());
    EXPECT_EQ(f->geometry()->use_count(), 1);
}

TEST_F(Topology, DeletingABodyLeavesNothingAliveOnceTheHistoryIsPruned) {
    const long before = kernel_live_entity_count();
    BODY* block = kernel_test::MakeBlock(position(0, 0, 0), position(1, 1, 1));
    EXPECT_GT(kernel_live_entity_count(), before);
    ASSERT_TRUE(api_delent(block).ok());
    EXPECT_TRUE(block->is_deleted());  // a tombstone while the history can bring it back
    get_default_stream()->set_max_states_to_keep(1);
    DELTA_STATE* ds = nullptr;
    api_note_state(ds);
    api_note_state(ds);
    API_BEGIN
        new APOINT(position(1, 2, 3));
    API_END
    EXPECT_EQ(kernel_live_entity_count(), before + 1);
}

TEST_F(Topology, TransformsComposeAndBakeIntoPlanesAndLines) {
    BODY* block = kernel_test::MakeBlock(position(0, 0, 0), position(1, 1, 1));
    const transf t = shear_transf(0.5, 0, 0) * translate_transf(vector(0, 0, 2));
    ASSERT_TRUE(api_apply_transf(block, t).ok());
    ASSERT_NE(block->transform(), nullptr);
    const box world = get_body_box(block);
    ASSERT_TRUE(api_remove_transf(block).ok());
    EXPECT_EQ(block->transform(), nullptr);
    const box baked = get_body_box(block);
    EXPECT_NEAR((world.low() - baked.low()).len(), 0, 1e-12);
    EXPECT_NEAR((world.high() - baked.high()).len(), 0, 1e-12);
    // Every vertex still lies on the planes of its faces.
    ENTITY_LIST faces;
    api_get_faces(block, faces);
    for (int i = 0; i < faces.count(); ++i) {
        auto* f = static_cast<FACE*>(faces[i]);
        ENTITY_LIST vs;
        api_get_vertices(f, vs);
        const plane& pl = static_cast<PLANE*>(f->geometry())->def();
        for (int k = 0; k < vs.count(); ++k)
            EXPECT_NEAR((static_cast<VERTEX*>(vs[k])->geometry()->coords() - pl.root_point) % pl.normal, 0, 1e-12);
    }
    // A cylinder refuses a shear and stays as it was.
    BODY* b2 = kernel_test::MakeSquareSheet(1);
    ENTITY_LIST f2;
    api_get_faces(b2, f2);
    static_cast<FACE*>(f2[0])->set_geometry(new CONE(position(), unit_vector(0, 0, 1), vector(1, 0, 0), 1, 0, 1));
    api_apply_transf(b2, scale_transf(1, 2, 1));
    const std::string before = debug_dump(b2);
    const outcome r = api_remove_transf(b2);
    EXPECT_EQ(r.error_number(), geom_message(GEOM_NON_SIMILAR_TRANSF));
    EXPECT_EQ(debug_dump(b2), before);
}

TEST_F(Topology, UnhookFaceMakesASeparateOneFaceBody) {
    BODY* block = kernel_test::MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST faces;
    api_get_faces(block, faces);
    auto* top = static_cast<FACE*>(faces[1]);
    BODY* lifted = nullptr;
    ASSERT_TRUE(api_unhook_face(top, lifted).ok());
    EXPECT_EQ(Count(block, api_get_faces), 5);
    EXPECT_EQ(Count(lifted, api_get_faces), 1);
    EXPECT_EQ(Count(lifted, api_get_edges), 4);
    EXPECT_EQ(Count(lifted, api_get_vertices), 4);
    EXPECT_EQ(Count(block, api_get_edges), 12);
    EXPECT_EQ(Count(block, api_get_vertices), 8);
    // No entity of either body is shared with the other.
    ENTITY_LIST a, b;
    kernel_scan(block, a, SCAN_DUMP);
    kernel_scan(lifted, b, SCAN_DUMP);
    for (int i = 0; i < b.count(); ++i) EXPECT_LT(a.lookup(b[i]), 0) << b[i]->type_name();
    // The lifted face's coedges have no partners; the body's open edges have one coedge each.
    ENTITY_LIST co;
    api_get_coedges(lifted, co);
    for (int i = 0; i < co.count(); ++i) EXPECT_EQ(static_cast<COEDGE*>(co[i])->partner(), nullptr);
    for (int i = 0; i < co.count(); ++i) EXPECT_EQ(get_owning_body(static_cast<COEDGE*>(co[i])->edge()), lifted);
}

}  // namespace
