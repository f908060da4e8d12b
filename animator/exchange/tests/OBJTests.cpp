// The OBJ modules: statement rules, corner forms and identity, the error texts, the exact written
// text, and conversions checked against the outside OBJ reader (assimp) where it is installed.
#include "animator/exchange/glossanlib/FmOBJ.h"

#include <gtest/gtest.h>

#include <regex>

#include "animator/exchange/tests/TestSupport.h"
#include "animator/exchange/translator/OVTranslator.h"
#include "framework/tarvik/Env_Exception.h"
#include "util/UserFeedback.h"

namespace {

void ImportText(const std::string& text, OV_Translator& t) {
    ByteReader in(Bytes(text.begin(), text.end()));
    Fm_OBJImporter().Import(t, in.stream);
}

std::string ExportText(Glo_ExportSource& source) {
    Strm_MemoryStream out;
    Fm_OBJExporter().Export(source, out);
    Bytes b = StreamBytes(out);
    return std::string(b.begin(), b.end());
}

Glo_IndexList Corners(OV_Translator& t, int32_t group, int32_t polygon) {
    Glo_IndexList list;
    t.GroupAt(group).GetPolygon(polygon, list);
    return list;
}

TEST(OBJImporter, CanReadWantsAWordOrCommentFirst) {
    struct Case {
        const char* text;
        bool readable;
    } cases[] = {{"\n\r\n# made by hand\nv 1 2 3\n", true}, {"v 1 2 3\n", true}, {"12 v\n", false}, {"", false},
                 {"  \n\n", false}, {"*\n", false}, {"FORM\0\0", true}};
    for (const Case& c : cases) {
        ByteReader in(Bytes(c.text, c.text + std::strlen(c.text)));
        EXPECT_EQ(Fm_OBJImporter().CanRead(in.stream), c.readable) << c.text;
        EXPECT_EQ(in.stream.GetPosition(), 0u);
    }
}

TEST(OBJImporter, GroupStatementsNameAndSelectGroups) {
    OV_Translator t;
    ImportText("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\ng\nf 1 2 3\ng default wall\nf 3 2 1\ng a b\nf 1 2 3\n"
               "g wall\nf 1 2 3\ng 12\nf 1 2 3\n", t);
    ASSERT_EQ(t.GroupCount(), 5);
    const char* names[] = {"default", "(blank name)", "wall", "a", "12"};
    for (int g = 0; g < 5; ++g) {
        t.SetCurrentGroup(g);
        EXPECT_STREQ(t.GroupAt(g).GetName(), names[g]);
    }
    // Back in an earlier group: its face counter goes on and its corners are shared.
    EXPECT_EQ(t.GroupAt(2).PolygonCount(), 2);
    EXPECT_EQ(t.GroupAt(2).VertexCount(), 3);
    EXPECT_EQ(Corners(t, 2, 1), (Glo_IndexList{2, 1, 0}));
}

TEST(OBJImporter, CornerFormsAndReferences) {
    OV_Translator t;
    ImportText("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0.5 0.25\nvt 1 2 3\nvn 0 0 1\nvn 0 1 0\nvn 1 0 0\n"
               "f -1 -2 -3\n"
               "f 1/1/1 2//2 3/2 4\n"
               "f 1 / 2 2 3\n"
               "f 1-2 3\n"
               "fo 1/1 2/2 3/3\n"
               "f 1/1/1 1/1/1 1/1/2\n", t);
    MeshGroup& g = t.GroupAt(0);
    EXPECT_EQ(Corners(t, 0, 0), (Glo_IndexList{0, 1, 2}));
    EXPECT_EQ(g.GetCoordinate(0).x, 0.0f);   // -1 is the fourth position
    EXPECT_EQ(g.GetCoordinate(0).y, 1.0f);
    EXPECT_EQ(g.GetCoordinate(2).x, 1.0f);
    EXPECT_EQ(g.GetCoordinate(2).y, 0.0f);
    // Every combination of position, texture and normal is a vertex of its own; a plain corner of
    // position 4 is the one the first face made.
    EXPECT_EQ(Corners(t, 0, 1), (Glo_IndexList{3, 4, 5, 0}));
    EXPECT_EQ(g.GetTextureVertex(3).x, 0.5f);
    EXPECT_EQ(g.GetTextureVertex(3).z, 0.0f);   // two numbers: w is 0
    EXPECT_EQ(g.GetTextureVertex(5).z, 3.0f);
    EXPECT_EQ(g.GetNormal(4).y, 1.0f);
    EXPECT_EQ(Corners(t, 0, 2), (Glo_IndexList{6, 2, 1}));   // 1 / 2 is position 1 with texture 2
    EXPECT_EQ(g.GetTextureVertex(6).z, 3.0f);
    EXPECT_EQ(Corners(t, 0, 3).size(), 3u);   // 1-2 is the corners 1 and -2
    EXPECT_EQ(g.GetCoordinate(Corners(t, 0, 3)[1]).y, 1.0f);
    // "fo" reads the number after the slash as the normal.
    EXPECT_EQ(g.GetNormal(Corners(t, 0, 4)[1]).y, 1.0f);
    EXPECT_EQ(g.GetNormal(Corners(t, 0, 4)[2]).x, 1.0f);
    EXPECT_EQ(Corners(t, 0, 5)[0], Corners(t, 0, 5)[1]);
    EXPECT_NE(Corners(t, 0, 5)[0], Corners(t, 0, 5)[2]);
    uint8_t colour[4];
    t.SetCurrentGroup(0);
    t.GetPolygonColour(0, colour);
    EXPECT_EQ(MeshColour({colour[0], colour[1], colour[2], colour[3]}), (MeshColour{0, 255, 255, 255}));
}

TEST(OBJImporter, BadStatementsGiveTheirTexts) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"v 1 2\n", "Not enough space coordinates in vertex in .obj file"},
        {"v 1 2 3 # note\n", "Expected number in .obj file"},
        {"v 1 x 3\n", "Expected number in .obj file"},
        {"vn 1 2\n", "Not enough coordinates in normal vertex in .obj file"},
        {"vt 1\n", "Not enough coordinates in texture vertex in .obj file"},
        {"g", "Expected group name"},
        {"v 0 0 0\nf 1.5 1 1\n", "Expected integer coordinate index"},
        {"v 0 0 0\nf 1, 1, 1\n", "Expected slash in coordinate list"},
        {"v 0 0 0\nf 1 1 1 # no comments inside a face\n", "Expected slash in coordinate list"},
        {"v 0 0 0\nf 1 2 1\n", "Spatial coordinate not specified before face statement in .obj file"},
        {"v 0 0 0\nf 0 1 1\n", "Spatial coordinate not specified before face statement in .obj file"},
        {"v 0 0 0\nf -2 1 1\n", "Spatial coordinate not specified before face statement in .obj file"},
        {"v 0 0 0\nf 1/1 1 1\n", "Texture vertex not specified before face statement in .obj file"},
        {"v 0 0 0\nf 1//1 1 1\n", "Normal not specified before face statement in .obj file"},
        {"v 0 0 0\nf 1/ /\n", "Normal not specified before face statement in .obj file"},
        {"v 0 0 0\nf 99999999999999999999 1 1\n", "Spatial coordinate not specified before face statement in .obj file"},
        {"12 13\n", "Unexpected token in .obj file"},
        {"* v\n", "Unexpected token in .obj file"},
    };
    for (const Case& c : cases) {
        OV_Translator t;
        EXPECT_EQ(FormatErrorText([&] { ImportText(c.text, t); }), c.error) << c.text;
    }
}

