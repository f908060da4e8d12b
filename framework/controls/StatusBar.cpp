// Progress bars and progress entries: the value model, the entry's text layout and drawing.
#include "framework/controls/StatusBar.h"

#include "framework/app/DiskImage.h"
#include "framework/app/FWAppWindow.h"
#include "framework/app/FWColor.h"
#include "framework/app/FWDrawContext.h"
#include "framework/app/ImageBuffer.h"
#include "framework/controls/ControlSupport.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kBarHeight = 14;
constexpr int32_t kBarPictureId = 14;

// Lines of one pixel that include both end points.
void HLine(FWDrawContext& c, int32_t h1, int32_t h2, int32_t v, FWColor32 colour) {
    if (h2 < h1) std::swap(h1, h2);
    const FWRect r(int16_t(h1), int16_t(v), int16_t(h2 + 1), int16_t(v + 1));
    c.FillRectWithColor(&r, colour);
}

void VLine(FWDrawContext& c, int32_t h, int32_t v1, int32_t v2, FWColor32 colour) {
    if (v2 < v1) std::swap(v1, v2);
    const FWRect r(int16_t(h), int16_t(v1), int16_t(h + 1), int16_t(v2 + 1));
    c.FillRectWithColor(&r, colour);
}

FWColor32 Grey(uint8_t g) { return FWColor32{g, g, g, 255}; }

int32_t TextWidth(FWDrawContext& c, const FWString& text) {
    return FWFontSpec::TextWidth(c.GetFont(), text.GetText(), int32_t(text.GetLength()));
}

}  // namespace

// ---- StatusBar ------------------------------------------------------------------------------------

StatusBar::StatusBar(FWViewWindow* window) { SetWindow(window); }

StatusBar::StatusBar(FWViewWindow* window, int32_t newMinimum, int32_t newMaximum)
    : minimum(newMinimum), maximum(newMaximum) {
    SetWindow(window);
}

const FWString& StatusBar::GetName() const {
    static FWStr<31> name("StatusBar");
    return name;
}

ImageBuffer* StatusBar::GetIcon() const { return FW_ControlIcon(2000); }

int32_t StatusBar::AdjustMode(int32_t mode) const { return FW_WidthOnlyMode(mode); }

void StatusBar::SetBounds(const FWRect& r) {
    FWRect b = r;
    b.bottom = int16_t(b.top + kBarHeight);
    FWView::SetBounds(b);
    SetValue(value);
}

void StatusBar::SetValue(int32_t v) {
    value = v < minimum ? minimum : (v > maximum ? maximum : v);
    if (maximum == 0) return;
    const int32_t old = filledLength;
    filledLength = int32_t(std::trunc(float(GetTrackWidth()) * (float(value) / float(maximum))));
    if (filledLength == old || !GetWindow() || !IsVisible()) return;
    FWRect changed = GetBoundsInWindow();
    const int32_t left = changed.left;
    changed.Grow(-2);
    changed.left = int16_t(left + std::min(old, filledLength));
    changed.right = int16_t(left + std::max(old, filledLength) + 4);
    GetWindow()->InvalidateRect(changed);
}

void StatusBar::SetMaximumAndValue(int32_t v, int32_t m) {
    maximum = m;
    SetValue(v);
}

FWView* StatusBar::Duplicate(FWPoint offset) {
    auto* copy = new StatusBar(GetWindow(), minimum, maximum);
    FWRect r = GetBounds();
    r.Offset(offset.h, offset.v);
    copy->SetBounds(r);
    return copy;
}

void StatusBar::Draw(FWDrawContext& c) {
    FWColorSaver colours(c);
    const FWRect b = GetBounds();
    const int32_t T = b.top, L = b.left, B = b.bottom, R = b.right, n = filledLength;
    DiskImage* picture = DiskImage::Acquire(kBarPictureId, FW_FourCC("PICT"));
    const bool usePicture = picture && picture->Width() < n && picture->Height() >= 10;
    FWRect inside = b;
    inside.Grow(-1);
    c.DrawSunkenFrame(inside, false);
    c.SetForeColor(FW_Black);
    FWRect black = b;
    black.Grow(-2);
    c.FrameRect(black);
    if (usePicture) {
        const int32_t W = picture->Width(), H = picture->Height();
        const FWRect leftCap(0, 0, 3, int16_t(H));
        FWRect to = leftCap;
        to.Offset(int16_t(L + 2), int16_t(T + 2));
        c.DrawImage(picture, leftCap, to);
        const FWRect rightCap(int16_t(W - 3), 0, int16_t(W), int16_t(H));
        to = rightCap;
        to.Offset(int16_t(L + n - 4 - (W - 3)), int16_t(T + 2));
        c.DrawImage(picture, rightCap, to);
        for (int32_t i = 0; i < 10; ++i) {
            ColorARGB pixel;
            picture->GetPixelColor(FWPoint(2, int16_t(i)), pixel);
            auto byte = [](float f) { return uint8_t(int32_t(f * 255.0f) & 0xFF); };
            const FWColor32 colour{byte(pixel.blue), byte(pixel.green), byte(pixel.red), 255};
            HLine(c, L + 5, L + n - 2, T + 2 + i, colour);
        }
    }
    if (picture) DiskImage::Release(picture);
    const int32_t x = usePicture ? L + n + 2 : L + 2;
    const int32_t track = GetTrackWidth();
    if (n < track) VLine(c, x, T + 2, T + 12, FW_Black);
    if (n < track - 2) {
        VLine(c, x + 1, T + 2, T + 11, Grey(85));
        VLine(c, x + 2, T + 2, T + 11, Grey(136));
    }
    if (n < track - 3) {
        const FWRect groove(int16_t(x + 3), int16_t(T + 2), int16_t(R - 3), int16_t(B - 3));
        c.FillRectWithColor(&groove, Grey(187));
        HLine(c, x + 3, R - 3, B - 3, Grey(221));
        VLine(c, R - 3, T + 2, B - 3, Grey(221));
    }
}

