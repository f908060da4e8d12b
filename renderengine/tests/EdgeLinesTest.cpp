// Outline edges: classes of shared, open and folded edges, and polygon ids that keep class-1 lines away.
#include <cstring>

#include <gtest/gtest.h>

#include "renderengine/control/Ctrl.h"
#include "renderengine/scene/Edges.h"
#include "renderengine/services/Err.h"
#include "renderengine/scene/Grpr.h"
#include "renderengine/control/Rec.h"
#include "renderengine/scene/Surface.h"
#include "renderengine/tests/EngineTestSupport.h"

namespace {

class EdgeLinesTest : public enginetest::EngineJobTest {
protected:
    void SetUp() override {
        EngineJobTest::SetUp();
        saved = gCamera;
        savedWindow = gRenderWindow;
        gCamera.nearDistance = -1e99;   // screen-space vertices: nothing beyond
        gRenderWindow = {0, 0, 100, 100};
        CLCS_ResetSurfaceStatistics();
        Rec_BuildDefaultRecords();
        GRPR_ResetGroups();
    }
    void TearDown() override {
        GRPR_FreeAllGroups();
        gCamera = saved;
        gRenderWindow = savedWindow;
        EngineJobTest::TearDown();
    }

    // A quad of screen points made of the triangles 0-1-2 and 2-3-0; the flag words of the two triangles.
    RenderGroup* TwoTriangles(uint32_t classes, uint32_t second, uint32_t first = 2) {
        RenderGroup* g = GRPR_NewGroup(-1, nullptr, false);
        g->renderFlags |= kGroupVisible;
        GRPR_SettleGroup(g, 1);
        const double corners[4][3] = {{10, 10, -0.1}, {30, 10, -0.1}, {30, 30, -0.1}, {10, 30, -0.1}};
        for (const auto& p : corners) std::memcpy(CLCS_AppendVertex(g), p, sizeof p);
        const int faces[2][3] = {{0, 1, 2}, {2, 3, 0}};
        for (int k = 0; k < 2; ++k) {
            FacetRecord t{};
            t.group = g;
            t.flags = k == 0 ? first : second;
            for (int i = 0; i < 3; ++i) t.vertices[i] = CLCS_VertexAt(g, uint32_t(faces[k][i]));
            CLCS_AppendFacet(&t);
        }
        g->outline.flags = classes;
        g->outline.width[0] = g->outline.width[1] = g->outline.width[2] = 1.0f;
        CLCS_BuildEdgeLines(g);
        EXPECT_FALSE(Err_Aborted()) << enginetest::KeptMessage();
        return g;
    }
    uint32_t Lines(RenderGroup* g) { return g->facetCount - 2; }

    FrameCamera saved;
    RenderWindow savedWindow;
};

TEST_F(EdgeLinesTest, EdgeClasses) {
    EXPECT_EQ(Lines(TwoTriangles(1u << 30, 2)), 4u);   // class 2: the open edges, not the diagonal
    EXPECT_EQ(Lines(TwoTriangles(1u << 29, 2)), 0u);   // class 3, both facing the viewer
    RenderGroup* folded = TwoTriangles(1u << 29, 2 | kFacetTurnedAway);
    ASSERT_EQ(Lines(folded), 1u);                      // class 3: the fold
    FacetRecord* line = CLCS_FacetAt(folded, 2);
    EXPECT_NE(line->flags & kFacetBesideEdge, 0u);
    EXPECT_EQ(line->flags & 3, 1u);
    EXPECT_EQ(Lines(TwoTriangles(1u << 31, 2)), 5u);   // class 1: every edge
    // Class 1 leaves out edges that only facets with a polygon id use: here the second triangle's own two.
    EXPECT_EQ(Lines(TwoTriangles(1u << 31, 2 | (5u << 16))), 2u);
}

}  // namespace
