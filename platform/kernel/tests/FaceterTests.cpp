// The faceter through a recording mesh manager and the STL writer: polygons and triangles by mode, body-wide
// node numbering, outward winding, faceted volumes against exact ones (read back by an outside STL reader),
// refinements on entities and curve faceting.
#include "platform/kernel/Booleans.h"
#include "platform/kernel/Faceter.h"
#include "platform/kernel/tests/KernelTestSupport.h"
#include "platform/kernel/tests/TestBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

using namespace kernel_test;

namespace {

class Faceter : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override {
        api_set_mesh_manager(nullptr);
        api_stop_modeller();
    }
};

// Records what the faceter announces.
class Recorder : public MESH_MANAGER {
public:
    struct node {
        int index;
        position p;
        unit_vector n;
        par_pos uv;
    };
    std::vector<ENTITY*> faces;
    std::vector<node*> nodes;
    std::vector<std::vector<node*>> polygons;
    std::vector<int> declared;
    std::vector<int> node_indices, poly_indices;
    ~Recorder() override {
        for (node* n : nodes) delete n;
    }
    logical need_indexed_polygons() override { return TRUE; }
    void begin_mesh_output(ENTITY* f, ENTITY*, ENTITY*) override { faces.push_back(f); }
    void* announce_indexed_node(int index, const par_pos& uv, const position& p, const unit_vector& n) override {
        node_indices.push_back(index);
        nodes.push_back(new node{index, p, n, uv});
        return nodes.back();
    }
    void start_indexed_polygon(int ipoly, int npolynode, int) override {
        poly_indices.push_back(ipoly);
        declared.push_back(npolynode);
        polygons.emplace_back();
    }
    void announce_indexed_polynode(int, int corner, void* n) override {
        EXPECT_EQ(corner, static_cast<int>(polygons.back().size()));
        polygons.back().push_back(static_cast<node*>(n));
    }
};

std::string StlVolume(const std::filesystem::path& stl) {
    const char* src = std::getenv("SUITE_SOURCE_DIR");
    const std::string script = std::string(src ? src : ".") + "/platform/kernel/tests/stl_volume.py";
    // The system's interpreter, where numpy comes from the distribution's packages.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string cmd = python + " '" + script + "' '" + stl.string() + "'";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

}  // namespace

TEST_F(Faceter, BlockGivesQuadsOrTrianglesWoundOutwardWithBodyWideNodes) {
    for (AF_TRIANG_MODE mode : {AF_TRIANG_NONE, AF_TRIANG_ALL}) {
        SCOPED_TRACE(mode);
        BODY* block = MakeBlock(position(0, 0, 0), position(1, 2, 3));
        REFINEMENT* ref = nullptr;
        ASSERT_TRUE(api_create_refinement(ref).ok());
        ref->set_triang_mode(mode);
        ASSERT_TRUE(api_set_entity_refinement(block, ref, TRUE).ok());
        Recorder rec;
        ASSERT_TRUE(api_set_mesh_manager(&rec).ok());
        ASSERT_TRUE(api_facet_entity(block).ok());

        ENTITY_LIST faces;
        api_get_faces(block, faces);
        ASSERT_EQ(rec.faces.size(), 6u);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(rec.faces[i], faces[i]);  // graph order
        const size_t want_polys = mode == AF_TRIANG_ALL ? 12 : 6, want_corners = mode == AF_TRIANG_ALL ? 3 : 4;
        ASSERT_EQ(rec.polygons.size(), want_polys);
        for (size_t i = 0; i < rec.node_indices.size(); ++i) EXPECT_EQ(rec.node_indices[i], static_cast<int>(i));
        for (size_t i = 0; i < rec.poly_indices.size(); ++i) EXPECT_EQ(rec.poly_indices[i], static_cast<int>(i));
        double area = 0;
        for (size_t k = 0; k < rec.polygons.size(); ++k) {
            const auto& poly = rec.polygons[k];
            ASSERT_EQ(poly.size(), want_corners);
            EXPECT_EQ(rec.declared[k], static_cast<int>(want_corners));
            // Counter-clockwise round the outward normal, which points away from the block's centre.
            vector twice_area;
            for (size_t c = 1; c + 1 < poly.size(); ++c) twice_area += (poly[c]->p - poly[0]->p) * (poly[c + 1]->p - poly[0]->p);
            EXPECT_GT(twice_area % poly[0]->n, 0);
            EXPECT_GT((poly[0]->p - position(0.5, 1, 1.5)) % poly[0]->n, 0);
            area += twice_area.len() / 2;
        }
        EXPECT_NEAR(area, 2 * (2 + 3 + 6), 1e-12);
        api_set_mesh_manager(nullptr);
    }
}