// ---- Process ------------------------------------------------------------------------------------

Process::Process(FWViewWindow* window, const char* newTitle, int32_t newMinimum, int32_t newMaximum,
                 const char* newMessage)
    : StatusBar(window, newMinimum, newMaximum) {
    if (newTitle) title.Set(newTitle);
    if (newMessage) message.Set(newMessage);
}

void Process::SetBounds(const FWRect& r) {
    frameRect = r;
    FWRect bar = r;
    bar.Offset(8, 15);
    bar.right = int16_t(bar.left + 165);
    StatusBar::SetBounds(bar);
    FWStr<31> keptTitle(title), keptMessage(message);
    SetTitle(keptTitle.GetText());
    SetMessage(keptMessage.GetText());
    SetCount(value);
    SetTotal(maximum);
}

void Process::PlaceCentred(FWDrawContext& c, FWRect& rect, const FWString& text, int32_t bottomOffset) {
    if (!rect.IsEmpty()) c.EraseRect(&rect);
    const int32_t width = TextWidth(c, text);
    rect.left = int16_t(frameRect.left + frameRect.Width() / 2 - width / 2);
    rect.bottom = int16_t(frameRect.top + bottomOffset);
    rect.top = int16_t(rect.bottom - c.GetFont().size);
    rect.right = int16_t(rect.left + width);
}

void Process::SetTitle(const char* text) {
    FWDrawContext c(static_cast<FWView*>(this));
    title.Set(text ? text : "");
    PlaceCentred(c, titleRect, title, 13);
}

void Process::SetMessage(const char* text) {
    FWDrawContext c(static_cast<FWView*>(this));
    message.Set(text ? text : "");
    PlaceCentred(c, messageRect, message, 39);
}

void Process::SetCount(int32_t v) {
    FWDrawContext c(static_cast<FWView*>(this));
    if (auto* window = dynamic_cast<FWAppWindow*>(GetWindow())) {
        FWClipSaver clip(c);
        window->DrawFrame(c);
    }
    StatusBar::SetValue(v);
    if (!countRect.IsEmpty()) c.EraseRect(&countRect);
    countText.SetInteger(value);
    const FWRect bar = GetBounds();
    countRect.left = bar.left;
    countRect.bottom = int16_t(frameRect.top + 39);
    countRect.top = int16_t(countRect.bottom - c.GetFont().size);
    countRect.right = int16_t(countRect.left + TextWidth(c, countText));
    c.DrawEngravedText(countRect.left, countRect.bottom - 1, countText, false, 0, false);
    if (FWWindow* window = FW_NativeWindowOf(*this)) {
        FWDrawContext whole(window);
        DrawInWindow(whole);
    }
}

void Process::SetTotal(int32_t m) {
    FWDrawContext c(static_cast<FWView*>(this));
    maximum = m;
    if (!totalRect.IsEmpty()) c.EraseRect(&totalRect);
    totalText.SetInteger(m);
    const int32_t width = TextWidth(c, totalText);
    totalRect.left = int16_t(GetBounds().right - width);
    totalRect.bottom = int16_t(frameRect.top + 39);
    totalRect.top = int16_t(totalRect.bottom - c.GetFont().size);
    totalRect.right = int16_t(totalRect.left + width);
    c.DrawEngravedText(totalRect.left, totalRect.bottom - 1, totalText, false, 0, false);
}

void Process::SetPercent(int32_t percent) {
    if (maximum != 100) SetTotal(100);
    SetCount(percent);
}

void Process::Draw(FWDrawContext& c) {
    FWColorSaver colours(c);
    c.DrawRaisedFrame(frameRect, nullptr);
    c.DrawEngravedText(titleRect.left, titleRect.bottom - 1, title, false, 0, false);
    c.DrawEngravedText(messageRect.left, messageRect.bottom - 1, message, false, 0, false);
    c.DrawEngravedText(countRect.left, countRect.bottom - 1, countText, false, 0, false);
    c.DrawEngravedText(totalRect.left, totalRect.bottom - 1, totalText, false, 0, false);
    StatusBar::Draw(c);
}
