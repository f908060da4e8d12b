// The 'hlnk' and 'hcns' chunk groups and the stored link records: bytes checked by an independent
// decoder, damaged groups, and the conversions to and from the stored records.
#include "animator/scene/LinkChunks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "framework/tarvik/FS_Exception.h"
#include "framework/tarvik/Strm_MemoryStream.h"
#include "util/ChunkFile.h"
#include "util/M3D.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Written(void (*write)(Strm_MemoryStream&)) {
    Strm_MemoryStream out;
    Chunk_ResetFormStack();
    write(out);
    return Bytes(out.GetBlock(), out.GetBlock() + out.GetSize());
}

std::string Decode(const Bytes& bytes) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/link-chunks-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) return "no file";
    ssize_t written = write(fd, bytes.data(), bytes.size());
    close(fd);
    if (written != ssize_t(bytes.size())) return "short write";
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    const std::string script = std::string(source ? source : ".") + "/animator/scene/tests/read_link_chunks.py";
    FILE* pipe = popen(("/usr/bin/python3 " + script + " '" + path + "' 2>&1").c_str(), "r");
    std::string text;
    if (pipe) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    unlink(path.c_str());
    return text;
}

TEST(LinkChunks, DefaultsAreDecodedIndependentlyAndReadBack) {
    const Bytes bytes = Written([](Strm_MemoryStream& out) {
        TransformParams p;
        Link_InitParams(&p);
        LinkConstraint c;
        Cons_Init(&c, 0x801B);
        c.flg0 = 1 << 7;
        c.grvt[1] = -9.5;
        Link_WriteParamsChunk(out, p);
        Cons_WriteChunk(out, c);
    });
    EXPECT_EQ(Decode(bytes),
              "hlnk loff 0 0 0\n"
              "hlnk poff 0 0 0\n"
              "hlnk lrot 0 0 0\n"
              "hlnk prot 0 0 0\n"
              "hlnk prer 1 0 0 0 1 0 0 0 1\n"
              "hlnk pres 1 1 1\n"
              "hcns type 0x0000801b\n"
              "hcns flg0 0x00000080\n"
              "hcns rmin 0 0 0\n"
              "hcns rmax 0 0 0\n"
              "hcns rcnt 0 0 0\n"
              "hcns stif 0 0 0\n"
              "hcns vscs 0 0 0\n"
              "hcns pmin 0 0 0\n"
              "hcns pmax 0 0 0\n"
              "hcns grvt 0 -9.5 0\n");

    Strm_MemoryStream in(const_cast<uint8_t*>(bytes.data()), bytes.size());
    ChunkHeader group(bytes.size(), false);
    ASSERT_TRUE(group.Read(in));
    TransformParams p;
    Link_ReadParamsChunk(in, uint64_t(group.size), &p, nullptr);
    EXPECT_TRUE(M3D_MatIsIdentity(p.prer));
    EXPECT_EQ(p.pres[2], 1.0);
    ASSERT_TRUE(group.Read(in));
    LinkConstraint c;
    Cons_ReadChunk(in, uint64_t(group.size), &c, 0);
    EXPECT_EQ(c.type, 0x801B);
    EXPECT_EQ(c.flg0, 1 << 7);
    EXPECT_EQ(c.grvt[1], -9.5);
    EXPECT_EQ(in.GetPosition(), bytes.size());
}

// A group's content built by hand: members of (tag, declared size, content bytes).
struct Member {
    const char* tag;
    uint32_t size;
    uint32_t contentBytes;   // bytes actually present (at most size for a well-formed member)
};

Bytes Content(std::initializer_list<Member> members) {
    Bytes b;
    auto word = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
    };
    for (const Member& m : members) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(m.tag[i]));
        word(m.size);
        for (uint32_t i = 0; i < m.contentBytes; ++i) b.push_back(i % 8 == 0 ? 0x3F : 0);   // doubles of 1/128 or so
    }
    return b;
}