TEST_F(Faceter, ReversedFacesAreWoundAboutTheirOutwardNormals) {
    // The wall of a hole drilled through a block is a reversed cylinder face: its normals point at the axis.
    BODY* block = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    BODY* drill = MakeFrustum(0.25, 0.25, 2);
    ASSERT_TRUE(api_apply_transf(drill, translate_transf(vector(0.5, 0.5, -0.5))).ok());
    ASSERT_TRUE(api_subtract(drill, block).ok());
    REFINEMENT* ref = nullptr;
    ASSERT_TRUE(api_create_refinement(ref).ok());
    ref->set_triang_mode(AF_TRIANG_ALL);
    ASSERT_TRUE(api_set_entity_refinement(block, ref, TRUE).ok());
    Recorder rec;
    ASSERT_TRUE(api_set_mesh_manager(&rec).ok());
    ASSERT_TRUE(api_facet_entity(block).ok());
    int wall = 0;
    for (const auto& tri : rec.polygons) {
        ASSERT_EQ(tri.size(), 3u);
        const vector n = (tri[1]->p - tri[0]->p) * (tri[2]->p - tri[0]->p);
        EXPECT_GT(n % tri[0]->n, 0);
        const position c = tri[0]->p;
        const double r = std::hypot(c.x() - 0.5, c.y() - 0.5);
        // The wall's nodes lie on its two circles, like those of the block faces round the hole: the wall's
        // normals are the horizontal ones.
        if (std::fabs(r - 0.25) < 1e-6 && std::fabs(tri[0]->n.z()) < 1e-6) {
            ++wall;
            EXPECT_LT((c - position(0.5, 0.5, c.z())) % tri[0]->n, 0);  // towards the axis
        }
    }
    EXPECT_GT(wall, 0);
    api_set_mesh_manager(nullptr);
}

TEST_F(Faceter, SphereStlEnclosesItsVolume) {
    const double exact = 32 * std::numbers::pi / 3;
    const auto dir = TempDir("stl");
    struct Case {
        const char* name;
        double surface_tol;
        double rel;
    };
    for (const Case& c : {Case{"default", -1, 0.02}, Case{"fine", 1e-4, 5e-4}}) {
        SCOPED_TRACE(c.name);
        FACE* f = new FACE(nullptr, nullptr, new SPHERE(position(1, -2, 0.5), 2), FORWARD);
        BODY* sphere = new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
        REFINEMENT* ref = nullptr;
        ASSERT_TRUE(api_create_refinement(ref).ok());
        ref->set_triang_mode(AF_TRIANG_ALL);
        if (c.surface_tol > 0) ref->set_surface_tol(c.surface_tol);
        ASSERT_TRUE(api_set_entity_refinement(sphere, ref, TRUE).ok());
        const auto path = dir / (std::string(c.name) + ".stl");
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        {
            STL_MESH_MANAGER stl;
            stl.set_output_file(file);
            ASSERT_TRUE(api_set_mesh_manager(&stl).ok());
            ASSERT_TRUE(api_facet_entity(sphere).ok());
            EXPECT_GT(stl.triangles_written(), 0);
        }
        std::fclose(file);
        std::istringstream in(StlVolume(path));
        int count = 0;
        double volume = 0;
        in >> count >> volume;
        ASSERT_GT(count, 0) << StlVolume(path);
        EXPECT_NEAR(volume / exact, 1, c.rel);
        EXPECT_LT(volume, exact);  // an inscribed mesh
    }
    std::filesystem::remove_all(dir);
}

