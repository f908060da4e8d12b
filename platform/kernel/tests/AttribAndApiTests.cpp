// Generic named attributes and their actions, attribute lookups, start-up calls, options and error texts.
#include "platform/kernel/KernelApi.h"
#include "platform/kernel/tests/TestBodies.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class AttribAndApi : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

TEST_F(AttribAndApi, GenericAttributesFollowTheirActions) {
    struct Case {
        split_action split;
        merge_action merge;
        trans_action trans;
        copy_action copy;
        bool on_piece, kept_after_merge, moved_to_survivor, kept_after_transform, on_copy;
    } cases[] = {
        {SplitLose, MergeLose, TransLose, CopyLose, false, false, false, false, false},
        {SplitKeep, MergeKeepKept, TransIgnore, CopyKeep, false, true, false, true, false},
        {SplitCopy, MergeKeepAll, TransApply, CopyCopy, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        BODY* block = kernel_test::MakeBlock(position(0, 0, 0), position(1, 1, 1));
        ENTITY_LIST faces;
        api_get_faces(block, faces);
        new ATTRIB_GEN_INTEGER(faces[0], "a", 1, c.split, c.merge, c.trans, c.copy);
        new ATTRIB_GEN_INTEGER(faces[2], "a", 2, c.split, c.merge, c.trans, c.copy);
        new ATTRIB_GEN_INTEGER(faces[4], "a", 3, c.split, c.merge, c.trans, c.copy);

        BODY* copy = nullptr;
        api_copy_body(block, copy);
        ENTITY_LIST copied;
        api_get_faces(copy, copied);
        EXPECT_EQ(find_named_attrib(copied[0], "a") != nullptr, c.on_copy) << c.copy;

        split_attrib(faces[0], faces[1]);
        ATTRIB_GEN_NAME* piece = find_named_attrib(faces[1], "a");
        EXPECT_EQ(piece != nullptr, c.on_piece) << c.split;
        if (piece) {
            EXPECT_EQ(static_cast<ATTRIB_GEN_INTEGER*>(piece)->value(), 1);
        }
        EXPECT_EQ(find_named_attrib(faces[0], "a") != nullptr, c.split != SplitLose);

        merge_attrib(faces[2], faces[3]);  // faces[3] has none
        EXPECT_EQ(find_named_attrib(faces[2], "a") != nullptr, c.kept_after_merge) << c.merge;
        merge_attrib(faces[5], faces[4]);  // faces[4]'s attribute is on the entity merged away
        EXPECT_EQ(find_named_attrib(faces[5], "a") != nullptr, c.moved_to_survivor) << c.merge;

        api_apply_transf(block, translate_transf(vector(1, 0, 0)));
        EXPECT_EQ(find_named_attrib(faces[0], "a") != nullptr, c.kept_after_transform && c.split != SplitLose) << c.trans;
    }
}

TEST_F(AttribAndApi, NamedAttributesAreFoundInChainOrder) {
    APOINT* p = new APOINT(position());
    auto* a = new ATTRIB_GEN_INTEGER(p, "identification attrib", 0);
    new ATTRIB_GEN_STRING(p, "EntityName", "left");
    auto* b = new ATTRIB_GEN_INTEGER(p, "identification attrib", 1);
    EXPECT_EQ(find_named_attrib(p, "identification attrib"), a);
    EXPECT_EQ(find_next_named_attrib(a), b);
    EXPECT_EQ(find_next_named_attrib(b), nullptr);
    EXPECT_STREQ(static_cast<ATTRIB_GEN_STRING*>(find_named_attrib(p, "EntityName"))->value(), "left");
    EXPECT_EQ(find_attrib(p, ATTRIB_GEN_NAME_TYPE, ATTRIB_GEN_STRING_TYPE), find_named_attrib(p, "EntityName"));
    EXPECT_EQ(find_attrib(p, ATTRIB_GEN_NAME_TYPE, ATTRIB_GEN_REAL_TYPE), nullptr);
    a->unhook();
    EXPECT_EQ(a->entity(), nullptr);
    EXPECT_EQ(find_named_attrib(p, "identification attrib"), b);
    a->lose();
}

TEST_F(AttribAndApi, StartUpCallsAreRecordedInOrderAndUnknownOptionsFail) {
    api_initialize_booleans();
    api_initialize_kernel();
    EXPECT_TRUE(api_set_int_option("d3_checks", 0).ok());
    EXPECT_TRUE(api_set_str_option("iges_dbt_file", "/tmp/iges.dbt").ok());
    const outcome bad = api_set_int_option("no_such_option", 1);
    EXPECT_EQ(bad.error_number(), kernel_message(KERNEL_UNKNOWN_OPTION));
    EXPECT_STREQ(find_err_mess(bad.error_number()), "unknown option");
    api_terminate_booleans();
    const std::vector<std::string> want = {"api_start_modeller", "api_initialize_booleans", "api_initialize_kernel",
                                           "option d3_checks=0", "option iges_dbt_file=/tmp/iges.dbt",
                                           "api_terminate_booleans"};
    EXPECT_EQ(kernel_call_log(), want);
    EXPECT_EQ(kernel_int_option("d3_checks"), 0);
    get_default_stream()->set_max_states_to_keep(20);
    EXPECT_EQ(get_default_stream()->max_states_to_keep(), 20);
}

TEST_F(AttribAndApi, ErrorNumbersHaveTheirTexts) {
    struct Case { err_mess_type number; const char* text; } cases[] = {
        {kernel_fileio_errmod.message_code(0), "text too long for its buffer"},
        {kernel_fileio_errmod.message_code(3), "logical value not found where expected"},
        {kernel_fileio_errmod.message_code(4), "integer, text or pointer not found where expected"},
        {kernel_fileio_errmod.message_code(5), "real, position or vector not found where expected"},
        {kernel_fileio_errmod.message_code(9), "enumeration value not found where expected"},
        {kernel_heap_errmod.message_code(7), "out of memory"},
        {BLEND_EDGES_INCOMPLETE, "blend edge sequence is incomplete"},
        {SURFACE_TWISTED, "surface is twisted"},
        {1, ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(find_err_mess(c.number), c.text) << c.number;
    // A kernel error inside a frame becomes the frame's outcome; bad_alloc becomes the heap message.
    API_BEGIN
        throw std::bad_alloc();
    API_END
    EXPECT_EQ(result.error_number(), kernel_heap_errmod.message_code(7));
}

TEST_F(AttribAndApi, WorkingCoordinateSystems) {
    WCS* wcs = nullptr;
    ASSERT_TRUE(api_wcs_create(position(1, 0, 0), position(1, 1, 0), position(0, 0, 0), wcs).ok());
    EXPECT_EQ(wcs_get_active(), nullptr);
    api_wcs_set_active(wcs);
    EXPECT_EQ(wcs_get_active(), wcs);
    const position p = position(1, 0, 0) * wcs->to_model();
    EXPECT_NEAR((p - position(1, 1, 0)).len(), 0, 1e-15);
    EXPECT_NEAR(wcs->z_axis().z(), 1, 1e-15);
    WCS* none = nullptr;
    EXPECT_FALSE(api_wcs_create(position(), position(), position(0, 1, 0), none).ok());
    EXPECT_EQ(none, nullptr);
}

}  // namespace

namespace {

TEST(EntityList, AddsOnceWalksWhileGrowingAndRemoves) {
    api_start_modeller(0);
    APOINT* a = new APOINT(position(0, 0, 0));
    APOINT* b = new APOINT(position(1, 0, 0));
    APOINT* c = new APOINT(position(2, 0, 0));
    ENTITY_LIST l;
    EXPECT_EQ(l.add(a), 0);
    EXPECT_EQ(l.add(b), 1);
    EXPECT_EQ(l.add(a), 0);
    EXPECT_EQ(l.count(), 2);
    l.init();
    std::vector<ENTITY*> seen;
    for (ENTITY* e = l.next(); e; e = l.next()) {
        seen.push_back(e);
        if (e == a) l.add(c);  // reached later in the same walk
    }
    EXPECT_EQ(seen, (std::vector<ENTITY*>{a, b, c}));
    l.remove(b);
    EXPECT_EQ(l.count(), 2);
    EXPECT_EQ(l[1], c);
    EXPECT_EQ(l[2], nullptr);
    EXPECT_EQ(l[-1], nullptr);
    EXPECT_EQ(l.lookup(b), -1);
    l.clear();
    EXPECT_EQ(l.count(), 0);
    api_stop_modeller();
}

TEST(Equations, AnalyticKindsEvaluateInClosedForm) {
    const sphere s(position(1, 2, 3), 2);
    const torus t(position(0, 0, 0), unit_vector(0, 0, 1), 3, 1);
    const cone cyl(ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1), 0, 1);
    const ellipse el(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5);
    for (double u = -1.2; u < 1.3; u += 0.4)
        for (double v = -3; v < 3; v += 0.7) {
            EXPECT_NEAR((s.eval_position(par_pos(u, v)) - s.centre).len(), 2, 1e-14);
            const position pt = t.eval_position(par_pos(u, v));
            EXPECT_NEAR(std::hypot(std::hypot(pt.x(), pt.y()) - 3, pt.z()), 1, 1e-14);
            const position pc = cyl.eval_position(par_pos(u, v));
            EXPECT_NEAR(std::hypot(pc.x(), pc.y()), 2, 1e-14);
            EXPECT_NEAR(pc.z(), 2 * u, 1e-14);
            EXPECT_NEAR(std::fabs(s.eval_normal(par_pos(u, v)) % (s.eval_position(par_pos(u, v)) - s.centre)), 2, 1e-14);
        }
    for (double a = -3; a < 3; a += 0.5) {
        const position p = el.eval_position(a);
        EXPECT_NEAR(p.x() * p.x() / 4 + p.y() * p.y(), 1, 1e-14);
        EXPECT_NEAR(el.param(p), a, 1e-14);
    }
    position foot;
    unit_vector n;
    par_pos uv;
    s.point_perp(position(1, 2, 10), foot, n, uv);
    EXPECT_NEAR((foot - position(1, 2, 5)).len(), 0, 1e-14);
    const plane pl(position(0, 0, 1), unit_vector(0, 0, 1));
    pl.point_perp(position(3, 4, 7), foot, n, uv);
    EXPECT_EQ(foot, position(3, 4, 1));
    EXPECT_NEAR((pl.eval_position(uv) - foot).len(), 0, 1e-14);
    // A parameter-plane curve evaluates like the space curve of the same poles with z = 0.
    const par_pos pp[3] = {par_pos(0, 0), par_pos(1, 2), par_pos(3, 1)};
    const position sp[3] = {position(0, 0, 0), position(1, 2, 0), position(3, 1, 0)};
    const double w[3] = {1, 2, 1}, k[6] = {0, 0, 0, 1, 1, 1};
    bs2_curve c2 = bs2_curve_from_ctrlpts(2, TRUE, FALSE, FALSE, 3, pp, w, resabs, 6, k, resnor);
    bs3_curve c3 = bs3_curve_from_ctrlpts(2, TRUE, FALSE, FALSE, 3, sp, w, resabs, 6, k, resnor);
    for (double t = 0; t <= 1; t += 0.125) {
        EXPECT_NEAR(bs2_curve_position(t, c2).u, bs3_curve_position(t, c3).x(), 1e-15);
        EXPECT_NEAR(bs2_curve_deriv(t, c2).dv, bs3_curve_deriv(t, c3).y(), 1e-14);
    }
    bs2_curve_delete(c2);
    bs3_curve_delete(c3);
}

}  // namespace
