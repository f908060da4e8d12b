// The format library's frame and helpers: exceptions, the counted start, the registry and its lookup,
// materials, extended reals, the stream helpers and the tokenizer.
#include "animator/exchange/glossanlib/GloModules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animator/exchange/glossanlib/FmFact.h"
#include "animator/exchange/glossanlib/GloAciColors.h"
#include "animator/exchange/glossanlib/FmOBJ.h"
#include "animator/exchange/glossanlib/GloStreams.h"
#include "animator/exchange/glossanlib/GloTextReader.h"
#include "animator/exchange/tests/TestSupport.h"
#include "framework/tarvik/Env_Init.h"

namespace {

TEST(GlossanExceptions, NullTexts) {
    Glo_FormatErrorX error(nullptr);
    EXPECT_EQ(error.GetErrorText(), nullptr);
    Glo_FormatCantSupportX cant(nullptr);
    EXPECT_STREQ(cant.GetErrorText(), "");
    char text[] = "bad";
    Glo_FormatErrorX copy(text);
    text[0] = 'x';   // the exception keeps its own copy
    Glo_FormatErrorX second(copy);
    EXPECT_STREQ(second.GetErrorText(), "bad");
}

// An importer that answers from a fixed verdict and counts its probes.
struct ProbeImporter : Glo_Importer {
    ProbeImporter(uint32_t type, bool accepts, int* probes) : type(type), accepts(accepts), probes(probes) {}
    uint32_t GetFileType() const override { return type; }
    const char* GetExtension() const override { return "x"; }
    const char* GetDescription() const override { return "probe"; }
    bool CanRead(Strm_Stream&) override { ++*probes; return accepts; }
    void Import(Glo_ImportTarget&, Strm_Stream&) override {}
    Glo_Importer* Clone() const override { return new ProbeImporter(*this); }
    uint32_t type;
    bool accepts;
    int* probes;
};

TEST(GlossanRegistry, CountedStartAndTwoLookupPasses) {
    const int32_t environments = Env_GetEnvironmentCount();
    Glo_Initialize();
    Glo_Initialize();   // only counts
    ASSERT_TRUE(Glo_HasRegistry());
    std::vector<Glo_Importer*> list{nullptr};
    Glo_GetImporters(list);
    EXPECT_TRUE(list.empty());

    int probesA = 0, probesB = 0;
    ProbeImporter a(FourCC("AAAA"), false, &probesA), b(FourCC("BBBB"), true, &probesB);
    Glo_RegisterImporter(a);
    Glo_RegisterImporter(b);
    Glo_RegisterImporter(b);   // the same prototype twice: two entries, the first wins
    Glo_GetImporters(list);
    ASSERT_EQ(list.size(), 3u);
    Strm_MemoryStream stream;
    EXPECT_EQ(Glo_FindImporter(FourCC("BBBB"), stream), list[1]);
    EXPECT_EQ(probesA, 0);
    EXPECT_EQ(Glo_FindImporter(FourCC("VIRU"), stream), list[1]);   // found in the content pass
    EXPECT_EQ(probesA, 1);
    // Nobody accepts: every importer is asked once more in the second pass than its type matched.
    static_cast<ProbeImporter*>(list[1])->accepts = false;
    static_cast<ProbeImporter*>(list[2])->accepts = false;
    probesA = probesB = 0;
    EXPECT_EQ(Glo_FindImporter(FourCC("AAAA"), stream), nullptr);
    EXPECT_EQ(probesA, 2);
    EXPECT_EQ(probesB, 2);

    Glo_Terminate();
    EXPECT_TRUE(Glo_HasRegistry());
    Glo_Terminate();
    EXPECT_FALSE(Glo_HasRegistry());
    EXPECT_EQ(Env_GetEnvironmentCount(), environments);
}

TEST(GlossanRegistry, ModuleDescriptors) {
    Fm_FactImporter factIn;
    Fm_FactExporter factOut;
    Fm_OBJImporter objIn;
    Fm_OBJExporter objOut;
    EXPECT_EQ(factIn.GetFileType(), 0x56495255u);
    EXPECT_EQ(factOut.GetFileType(), factIn.GetFileType());
    EXPECT_STREQ(factOut.GetExtension(), "fac");
    EXPECT_STREQ(factIn.GetDescription(), "Orvane VIRU file");
    EXPECT_EQ(factOut.GetMaxPolygonVertices(), 4);
    EXPECT_EQ(objIn.GetFileType(), FourCC("OBJ0"));
    EXPECT_STREQ(objOut.GetExtension(), "obj");
    EXPECT_STREQ(objIn.GetDescription(), "Alias .obj file");
    EXPECT_EQ(objOut.GetMaxPolygonVertices(), 0);
}

TEST(GlossanMaterial, DefaultsAndDeepCopies) {
    Glo_Material m;
    EXPECT_EQ(m.specularSize, 200.0f);
    EXPECT_EQ(m.refractionIndex, 1.0f);
    EXPECT_EQ(m.diffuseColour.a, 0.0f);
    EXPECT_EQ(m.flag5, 1);
    auto* texture = new Glo_Texture;
    texture->imageName = "wood.pict";
    texture->imageFolders = {"maps", "wood"};
    m.AddTexture(texture);
    m = m;   // assigning a material to itself keeps it
    ASSERT_TRUE(m.HasTextures());
    EXPECT_EQ(m.GetLastTexture(), texture);
    Glo_Material other;
    other.AddTexture(new Glo_Texture);
    other = m;   // replaces the old texture by a clone
    ASSERT_EQ(other.GetTextures().size(), 1u);
    auto* clone = dynamic_cast<Glo_Texture*>(other.GetLastTexture());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, texture);
    EXPECT_EQ(clone->imageFolders, texture->imageFolders);
}

