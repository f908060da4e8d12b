// Counted strings: pool reuse, cutting at 255, edits, searches, placeholders and tab text.
#include "util/CountedStrings.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/util/FWString.h"

namespace {
struct P {
    PStr b[256];
    explicit P(const std::string& s) { Str_CopyCToPascal(b, s.c_str()); }
    operator PStr*() { return b; }
};
std::string S(const PStr* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }
}  // namespace

TEST(CountedStrings, TwentyFirstPoolResultReusesTheFirst) {
    Str_ResetPool();
    PStr* first = Str_PoolPascalFromC("first");
    for (int i = 0; i < 19; ++i) EXPECT_NE(Str_PoolCharText('x'), first);
    PStr* twentyFirst = Str_PoolPascalFromC("again");
    EXPECT_EQ(twentyFirst, first);
    EXPECT_EQ(S(first), "again");
}

TEST(CountedStrings, ConversionsCutAt255) {
    const std::string longText(300, 'q');
    PStr* p = Str_CToPascal(longText.c_str(), nullptr);
    EXPECT_EQ(p[0], 255);
    P a(std::string(100, 'a')), b(std::string(200, 'b'));
    Str_AppendPascal(a, b);
    EXPECT_EQ(a.b[0], 255);
    EXPECT_EQ(a.b[255], 'b');
    Str_AppendCharPascal(a, 'z');
    EXPECT_EQ(a.b[0], 255);
    EXPECT_EQ(a.b[255], 'b');
    char c[256];
    EXPECT_STREQ(Str_PascalToC(P("hi"), c), "hi");
    EXPECT_EQ(S(Str_CodeText(0x54455854)), "TEXT");
    PStr code[256];
    Str_CodeToPascal(0x54455854, code);
    EXPECT_EQ(S(code), "TXET");
    EXPECT_EQ(Str_PascalToCode(code), 0x54455854u);
    EXPECT_EQ(Str_CFindChar(char(0x8E), "caf\x8E"), 3);
    EXPECT_STREQ(Str_BoolText(0x100), "0");
    char inPlace[256] = "abc";
    Str_CToPascalInPlace(inPlace);
    EXPECT_EQ(inPlace[0], 3);
    Str_PascalToCInPlace(inPlace);
    EXPECT_STREQ(inPlace, "abc");
    const std::string half(150, 'h');
    P ab("ab"), h(half);
    PStr* joined = Str_PoolConcat(ab.b, h.b, h.b, static_cast<const PStr*>(nullptr));
    EXPECT_EQ(joined[0], 255);
    EXPECT_EQ(S(joined).substr(0, 3), "abh");
    FWStr<255> fw;
    Str_PascalToString(nullptr, fw);
    EXPECT_TRUE(fw.IsEmpty());
}

TEST(CountedStrings, InsertDeleteAndSubstrings) {
    struct { int position; const char* expected; } inserts[] = {{2, "aXYbc"}, {0, "XYabc"}, {9, "abcXY"}};
    for (auto& c : inserts) {
        P s("abc");
        Str_InsertPascal(P("XY"), s, c.position);
        EXPECT_EQ(S(s), c.expected);
    }
    P full(std::string(254, 'd'));
    Str_InsertPascal(P("XYZ"), full, 1);
    EXPECT_EQ(full.b[0], 255);
    EXPECT_EQ(S(full).substr(0, 4), "XYZd");

    P s("abcdef");
    Str_DeletePascal(s, 3, 2);
    EXPECT_EQ(S(s), "abef");
    P t("abc");
    Str_DeletePascal(t, 2, 10);
    EXPECT_EQ(S(t), "a");
    P u("abc");
    Str_DeletePascal(u, 5, 1);
    EXPECT_EQ(S(u), "abc");
    EXPECT_EQ(S(Str_PoolSubstring(P("abcdef"), 5, 10)), "ef");
    EXPECT_EQ(S(Str_PoolSubstring(P("abcdef"), 7, 1)), "");
    PStr sub[256];
    Str_SubPascal(sub, P("abcdef"), 2, 4);
    EXPECT_EQ(S(sub), "bcd");
    Str_SubPascal(sub, P("abcdef"), 0, 99);
    EXPECT_EQ(S(sub), "abcdef");
    Str_SubPascal(sub, P("abcdef"), 3, 0);
    EXPECT_EQ(S(sub), "");
}

