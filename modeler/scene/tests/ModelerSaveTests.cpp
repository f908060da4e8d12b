// The modeller's attributes in save files: the whole model with colour, lattice (with its nested undeformed
// body) and curve attributes round trips in text and binary; the lattice and curve records' own layouts.
#include "modeler/scene/AttribCurves.h"
#include "modeler/scene/AttribLattice.h"
#include "modeler/scene/AttribMaterial.h"
#include "platform/kernel/tests/SaveModels.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kernel_test;

namespace {

class ModelerSave : public ::testing::Test {
protected:
    void SetUp() override {
        api_start_modeller(0);
        api_save_version(6, 0);
        api_set_int_option("bin#ary_format", 0);
        init_warnings();
    }
    void TearDown() override {
        api_set_int_option("bin#ary_format", 0);
        api_stop_modeller();
    }
};

FFDLatticeDefinition* Lattice222() {
    auto* l = new FFDLatticeDefinition;
    l->set_count_x(2);
    l->set_count_y(2);
    l->set_count_z(2);
    l->set_corner_x(-1);
    l->set_corner_y(-2);
    l->set_corner_z(-3);
    l->set_size_x(2);
    l->set_size_y(4);
    l->set_size_z(6);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) l->append_point(position(-1 + 2 * i, -2 + 4 * j, -3 + 6 * k + 0.125));
    return l;
}

CurveProjectionData* Projection(bool rational, bool along) {
    auto* d = new CurveProjectionData;
    bs3_surface s = MakePatch(rational);
    d->set_surface(s);
    bs3_surface_delete(s);
    d->set_projection_mode(1);
    d->set_along_direction(along);
    if (along) d->set_direction(unit_vector(0, 0.6, 0.8));
    return d;
}

// The model of every kind, with the modeller's colour, a lattice holding its undeformed body, and both curve
// attributes on edges.
std::vector<BODY*> MakeModelerModel() {
    std::vector<BODY*> bodies = MakeEveryKindModel();
    auto* colour = new ATTRIB_MATERIAL(bodies[0]);
    ColorARGB c;
    c.Set(1.0f, 0.8f, 0.2f, 0.2f);
    colour->SetColor(c);
    auto* lattice = new ATTRIB_LATTICE_DATA(bodies[1]);
    lattice->set_lattice(Lattice222());
    lattice->set_undeformed_body(MakeSplineSheet());
    EDGE* edge = bodies[1]->lump()->shell()->face()->loop()->start()->edge();
    auto* proj = new ATTRIB_CURVE_ON_SURFACE(edge);
    proj->set_data(Projection(true, true));
    auto* nurbs = new ATTRIB_NURBS_CURVE(edge);
    auto* info = new NurbsCurveInfo;
    info->set_form(3);
    info->set_on_surface(TRUE);
    info->set_knot_parameterisation(7);
    nurbs->set_info(info);
    return bodies;
}