TEST_F(Faceter, RefinementsOnEntitiesAndTheirErrors) {
    BODY* block = MakeBlock(position(0, 0, 0), position(1, 1, 1));
    REFINEMENT* body_ref = nullptr;
    REFINEMENT* face_ref = nullptr;
    ASSERT_TRUE(api_create_refinement(body_ref).ok());
    ASSERT_TRUE(api_create_refinement(face_ref).ok());
    FACE* face = block->lump()->shell()->face();
    ASSERT_TRUE(api_set_entity_refinement(face, face_ref).ok());
    ASSERT_TRUE(api_set_entity_refinement(block, body_ref).ok());
    REFINEMENT* got = nullptr;
    ASSERT_TRUE(api_get_entity_refinement(face, got).ok());
    EXPECT_EQ(got, face_ref);
    ASSERT_TRUE(api_get_entity_refinement(face->next(), got).ok());
    EXPECT_EQ(got, nullptr);
    ASSERT_TRUE(api_get_entity_refinement(face->next(), got, TRUE).ok());
    EXPECT_EQ(got, body_ref);
    // Applied to the descendants too: the face's own goes.
    ASSERT_TRUE(api_set_entity_refinement(block, body_ref, TRUE).ok());
    ASSERT_TRUE(api_get_entity_refinement(face, got).ok());
    EXPECT_EQ(got, nullptr);

    EXPECT_EQ(api_facet_entity(block).error_number(), geom_message(GEOM_NO_MESH_MANAGER));
    Recorder rec;
    api_set_mesh_manager(&rec);
    // The interrupt checker hears from the faceter while it runs.
    static int calls = 0;
    set_acis_interrupt_checker([](const char*) { ++calls; });
    ASSERT_TRUE(api_facet_entity(block).ok());
    set_acis_interrupt_checker(nullptr);
    EXPECT_GT(calls, 0);
    rec.faces.clear();
    EXPECT_EQ(api_facet_entity(nullptr).error_number(), kernel_message(KERNEL_NULL_ENTITY));
    block->lump()->shell()->face()->set_geometry(nullptr);
    EXPECT_EQ(api_facet_entity(block).error_number(), geom_message(GEOM_NO_SURFACE));
    EXPECT_TRUE(rec.faces.empty());
}

TEST_F(Faceter, CurvesAreFacetedWithinTolerance) {
    const ellipse circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1);
    position pts[200];
    double ts[200];
    int n = 0;
    ASSERT_TRUE(api_facet_curve(circle, 0, std::numbers::pi, 1e-3, 0, 200, n, pts, ts).ok());
    ASSERT_GE(n, 3);
    EXPECT_LT(n, 200);
    EXPECT_LE((pts[0] - position(2, 0, 0)).len(), 1e-12);
    EXPECT_LE((pts[n - 1] - position(-2, 0, 0)).len(), 1e-12);
    for (int i = 0; i + 1 < n; ++i) {
        EXPECT_LT(ts[i], ts[i + 1]);
        // The chord's middle is within the tolerance of the circle.
        const position m = pts[i] + 0.5 * (pts[i + 1] - pts[i]);
        EXPECT_LE(2 - (m - position(0, 0, 0)).len(), 1e-3);
    }
    ASSERT_TRUE(api_facet_curve(circle, 0, std::numbers::pi, 1e-9, 0, 20, n, pts, ts).ok());
    EXPECT_EQ(n, 20);  // the budget caps it
}
