// Frame numbers, time codes and clock texts.
#include "util/TimeText.h"

#include "framework/util/FWDefaultDecimals.h"
#include "framework/util/FWString.h"
#include "util/NumText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct P {
    explicit P(const char* s) { bytes[0] = uint8_t(std::strlen(s)); std::memcpy(bytes + 1, s, bytes[0]); }
    const PStr* operator&() const { return bytes; }
    PStr bytes[256];
};

std::string Text(const PStr* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class TimeText : public ::testing::Test {
protected:
    void SetUp() override { Num_GetFormatDefaults(&decimals, &notation); Num_SetFormatDefaults(4, 0); }
    void TearDown() override { Num_SetFormatDefaults(decimals, notation); }
    int16_t decimals = 0, notation = 0;
};

TEST_F(TimeText, FrameNumbers) {
    struct Case { double time, rate; bool fields; int32_t offset; const char* text; const char* string; };
    const Case cases[] = {
        {0.4, 25, false, 0, "10", "10"},
        {0.41, 25, false, 0, "10.25", "10.25"},
        {0.08, 50, true, 1, "3a", "3.0a"},
        {0.1, 50, true, 1, "3b", "3.5b"},
        {0, 24, false, 1, "1", "1"},
        {1.0005, 25, false, 0, "25", "25"},   // within 0.001 of a frame
    };
    for (const Case& k : cases) {
        PStr out[256];
        Num_FrameText(out, k.time, k.rate, k.fields, k.offset);
        EXPECT_EQ(Text(out), k.text) << k.time;
        FWStr<255> s;
        Num_FrameString(s, k.time, k.rate, k.fields, k.offset);
        EXPECT_STREQ(s.GetText(), k.string) << k.time;
    }
    EXPECT_DOUBLE_EQ(Num_ParseFrameText(&P("3b"), 50, true, 1), 0.1);
    EXPECT_DOUBLE_EQ(Num_ParseFrameText(&P("3a"), 50, true, 1), 0.08);
    EXPECT_DOUBLE_EQ(Num_ParseFrameText(&P("10"), 25, false, 0), 0.4);
    EXPECT_DOUBLE_EQ(Num_ParseFrameText(&P("11b"), 25, false, 1), 0.4);   // a field letter is ignored
    EXPECT_DOUBLE_EQ(Num_ParseFrameEntry(&P("@+1"), 0.4, 25, false, 0), 0.44);
    EXPECT_DOUBLE_EQ(Num_ParseFrameEntry(&P("@+1"), 0.1, 50, true, 1), 0.14);   // '3b' + 1 → '4b'
    EXPECT_DOUBLE_EQ(Num_ParseFrameEntry(&P("12"), 0.1, 25, false, 0), 0.48);
}

TEST_F(TimeText, Timecodes) {
    struct Case { double time, rate; bool fields; const char* text; };
    const Case cases[] = {
        {65.48, 25, false, "00:01:05:12"},
        {2.3, 25, false, "00:00:02:07.5"},
        {7.0 / 50, 50, true, "00:00:00:03b"},
        {0.12, 50, true, "00:00:00:03a"},
        {90061.0, 25, false, "01:01:01:00"},   // a day or more shows its hours within the day
    };
    for (const Case& k : cases) {
        PStr out[256];
        Num_TimecodeText(out, k.time, k.rate, k.fields);
        EXPECT_EQ(Text(out), k.text) << k.time;
    }
    int16_t saved = FW_DefaultDecimals;
    FW_DefaultDecimals = 6;
    FWStr<255> s;
    Num_TimecodeString(s, 2.3, 25, false);
    EXPECT_STREQ(s.GetText(), "00:00:02:07.5");
    FW_DefaultDecimals = saved;
}

TEST_F(TimeText, ReadsTimecodes) {
    struct Case { const char* text; double seconds; };
    const Case cases[] = {
        {"1:2", 1.08}, {"-1:12", -1.48}, {"0:12", 0.48}, {"-0:12", -0.48}, {"12", 0.48}, {"1:0:0", 60},
        {"1:0:0:0", 3600}, {"1:0:0:0:0", 86400}, {"7:1:0:0:0:0", 86400}, {"1:30.5", 2.22}, {"1a", 0},
        {"", 0}, {":", 0}, {"-", 0},
    };
    for (const Case& k : cases) EXPECT_NEAR(Num_ParseTimecode(&P(k.text), 25), k.seconds, 1e-9) << k.text;
    EXPECT_TRUE(Num_IsTimecode(6, "1:30.5"));
    EXPECT_FALSE(Num_IsTimecode(2, "1a"));
    EXPECT_FALSE(Num_IsTimecode(4, "1.5:"));
    EXPECT_FALSE(Num_IsTimecode(3, "1-2"));
    EXPECT_TRUE(Num_IsTimecode(0, ""));
}

TEST_F(TimeText, ClockTextsAndFieldCounts) {
    struct Case { double seconds; int16_t mode; const char* text; };
    const Case cases[] = {
        {3725, 0, "01:02:05"}, {65.25, 0, "01:05.25"}, {7, 2, "00:00:07"}, {7.5, 0, "07.5"}, {65, 1, "01:05"},
        {5, 1, "00:05"}, {7.25, 9, ".25"}, {7.004, 0, "07"},
    };
    for (const Case& k : cases) {
        PStr out[256];
        Num_ClockText(out, k.seconds, k.mode);
        EXPECT_EQ(Text(out), k.text) << k.seconds << " mode " << k.mode;
    }
    PStr out[256];
    Num_FieldCountText(out, 25.7, false);
    EXPECT_EQ(Text(out), "25");
    Num_FieldCountText(out, 51, true);
    EXPECT_EQ(Text(out), "25i");
}

} // namespace
