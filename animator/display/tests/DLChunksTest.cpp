// Geometry chunk codecs: element encodings against hand-made bodies, index widths, write/read/write
// byte identity, and damaged facet bodies.
#include "animator/display/DLChunks.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "framework/tarvik/Strm_MemoryStream.h"
#include "util/PackedFormats.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Reader {
    explicit Reader(Bytes bytes) : bytes(std::move(bytes)), stream(this->bytes.data(), this->bytes.size()) {}
    Bytes bytes;
    Strm_MemoryStream stream;
};

template <class Write>
Bytes Written(Write write) {
    Strm_MemoryStream out;
    write(out);
    return Bytes(out.GetBlock(), out.GetBlock() + out.GetSize());
}

struct Polygons {
    explicit Polygons(DLPolygonArray* p = nullptr) : p(p ? p : DL_NewPolygonArray()) {}
    ~Polygons() { DL_FreePolygonArray(&p); }
    DLPolygonArray* p;
};

std::vector<int32_t> VerticesOf(const DLPolygonArray* p, int32_t i) {
    const int32_t* v = DL_PolygonVertices(p, i);
    return std::vector<int32_t>(v, v + DL_PolygonVertexCount(p, i));
}

TEST(DLChunks, FloatTriplesTakeWholeEntriesOnly) {
    Bytes body(25, 0);
    const uint8_t one[4] = {0x3F, 0x80, 0, 0};
    std::copy(one, one + 4, body.begin() + 20);   // second element's z = 1.0
    Reader r(body);
    DLVectorArray* a = DL_ReadFloatTriples(r.stream, 25);
    EXPECT_EQ(DL_Count(a), 2);
    EXPECT_EQ(r.stream.GetPosition(), 24u);
    double v[3];
    DL_VectorGet(a, 1, v);
    EXPECT_EQ(v[2], 1.0);
    DL_FreeVectorArray(&a);
}

TEST(DLChunks, NormalsAreMadeUnitLengthAndZeroStaysZero) {
    Bytes body(24, 0);
    const uint8_t three[4] = {0x40, 0x40, 0, 0}, four[4] = {0x40, 0x80, 0, 0};
    std::copy(three, three + 4, body.begin() + 16);
    std::copy(four, four + 4, body.begin() + 20);
    Reader r(body);
    DLVectorArray* a = DL_ReadNormals(r.stream, 24);
    double v[3];
    DL_VectorGet(a, 0, v);
    EXPECT_EQ(v[0] + v[1] + v[2], 0.0);
    DL_VectorGet(a, 1, v);
    EXPECT_FLOAT_EQ(float(v[1]), 0.6f);
    EXPECT_FLOAT_EQ(float(v[2]), 0.8f);
    DL_FreeVectorArray(&a);
}

TEST(DLChunks, ColoursReadAlphaFirstAndEveryByteComesBackUnchanged) {
    Reader r({0xFF, 0x80, 0x40, 0x20, 1, 2});
    DLColourArray* a = DL_ReadColours(r.stream, 6);
    const float k = DL_ColourByteScale();
    EXPECT_EQ(std::bit_cast<uint32_t>(k), 0x3B80807Fu);
    float c[4];
    ASSERT_EQ(DL_ColourCount(a), 1);
    DL_ColourGetFloats(a, 0, c);
    EXPECT_EQ(c[0], 128 * k);
    EXPECT_EQ(c[1], 64 * k);
    EXPECT_EQ(c[2], 32 * k);
    EXPECT_EQ(c[3], 255 * k);
    DL_FreeColourArray(&a);

    Bytes every;
    for (int b = 0; b < 256; ++b) every.insert(every.end(), {uint8_t(b), uint8_t(255 - b), uint8_t(b), uint8_t(b ^ 0x55)});
    Reader all(every);
    DLColourArray* read = DL_ReadColours(all.stream, int32_t(every.size()));
    EXPECT_EQ(Written([&](Strm_Stream& s) { DL_WriteColours(s, read); }), every);
    DL_FreeColourArray(&read);
}

