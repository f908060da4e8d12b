// File references and shader parameter lists against hand-written bytes and through round trips,
// with the readers' answers for empty, damaged and older forms.
#include "animator/files/project/FileRefChunk.h"
#include "animator/files/project/ShaderParamChunks.h"

#include <gtest/gtest.h>

#include "animator/files/project/ProjectChunks.h"
#include "animator/files/project/ProjectFile.h"
#include "animator/files/project/tests/ProjectTestSupport.h"

using namespace prj_test;

namespace {
bool ReadRef(const Bytes& bytes, FS_Path& path, bool* answer) {
    return Prj_ReadGroupBytes(bytes.data.data(), bytes.data.size(), "ref.prj", [&](Strm_Stream& body, uint32_t, int64_t size) {
        *answer = Prj_ReadFileRefChunk(body, size, path);
    });
}

std::unique_ptr<ShaderParamList> ReadParams(const std::vector<uint8_t>& bytes, bool withChannelIds) {
    std::unique_ptr<ShaderParamList> list;
    EXPECT_TRUE(Prj_ReadGroupBytes(bytes.data(), bytes.size(), "params.prj", [&](Strm_Stream& body, uint32_t, int64_t size) {
        list = Prj_ReadShaderParams(body, size, withChannelIds);
    })) << Prj_LastReadError();
    return list;
}

ShaderParam Param(const char* type, int32_t number, const char* name) {
    ShaderParam p;
    p.type = FourCC(*reinterpret_cast<const char(*)[5]>(type));
    p.number = number;
    p.channelId = number * 10;
    p.name[0] = uint8_t(std::strlen(name));
    std::memcpy(p.name + 1, name, p.name[0]);
    return p;
}
}  // namespace

TEST(FileRef, WritesTheLocationBodyAndReadsItBack) {
    FS_Path path;
    path.AppendCName("Projects");
    path.AppendCName("Maps");
    path.AppendCName("Wood.img");
    path.SetFileType(FourCC("OVDI"));
    Strm_MemoryStream out;
    Prj_WriteFileRefChunk(out, FourCC("file"), path);
    const Bytes expected = Bytes().Form("file", Bytes().Chunk("lctr", Bytes()
                                                                         .Tag("OVDI")
                                                                         .U32(3)
                                                                         .U32(8).Tag("Proj").Tag("ects")
                                                                         .U32(4).Tag("Maps")
                                                                         .U32(8).Tag("Wood").Tag(".img")));
    EXPECT_EQ(StreamBytes(out), expected.data);

    FS_Path back;
    bool answer = false;
    ASSERT_TRUE(ReadRef(expected, back, &answer)) << Prj_LastReadError();
    EXPECT_TRUE(answer);
    EXPECT_TRUE(FS_Path::IsEqual(back, path));
    EXPECT_EQ(back.GetFileType(), FourCC("OVDI"));
}

TEST(FileRef, EmptyAndDamagedReferences) {
    FS_Path path;
    path.AppendCName("old");
    bool answer = true;
    ASSERT_TRUE(ReadRef(Bytes().Form("file", Bytes().Chunk("junk", Bytes().U32(1))), path, &answer));
    EXPECT_FALSE(answer);
    EXPECT_EQ(path.GetNumNames(), 0u);

    ASSERT_TRUE(ReadRef(Bytes().Form("file", Bytes().Chunk("lctr", Bytes().U32(0).U32(1).U32(0))), path, &answer));
    EXPECT_FALSE(answer);
    EXPECT_EQ(path.GetNumNames(), 1u);

    // Counts and lengths past the chunk fail before anything is made of them.
    EXPECT_FALSE(ReadRef(Bytes().Form("file", Bytes().Chunk("lctr", Bytes().U32(0).U32(0x40000000))), path, &answer));
    EXPECT_NE(Prj_LastReadError().find("'lctr'"), std::string::npos) << Prj_LastReadError();
    EXPECT_FALSE(ReadRef(Bytes().Form("file", Bytes().Chunk("lctr", Bytes().U32(0).U32(1).U32(0xFFFFFFF0))), path, &answer));
}