TEST(CountedStrings, SearchesAndComparisons) {
    PStr haystack[4] = {2, 'a', 'b', 'c'};   // a stray 'c' right after the text
    EXPECT_EQ(Str_FindPascalIn(P("bc"), haystack), 0);
    EXPECT_EQ(Str_FindPascalIn(P("b"), haystack), 2);
    EXPECT_EQ(Str_FindPascalIn(P(""), haystack), 1);
    EXPECT_EQ(Str_FindPascal(P("abcabc"), P("ca")), 3);
    EXPECT_EQ(Str_FindPascal(P("abc"), nullptr), 0);
    EXPECT_EQ(Str_ComparePascalBytes(P("ab"), P("abc")), -1);
    EXPECT_EQ(Str_ComparePascalBytes(P("b"), P("abc")), 1);
    EXPECT_EQ(Str_ComparePascalBytes(P("abc"), P("a")), 2);
    EXPECT_EQ(Str_ComparePascal(P("\x80"), P("a")), -1);   // signed bytes sort high characters first
    EXPECT_EQ(Str_ComparePascal(nullptr, P("")), 0);
    EXPECT_EQ(Str_CompareC(nullptr, "a"), -1);
    EXPECT_TRUE(Str_EqualPascal(nullptr, P("")));
    EXPECT_EQ(Str_FindCharPascal('c', P("abc")), 3);
    P spaced(" a b\tc ");
    Str_RemoveSpacesPascal(spaced);
    EXPECT_EQ(S(spaced), "ab\tc");
    Str_RemoveWhiteSpacePascal(spaced);
    EXPECT_EQ(S(spaced), "abc");
    P key("k2"), x("secret");
    Str_XorPascal(x, key);
    EXPECT_NE(S(x), "secret");
    Str_XorPascal(x, key);
    EXPECT_EQ(S(x), "secret");
    const uint8_t list[] = {3, 0, 1, 'a', 0, 2, 'b', 'c'};   // count in memory order (little-endian here)
    PStr out[256] = {9};
    Str_GetListString(out, list, 3);
    EXPECT_EQ(S(out), "bc");
    Str_GetListString(out, list, 2);
    EXPECT_EQ(S(out), "");
    const uint8_t trailing[] = {'a', 0, 'b', 0, 0};
    EXPECT_EQ(Str_TrimmedLength(trailing, 5), 3);
}

TEST(CountedStrings, PlaceholdersAndReplacing) {
    FWStr<255> s("Frame ^0 of ^1"), arg("12");
    Str_ReplaceParam(s, arg, 1);
    EXPECT_STREQ(s.GetText(), "Frame ^0 of 12");
    Str_RemoveParam(s, 0);
    EXPECT_STREQ(s.GetText(), "Frame  of 12");
    Str_ReplaceParam(s, arg, 5);
    EXPECT_STREQ(s.GetText(), "Frame  of 12");
    PStr out[256];
    Str_ReplaceParamPascal(out, P("Error ^0!"), P("1234"), 0);
    EXPECT_EQ(S(out), "Error 1234!");
    Str_ReplaceFirstNoCase(out, P("Hello World"), P("WORLD"), P("there"));
    EXPECT_EQ(S(out), "Hello there");
    Str_ReplaceFirstNoCase(out, P("Hello World"), P("planet"), P("there"));
    EXPECT_EQ(S(out), "Hello World");
    Str_ReplaceAllNoCase(out, P("a-A-a"), P("a"), P("aa"));   // the replacement holds the text found
    EXPECT_EQ(S(out), "aa-aa-aa");
    Str_ReplaceAllNoCase(out, P("xaxax"), P("x"), nullptr);
    EXPECT_EQ(S(out), "aa");
}

TEST(CountedStrings, ReadsTabSeparatedFields) {
    const uint8_t data[] = {'a', '\t', 'b', '\r', 'c'};
    struct { const char* text; int16_t status; int32_t position; } expected[] = {
        {"a", 0, 2}, {"b", 0, 3}, {"", -1, 4}, {"c", 0, 6}, {"", -2, 6}};
    int32_t pos = 0;
    for (auto& e : expected) {
        PStr field[256];
        int16_t status = 99;
        Str_ReadTabField(field, data, 5, &pos, &status);
        EXPECT_EQ(S(field), e.text);
        EXPECT_EQ(status, e.status);
        EXPECT_EQ(pos, e.position);
    }
    int32_t fields = 0, lines = 0;
    Str_TabCounts(data, 5, &fields, &lines);
    EXPECT_EQ(fields, 2);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(Str_TabLineOffset(data, 5, 2), 4);
    EXPECT_EQ(Str_TabLineOffset(data, 5, 9), 6);

    std::string longField(300, 'w');
    longField += "\tx";
    pos = 0;
    PStr field[256];
    int16_t status;
    Str_ReadTabField(field, reinterpret_cast<const uint8_t*>(longField.data()), int32_t(longField.size()), &pos, &status);
    EXPECT_EQ(field[0], 255);
    EXPECT_EQ(pos, 256);
}
