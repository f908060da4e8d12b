// The VIRU modules: bytes against a hand-made fixture, each side reading the project's model-file
// code's output and the other way round, the format's limits, and damaged input.
#include "animator/exchange/glossanlib/FmFact.h"

#include <gtest/gtest.h>

#include "animator/exchange/glossanlib/FmOBJ.h"
#include "animator/exchange/translator/OVTranslator.h"
#include "animator/files/ModelFile.h"
#include "framework/tarvik/Env_Exception.h"
#include "animator/exchange/tests/TestSupport.h"

namespace {

OV_Translator FromObj(const std::string& text) {
    OV_Translator t;
    ByteReader in(Bytes(text.begin(), text.end()));
    Fm_OBJImporter().Import(t, in.stream);
    return t;
}

Bytes Exported(Glo_ExportSource& source) {
    Strm_MemoryStream out;
    Fm_FactExporter().Export(source, out);
    return StreamBytes(out);
}

void Imported(const Bytes& bytes, OV_Translator& into) {
    ByteReader in(bytes);
    Fm_FactImporter().Import(into, in.stream);
}

ByteBuilder Colour(double a, double r, double g, double b) { return ByteBuilder().F64(a).F64(r).F64(g).F64(b); }
ByteBuilder Word(uint32_t v) { return ByteBuilder().U32(v); }
ByteBuilder Real(double v) { return ByteBuilder().F64(v); }

// The material block of a default material, entry by entry from the format's table.
ByteBuilder DefaultMaterial() {
    ByteBuilder m;
    m.Chunk("vers", Word(1000)).Chunk("flgc", Word(0x2280)).Chunk("flgo", Word(0)).Chunk("flgr", Word(0));
    m.Chunk("refc", Colour(0, 1, 1, 1)).Chunk("refm", Real(1)).Chunk("refo", Real(1)).Chunk("refa", Real(0));
    m.Chunk("spcc", Colour(1, 1, 1, 1)).Chunk("spcm", Real(1)).Chunk("spcg", Real(0)).Chunk("spcs", Real(200)).Chunk("spco", Real(1));
    m.Chunk("rflc", Colour(1, 1, 1, 1)).Chunk("rflm", Real(0)).Chunk("rflo", Real(0)).Chunk("rfla", Real(1));
    m.Chunk("trpc", Colour(1, 1, 1, 1)).Chunk("trpo", Real(1)).Chunk("tndx", Real(1));
    m.Chunk("tmat", Word(0)).Chunk("ttpe", Word(0));
    m.Chunk("tpec", Colour(1, 0, 0, 0)).Chunk("tpef", Real(0)).Chunk("tpem", Real(1)).Chunk("tpet", Word(0));
    m.Chunk("trmc", Colour(1, 0, 0, 0)).Chunk("trmm", Real(0)).Chunk("trmo", Real(0)).Chunk("trma", Real(0));
    m.Chunk("ambc", Colour(1, 1, 1, 1)).Chunk("ambm", Real(1));
    m.Chunk("lumc", Colour(0, 0, 0, 0)).Chunk("lumm", Real(0)).Chunk("ltpe", Word(0));
    m.Chunk("glwc", Colour(0, 0, 0, 0)).Chunk("glwm", Real(0));
    m.Chunk("olpc", Colour(1, 0, 0, 0)).Chunk("olpt", Real(1)).Chunk("olec", Colour(1, 0, 0, 0)).Chunk("olet", Real(1));
    m.Chunk("olsc", Colour(1, 0, 0, 0)).Chunk("olst", Real(1)).Chunk("dism", Real(0));
    return m;
}

const char* kQuadObj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";

TEST(FactExporter, QuadFromObjMatchesTheHandMadeFile) {
    const uint8_t one[12] = {0x3F, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0};
    ByteBuilder ginf;
    ginf.U32(4).U32(1).U32(0).F32(0).F32(0).F32(0).F32(1).F32(1).F32(0).U32(0x46040000u);
    ginf.U8(7).Text("default");
    for (int k = 0; k < 24; ++k) ginf.U8(0);
    ginf.U32(0).U16(0);
    for (int m = 0; m < 4; ++m)
        for (int i = 0; i < 16; ++i) ginf.Raw(i % 5 == 0 ? Bytes(one, one + 12) : Bytes(12, 0));
    ginf.U32(0).U32(0).U32(0);
    ASSERT_EQ(ginf.b.size(), 858u);
    ByteBuilder finf;
    finf.U32(4).U32(1).U32(1).F32(0).F32(0).F32(0).F32(1).F32(1).F32(0).U32(0).F32(0).F32(0).F32(0);
    ASSERT_EQ(finf.b.size(), 52u);
    ByteBuilder points;
    for (double p : {0., 0., 0., 1., 0., 0., 1., 1., 0., 0., 1., 0.}) points.F64(p);
    ByteBuilder elements;
    elements.U8(0).U8(0).U8(0x00).U8(0xFF).U8(0xFF).U8(0xFF).U8(1).U8(2).U8(3).U8(4);

    ByteBuilder header, group, model;
    header.Chunk("TVER", ByteBuilder().U32(0).U32(0)).Chunk("FINF", finf);
    group.Form("GHDR", ByteBuilder().Chunk("GINF", ginf).Form("GMAT", DefaultMaterial()));
    group.Chunk("DCOR", points).Chunk("ELEM", elements);
    model.Form("FHDR", header).Form("GRUP", group);
    ByteBuilder file;
    file.Form("3DFL", model);

    OV_Translator t = FromObj(kQuadObj);
    EXPECT_EQ(Exported(t), file.b);
}

TEST(FactExporter, TheProjectReaderReadsTheQuad) {
    OV_Translator t = FromObj(kQuadObj);
    ByteReader in(Exported(t));
    std::vector<FactObjectEntry> entries;
    ASSERT_EQ(Fact_ListObjectsIn(in.stream, entries), 1);
    EXPECT_EQ(entries[0].kind, FourCC("GRUP"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entries[0].name + 1), entries[0].name[0]), "default");
    FactGroupGeometry g;
    Fact_ReadObjectGeometry(in.stream, entries[0], g);
    ASSERT_EQ(DL_Count(g.points), 4);
    double p[3];
    DL_VectorGet(g.points, 2, p);
    EXPECT_EQ(p[0], 1.0);
    EXPECT_EQ(p[1], 1.0);
    ASSERT_EQ(DL_PolygonCount(g.polygons), 1);
    ASSERT_EQ(DL_PolygonVertexCount(g.polygons, 0), 4);
    const int32_t* v = DL_PolygonVertices(g.polygons, 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{0, 1, 2, 3}));
    FileInfoRecord info;
    in.stream.SetPosition(0);
    ASSERT_TRUE(Fact_ReadModelFileInfo(in.stream, info));
    EXPECT_EQ(info.pointTotal, 4u);
    EXPECT_EQ(info.polygonTotal, 1u);
    EXPECT_EQ(info.box[3], 1.0f);
}

