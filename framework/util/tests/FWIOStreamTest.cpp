// Structured I/O: platform formats and alignment, records, texts, and the 12-byte extended real checked
// against an independent encoder.
#include "framework/util/FWIOStream.h"

#include "framework/util/FWMemoryStream.h"

#include "TestFiles.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Block(FWIOStream& s) {
    return Bytes(s.GetMemoryBlock(), s.GetMemoryBlock() + s.GetSize());
}

std::string Hex(const unsigned char* b, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[b[i] >> 4];
        out += digits[b[i] & 15];
    }
    return out;
}

TEST(FWIOStream, HostFormatIsTheLittleEndianRow) {
    EXPECT_EQ(FWIOStream::GetHostFormat(), 4);
}

TEST(FWIOStream, ExtendedRealKnownBytes) {
    unsigned char bytes[12];
    FWU_DoubleToExtended(1.0, bytes);
    EXPECT_EQ(Hex(bytes, 12), "3fff00008000000000000000");
    EXPECT_EQ(FWU_ExtendedToDouble(bytes), 1.0);
    FWU_DoubleToExtended(-2.0, bytes);
    EXPECT_EQ(Hex(bytes, 12), "c00000008000000000000000");
    EXPECT_EQ(FWU_ExtendedToDouble(bytes), -2.0);
    FWU_DoubleToExtended(std::nan(""), bytes);
    EXPECT_EQ(Hex(bytes, 12), "000000000000000000000000");
    FWU_DoubleToExtended(-INFINITY, bytes);
    EXPECT_EQ(Hex(bytes, 12), "ffff00000000000000000000");
    EXPECT_EQ(FWU_ExtendedToDouble(bytes), -INFINITY);
}

TEST(FWIOStream, ExtendedRealAgreesWithAnIndependentEncoder) {
    const double values[] = {1.0, -2.0, 0.1, -1234.5678, 44100.0, 3.141592653589793, 1e300, -1e-300,
                             std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(), 0.0, 6.02214076e23};
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "run through CTest, which names the source tree";
    std::string command = "/usr/bin/python3 " + std::string(source) +
                          "/framework/util/tests/data/extended_real.py";
    for (double v : values) {
        char arg[64];
        std::snprintf(arg, sizeof arg, " %a", v);
        command += arg;
    }
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char line[128];
    while (std::fgets(line, sizeof line, pipe)) output += line;
    ASSERT_EQ(pclose(pipe), 0);
    std::istringstream lines(output);
    for (double v : values) {
        std::string expected;
        ASSERT_TRUE(std::getline(lines, expected)) << v;
        unsigned char bytes[12];
        FWU_DoubleToExtended(v, bytes);
        EXPECT_EQ(Hex(bytes, 12), expected) << v;
        EXPECT_EQ(FWU_ExtendedToDouble(bytes), v) << v;
    }
}

// One value of every number kind of the format strings.
struct AllKinds {
    char c;
    int16_t s;
    int32_t l;
    float f;
    double d;
    double x;
};
constexpr const char* kAllKindsFormat = "csl fdX";

class IOFiles : public TempFolderTest {};

