// Attribute blocks: the size-tolerant reading rule, byte identity of every block written here, and
// the blocks' own edge cases.
#include "animator/files/ElementBlocks.h"
#include "animator/files/SurfaceBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "framework/tarvik/Strm_MemoryStream.h"
#include "util/ChunkFields.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes a record, reads the bytes into a fresh record, writes that, and compares.
template <class Record>
void ExpectRoundTrip(const char* what, Record record, Record fresh,
                     void (*serialize)(Strm_Stream&, Record&, int32_t, int32_t), int32_t expectedSize) {
    Strm_MemoryStream first;
    serialize(first, record, 0, kBlockWrite);
    ASSERT_EQ(int64_t(first.GetSize()), expectedSize) << what;
    Strm_MemoryStream in(const_cast<uint8_t*>(first.GetBlock()), first.GetSize());
    serialize(in, fresh, int32_t(first.GetSize()), kBlockRead);
    EXPECT_EQ(in.GetPosition(), first.GetSize()) << what;
    Strm_MemoryStream second;
    serialize(second, fresh, 0, kBlockWrite);
    EXPECT_EQ(Bytes(second.GetBlock(), second.GetBlock() + second.GetSize()),
              Bytes(first.GetBlock(), first.GetBlock() + first.GetSize())) << what;
}

