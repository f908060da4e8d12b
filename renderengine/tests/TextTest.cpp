// Counted strings, the string ring and the engine's number, duration and clock-time texts.
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "renderengine/services/PStr.h"

namespace {

std::string Text(ConstPStr s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

TEST(StringRing, TwentyFirstResultReusesTheFirstBuffer) {
    PStr first = PStr_FromCString("a");
    for (int i = 0; i < kStringRingBuffers - 1; ++i) EXPECT_NE(PStr_FromCString("b"), first);
    EXPECT_EQ(PStr_FromCString("c"), first);
}

TEST(CountedString, OperationsCutAtTheCountedLimits) {
    std::string long300(300, 'x');
    EXPECT_EQ(PStr_FromCString(long300.c_str())[0], 255);

    unsigned char a[256], b[256];
    PStr_FromCStringInto(std::string(200, 'a').c_str(), a);
    PStr_FromCStringInto(("bb" + std::string(98, 'c')).c_str(), b);
    PStr joined = PStr_Concat(a, b, nullptr);
    EXPECT_EQ(Text(joined), std::string(200, 'a') + "bb" + std::string(53, 'c'));

    EXPECT_EQ(PStr_Compare(PStr_FromCString("ab"), PStr_FromCString("abc")), -1);
    EXPECT_EQ(PStr_Compare(PStr_FromCString("b"), PStr_FromCString("abc")), 1);
    EXPECT_EQ(PStr_Compare(PStr_FromCString("abc"), PStr_FromCString("abc")), 0);

    // The byte after the string's end is a 'c' that must not be found.
    unsigned char ab[4] = {2, 'a', 'b', 'c'};
    EXPECT_EQ(PStr_Find(PStr_FromCString("bc"), ab), 0);
    EXPECT_EQ(PStr_Find(PStr_FromCString("b"), ab), 2);
    EXPECT_EQ(PStr_Find(PStr_FromCString(""), ab), 1);
    EXPECT_EQ(PStr_IndexOfChar('b', ab), 2);

    EXPECT_EQ(Text(PStr_Substring(PStr_FromCString("hello"), 4, 10)), "lo");
    EXPECT_EQ(Text(PStr_Substring(PStr_FromCString("hello"), 6, 1)), "");
    EXPECT_EQ(Text(PStr_FromFourCC(0x4246494F)), "BFIO");

    unsigned char mixed[] = {6, 'a', 'Z', '1', '.', 0xE9, 'q'};
    PStr_ToUpper(mixed);
    EXPECT_EQ(Text(mixed), "AZ1.\xE9Q");
}

TEST(NumberTexts, IntegersKilobytesAndReals) {
    EXPECT_EQ(Text(PStr_FromInt(0)), "0");
    EXPECT_EQ(Text(PStr_FromInt(-45)), "-45");
    EXPECT_EQ(Text(PStr_FromNumber(0)), "0");
    EXPECT_EQ(Text(PStr_FromNumber(-45)), "-45");
    EXPECT_EQ(Text(PStr_FromNumber(2000000001)), "2000000001");
    EXPECT_EQ(Text(PStr_FromIntGrouped(999)), "999");
    EXPECT_EQ(Text(PStr_FromIntGrouped(1000)), "1,000");
    EXPECT_EQ(Text(PStr_FromIntGrouped(1234567)), "1,234,567");
    EXPECT_EQ(Text(PStr_FromIntGrouped(-1234)), "-1,234");
    EXPECT_EQ(Text(PStr_FromIntGrouped(-5)), "-5");
    EXPECT_EQ(Text(PStr_FromKilobytes(1048576)), "1,024K");
    EXPECT_EQ(Text(PStr_FromKilobytes(1023)), "0K");
    EXPECT_EQ(Text(PStr_FromKilobytesInt(-1536)), "-1K");
    EXPECT_EQ(Text(PStr_FromReal(2.50, 3)), "2.5");
    EXPECT_EQ(Text(PStr_FromReal(3.0, 2)), "3");
    EXPECT_EQ(Text(PStr_FromReal(-0.0004, 2)), "0");
    EXPECT_EQ(Text(PStr_FromReal(3.0, -2)), "3.00");
    EXPECT_EQ(Text(PStr_FromReal(7.0, 0)), "7");
}

TEST(NumberTexts, RealsUseThePointUnderADecimalCommaLocale) {
    if (std::setlocale(LC_ALL, "de_DE.utf8") == nullptr) GTEST_SKIP() << "no de_DE locale";
    std::string text = Text(PStr_FromReal(1.25, 2));
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(text, "1.25");
}

TEST(DurationTexts, EachRangeHasItsForm) {
    EXPECT_EQ(Text(PStr_ElapsedTime(59)), "59 Seconds");
    EXPECT_EQ(Text(PStr_ElapsedTime(0)), "0 Seconds");
    EXPECT_EQ(Text(PStr_ElapsedTime(1)), "1 Second");
    EXPECT_EQ(Text(PStr_ElapsedTime(60)), "1 Min.  0 Sec.");
    EXPECT_EQ(Text(PStr_ElapsedTime(3600)), "1Hr 0Min 0Sec");
    EXPECT_EQ(Text(PStr_ElapsedTime(90061)), "1D 1H 1M 1S");
    EXPECT_EQ(Text(PStr_ElapsedTime(-1)), "-1 Second");
}

class ClockTexts : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        savedTz = tz != nullptr ? tz : "";
        hadTz = tz != nullptr;
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    void TearDown() override {
        if (hadTz) setenv("TZ", savedTz.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    std::string savedTz;
    bool hadTz = false;
};

TEST_F(ClockTexts, TodayTomorrowYesterdayAndDates) {
    const std::time_t midnight = 1781654400;  // 2026-06-17 00:00:00 UTC
    const std::time_t now = midnight + 9 * 3600;
    EXPECT_EQ(Text(PStr_ClockTime(midnight, now)), "12:00:00AM Today");
    EXPECT_EQ(Text(PStr_ClockTime(midnight + 12 * 3600, now)), "12:00:00PM Today");
    EXPECT_EQ(Text(PStr_ClockTime(midnight + 15 * 3600 + 7 * 60 + 9, now)), "3:07:09PM Today");
    EXPECT_EQ(Text(PStr_ClockTime(now + 86400, now)), "9:00:00AM Tomorrow");
    EXPECT_EQ(Text(PStr_ClockTime(now - 86400, now)), "9:00:00AM Yesterday");
    EXPECT_EQ(Text(PStr_ClockTime(now - 2 * 86400, now)), "9:00:00AM 6/15/26");
    EXPECT_EQ(Text(PStr_ClockTime(std::time_t(1230768000), now)), "12:00:00AM 1/1/09");
}

}  // namespace