TEST(FactImporter, ReadsAModelFileTheProjectWrites) {
    FactGroupGeometry g;
    g.points = DL_NewVectorArray(0, kDLDoubleTriples);
    g.normals = DL_NewVectorArray(0, kDLFloatTriples);
    g.polygons = DL_NewPolygonArray();
    for (int i = 0; i < 6; ++i) {
        DL_VectorAppend(&g.points, i, i * 0.5, -i);
        DL_VectorAppend(&g.normals, 0, 0, 1);
    }
    const int32_t triangle[3] = {0, 1, 2}, hexagon[6] = {5, 4, 3, 2, 1, 0}, quad[4] = {2, 3, 4, 5};
    DL_PolygonAppend(g.polygons, triangle, 3, {10, 20, 30, 255});
    DL_PolygonAppend(g.polygons, hexagon, 6, {1, 2, 3, 4});   // a record of another kind: skipped
    DL_PolygonAppend(g.polygons, quad, 4, {5, 6, 7, 8});
    FileInfoRecord info;
    Fact_ComputeFileInfo(info, {{5, 6, 3, false, {}}});
    GroupInfoRecord group;
    Prj_InitGroupInfo(group);
    group.name[0] = 5;
    std::memcpy(group.name + 1, "plate", 5);
    Strm_MemoryStream out;
    Chunk_ResetFormStack();
    Chunk_BeginForm(out, kFactModel);
    Fact_WriteFileHeader(out, info);
    Fact_WriteGroup(out, group, g);
    Chunk_EndForm(out);

    OV_Translator t;
    Imported(StreamBytes(out), t);
    ASSERT_EQ(t.GroupCount(), 1);
    MeshGroup& m = t.GroupAt(0);
    EXPECT_STREQ(m.GetName(), "plate");
    EXPECT_EQ(m.VertexCount(), 6);
    EXPECT_EQ(m.GetCoordinate(4).y, 2.0f);
    EXPECT_TRUE(m.HasNormals());
    ASSERT_EQ(m.PolygonCount(), 2);
    Glo_IndexList corners;
    m.GetPolygon(1, corners);
    EXPECT_EQ(corners, (Glo_IndexList{2, 3, 4, 5}));
    // The project stores the colour as fourth, red, green, blue.
    EXPECT_EQ(m.GetPolygonColour(0), (MeshColour{255, 10, 20, 30}));
}