TEST(OBJImporter, AcceptsLineEndsOfEveryKindAndOtherStatements) {
    OV_Translator t;
    ImportText("mtllib x.mtl\r\nv 0 0 0\rv 1 0 0\n\rv 0 1 0\r\nusemtl red\ns 1\nf 1 2 3", t);
    ASSERT_EQ(t.GroupCount(), 1);
    EXPECT_EQ(t.GroupAt(0).PolygonCount(), 1);
    EXPECT_EQ(t.GroupAt(0).VertexCount(), 3);
    OV_Translator last;
    ImportText("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nv 4 5 6", last);   // the last number at the very end
    EXPECT_EQ(last.GroupAt(0).PolygonCount(), 1);
}

struct CancellingUser : UserFeedback {
    bool IsCancelKeyDown() override { return true; }
};

TEST(OBJImporter, TheUsersCancelEndsTheImport) {
    CancellingUser user;
    User_SetFeedback(&user);
    OV_Translator t;
    EXPECT_THROW(ImportText("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", t), User_KeyCancelX);
    User_SetFeedback(nullptr);
}

TEST(OBJExporter, WritesTheHeaderGroupsAndFivePlaces) {
    OV_Translator t;
    t.BeginImport();
    t.SelectGroup(0);
    t.SetGroupName("my part\x7F\xE9");
    t.SetPosition(0, 0, 0, 0);
    t.SetPosition(1, 1.5, -2, 0.123456);
    t.SetPosition(2, 0, 1, 0);
    for (int i = 0; i < 3; ++i) t.SetNormal(i, 0, 0, 1);
    const uint8_t c[4] = {};
    t.AddPolygon(0, {0, 1, 2}, c);
    t.SelectGroup(1);
    t.SetGroupName("second");
    t.SetPosition(0, 1, 1, 1);
    t.SetPosition(1, 2, 1, 1);
    t.SetTextureCoordinate(0, 0.5f, 0.25f, 0);
    t.AddPolygon(0, {1, 0}, c);
    t.EndImport();
    EXPECT_EQ(ExportText(t),
              "# .obj file created by Orvane\n"
              "\n# group number 0 - \"my part\x7F\xE9\"\ng my_part__\n"
              "v 0.00000 0.00000 0.00000\nvn 0.00000 0.00000 1.00000\n"
              "v 1.50000 -2.00000 0.12346\nvn 0.00000 0.00000 1.00000\n"
              "v 0.00000 1.00000 0.00000\nvn 0.00000 0.00000 1.00000\n"
              "f 1//1 2//2 3//3 \n"
              "\n# group number 1 - \"second\"\ng second\n"
              "v 1.00000 1.00000 1.00000\nvt 0.50000 0.25000 0.00000\n"
              "v 2.00000 1.00000 1.00000\nvt 0.00000 0.00000 0.00000\n"
              "f 5/5 4/4 \n");
}

