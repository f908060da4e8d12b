// The model file: an independently written cube, the object directory, byte identity of everything
// written here, the extended reals against a sox-made AIFF file, file information, and damaged files.
#include "animator/files/ModelFile.h"
#include "animator/files/MorphTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/tarvik/Strm_MemoryStream.h"
#include "util/ChunkFields.h"

namespace {

using Bytes = std::vector<uint8_t>;
const uint8_t kCord[4] = {'C', 'O', 'R', 'D'};

std::string SourceDir() {
    const char* s = std::getenv("SUITE_SOURCE_DIR");
    return s ? s : ".";
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/modelfileXXXXXX");
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        path = mkdtemp(buffer.data());
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string File(const char* name) const { return path + "/" + name; }
    std::string path;
};

std::string RunCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

FS_Path PathOf(const std::string& text) {
    FS_Path path;
    FS_SetFromNativePath(path, text.c_str());
    return path;
}

Bytes Written(const std::function<void(Strm_Stream&)>& write) {
    Strm_MemoryStream out;
    Chunk_ResetFormStack();
    write(out);
    return Bytes(out.GetBlock(), out.GetBlock() + out.GetSize());
}

struct Reader {
    explicit Reader(Bytes b) : bytes(std::move(b)), stream(bytes.data(), bytes.size()) {}
    Bytes bytes;
    Strm_MemoryStream stream;
};

int64_t Field(const std::string& text, const std::string& label) {
    size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + label.size());
}

std::vector<int32_t> VerticesOf(const DLPolygonArray* p, int32_t i) {
    const int32_t* v = DL_PolygonVertices(p, i);
    return std::vector<int32_t>(v, v + DL_PolygonVertexCount(p, i));
}

std::string NameOf(const uint8_t (&name)[32]) { return std::string(reinterpret_cast<const char*>(name + 1), name[0]); }

// A whole model file: header, one group with every chunk kind the writers make, then a second group.
Bytes SampleModel(bool doubles) {
    FactGroupGeometry g;
    g.points = DL_NewVectorArray(0, doubles ? kDLDoubleTriples : kDLFloatTriples);
    g.normals = DL_NewVectorArray(0, kDLFloatTriples);
    g.texVertices = DL_NewVectorArray(0, kDLFloatTriples);
    g.colours = DL_NewColourArray(0, 0, kDLColourTypeRGBA);
    g.polygons = DL_NewPolygonArray();
    for (int i = 0; i < 6; ++i) {
        DL_VectorAppend(&g.points, i, i * 0.5, doubles ? 0.1 * i : -i);
        DL_VectorAppend(&g.normals, 0, 0, 1);
        DL_VectorAppend(&g.texVertices, i / 6.0, 1 - i / 6.0, 0);
        DL_ColourAppendBytes(&g.colours, uint8_t(40 * i), uint8_t(255 - i), 7, uint8_t(i * 51));
    }
    const int32_t triangle[3] = {0, 1, 2}, hexagon[6] = {5, 4, 3, 2, 1, 0};
    DL_PolygonAppend(g.polygons, triangle, 3, {10, 20, 30, 255});
    DL_PolygonAppend(g.polygons, hexagon, 6, {1, 2, 3, 4});
    FileInfoRecord info;
    Fact_ComputeFileInfo(info, {{5, 6, 2, true, {0, 0, -5, 5, 2.5f, 0}}});
    GroupInfoRecord group;
    Prj_InitGroupInfo(group);
    group.vertexCount = 6;
    group.polygonCount = 2;
    group.kindWord = 1234;
    group.name[0] = 5;
    std::memcpy(group.name + 1, "plate", 5);
    group.matrices[1][3][0] = 0.1;   // not exact in binary: the extended field must carry it
    group.childCount = 1;
    group.descendantCount = 1;
    return Written([&](Strm_Stream& s) {
        Chunk_BeginForm(s, kFactModel);
        Fact_WriteFileHeader(s, info);
        Fact_WriteGroup(s, group, g);
        group.childCount = group.descendantCount = 0;
        FactGroupGeometry empty;
        Fact_WriteGroup(s, group, empty);   // an effector: a group without geometry
        Chunk_EndForm(s);
    });
}

