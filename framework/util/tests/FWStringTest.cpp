// Strings: truncation of fixed strings, growth steps of dynamic strings, ordering and number texts.
#include "framework/util/FWString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

std::string Text(const FWString& s) { return std::string(s.GetText(), s.GetLength()); }

TEST(FWStr, KeepsFirstNCharactersAndIgnoresAppendWhenFull) {
    FWStr<31> s;
    s.AssignCString("0123456789012345678901234567890123456789");
    EXPECT_EQ(s.GetLength(), 31u);
    EXPECT_EQ(Text(s), "0123456789012345678901234567890");
    s.AppendCString("xyz");
    EXPECT_EQ(s.GetLength(), 31u);
    EXPECT_EQ(s.GetText()[31], 0);
}

TEST(FWStr, NegativeLengthIsTakenAsUnsignedAndClamped) {
    FWStr<63> s;
    s.SetLength(static_cast<uint32_t>(-1));
    EXPECT_EQ(s.GetLength(), 63u);
    EXPECT_EQ(s.GetText()[63], 0);
}

TEST(FWDynamicString, BlockGrowsAndShrinksInStepsOf32) {
    FWDynamicString s;
    EXPECT_EQ(s.GetCapacity(), 32u);
    s.AssignString(FWStr<63>("0123456789012345678901234567890"));
    EXPECT_EQ(s.GetLength(), 31u);
    EXPECT_EQ(s.GetCapacity(), 32u);
    s.AppendChar('x');
    EXPECT_EQ(s.GetCapacity(), 64u);
    EXPECT_EQ(Text(s), "0123456789012345678901234567890x");
    s.SetLength(31);
    EXPECT_EQ(s.GetCapacity(), 32u);
    EXPECT_EQ(Text(s), "0123456789012345678901234567890");
    EXPECT_EQ(FWDynamicString::CapacityFor(0xFFFFFFFFu), 32u);
}

TEST(FWDynamicString, AppendingItselfAndLongTexts) {
    FWDynamicString s("abc");
    s.AppendString(s);
    EXPECT_EQ(Text(s), "abcabc");
    std::string big(1000, 'q');
    s.AppendCString(big.c_str());
    EXPECT_EQ(s.GetLength(), 1006u);
    FWDynamicString copy(s);
    EXPECT_TRUE(copy.IsEqual(s));
    FWDynamicString fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.GetLength(), 0u);
}

TEST(FWString, IsLessComparesSignedBytes) {
    struct Case { const char* a; const char* b; bool less; } cases[] = {
        {"B", "a", true}, {"a", "B", false}, {"ab", "a", false}, {"a", "ab", true},
        {"\xE9t", "a", true}, {"a", "a", false}, {"", "a", true},
        {"a\xE9", "a", true}, {"a", "a\xE9", false},
    };
    for (const auto& c : cases) {
        FWStr<31> a(c.a);
        EXPECT_EQ(a.IsLessCString(c.b), c.less) << c.a << " < " << c.b;
        EXPECT_EQ(a.IsLess(FWStr<31>(c.b)), c.less) << c.a << " < " << c.b;
    }
}

TEST(FWString, EqualityUsesLengthAndBytes) {
    FWStr<31> a("abc");
    FWDynamicString b("abc");
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(a.IsEqualCString("abc"));
    EXPECT_TRUE(a.IsNotEqualCString("abcd"));
    EXPECT_TRUE(a.IsNotEqualCString("ab"));
}

TEST(FWString, EraseReplaceAndSubstring) {
    FWDynamicString s("hello world");
    s.Erase(5, 11);
    EXPECT_EQ(Text(s), "hello");
    s.Erase(2, 2);
    EXPECT_EQ(Text(s), "hello");
    FWStr<31> there("there, big");
    s.Replace(&there, 1, 4);
    EXPECT_EQ(Text(s), "hthere, bigo");
    s.Replace(nullptr, 0, 3);
    EXPECT_EQ(Text(s), "hthere, bigo");
    FWStr<31> sub;
    s.GetSubstring(1, 5, sub);
    EXPECT_EQ(Text(sub), "there");

    FWStr<31> fixed("0123456789012345678901234567890");
    FWStr<31> ins("ABC");
    fixed.Replace(&ins, 0, 0);
    EXPECT_EQ(Text(fixed), "ABC0123456789012345678901234567");
}

TEST(FWString, NumberTexts) {
    struct RealCase { double v; int16_t width, precision; const char* text; } reals[] = {
        {2.0, 0, 3, "2.0"}, {2.5, 0, 3, "2.5"}, {0.0, 0, 3, "0.0"}, {-0.25, 8, 4, " -0.25"},
        {200.0, 0, 0, "200"}, {1.125, 0, 6, "1.125"}, {100.0, 0, 2, "100.0"},
    };
    FWStr<255> s;
    for (const auto& c : reals) {
        s.SetReal(c.v, c.width, c.precision);
        EXPECT_EQ(Text(s), c.text) << c.v;
    }
    struct PadCase { int32_t v, width; const char* text; } pads[] = {
        {5, 3, "005"}, {-5, 4, "00-5"}, {1234, 2, "1234"}, {0, 0, "0"},
    };
    for (const auto& c : pads) {
        s.SetIntegerPadded(c.v, c.width);
        EXPECT_EQ(Text(s), c.text);
    }
    s.SetInteger(-2147483647 - 1);
    EXPECT_EQ(Text(s), "-2147483648");
}

TEST(FWString, DurationTexts) {
    struct Case { int32_t ticks; const char* text; } cases[] = {
        {0, "0 sec"}, {59, "0 sec"}, {65 * 60, "1 min, 5 sec"}, {3725 * 60, "1 hr, 2 min, 5 sec"},
        {3600 * 60, "1 hr, 0 sec"}, {60 * 60, "1 min, 0 sec"}, {125 * 3600 * 60, "125 hr, 0 sec"},
    };
    FWStr<255> s;
    for (const auto& c : cases) {
        s.SetDuration(c.ticks);
        EXPECT_EQ(Text(s), c.text) << c.ticks;
    }
}

TEST(FWString, ByteSizeTexts) {
    struct Case { int32_t n; const char* text; } cases[] = {
        {0, "0 bytes"}, {1, "1 byte"}, {2, "2 bytes"}, {-3, "-3 bytes"}, {1023, "1023 bytes"},
        {1024, "1.0 KB"}, {1536, "1.5 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"},
    };
    FWStr<255> s;
    for (const auto& c : cases) {
        s.SetByteSize(c.n);
        EXPECT_EQ(Text(s), c.text) << c.n;
    }
}

TEST(FWString, ReadsNumbersBack) {
    EXPECT_EQ(FWStr<31>("-").ToDouble(), 0.0);
    EXPECT_EQ(FWStr<31>(".").ToDouble(), 0.0);
    EXPECT_EQ(FWStr<31>("").ToDouble(), 0.0);
    EXPECT_EQ(FWStr<31>("-1.5").ToDouble(), -1.5);
    EXPECT_EQ(FWStr<31>("12ab").ToLong(), 12);
    EXPECT_EQ(FWStr<31>("  -7").ToLong(), -7);
    EXPECT_EQ(FWStr<31>("x").ToLong(), 0);
}

TEST(FWString, NumbersIgnoreTheUserLocale) {
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale (scripts/setup.sh makes it)";
    FWStr<255> s;
    s.SetReal(2.5, 0, 2);
    EXPECT_EQ(Text(s), "2.5");
    EXPECT_EQ(FWStr<31>("1.25").ToDouble(), 1.25);
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