TEST(FactModules, RoundTripKeepsGeometryButNotMaterials) {
    OV_Translator source;
    source.BeginImport();
    for (int g = 0; g < 2; ++g) {
        source.SelectGroup(g);
        source.SetGroupName(g ? "second" : "first");
        for (int i = 0; i < 5; ++i) {
            source.SetPosition(i, i + g * 0.25, -i * 0.5, 3.125);
            source.SetNormal(i, 0, float(i), 1);
            source.SetTextureCoordinate(i, 0.5f * i, 1.0f - i, 0.25f);
            source.SetColour(i, uint8_t(i), 2, 3, uint8_t(200 + i));
        }
        const uint8_t colour[4] = {9, 8, 7, uint8_t(g)};
        source.AddPolygon(0, {0, 1, 2}, colour);
        source.AddPolygon(1, {1, 2, 3, 4}, colour);
    }
    source.EndImport();
    OV_Translator back;
    Imported(Exported(source), back);
    ASSERT_EQ(back.GroupCount(), 2);
    EXPECT_EQ(back.GetMaterialCount(), 0);
    for (int g = 0; g < 2; ++g) {
        MeshGroup &a = source.GroupAt(g), &b = back.GroupAt(g);
        EXPECT_STREQ(a.GetName(), b.GetName());
        ASSERT_EQ(a.VertexCount(), b.VertexCount());
        for (int i = 0; i < a.VertexCount(); ++i) {
            EXPECT_TRUE(a.GetCoordinate(i).x == b.GetCoordinate(i).x && a.GetCoordinate(i).y == b.GetCoordinate(i).y);
            EXPECT_EQ(a.GetNormal(i).y, b.GetNormal(i).y);
            EXPECT_EQ(a.GetTextureVertex(i).x, b.GetTextureVertex(i).x);
            EXPECT_EQ(a.GetColour(i), b.GetColour(i));
        }
        ASSERT_EQ(b.PolygonCount(), 2);
        EXPECT_EQ(a.CornerIndices(), b.CornerIndices());
        EXPECT_EQ(a.GetPolygonColour(1), b.GetPolygonColour(1));
    }
}

// Offset of the body of the first chunk with this tag.
size_t BodyOf(const Bytes& b, const char* tag) {
    for (size_t i = 0; i + 8 <= b.size(); ++i)
        if (std::memcmp(b.data() + i, tag, 4) == 0) return i + 8;
    return 0;
}
uint32_t WordAt(const Bytes& b, size_t at) { return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]; }

