// Chunk framing: back-patched writers, the readers, an independent walker, damaged files, and the
// user's answers and cancel.
#include "util/ChunkFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/tarvik/Strm_MemoryStream.h"
#include "framework/util/FWString.h"
#include "util/tests/ResourceFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Contents(Strm_MemoryStream& s) { return Bytes(s.GetBlock(), s.GetBlock() + s.GetSize()); }

// Feedback that records what the readers ask and answers as told.
class ScriptedFeedback final : public UserFeedback {
public:
    void SpinCursor() override { ++spins; }
    void SetProgress(uint64_t position) override { progress.push_back(position); }
    bool IsCancelKeyDown() override { return ++polls > cancelAfterPolls; }
    bool AskYesNo(const FWString& question) override {
        questions.emplace_back(question.GetText(), question.GetLength());
        return answer;
    }
    int spins = 0;
    int polls = 0;
    int cancelAfterPolls = 1 << 30;
    bool answer = true;
    std::vector<uint64_t> progress;
    std::vector<std::string> questions;
};

class ChunkTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        User_SetFeedback(&feedback);
        Chunk_ResetFormStack();
    }
    void TearDown() override {
        User_SetFeedback(nullptr);
        Chunk_ResetFormStack();
        ResourceTest::TearDown();
    }
    ScriptedFeedback feedback;
};

void WriteBytes(Strm_Stream& s, const std::string& text) { s.Write(text.data(), text.size()); }

// A project-like file: groups within groups, plain chunks of odd sizes, an empty chunk, patched
// through the open-chunk stack and through ChunkWriter.
Bytes WriteSampleFile() {
    Strm_MemoryStream s;
    Chunk_ResetFormStack();
    Chunk_BeginForm(s, FourCC("3DFL"));
    Chunk_BeginChunk(s, FourCC("VERS"));
    WriteBytes(s, "abc");
    Chunk_EndForm(s);
    Chunk_BeginForm(s, FourCC("CAMR"));
    Chunk_WriteHeader(s, FourCC("NAME"), 5);
    WriteBytes(s, "Cam 1");
    Chunk_BeginForm(s, FourCC("CHAN"));
    Chunk_BeginChunk(s, FourCC("KEYS"));
    Chunk_EndForm(s);
    Chunk_EndForm(s);
    Chunk_EndForm(s);
    ChunkWriter prefs;
    prefs.OpenForm(s, FourCC("PREF"));
    ChunkWriter inner;
    inner.OpenChunk(s, FourCC("WIND"));
    WriteBytes(s, "1234567");
    inner.Close();
    prefs.Close();
    Chunk_WriteFormHeader(s, FourCC("LITE"), 9);
    Chunk_WriteHeader(s, FourCC("LINF"), 1);
    WriteBytes(s, "x");
    Chunk_EndForm(s);
    Chunk_WriteHeader(s, FourCC("TAIL"), 0);
    return Contents(s);
}

// Our walker's tree, in the independent walker's format.
void Walk(Strm_Stream& s, uint64_t parentSize, int depth, std::string& out) {
    ChunkIterator it(parentSize);
    while (it.Next(s)) {
        char tag[5] = {char(it.tag >> 24), char(it.tag >> 16), char(it.tag >> 8), char(it.tag), 0};
        out += std::string(size_t(2 * depth), ' ') + tag + " " + std::to_string(it.size);
        if (it.tag == kChunkForm) {
            char type[5] = {char(it.type >> 24), char(it.type >> 16), char(it.type >> 8), char(it.type), 0};
            out += std::string(" ") + type + "\n";
            if (it.size > 0) Walk(s, uint64_t(it.size), depth + 1, out);
        } else {
            out += "\n";
            Chunk_Skip(s, it.size);
        }
    }
}

std::string RunPython(const std::filesystem::path& file) {
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    const std::string script = std::string(source ? source : ".") + "/util/tests/data/chunk_walk.py";
    const std::string command = "/usr/bin/python3 '" + script + "' '" + file.string() + "'";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    return status == 0 ? out : "walker failed: " + out;
}

}  // namespace