// Reads every object of a model image and writes it again the same way.
Bytes Rewritten(const Bytes& model) {
    Reader r(model);
    std::vector<FactObjectEntry> entries;
    Fact_ListObjectsIn(r.stream, entries);
    FileInfoRecord info;
    Prj_InitFileInfo(info);
    r.stream.SetPosition(12);
    ChunkIterator header(model.size() - 12);
    if (header.Next(r.stream) && header.type == kFactHeader) Fact_ReadFileInfo(r.stream, header.size, info);
    return Written([&](Strm_Stream& s) {
        Chunk_BeginForm(s, kFactModel);
        Fact_WriteFileHeader(s, info);
        for (const FactObjectEntry& e : entries) {
            // The group information is read again from its chunk: it sits 12 + 8 bytes into the group.
            GroupInfoRecord group;
            Prj_InitGroupInfo(group);
            r.stream.SetPosition(e.objectPosition + 20);
            Prj_SerializeGroupInfo(r.stream, group, kGroupInfoBytes, kBlockRead);
            FactGroupGeometry g;
            Fact_ReadObjectGeometry(r.stream, e, g);
            Fact_WriteGroup(s, group, g);
        }
        Chunk_EndForm(s);
    });
}

TEST(ModelFile, CubeFromIndependentWriterListsOneGroupAndReadsBackItsGeometry) {
    TempDir dir;
    const std::string obj = SourceDir() + "/animator/files/tests/cube.obj", fac = dir.File("cube.fac");
    RunCommand("/usr/bin/python3 " + SourceDir() + "/animator/files/tests/write_model.py '" + obj + "' '" + fac + "'");
    // The reference reader: shared vertices after its processing, faces as stored in a raw import.
    std::string processed = RunCommand("cd '" + dir.path + "' && assimp info '" + obj + "' 2>&1");
    std::string raw = RunCommand("cd '" + dir.path + "' && assimp info '" + obj + "' -r 2>&1");
    ASSERT_EQ(Field(processed, "Vertices:"), 8) << processed;
    ASSERT_EQ(Field(raw, "Faces:"), 6) << raw;

    ASSERT_TRUE(Fact_IsModelFile(PathOf(fac)));
    EXPECT_FALSE(Prj_IsProjectFile(PathOf(fac)));
    std::vector<FactObjectEntry> entries;
    ASSERT_EQ(Fact_ListObjects(PathOf(fac), entries), 1);
    EXPECT_EQ(entries[0].kind, kFactGroup);
    EXPECT_EQ(NameOf(entries[0].name), "cube");
    EXPECT_EQ(entries[0].pointCount, Field(processed, "Vertices:"));
    EXPECT_EQ(entries[0].points.tag, kFactPoints);
    EXPECT_EQ(entries[0].normals.tag, kChunkUnknownTag);

    Reader r(ReadFile(fac));
    FactGroupGeometry g;
    Fact_ReadObjectGeometry(r.stream, entries[0], g);
    ASSERT_EQ(DL_PolygonCount(g.polygons), Field(raw, "Faces:"));
    // Vertices and faces as the OBJ states them.
    std::ifstream in(obj);
    std::string line;
    int32_t v = 0, f = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v") {
            double expected[3], got[3];
            words >> expected[0] >> expected[1] >> expected[2];
            ASSERT_TRUE(DL_VectorGet(g.points, v++, got));
            for (int k = 0; k < 3; ++k) EXPECT_EQ(got[k], expected[k]);
        } else if (kind == "f") {
            std::vector<int32_t> expected;
            for (int32_t index; words >> index;) expected.push_back(index - 1);
            EXPECT_EQ(VerticesOf(g.polygons, f), expected);
            DLPolygonColour c = DL_PolygonColourAt(g.polygons, f++);
            EXPECT_EQ(c.red, 200);
            EXPECT_EQ(c.fourth, 255);
        }
    }
    EXPECT_EQ(v, 8);
    EXPECT_EQ(f, 6);
}