TEST_F(IOFiles, EveryNumberFormatRoundTripsThroughARealFileInEveryPlatformFormat) {
    const AllKinds written = {'k', -300, -70000, 0.25f, -1.0e-5, 12345.0625};
    for (int32_t format = 0; format < FWIOStream::kFormatCount; ++format) {
        std::string path = Path("f" + std::to_string(format));
        {
            FWIOStream out(FWDynamicString(path.c_str()), 1, format);
            out.WriteUInt8(0xA5);
            out.WriteSInt16(-2);
            out.WriteSInt32(-3);
            out.WriteFloat32(1.5f);
            out.WriteFloat64(-0.75);
            out.WriteExtended(1.0e10);
            EXPECT_EQ(out.WriteRecord(&written, kAllKindsFormat), sizeof(AllKinds));
        }
        Bytes file = ReadFile(path);
        bool little = FWIOStream::kFormats[format][0] != 0;
        EXPECT_EQ(file[1], little ? 0xFE : 0xFF) << format;
        EXPECT_EQ(Hex(&file[19], 4), "40200000") << format;   // extended reals are big-endian in every format

        FWIOStream in(FWDynamicString(path.c_str()), 0, format);
        EXPECT_EQ(in.ReadUInt8(), 0xA5);
        EXPECT_EQ(in.ReadSInt16(), -2);
        EXPECT_EQ(in.ReadSInt32(), -3);
        EXPECT_EQ(in.ReadFloat32(), 1.5f);
        EXPECT_EQ(in.ReadFloat64(), -0.75);
        EXPECT_EQ(in.ReadExtended(), 1.0e10);
        AllKinds read = {};
        EXPECT_EQ(in.ReadRecord(&read, kAllKindsFormat, sizeof read), file.size() - 31) << format;
        EXPECT_EQ(read.c, written.c);
        EXPECT_EQ(read.s, written.s);
        EXPECT_EQ(read.l, written.l);
        EXPECT_EQ(read.f, written.f);
        EXPECT_EQ(read.d, written.d);
        EXPECT_EQ(read.x, written.x);
        EXPECT_TRUE(in.IsAtEnd());
        EXPECT_THROW(in.ReadSInt16(), FWReadFailedException);   // a short typed read throws
        EXPECT_THROW(in.ReadExtended(), FWReadFailedException);
    }
}

TEST(FWIOStream, DataAlignmentFollowsTheStreamsFormat) {
    const unsigned char data[] = {0xEE, 0xEE, 0, 1, 0, 2, 0, 3, 0, 4};
    int16_t rect[4] = {};
    FWIOStream format1(data, sizeof data, 1);
    format1.SetPosition(1);
    EXPECT_EQ(format1.ReadRecord(rect, "4s", sizeof rect), 9u);   // one byte skipped first
    EXPECT_EQ(rect[0], 1);
    EXPECT_EQ(rect[3], 4);
    FWIOStream atStart(data + 2, 8, 1);
    EXPECT_EQ(atStart.ReadRecord(rect, "4s", sizeof rect), 8u);   // nothing skipped at 0
    EXPECT_EQ(rect[0], 1);

    double d = 2.0;
    FWIOStream format5(nullptr, 0, 5);
    const unsigned char five[5] = {1, 2, 3, 4, 5};
    format5.WriteBytes(five, 5);
    EXPECT_EQ(format5.WriteRecord(&d, "d"), 8u);
    EXPECT_EQ(Block(format5), (Bytes{1, 2, 3, 4, 5, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0}));
    format5.SetPosition(5);
    double back = 0;
    EXPECT_EQ(format5.ReadRecord(&back, "d", sizeof back), 11u);   // 3 bytes skipped first
    EXPECT_EQ(back, 2.0);

    double colour[3] = {};
    Bytes c(36);
    c[0] = 0x3F; c[1] = 0xFF; c[4] = 0x80;   // 1.0, then two zeros
    FWIOStream format1c(c.data(), 36, 1);
    EXPECT_EQ(format1c.ReadRecord(colour, "C", sizeof colour), 36u);
    EXPECT_EQ(colour[0], 1.0);
    EXPECT_EQ(colour[2], 0.0);
}