TEST_F(ChunkTest, BackPatchedSizesWithoutPadBytes) {
    Strm_MemoryStream s;
    Chunk_BeginForm(s, FourCC("CAMR"));
    WriteBytes(s, "0123456789");
    EXPECT_EQ(Chunk_EndForm(s), 14u);
    const Bytes form = {'F', 'O', 'R', 'M', 0, 0, 0, 14, 'C', 'A', 'M', 'R', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Contents(s), form);

    Strm_MemoryStream c;
    Chunk_BeginChunk(c, FourCC("CINF"));
    WriteBytes(c, "abc");
    EXPECT_EQ(Chunk_EndForm(c), 3u);
    EXPECT_EQ(Contents(c), (Bytes{'C', 'I', 'N', 'F', 0, 0, 0, 3, 'a', 'b', 'c'}));

    Strm_MemoryStream n;
    Chunk_BeginForm(n, FourCC("OUTR"));
    Chunk_BeginForm(n, FourCC("INNR"));
    WriteBytes(n, "xy");
    const uint32_t inner = Chunk_EndForm(n);
    EXPECT_EQ(Chunk_EndForm(n), 4 + 8 + inner);
    EXPECT_EQ(n.GetPosition(), n.GetSize());
    EXPECT_EQ(Chunk_OpenDepth(), 0);
    EXPECT_THROW(Chunk_EndForm(n), std::logic_error);
    for (int i = 0; i < kChunkStackDepth; ++i) Chunk_BeginChunk(n, FourCC("DEEP"));
    EXPECT_THROW(Chunk_BeginChunk(n, FourCC("DEEP")), std::logic_error);
}

TEST_F(ChunkTest, IndependentWalkerAndOurWalkerAgree) {
    const Bytes file = WriteSampleFile();
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "chunk_walk";
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / "sample.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

    Strm_MemoryStream s(const_cast<uint8_t*>(file.data()), file.size());
    std::string ours;
    Walk(s, file.size(), 0, ours);
    const std::string expected =
        "FORM 104 3DFL\n"
        "  VERS 3\n"
        "  FORM 33 CAMR\n"
        "    NAME 5\n"
        "    FORM 8 CHAN\n"
        "      KEYS 0\n"
        "  FORM 15 PREF\n"
        "    WIND 7\n"
        "  FORM 9 LITE\n"
        "    LINF 1\n"
        "TAIL 0\n";
    EXPECT_EQ(ours, expected);
    EXPECT_EQ(RunPython(path), expected);
    EXPECT_GT(feedback.spins, 10);
    EXPECT_EQ(feedback.progress.front(), 0u);
    std::filesystem::remove_all(dir);
}

TEST_F(ChunkTest, HeaderReaderReportsGroupsAndEnd) {
    const Bytes file = WriteSampleFile();
    Strm_MemoryStream s(const_cast<uint8_t*>(file.data()), file.size());
    ChunkHeader h(file.size());
    ASSERT_TRUE(h.Read(s));
    EXPECT_EQ(h.tag, kChunkForm);
    EXPECT_EQ(h.type, FourCC("3DFL"));
    EXPECT_EQ(h.size, 104);
    EXPECT_EQ(Chunk_LastFormType, FourCC("3DFL"));
    Chunk_Skip(s, h.size);
    ASSERT_TRUE(h.Read(s));
    EXPECT_EQ(h.tag, FourCC("TAIL"));
    EXPECT_FALSE(h.Read(s));
    Chunk_Skip(s, -4);
    EXPECT_EQ(s.GetPosition(), s.GetSize());

    const Bytes three = {'A', 'B', 'C'};
    Strm_MemoryStream t(const_cast<uint8_t*>(three.data()), three.size());
    ChunkHeader h2(3);
    EXPECT_THROW(h2.Read(t), FS_EndOfDataX);
}

TEST_F(ChunkTest, EmptyMemberAndZeroSizeParent) {
    const Bytes body = {'N', 'O', 'N', 'E', 0, 0, 0, 0};
    Strm_MemoryStream s(const_cast<uint8_t*>(body.data()), body.size());
    ChunkIterator it(body.size());
    EXPECT_TRUE(it.Next(s));
    EXPECT_EQ(it.size, 0);
    EXPECT_FALSE(it.Next(s));

    resources.Add(FourCC("STR#"), 1, StrList({"one", "two", "Group ^1 of ^0 is empty. Go on?"}));
    Chunk_LastTag = kChunkForm;
    Chunk_LastFormType = FourCC("CAMR");
    ChunkIterator empty(0);
    EXPECT_FALSE(empty.Next(s));
    EXPECT_EQ(empty.tag, kChunkUnknownTag);
    EXPECT_EQ(empty.consumed, 8u);
    EXPECT_FALSE(empty.Next(s));
    ASSERT_EQ(feedback.questions.size(), 2u);   // asked once per call
    EXPECT_EQ(feedback.questions[0], "Group CAMR of FORM is empty. Go on?");
    feedback.answer = false;
    EXPECT_THROW(empty.Next(s), User_KeyCancelX);

    User_SetFeedback(nullptr);   // no user interface: the default answer goes on reading
    ChunkIterator quiet(0);
    EXPECT_FALSE(quiet.Next(s));
}