TEST(ShaderParams, EveryParameterTypeRoundTrips) {
    ShaderParamList list;
    list.shaderWord1 = FourCC("WOOD");
    list.shaderWord2 = 7;
    ShaderParam p = Param("UINT", 1, "Rings");
    p.value.i = 12;
    p.description[0].i = 12;
    p.description[1].i = 1;
    p.description[2].i = 99;
    list.params.push_back(p);
    p = Param("SINT", 2, "Offset");
    p.value.i = -4;
    list.params.push_back(p);
    p = Param("REAL", 3, "Scale");
    p.value.f = 0.1f;   // widened to a double in the file, back to the same float
    p.description[2].f = 2.5f;
    list.params.push_back(p);
    p = Param("UREL", 4, "Mix");
    p.value.f = 0.75f;
    list.params.push_back(p);
    p = Param("POPU", 5, "Mode");
    p.value.i = 3;
    p.description[0].i = 3;
    list.params.push_back(p);
    for (const char* type : {"CRGB", "ARGB"}) {
        p = Param(type, 6, "Tint");
        p.value.bytes[0] = 0xFF;
        p.value.bytes[1] = 0x80;
        p.value.bytes[2] = 0x40;
        p.value.bytes[3] = 0x20;
        list.params.push_back(p);
    }
    p = Param("BOOL", 8, "Knots");
    p.value.bytes[0] = 1;
    list.params.push_back(p);

    Strm_MemoryStream out;
    Prj_WriteShaderParams(out, &list);
    const std::vector<uint8_t> bytes = StreamBytes(out);
    std::unique_ptr<ShaderParamList> back = ReadParams(bytes, true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->shaderWord1, FourCC("WOOD"));
    EXPECT_EQ(back->shaderWord2, 7u);
    ASSERT_EQ(back->params.size(), list.params.size());
    for (size_t i = 0; i < list.params.size(); ++i) {
        SCOPED_TRACE(i);
        const ShaderParam& a = list.params[i];
        const ShaderParam& b = back->params[i];
        EXPECT_EQ(b.type, a.type);
        EXPECT_EQ(b.number, a.number);
        EXPECT_EQ(b.channelId, a.channelId);
        EXPECT_EQ(std::memcmp(b.name, a.name, sizeof a.name), 0);
        EXPECT_EQ(b.value.i, a.value.i);
    }
    EXPECT_EQ(back->params[0].description[2].i, 99);
    EXPECT_EQ(back->params[2].description[2].f, 2.5f);
    Strm_MemoryStream again;
    Prj_WriteShaderParams(again, back.get());
    EXPECT_EQ(FirstDifference(StreamBytes(again), bytes), "");
}

TEST(ShaderParams, OlderAndOddChunks) {
    // An empty list keeps its words; a BOOL of 2 is false; a name length of 40 is clamped to 31;
    // a 'TPRC' parameter has no channel-id word; parameters before 'HEAD' are skipped.
    Bytes name;
    name.U8(40);
    for (int i = 0; i < 31; ++i) name.U8('a');
    const Bytes head = Bytes().U32(1).U32(9).U32(5);   // version, number 9, channel id 5
    const Bytes tpro = Bytes().Form("TPRO", Bytes()
                                                .Chunk("BOOL", Bytes().Raw(head).Raw(name).U32(1))
                                                .Chunk("HEAD", Bytes().Tag("????").U32(0).U32(1))
                                                .Chunk("BOOL", Bytes().Raw(head).Raw(name).U32(2)));
    std::unique_ptr<ShaderParamList> list = ReadParams(tpro.data, true);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->params.size(), 1u);
    EXPECT_EQ(list->params[0].value.bytes[0], 0);
    EXPECT_EQ(list->params[0].name[0], 31);
    EXPECT_EQ(list->params[0].channelId, 5);

    const Bytes tprc = Bytes().Form("TPRC", Bytes()
                                                .Chunk("HEAD", Bytes().Tag("????").U32(0).U32(1))
                                                .Chunk("POPU", Bytes().U32(1).U32(9).Raw(name).U32(4).U32(4)));
    list = ReadParams(tprc.data, false);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->params.size(), 1u);
    EXPECT_EQ(list->params[0].channelId, 0);
    EXPECT_EQ(list->params[0].value.i, 4);

    EXPECT_FALSE(ReadParams(Bytes().Form("TPRO", Bytes().Chunk("REAL", Bytes().U32(1))).data, true));
    const Bytes empty = Bytes().Form("TPRO", Bytes().Chunk("HEAD", Bytes().Tag("MARB").U32(3).U32(0)));
    list = ReadParams(empty.data, true);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->shaderWord1, FourCC("MARB"));
    EXPECT_TRUE(list->params.empty());
}