// 256 points need 2-byte indices; the independent writer also stores a large polygon as kind 1.
TEST(ModelFile, TwoHundredFiftySixPointsUseTwoByteIndicesFromIndependentWriter) {
    TempDir dir;
    const std::string obj = dir.File("ring.obj"), fac = dir.File("ring.fac");
    {
        std::ofstream out(obj);
        for (int i = 0; i < 256; ++i) out << "v " << i << " " << (i % 16) << " " << -i << "\n";
        for (int i = 0; i + 2 < 256; i += 3) out << "f " << i + 1 << " " << i + 2 << " " << i + 3 << "\n";
        out << "f 256 255 254 253 252 251 1\n";
    }
    RunCommand("/usr/bin/python3 " + SourceDir() + "/animator/files/tests/write_model.py '" + obj + "' '" + fac + "' ring");
    std::vector<FactObjectEntry> entries;
    ASSERT_EQ(Fact_ListObjects(PathOf(fac), entries), 1);
    EXPECT_EQ(entries[0].pointCount, 256);
    Reader r(ReadFile(fac));
    FactGroupGeometry g;
    Fact_ReadObjectGeometry(r.stream, entries[0], g);
    ASSERT_EQ(DL_PolygonCount(g.polygons), 86);
    EXPECT_EQ(VerticesOf(g.polygons, 84), (std::vector<int32_t>{252, 253, 254}));
    EXPECT_EQ(VerticesOf(g.polygons, 85), (std::vector<int32_t>{255, 254, 253, 252, 251, 250, 0}));
    EXPECT_EQ(DL_PolygonColourAt(g.polygons, 85).red, 200);
    EXPECT_EQ(DL_IndexWidth(entries[0].pointCount), 2);
}

TEST(ModelFile, WriteReadWriteGivesIdenticalBytes) {
    Bytes first = SampleModel(false);
    EXPECT_EQ(Rewritten(first), first);
    // Double points are read into single precision, so the copy holds 'CORD' from then on.
    Bytes fromDoubles = Rewritten(SampleModel(true));
    EXPECT_NE(std::search(fromDoubles.begin(), fromDoubles.end(), kCord, kCord + 4), fromDoubles.end());
    EXPECT_EQ(Rewritten(fromDoubles), fromDoubles);
}

TEST(ModelFile, DirectoryListsCamerasLightsAndGroupsButNotSmoke) {
    Bytes model = Written([](Strm_Stream& s) {
        Chunk_WriteHeader(s, FourCC("JUNK"), 3);   // a top-level chunk before the model is skipped
        s.Write("abc", 3);
        Chunk_BeginForm(s, kFactModel);
        Chunk_BeginForm(s, kFactCamera);
        Chunk_EndForm(s);
        Chunk_BeginForm(s, kFactGroup);   // no 'GINF': listed as '????'
        Chunk_WriteHeader(s, kFactExtendedPoints, 300);
        s.Write(Bytes(300, 0).data(), 300);
        Chunk_EndForm(s);
        Chunk_BeginForm(s, kFactSmoke);
        Chunk_EndForm(s);
        Chunk_BeginForm(s, kFactGroup);   // the later point chunk counts
        Chunk_WriteHeader(s, kFactPoints, 24);
        s.Write(Bytes(24, 0).data(), 24);
        Chunk_WriteHeader(s, kFactDoublePoints, 24);
        s.Write(Bytes(24, 0).data(), 24);
        Chunk_EndForm(s);
        Chunk_EndForm(s);
    });
    Reader r(model);
    std::vector<FactObjectEntry> entries;
    ASSERT_EQ(Fact_ListObjectsIn(r.stream, entries), 3);
    EXPECT_EQ(entries[0].kind, kFactCamera);
    EXPECT_EQ(entries[1].kind, kChunkUnknownTag);
    EXPECT_EQ(entries[1].pointCount, 10);
    EXPECT_EQ(entries[2].points.tag, kFactDoublePoints);
    EXPECT_EQ(entries[2].pointCount, 1);

    MorphChunkRef none;
    Morph_ReadChunk(r.stream, none);
    EXPECT_EQ(none.array, nullptr);
    MorphChunkRef points{int64_t(entries[2].points.position), entries[2].points.size, nullptr, entries[2].points.tag};
    Morph_ReadChunk(r.stream, points);
    EXPECT_EQ(DL_Count(points.array), 1);
    DL_FreeVectorArray(&points.array);
}

