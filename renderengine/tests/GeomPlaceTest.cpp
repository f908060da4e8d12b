// Placing a plug-in's geometry in a duplicate group: positions carried by the placement, facets pointing at the
// duplicate's own vertices, triangles and quadrilaterals told apart by the fourth reference.
#include <cstring>

#include <gtest/gtest.h>

#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Host.h"
#include "renderengine/control/Rec.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

class GeomPlaceTest : public enginetest::EngineJobTest {
protected:
    void SetUp() override {
        EngineJobTest::SetUp();
        Rec_BuildDefaultRecords();
        GRPR_ResetGroups();
    }
    void TearDown() override {
        GRPR_FreeAllGroups();
        EngineJobTest::TearDown();
    }
};

TEST_F(GeomPlaceTest, DuplicateGetsPlacedVerticesAndItsOwnFacets) {
    RenderGroup* source = GRPR_NewGroup(-1, nullptr, false);
    ASSERT_NE(source, nullptr);
    GRPR_SettleGroup(source, 0);
    void* v[4];
    const double corners[4][3] = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};
    for (int i = 0; i < 4; ++i) {
        v[i] = CLCS_AppendVertex(source);
        ASSERT_NE(v[i], nullptr);
        std::memcpy(v[i], corners[i], sizeof corners[i]);
    }
    FacetRecord triangle{};
    triangle.flags = 2;
    triangle.group = source;
    triangle.vertices[0] = v[0];
    triangle.vertices[1] = v[1];
    triangle.vertices[2] = v[2];
    RRTN_AddFacet(&triangle);
    FacetRecord quad = triangle;
    quad.vertices[3] = v[3];   // count code 2 with a fourth reference: four vertices
    RRTN_AddFacet(&quad);

    RenderGroup* duplicate = GRPR_NewGroup(-1, source, false);
    ASSERT_NE(duplicate, nullptr);
    GRPR_SettleGroup(duplicate, 0);
    double placement[16];
    Rec_SetIdentity4d(placement);
    placement[12] = 10.0;   // moved 10 along x
    placement[14] = -2.0;
    Group_FillDuplicate(duplicate, source, placement, placement);
    ASSERT_FALSE(Err_Aborted()) << enginetest::KeptMessage();

    ASSERT_EQ(duplicate->vertexCount, 4u);
    ASSERT_EQ(duplicate->facetCount, 2u);
    double p[3];
    std::memcpy(p, CLCS_VertexAt(duplicate, 2), sizeof p);
    EXPECT_EQ(p[0], 11.0);
    EXPECT_EQ(p[1], 1.0);
    EXPECT_EQ(p[2], 3.0);
    EXPECT_EQ(duplicate->transform[12], 10.0);
    EXPECT_EQ(duplicate->inverseTransform[12], -10.0);

    FacetRecord* first = CLCS_FacetAt(duplicate, 0);
    FacetRecord* second = CLCS_FacetAt(duplicate, 1);
    EXPECT_EQ(first->group, duplicate);
    EXPECT_EQ(first->flags & 3, 2u);
    EXPECT_EQ(first->vertices[3], nullptr);
    EXPECT_EQ(first->vertices[1], CLCS_VertexAt(duplicate, 1));
    EXPECT_EQ(second->flags & 3, 3u);
    EXPECT_EQ(second->vertices[3], CLCS_VertexAt(duplicate, 3));
    // The source keeps its own geometry untouched.
    std::memcpy(p, CLCS_VertexAt(source, 2), sizeof p);
    EXPECT_EQ(p[0], 1.0);
}

}  // namespace