TEST_F(ChunkTest, CancelKeyStopsEveryLaterRead) {
    const Bytes file = WriteSampleFile();
    Strm_MemoryStream s(const_cast<uint8_t*>(file.data()), file.size());
    feedback.cancelAfterPolls = 1;
    ChunkIterator it(file.size());
    EXPECT_TRUE(it.Next(s));
    Chunk_Skip(s, it.size);
    EXPECT_THROW(it.Next(s), User_KeyCancelX);
    feedback.cancelAfterPolls = 1 << 30;   // key released: the latch stays set
    EXPECT_THROW(it.Next(s), User_KeyCancelX);
}

TEST_F(ChunkTest, ProbesStepBackWhenTheTagDiffers) {
    const Bytes data = {'F', 'O', 'R', 'M', 0, 0, 0, 12, 'P', 'R', 'E', 'F', 'W', 'I', 'N', 'D', 0, 0, 0, 0};
    Strm_MemoryStream s(const_cast<uint8_t*>(data.data()), data.size());
    ChunkProbe wrong(s, FourCC("WIND"));
    EXPECT_FALSE(wrong.Found());
    EXPECT_EQ(s.GetPosition(), 0u);
    ChunkProbe other;
    other.ProbeFormOf(s, 99);
    EXPECT_FALSE(other.Found());
    EXPECT_EQ(s.GetPosition(), 0u);
    ChunkProbe form;
    form.ProbeForm(s);
    EXPECT_TRUE(form.Found());
    EXPECT_EQ(form.GetSize(), 12);
    EXPECT_EQ(form.GetTag(), FourCC("PREF"));
    ChunkProbe notForm;
    notForm.ProbeForm(s);
    EXPECT_FALSE(notForm.Found());
    EXPECT_EQ(s.GetPosition(), 12u);
    ChunkProbe wind(s, FourCC("WIND"));
    EXPECT_TRUE(wind.Found());
    EXPECT_EQ(wind.GetSize(), 0);
}

TEST_F(ChunkTest, DamagedFilesGiveErrorsNotOverruns) {
    const Bytes good = WriteSampleFile();
    struct Case {
        const char* what;
        Bytes bytes;
    };
    auto patched = [&](size_t at, std::initializer_list<uint8_t> values) {
        Bytes b = good;
        size_t i = at;
        for (uint8_t v : values) b[i++] = v;
        return b;
    };
    std::vector<Case> cases = {
        {"cut inside a header", Bytes(good.begin(), good.begin() + 5)},
        {"cut inside a body", Bytes(good.begin(), good.begin() + 20)},
        {"cut before the last header ends", Bytes(good.begin(), good.end() - 3)},
        {"outer size beyond the file", patched(4, {0x00, 0x10, 0x00, 0x00})},
        {"size above 2^31", patched(4, {0x80, 0x00, 0x00, 0x2E})},
        {"size of all ones", patched(4, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"member past its group", patched(16, {0x00, 0x00, 0x00, 0x64})},
        {"group smaller than its type", patched(27, {0x00, 0x00, 0x00, 0x02})},
        {"nested group past its parent", patched(27, {0x00, 0x00, 0x00, 0x60})},
        {"trailing partial header", [&] { Bytes b = good; b.insert(b.end(), {'J', 'U', 'N'}); return b; }()},
    };
    // Every prefix of the file is a truncated file too.
    for (size_t n = 1; n < good.size(); n += 3) cases.push_back({"prefix", Bytes(good.begin(), good.begin() + long(n))});
    for (const Case& c : cases) {
        Strm_MemoryStream s(const_cast<uint8_t*>(c.bytes.data()), c.bytes.size());
        std::string tree;
        EXPECT_THROW(Walk(s, c.bytes.size(), 0, tree), FS_EndOfDataX) << c.what << " (" << c.bytes.size() << " bytes)";
    }
    try {
        const Bytes b = patched(16, {0x00, 0x00, 0x00, 0x64});
        Strm_MemoryStream s(const_cast<uint8_t*>(b.data()), b.size());
        std::string tree;
        Walk(s, b.size(), 0, tree);
        FAIL();
    } catch (const ChunkFormatX& e) {
        EXPECT_EQ(e.tag, FourCC("VERS"));
        EXPECT_EQ(e.offset, 12u);
    }
}
