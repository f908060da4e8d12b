// The headless back end: windows live only in memory; input comes from the test API.
#include "platform/win32/internal/Layer.h"

#include <chrono>
#include <thread>

namespace {

class HeadlessDisplay final : public Win32Display {
public:
    void TopLevelChanged(HWND) override {}
    void TopLevelDestroyed(HWND) override {}
    void ContentChanged(HWND) override {}
    void Pump(int waitMs) override {
        if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    }
    QRect ScreenRect() override { return screen; }
    void CursorChanged(HCURSOR, int) override {}
    void SetScreenSize(int width, int height) override { screen = QRect(0, 0, width, height); }
    bool HasClipboardText() override { return hasText; }
    std::string ClipboardText() override { return text; }
    void SetClipboardText(const std::string& macRoman) override { text = macRoman; hasText = true; }
    void ClearClipboard() override {
        text.clear();
        hasText = false;
        image = QImage();
    }
    QImage ClipboardImage() override { return image; }
    void SetClipboardImage(const QImage& picture) override { image = picture; }

private:
    std::string text;
    bool hasText = false;
    QImage image;
    QRect screen{0, 0, 1024, 768};
};

}  // namespace

std::unique_ptr<Win32Display> Win32_MakeHeadlessDisplay() { return std::make_unique<HeadlessDisplay>(); }
