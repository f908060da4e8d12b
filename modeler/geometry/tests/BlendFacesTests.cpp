// Blend face tests: attributes first, then the exact spline kind; faces a real blend made answer too.
#include "modeler/geometry/BlendFaces.h"

#include "platform/kernel/Blends.h"
#include "platform/kernel/tests/TestBodies.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class BlendFaces : public ::testing::Test {
protected:
    void SetUp() override { api_start_modeller(0); }
    void TearDown() override { api_stop_modeller(); }
};

// A free face on a small flat spline surface of the given kind.
FACE* SplineFace(const char* kind) {
    const position pts[4] = {position(0, 0, 0), position(0, 1, 0), position(1, 0, 0), position(1, 1, 0)};
    const double knots[4] = {0, 0, 1, 1};
    bs3_surface s =
        bs3_surface_from_ctrlpts(1, FALSE, 0, 0, 2, 1, FALSE, 0, 0, 2, pts, nullptr, resabs, 4, knots, 4, knots, resabs);
    EXPECT_NE(s, nullptr);
    return new FACE(nullptr, nullptr, new SPLINE(spline(s, kind)), FORWARD);
}

FACE* PlaneFace() { return new FACE(nullptr, nullptr, new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), FORWARD); }

}  // namespace

TEST_F(BlendFaces, AnswersByAttributeThenBySplineKind) {
    struct Case {
        const char* kind;  // null: a plane face
        bool blend_attrib;
        bool sheet_name;
        bool blend;
        bool vertex_blend;
    };
    const Case cases[] = {
        {nullptr, false, false, false, false},
        {nullptr, true, false, true, false},                     // the attribute, whatever the surface
        {nullptr, false, true, true, false},                     // "Blend Sheet OV" on a plane
        {"varblndsur-spline", false, false, true, false},
        {"vertexblendsur-spline", false, false, false, true},  // a corner patch is not an edge blend
        {"vertexblendsur-spline", true, false, true, true},
        {"VarBlndSur-spline", false, false, false, false},     // case matters
        {"exactsur-spline", false, false, false, false},
        {"varblndsur", false, false, false, false},
    };
    for (const Case& k : cases) {
        FACE* f = k.kind ? SplineFace(k.kind) : PlaneFace();
        if (k.blend_attrib) {
            var_radius* r = nullptr;
            ASSERT_TRUE(api_make_radius_constant(0.1, r).ok());
            std::unique_ptr<var_radius> keep(r);
            new ATTRIB_FFBLEND(f, ATTRIB_FFBLEND::round, *r, *r);
        }
        if (k.sheet_name) new ATTRIB_GEN_NAME(f, "Blend Sheet OV");
        EXPECT_EQ(AcisUtil_IsBlendFace(f), k.blend) << (k.kind ? k.kind : "plane");
        EXPECT_EQ(AcisUtil_IsVertexBlendFace(f), k.vertex_blend) << (k.kind ? k.kind : "plane");
    }
    EXPECT_FALSE(AcisUtil_IsBlendFace(nullptr));
    EXPECT_FALSE(AcisUtil_IsVertexBlendFace(nullptr));
}

TEST_F(BlendFaces, FacesOfARoundedCornerAreBlendFaces) {
    BODY* cube = kernel_test::MakeBlock(position(0, 0, 0), position(1, 1, 1));
    ENTITY_LIST edges;
    api_get_edges(cube, edges);
    var_radius* r = nullptr;
    ASSERT_TRUE(api_make_radius_constant(0.1, r).ok());
    std::unique_ptr<var_radius> keep(r);
    ASSERT_TRUE(api_set_abh_blends(edges, r, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0.0,
                                   0.0, nullptr, 0.0, 0.0, 1, 1, 0.0, 0.0)
                    .ok());
    ASSERT_TRUE(api_fix_blends(edges).ok());
    ENTITY_LIST faces;
    api_get_faces(cube, faces);
    int blends = 0, corners = 0, plain = 0;
    for (int i = 0; i < faces.count(); ++i) {
        FACE* f = static_cast<FACE*>(faces[i]);
        if (AcisUtil_IsBlendFace(f)) ++blends;
        else if (AcisUtil_IsVertexBlendFace(f)) ++corners;
        else ++plain;
    }
    EXPECT_EQ(blends, 12);
    EXPECT_EQ(corners, 8);
    EXPECT_EQ(plain, 6);
}