TEST(ModelFile, ProbesTellModelAndProjectFilesApart) {
    TempDir dir;
    WriteFile(dir.File("m.fac"), SampleModel(false));
    Bytes project = {'v', 'r', 's', 'n', 0, 0, 0, 2, 0x0B, 0xC5};
    WriteFile(dir.File("p.prj"), project);
    EXPECT_TRUE(Fact_IsModelFile(PathOf(dir.File("m.fac"))));
    EXPECT_FALSE(Prj_IsProjectFile(PathOf(dir.File("m.fac"))));
    EXPECT_TRUE(Prj_IsProjectFile(PathOf(dir.File("p.prj"))));
    EXPECT_FALSE(Fact_IsModelFile(PathOf(dir.File("p.prj"))));
    EXPECT_FALSE(Fact_IsModelFile(PathOf(dir.File("missing.fac"))));
    EXPECT_FALSE(Fact_IsModelFile(PathOf(dir.File("missing.fac"))));
}

TEST(ModelFile, FileInformationTotalsGroupsAndKeepsTheLastRecordRead) {
    FileInfoRecord info;
    Fact_ComputeFileInfo(info, {{1, 0, 0, true, {-9, -9, -9, 9, 9, 9}}, {4, 0, 0, false, {}}});
    EXPECT_EQ(info.objectCount, 0u);
    EXPECT_EQ(info.box[3], 0.0f);
    Fact_ComputeFileInfo(info, {{5, 8, 6, true, {-1, 0, 0, 1, 1, 1}}, {6, 99, 99, true, {0, -2, 0, 0, 0, 3}}, {10, 0, 0, true, {0, 0, 0, 0, 0, 0}}});
    EXPECT_EQ(info.pointTotal, 8u);
    EXPECT_EQ(info.polygonTotal, 6u);
    EXPECT_EQ(info.objectCount, 3u);
    EXPECT_EQ(info.box[1], -2.0f);
    EXPECT_EQ(info.box[5], 3.0f);

    FileInfoRecord second = info;
    second.pointTotal = 77;
    Bytes body = Written([&](Strm_Stream& s) {
        Chunk_WriteHeader(s, kFactFileInfo, kFileInfoBytes);
        Prj_SerializeFileInfo(s, info, 0, kBlockWrite);
        Chunk_WriteHeader(s, kFactOwner, 2);
        s.Write("\0\1", 2);
        Chunk_WriteHeader(s, kFactFileInfo, kFileInfoBytes);
        Prj_SerializeFileInfo(s, second, 0, kBlockWrite);
    });
    Reader r(body);
    FileInfoRecord model;
    ASSERT_TRUE(Fact_ReadFileInfo(r.stream, int32_t(body.size()), model));
    EXPECT_EQ(model.pointTotal, 77u);
    EXPECT_EQ(model.objectCount, 3u);
}

TEST(AttributeBlocks, ShortBlocksKeepDefaultsFromTheFirstFieldThatDoesNotFit) {
    // 14 bytes: three words, then two bytes that cannot hold the next field. Nothing later is
    // taken from them, and they are skipped.
    Reader r({0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0x41, 0x20, 0xEE});
    FileInfoRecord info;
    Prj_InitFileInfo(info);
    info.fileWord4 = 9;
    Prj_SerializeFileInfo(r.stream, info, 14, kBlockRead);
    EXPECT_EQ(info.objectCount, 3u);
    EXPECT_EQ(info.box[0], 0.0f);
    EXPECT_EQ(info.fileWord4, 9u);
    EXPECT_EQ(r.stream.GetPosition(), 14u);

    // A longer block: the extra bytes are skipped. An infinite bound gives the default box.
    Bytes ginf(900, 0);
    ginf[12] = 0x7F, ginf[13] = 0x80;
    ginf[40] = 40;   // name length past the field: clamped to 31
    Reader g(ginf);
    GroupInfoRecord group;
    Prj_InitGroupInfo(group);
    Prj_SerializeGroupInfo(g.stream, group, 900, kBlockRead);
    EXPECT_EQ(g.stream.GetPosition(), 900u);
    EXPECT_EQ(group.bounds[0], -0.5f);
    EXPECT_EQ(group.bounds[5], 0.5f);
    EXPECT_EQ(group.name[0], 31);
    EXPECT_EQ(group.matrices[0][0][0], 0.0);   // present in the block, so read
}