TEST(DLChunks, ColourComponentsTruncateAndClamp) {
    struct Case { float component; uint8_t byte; } cases[] = {
        {1.0f, 255}, {0.999f, 254}, {0.5f, 127}, {0.0f, 0}, {1.5f, 255}, {-0.25f, 0}, {std::bit_cast<float>(0x7FC00000u), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DL_ColourComponentByte(c.component), c.byte) << c.component;
}

TEST(DLChunks, PackedColoursUnscrambleToSharedExponentTriples) {
    uint8_t packed[4];
    Pack_SharedExpTriple(packed, 1.0f, 0.5f, 0.25f);
    uint32_t plain = uint32_t(packed[0]) << 24 | uint32_t(packed[1]) << 16 | uint32_t(packed[2]) << 8 | packed[3];
    uint32_t stored = DL_ScrambleColourWord(plain);
    uint32_t blackStored = DL_ScrambleColourWord(0x00123456u);
    Reader r({uint8_t(stored >> 24), uint8_t(stored >> 16), uint8_t(stored >> 8), uint8_t(stored),
              uint8_t(blackStored >> 24), uint8_t(blackStored >> 16), uint8_t(blackStored >> 8), uint8_t(blackStored)});
    DLColourArray* a = DL_ReadPackedColours(r.stream, 8);
    EXPECT_EQ(DL_ColourTypeCode(a), kDLColourTypeDirection);
    float c[4];
    DL_ColourGetFloats(a, 0, c);
    EXPECT_NEAR(c[0], 1.0f, 0.01f);
    EXPECT_NEAR(c[1], 0.5f, 0.01f);
    EXPECT_NEAR(c[2], 0.25f, 0.01f);
    EXPECT_EQ(c[3], 0.0f);
    DL_ColourGetFloats(a, 1, c);   // exponent byte 0: black whatever the rest
    EXPECT_EQ(c[0] + c[1] + c[2], 0.0f);
    DL_FreeColourArray(&a);
}

TEST(DLChunks, FacetRecordsOfEveryKind) {
    const Bytes body = {
        0, 0, 0xFF, 10, 20, 30, 3, 1, 0, 9,              // kind 0: 3, 1 then the end (9 never compared)
        0, 0, 0xFF, 0, 0, 0, 0, 2, 3, 4,                 // kind 0 starting with 0: no polygon
        0, 2, 0, 0, 0, 12, 7, 6, 5, 0x80, 0, 0, 0, 0, 1, 2, 3, 4,   // kind 2: edges, colour B G R fourth
        0, 1, 0, 0, 0, 13, 1, 2, 3, 4, 0, 0, 0, 1, 5, 4, 3, 2, 1,   // kind 1 with one sub-record
        0, 0, 0xFF, 9, 9, 9, 1, 1, 1, 1,                 // its sub-record: skipped
        0, 9, 0, 0, 0, 2, 0xAA, 0xBB,                    // unknown kind: skipped by its length
    };
    Reader r(body);
    Polygons p(DL_ReadFacetRecords(r.stream, int32_t(body.size()), 5, kDLAnyFacetKind));
    EXPECT_EQ(r.stream.GetPosition(), body.size());
    ASSERT_EQ(DL_PolygonCount(p.p), 5);
    EXPECT_EQ(VerticesOf(p.p, 0), (std::vector<int32_t>{2, 0}));
    DLPolygonColour c0 = DL_PolygonColourAt(p.p, 0);
    EXPECT_EQ(c0.red, 10);
    EXPECT_EQ(c0.fourth, 0xFF);
    EXPECT_EQ(VerticesOf(p.p, 1), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(VerticesOf(p.p, 3), (std::vector<int32_t>{2, 3}));
    DLPolygonColour c1 = DL_PolygonColourAt(p.p, 1);
    EXPECT_EQ(c1.blue, 7);
    EXPECT_EQ(c1.red, 5);
    EXPECT_EQ(c1.fourth, 0x80);
    EXPECT_EQ(VerticesOf(p.p, 4), (std::vector<int32_t>{4, 3, 2, 1, 0}));

    Reader filtered(body);
    Polygons only(DL_ReadFacetRecords(filtered.stream, int32_t(body.size()), 5, 1));
    ASSERT_EQ(DL_PolygonCount(only.p), 1);
    EXPECT_EQ(DL_PolygonVertexCount(only.p, 0), 5);
}

TEST(DLChunks, FixedFacetRecordsTakeUpToFourShortIndices) {
    const Bytes body = {0, 0, 0xFF, 1, 2, 3, 0, 0, 0, 0, 0, 3, 0, 1, 0, 2, 0, 0};
    Reader r(body);
    Polygons p(DL_ReadFixedFacetRecords(r.stream, 18, 3));
    ASSERT_EQ(DL_PolygonCount(p.p), 1);
    EXPECT_EQ(VerticesOf(p.p, 0), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(DL_PolygonColourAt(p.p, 0).green, 2);
}

// Each width round-trips, a six-sided polygon keeps every vertex, and a second write repeats the first.
TEST(DLChunks, IndexWidthsRoundTripAndLargePolygonsAreNotTruncated) {
    struct Case { int32_t vertexCount; int32_t width; } cases[] = {
        {8, 1}, {255, 1}, {256, 2}, {65535, 2}, {65536, 3}, {16777215, 3}, {16777216, 4}, {0x7FFFFFFF, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DL_IndexWidth(c.vertexCount), c.width);
        Polygons p;
        const int32_t last = c.vertexCount - 1;
        const int32_t triangle[3] = {0, last, last / 2};
        const int32_t hexagon[6] = {last, 1 % c.vertexCount, 2, 3, 4, last - 1};
        DL_PolygonAppend(p.p, triangle, 3, {1, 2, 3, 255});
        DL_PolygonAppend(p.p, hexagon, 6, {4, 5, 6, 7});
        Bytes first = Written([&](Strm_Stream& s) { DL_WriteFacetRecords(s, p.p, c.vertexCount); });
        ASSERT_EQ(int32_t(first.size()), DL_FacetRecordsSize(p.p, c.vertexCount));
        EXPECT_EQ(int32_t(first.size()), (6 + 4 * c.width) + (14 + 6 * c.width));
        Reader r(first);
        Polygons back(DL_ReadFacetRecords(r.stream, int32_t(first.size()), c.vertexCount, kDLAnyFacetKind));
        ASSERT_EQ(DL_PolygonCount(back.p), 2);
        EXPECT_EQ(VerticesOf(back.p, 0), VerticesOf(p.p, 0));
        EXPECT_EQ(VerticesOf(back.p, 1), VerticesOf(p.p, 1));
        EXPECT_EQ(DL_PolygonColourAt(back.p, 1).fourth, 7);
        EXPECT_EQ(Written([&](Strm_Stream& s) { DL_WriteFacetRecords(s, back.p, c.vertexCount); }), first);
    }
}

TEST(DLChunks, VectorAndColourChunksWriteReadWriteIdentically) {
    DLVectorArray* points = DL_NewVectorArray(0, kDLDoubleTriples);
    DL_VectorAppend(&points, 0.5, -2, 1e6);
    DL_VectorAppend(&points, 3.25, 0, -0.125);
    Bytes dcor = Written([&](Strm_Stream& s) { DL_WriteDoubleTriples(s, points); });
    Bytes cord = Written([&](Strm_Stream& s) { DL_WriteFloatTriples(s, points); });
    EXPECT_EQ(int32_t(dcor.size()), DL_DoubleTriplesSize(points));
    Reader rd(dcor), rc(cord);
    DLVectorArray* fromD = DL_ReadDoubleTriples(rd.stream, int32_t(dcor.size()));
    DLVectorArray* fromC = DL_ReadFloatTriples(rc.stream, int32_t(cord.size()));
    EXPECT_EQ(Written([&](Strm_Stream& s) { DL_WriteDoubleTriples(s, fromD); }), dcor);
    EXPECT_EQ(Written([&](Strm_Stream& s) { DL_WriteFloatTriples(s, fromC); }), cord);
    EXPECT_EQ(Written([&](Strm_Stream& s) { DL_WriteTexCoords(s, fromC); }), cord);
    DL_FreeVectorArray(&points);
    DL_FreeVectorArray(&fromD);
    DL_FreeVectorArray(&fromC);
}

// Damaged facet bodies: each gives the error, never a read outside the body.
TEST(DLChunks, DamagedFacetBodiesAreRejected) {
    struct Case { const char* what; Bytes body; int32_t length; bool endOfData; } cases[] = {
        {"index beyond the vertex count", {0, 0, 0xFF, 0, 0, 0, 1, 2, 6, 0}, 10, false},
        {"kind-0 record cut short", {0, 0, 0xFF, 0, 0, 0, 1, 2}, 8, false},
        {"lone flag byte", {0}, 1, false},
        {"length field cut short", {0, 1, 0, 0}, 4, false},
        {"length below the polygon header", {0, 1, 0, 0, 0, 4, 0, 0, 0, 0}, 10, false},
        {"length past the chunk", {0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, 14, false},
        {"sub-records past the chunk", {0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1}, 15, false},
        {"kind-2 index beyond the vertex count", {0, 2, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 1, 9}, 16, false},
        {"chunk longer than the data", {0, 0, 0xFF, 0, 0, 0, 1, 2, 3, 0}, 400, true},
    };
    for (const Case& c : cases) {
        Reader r(c.body);
        if (c.endOfData) EXPECT_THROW(DL_ReadFacetRecords(r.stream, c.length, 5, kDLAnyFacetKind), FS_EndOfDataX) << c.what;
        else EXPECT_THROW(DL_ReadFacetRecords(r.stream, c.length, 5, kDLAnyFacetKind), DLException) << c.what;
    }
    Reader surf({0, 0, 0xFF, 1, 2, 3, 0, 0, 0, 0, 0, 3, 0, 7, 0, 2, 0, 0});
    EXPECT_THROW(DL_ReadFixedFacetRecords(surf.stream, 18, 3), DLException);
    Reader longCord(Bytes(12, 0));
    EXPECT_THROW(DL_ReadFloatTriples(longCord.stream, 0x7FFFFFF8), FS_EndOfDataX);
    Polygons bad;
    const int32_t outside[3] = {0, 1, 8};
    DL_PolygonAppend(bad.p, outside, 3, {0, 0, 0, 255});
    EXPECT_THROW(Written([&](Strm_Stream& s) { DL_WriteFacetRecords(s, bad.p, 8); }), DLException);
}

} // namespace