TEST_F(ModelerSave, WholeModelRoundTripsInTextAndBothByteOrders) {
    const ENTITY_LIST model = ListOf(MakeModelerModel());
    std::string want = DumpAll(model);
    // The nurbs record's knot parameterisation is not saved: it reads back as -1.
    const size_t kp = want.find("knot_param=7");
    ASSERT_NE(kp, std::string::npos);
    want.replace(kp, std::strlen("knot_param=7"), "knot_param=-1");
    struct Case {
        const char* name;
        bool text;
        int order;
    } cases[] = {{"sat", true, 0}, {"sab big-endian", false, 1}, {"sab little-endian", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        api_set_int_option("bin#ary_format", c.order);
        const std::string first = SaveToString(model, c.text);
        ASSERT_FALSE(first.empty());
        ENTITY_LIST back;
        ASSERT_TRUE(RestoreFromString(first, c.text, back).ok()) << last_file_error_detail();
        ASSERT_EQ(back.count(), model.count());
        EXPECT_EQ(DumpAll(back), want);
        EXPECT_EQ(SaveToString(back, c.text), first);
        auto* lat = static_cast<ATTRIB_LATTICE_DATA*>(find_attrib(back[1], ATTRIB_OV_TYPE, ATTRIB_LATTICE_DATA_TYPE));
        ASSERT_NE(lat, nullptr);
        ASSERT_NE(lat->undeformed_body(), nullptr);
        EXPECT_NE(lat->undeformed_body(), back[1]);
        int* none = nullptr;
        EXPECT_EQ(get_warnings(none), 0);
    }
}

// A 2 x 2 x 2 lattice saves version 0, the three counts, corner before size, the count 8 and eight positions,
// then its body as a nested list with its own header.
TEST_F(ModelerSave, LatticeRecordLayout) {
    BODY* b = MakeSquareSheet(1);
    auto* lattice = new ATTRIB_LATTICE_DATA(b);
    lattice->set_lattice(Lattice222());
    lattice->set_undeformed_body(MakeSquareSheet(1));
    ENTITY_LIST one;
    one.add(b);
    const std::string sat = SaveToString(one, true);
    const size_t at = sat.find("latticedata-ov-attrib ");
    ASSERT_NE(at, std::string::npos);
    const size_t data = sat.find(" T 0 2 2 2 -1 -2 -3 2 4 6 \n8 -1 -2 -2.875 \n-1 -2 3.125 \n", at);
    EXPECT_NE(data, std::string::npos) << sat.substr(at, 200);
    // The nested list follows the last point: its own header (one top-level body) and records.
    EXPECT_NE(sat.find("\n1 2 3.125 \n600 ", at), std::string::npos);

    ENTITY_LIST back;
    ASSERT_TRUE(RestoreFromString(sat, true, back).ok()) << last_file_error_detail();
    auto* got = static_cast<ATTRIB_LATTICE_DATA*>(find_attrib(back[0], ATTRIB_OV_TYPE, ATTRIB_LATTICE_DATA_TYPE));
    ASSERT_NE(got, nullptr);
    ASSERT_NE(got->lattice(), nullptr);
    EXPECT_EQ(got->lattice()->point_count(), 8);
    EXPECT_EQ(got->lattice()->size_z(), 6);
    EXPECT_EQ(debug_dump(got->undeformed_body(), false), debug_dump(lattice->undeformed_body(), false));

    struct Case {
        const char* name;
        const char* from;
        const char* to;
    } refused[] = {
        {"format version 1", " T 0 2 2 2 ", " T 1 2 2 2 "},
        {"point count apart from the counts", "\n8 -1 -2 -2.875", "\n7 -1 -2 -2.875"},
        {"counts apart from the point count", " T 0 2 2 2 ", " T 0 2 2 3 "},
    };
    const long live = kernel_live_entity_count();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        std::string bad = sat;
        bad.replace(bad.find(c.from), std::strlen(c.from), c.to);
        ENTITY_LIST none;
        EXPECT_EQ(RestoreFromString(bad, true, none).error_number(), -1);
        EXPECT_EQ(none.count(), 0);
        EXPECT_EQ(kernel_live_entity_count(), live);
    }

    // Without a lattice only the false logical is written, even while a body is held.
    BODY* b2 = MakeSquareSheet(1);
    auto* empty = new ATTRIB_LATTICE_DATA(b2);
    empty->set_undeformed_body(MakeSquareSheet(2));
    ENTITY_LIST two;
    two.add(b2);
    const std::string sat2 = SaveToString(two, true);
    const size_t at2 = sat2.find("latticedata-ov-attrib ");
    ASSERT_NE(at2, std::string::npos);
    EXPECT_EQ(sat2.substr(sat2.find(" F ", at2), 5), " F #\n");
}

TEST_F(ModelerSave, MovingABodyMovesLatticePointsAndUndeformedBodyButNotTheCorner) {
    BODY* b = MakeSquareSheet(1);
    auto* lattice = new ATTRIB_LATTICE_DATA(b);
    lattice->set_lattice(Lattice222());
    lattice->set_undeformed_body(MakeSquareSheet(1));
    ASSERT_TRUE(api_apply_transf(b, translate_transf(vector(10, 0, 0))).ok());
    EXPECT_EQ(lattice->lattice()->point(0), position(9, -2, -2.875));
    EXPECT_EQ(lattice->lattice()->corner_x(), -1);
    ASSERT_NE(lattice->undeformed_body()->transform(), nullptr);
    EXPECT_EQ(lattice->undeformed_body()->transform()->transform().translation().x(), 10);
}