// The 10-byte extended real of an AIFF sample rate written by sox, read directly, as 'XCOR'
// coordinates, and through the 12-byte form (two zero bytes after the exponent word).
TEST(ExtendedReals, AgreeWithSoxSampleRates) {
    TempDir dir;
    for (int rate : {8000, 22050, 44100, 48000, 96000}) {
        std::string aiff = dir.File("tone.aiff");
        RunCommand("sox -n -r " + std::to_string(rate) + " -c 1 -b 16 '" + aiff + "' trim 0 0.001 2>&1");
        Bytes file = ReadFile(aiff);
        size_t comm = 12;
        while (comm + 8 <= file.size() && std::memcmp(&file[comm], "COMM", 4) != 0) {
            uint32_t size = uint32_t(file[comm + 4]) << 24 | file[comm + 5] << 16 | file[comm + 6] << 8 | file[comm + 7];
            comm += 8 + size + (size & 1);
        }
        ASSERT_LE(comm + 26, file.size()) << "no COMM chunk for rate " << rate;
        Bytes ext80(file.begin() + comm + 16, file.begin() + comm + 26);

        Reader direct(ext80);
        EXPECT_EQ(Chunk_ReadExtended80(direct.stream), rate);

        Bytes xcor;
        for (int k = 0; k < 3; ++k) xcor.insert(xcor.end(), ext80.begin(), ext80.end());
        Reader coordinates(xcor);
        DLVectorArray* points = DL_ReadExtendedTriples(coordinates.stream, 30);
        double p[3];
        ASSERT_TRUE(DL_VectorGet(points, 0, p));
        EXPECT_EQ(p[2], rate);
        DL_FreeVectorArray(&points);

        Bytes ext96(ext80.begin(), ext80.begin() + 2);
        ext96.insert(ext96.end(), {0, 0});
        ext96.insert(ext96.end(), ext80.begin() + 2, ext80.end());
        Reader twelve(ext96);
        EXPECT_EQ(Chunk_ReadExtended96(twelve.stream), rate);
        EXPECT_EQ(Written([&](Strm_Stream& s) { Chunk_WriteExtended96(s, rate); }), ext96);
    }
}

// Damaged files: every case ends in an error from the listing or the geometry reader, never in a
// read outside the data (the sanitizers watch).
TEST(ModelFile, DamagedFilesGiveErrors) {
    const Bytes good = SampleModel(false);
    auto find = [&](const char* tag) {
        for (size_t i = 0; i + 4 <= good.size(); ++i)
            if (std::memcmp(&good[i], tag, 4) == 0) return i;
        return size_t(0);
    };
    auto setWord = [](Bytes& b, size_t at, uint32_t v) {
        b[at] = uint8_t(v >> 24), b[at + 1] = uint8_t(v >> 16), b[at + 2] = uint8_t(v >> 8), b[at + 3] = uint8_t(v);
    };
    const size_t elem = find("ELEM"), nvrt = find("NVRT"), cord = find("CORD"), grup = find("GRUP");
    struct Case { const char* what; std::function<void(Bytes&)> damage; } cases[] = {
        {"cut inside the points", [&](Bytes& b) { b.resize(cord + 20); }},
        {"cut inside the facets", [&](Bytes& b) { b.resize(elem + 12); }},
        {"facet index past the points", [&](Bytes& b) { b[elem + 8 + 7] = 7; }},
        {"kind-1 length past the chunk", [&](Bytes& b) { setWord(b, elem + 8 + 10 + 2, 0x7FFFFFF0); }},
        {"kind-1 length below its header", [&](Bytes& b) { setWord(b, elem + 8 + 10 + 2, 3); }},
        {"sub-record count past the chunk", [&](Bytes& b) { setWord(b, elem + 8 + 10 + 10, 0xFFFFFFFF); }},
        {"normals fewer than points", [&](Bytes& b) { setWord(b, nvrt + 4, 60); }},
        {"facet chunk larger than its group", [&](Bytes& b) { setWord(b, elem + 4, 0x00FFFFFF); }},
        {"group larger than the file", [&](Bytes& b) { setWord(b, grup - 4, 0x7FFFFFFF); }},
        {"negative chunk size", [&](Bytes& b) { setWord(b, cord + 4, 0x80000000); }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        Bytes bad = good;
        c.damage(bad);
        bool failed = false;
        try {
            Reader r(bad);
            std::vector<FactObjectEntry> entries;
            Fact_ListObjectsIn(r.stream, entries);
            for (const FactObjectEntry& e : entries) {
                FactGroupGeometry g;
                Fact_ReadObjectGeometry(r.stream, e, g);
            }
        } catch (const DLException&) {
            failed = true;
        } catch (const Env_ExceptionX&) {
            failed = true;
        }
        EXPECT_TRUE(failed) << c.what;
        WriteFile(dir.File("bad.fac"), bad);
        std::vector<FactObjectEntry> entries;
        Fact_ListObjects(PathOf(dir.File("bad.fac")), entries);   // must come back, whatever it found
    }
}

} // namespace

