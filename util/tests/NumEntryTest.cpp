// Number text classes, the edit check, '@' expressions and committing entries.
#include "util/NumEntry.h"

#include "util/NumText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A counted string of a C text.
struct P {
    explicit P(const char* s) { bytes[0] = uint8_t(std::strlen(s)); std::memcpy(bytes + 1, s, bytes[0]); }
    const PStr* operator&() const { return bytes; }
    PStr bytes[256];
};

std::string Text(const PStr* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

int16_t Classify(const char* s) { return Num_Classify(int32_t(std::strlen(s)), s); }

TEST(NumEntry, ClassifiesTexts) {
    struct Case { const char* text; int16_t expected; };
    const Case cases[] = {
        {"", 0}, {"-", -1}, {"-.", -2}, {"1e", 2}, {"1e-", 2}, {"@", 4}, {"@+", 4}, {"o", 5}, {"off", 5},
        {"On", 5}, {"of", 5}, {"onn", 0}, {"12a", 6}, {"1.5B", 6}, {"ff", 7}, {" ", 7}, {"3 4", 7}, {"1a2", 0},
        {"@+.5", 0}, {"+5", -1}, {"5", 1}, {"12 ", 7}, {"12E", 2}, {"12C", 7}, {"1x", 0}, {"--", 0},
        {"1.5", 2}, {".5", 2}, {"2.", 2}, {"1e3", 2}, {"-1.5", -2}, {"1e-5", 2}, {"@*12e5", 4}, {"@*1e5", 0},
        {"@+10%;@-1", 4}, {"@#;@!", 4}, {"@2", 4}, {"@*2.5e-3%", 4}, {"@#2", 0}, {"1e5a", 6},
    };
    for (const Case& k : cases) EXPECT_EQ(Classify(k.text), k.expected) << '"' << k.text << '"';
    EXPECT_TRUE(Num_IsInteger(2, "-3"));
    EXPECT_FALSE(Num_IsUnsignedInteger(2, "-3"));
    EXPECT_TRUE(Num_IsNumber(3, "1.5"));
    EXPECT_TRUE(Num_IsExpression(3, "@*2"));
    EXPECT_TRUE(Num_IsUnsignedClass(2, "ff"));
}

TEST(NumEntry, ChecksKeystrokesAgainstInputKinds) {
    struct Case { int16_t kind; const char* text; const char* typed; uint32_t selection; bool accepted; };
    const Case cases[] = {
        {102, "", "-", 0, true},
        {1, "", "-", 0, false},
        {101, "", "@", 0, true},
        {1, "12", "@", 0x00020002, false},
        {1, "12", "\x08", 0, true},                 // backspace at the start: text unchanged, "12" checked
        {1, "1-", "\x08", 0x00020002, true},        // removes '-'
        {1, "1-2", "5", 0x00010002, true},          // '-' replaced
        {1, "1-2", "\x1C", 0, true},                // arrow keys pass unchecked
        {4, "1.5", "e", 0x00030003, true},
        {5, "", "0", 0, false},                     // kind 5 needs a value above 0
        {5, "", "3", 0, true},
        {7, "o", "f", 0x00010001, true},
        {9, "", "F", 0, true},
        {8, "12", "a", 0x00020002, true},
        {3, "", "x", 0, false},
        {0, "", "x", 0, true},
        {6, "", "1", 0, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Num_CheckEdit(k.kind, &P(k.text), &P(k.typed), k.selection), k.accepted)
            << "kind " << k.kind << " text '" << k.text << "' typed '" << k.typed << "'";

    EXPECT_TRUE(Str_CheckEditLength(3, &P(""), &P("abc"), 0));
    EXPECT_FALSE(Str_CheckEditLength(3, &P(""), &P("abcd"), 0));
    EXPECT_FALSE(Str_CheckEditLength(3, &P("abc"), &P("d"), 0x00030003));
    EXPECT_TRUE(Str_CheckEditLength(3, &P("abc"), &P("d"), 0x00020003));
    EXPECT_TRUE(Str_CheckEditLength(3, &P("abc"), &P("\x08"), 0x00030003));
}

TEST(NumEntry, EditsSelectionsInPlace) {
    P text("abcdef");
    Str_ReplaceSelection(text.bytes, 2, 4, &P("XY"));
    EXPECT_EQ(Text(text.bytes), "aXYdef");
    Str_ReplaceSelection(text.bytes, 99, 99, &P("!"));
    EXPECT_EQ(Text(text.bytes), "aXYdef!");
    Str_DeleteSelection(text.bytes, 3, 3);
    EXPECT_EQ(Text(text.bytes), "aYdef!");
    Str_DeleteSelection(text.bytes, 1, 1);
    EXPECT_EQ(Text(text.bytes), "aYdef!");
    Str_DeleteSelection(text.bytes, 2, 4);
    EXPECT_EQ(Text(text.bytes), "aef!");
}

TEST(NumEntry, EvaluatesExpressions) {
    struct Case { const char* text; double start; double expected; };
    const Case cases[] = {
        {"@*2", 3, 6}, {"@2", 3, 6}, {"@+10%", 50, 55}, {"@/0", 7, 7}, {"@$", 4, 0.25}, {"@$", 0, 0},
        {"@#;@!", -3, -3}, {"@*50%;@+1", 10, 6}, {"@", 9, 9}, {"@+", 9, 9}, {"@*", 9, 9}, {"@-20", 5, -15},
        {"@/50%", 10, 20}, {"@^2", 3, 9}, {"@-10%;@*2", 100, 180}, {"@*1.5e1", 2, 30},
    };
    for (const Case& k : cases) EXPECT_NEAR(Num_EvalExpression(&P(k.text), k.start), k.expected, 1e-12) << k.text;
}

TEST(NumEntry, NumberKindsShapeExpressionResultsOnly) {
    EXPECT_EQ(Num_ParseText(&P("@-20"), 5, 1), 0);
    EXPECT_EQ(Num_ParseText(&P("@-20"), 5, 2), -15);
    EXPECT_EQ(Num_ParseText(&P("-20"), 5, 1), -20);
    EXPECT_EQ(Num_ParseText(&P("@*2.6"), 1, 2), 3);
    EXPECT_EQ(Num_ParseInt(&P("@*2.6"), 1, 2), 2);
    EXPECT_EQ(Num_ParseText(&P("@+0.4"), 1, 6), 0);
    EXPECT_EQ(Num_ParseText(&P("@-1.6"), 0, 6), -2);
    EXPECT_EQ(Num_ParseInt(&P("@-1.6"), 0, 6), 0);
    EXPECT_EQ(Num_ParseInt(&P("@*10e20"), 1, 2), 2147483647);
    EXPECT_EQ(Num_ParseInt(&P("@-10e20"), 1, 2), -2147483647 - 1);
    EXPECT_EQ(Num_ParseInt(&P("99999999999"), 1, 2), 2147483647);
    EXPECT_EQ(Num_TextToReal(&P("-")), 0);
    EXPECT_EQ(Num_TextToReal(&P(".")), 0);
    EXPECT_EQ(Num_TextToLong(&P("")), 0);
}

TEST(NumEntry, CommitsOnlyRealChanges) {
    int16_t decimals, notation;
    Num_GetFormatDefaults(&decimals, &notation);
    Num_SetFormatDefaults(4, 0);
    double value = 1.23456789;
    PStr shown[256];
    Num_FormatDefault(shown, value);
    EXPECT_FALSE(Num_ApplyTextToReal(shown, &value, 4));
    EXPECT_EQ(value, 1.23456789);   // the full precision is kept
    EXPECT_TRUE(Num_ApplyTextToReal(&P("2"), &value, 4));
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(Num_ApplyTextToReal(&P("2.0000"), &value, 4));
    EXPECT_FALSE(Num_ApplyTextToReal(&P("@*1"), &value, 4));
    EXPECT_TRUE(Num_ApplyTextToReal(&P("@*2"), &value, 4));
    EXPECT_EQ(value, 4);
    Num_SetFormatDefaults(decimals, notation);

    int32_t n = 7;
    EXPECT_FALSE(Num_ApplyTextToInt(&P("7"), &n, 2));
    EXPECT_TRUE(Num_ApplyTextToInt(&P("007"), &n, 2));   // another text of the same number
    EXPECT_EQ(n, 7);
    EXPECT_FALSE(Num_ApplyTextToInt(&P("@*1"), &n, 2));

    int16_t s = 1;
    EXPECT_TRUE(Num_ApplyTextToShort(&P("@*70000"), &s, 2));
    EXPECT_EQ(s, 32760);
    s = 1;
    EXPECT_TRUE(Num_ApplyTextToShort(&P("70000"), &s, 2));
    EXPECT_EQ(s, 32760);   // clamped like expressions, not cut to the low 16 bits (4464)
    EXPECT_TRUE(Num_ApplyTextToShort(&P("-70000"), &s, 2));
    EXPECT_EQ(s, -32760);
}

TEST(NumEntry, DigitReaders) {
    EXPECT_EQ(Num_DecimalToInt(&P("1234")), 1234);
    EXPECT_EQ(Num_HexToInt(&P("1F-a")), 0x1FA);
    EXPECT_EQ(Num_RadixToInt(&P("16#F1")), 0xF + 1 * 16);   // least significant digit first
    EXPECT_EQ(Num_RadixToInt(&P("2#011")), 0 + 2 + 4);
    EXPECT_EQ(Num_RadixToInt(&P("36#z")), 35);
    EXPECT_EQ(Num_RadixToInt(&P("10")), 0);
    EXPECT_EQ(Char_DigitValue('?'), 36);
    EXPECT_TRUE(Str_IsDigitsMinusPoint(&P("-1.5")));
    EXPECT_FALSE(Str_IsDigitsMinusPoint(&P("1e5")));
}

} // namespace