TEST(FactExporter, IndexWidthFollowsTheVertexCount) {
    struct Case {
        int vertices;
        uint32_t elementBytes;
    } cases[] = {{255, 2 + 4 + 4}, {256, 2 + 4 + 8}, {65536, 2 + 4 + 12}};
    for (const Case& c : cases) {
        OV_Translator t;
        t.BeginImport();
        t.SelectGroup(0);
        for (int i = 0; i < c.vertices; ++i) t.SetPosition(i, i, 0, 0);
        const uint8_t colour[4] = {1, 2, 3, 4};
        t.AddPolygon(0, {0, 1, c.vertices - 1}, colour);
        t.EndImport();
        Bytes b = Exported(t);
        size_t at = BodyOf(b, "ELEM");
        ASSERT_EQ(WordAt(b, at - 4), c.elementBytes) << c.vertices;
        const size_t width = (c.elementBytes - 6) / 4;
        uint32_t last = 0;
        for (size_t k = 0; k < width; ++k) last = last << 8 | b[at + 6 + 2 * width + k];
        EXPECT_EQ(last, uint32_t(c.vertices)) << c.vertices;
        for (size_t k = 0; k < width; ++k) EXPECT_EQ(b[at + 6 + 3 * width + k], 0) << c.vertices;
    }
}