TEST(OBJImporter, MutationsNeverEscapeTheReadersFailures) {
    const std::string text = "# model\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\n"
                             "g front\nf 1/1/1 2/2/1 3/1/1 4/2/1\ng back\nf -1 -2 -3\nfo 1/1 2/1 3/1\n";
    const Bytes original(text.begin(), text.end());
    for (uint32_t seed = 0; seed < 600; ++seed) {
        OV_Translator t;
        try {
            ByteReader in(Mutate(original, seed));
            Fm_OBJImporter().Import(t, in.stream);
        } catch (const Glo_ExceptionX&) {
        } catch (const Env_ExceptionX&) {
        }
    }
}

// ---- Against the outside reader ----------------------------------------------------------------------------------
struct Figures {
    long long triangles = -1;
    double box[6] = {0, 0, 0, 0, 0, 0};
};

bool HaveAssimp() { return RunCommand("command -v assimp").find("assimp") != std::string::npos; }

Figures AssimpFigures(const std::string& file) {
    const std::string out = RunCommand("assimp info '" + file + "' 2>&1");
    Figures f;
    std::smatch m;
    if (std::regex_search(out, m, std::regex("Faces:\\s+(\\d+)"))) f.triangles = std::stoll(m[1]);
    const std::string number = "(-?[0-9.e+-]+)";
    if (std::regex_search(out, m, std::regex("Minimum point\\s+\\(" + number + " " + number + " " + number + "\\)")))
        for (int k = 0; k < 3; ++k) f.box[k] = std::stod(m[size_t(k) + 1]);
    if (std::regex_search(out, m, std::regex("Maximum point\\s+\\(" + number + " " + number + " " + number + "\\)")))
        for (int k = 0; k < 3; ++k) f.box[k + 3] = std::stod(m[size_t(k) + 1]);
    return f;
}

Figures OurFigures(const std::string& fac) {
    const std::string out = RunCommand(BinaryDir() + "/animator/exchange/exchange_convert --dump '" + fac + "' 2>&1");
    Figures f;
    std::smatch m;
    if (std::regex_search(out, m, std::regex("triangles (\\d+)\\n$"))) f.triangles = std::stoll(m[1]);
    if (std::regex_search(out, m, std::regex("bbox (\\S+) (\\S+) (\\S+) (\\S+) (\\S+) (\\S+)")))
        for (int k = 0; k < 6; ++k) f.box[k] = std::stod(m[size_t(k) + 1]);
    return f;
}

void ExpectSameFigures(const Figures& a, const Figures& b, const std::string& what) {
    EXPECT_GT(a.triangles, 0) << what;
    EXPECT_EQ(a.triangles, b.triangles) << what;
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(a.box[k], b.box[k], 1e-4) << what << " box value " << k;
}

TEST(OBJConversion, AgreesWithTheOutsideReader) {
    if (!HaveAssimp()) GTEST_SKIP() << "assimp is not installed";
    TempDir dir;
    const std::string tool = BinaryDir() + "/animator/exchange/exchange_convert";
    WriteFile(dir.File("lshape.obj"),
              "# an L outline, a textured quad and a triangle named from the end\n"
              "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 1 1 0\nv 1 3 0\nv 0 3 0\nv 5 5 5\nv 6 5 5\nv 6 6 5.5\nv 5 6 5.5\n"
              "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
              "g outline\nf 1//1 2//1 3//1 4//1 5//1 6//1\n"
              "g panel\nf 7/1 8/2 9/3 10/4\n"
              "g tail\nf -1 -2 -3\n");
    WriteFile(dir.File("cube.obj"), "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                                    "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n");
    RunCommand("cd '" + dir.path + "' && assimp export lshape.obj fromassimp.obj >/dev/null 2>&1");
    for (const char* name : {"lshape", "cube", "fromassimp"}) {
        const std::string obj = dir.File(std::string(name) + ".obj"), fac = dir.File(std::string(name) + ".fac");
        ASSERT_EQ(RunCommand(tool + " '" + obj + "' '" + fac + "' 2>&1"), "") << name;
        const Figures ours = OurFigures(fac);
        ExpectSameFigures(ours, AssimpFigures(obj), name);
        // And back: the OBJ written from the VIRU file reads in the outside reader with the same figures.
        const std::string back = dir.File(std::string(name) + "_back.obj");
        ASSERT_EQ(RunCommand(tool + " '" + fac + "' '" + back + "' 2>&1"), "") << name;
        ExpectSameFigures(ours, AssimpFigures(back), std::string(name) + " written back");
    }
}

} // namespace
