// Default values of the surface, group and map records.
#include "util/RecordDefaults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

TEST(RecordDefaults, SurfaceBytesAtTheirOffsets) {
    SurfaceAttributes s;
    std::memset(&s, 0xAB, sizeof s);
    Lib_InitSurface(&s);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&s);
    EXPECT_EQ(s.flags, 0x2200);
    EXPECT_EQ(bytes[2], 0xAB);   // padding not set
    const uint8_t white[4] = {255, 255, 255, 255}, black[4] = {255, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes + 4, white, 4), 0);
    EXPECT_EQ(std::memcmp(bytes + 20, black, 4), 0);
    EXPECT_EQ(std::memcmp(bytes + 44, black, 4), 0);
    EXPECT_EQ(s.specularExponent, 200.0f);
    EXPECT_EQ(s.factors15[1], 1.0f);
    EXPECT_EQ(s.factors27[5], 0.0f);
    EXPECT_EQ(s.memoryFactors[1], 1.0f);

    SurfaceAttributes t;
    std::memset(&t, 0xAB, sizeof t);
    Lib_InitTATR(&t);
    EXPECT_EQ(t.flags, 0x7FFF);
    t.flags = 0x2200;
    EXPECT_EQ(std::memcmp(&s, &t, sizeof s), 0);
}

TEST(RecordDefaults, MapRecordAndProjectionKinds) {
    MapRecord m;
    std::memset(static_cast<void*>(&m), 0xAB, sizeof m);   // stale bytes the initialiser must overwrite
    Lib_InitTMAP(&m);
    EXPECT_EQ(m.count17, 1u);
    EXPECT_EQ(m.triplePairs[4].second[2], 1.0);
    EXPECT_EQ(m.triplePairs[4].first[0], 0.0);
    EXPECT_TRUE(Mat44d_IsIdentity(&m.matrix16));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&m)[200], 0);

    struct Case { uint32_t kind; double params[4]; };
    const double kept = -7;
    const Case cases[] = {
        {1, {1, 1, 1, kept}}, {2, {1, 360, kept, 1}}, {3, {1, 360, 180, 0}}, {9, {kept, kept, kept, kept}},
    };
    for (const Case& k : cases) {
        MapExtraRecord e;
        std::memset(static_cast<void*>(&e), 0xAB, sizeof e);
        for (double& p : e.params) p = kept;
        Lib_InitTMEI(&e, k.kind);
        EXPECT_EQ(e.word1, 0u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(e.params[i], k.params[i]) << "kind " << k.kind << " parameter " << i;
    }
}

TEST(RecordDefaults, GroupInfoTakesTheCurrentTime) {
    GroupInfo a, b;
    std::memset(&a, 0, sizeof a);
    std::memset(&b, 0, sizeof b);
    Lib_InitGINF(&a);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Lib_InitGINF(&b);
    EXPECT_NE(a.timeStamp, b.timeStamp);
    b.timeStamp = a.timeStamp;
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_EQ(a.word4, 0x40000000u);
}

} // namespace
