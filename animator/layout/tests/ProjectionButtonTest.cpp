// The projection button's faces: the axis corner by flags, colour bars, the black square and the plain face.
#include "animator/layout/ProjectionButton.h"
#include "animator/layout/MultiIconButton.h"

#include "framework/app/FWColor.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/ImageBuffer.h"
#include "platform/win32/Win32Test.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
const bool kHeadless = (Win32Test::UseBackend(Win32Test::BackendKind::Headless), Win32Test::Reset(), true);
const bool kColours = (FW_InitStandardColors(), true);

// RGB of a pixel of a face drawn at (0, 0, 24, 24).
uint32_t FacePixel(int32_t flags, int h, int v) {
    ImageBuffer image(FWRect(0, 0, 24, 24), 32, 0);
    FWProjectionButton button(nullptr, FWRect(0, 0, 24, 24), flags);
    {
        FWDrawContext context(&image);
        button.Draw(context);
    }
    uint32_t word;
    std::memcpy(&word, image.PixelAt(v, h), 4);
    return word & 0xFFFFFF;
}
}  // namespace

TEST(ProjectionButton, FacesByFlags) {
    // Default 17: the corner at the bottom left (I.left + 2, I.bottom - 3) with arms right and up, X at (7, 7) and
    // Y at (1, 1) from I's top-left.
    EXPECT_EQ(FacePixel(17, 4, 20), 0u);        // the arm to the right
    EXPECT_EQ(FacePixel(17, 3, 18), 0u);        // the arm upwards
    EXPECT_EQ(FacePixel(17, 10, 10), 0u);       // the middle of the X
    EXPECT_EQ(FacePixel(17, 3, 3), 0u);         // the Y's left stroke
    EXPECT_NE(FacePixel(17, 3, 5), 0u);         // the corner is not at the top
    // Both reversed (X and Y): the corner moves to the top right.
    EXPECT_EQ(FacePixel(17 | 0x1000 | 0x2000, 20, 5), 0u);
    // Bars win over the square; bit 11 shows only the face.
    EXPECT_EQ(FacePixel(0x200 | 0x400, 3, 5), 0xFF0000u);
    EXPECT_EQ(FacePixel(0x400, 5, 5), 0u);
    EXPECT_NE(FacePixel(0x800 | 0x200, 3, 5), 0xFF0000u);
}

TEST(MultiIconButton, ValueParityChoosesTheImage) {
    ImageBuffer odd(FWRect(0, 0, 8, 8), 32, 0), even(FWRect(0, 0, 8, 8), 32, 0);
    odd.Fill(FWColor32::FromARGB(0xFF00FF00));
    even.Fill(FWColor32::FromARGB(0xFF0000FF));
    auto drawn = [&](FWMultiIconButton& button) {
        ImageBuffer image(FWRect(0, 0, 16, 16), 32, 0);
        {
            FWDrawContext context(&image);
            button.Draw(context);
        }
        uint32_t word;
        std::memcpy(&word, image.PixelAt(8, 8), 4);
        return word & 0xFFFFFF;
    };
    FWMultiIconButton button(nullptr, FWRect(0, 0, 16, 16), &odd, &even, true);
    button.SetValue(3, nullptr);
    EXPECT_EQ(drawn(button), 0x00FF00u);
    button.SetValue(2, nullptr);
    EXPECT_EQ(drawn(button), 0x0000FFu);
    FWMultiIconButton faceOnly(nullptr, FWRect(0, 0, 16, 16), nullptr, &even, "Cap", true);
    faceOnly.SetValue(1, nullptr);
    EXPECT_EQ(drawn(faceOnly), 0xCCCCCCu);   // erased with the context's grey background: no image, no caption
}