namespace {

TEST(ModelFile, FileInformationIsTakenFromTheHeaderAndFromAnInformationGroup) {
    FileInfoRecord first{}, second{};
    first.pointTotal = 8;
    second.pointTotal = 99;
    Bytes model = Written([&](Strm_Stream& s) {
        Chunk_BeginForm(s, kFactModel);
        Fact_WriteFileHeader(s, first);
        Chunk_BeginForm(s, kFactFileInfo);
        Chunk_BeginChunk(s, kFactFileInfo);
        Prj_SerializeFileInfo(s, second, 0, kBlockWrite);
        Chunk_EndForm(s);
        Chunk_EndForm(s);
        Chunk_EndForm(s);
    });
    Reader r(model);
    FileInfoRecord read{};
    ASSERT_TRUE(Fact_ReadModelFileInfo(r.stream, read));
    EXPECT_EQ(read.pointTotal, 99u);
    Reader headerOnly(SampleModel(false));
    ASSERT_TRUE(Fact_ReadModelFileInfo(headerOnly.stream, read));
    EXPECT_EQ(read.pointTotal, 6u);
    EXPECT_EQ(read.polygonTotal, 2u);
}

TEST(ModelFile, MorphTargetsLoadTheirChunksAndNeverCreateMissingFiles) {
    TempDir dir;
    const std::string fac = dir.File("target.fac");
    WriteFile(fac, SampleModel(false));
    std::vector<FactObjectEntry> entries;
    ASSERT_EQ(Fact_ListObjects(PathOf(fac), entries), 2);
    MorphTarget* target = MorphTarget_New(nullptr, nullptr);
    target->file = PathOf(fac);
    std::vector<MorphShape*> shapes;
    for (const FactObjectEntry& e : entries) {
        MorphShape* s = MorphTarget_AddEmptyShape(target);
        s->coordinates = {int64_t(e.points.position), e.points.size, nullptr, e.points.tag};
        s->normals = {int64_t(e.normals.position), e.normals.size, nullptr, e.normals.tag};
        shapes.push_back(s);
    }
    std::vector<MorphTarget*> targets = {target};
    Morph_LoadTargetGeometry(targets);
    EXPECT_EQ(DL_Count(shapes[0]->coordinates.array), 6);
    EXPECT_EQ(DL_Count(shapes[0]->normals.array), 6);
    EXPECT_EQ(shapes[1]->coordinates.array, nullptr);   // the effector has no chunks

    DLVectorArray* kept = shapes[0]->coordinates.array;
    Morph_LoadMissingTargetGeometry(targets);   // nothing missing, nothing marked: kept as is
    EXPECT_EQ(shapes[0]->coordinates.array, kept);
    target->flags |= kMorphReloadBit;
    Morph_LoadMissingTargetGeometry(targets);
    EXPECT_EQ(target->flags & kMorphReloadBit, 0u);
    EXPECT_EQ(DL_Count(shapes[0]->coordinates.array), 6);
    Morph_FreeTargetGeometry(*target);
    EXPECT_EQ(shapes[0]->coordinates.array, nullptr);
    MorphTarget_Free(&target);

    MorphTarget* missing = MorphTarget_New(nullptr, nullptr);
    missing->file = PathOf(dir.File("gone.fac"));
    MorphTarget_AddEmptyShape(missing)->coordinates = {12, 12, nullptr, kFactPoints};
    std::vector<MorphTarget*> gone = {missing};
    EXPECT_THROW(Morph_LoadTargetGeometry(gone), FS_Exception);
    MorphTarget_Free(&missing);
    EXPECT_FALSE(std::ifstream(dir.File("gone.fac")).good());
}

} // namespace
