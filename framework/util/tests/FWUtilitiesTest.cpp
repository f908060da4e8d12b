// Small utilities: key tests, nice numbers and axis ticks, the signed-byte string hash, the look
// switch, and the movie utilities over a scripted media layer (the real one is tested with it).
#include "framework/util/FWUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(FWUtilities, NavigationKeys) {
    for (int16_t code : {28, 29, 30, 31, 0x11C}) EXPECT_TRUE(FWU_IsArrowKey(code)) << code;
    for (int16_t code : {1, 4, 11, 12, 27, 32}) EXPECT_FALSE(FWU_IsArrowKey(code)) << code;
    for (int16_t code : {1, 4, 11, 12, 28, 31}) EXPECT_TRUE(FWU_IsNavigationKey(code)) << code;
    for (int16_t code : {13, 9, 0, 2, 27}) EXPECT_FALSE(FWU_IsNavigationKey(code)) << code;
}

TEST(FWUtilities, CharKeyDownAsksTheKeyTable) {
    EXPECT_FALSE(FWU_IsCharKeyDown('a'));   // no key services yet
    static const FWKeyServices keys = {
        [](int8_t c) -> int16_t { return c == 'a' ? 65 : c == 'b' ? 66 : -1; },
        [](int32_t key) -> int16_t { return key == 65 ? static_cast<int16_t>(0x8001) : 0x0001; },
    };
    FW_SetKeyServices(&keys);
    EXPECT_TRUE(FWU_IsCharKeyDown('a'));
    EXPECT_FALSE(FWU_IsCharKeyDown('b'));   // only the low bit: toggled, not down
    EXPECT_FALSE(FWU_IsCharKeyDown('?'));
    FW_SetKeyServices(nullptr);
}

TEST(FWUtilities, NiceNumbers) {
    EXPECT_DOUBLE_EQ(FWU_NiceNumber(0.37, FWNiceRounding::Round), 0.5);
    EXPECT_DOUBLE_EQ(FWU_NiceNumber(0.37, FWNiceRounding::Ceiling), 0.5);
    EXPECT_DOUBLE_EQ(FWU_NiceNumber(2.5, FWNiceRounding::Round), 2);
    EXPECT_DOUBLE_EQ(FWU_NiceNumber(2.5, FWNiceRounding::Ceiling), 5);
    EXPECT_DOUBLE_EQ(FWU_NiceNumber(1, FWNiceRounding::Ceiling), 1);
    EXPECT_DOUBLE_EQ(FWU_NiceNumber(8, FWNiceRounding::Round), 10);
    EXPECT_DOUBLE_EQ(FWU_NiceNumber(1234, FWNiceRounding::Round), 1000);
    EXPECT_EQ(FWU_NiceNumber(0, FWNiceRounding::Round), 0);
}

TEST(FWUtilities, AxisTicks) {
    double lo, hi, step;
    int32_t decimals;
    FWU_AxisTicks(0, 10, 6, &lo, &hi, &step, &decimals);
    EXPECT_DOUBLE_EQ(step, 2);
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_DOUBLE_EQ(hi, 11);
    EXPECT_EQ(decimals, 0);
    FWU_AxisTicks(0, 1, 5, &lo, &hi, &step, &decimals);
    EXPECT_DOUBLE_EQ(step, 0.2);
    EXPECT_DOUBLE_EQ(hi, 1.1);
    EXPECT_EQ(decimals, 1);
    FWU_AxisTicks(-3.3, 7.1, 5, nullptr, nullptr, &step, nullptr);   // outputs are optional
    EXPECT_DOUBLE_EQ(step, 5);
    FWU_AxisTicks(2, 2, 5, &lo, &hi, &step, &decimals);               // an empty range answers no decimals
    EXPECT_EQ(decimals, 0);
}

TEST(FWUtilities, HashTakesCharactersAsSignedBytes) {
    EXPECT_EQ(FWU_HashString("", 0), 0u);
    EXPECT_EQ(FWU_HashString("abc", 0), 26499u);
    EXPECT_EQ(FWU_HashString("abc", 100), 99u);
    // 0xE9 counts as -23: ("a" << 4) - 23.
    EXPECT_EQ(FWU_HashString("a\xe9", 0), 97u * 16 - 23);
    // Long texts fold the top bits back in, as the standard ELF hash does for ASCII.
    auto elf = [](const char* s) {
        uint32_t h = 0;
        for (; *s; ++s) {
            h = (h << 4) + static_cast<unsigned char>(*s);
            uint32_t g = h & 0xF0000000u;
            if (g) h ^= g >> 24;
            h &= ~g;
        }
        return h;
    };
    const char* text = "FWUserOperationWithALongName";
    EXPECT_EQ(FWU_HashString(text, 0), elf(text));
}

