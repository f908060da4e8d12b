// Host memory, the error trace and the plug-in's number and text rules.
#include "plugins/particles/Source/HostMemory.h"
#include "plugins/particles/Source/OSInterface.h"
#include "plugins/particles/Source/PlugInError.h"
#include "plugins/particles/Source/PlugInImplementation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

using namespace spindrel;

namespace {

// A host that hands out memory up to a limit and counts the requests.
struct MemoryHost {
    static inline int allocations = 0, frees = 0;
    static inline int32_t limit = 1 << 20;
    static inline std::set<void*> live;
    static int32_t Callback(uint32_t request, int32_t size, void* record) {
        if (request == PlugCode("MMAL") && size == int32_t(sizeof(HostAllocateRecord))) {
            auto* r = static_cast<HostAllocateRecord*>(record);
            ++allocations;
            if (r->size > limit) return 1;
            r->block = std::malloc(size_t(r->size));
            live.insert(r->block);
            return 0;
        }
        if (request == PlugCode("MFRE") && size == int32_t(sizeof(HostFreeRecord))) {
            auto* r = static_cast<HostFreeRecord*>(record);
            ++frees;
            if (live.erase(r->block) == 0) return 3;
            std::free(r->block);
            return 0;
        }
        return 2;
    }
};

struct Particle : HostAllocated {
    double position[3] = {1, 2, 3};
};
struct Huge : HostAllocated {
    char bytes[2 << 20];
};

std::string Python(const std::string& expression) {
    std::string command = "python3 -c \"" + expression + "\"";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char line[256];
    while (pipe && fgets(line, sizeof line, pipe)) out += line;
    if (pipe) pclose(pipe);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace

TEST(HostMemory, ObjectsComeFromTheHostOnlyDuringACommand) {
    EXPECT_EQ(new Particle, nullptr);   // no command: nobody to ask
    PluginInfoRec header{};
    header.callback = &MemoryHost::Callback;
    {
        HostCommandScope command(header);
        Particle* p = new Particle;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->position[2], 3);
        EXPECT_EQ(MemoryHost::live.count(p), 1u);
        EXPECT_EQ(new Huge, nullptr);   // refused: a failure, not an exception or a bad pointer
        int frees = MemoryHost::frees;
        HostFree(nullptr);              // sends nothing
        EXPECT_EQ(MemoryHost::frees, frees);
        delete p;
        EXPECT_TRUE(MemoryHost::live.empty());
    }
    EXPECT_FALSE(CommandInProgress());
}

TEST(ErrorTrace, RecordsFromTheFirstFlushAndKeepsTen) {
    SetErrorRecording(1);
    RecordError(0, "", 0, 1);
    SetErrorRecording(0);                                         // as after loading
    EXPECT_EQ(RecordError(-4, "Source\\OSInterface", 10), -4);
    EXPECT_EQ(ErrorTraceCount(), 0);
    EXPECT_STREQ(FlushErrorTrace(), "");
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(RecordError(-5, "Source\\OvasPlugIn", i), -5);
    EXPECT_EQ(ErrorTraceCount(), 10);
    EXPECT_EQ(RecordError(0, "Source\\OvasPlugIn", 99), 0);
    EXPECT_EQ(ErrorTraceCount(), 10);
    std::string where = GetErrorLocationText();
    EXPECT_EQ(where.rfind("(Source\\OvasPlugIn:1/Source\\OvasPlugIn:2/", 0), 0u) << where;
    EXPECT_NE(where.find(":10)"), std::string::npos);
    // No home folder is registered here, so the trace file cannot be written and the text carries the places.
    EXPECT_EQ(std::string(FlushErrorTrace()), where);
    EXPECT_EQ(RecordError(-1, "Source\\PlugInUI", 7, 1), -1);
    EXPECT_STREQ(GetErrorLocationText(), "(Source\\PlugInUI:7)");
    ClearErrorTrace();
    EXPECT_STREQ(GetErrorLocationText(), "");

    EXPECT_STREQ(GetErrorMessage(-19), "File operation failed, disk may be full");
    EXPECT_STREQ(GetErrorMessage(0), "No Error");
    EXPECT_STREQ(GetErrorMessage(8), "Feature Error");
    EXPECT_STREQ(GetErrorMessage(7), "Unknown Internal Error");
    EXPECT_STREQ(GetErrorMessage(-10), "Unknown Internal Error");
}

TEST(Numbers, FormatAndParse) {
    struct { double value; int16_t precision; int32_t size; int32_t result; const char* text; } formats[] = {
        {2.5, 4, 256, 0, "2.5"}, {3.0, 4, 256, 0, "3.0"}, {-0.3, 0, 256, 0, "0"}, {12.5, 4, 256, 0, "12.5"},
        {-1.25, 4, 256, 0, "-1.25"}, {100.0, 0, 256, 0, "100"}, {123.456, 4, 4, -1, "keep"},
        {1e300, 4, 256, -1, "keep"}};
    for (auto& f : formats) {
        char buffer[256] = "keep";
        EXPECT_EQ(OSInterface_c::FormatNumber(f.value, f.size, buffer, f.precision), f.result) << f.value;
        EXPECT_STREQ(buffer, f.text) << f.value;
    }
    double real = 5.0;
    struct { const char* text; double out; } reals[] = {
        {"", 0.0}, {"1e999", 0.0}, {"2.50", 2.5}, {"abc", 2.5}, {"-7", -7.0}};
    for (auto& r : reals) {
        EXPECT_EQ(OSInterface_c::ParseReal(&real, r.text), 0);
        EXPECT_EQ(real, r.out) << r.text;
    }
    std::string long256(256, '1');
    EXPECT_EQ(OSInterface_c::ParseReal(&real, long256.c_str()), -1);
    EXPECT_EQ(real, -7.0);

    // The integer is read at its own width: the words beside it stay as they are.
    struct { int32_t before, value, after; } guarded{11, 5, 22};
    EXPECT_EQ(OSInterface_c::ParseInteger(&guarded.value, "-123456"), 0);
    EXPECT_EQ(guarded.value, -123456);
    EXPECT_EQ(guarded.before, 11);
    EXPECT_EQ(guarded.after, 22);
    EXPECT_EQ(OSInterface_c::ParseInteger(&guarded.value, ""), 0);
    EXPECT_EQ(guarded.value, 0);

    char small[4] = "ab";
    EXPECT_EQ(OSInterface_c::IntegerToText(small, 4, 1234), -1);
    EXPECT_STREQ(small, "ab");
    EXPECT_EQ(OSInterface_c::IntegerToText(small, 4, -12), 0);
    EXPECT_STREQ(small, "-12");

    char copy[6];
    OSInterface_c::CopyText(copy, "ab", 6, 1);
    EXPECT_EQ(std::memcmp(copy, "ab\0\0\0\0", 6), 0);
    OSInterface_c::CopyText(copy, "abcdefgh", 6, 1);
    EXPECT_STREQ(copy, "abcde");
    char joined[16] = "abcdef";
    OSInterface_c::AppendText(joined, "xyz", 8);
    EXPECT_STREQ(joined, "abcdefxy");
    EXPECT_LT(OSInterface_c::CompareText("a", "\xe9"), 0);   // unsigned bytes
}

TEST(Numbers, ValidateTextModes) {
    struct { const char* text; int32_t mode; double low, high; int32_t result; } cases[] = {
        {"-", 4, 0, 100, -1}, {"+", 4, 0, 100, 0}, {"101", 4, 0, 100, -1}, {"42", 4, 0, 100, 0},
        {"-5", 4, -10, 10, 0}, {"4a", 4, 0, 100, -1}, {"-", 4, -10, 10, 0},
        {"-", 5, -1, 1, 0}, {"-.", 5, -1, 1, 0}, {".", 5, -1, 1, 0}, {"0.5.1", 5, -1, 1, -1}, {"1.5", 5, -1, 1, -1},
        {"-", 5, 0, 1, -1}, {"0.25", 5, -1, 1, 0}, {"-0.5", 5, 0, 1, -1},
        {"abc", 1, 0, 0, 0}, {"ab1", 1, 0, 0, -1}, {"a_b .1", 3, 0, 0, 0}, {"a-b", 3, 0, 0, -1}, {"123", 0, 0, 0, 0}};
    for (auto& c : cases)
        EXPECT_EQ(OSInterface_c::ValidateText(c.text, c.mode, 20, c.low, c.high), c.result)
            << c.text << " mode " << c.mode;
    EXPECT_EQ(OSInterface_c::ValidateText("123456789012345678901", 5, 20, 0, 1e30), -1);   // too long
    EXPECT_EQ(OSInterface_c::CheckIntegerText("", 0, 1), 1);
    EXPECT_EQ(OSInterface_c::CheckIntegerText("7", 0, 5), 0);
    EXPECT_EQ(OSInterface_c::CheckRealText("0.5", 0, 1), 1);
}

TEST(Numbers, RandomSequenceAndVersions) {
    // The third value from seed 0 (two draws are discarded), and from a seed whose product overflows 32 bits.
    std::string expected = Python("def third(s):\n for i in range(3): s=(s*214013+2531011)%2**32%214783647\n return "
                                  "s/214783647.0\nprint(repr(third(0)), repr(third(4000000000)))");
    ASSERT_FALSE(expected.empty());
    char* next = nullptr;
    double fromZero = std::strtod(expected.c_str(), &next), fromLarge = std::strtod(next, nullptr);
    OSInterface_c::SeedRandom(0);
    EXPECT_EQ(OSInterface_c::NextRandom(), fromZero) << expected;
    OSInterface_c::SeedRandom(4000000000u);
    double value = OSInterface_c::NextRandom();
    EXPECT_EQ(value, fromLarge) << expected;
    EXPECT_GE(value, 0.0);
    EXPECT_LT(value, 1.0);

    uint32_t first = OSInterface_c::ElapsedMilliseconds();
    EXPECT_GE(OSInterface_c::ElapsedMilliseconds(), first);
    EXPECT_EQ(OSInterface_c::GetPlugInVersion(), 0x02010000);
    EXPECT_EQ(OSInterface_c::GetPlugInBuildVersion(7), 0x02010003);

    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_GT(OSInterface_c::OpenWithShell("https://example.invalid/a b;rm -rf x"), 32);
    EXPECT_EQ(OSInterface_c::LastShellRequest(), "https://example.invalid/a b;rm -rf x");
}

TEST(Geometry, DegenerateInputsAnswerTheirErrors) {
    using G = PlugInImplementation_c;
    DCoord_s out(5, 5, 5), a(1, 2, 3);
    EXPECT_EQ(G::GetUnitVectorFromAToB(&out, a, a), -9);
    EXPECT_EQ(out.x, 0); EXPECT_EQ(out.y, 0); EXPECT_EQ(out.z, 0);
    EXPECT_EQ(G::GetUnitVectorFromAToB(&out, a, DCoord_s(1, 2, 5)), 0);
    EXPECT_EQ(out.z, 1);

    DCoord_s p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    EXPECT_EQ(G::GetNormalToPlane(&out, p0, p1, p2, DCoord_s(3, 3, 0)), -1);   // reference in the plane
    EXPECT_EQ(G::GetNormalToPlane(&out, p0, p1, p2, DCoord_s(0, 0, -2)), 0);   // behind: turned round
    EXPECT_EQ(out.z, -1);
    double t = 42;
    EXPECT_EQ(G::IntersectRayWithPlane(&t, DCoord_s(0, 0, 1), DCoord_s(1, 0, 0), p0, p1, p2), 0);   // parallel
    EXPECT_EQ(t, 42);
    EXPECT_EQ(G::IntersectRayWithPlane(&t, DCoord_s(0, 0, 1), DCoord_s(0, 0, 1), p0, p1, p2), 0);   // behind
    EXPECT_EQ(t, -1);
    EXPECT_EQ(G::IntersectRayWithPlane(&t, DCoord_s(0, 0, 2), DCoord_s(0, 0, -1), p0, p1, p2), 1);
    EXPECT_EQ(t, 2);

    uint8_t bytes[4] = {1, 2, 3, 4};
    G::ReverseBytes(bytes, 4);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[3], 1);
    // Rows mixed over all four columns: row0' = c row0 - s row1, row1' = s row0 + c row1.
    DMatrix4_c m = TranslationMatrix(5, 7, 0);
    G::RotateMatrixAboutZ(m, 1.0, 0.0);
    EXPECT_EQ(m[0][1], -1); EXPECT_EQ(m[1][0], 1); EXPECT_EQ(m[0][3], -7); EXPECT_EQ(m[1][3], 5);
    G::RotateMatrixAboutX(m, 0.0, -1.0);
    EXPECT_EQ(m[2][2], -1); EXPECT_EQ(m[1][0], -1);
    G::RotateMatrixAboutY(m, 1.0, 0.0);
    EXPECT_EQ(m[0][2], -1); EXPECT_EQ(m[2][1], 1);
}
