// The change journal: failed frames roll back in place, delta states roll back and forward byte for byte,
// the history keeps its newest states, and records owned by attributes outlive every image that uses them.
#include "platform/kernel/KernelApi.h"
#include "platform/kernel/tests/TestBodies.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A record an attribute owns; counts the live ones so leaks and double frees show.
struct TestRecord : kernel_record {
    explicit TestRecord(int v) : value(v) { ++live; }
    ~TestRecord() override { --live; }
    int value;
    static int live;
};
int TestRecord::live = 0;

// An attribute owning a counted record, which it gives up on lose, split and merge as the modeller's
// lattice, curve and cage attributes do.
class RecordAttrib : public ATTRIB {
    KERNEL_ENTITY_DECL(RecordAttrib, ATTRIB)
public:
    RecordAttrib() = default;
    RecordAttrib(ENTITY* owner, int v) : ATTRIB(owner), record_(new TestRecord(v)) {}
    KERNEL_ENTITY_COPY_DATA(RecordAttrib)
    TestRecord* record() const { return record_.get(); }
    void set_record(int v) {
        backup();
        record_ = record_ref<TestRecord>(new TestRecord(v));
    }
    void lose() override {
        if (!entity()) return;
        backup();
        record_.reset();
        ATTRIB::lose();
    }
    void split_owner(ENTITY*) override { drop(); }
    void merge_owner(ENTITY*, logical) override { drop(); }
    void dump_data(entity_dump& d) const override {
        ATTRIB::dump_data(d);
        d.integer("record", record_ ? record_->value : -1);
    }

private:
    void drop() {
        backup();
        record_.reset();
    }
    record_ref<TestRecord> record_;
};
KERNEL_ENTITY_DEF(RecordAttrib, ATTRIB, "test_record")

class Journal : public ::testing::Test {
protected:
    void SetUp() override {
        api_start_modeller(0);
        get_default_stream()->set_max_states_to_keep(20);
    }
    void TearDown() override {
        api_stop_modeller();
        EXPECT_EQ(TestRecord::live, 0);
    }
    // The model as the tests see it: each tracked body's dump, or its deletion.
    std::string Scene(const std::vector<BODY*>& bodies) {
        std::string s;
        for (BODY* b : bodies) s += b->is_deleted() ? std::string("deleted\n") : debug_dump(b, true);
        return s;
    }
};

TEST_F(Journal, FailedFrameLeavesTheDumpAndObjectsAsTheyWere) {
    BODY* block = kernel_test::MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST faces, verts;
    api_get_faces(block, faces);
    api_get_vertices(block, verts);
    new RecordAttrib(faces[0], 1);
    auto* v = static_cast<VERTEX*>(verts[0]);
    APOINT* point = v->geometry();
    const std::string before = debug_dump(block, true);
    const long live = kernel_live_entity_count();

    API_BEGIN
        // The moves of a planar vertex move: a new point, new lines on its edges, new planes on its faces.
        v->set_geometry(new APOINT(position(-1, -1, -1)));
        ENTITY_LIST edges;
        api_get_edges(v, edges);
        for (int i = 0; i < edges.count(); ++i)
            static_cast<EDGE*>(edges[i])->set_geometry(new STRAIGHT(position(-1, -1, -1), unit_vector(1, 1, 1)));
        static_cast<FACE*>(faces[0])->set_geometry(new PLANE(position(-1, -1, -1), unit_vector(0, 0, 1)));
        static_cast<RecordAttrib*>(faces[0]->attrib())->set_record(2);
        split_attrib(faces[0], faces[1]);
        find_attrib(faces[0])->lose();
        api_delent(faces[3]);
        new RecordAttrib(faces[2], 3);
        sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
    API_END
    EXPECT_EQ(result.error_number(), kernel_message(KERNEL_BAD_ARGUMENT));
    EXPECT_EQ(debug_dump(block, true), before);
    EXPECT_EQ(v->geometry(), point);
    EXPECT_FALSE(point->is_deleted());
    EXPECT_EQ(static_cast<RecordAttrib*>(faces[0]->attrib())->record()->value, 1);
    EXPECT_EQ(kernel_live_entity_count(), live);
}

TEST_F(Journal, ForeignExceptionRollsBackAndPassesThrough) {
    BODY* block = kernel_test::MakeBlock(position(0, 0, 0), position(1, 1, 1));
    const std::string before = debug_dump(block, true);
    EXPECT_THROW(
        {
            API_BEGIN
                api_apply_transf(block, translate_transf(vector(1, 0, 0)));
                throw std::runtime_error("program error");
            API_END
        },
        std::runtime_error);
    EXPECT_EQ(debug_dump(block, true), before);
}