TEST(AttributeBlocks, EveryBlockWritesReadsAndWritesTheSameBytes) {
    {
        SurfaceRecord a, b;
        Prj_InitSurface(a);
        Prj_InitSurface(b, true);
        a.factor[17] = 0.1f;
        a.colour[5][2] = 77;
        ExpectRoundTrip("surface", a, b, Prj_SerializeSurface, kSurfaceBytes);
    }
    {
        GroupOutputRecord a, b;
        Prj_InitGroupOutput(a);
        Prj_InitGroupOutput(b);
        a.value[2] = 3.5f;
        ExpectRoundTrip("output", a, b, Prj_SerializeGroupOutput, kGroupOutputBytes);
    }
    {
        GroupBlurRecord a, b;
        Prj_InitGroupBlur(a);
        Prj_InitGroupBlur(b);
        a.matrix[3][1] = -0.3;
        ExpectRoundTrip("blur", a, b, Prj_SerializeGroupBlur, kGroupBlurBytes);
    }
    {
        StoredLinkRecord a, b;
        Prj_InitLink(a);
        Prj_InitLink(b);
        a.lrot[2] = 1e-7;
        a.pres[0] = 2.5;
        ExpectRoundTrip("link", a, b, Prj_SerializeLink, kLinkBytes);
    }
    {
        TransformValuesRecord a, b;
        Prj_InitTransformValues(a);
        Prj_InitTransformValues(b);
        a.rotation[1] = 90;
        ExpectRoundTrip("transform", a, b, Prj_SerializeTransformValues, kTransformValuesBytes);
    }
    {
        TextureMapRecord a, b;
        Prj_InitTextureAttributes(a);
        Prj_InitTextureAttributes(b);
        a.imageName[0] = 3, a.imageName[1] = 'a', a.imageName[2] = 'b', a.imageName[3] = 'c';
        a.rect[2] = -4;
        a.value = 1.0 / 3.0;
        ExpectRoundTrip("texture map", a, b, Prj_SerializeTextureAttributes, kTextureMapBytes);
    }
    {
        TextureExtraRecord a{}, b{};
        Prj_InitTextureExtra(a, 3);
        Prj_InitTextureExtra(b, 1);
        EXPECT_EQ(a.parameter[1], 360.0);
        EXPECT_EQ(a.parameter[2], 180.0);
        ExpectRoundTrip("texture extra", a, b, Prj_SerializeTextureExtra, kTextureExtraBytes);
    }
    {
        CameraInfoRecord a, b;
        Prj_InitCameraInfo(a);
        Prj_InitCameraInfo(b);
        a.position[2] = -12.25;
        a.childCount = 2;
        ExpectRoundTrip("camera info", a, b, Prj_SerializeCameraInfo, kCameraInfoBytes);
        CameraAttributesRecord c, d;
        Prj_InitCameraAttributes(c);
        Prj_InitCameraAttributes(d);
        c.gamma = 2.2f;
        ExpectRoundTrip("camera attributes", c, d, Prj_SerializeCameraAttributes, kCameraAttributesBytes);
    }
    {
        LightInfoRecord a, b;
        Prj_InitLightInfo(a);
        Prj_InitLightInfo(b);
        a.kind = 3;
        a.channel1110 = 0.5;
        ExpectRoundTrip("light info", a, b, Prj_SerializeLightInfo, kLightInfoBytes);
        LightAttributesRecord c{{255, 1, 2, 3}, {1, 2, 3, 4, 5, 0.1}}, d{};
        ExpectRoundTrip("light attributes", c, d, Prj_SerializeLightAttributes, kLightAttributesBytes);
        LightGlowRecord e, f;
        Prj_InitLightGlow(e, kWhite);
        Prj_InitLightGlow(f, kBlack);
        ExpectRoundTrip("light glow", e, f, Prj_SerializeLightGlow, kLightGlowBytes);
        LightShadowRecord g, h;
        Prj_InitLightShadow(g, kWhite);
        Prj_InitLightShadow(h, kBlack);
        g.channel4080 = 9;
        ExpectRoundTrip("light shadow", g, h, Prj_SerializeLightShadow, kLightShadowBytes);
    }
    {
        SmokeInfoRecord a, b;
        Prj_InitSmokeInfo(a);
        Prj_InitSmokeInfo(b);
        a.size[1] = 4;
        ExpectRoundTrip("smoke info", a, b, Prj_SerializeSmokeInfo, kSmokeInfoBytes);
        SmokeAttributesRecord c{{1, 2, 3, 4, 5, 6, 7}}, d{};
        ExpectRoundTrip("smoke attributes", c, d, Prj_SerializeSmokeAttributes, 56);
        SmokeStateRecord e{{1, 2, 3, 4}}, f{};
        ExpectRoundTrip("smoke state", e, f, Prj_SerializeSmokeState, 16);
        StoredConstraint g{}, h{};
        g.grvt[2] = 8;
        ExpectRoundTrip("constraints", g, h, Prj_SerializeConstraints, kConstraintsBytes);
    }
    {
        DisplayFileInfoRecord a{7, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}}, b{};
        ExpectRoundTrip("display file info", a, b, Prj_SerializeDisplayFileInfo, kDisplayFileInfoBytes);
        GroupInstanceRecord c{}, d{};
        c.matrix[0][0] = 1;
        c.bounds[5] = 2;
        ExpectRoundTrip("group instance", c, d,
                        +[](Strm_Stream& s, GroupInstanceRecord& r, int32_t size, int32_t dir) {
                            Prj_SerializeGroupInstance(s, r, dir == kBlockWrite ? kGroupInstanceBytes : size, dir);
                        },
                        kGroupInstanceBytes);
        TexturePlacementRecord e{}, f{};
        e.word6 = 6;
        ExpectRoundTrip("placement", e, f,
                        +[](Strm_Stream& s, TexturePlacementRecord& r, int32_t size, int32_t dir) {
                            Prj_SerializeTexturePlacement(s, r, dir == kBlockWrite ? kTexturePlacementBytes : size, dir);
                        },
                        kTexturePlacementBytes);
    }
}

Bytes Zeros(size_t n) { return Bytes(n, 0); }

