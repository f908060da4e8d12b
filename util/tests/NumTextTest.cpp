// Number, size, duration and date texts.
#include "util/NumText.h"

#include "framework/util/FWString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const PStr* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Restores the process-wide number format after each test.
class NumText : public ::testing::Test {
protected:
    void SetUp() override { Num_GetFormatDefaults(&decimals, &notation); Num_SetFormatDefaults(4, 0); }
    void TearDown() override { Num_SetFormatDefaults(decimals, notation); }
    int16_t decimals = 0, notation = 0;
};

std::string FormatDefault(double v) {
    PStr out[256];
    Num_FormatDefault(out, v);
    return Text(out);
}

TEST_F(NumText, DefaultFormatTidiesTrailingZeros) {
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {2.5, "2.5"}, {3, "3.0"}, {-0.00001, "0.0"}, {1234.56789, "1234.5679"}, {100, "100.0"}, {-2.25, "-2.25"},
    };
    for (const Case& k : cases) EXPECT_EQ(FormatDefault(k.value), k.text) << k.value;
    EXPECT_EQ(FormatDefault(1e300).size(), 255u);   // cut at 255 characters

    Num_SetFormatDefaults(0, 0);
    EXPECT_EQ(FormatDefault(3), "3.");
    Num_SetFormatDefaults(2, 1);
    EXPECT_EQ(FormatDefault(3), "3.0");
    PStr out[256];
    Num_FormatReal(out, 300, 0);
    EXPECT_EQ(Text(out), "300");   // no point: the zeros of the integer stay
    Num_FormatReal(out, 2.5, 3);
    EXPECT_EQ(Text(out), "2.5");
    Num_SprintfReal(out, 2.5, 1, 3);
    EXPECT_EQ(Text(out), "2.500");
    Num_SprintfReal(out, 2.5, 2, 0);
    EXPECT_EQ(Text(out), "2");
    Num_SprintfReal(out, 2.5, 3, 2);
    EXPECT_EQ(Text(out), "");
}

TEST_F(NumText, IntegerAndHexTexts) {
    PStr out[256];
    Num_IntTextPadded(out, -5, 4);
    EXPECT_EQ(Text(out), "00-5");
    Num_IntTextPadded(out, 42, -1);
    EXPECT_EQ(Text(out), "42");
    Num_IntText(out, -2147483647 - 1);
    EXPECT_EQ(Text(out), "-2147483648");
    Num_HexText8(out, 255);
    EXPECT_EQ(Text(out), "000000FF");
    Num_HexTextPadded(out, 255, 4);
    EXPECT_EQ(Text(out), "00FF");
    Num_HexTextPadded(out, 0, 0);
    EXPECT_EQ(Text(out), "0");
    Num_DecimalTextPadded(out, 7, 3);
    EXPECT_EQ(Text(out), "007");
    const PStr source[] = {5, '1', ',', '5', '.', '2'};
    Num_SwapDecimalSeparators(out, source);
    EXPECT_EQ(Text(out), "1.5,2");
}

TEST_F(NumText, PoolTexts) {
    EXPECT_EQ(Text(Num_PoolRealText(-0.0001, 2)), "0");
    EXPECT_EQ(Text(Num_PoolRealText(2, -2)), "2.00");
    EXPECT_EQ(Text(Num_PoolRealText(2.5, 3)), "2.5");
    EXPECT_EQ(Text(Num_PoolRealText(100, 3)), "100");
    EXPECT_EQ(Text(Num_PoolRealText(-0.0, -3)), "-0.000");
    EXPECT_EQ(Text(Num_PoolRealText(120, 0)), "120");   // no point: the zeros stay
    struct Case { int32_t n; const char* text; };
    const Case thousands[] = {{1000, "1,000"}, {-999, "-999"}, {-1000, "-1,000"}, {1234567, "1,234,567"},
                              {-12000, "-12,000"}, {0, "0"}, {-2147483647 - 1, "-2,147,483,648"}};
    for (const Case& k : thousands) EXPECT_EQ(Text(Num_PoolThousandsText(k.n)), k.text);
    EXPECT_EQ(Text(Num_PoolKiloText(1572864)), "1,536K");
    EXPECT_EQ(Text(Num_PoolKiloTextSigned(-2047)), "-1K");
    EXPECT_EQ(Text(Num_PoolIntText(-7)), "-7");
    EXPECT_EQ(Text(Num_PoolUnsignedText(4294967295u)), "4294967295");
}

TEST_F(NumText, ByteCounts) {
    struct Case { int32_t n; const char* counted; const char* string; };
    const Case cases[] = {
        {1, "a byte", "1 byte"}, {0, "0 bytes", "0 bytes"}, {-5, "-5 bytes", "-5 bytes"},
        {1023, "1023 bytes", "1023 bytes"}, {1024, "1 Kbyte", "1 Kbytes"}, {2048, "2 Kbytes", "2 Kbytes"},
        {1023999, "999 Kbytes", "999 Kbytes"}, {1024000, "1,000 Kbytes", "1,000 Kbytes"},
        {1048576, "1,024 Kbytes", "1,024 Kbytes"},
    };
    for (const Case& k : cases) {
        PStr out[256];
        Num_ByteSizeText(out, k.n);
        EXPECT_EQ(Text(out), k.counted);
        FWStr<255> s;
        Num_ByteSizeString(s, k.n);
        EXPECT_STREQ(s.GetText(), k.string);
    }
}

TEST_F(NumText, Durations) {
    struct Case { int32_t s; const char* text; };
    const Case cases[] = {
        {90061, "1D 1H 1M 1S"}, {3725, "1Hr 2Min 5Sec"}, {125, "2 Min.  5 Sec."}, {1, "1 Second"},
        {42, "42 Seconds"}, {0, "0 Seconds"}, {-61, "-1 Min.  1 Sec."}, {3600, "1Hr 0Min 0Sec"},
        {86400, "1D 0H 0M 0S"}, {-2147483647 - 1, "-24855D 3H 14M 8S"},
    };
    for (const Case& k : cases) EXPECT_EQ(Text(Num_DurationText(k.s)), k.text) << k.s;
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900; t.tm_mon = month - 1; t.tm_mday = day;
    t.tm_hour = hour; t.tm_min = minute; t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST_F(NumText, DateTimes) {
    std::time_t reference = LocalTime(2001, 6, 14, 20, 0, 0);
    struct Case { std::time_t time; const char* text; };
    const Case cases[] = {
        {LocalTime(2001, 6, 14, 15, 7, 9), "3:07:09PM Today"},
        {LocalTime(2001, 6, 14, 0, 0, 0), "12:00:00AM Today"},
        {LocalTime(2001, 6, 15, 12, 0, 0), "12:00:00PM Tomorrow"},
        {LocalTime(2001, 6, 13, 23, 59, 59), "11:59:59PM Yesterday"},
        {LocalTime(1999, 12, 31, 15, 7, 9), "3:07:09PM 12/31/99"},
        {LocalTime(2001, 6, 12, 9, 30, 0), "9:30:00AM 6/12/01"},
    };
    for (const Case& k : cases) EXPECT_EQ(Text(Num_DateTimeText(k.time, reference)), k.text);
    EXPECT_EQ(Text(Num_DateTimeText(0, reference)), "8:00:00PM Today");   // time 0: the reference
    std::string now = Text(Num_DateTimeText(0, 1));
    EXPECT_EQ(now.substr(now.size() - 6), " Today");
}

} // namespace