TEST(FormatNames, DoublesAsExtendedReals) {
    struct Case {
        double value;
        Bytes ext80;
    } cases[] = {
        {0.0, Bytes(10, 0)},
        {-0.0, Bytes(10, 0)},
        {1.0, {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {-1.0, {0xBF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {0.5, {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {2.0, {0x40, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {44100.0, {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
        {0.1, {0x3F, 0xFB, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xD0, 0x00}},
        {HUGE_VAL, {0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
        {-HUGE_VAL, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1.7976931348623157e308, {0x43, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 0x00}},
        {4.9406564584124654e-324, {0x3B, 0xCD, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {2.2250738585072009e-308, {0x3C, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0x00}},   // largest subnormal
    };
    for (const Case& c : cases) {
        uint8_t ext80[10], ext96[12];
        Fm_DoubleToExtended(&c.value, ext80);
        EXPECT_EQ(Bytes(ext80, ext80 + 10), c.ext80) << c.value;
        Fm_DoubleToExtended96(&c.value, ext96);
        Bytes expected96 = {c.ext80[0], c.ext80[1], 0, 0};
        expected96.insert(expected96.end(), c.ext80.begin() + 2, c.ext80.end());
        EXPECT_EQ(Bytes(ext96, ext96 + 12), expected96) << c.value;
    }
}

TEST(GlossanStreams, TextsNumbersAndPackedColours) {
    Strm_MemoryStream out;
    Strm_DataStream s(out);
    Glo_WritePaddedString(s, "abc");
    Glo_WritePaddedString(s, "abcd");
    Glo_WriteUnsigned(s, 0x010203, 3);
    Glo_WritePackedColour(s, 0, 0, 0);
    Glo_WritePackedColour(s, 1, 0.5f, 0.25f);
    const Bytes expected = {'a', 'b', 'c', 0, 'a', 'b', 'c', 'd', 0, 0, 1, 2, 3, 0, 0, 0, 0,
                            // exponent 1: R9 = 256 (its ninth bit), G9 = 128, B9 = 64
                            0x80 | 17, 0x00, 0x80, 0x40};
    EXPECT_EQ(StreamBytes(out), expected);
    ByteReader in(expected);
    Strm_DataStream r(in.stream);
    std::string text;
    EXPECT_EQ(Glo_ReadPaddedString(r, text), 4);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(Glo_ReadPaddedString(r, text), 6);
    EXPECT_EQ(text, "abcd");
    EXPECT_EQ(Glo_ReadUnsigned(r, 3), 0x010203u);
}

TEST(GlossanStreams, ChunkWritersAndSearch) {
    Strm_MemoryStream out;
    Strm_DataStream s(out);
    {
        Glo_FormWriter form(s, FourCC("TEST"));
        {
            Glo_ChunkWriter a(s, FourCC("AAAA"));
            s.WriteUInt8(7);
        }
        {
            Glo_FormWriter inner(s, FourCC("NEST"));
        }
        Glo_ShortChunkWriter b(s, FourCC("BBBB"));
        s.WriteUInt16(9);
    }
    const Bytes expected = ByteBuilder()
                               .Form("TEST", ByteBuilder()
                                                 .Chunk("AAAA", ByteBuilder().U8(7))
                                                 .Form("NEST", ByteBuilder())
                                                 .Tag("BBBB").U16(2).U16(9))
                               .b;
    ASSERT_EQ(StreamBytes(out), expected);
    ByteReader in(expected);
    Strm_DataStream r(in.stream);
    uint32_t size, type;
    ASSERT_TRUE(Glo_ReadFormHeader(r, size, type));
    EXPECT_EQ(type, FourCC("TEST"));
    const uint64_t start = in.stream.GetPosition();
    EXPECT_TRUE(Glo_FindChunk(r, FourCC("AAAA")));
    EXPECT_EQ(in.stream.GetPosition(), start);
    EXPECT_FALSE(Glo_FindChunk(r, FourCC("BBBB")));   // behind a nested form
    EXPECT_EQ(in.stream.GetPosition(), start);
}

std::vector<std::string> Tokens(const std::string& text) {
    ByteReader in(Bytes(text.begin(), text.end()));
    Glo_TextReader reader(in.stream);
    std::vector<std::string> out;
    Glo_Token t;
    do {
        reader.Next(t);
        static const char* kinds[] = {"int", "char", "real", "id", "eol", "end", "none"};
        std::string s = kinds[int(t.kind)];
        if (t.kind == Glo_TokenKind::Character) s += std::string(":") + t.character;
        else if (t.kind != Glo_TokenKind::EndOfLine && t.kind != Glo_TokenKind::EndOfData) s += ":" + t.text;
        out.push_back(s);
    } while (t.kind != Glo_TokenKind::EndOfData && out.size() < 50);
    return out;
}

TEST(GlossanTextReader, TokenRules) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Tokens("- . -1.5e-3 12abc 1.e5"), (V{"char:-", "char:.", "real:-1.5e-3", "id:12abc", "id:1.e5", "end"}));
    EXPECT_EQ(Tokens("a\r\nb\r\rc\n\rd  "), (V{"id:a", "eol", "id:b", "eol", "eol", "id:c", "eol", "id:d", "end"}));
    EXPECT_EQ(Tokens("$x_1.y 42 1-2 -x"), (V{"id:$x_1.y", "int:42", "int:1", "int:-2", "id:-x", "end"}));
    EXPECT_EQ(Tokens("#\xFF" "a"), (V{"char:#", "end"}));
    ByteReader in(Bytes{'a', ' ', 'b'});
    Glo_TextReader reader(in.stream);
    Glo_Token t;
    reader.Next(t);
    reader.Next(t);
    reader.Unread();
    reader.Unread();   // only one token goes back
    reader.Next(t);
    EXPECT_EQ(t.text, "b");
}

} // namespace

namespace {

TEST(GlossanAciColors, TableAndNearestIndex) {
    Glo_AciColor c;
    Glo_GetAciColor(250, c);
    EXPECT_EQ(c.red, 6.0f / 7.0f);
    EXPECT_EQ(c.alpha, 1.0f);
    Glo_GetAciColor(0, c);
    EXPECT_EQ(c.blue, 1.0f);
    Glo_AciColor untouched{0.5f, 0.5f, 0.5f, 0.5f};
    Glo_GetAciColor(256, untouched);
    EXPECT_EQ(untouched.red, 0.5f);
    Glo_GetAciColor(20, c);   // orange: red with a quarter of green
    EXPECT_EQ(c.red, 1.0f);
    EXPECT_EQ(c.green, 0.25f);
    Glo_AciColor light;
    Glo_GetAciColor(21, light);   // lightened half-way
    EXPECT_EQ(light.green, 0.625f);
    Glo_AciColor darker;
    for (int step = 0; step < 4; ++step) {   // every darkening step is darker than the one before
        Glo_GetAciColor(10 + 2 * step, c);
        Glo_GetAciColor(12 + 2 * step, darker);
        EXPECT_LT(darker.red, c.red) << step;
    }
    EXPECT_EQ(Glo_FindAciColor({0, 0, 1, 1}), 1);   // pure red: 1, not 10
    EXPECT_EQ(Glo_FindAciColor({1, 1, 1, 0}), 7);   // white: 7, never 0
    EXPECT_EQ(Glo_FindAciColor({0.3f, 0.3f, 0.3f, 1}), 254);
}

} // namespace
