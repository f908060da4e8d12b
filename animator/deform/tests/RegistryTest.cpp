// The deformer registry and command callbacks: type tables, refused types, the commands each kind answers,
// and the private settings that project files carry.
#include <gtest/gtest.h>

#include <cstring>

#include "animator/deform/tests/DeformTestSupport.h"
#include "animator/deform/DeformKernels.h"
#include "framework/tarvik/Strm_MemoryStream.h"

namespace {

const double kLow[3] = {0, 0, 0};
const double kHigh[3] = {4, 4, 1};

TEST(DeformRegistry, TypeCodesAndRefusedTypes) {
    Deform_InitRegistry();
    EXPECT_EQ(Deform_TypeCount(), 12);
    EXPECT_EQ(Deform_TypeCode(0), Deform_Code("SCAL"));
    EXPECT_EQ(Deform_TypeCode(11), Deform_Code("KNTB"));
    EXPECT_EQ(Deform_TypeCode(12), Deform_Code("????"));
    EXPECT_EQ(Deform_TypeCode(-1), Deform_Code("????"));
    PStr name[256] = {3, 'a', 'b', 'c'};
    Deform_TypeName(12, name);
    EXPECT_EQ(name[0], 3);
    EXPECT_EQ(name[1], 'a');
    // Searching by code starts at type 0, so Scale is found.
    EXPECT_EQ(Deform_TypeFromCode(Deform_Code("SCAL")), 0);
    EXPECT_EQ(Deform_TypeFromCode(Deform_Code("STCH")), 8);
    EXPECT_EQ(Deform_TypeFromCode(Deform_Code("NONE")), -1);
    // A signed type from a file never indexes before the registry.
    DeformPointRecord record{};
    for (int16_t type : {int16_t(-1), int16_t(-32768), int16_t(12)}) {
        EXPECT_EQ(Deform_Send(type, nullptr, Deform_Code("DFRM"), int32_t(sizeof record), &record), 1);
        DeformCommandHeader header{nullptr, reinterpret_cast<void*>(1), 9};
        EXPECT_EQ(Deform_GetCallbacks(type, &header), 1);
        EXPECT_EQ(header.version, 9);
        EXPECT_EQ(Deform_DispatchPoint(type, record), 1);
    }
}

TEST(DeformRegistry, UsesTypeFindsScale) {
    OneDeformer one(kDeformScale, kLow, kHigh);
    EXPECT_TRUE(Deform_UsesType(one.deformation, Deform_Code("SCAL")));
    EXPECT_FALSE(Deform_UsesType(one.deformation, Deform_Code("BEND")));
}

TEST(DeformRegistry, CommandsEachKindAnswers) {
    Deform_InitRegistry();
    DeformerSettings s{};
    s.axis = 7;
    DeformRegionData region{};
    std::memcpy(region.low, kLow, sizeof kLow), std::memcpy(region.high, kHigh, sizeof kHigh);
    DeformInitRecord init{{nullptr, nullptr, 4}, &s, &region, 1, 1, nullptr};
    // Shear does not answer 'DIND' and changes nothing.
    DeformerSettings before = s;
    EXPECT_EQ(Deform_Send(kDeformShear, nullptr, Deform_Code("DIND"), int32_t(sizeof init), &init), 3);
    EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);
    // Bend's 'DIND' with the reset byte mends an axis byte of 7; without it nothing changes.
    init.reset = 0;
    EXPECT_EQ(Deform_Send(kDeformBend, nullptr, Deform_Code("DIND"), int32_t(sizeof init), &init), 0);
    EXPECT_EQ(s.axis, 7);
    init.reset = 1;
    EXPECT_EQ(Deform_Send(kDeformBend, nullptr, Deform_Code("DIND"), int32_t(sizeof init), &init), 0);
    EXPECT_EQ(s.axis, 1);
    EXPECT_EQ(s.enable[0], 1); EXPECT_EQ(s.enable[1], 0); EXPECT_EQ(s.enable[2], 0);
    // WaveCircular chooses the thinnest axis of the box (z here) and marks the other two in bits 10-12.
    s = {};
    EXPECT_EQ(Deform_Send(kDeformWaveCircular, nullptr, Deform_Code("DIND"), int32_t(sizeof init), &init), 0);
    EXPECT_EQ(s.axis, 2);
    EXPECT_EQ(s.amount, 100.0);
    EXPECT_EQ(s.flags & (7 << 10), 3 << 10);
    EXPECT_EQ(Deform_ParamInt16(s, deform_param::kWaveCircularWaves), 3);
    // Scale's 'DIND' takes no single axis.
    s = {};
    EXPECT_EQ(Deform_Send(kDeformScale, nullptr, Deform_Code("DIND"), int32_t(sizeof init), &init), 0);
    EXPECT_EQ(s.axis, -1);
    EXPECT_EQ(s.flags, 7 << 7);
    // The kinds not built yet answer 3 to every code.
    for (int16_t t : {kDeformBezier, kDeformBezierII, kDeformKnochen})
        for (uint32_t code : {Deform_Code("DFRM"), Deform_Code("DIND"), Deform_Code("DQRY"), Deform_Code("DINT")})
            EXPECT_EQ(Deform_Send(t, nullptr, code, 24, &init), 3);
    // 'DHIN': a settings dialog for types 3 to 8 only; 'DAMT': Stretch refuses the drag.
    for (int16_t t = 0; t <= kDeformStretch; ++t) {
        int32_t answer = 7;
        DeformQueryRecord q{{nullptr, nullptr, 4}, Deform_Code("DHIN"), &s, &region, &answer, nullptr};
        EXPECT_EQ(Deform_Send(t, nullptr, Deform_Code("DQRY"), int32_t(sizeof q), &q), 0);
        EXPECT_EQ(answer, t >= kDeformTaper ? 1 : 0) << t;
        q.query = Deform_Code("DAMT");
        Deform_Send(t, nullptr, Deform_Code("DQRY"), int32_t(sizeof q), &q);
        EXPECT_EQ(answer, t == kDeformStretch ? 2 : 1) << t;
    }
}

