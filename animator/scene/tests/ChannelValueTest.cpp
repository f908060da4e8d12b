// Channel values in and out in every value type, static and key values, ranges.
#include "animator/scene/ChannelValue.h"

#include <gtest/gtest.h>

#include <cstring>

#include "animator/scene/ChannelKeys.h"
#include "animator/scene/FrameCache.h"

namespace {

ChannelRecord* Make(int16_t kind, const void* defaultValue = nullptr, int16_t valueType = 4) {
    return Chan_Create(kind, 2000, 0, 1, 1, 1, nullptr, nullptr, 0, 0, kKindReal, nullptr, kInterpLinear, valueType,
                       defaultValue);
}

struct Destroy {
    ChannelRecord* c;
    ~Destroy() { Chan_Destroy(&c); }
};

bool SameColour(ByteColor a, ByteColor b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ChannelValue, ScalarOutInEveryType) {
    struct Case {
        double value;
        int16_t type;
        double expected;   // read back as a double from the output type
    };
    const Case cases[] = {
        {2.7, kValueInt16, 2},       {-0.5, kValueInt16, -1},    {40000.9, kValueInt16, 32760},
        {-3.5, kValueInt32, -4},     {0.5, kValueFlag, 1},        {0.4999, kValueFlag, 0},
        {1.25, kValueFloat, 1.25},   {1.25, kValueDouble, 1.25},  {3e10, kValueInt32, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ChannelRecord* channel = Make(kChannelScalar, &c.value);
        Destroy guard{channel};
        union {
            float f;
            double d;
            int32_t i;
            int16_t s;
            uint8_t b;
        } out;
        std::memset(&out, 0x77, sizeof out);
        Chan_GetCurrentValue(channel, c.type, &out);
        const double got = c.type == kValueInt16 ? out.s : c.type == kValueInt32 ? out.i : c.type == kValueFlag ? out.b
                           : c.type == kValueFloat ? out.f : out.d;
        EXPECT_EQ(got, c.expected);
    }
}

TEST(ChannelValue, KindsWithoutThatTypeLeaveClearedOutput) {
    const double v3[3] = {1, 2, 3};
    ChannelRecord* vector = Make(kChannelVector, v3);
    ChannelRecord* colour = Make(kChannelColour);
    const double two = 2;
    ChannelRecord* scalar = Make(kChannelScalar, &two);
    Destroy a{vector}, b{colour}, c{scalar};

    double d = 5;
    Chan_GetCurrentValue(vector, kValueDouble, &d);
    EXPECT_EQ(d, 0.0);
    double triple[3] = {5, 5, 5};
    Chan_GetCurrentValue(colour, kValueVector, triple);
    EXPECT_EQ(triple[0] + triple[1] + triple[2], 0.0);
    ByteColor rgb{1, 2, 3, 4};
    Chan_GetCurrentValue(scalar, kValueColourAlpha, &rgb);
    EXPECT_TRUE(SameColour(rgb, ByteColor{255, 0, 0, 0}));
    Chan_GetCurrentValue(vector, kValueVector, triple);
    EXPECT_EQ(triple[2], 3.0);
    Chan_GetCurrentValue(colour, kValueColour, &rgb);
    EXPECT_TRUE(SameColour(rgb, ByteColor{255, 255, 255, 255}));
    int16_t untouched = 9;
    Chan_GetCurrentValue(scalar, kValueNone, &untouched);
    EXPECT_EQ(untouched, 9);
    EXPECT_EQ(Chan_GetCurrentValue(nullptr, kValueDouble, &d), 0);
}

TEST(ChannelValue, InputConversions) {
    const float f = 1.5f;
    const int16_t s = -3;
    const int32_t i = 300;
    const uint8_t on = 1;
    const ByteColor c{9, 10, 20, 30};
    const double d = 127.6;
    EXPECT_EQ(Value_ToDouble(kValueFloat, &f), 1.5);   // read as a float, not 8 bytes
    EXPECT_EQ(Value_ToDouble(kValueColour, &c), 10.0);
    EXPECT_EQ(Value_ToDouble(kValueFlag, &on), 1.0);
    EXPECT_EQ(Value_ToDouble(42, &d), 0.0);
    double v[3];
    Value_ToVector(kValueInt16, &s, v);
    EXPECT_EQ(v[0] + v[1] + v[2], -9.0);
    Value_ToVector(42, &d, v);
    EXPECT_EQ(v[1], 0.0);
    ByteColor out;
    Value_ToColour(kValueDouble, &d, &out);
    EXPECT_TRUE(SameColour(out, ByteColor{255, 128, 128, 128}));
    Value_ToColour(kValueInt32, &i, &out);
    EXPECT_TRUE(SameColour(out, ByteColor{255, 255, 255, 255}));
    Value_ToColour(kValueColour, &c, &out);
    EXPECT_TRUE(SameColour(out, ByteColor{255, 10, 20, 30}));
    Value_ToColour(kValueColourAlpha, &c, &out);
    EXPECT_TRUE(SameColour(out, c));
    const uint8_t off = 0;
    Value_ToColour(kValueFlag, &off, &out);
    EXPECT_TRUE(SameColour(out, ByteColor{255, 0, 0, 0}));
}

TEST(ChannelValue, KeyValueOnColourSetsEveryComponentCurve) {
    ChannelRecord* colour = Make(kChannelColour);
    Destroy guard{colour};
    Chan_AddKey(colour, 0.0, kValueColourAlpha, nullptr);
    Chan_AddKey(colour, 1.0, kValueColourAlpha, nullptr);
    const double grey = 127.6;
    Chan_SetKeyValue(colour, -1, kValueDouble, &grey);
    ColourPart* p = Chan_Colour(colour);
    for (KeyCurve* c : {&p->red, &p->green, &p->blue}) EXPECT_EQ(Key_GetKeyValue(c, 2), 128.0);
    EXPECT_EQ(Key_GetKeyValue(&p->alpha, 1), 255.0);
}

TEST(ChannelValue, StaticValueAndMirror) {
    const double v3[3] = {1, 1, 1};
    ChannelRecord* vector = Make(kChannelVector, v3);
    ChannelRecord* colour = Make(kChannelColour);
    Destroy a{vector}, b{colour};
    const double moved[3] = {3, 4, 5};
    Chan_SetStaticValue(vector, kValueVector, moved);
    Chan_MirrorPrevious(vector);
    double out[3];
    ASSERT_TRUE(Chan_GetVectorValue(vector, out));
    EXPECT_EQ(out[1], 4.0);
    EXPECT_EQ(Chan_Vector(vector)->previous[1], 7.0);   // 2 x 4 - 1
    EXPECT_EQ(Chan_Vector(vector)->x.keyCount, 1);      // keys untouched
    Chan_SetStaticValue(colour, kValueColour, nullptr);
    ByteColor c;
    ASSERT_TRUE(Chan_GetColourValue(colour, &c));
    EXPECT_TRUE(SameColour(c, ByteColor{0, 0, 0, 0}));
    double scalar;
    EXPECT_FALSE(Chan_GetScalarValue(colour, &scalar));
}

TEST(ChannelValue, RangesOverComponentCurves) {
    const double start[3] = {0, 0, 0};
    ChannelRecord* vector = Make(kChannelVector, start);
    Destroy guard{vector};
    const double a[3] = {1, -2, 3}, b[3] = {4, 5, -6};
    Chan_AddKey(vector, 1.0, kValueVector, a);
    Chan_AddKey(vector, 2.0, kValueVector, b);
    double lo, hi;
    Chan_GetValueRange(vector, &lo, &hi);
    EXPECT_EQ(lo, -6.0);
    EXPECT_EQ(hi, 5.0);
    double first, last;
    Chan_GetKeyTimeRange(vector, &first, &last);
    EXPECT_EQ(last, 2.0);
    Chan_GetVelocityRange(vector, &lo, &hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);
}

TEST(ChannelValue, FrameCacheValueWritesEveryComponent) {
    const double start[3] = {0, 0, 0};
    ChannelRecord* vector = Make(kChannelVector, start);
    Destroy guard{vector};
    VectorPart* v = Chan_Vector(vector);
    FrameCacheEntry entry;
    for (KeyCurve* c : {&v->x, &v->y, &v->z}) {
        FrameCache_InitEntry(&entry, 0, 3, 0.0);
        Key_PutFrameEntry(c, entry);
    }
    const double p[3] = {7, 8, 9};
    Chan_SetFrameCacheValue(vector, 3, kValueVector, p);
    double got;
    ASSERT_TRUE(Key_GetFrameValue(&v->z, 3, &got));
    EXPECT_EQ(got, 9.0);
    EXPECT_EQ(v->x.keyCount, 1);
}

}  // namespace