TEST(FactExporter, GroupWithoutPolygonsAndLongNames) {
    OV_Translator t;
    t.BeginImport();
    t.SelectGroup(0);
    t.SetGroupName("a group name that is forty characters lon");
    for (int i = 0; i < 3; ++i) t.SetPosition(i, i + 1, 2, 3);
    Bytes b = Exported(t);
    const size_t ginf = BodyOf(b, "GINF"), finf = BodyOf(b, "FINF");
    EXPECT_EQ(WordAt(b, ginf), 3u);
    EXPECT_EQ(WordAt(b, ginf + 4), 0u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(WordAt(b, ginf + 12 + 4 * k), 0u);
    EXPECT_EQ(WordAt(b, ginf + 36), 0x46040000u);   // no normals, no flag for them
    EXPECT_EQ(b[ginf + 40], 31);
    EXPECT_EQ(std::string(b.begin() + long(ginf) + 41, b.begin() + long(ginf) + 72), std::string("a group name that is forty characters lon").substr(0, 31));
    EXPECT_EQ(WordAt(b, BodyOf(b, "DCOR") - 4), 72u);
    EXPECT_EQ(BodyOf(b, "ELEM"), 0u);
    EXPECT_EQ(BodyOf(b, "NVRT"), 0u);
    EXPECT_EQ(WordAt(b, finf), 3u);
    EXPECT_EQ(WordAt(b, finf + 4), 0u);
    EXPECT_EQ(WordAt(b, finf + 8), 1u);
    EXPECT_EQ(WordAt(b, finf + 12 + 12), 0u);
}

struct PolygonsOnly : Glo_PolygonSource {
    void SetCurrentGroup(int32_t) override {}
    void GetCurrentGroupName(std::string& name) override { name = "x"; }
    int32_t GetPolygonCount() override { return 0; }
    int32_t GetPolygon(int32_t, Glo_IndexList&) override { return 0; }
    void GetPolygonColour(int32_t, uint8_t*) override {}
};

TEST(FactExporter, RefusesWhatTheFormatCannotHold) {
    OV_Translator t;
    t.BeginImport();
    t.SelectGroup(0);
    for (int i = 0; i < 5; ++i) t.SetPosition(i, i, i * i, 0);
    const uint8_t colour[4] = {};
    t.AddPolygon(0, {0, 1, 2, 3, 4}, colour);
    EXPECT_EQ(FormatErrorText([&] { Exported(t); }), "The VIRU exporter can only write polygons with 4 or less vertices");
    PolygonsOnly p;
    EXPECT_EQ(FormatErrorText([&] { Exported(p); }), "The VIRU format requires that coordinates be supplied with polygons");
}

// A file made by hand around the reader's own rules.
Bytes FileWith(const ByteBuilder& groupBody, const ByteBuilder& afterGroups = ByteBuilder()) {
    ByteBuilder model, file;
    model.Form("FHDR", ByteBuilder().Chunk("TVER", ByteBuilder().U32(0).U32(0)).Chunk("FINF", ByteBuilder().U32(0)));
    model.Form("GRUP", groupBody).Raw(afterGroups.b);
    file.Form("3DFL", model);
    return file.b;
}

TEST(FactImporter, ReadsOlderBlocksAndSkipsOtherEntries) {
    ByteBuilder elements;
    elements.U8(0).U8(0).U8(1).U8(2).U8(3).U8(4).U8(1).U8(2).U8(3).U8(0);
    elements.U8(0).U8(1).U32(3).U8(9).U8(9).U8(9);     // kind 1: skipped by its length
    elements.U8(0).U8(2).U32(0);                       // kind 2, empty
    elements.U8(0).U8(0).U8(5).U8(6).U8(7).U8(8).U8(3).U8(2).U8(1).U8(0);
    ByteBuilder points;
    for (int i = 0; i < 3; ++i) points.F32(float(i)).F32(0).F32(1);
    ByteBuilder gatr;
    gatr.U16(0x80).U8(128).U8(255).U8(0).U8(0);        // flags, diffuse A R G B
    ByteBuilder group;
    group.Form("GHDR", ByteBuilder().Chunk("GATR", gatr));
    group.Chunk("ELEM", elements).Chunk("CORD", points);   // elements first: one-byte indices
    group.Form("GHDR", ByteBuilder().Chunk("GATR", ByteBuilder().U16(0)));   // later headers are skipped
    group.Chunk("XTRA", ByteBuilder().U32(7));
    OV_Translator t;
    Imported(FileWith(group), t);
    ASSERT_EQ(t.GroupCount(), 1);
    MeshGroup& m = t.GroupAt(0);
    EXPECT_EQ(m.VertexCount(), 3);
    ASSERT_EQ(m.PolygonCount(), 2);
    Glo_IndexList corners;
    m.GetPolygon(1, corners);
    EXPECT_EQ(corners, (Glo_IndexList{2, 1, 0}));
    ASSERT_EQ(t.GetMaterialCount(), 1);
    Glo_Material material;
    t.GetMaterial(0, material);
    EXPECT_EQ(material.flag8, 1);
    EXPECT_FLOAT_EQ(material.diffuseThird, 128 / 255.0f);
    EXPECT_EQ(material.diffuseColour.a, 0.0f);
    EXPECT_EQ(material.diffuseColour.r, 1.0f);
}

TEST(FactImporter, EachAttributeBlockMakesTheNextMaterial) {
    ByteBuilder points;
    for (int i = 0; i < 3; ++i) points.F32(float(i)).F32(float(i * i)).F32(0);
    ByteBuilder triangle;
    triangle.U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(1).U8(2).U8(3).U8(0);
    ByteBuilder first, second;
    first.Form("GHDR", ByteBuilder().Chunk("GATR", ByteBuilder().U16(0))).Chunk("CORD", points).Chunk("ELEM", triangle);
    second.Form("GHDR", ByteBuilder().Chunk("GATR", ByteBuilder().U16(0)).Chunk("GATR", ByteBuilder().U16(0)));
    second.Chunk("CORD", points).Chunk("ELEM", triangle);
    ByteBuilder more;
    more.Form("GRUP", second);
    OV_Translator t;
    Imported(FileWith(first, more), t);
    ASSERT_EQ(t.GroupCount(), 2);
    EXPECT_EQ(t.GetMaterialCount(), 3);
    EXPECT_EQ(t.GroupAt(0).GetPolygonMaterial(0), 0);
    EXPECT_EQ(t.GroupAt(1).GetPolygonMaterial(0), 2);
}

TEST(FactImporter, CanReadLooksAtTheFirstTwelveBytesAndStaysPut) {
    OV_Translator t = FromObj(kQuadObj);
    ByteReader good(Exported(t));
    good.stream.SetPosition(0);
    EXPECT_TRUE(Fm_FactImporter().CanRead(good.stream));
    EXPECT_EQ(good.stream.GetPosition(), 0u);
    ByteReader shortOne(Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, '3', 'D', 'F'});
    EXPECT_FALSE(Fm_FactImporter().CanRead(shortOne.stream));
    ByteReader other(ByteBuilder().Form("ILBM", ByteBuilder().U32(0)).b);
    EXPECT_FALSE(Fm_FactImporter().CanRead(other.stream));
}