TEST(LinkChunks, DamagedGroupsGiveTheErrorOrTheDefaultsAndStayInsideTheGroup) {
    const struct {
        const char* what;
        Bytes content;
        int64_t declared;   // group size handed to the reader; -1: the content's size
        bool fails;
    } cases[] = {
        {"prer of a vector's size", Content({{"prer", 24, 24}}), -1, false},
        {"loff too short", Content({{"loff", 12, 12}}), -1, false},
        {"loff too long", Content({{"loff", 48, 48}, {"pres", 24, 24}}), -1, false},
        {"unknown tag", Content({{"zzzz", 5, 5}}), -1, false},
        {"member past the group", Content({{"loff", 24, 24}}), 20, true},
        {"header cut by the group", Content({{"loff", 24, 24}}), 4, true},
        {"group past the data", Content({{"poff", 24, 24}}), 64, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Bytes data = k.content;
        const uint64_t declared = k.declared < 0 ? data.size() : uint64_t(k.declared);
        const size_t groupEnd = std::min<size_t>(declared, data.size());
        const bool past = declared > data.size();
        if (!past) data.resize(declared);
        // What follows the group must never be read as part of it.
        for (int i = 0; i < 16; ++i) data.push_back(0xEE);
        Strm_MemoryStream in(data.data(), past ? k.content.size() : data.size());
        TransformParams p;
        bool threw = false;
        try {
            Link_ReadParamsChunk(in, declared, &p, nullptr);
        } catch (const FS_EndOfDataX&) {
            threw = true;
        }
        EXPECT_EQ(threw, k.fails);
        EXPECT_LE(in.GetPosition(), groupEnd);
        if (!k.fails) {
            EXPECT_EQ(in.GetPosition(), groupEnd);
            EXPECT_TRUE(M3D_MatIsIdentity(p.prer));
            EXPECT_EQ(p.loff[0], 0.0);
        }
    }
}

TEST(LinkChunks, OldTypeAndPartialConstraintGroups) {
    Bytes hlnk = Content({{"type", 2, 0}});
    hlnk.push_back(0xFF);
    hlnk.push_back(0xFE);
    Strm_MemoryStream in(hlnk.data(), hlnk.size());
    TransformParams p;
    int32_t type = 0;
    Link_ReadParamsChunk(in, hlnk.size(), &p, &type);
    EXPECT_EQ(type, -2);   // sign-extended

    Bytes hcns = Content({{"flg0", 4, 0}});
    for (uint8_t b : {0x00, 0x01, 0x80, 0x82}) hcns.push_back(b);
    Strm_MemoryStream in2(hcns.data(), hcns.size());
    LinkConstraint c;
    Cons_ReadChunk(in2, hcns.size(), &c, 5);
    EXPECT_EQ(c.type, 5);
    EXPECT_EQ(c.flg0, 0x18082);
    EXPECT_EQ(c.rmax[2], 0.0);
}

TEST(StoredLinks, CustomMaskAndFlagsSurviveTheStoredRecord) {
    TransformParams p;
    Link_InitParams(&p);
    p.loff[0] = 2;
    M3D_MatRotateZ(p.prer, 0.5);
    LinkConstraint c;
    Cons_Init(&c, 0x801B);
    c.rmin[1] = -30;
    StoredLinkRecord stored;
    Link_ToStored(p, c, int32_t((1u << 31) | (1u << 6) | (1u << 3) | 1u), &stored);
    EXPECT_EQ(stored.flags, (1u << 30) | (1u << 6) | 1u);   // bit 3 not carried, bit 31 inverted

    TransformParams back;
    LinkConstraint cb;
    Cons_Init(&cb, 0);
    int32_t flags = int32_t(1u << 20);
    Link_FromStored(stored, &back, &cb, 0, &flags);
    EXPECT_EQ(cb.type, 0x801B);
    EXPECT_EQ(cb.rmin[1], -30);
    EXPECT_EQ(uint32_t(flags), (1u << 31) | (1u << 20) | (1u << 6) | 1u);
    EXPECT_EQ(back.loff[0], 2);
    EXPECT_TRUE(M3D_MatEqual(back.prer, p.prer));

    stored.flags = 1u << 31;   // bits not valid: the caller's default word gives bits 0-2, 6, 7
    flags = 0;
    Link_FromStored(stored, &back, &cb, int32_t((1u << 2) | (1u << 9)), &flags);
    EXPECT_EQ(flags, 1 << 2);
}

TEST(StoredLinks, MatrixWithoutARotationFallsBackToProt) {
    StoredLinkRecord stored;
    Link_InitStored(&stored);
    stored.prot[2] = 90;
    std::memset(stored.matrix, 0, sizeof stored.matrix);
    TransformParams p;
    Link_FromStored(stored, &p, nullptr, 0, nullptr);
    double expected[4][4];
    const double minus[3] = {0, 0, -90};
    Link_RotationOfDegrees(minus, expected);
    EXPECT_TRUE(M3D_MatEqual(p.prer, expected));
    M3D_MatIdentity(stored.matrix);
    stored.matrix[1][3] = 0.5;   // a matrix with a column-3 entry is no rotation either
    stored.prot[2] = 0;
    Link_FromStored(stored, &p, nullptr, 0, nullptr);
    EXPECT_TRUE(M3D_MatIsIdentity(p.prer));
}

TEST(StoredLinks, StoredConstraintKeepsItsFieldsAndOnlyFourFlags) {
    LinkConstraint c;
    Cons_Init(&c, 7);
    c.flg0 = int32_t(0xFFFFFFFFu);
    double v = 1;
    for (double* field : {c.rmin, c.rmax, c.rcnt, c.stif, c.vscs, c.pmin, c.pmax, c.grvt})
        for (int i = 0; i < 3; ++i) field[i] = v++;
    StoredConstraint stored;
    Cons_ToStored(c, &stored);
    EXPECT_EQ(stored.pmin[0], c.pmin[0]);
    LinkConstraint back;
    Cons_FromStored(stored, &back);
    EXPECT_EQ(back.flg0, (1 << 1) | (1 << 7) | (1 << 15) | (1 << 16));
    EXPECT_EQ(back.type, 7);
    EXPECT_EQ(std::memcmp(back.rmin, c.rmin, sizeof(double) * 24), 0);
}

TEST(StoredLinks, LinkFromTwoPoints) {
    const double a[3] = {0, 0, 0}, b[3] = {2, 4, 6};
    StoredLinkRecord link;
    double transform[4][3];
    Link_MakeStoredFromPoints(false, a, b, &link, transform);
    EXPECT_EQ(link.type, 0);
    EXPECT_EQ(link.loff[1], 2);
    EXPECT_EQ(link.poff[2], -3);
    EXPECT_EQ(transform[0][2], 3);
    EXPECT_EQ(transform[3][0], 1);
    Link_MakeStoredFromPoints(true, a, b, &link, transform);
    EXPECT_EQ(link.type, 9);
    EXPECT_EQ(link.poff[0], 0);
    EXPECT_EQ(transform[0][0], 0);
}

}  // namespace