TEST(DeformRegistry, ClampAxisMendsBytesTheKernelsCannotIndex) {
    DeformerSettings s{};
    s.type = kDeformBend, s.axis = 7;
    EXPECT_TRUE(Deform_ClampAxis(s));
    EXPECT_EQ(s.axis, 1);
    s.type = kDeformScale, s.axis = -1;
    EXPECT_FALSE(Deform_ClampAxis(s));
    s.type = kDeformTwist, s.axis = -1;
    EXPECT_TRUE(Deform_ClampAxis(s));
    EXPECT_EQ(s.axis, 1);
}

// Each kind's private settings written with 'PDWT' and read back with 'PDRD': byte counts per kind.
TEST(DeformRegistry, PrivateDataRoundTripsEveryType) {
    using namespace deform_param;
    struct Expect {
        int16_t type;
        uint64_t bytes;
    };
    const Expect table[] = {{kDeformScale, 0}, {kDeformShear, 0}, {kDeformTwist, 0}, {kDeformTaper, 2},
                            {kDeformBend, 1}, {kDeformBulge, 1}, {kDeformWaveLinear, 18}, {kDeformWaveCircular, 2},
                            {kDeformStretch, 313}};
    for (const Expect& e : table) {
        DeformerSettings s{};
        s.type = e.type;
        for (std::size_t i = 0; i < kDeformParameterBytes; ++i) s.parameters[i] = uint8_t(i * 7 + 1);
        // Flags are stored as 0 or 1.
        for (std::size_t at : {kTaperEaseIn, kTaperEaseOut}) if (e.type == kDeformTaper) Deform_SetParamByte(s, at, 1);
        if (e.type == kDeformBend || e.type == kDeformBulge) Deform_SetParamByte(s, kBendMode, 1);
        if (e.type == kDeformStretch) Deform_SetParamByte(s, kStretchCaptured, 1);
        Strm_MemoryStream stream;
        bool has = Deform_HasPrivateData(e.type, Deform_Code("PDWT"));
        EXPECT_EQ(has, e.bytes > 0) << e.type;
        EXPECT_FALSE(Deform_HasPrivateData(e.type, Deform_Code("WDWT")));
        if (!has) continue;
        ASSERT_EQ(Deform_PrivateData(e.type, stream, Deform_Code("PDWT"), s), 0);
        EXPECT_EQ(stream.GetSize(), e.bytes) << e.type;
        DeformerSettings back{};
        back.type = e.type;
        stream.SetPosition(0);
        ASSERT_EQ(Deform_PrivateData(e.type, stream, Deform_Code("PDRD"), back), 0);
        Strm_MemoryStream again;
        Deform_PrivateData(e.type, again, Deform_Code("PDWT"), back);
        ASSERT_EQ(again.GetSize(), stream.GetSize());
        EXPECT_EQ(std::memcmp(again.GetBlock(), stream.GetBlock(), stream.GetSize()), 0) << e.type;
    }
    // A nonzero mode byte reads as 1.
    uint8_t five = 5;
    Strm_MemoryStream in(&five, 1);
    DeformerSettings bend{};
    Deform_PrivateData(kDeformBend, in, Deform_Code("PDRD"), bend);
    EXPECT_EQ(Deform_ParamByte(bend, kBendMode), 1);
}

}  // namespace
