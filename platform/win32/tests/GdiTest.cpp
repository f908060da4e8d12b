// GDI's pixel rules on the layer's bitmaps: lines, rectangles, frames, fills, exclusive-or
// drawing, text placement, blits with masks, clipping, and the composed screenshot.
#include "platform/win32/tests/LayerFixture.h"

#include <cstring>
#include <set>

namespace {

using GdiTest = LayerTest;

// A memory context on a fresh 32-bit section filled white.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* pixels = nullptr;
    int width, height;
    Canvas(int w, int h) : width(w), height(h) {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{40, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<uint32_t*>(bits);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    uint32_t At(int x, int y) const { return pixels[y * width + x] & 0xFFFFFF; }
    // The set of non-white pixels.
    std::set<std::pair<int, int>> Inked() const {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) != 0xFFFFFF) out.insert({x, y});
        return out;
    }
};

TEST_F(GdiTest, LinesLeaveOutTheirEndPixel) {
    struct Case { int x0, y0, x1, y1; std::set<std::pair<int, int>> pixels; };
    const Case cases[] = {
        {1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {2, 5, 2, 2, {{2, 5}, {2, 4}, {2, 3}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {4, 4, 4, 4, {}},
    };
    for (const Case& c : cases) {
        Canvas canvas(8, 8);
        MoveToEx(canvas.dc, c.x0, c.y0, nullptr);
        LineTo(canvas.dc, c.x1, c.y1);
        EXPECT_EQ(canvas.Inked(), c.pixels) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        POINT pen;
        MoveToEx(canvas.dc, 0, 0, &pen);
        EXPECT_EQ(pen.x, c.x1);
    }
}

TEST_F(GdiTest, FrameRectCoversExactlyTheBoundaryAndFillRectLeavesOutRightAndBottom) {
    Canvas frame(10, 10);
    RECT r{2, 3, 7, 8};
    FrameRect(frame.dc, &r, GetStockObject(BLACK_BRUSH));
    Canvas fill(10, 10);
    FillRect(fill.dc, &r, GetStockObject(BLACK_BRUSH));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            bool inside = x >= 2 && x < 7 && y >= 3 && y < 8;
            bool boundary = inside && (x == 2 || x == 6 || y == 3 || y == 7);
            EXPECT_EQ(frame.At(x, y) == 0, boundary) << x << "," << y;
            EXPECT_EQ(fill.At(x, y) == 0, inside) << x << "," << y;
        }
}

TEST_F(GdiTest, RectangleDrawsPenOutlineAndBrushInside) {
    Canvas c(10, 10);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(c.dc, pen);
    SelectObject(c.dc, brush);
    Rectangle(c.dc, 1, 1, 6, 5);
    EXPECT_EQ(c.At(1, 1), 0xFF0000u);
    EXPECT_EQ(c.At(5, 4), 0xFF0000u);
    EXPECT_EQ(c.At(3, 2), 0x0000FFu);
    EXPECT_EQ(c.At(6, 5), 0xFFFFFFu);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(GdiTest, NotXorDrawingTwiceRestoresThePixels) {
    Canvas c(12, 12);
    HBRUSH blue = CreateSolidBrush(RGB(10, 20, 200));
    RECT half{0, 0, 6, 12};
    FillRect(c.dc, &half, blue);
    DeleteObject(blue);
    std::vector<uint32_t> before(c.pixels, c.pixels + 144);
    SetROP2(c.dc, R2_NOTXORPEN);   // with a black pen: inverts
    MoveToEx(c.dc, 0, 5, nullptr);
    LineTo(c.dc, 12, 5);
    EXPECT_EQ(c.At(2, 5), 0xFFFFFFu - 0x0A14C8u);
    EXPECT_EQ(c.At(8, 5), 0u);
    MoveToEx(c.dc, 0, 5, nullptr);
    LineTo(c.dc, 12, 5);
    EXPECT_EQ(std::vector<uint32_t>(c.pixels, c.pixels + 144), before);

    RECT focus{1, 1, 9, 9};
    DrawFocusRect(c.dc, &focus);
    EXPECT_NE(std::vector<uint32_t>(c.pixels, c.pixels + 144), before);
    DrawFocusRect(c.dc, &focus);
    EXPECT_EQ(std::vector<uint32_t>(c.pixels, c.pixels + 144), before);
    InvertRect(c.dc, &focus);
    EXPECT_EQ(c.At(7, 7), 0u);
    InvertRect(c.dc, &focus);
    EXPECT_EQ(std::vector<uint32_t>(c.pixels, c.pixels + 144), before);
}

TEST_F(GdiTest, TextSitsInItsCellFromTheReferencePoint) {
    Canvas c(120, 60);
    LOGFONTA lf{};
    lf.lfHeight = -12;   // size 9 + 3
    lf.lfWeight = FW_NORMAL;
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ oldFont = SelectObject(c.dc, font);
    SetBkMode(c.dc, TRANSPARENT);
    TEXTMETRICA tm;
    GetTextMetricsA(c.dc, &tm);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    SIZE extent;
    GetTextExtentPoint32A(c.dc, "Hxg", 3, &extent);
    EXPECT_EQ(extent.cy, tm.tmHeight);

    TextOutA(c.dc, 10, 5, "Hxg", 3);   // top-left reference
    auto inked = c.Inked();
    ASSERT_FALSE(inked.empty());
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (auto [x, y] : inked) {
        minX = std::min(minX, x); maxX = std::max(maxX, x);
        minY = std::min(minY, y); maxY = std::max(maxY, y);
    }
    EXPECT_GE(minX, 10);
    EXPECT_LT(maxX, 10 + extent.cx);
    EXPECT_GE(minY, 5);
    EXPECT_LT(maxY, 5 + tm.tmHeight);
    EXPECT_GT(maxY, 5 + tm.tmAscent - 1);   // the g descends below the baseline

    // On the baseline, the H's foot stands on the row just above the reference point.
    Canvas b(120, 60);
    SelectObject(b.dc, font);
    SetBkMode(b.dc, TRANSPARENT);
    SetTextAlign(b.dc, TA_LEFT | TA_BASELINE);
    TextOutA(b.dc, 10, 30, "H", 1);
    int lowest = -1;
    for (auto [x, y] : b.Inked()) lowest = std::max(lowest, y);
    EXPECT_EQ(lowest, 29);
    SelectObject(b.dc, oldFont);

    // An opaque background fills the text cell.
    Canvas o(60, 30);
    SelectObject(o.dc, font);
    SetBkColor(o.dc, RGB(0, 255, 0));
    TextOutA(o.dc, 0, 0, "Hxg", 3);
    EXPECT_EQ(o.At(extent.cx - 1, tm.tmHeight - 1) == 0x00FF00u || o.At(extent.cx - 1, tm.tmHeight - 1) == 0u, true);
    EXPECT_EQ(o.At(extent.cx, 0), 0xFFFFFFu);
    SelectObject(o.dc, oldFont);
    SelectObject(c.dc, oldFont);
    DeleteObject(font);
}

TEST_F(GdiTest, MacRomanTextDrawsAsItsOwnCharacters) {
    // 0x86 and 0xDC both show a capital U with diaeresis; 0x8A (a with diaeresis) differs from 'a'.
    Canvas u86(40, 30), uDC(40, 30), a8A(40, 30), plain(40, 30);
    SetBkMode(u86.dc, TRANSPARENT);
    SetBkMode(uDC.dc, TRANSPARENT);
    SetBkMode(a8A.dc, TRANSPARENT);
    SetBkMode(plain.dc, TRANSPARENT);
    TextOutA(u86.dc, 2, 2, "\x86", 1);
    TextOutA(uDC.dc, 2, 2, "\xDC", 1);
    TextOutA(a8A.dc, 2, 2, "\x8A", 1);
    TextOutA(plain.dc, 2, 2, "a", 1);
    EXPECT_FALSE(u86.Inked().empty());
    EXPECT_EQ(u86.Inked(), uDC.Inked());
    EXPECT_NE(a8A.Inked(), plain.Inked());
}

TEST_F(GdiTest, DrawTextBreaksWordsToTheWidth) {
    Canvas c(200, 100);
    SetBkMode(c.dc, TRANSPARENT);
    TEXTMETRICA tm;
    GetTextMetricsA(c.dc, &tm);
    SIZE word;
    GetTextExtentPoint32A(c.dc, "alpha beta", 10, &word);
    RECT r{0, 0, word.cx + 2, 100};
    RECT calc = r;
    int height = DrawTextA(c.dc, "alpha beta alpha beta", -1, &calc, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(height, 2 * tm.tmHeight);
    EXPECT_EQ(calc.bottom, 2 * tm.tmHeight);
    EXPECT_TRUE(c.Inked().empty());   // measuring draws nothing
    DrawTextA(c.dc, "alpha beta alpha beta", -1, &r, DT_WORDBREAK);
    int maxY = -1;
    for (auto [x, y] : c.Inked()) maxY = std::max(maxY, y);
    EXPECT_GE(maxY, tm.tmHeight);
    EXPECT_LT(maxY, 2 * tm.tmHeight);
}

TEST_F(GdiTest, MaskedImageDrawsInTwoPassesLeavingTransparentPartsAlone) {
    // A 1-bit mask (white where transparent) ANDed, then the image (black there) ORed.
    Canvas dest(4, 1);
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    RECT all{0, 0, 4, 1};
    FillRect(dest.dc, &all, green);
    DeleteObject(green);

    struct { BITMAPINFOHEADER h; RGBQUAD colours[2]; } maskInfo{{40, 4, -1, 1, 1, BI_RGB, 0, 0, 0, 0, 0},
                                                                 {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    void* maskBits = nullptr;
    HBITMAP mask = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&maskInfo), DIB_RGB_COLORS, &maskBits, nullptr, 0);
    static_cast<uint8_t*>(maskBits)[0] = 0x50;   // pixels 1 and 3 transparent
    Canvas image(4, 1);
    image.pixels[0] = 0xFFFF0000;
    image.pixels[1] = 0;
    image.pixels[2] = 0xFF0000FF;
    image.pixels[3] = 0;
    HDC maskDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(maskDc, mask);
    BitBlt(dest.dc, 0, 0, 4, 1, maskDc, 0, 0, SRCAND);
    BitBlt(dest.dc, 0, 0, 4, 1, image.dc, 0, 0, SRCPAINT);
    EXPECT_EQ(dest.At(0, 0), 0xFF0000u);
    EXPECT_EQ(dest.At(1, 0), 0x00C800u);
    EXPECT_EQ(dest.At(2, 0), 0x0000FFu);
    EXPECT_EQ(dest.At(3, 0), 0x00C800u);
    SelectObject(maskDc, old);
    DeleteDC(maskDc);
    DeleteObject(mask);
}

TEST_F(GdiTest, SectionsKeepFourByteRowsAndStretchScales) {
    struct { BITMAPINFOHEADER h; RGBQUAD colours[2]; } info{{40, 13, -2, 1, 1, BI_RGB, 0, 0, 0, 0, 0}, {}};
    void* bits = nullptr;
    HBITMAP mono = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    BITMAPINFO query{};
    query.bmiHeader.biSize = 40;
    query.bmiHeader.biBitCount = 1;
    GetDIBits(nullptr, mono, 0, 2, nullptr, &query, DIB_RGB_COLORS);
    EXPECT_EQ(query.bmiHeader.biSizeImage, 8u);   // 13 pixels: 2 bytes, padded to 4
    DeleteObject(mono);

    Canvas small(2, 2), big(4, 4);
    small.pixels[0] = 0xFF000000;
    StretchBlt(big.dc, 0, 0, 4, 4, small.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(big.At(0, 0), 0u);
    EXPECT_EQ(big.At(1, 1), 0u);
    EXPECT_EQ(big.At(2, 2), 0xFFFFFFu);
}

TEST_F(GdiTest, ClipRegionsLimitDrawing) {
    Canvas c(10, 10);
    HRGN a = CreateRectRgn(0, 0, 6, 6);
    HRGN b = CreateRectRgn(2, 2, 4, 4);
    CombineRgn(a, a, b, RGN_DIFF);
    SelectClipRgn(c.dc, a);
    RECT all{0, 0, 10, 10};
    FillRect(c.dc, &all, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(c.At(0, 0), 0u);
    EXPECT_EQ(c.At(2, 2), 0xFFFFFFu);
    EXPECT_EQ(c.At(6, 6), 0xFFFFFFu);
    EXPECT_TRUE(PtInRegion(a, 5, 5));
    EXPECT_FALSE(PtInRegion(a, 3, 3));
    SelectClipRgn(c.dc, nullptr);
    IntersectClipRect(c.dc, 7, 7, 9, 9);
    FillRect(c.dc, &all, GetStockObject(GRAY_BRUSH));
    EXPECT_EQ(c.At(8, 8), 0x808080u);
    EXPECT_EQ(c.At(9, 9), 0xFFFFFFu);
    DeleteObject(a);
    DeleteObject(b);
}

TEST_F(GdiTest, ScreenshotComposesChildrenWithBordersInChildOrder) {
    HWND frame = Frame(100, 80);
    HWND back = Child(frame, 1, 10, 10, 40, 30);
    HWND front = Child(frame, 2, 30, 20, 40, 30);
    Win32Test::PumpUntilIdle();
    auto paint = [](HWND w, COLORREF colour) {
        HDC dc = GetDC(w);
        RECT r;
        GetClientRect(w, &r);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(w, dc);
    };
    paint(frame, RGB(255, 255, 255));
    paint(back, RGB(255, 0, 0));
    paint(front, RGB(0, 0, 255));
    std::string path = (folder / "shot.png").string();
    ASSERT_TRUE(Win32Test::Screenshot(frame, path));
    RgbImage shot = ReadImage(path);
    ASSERT_EQ(shot.width, 100);
    EXPECT_EQ(shot.Pixel(5, 5), 0xFFFFFFu);
    EXPECT_EQ(shot.Pixel(10, 10), 0u);        // back's border
    EXPECT_EQ(shot.Pixel(15, 15), 0xFF0000u);
    EXPECT_EQ(shot.Pixel(30, 25), 0u);        // front's border over back
    EXPECT_EQ(shot.Pixel(35, 25), 0x0000FFu);
    SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_TRUE(Win32Test::Screenshot(frame, path));
    EXPECT_EQ(ReadImage(path).Pixel(35, 25), 0xFF0000u);
}

}  // namespace