TEST(FactImporter, DamagedFilesGiveTheFormatsTexts) {
    ByteBuilder noFinf, model;
    noFinf.Form("FHDR", ByteBuilder().Chunk("TVER", ByteBuilder().U32(0)).Form("FINF", ByteBuilder()));
    ByteBuilder notHeader;
    notHeader.Form("GRUP", ByteBuilder());
    ByteBuilder good = ByteBuilder().Form("FHDR", ByteBuilder().Chunk("FINF", ByteBuilder().U32(0)));
    ByteBuilder wrongForm = ByteBuilder(good).Form("GRUP", ByteBuilder().Form("GMAT", ByteBuilder().U32(0)));
    ByteBuilder loose = ByteBuilder(good).Chunk("DCOR", ByteBuilder().F64(1));
    ByteBuilder cutEntry = ByteBuilder(good).Form("GRUP", ByteBuilder().Chunk("ELEM", ByteBuilder().U8(0).U8(0).U8(1)));
    ByteBuilder missingVertex = ByteBuilder(good).Form("GRUP", ByteBuilder().Chunk("ELEM", ByteBuilder().U8(0).U8(0).U32(0).U8(1).U8(2).U8(3).U8(0)));
    struct Case {
        const char* what;
        Bytes bytes;
        const char* text;
    } cases[] = {
        {"empty", {}, "Expected 3DFL form block"},
        {"other form", ByteBuilder().Form("LWOB", ByteBuilder().U32(0)).b, "Expected 3DFL form block"},
        {"no header", ByteBuilder().Form("3DFL", notHeader).b, "Expected FHDR form block"},
        {"no FINF before a form", ByteBuilder().Form("3DFL", noFinf).b, "Couldn't find FINF block"},
        {"chunk at the top", ByteBuilder().Form("3DFL", loose).b, "Expected form block"},
        {"form in a group", ByteBuilder().Form("3DFL", wrongForm).b, "Unknown FORM block type (expected GHDR)."},
        {"element cut", ByteBuilder().Form("3DFL", cutEntry).b, "Element entry cut short in ELEM block"},
        {"corner without vertex", ByteBuilder().Form("3DFL", missingVertex).b, "Polygon corner refers to a missing vertex"},
    };
    for (const Case& c : cases) {
        OV_Translator t;
        EXPECT_EQ(FormatErrorText([&] { Imported(c.bytes, t); }), c.text) << c.what;
    }
}

TEST(FactImporter, CutOrOversizedBlocksEndAsEndOfData) {
    OV_Translator t = FromObj(kQuadObj);
    Bytes file = Exported(t);
    for (size_t cut : {size_t(20), file.size() / 2, file.size() - 1}) {
        OV_Translator back;
        EXPECT_THROW(Imported(Bytes(file.begin(), file.begin() + long(cut)), back), FS_EndOfDataX) << cut;
    }
    Bytes huge = file;
    const size_t dcor = BodyOf(huge, "DCOR");
    huge[dcor - 4] = 0x7F;   // a size far past the data
    OV_Translator back;
    EXPECT_THROW(Imported(huge, back), FS_EndOfDataX);
}

TEST(FactImporter, MutationsNeverEscapeTheReadersFailures) {
    OV_Translator t;
    t.BeginImport();
    for (int g = 0; g < 2; ++g) {
        t.SelectGroup(g);
        for (int i = 0; i < 6; ++i) {
            t.SetPosition(i, i, g, 1);
            t.SetNormal(i, 0, 0, 1);
            t.SetTextureCoordinate(i, 0, 1, 0);
        }
        const uint8_t c[4] = {1, 2, 3, 4};
        t.AddPolygon(0, {0, 1, 2, 3}, c);
        t.AddPolygon(1, {3, 4, 5}, c);
    }
    const Bytes file = Exported(t);
    for (uint32_t seed = 0; seed < 1000; ++seed) {
        OV_Translator back;
        try {
            Imported(Mutate(file, seed), back);
        } catch (const Glo_ExceptionX&) {
        } catch (const Env_ExceptionX&) {
        }
    }
}

} // namespace
