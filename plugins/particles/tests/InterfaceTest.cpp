// The user-interface layer: cursors, alerts, colours and the colour ramp.
#include "plugins/particles/Source/HostBinding.h"
#include "plugins/particles/Source/OSInterface.h"
#include "plugins/particles/Source/PlugInError.h"

#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace spindrel;

namespace {

const bool kHeadless = (Win32Test::UseBackend(Win32Test::BackendKind::Headless), Win32Test::Reset(), true);

int gMadeCursors = 0, gShownCursors = 0;
OV_Cursor FakeMakeCursor(int) {
    ++gMadeCursors;
    return reinterpret_cast<OV_Cursor>(0x1000);
}
void FakeSetCursor(OV_Cursor) { ++gShownCursors; }
void FakeDestroyCursor(OV_Cursor) {}

void* CursorHost(const char* name) {
    if (std::strcmp(name, "OV_MakeCursor") == 0) return reinterpret_cast<void*>(&FakeMakeCursor);
    if (std::strcmp(name, "OV_SetCursor") == 0) return reinterpret_cast<void*>(&FakeSetCursor);
    if (std::strcmp(name, "OV_DestroyCursor") == 0) return reinterpret_cast<void*>(&FakeDestroyCursor);
    return MainProgramSymbol(name);
}

}  // namespace

TEST(UserInterface, CursorsAreMadeOnceAndOutOfRangeIdsCallNothing) {
    gMadeCursors = gShownCursors = 0;
    SetHostResolver(&CursorHost);
    ResetHostBinding();
    OSInterface_c::InitCursors();
    OSInterface_c::SetCursor(5);
    OSInterface_c::SetCursor(-1);
    EXPECT_EQ(gMadeCursors, 0);
    EXPECT_EQ(gShownCursors, 0);
    OSInterface_c::SetCursor(2);
    OSInterface_c::SetCursor(2);
    EXPECT_EQ(gMadeCursors, 1);
    EXPECT_EQ(gShownCursors, 2);
    OSInterface_c::ReleaseCursors();
    SetHostResolver(nullptr);
    ResetHostBinding();
    EXPECT_EQ(OSInterface_c::SetCursorNumber(3), 3);
    EXPECT_EQ(OSInterface_c::GetCursorNumber(), 3);
}

TEST(UserInterface, AlertRefusesMoreThan255Characters) {
    // No resource file is registered here: a message that passes the length check fails at the dialog without
    // a report, one that is too long is reported.
    SetErrorRecording(1);
    ClearErrorTrace();
    std::string fits(255, 'a'), tooLong(256, 'a');
    EXPECT_EQ(OSInterface_c::Alert(fits.c_str(), 0), -1);
    EXPECT_EQ(ErrorTraceCount(), 0);
    EXPECT_EQ(OSInterface_c::Alert(tooLong.c_str(), 0), -1);
    EXPECT_EQ(ErrorTraceCount(), 1);
    EXPECT_EQ(OSInterface_c::Alert(nullptr, 0), -1);
    EXPECT_EQ(ErrorTraceCount(), 2);
    ClearErrorTrace();
    OV_Dialog dialog = nullptr;
    EXPECT_EQ(OSInterface_c::MakeDialog(1003, &dialog), 6);
    OSInterface_c::CloseResourceFile();
    // Controls of a missing dialog are no error.
    int32_t out = 9;
    EXPECT_EQ(OSInterface_c::GetCheckInverted(nullptr, 3, &out), 0);
    EXPECT_EQ(out, 9);
    EXPECT_EQ(OSInterface_c::SetCheckInverted(nullptr, 3, 2), 0);
}

TEST(UserInterface, RampShadesBlackToWhiteFromLeftToRight) {
    std::vector<uint8_t> bytes(sizeof(ColourRampRecord) + 8, 0);
    auto* ramp = reinterpret_cast<ColourRampRecord*>(bytes.data());
    ramp->count = 2;
    uint8_t* colours = &ramp->colours[0][0];
    std::memset(colours, 0, 3);
    std::memset(colours + 3, 255, 3);

    const int width = 66, height = 10;
    OV_ImageBuffer buffer = OSInterface_c::RenderColourRamp(ramp, width, height);
    ASSERT_NE(buffer, nullptr);
    auto* base = static_cast<const uint8_t*>(OV_GetBufferBaseAddress(buffer));
    int rowBytes = OV_GetBufferRowBytes(buffer);
    ASSERT_NE(base, nullptr);
    ASSERT_GE(rowBytes, width * 4);
    auto grey = [&](int x, int y) {
        const uint8_t* p = base + y * rowBytes + x * 4;
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        return int(p[1]);
    };
    const int y = height / 2;
    EXPECT_EQ(grey(0, y), 0);              // the black frame
    EXPECT_EQ(grey(1, y), 0);              // first column: black
    EXPECT_GE(grey(width - 2, y), 240);    // last column: nearly white
    for (int x = 2; x < width - 1; ++x) EXPECT_GE(grey(x, y), grey(x - 1, y)) << x;
    EXPECT_EQ(grey(width - 1, y), 0);
    OV_DestroyImageBuffer(buffer);

    OV_RGBColor a{0, 100, 200}, b{255, 0, 100};
    OV_RGBColor half = OSInterface_c::BlendRGB(a, b, 0.5);
    EXPECT_EQ(half.red, 127);
    EXPECT_EQ(half.green, 50);
    EXPECT_EQ(half.blue, 150);
}

TEST(UserInterface, ColoursOfMissingControlsAndCancelledPicks) {
    uint8_t colour[4] = {9, 10, 20, 30};   // alpha, red, green, blue
    OSInterface_c::GetColourButton(nullptr, 5, colour);
    EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 0);
    uint8_t kept[4] = {9, 10, 20, 30};
    // The interface's picker answers 0 here: a cancel leaves the colour as it was.
    EXPECT_EQ(OSInterface_c::PickColour(kept, "Colour", 1), 0);
    EXPECT_EQ(kept[0], 9);
    EXPECT_EQ(kept[3], 30);
    EXPECT_EQ(OSInterface_c::GetTabPanel(nullptr, 1), 0);
}