TEST(FWUtilities, LookSwitchStartsAtZero) {
    EXPECT_EQ(FWU_GetAlternateLook(), 0);
    FWU_SetAlternateLook(3);
    EXPECT_EQ(FWU_GetAlternateLook(), 3);
    FWU_SetAlternateLook(0);
}

// A scripted media layer: one movie whose tracks are given as (type, depth code, error) triples.
struct ScriptedTrack { const char* type; int16_t depth; bool fails; };
std::vector<ScriptedTrack> gTracks;
int gOpen = 0;
int32_t gError = 0;
void* gPort = reinterpret_cast<void*>(0x10);
void* gDevice = reinterpret_cast<void*>(0x20);

const FWMovieServices kScripted = {
    [](const char* path) -> void* {
        if (std::strcmp(path, "movie.mov") != 0) return nullptr;
        ++gOpen;
        return &gTracks;
    },
    [](void*) { --gOpen; },
    [](void*) { return FWMovieBox{0, 0, 240, 320}; },
    [](void*) -> int32_t { gError = 0; return static_cast<int32_t>(gTracks.size()); },
    [](void*, int32_t track) -> uint32_t {
        const ScriptedTrack& t = gTracks[static_cast<size_t>(track - 1)];
        gError = t.fails ? -2010 : 0;
        return (uint32_t(uint8_t(t.type[0])) << 24) | (uint32_t(uint8_t(t.type[1])) << 16) |
               (uint32_t(uint8_t(t.type[2])) << 8) | uint32_t(uint8_t(t.type[3]));
    },
    [](void*, int32_t track) -> int16_t { gError = 0; return gTracks[static_cast<size_t>(track - 1)].depth; },
    []() { return gError; },
    [](void** port, void** device) { *port = gPort; *device = gDevice; },
    [](void* port, void* device) { gPort = port; gDevice = device; },
};

class FWMovieUtilities : public ::testing::Test {
protected:
    void SetUp() override { FW_SetMovieServices(&kScripted); }
    void TearDown() override {
        FW_SetMovieServices(nullptr);
        EXPECT_EQ(gOpen, 0);
    }
};

TEST_F(FWMovieUtilities, BoundsOfAMovieAndNothingForOtherFiles) {
    FWMovieBox box;
    FWU_GetMovieBounds("movie.mov", box);
    EXPECT_EQ(box.bottom, 240);
    EXPECT_EQ(box.right, 320);
    FWMovieBox untouched{1, 2, 3, 4};
    FWU_GetMovieBounds("letter.txt", untouched);
    EXPECT_EQ(untouched.top, 1);
    EXPECT_EQ(untouched.right, 4);
}

TEST_F(FWMovieUtilities, DepthRisesToTheDeepestVideoTrack) {
    struct Case { std::vector<ScriptedTrack> tracks; int16_t start; int16_t depth; } cases[] = {
        {{{"vide", 40, false}, {"vide", 16, false}}, 0, 16},
        {{{"vide", 40, false}}, 0, 8},
        {{{"vide", 36, false}, {"soun", 32, false}}, 0, 4},
        {{{"vide", 24, false}}, 32, 32},                       // keeps a larger depth
        {{{"vide", 32, true}, {"vide", 8, false}}, 0, 8},      // a failing track is skipped
        {{{"vide", 12, false}}, 0, 0},                          // unknown codes are ignored
    };
    for (const Case& c : cases) {
        gTracks = c.tracks;
        FWMovieBox box;
        int16_t depth = c.start;
        FWU_GetMovieBoundsAndDepth("movie.mov", box, depth);
        EXPECT_EQ(depth, c.depth);
    }
}

TEST_F(FWMovieUtilities, GraphicsWorldGuardRestoresThePreviousWorld) {
    int world = 0;
    {
        FWU_GraphicsWorldGuard guard(&world);
        EXPECT_EQ(gPort, &world);
        EXPECT_EQ(gDevice, nullptr);
    }
    EXPECT_EQ(gPort, reinterpret_cast<void*>(0x10));
    EXPECT_EQ(gDevice, reinterpret_cast<void*>(0x20));
}

}  // namespace