TEST(FWIOStream, MemoryAlignmentFollowsThisMachine) {
    struct Mixed { int16_t r[4]; int16_t p[2]; int32_t l; } mixed = {{1, 2, 3, 4}, {5, 6}, 7};
    FWIOStream s(nullptr, 0, 0);
    EXPECT_EQ(s.WriteRecord(&mixed, "4s2sl"), sizeof(Mixed));
    EXPECT_EQ(s.GetSize(), 16u);
    struct Padded { int16_t s; int32_t l; } padded = {-1, 0x01020304};
    FWIOStream t(nullptr, 0, 0);
    EXPECT_EQ(t.WriteRecord(&padded, "sl"), 8u);   // 2 bytes of memory padding after the short
    EXPECT_EQ(Block(t), (Bytes{0xFF, 0xFF, 1, 2, 3, 4}));   // packed in format 0
    t.SetPosition(0);
    Padded back = {};
    EXPECT_EQ(t.ReadRecord(&back, "sl", sizeof back), 6u);
    EXPECT_EQ(back.l, 0x01020304);

    int16_t three[3] = {};
    FWIOStream u(Block(s).data(), 16, 0);
    EXPECT_EQ(u.ReadRecord(three, "3s", sizeof three), 6u);
    EXPECT_EQ(three[2], 3);
    EXPECT_EQ(s.ReadRecord(nullptr, "s", 2), 0u);
    EXPECT_EQ(s.WriteRecord(&padded, nullptr), 0u);
}

TEST(FWIOStream, RecordsNeverOverrunTheirSize) {
    const unsigned char data[] = {0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 9};
    int16_t guarded[4] = {0, 0, 77, 77};
    FWIOStream s(data, sizeof data, 0);
    EXPECT_EQ(s.ReadRecord(guarded, "4s", 4), 8u);   // the other two are read and dropped
    EXPECT_EQ(guarded[0], 1);
    EXPECT_EQ(guarded[1], 2);
    EXPECT_EQ(guarded[2], 77);
    int32_t one[2] = {0, 55};
    s.SetPosition(0);
    EXPECT_EQ(s.ReadRecord(one, "sl", 6), 6u);       // the long would reach past 6 bytes
    EXPECT_EQ(one[1], 55);
}

TEST(FWIOStream, Texts) {
    const unsigned char terminated[] = {'a', 'b', 'c', 0, 'd'};
    FWIOStream s(terminated, sizeof terminated, 0);
    FWDynamicString text;
    s.ReadString(text);
    EXPECT_STREQ(text.GetText(), "abc");
    EXPECT_EQ(s.GetPosition(), 4u);
    s.ReadString(text);   // an unterminated text at the end keeps every byte
    EXPECT_STREQ(text.GetText(), "d");
    s.ReadString(text);
    EXPECT_TRUE(text.IsEmpty());

    const unsigned char tail[] = {'x', 'a', 'b', 'c'};
    FWIOStream t(tail, sizeof tail, 0);
    t.SetPosition(1);
    t.ReadString(text);
    EXPECT_STREQ(text.GetText(), "abc");

    FWIOStream c(terminated, sizeof terminated, 0);
    char small[3];
    EXPECT_EQ(c.ReadCString(small, sizeof small), 4u);
    EXPECT_STREQ(small, "ab");
    c.SetPosition(0);
    c.SkipString();
    EXPECT_EQ(c.GetPosition(), 4u);

    FWIOStream w(nullptr, 0, 0);
    FWDynamicString withZero("ab\0cd", 5);
    w.WriteString(withZero);
    w.WriteString(FWStr<31>("e"));
    EXPECT_EQ(Block(w), (Bytes{'a', 'b', 0, 'e', 0}));
}

TEST(FWIOStream, SizePatches) {
    FWIOStream s(nullptr, 0, 0);
    uint32_t at = s.WriteSizePlaceholder();
    s.WriteSInt16(5);
    uint32_t atPosition = s.WriteSizePlaceholder();
    s.PatchBlockSize(at);
    s.PatchPosition(atPosition);
    EXPECT_EQ(Block(s), (Bytes{0, 0, 0, 6, 0, 5, 0, 0, 0, 10}));
    EXPECT_EQ(s.GetPosition(), 10u);
    s.SetPosition(2);
    s.SeekToEnd();
    EXPECT_TRUE(s.IsAtEnd());
}

}  // namespace