TEST(AttributeBlocks, StoredSizeDecidesTheFieldsTaken) {
    {   // size 0: defaults kept, nothing consumed
        Bytes b = Zeros(858);
        Strm_MemoryStream in(b.data(), b.size());
        GroupInfoRecord g;
        Prj_InitGroupInfo(g);
        Prj_SerializeGroupInfo(in, g, 0, kBlockRead);
        EXPECT_EQ(in.GetPosition(), 0u);
        EXPECT_EQ(g.renderFlags, 0x40000000u);
    }
    {   // 118 bytes: every field up to position 112, factor 18 stays 1.0
        Bytes b = Zeros(118);
        Strm_MemoryStream in(b.data(), b.size());
        SurfaceRecord s;
        Prj_InitSurface(s);
        Prj_SerializeSurface(in, s, 118, kBlockRead);
        EXPECT_EQ(s.factor[16], 0.0f);
        EXPECT_EQ(s.factor[17], 1.0f);
        EXPECT_EQ(in.GetPosition(), 118u);
    }
    {   // 16 bytes: the flag word and three colours; the two bytes left are skipped, never taken as
        // the second flag word from the wrong place
        Bytes b = Zeros(16);
        b[14] = 0xAB, b[15] = 0xCD;
        Strm_MemoryStream in(b.data(), b.size());
        SurfaceRecord s;
        Prj_InitSurface(s);
        Prj_SerializeSurface(in, s, 16, kBlockRead);
        EXPECT_EQ(s.colour[2][0], 0);
        EXPECT_EQ(s.specularExponent, 200.0f);
        EXPECT_EQ(s.flags2, 0);
        EXPECT_EQ(in.GetPosition(), 16u);
    }
    {   // 600 bytes of link: 522 taken, 78 skipped
        Bytes b = Zeros(600);
        Strm_MemoryStream in(b.data(), b.size());
        StoredLinkRecord l;
        Prj_InitLink(l);
        Prj_SerializeLink(in, l, 600, kBlockRead);
        EXPECT_EQ(l.pres[0], 0.0);
        EXPECT_EQ(in.GetPosition(), 600u);
    }
    {   // 52 bytes of camera attributes: up to 'alse' and its padding
        Bytes b = Zeros(52);
        Strm_MemoryStream in(b.data(), b.size());
        CameraAttributesRecord c;
        Prj_InitCameraAttributes(c);
        Prj_SerializeCameraAttributes(in, c, 52, kBlockRead);
        EXPECT_EQ(c.width, 0u);
        EXPECT_EQ(c.outputKind, 8u);
    }
    {   // 20 bytes of display information: the word and one triple, 4 bytes skipped
        Bytes b = Zeros(20);
        b[7] = 5;
        Strm_MemoryStream in(b.data(), b.size());
        DisplayFileInfoRecord d{};
        d.triples[1][0] = 9;
        Prj_SerializeDisplayFileInfo(in, d, 20, kBlockRead);
        EXPECT_EQ(d.triples[0][0], 5u);
        EXPECT_EQ(d.triples[1][0], 9u);
        EXPECT_EQ(in.GetPosition(), 20u);
    }
    {   // shader with a 500-byte tail: 84 taken, 500 skipped
        ShaderRecord s{};
        s.data.assign(500, 0x5A);
        Strm_MemoryStream out;
        Prj_SerializeShader(out, s, 0, kBlockWrite);
        ASSERT_EQ(out.GetSize(), 584u);
        Strm_MemoryStream in(const_cast<uint8_t*>(out.GetBlock()), out.GetSize());
        ShaderRecord back{};
        Prj_SerializeShader(in, back, 584, kBlockRead);
        EXPECT_EQ(in.GetPosition(), 584u);
    }
    {   // placement written with size 254 leaves out word 6
        TexturePlacementRecord p{};
        Strm_MemoryStream out;
        Prj_SerializeTexturePlacement(out, p, 254, kBlockWrite);
        EXPECT_EQ(out.GetSize(), 254u);
    }
    {   // a negative size reads nothing and skips nothing
        Bytes b = Zeros(16);
        Strm_MemoryStream in(b.data(), b.size());
        SmokeStateRecord s{{1, 1, 1, 1}};
        Prj_SerializeSmokeState(in, s, -4, kBlockRead);
        EXPECT_EQ(s.words[0], 1u);
        EXPECT_EQ(in.GetPosition(), 0u);
    }
}

