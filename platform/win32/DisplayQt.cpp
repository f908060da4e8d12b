// The Qt back end: each top-level window is a Qt window showing the composed backing images;
// Qt's input becomes the layer's input state and messages.
#include "platform/win32/internal/Layer.h"
#include "platform/win32/MacRoman.h"

#include <vector>
#include <QClipboard>

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

namespace {

int VirtualKeyOf(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        case Qt::Key_CapsLock: return VK_CAPITAL;
        case Qt::Key_Tab: return VK_TAB;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Delete: return VK_DELETE;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_End: return VK_END;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        default: return 0;
    }
}

// Qt's events only change the layer's state and post messages, so taking them anywhere (even
// inside a window procedure) runs no code of the program.
class FrameWindow final : public QRasterWindow {
public:
    explicit FrameWindow(HWND h) : hwnd(h) {}
    HWND hwnd;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!Win32_IsLive(hwnd)) return;
        QPainter painter(this);
        painter.drawImage(0, 0, Win32_Compose(hwnd));
    }
    // Qt may deliver a resize while a window procedure is drawing (the flush in ContentChanged takes
    // events): resizing then would free the backing image under the drawing context. The new size is
    // applied by the next pump of the message queue instead.
    void resizeEvent(QResizeEvent*) override { resizePending = true; }

public:
    bool resizePending = false;
    void ApplyPendingResize() {
        if (!resizePending) return;
        resizePending = false;
        if (!Win32_IsLive(hwnd)) return;
        if (hwnd->rect.size() != size()) SetWindowPos(hwnd, nullptr, 0, 0, width(), height(), SWP_NOMOVE | SWP_NOZORDER);
    }

protected:
    void mouseMoveEvent(QMouseEvent* e) override {
        QPoint p = e->position().toPoint() + hwnd->rect.topLeft();
        Win32Test::MoveMouse(p.x(), p.y());
    }
    void mousePressEvent(QMouseEvent* e) override {
        mouseMoveEvent(e);
        if (e->button() == Qt::LeftButton) Win32Test::PressButton(VK_LBUTTON);
        if (e->button() == Qt::RightButton) Win32Test::PressButton(VK_RBUTTON);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        mouseMoveEvent(e);
        if (e->button() == Qt::LeftButton) Win32Test::ReleaseButton(VK_LBUTTON);
        if (e->button() == Qt::RightButton) Win32Test::ReleaseButton(VK_RBUTTON);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (int vk = VirtualKeyOf(e->key())) Win32Test::KeyDown(vk);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (e->isAutoRepeat()) return;
        if (int vk = VirtualKeyOf(e->key())) Win32Test::KeyUp(vk);
    }
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (Win32_IsLive(hwnd)) PostMessageA(hwnd, WM_CLOSE, 0, 0);
    }
};

class QtDisplay final : public Win32Display {
public:
    ~QtDisplay() override {
        for (auto& [hwnd, window] : windows) delete window;
    }
    void TopLevelChanged(HWND hwnd) override {
        FrameWindow*& w = windows[hwnd];
        if (!w) w = new FrameWindow(hwnd);
        QRect r = hwnd->rect;
        if (w->geometry() != r) w->setGeometry(r);
        if (hwnd->shown && !w->isVisible()) {
            if (hwnd->style & WS_MAXIMIZE) w->showMaximized();
            else w->show();
        }
        if (!hwnd->shown && w->isVisible()) w->hide();
        w->update();
    }
    void TopLevelDestroyed(HWND hwnd) override {
        auto found = windows.find(hwnd);
        if (found == windows.end()) return;
        found->second->hwnd = nullptr;
        delete found->second;
        windows.erase(found);
    }
    void ContentChanged(HWND topLevel) override {
        auto found = windows.find(topLevel);
        if (found == windows.end()) return;
        found->second->update();
        // Drawing inside a modal tracking loop must show without the loop pumping messages.
        if (!sinceFlush.isValid() || sinceFlush.elapsed() > 15) {
            QGuiApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceFlush.restart();
        }
    }
    void Pump(int waitMs) override {
        QGuiApplication::processEvents(QEventLoop::AllEvents, waitMs > 0 ? waitMs : 0);
        if (waitMs > 0) QGuiApplication::processEvents(QEventLoop::WaitForMoreEvents, waitMs);
        std::vector<FrameWindow*> shown;
        for (auto& entry : windows) shown.push_back(entry.second);
        for (FrameWindow* w : shown) w->ApplyPendingResize();
    }
    QRect ScreenRect() override {
        if (override_.isValid()) return override_;
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    }
    void CursorChanged(HCURSOR cursor, int displayCount) override {
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (displayCount < 0) shape = Qt::BlankCursor;
        else if (cursor && cursor->standard == 32513) shape = Qt::IBeamCursor;
        else if (cursor && cursor->standard == 32514) shape = Qt::WaitCursor;
        else if (cursor && cursor->standard == 32515) shape = Qt::CrossCursor;
        for (auto& [hwnd, window] : windows) window->setCursor(QCursor(shape));
    }
    void SetScreenSize(int width, int height) override { override_ = QRect(0, 0, width, height); }
    bool HasClipboardText() override { return !QGuiApplication::clipboard()->text().isEmpty(); }
    std::string ClipboardText() override { return MacRoman_FromUtf8(QGuiApplication::clipboard()->text().toStdString()); }
    void SetClipboardText(const std::string& macRoman) override {
        QGuiApplication::clipboard()->setText(QString::fromStdString(MacRoman_ToUtf8(macRoman)));
    }
    void ClearClipboard() override { QGuiApplication::clipboard()->clear(); }
    QImage ClipboardImage() override {
        QImage image = QGuiApplication::clipboard()->image();
        return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
    }
    void SetClipboardImage(const QImage& image) override { QGuiApplication::clipboard()->setImage(image); }

private:
    std::map<HWND, FrameWindow*> windows;
    QElapsedTimer sinceFlush;
    QRect override_;
};

}  // namespace

std::unique_ptr<Win32Display> Win32_MakeQtDisplay() { return std::make_unique<QtDisplay>(); }
