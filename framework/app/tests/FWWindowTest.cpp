// The native half of framework windows, driven through the headless window layer.
#include "framework/app/FWWindow.h"
#include "framework/app/ImageBuffer.h"
#include "framework/app/FWWin32Globals.h"
#include "platform/win32/tests/LayerFixture.h"

#include <cstring>
#include <memory>

namespace {

class FWWindowTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        FW_InitStandardColors();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "PopupWndClass";
        RegisterClassA(&wc);
        wc.lpszClassName = "PopupMenuWndClass";
        RegisterClassA(&wc);
        frame = Frame(640, 480);
        SetWindowPos(frame, nullptr, 30, 20, 640, 480, SWP_NOZORDER);
        FW_GetWin32Globals().SetFrameWindow(frame);
    }
    void TearDown() override {
        FW_GetWin32Globals().SetFrameWindow(nullptr);
        LayerTest::TearDown();
    }
    std::unique_ptr<FWWindow> Open(int32_t kind, FWRect bounds) {
        auto w = std::make_unique<FWWindow>(kind);
        w->CreateNativeWindow(bounds);
        return w;
    }
    HWND frame = nullptr;
};

TEST_F(FWWindowTest, PositionAndSizeCountTheNativeBorder) {
    auto w = Open(0, FWRect(10, 10, 110, 60));
    ASSERT_NE(w->GetNativeHandle(), nullptr);
    EXPECT_EQ(FW_WindowFromHandle(w->GetNativeHandle()), w.get());
    w->MoveTo(100, 50);
    int32_t h = 0, v = 0;
    w->GetPosition(h, v);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(v, 50);
    w->SetSize(200, 100);
    RECT outer;
    GetWindowRect(w->GetNativeHandle(), &outer);
    EXPECT_EQ(outer.right - outer.left, 202);
    EXPECT_EQ(outer.bottom - outer.top, 102);
    w->GetPosition(h, v);
    EXPECT_EQ(h, 100);
}

TEST_F(FWWindowTest, ContentRectLeavesOutTitleStripAndBorder) {
    auto w = Open(0, FWRect(0, 0, 206, 125));
    w->titleHeight = 22;
    w->borderWidth = 3;
    FWRect content;
    w->GetContentRect(content);
    EXPECT_EQ(content, FWRect(0, 0, 200, 100));
    // Coordinates: local (0, 0) is below the title strip and inside the border.
    FWPoint p(5, 7);
    w->LocalToGlobal(p);
    EXPECT_EQ(p.h, 0 + 3 + 5);
    EXPECT_EQ(p.v, 0 + 22 + 7);
    w->GlobalToLocal(p);
    EXPECT_EQ(p.h, 5);
    EXPECT_EQ(p.v, 7);
    Win32Test::MoveMouse(30 + 20, 20 + 40);   // the frame's client starts at (30, 20)
    w->GetMouse(p);
    EXPECT_EQ(p.h, 20 - 3);
    EXPECT_EQ(p.v, 40 - 22);
}

TEST_F(FWWindowTest, LockedTitleIsKeptUntilAnotherLockedOne) {
    auto w = Open(0, FWRect(0, 0, 50, 50));
    w->SetTitle(FWStr<31>("First"), true);
    w->SetTitle(FWStr<31>("Second"), false);
    EXPECT_STREQ(w->GetTitle().GetText(), "First");
    w->SetTitle(FWStr<31>("Third"), true);
    EXPECT_STREQ(w->GetTitle().GetText(), "Third");
}

TEST_F(FWWindowTest, OrdinaryWindowComesForwardOnlyUpToAShownDialog) {
    auto document = Open(0, FWRect(0, 0, 100, 100));
    auto other = Open(0, FWRect(10, 10, 110, 110));
    auto dialog = Open(1, FWRect(20, 20, 120, 120));
    document->Show();
    other->Show();
    dialog->Show();
    EXPECT_EQ(GetTopWindow(frame), dialog->GetNativeHandle());
    document->Select();
    EXPECT_EQ(GetTopWindow(frame), dialog->GetNativeHandle());
    EXPECT_EQ(GetWindow(dialog->GetNativeHandle(), GW_HWNDNEXT), document->GetNativeHandle());
    EXPECT_EQ(dialog->NextVisibleWindow(), document.get());
    EXPECT_EQ(document->NextVisibleWindow(), other.get());
    other->Hide();
    EXPECT_EQ(document->NextVisibleWindow(), nullptr);
    // Showing twice or hiding twice changes nothing.
    other->Hide();
    EXPECT_FALSE(other->IsShown());
    dialog->Show();
    EXPECT_EQ(GetTopWindow(frame), dialog->GetNativeHandle());
    // With the dialog hidden, the window goes to the top.
    dialog->Hide();
    other->Show();
    document->Select();
    EXPECT_EQ(GetTopWindow(frame), document->GetNativeHandle());
}

