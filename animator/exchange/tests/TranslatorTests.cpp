// Mesh groups and the translator: growth and zero reads, polygon lists, removal and appending, the
// import side's group rules and its refusal of indices outside the model.
#include "animator/exchange/translator/OVTranslator.h"

#include <gtest/gtest.h>

#include "animator/exchange/tests/TestSupport.h"

namespace {

const uint8_t kColourA[4] = {1, 2, 3, 4};
const uint8_t kColourB[4] = {5, 6, 7, 8};

TEST(MeshGroup, NewGroupAndSparseWrites) {
    MeshGroup g;
    EXPECT_STREQ(g.GetName(), "default group");
    EXPECT_FALSE(g.HasNormals() || g.HasFacetNormals() || g.HasTextureVertices() || g.HasColours());
    g.SetCoordinate(5, 1, 2, 3);
    EXPECT_EQ(g.VertexCount(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g.GetCoordinate(i).x, 0.0f);
    g.SetCoordinate(10, 1, 1, 1);
    g.SetCoordinate(3, 1, 1, 1);
    EXPECT_EQ(g.VertexCount(), 11);
    EXPECT_EQ(g.GetNormal(100000).z, 0.0f);   // never set, past the end: zeros
    g.SetName("");
    EXPECT_STREQ(g.GetName(), "");
}

TEST(MeshGroup, PolygonListsRemovalAndAppend) {
    MeshGroup g;
    EXPECT_EQ(g.AddPolygon({0, 1, 2, 3}, kColourA, 0), 1);
    EXPECT_EQ(g.AddPolygon({}, kColourB, 1), 2);
    EXPECT_EQ(g.CornerCount(1), 0);
    g.ReversePolygon(0);
    Glo_IndexList c;
    g.GetPolygon(0, c);
    EXPECT_EQ(c, (Glo_IndexList{3, 2, 1, 0}));

    MeshGroup t;
    for (int i = 0; i < 3; ++i) t.SetCoordinate(i, float(i), 0, 0);
    t.AddPolygon({0, 1, 2}, kColourA, 0);
    t.SetFacetNormal(0, 0, 0, 1);
    t.AddPolygon({2, 1, 0}, kColourB, 3);
    t.SetFacetNormal(1, 0, 0, -1);
    MeshGroup both = t;
    both.Append(t);
    EXPECT_EQ(both.VertexCount(), 6);
    ASSERT_EQ(both.PolygonCount(), 4);
    both.GetPolygon(2, c);
    EXPECT_EQ(c, (Glo_IndexList{3, 4, 5}));
    EXPECT_EQ(both.GetFacetNormal(3).z, -1.0f);
    MeshGroup unchanged = t;
    unchanged.Append(MeshGroup());
    EXPECT_EQ(unchanged.CornerIndices(), t.CornerIndices());

    t.RemovePolygon(0);
    ASSERT_EQ(t.PolygonCount(), 1);
    t.GetPolygon(0, c);
    EXPECT_EQ(c, (Glo_IndexList{2, 1, 0}));
    EXPECT_EQ(t.PolygonStarts()[0], 0);
    EXPECT_EQ(t.GetPolygonColour(0), (MeshColour{5, 6, 7, 8}));
    EXPECT_EQ(t.GetPolygonMaterial(0), 3);
    EXPECT_EQ(t.FacetNormalCount(), 1);
    EXPECT_EQ(t.GetFacetNormal(0).z, -1.0f);

    both.RemovePolygons({0, 2});   // one pass, as if removed highest first
    ASSERT_EQ(both.PolygonCount(), 2);
    both.GetPolygon(1, c);
    EXPECT_EQ(c, (Glo_IndexList{5, 4, 3}));
    EXPECT_EQ(both.GetFacetNormal(0).z, -1.0f);
    EXPECT_EQ(both.FacetNormalCount(), 2);
}

TEST(Translator, GroupsMaterialsAndTheImportSide) {
    OV_Translator t;
    EXPECT_EQ(t.GetGroupCount(), 0);
    t.BeginExport();
    EXPECT_EQ(t.GetMaterialCount(), 1);
    t.BeginImport();
    EXPECT_EQ(t.GetMaterialCount(), 0);
    t.SelectGroup(3);
    EXPECT_EQ(t.GroupCount(), 4);
    EXPECT_EQ(t.GetCurrentGroup(), 3);
    EXPECT_STREQ(t.GroupAt(1).GetName(), "default group");
    t.SelectGroup(1);
    EXPECT_EQ(t.GroupCount(), 4);
    t.SelectGroup(0);
    for (int i = 0; i < 6; ++i) t.SetPosition(i, i, 0.1, 0);
    t.SelectGroup(2);
    t.CopyVertexFromFirstGroup(5, 0);
    EXPECT_EQ(t.GroupAt(2).GetCoordinate(0).x, 5.0f);
    EXPECT_EQ(t.GroupAt(2).GetCoordinate(0).y, 0.1f);   // the nearest float
    t.SetCurrentMaterial(4);
    EXPECT_EQ(t.GetMaterialCount(), 5);
    t.AddPolygon(0, {0}, kColourA);
    t.AddPolygon(1, {0}, kColourA);
    t.AddColouredPolygon(2, {0}, kColourA, kColourB);
    EXPECT_EQ(t.GroupAt(2).ColourCount(), 3);
    EXPECT_EQ(t.GroupAt(2).GetColour(2), (MeshColour{5, 6, 7, 8}));
    t.SetCurrentMaterial(0);
    Glo_IndexList c;
    t.SetCurrentGroup(2);
    EXPECT_EQ(t.GetGroupMaterial(), 4);
    EXPECT_EQ(t.GetPolygon(1, c), 4);
    EXPECT_EQ(t.GetCurrentMaterial(), 4);
    t.SetCurrentGroup(3);
    EXPECT_EQ(t.GetGroupMaterial(), 0);
    t.SelectGroup(-1);
    EXPECT_EQ(t.GroupCount(), 4);
    EXPECT_EQ(t.GetCurrentGroup(), -1);
}

TEST(Translator, RefusesIndicesOutsideTheModel) {
    struct Case {
        const char* what;
        std::function<void(OV_Translator&)> act;
        const char* text;
    } cases[] = {
        {"group below -1", [](OV_Translator& t) { t.SelectGroup(-2); }, "Group number outside the model"},
        {"write without a group", [](OV_Translator& t) { t.SetPosition(0, 1, 2, 3); }, "No group selected"},
        {"polygon without a group", [](OV_Translator& t) { t.AddPolygon(0, {0}, kColourA); }, "No group selected"},
        {"negative vertex", [](OV_Translator& t) { t.SelectGroup(0); t.SetNormal(-1, 0, 0, 1); }, "Vertex number outside the model"},
        {"clear a missing group", [](OV_Translator& t) { t.ClearGroup(2); }, "Group number outside the model"},
        {"record of a missing group", [](OV_Translator& t) { t.GetGroupRecord(0); }, "Group number outside the model"},
        {"copy without a first group", [](OV_Translator& t) { t.CopyVertexFromFirstGroup(0, 0); }, "Group number outside the model"},
        {"negative material", [](OV_Translator& t) { t.SetCurrentMaterial(-1); }, "Material number outside the model"},
        {"corner past the vertices",
         [](OV_Translator& t) {
             t.BeginImport();
             t.SelectGroup(0);
             t.SetPosition(1, 0, 0, 0);
             t.AddPolygon(0, {0, 1, 2}, kColourA);
             t.EndImport();
         },
         "Polygon corner refers to a missing vertex"},
    };
    for (const Case& c : cases) {
        OV_Translator t;
        EXPECT_EQ(FormatErrorText([&] { c.act(t); }), c.text) << c.what;
    }
}

} // namespace