TEST_F(Journal, NestedFrameFailureTakesBackOnlyItsOwnChanges) {
    APOINT* p = new APOINT(position(0, 0, 0));
    API_BEGIN
        p->set_coords(position(1, 0, 0));
        {
            API_BEGIN
                p->set_coords(position(2, 0, 0));
                sys_error(kernel_message(KERNEL_BAD_ARGUMENT));
            API_END
            EXPECT_FALSE(result.ok());
        }
    API_END
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(p->coords(), position(1, 0, 0));
}

TEST_F(Journal, ChangeStateRollsBackAndForwardByteForByte) {
    BODY* block = kernel_test::MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST faces, verts;
    api_get_faces(block, faces);
    api_get_vertices(block, verts);
    new RecordAttrib(faces[0], 10);
    new RecordAttrib(faces[1], 11);
    std::vector<BODY*> bodies = {block};
    DELTA_STATE* start = nullptr;
    ASSERT_TRUE(api_note_state(start).ok());
    const std::string before = Scene(bodies);

    BODY* extra = nullptr;
    {
        API_BEGIN  // creation
            extra = kernel_test::MakeBlock(position(2, 0, 0), position(3, 1, 1));
            new RecordAttrib(extra, 20);
        API_END
        ASSERT_TRUE(result.ok());
    }
    bodies.push_back(extra);
    outcome r = api_delent(faces[5]);  // deletion
    ASSERT_TRUE(r.ok());
    {
        API_BEGIN  // changes, notifications and loss of attributes owning records
            static_cast<VERTEX*>(verts[0])->geometry()->set_coords(position(-0.5, 0, 0));
            static_cast<RecordAttrib*>(faces[0]->attrib())->set_record(12);
            split_attrib(faces[1], faces[2]);
            find_attrib(faces[0])->lose();
        API_END
        ASSERT_TRUE(result.ok());
    }
    r = api_apply_transf(extra, rotate_transf(1.0, vector(0, 0, 1)));
    ASSERT_TRUE(r.ok());
    DELTA_STATE* end = nullptr;
    ASSERT_TRUE(api_note_state(end).ok());
    const std::string after = Scene(bodies);
    ASSERT_NE(before, after);

    ASSERT_TRUE(api_change_state(start).ok());
    EXPECT_TRUE(extra->is_deleted());
    EXPECT_EQ(Scene(bodies), before + "deleted\n");  // the new body is a tombstone again
    EXPECT_EQ(static_cast<RecordAttrib*>(faces[0]->attrib())->record()->value, 10);
    ASSERT_TRUE(api_change_state(end).ok());
    EXPECT_EQ(Scene(bodies), after);
    ASSERT_TRUE(api_change_state(start).ok());
    EXPECT_EQ(Scene(bodies), before + "deleted\n");  // the new body is a tombstone again

    // An edit made after rolling back discards the states ahead.
    static_cast<VERTEX*>(verts[1])->geometry()->set_coords(position(1, 0, -1));
    EXPECT_EQ(api_change_state(end).error_number(), kernel_message(KERNEL_NO_STATE));
}

TEST_F(Journal, TwentyOneFramesKeepTwentyStates) {
    APOINT* p = new APOINT(position(0, 0, 0));
    DELTA_STATE* first = nullptr;
    api_note_state(first);
    for (int i = 1; i <= 21; ++i) {
        API_BEGIN
            p->set_coords(position(i, 0, 0));
        API_END
        ASSERT_TRUE(result.ok());
    }
    EXPECT_EQ(get_default_stream()->state_count(), 20);
    EXPECT_EQ(api_change_state(first).error_number(), kernel_message(KERNEL_NO_STATE));
    // A frame that changes nothing ends no state.
    {
        API_BEGIN
        API_END
    }
    EXPECT_EQ(get_default_stream()->state_count(), 20);
}

TEST_F(Journal, DeleteStateDropsForwardStatesOrPrunesOlderOnes) {
    APOINT* p = new APOINT(position(0, 0, 0));
    std::vector<DELTA_STATE*> ds(4);
    for (int i = 0; i < 4; ++i) {
        p->set_coords(position(i, 0, 0));
        api_note_state(ds[i]);
    }
    ASSERT_TRUE(api_change_state(ds[1]).ok());
    EXPECT_EQ(p->coords(), position(1, 0, 0));
    ASSERT_TRUE(api_delete_ds(ds[2]).ok());  // ahead: 2 and 3 go
    EXPECT_EQ(get_default_stream()->state_count(), 2);
    ASSERT_TRUE(api_delete_ds(ds[0]).ok());  // applied: pruned, the model stays
    EXPECT_EQ(get_default_stream()->state_count(), 1);
    EXPECT_EQ(p->coords(), position(1, 0, 0));
    EXPECT_FALSE(api_delete_ds(ds[0]).ok());
}

}  // namespace