TEST_F(FWWindowTest, ClosingRemovesTheHandleAndTheNativeWindow) {
    auto w = Open(0, FWRect(0, 0, 50, 50));
    HWND handle = w->GetNativeHandle();
    w->InvalidateRect(nullptr);
    EXPECT_TRUE(GetUpdateRect(handle, nullptr, FALSE));
    w.reset();
    EXPECT_EQ(FW_WindowFromHandle(handle), nullptr);
    EXPECT_FALSE(IsWindow(handle));
    auto none = Open(2, FWRect(0, 0, 50, 50));   // a kind without a native window
    EXPECT_EQ(none->GetNativeHandle(), nullptr);
}

}  // namespace

namespace {

TEST_F(FWWindowTest, DrawingContextsOnAWindowAndFromItsPaintCycle) {
    auto w = std::make_unique<FWWindow>(0);
    w->CreateNativeWindow(FWRect(0, 0, 40, 30));
    HWND handle = w->GetNativeHandle();
    {
        CWin32DCStuff own(w.get());
        ASSERT_NE(own.dc, nullptr);
        EXPECT_EQ(own.kind, CWin32DCStuff::kWindowDc);
        EXPECT_EQ(own.backColor, RGB(204, 204, 204));
        RECT r{0, 0, 2, 2};
        FillRect(own.dc, &r, GetStockObject(BLACK_BRUSH));
    }
    EXPECT_EQ(Win32Test::BackingPixel(handle, 1, 1) & 0xFFFFFF, 0u);
    // A context made on the paint cycle's device context leaves it usable afterwards.
    InvalidateRect(handle, nullptr, FALSE);
    PAINTSTRUCT ps;
    HDC paint = BeginPaint(handle, &ps);
    { CWin32DCStuff given(w.get(), paint); EXPECT_EQ(given.dc, paint); }
    RECT r{5, 5, 6, 6};
    EXPECT_EQ(FillRect(paint, &r, GetStockObject(BLACK_BRUSH)), 1);
    EndPaint(handle, &ps);
    EXPECT_EQ(Win32Test::BackingPixel(handle, 5, 5) & 0xFFFFFF, 0u);
}

TEST_F(FWWindowTest, ImageContextDrawsAtTheImagesOwnCoordinates) {
    ImageBuffer image(FWRect(20, 10, 30, 20), 32, 0);   // top 10, left 20
    FWDrawContext& context = image.GetDrawContext();
    CWin32DCStuff* native = context.GetNative();
    native->SelectImage(&image);
    SetPixel(native->dc, 20 + native->originH, 10 + native->originV, RGB(255, 0, 0));
    native->DeselectImage();
    uint32_t v;
    std::memcpy(&v, image.PixelAt(0, 0), 4);
    EXPECT_EQ(v & 0xFFFFFF, 0xFF0000u);
}

}  // namespace

namespace {

TEST_F(FWWindowTest, DrawingContextOffsetsByTheWindowOriginExceptWhileTheFrameIsDrawn) {
    auto w = Open(0, FWRect(10, 10, 110, 60));
    w->SetOriginH(2);
    w->SetOriginV(20);
    w->textFont = FWFontSpec{2, 12, FWStyleSet{}};
    HDC dc = GetDC(w->GetNativeHandle());
    {
        FWDrawContext context(w.get());
        EXPECT_EQ(context.GetFont().fontNumber, 2);   // the window's text font
        FWRect bounds;
        context.GetBounds(bounds);
        EXPECT_EQ(bounds, FWRect(0, 0, 100, 50));
        context.SetForeColor(FW_Red);
        FWRect r(0, 0, 3, 3);
        context.PaintRect(&r);
        context.MoveTo(1, 1);
        EXPECT_EQ(context.GetPen().h, 1);   // local again, whatever the origin
        w->drawingFrame = true;
        context.SetForeColor(FW_Blue);
        context.PlotPixel(0, 0);
        w->drawingFrame = false;
    }
    EXPECT_EQ(GetPixel(dc, 2, 20), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 4, 22), RGB(255, 0, 0));
    EXPECT_NE(GetPixel(dc, 5, 23), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    ReleaseDC(w->GetNativeHandle(), dc);
}

}  // namespace