// Curve records: along-direction 0 writes no direction; a weight follows each control point only when the
// surface is rational; the nurbs record reads back with knot parameterisation and reserved word -1.
TEST_F(ModelerSave, CurveRecords) {
    for (bool rational : {false, true}) {
        for (bool along : {false, true}) {
            SCOPED_TRACE(std::string(rational ? "rational" : "polynomial") + (along ? " along" : " closest"));
            BODY* b = MakeWireBody();
            EDGE* e = b->wire()->coedge()->edge();
            auto* proj = new ATTRIB_CURVE_ON_SURFACE(e);
            proj->set_data(Projection(rational, along));
            ENTITY_LIST one;
            one.add(b);
            const std::string sat = SaveToString(one, true);
            const size_t at = sat.find("attnurbscurveonsurface-ov-attrib ");
            ASSERT_NE(at, std::string::npos);
            // Thirteen ints: dimension 3, rational u and v, forms, poles, 4 x 4 points of degree 3, 8 + 8 knots.
            const std::string head = std::string(" T 3 ") + (rational ? "1 1" : "0 0") + " 0 0 0 0 4 4 3 3 8 8 \n";
            const size_t h = sat.find(head, at);
            ASSERT_NE(h, std::string::npos) << sat.substr(at, 120);
            const size_t end = sat.find('#', h);
            std::istringstream rest(sat.substr(h + head.size(), end - h - head.size()));
            std::vector<std::string> values;
            for (std::string v; rest >> v;) values.push_back(v);
            const size_t per_point = rational ? 4 : 3;
            ASSERT_EQ(values.size(), 16 * per_point + 16 + 2 + (along ? 3 : 0));
            EXPECT_EQ(values[16 * per_point + 16], "1");  // projection mode
            EXPECT_EQ(values[16 * per_point + 17], along ? "1" : "0");
            ENTITY_LIST back;
            ASSERT_TRUE(RestoreFromString(sat, true, back).ok()) << last_file_error_detail();
            EDGE* be = static_cast<BODY*>(back[0])->wire()->coedge()->edge();
            auto* got = static_cast<ATTRIB_CURVE_ON_SURFACE*>(find_attrib(be, ATTRIB_OV_TYPE, ATTRIB_CURVE_ON_SURFACE_TYPE));
            ASSERT_NE(got, nullptr);
            ASSERT_NE(got->data(), nullptr);
            EXPECT_EQ(got->data()->along_direction(), along ? TRUE : FALSE);
            EXPECT_EQ(bs3_surface_rational_u(got->data()->surface()), rational ? TRUE : FALSE);
            if (along) EXPECT_EQ(got->data()->direction().y(), 0.6);
        }
    }

    BODY* b = MakeWireBody();
    EDGE* e = b->wire()->coedge()->edge();
    auto* nurbs = new ATTRIB_NURBS_CURVE(e);
    auto* info = new NurbsCurveInfo;
    info->set_form(0);
    info->set_knot_parameterisation(2);
    info->set_reserved(9);
    nurbs->set_info(info);
    ENTITY_LIST one;
    one.add(b);
    const std::string sat = SaveToString(one, true);
    EXPECT_NE(sat.find(" T 0 F #", sat.find("attnurbs-ov-attrib ")), std::string::npos);
    ENTITY_LIST back;
    ASSERT_TRUE(RestoreFromString(sat, true, back).ok());
    auto* got = static_cast<ATTRIB_NURBS_CURVE*>(
        find_attrib(static_cast<BODY*>(back[0])->wire()->coedge()->edge(), ATTRIB_OV_TYPE, ATTRIB_NURBS_CURVE_TYPE));
    ASSERT_NE(got, nullptr);
    ASSERT_NE(got->info(), nullptr);
    EXPECT_EQ(got->info()->form(), 0);
    EXPECT_EQ(got->info()->knot_parameterisation(), -1);
    EXPECT_EQ(got->info()->reserved(), -1);
}

TEST_F(ModelerSave, CurveAttributesKeepTheirDataOnTransformAndDropItOnSplit) {
    BODY* b = MakeWireBody();
    EDGE* e = b->wire()->coedge()->edge();
    auto* proj = new ATTRIB_CURVE_ON_SURFACE(e);
    proj->set_data(Projection(false, true));
    auto* nurbs = new ATTRIB_NURBS_CURVE(e);
    nurbs->set_info(new NurbsCurveInfo);
    const std::string before = debug_dump(proj, false);
    trans_attrib(e, translate_transf(vector(1, 2, 3)));
    EXPECT_EQ(debug_dump(proj, false), before);
    EDGE* piece = b->wire()->coedge()->next()->edge();
    split_attrib(e, piece);
    EXPECT_EQ(proj->data(), nullptr);
    EXPECT_EQ(nurbs->info(), nullptr);
    EXPECT_EQ(find_attrib(piece, ATTRIB_OV_TYPE, ATTRIB_CURVE_ON_SURFACE_TYPE), nullptr);
    EXPECT_EQ(proj->entity(), e);
}

}  // namespace