TEST(AttributeBlocks, BoundsFallBackAndExtendedValuesDecode) {
    Bytes b = Zeros(24);
    b[12] = 0x7F, b[13] = 0x80;   // fourth value +infinity
    Strm_MemoryStream in(b.data(), b.size());
    GroupInstanceRecord g{};
    BlockSerializer s(in, 24, kBlockRead);
    s.Bounds(g.bounds);
    EXPECT_EQ(g.bounds[0], -0.5f);
    EXPECT_EQ(g.bounds[4], 0.5f);
    EXPECT_EQ(in.GetPosition(), 24u);

    Bytes ext = {0x7F, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0};
    Bytes zero = Zeros(12);
    ext.insert(ext.end(), zero.begin(), zero.end());
    Strm_MemoryStream e(ext.data(), ext.size());
    double v[2];
    BlockSerializer x(e, 24, kBlockRead);
    x.Ext(v[0]);
    x.Ext(v[1]);
    EXPECT_TRUE(std::isinf(v[0]));
    EXPECT_EQ(v[1], 0.0);
}

TEST(AttributeBlocks, LegacyTransformBlockOfOldFilesHoldsOneMoreMatrix) {
    auto build = [](int matrices) {
        Bytes b(2, 0);
        auto putExt = [&](double value) {
            Strm_MemoryStream s;
            Chunk_WriteExtended96(s, value);
            b.insert(b.end(), s.GetBlock(), s.GetBlock() + 12);
        };
        for (int k = 0; k < 12; ++k) putExt(0);          // four dropped vectors
        for (int m = 0; m < matrices; ++m)
            for (int k = 0; k < 16; ++k) putExt(m + 1);   // the last matrix is kept
        for (int k = 0; k < 15; ++k) putExt(k / 3 + 10);  // vectors 10, 11, 12, 13, 14
        return b;
    };
    Bytes old = build(2), current = build(1);
    EXPECT_EQ(old.size(), current.size() + 192);
    LegacyTransformRecord r{};
    Strm_MemoryStream in(old.data(), old.size());
    Prj_ReadLegacyTransformBlock(in, r, 116);
    EXPECT_EQ(in.GetPosition(), old.size());
    EXPECT_EQ(r.matrix[0][0], 2.0);
    EXPECT_EQ(r.vectors[1][0], 10.0);
    EXPECT_EQ(r.vectors[2][0], 11.0);
    EXPECT_EQ(r.vectors[0][0], 12.0);
    EXPECT_EQ(r.vectors[4][0], 14.0);
    Strm_MemoryStream in2(current.data(), current.size());
    Prj_ReadLegacyTransformBlock(in2, r, 117);
    EXPECT_EQ(in2.GetPosition(), current.size());
}

} // namespace

TEST(AttributeBlocks, CustomLockMaskSurvivesTheStoredLinkRecordBytes) {
    TransformParams params;
    Link_InitParams(&params);
    LinkConstraint constraint;
    Cons_Init(&constraint, 0x801B);
    StoredLinkRecord stored;
    Link_ToStored(params, constraint, 0, &stored);
    Strm_MemoryStream out;
    Prj_SerializeLink(out, stored, 0, kBlockWrite);
    ASSERT_EQ(out.GetSize(), uint64_t(kLinkBytes));
    EXPECT_EQ(out.GetBlock()[0], 0x80);   // the type leads, big-endian
    EXPECT_EQ(out.GetBlock()[1], 0x1B);
    Strm_MemoryStream in(const_cast<uint8_t*>(out.GetBlock()), out.GetSize());
    StoredLinkRecord back;
    Prj_InitLink(back);
    Prj_SerializeLink(in, back, kLinkBytes, kBlockRead);
    LinkConstraint restored;
    Cons_Init(&restored, 0);
    int32_t flags = 0;
    Link_FromStored(back, &params, &restored, 0, &flags);
    EXPECT_EQ(restored.type, 0x801B);
    EXPECT_EQ(params.pres[1], 1.0);
}
