// The WGL calls on Mesa's off-screen OpenGL.
#include "platform/gl/GLLayer.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <cstring>
#include <map>
#include <memory>

struct GLLayerContext {
    OSMesaContext mesa = nullptr;
};

namespace {

// A DC's drawing surface: its format and, for a window DC, the layer's buffer.
struct Surface {
    int format = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;   // B, G, R, A; bottom row first
};

struct LayerState {
    std::vector<PIXELFORMATDESCRIPTOR> formats;
    std::map<HDC, Surface> surfaces;
    int makeCurrentCalls = 0;
};

LayerState& State() {
    static LayerState state;
    return state;
}

std::vector<PIXELFORMATDESCRIPTOR> DefaultFormats() {
    PIXELFORMATDESCRIPTOR window;
    window.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER;
    window.iPixelType = PFD_TYPE_RGBA, window.cColorBits = 32, window.cDepthBits = 24;
    window.cStencilBits = 8, window.cAccumBits = 64;
    PIXELFORMATDESCRIPTOR bitmap = window;
    bitmap.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_BITMAP | PFD_GENERIC_FORMAT;
    return {window, bitmap};
}

const std::vector<PIXELFORMATDESCRIPTOR>& Formats() {
    LayerState& s = State();
    if (s.formats.empty()) s.formats = DefaultFormats();
    return s.formats;
}

// The 32-bit bitmap selected into a memory DC, or false for another DC.
bool SelectedBitmap(HDC dc, BITMAP& bitmap) {
    HBITMAP probe = CreateBitmap(1, 1, 1, 32, nullptr);
    if (!probe) return false;
    HGDIOBJ selected = SelectObject(dc, probe);
    if (selected) SelectObject(dc, selected);
    DeleteObject(probe);
    return selected && GetObjectA(selected, sizeof bitmap, &bitmap) != 0 && bitmap.bmBits && bitmap.bmBitsPixel == 32;
}

} // namespace

int DescribePixelFormat(HDC, int index, UINT, PIXELFORMATDESCRIPTOR* out) {
    const auto& formats = Formats();
    if (out && index >= 1 && index <= int(formats.size())) *out = formats[index - 1];
    return int(formats.size());
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
    if (!dc || format < 1 || format > int(Formats().size())) return FALSE;
    State().surfaces[dc].format = format;
    return TRUE;
}

HGLRC wglCreateContext(HDC dc) {
    const auto found = State().surfaces.find(dc);
    if (found == State().surfaces.end() || found->second.format == 0) return nullptr;
    const PIXELFORMATDESCRIPTOR& f = Formats()[found->second.format - 1];
    auto rc = std::make_unique<GLLayerContext>();
    rc->mesa = OSMesaCreateContextExt(OSMESA_BGRA, f.cDepthBits, f.cStencilBits, f.cAccumBits / 4, nullptr);
    if (!rc->mesa) return nullptr;
    return rc.release();
}

BOOL wglMakeCurrent(HDC dc, HGLRC rc) {
    ++State().makeCurrentCalls;
    if (!rc) return TRUE;   // Mesa keeps the last binding, which no caller uses after this
    if (!dc) return FALSE;
    Surface& surface = State().surfaces[dc];
    void* buffer = nullptr;
    int width = 0, height = 0;
    BITMAP bitmap{};
    if (SelectedBitmap(dc, bitmap)) {
        buffer = bitmap.bmBits, width = bitmap.bmWidth, height = bitmap.bmHeight;
    } else {
        RECT box{};
        GetClipBox(dc, &box);
        width = box.right - box.left, height = box.bottom - box.top;
        if (width != surface.width || height != surface.height) {
            surface.width = width, surface.height = height;
            surface.pixels.assign(std::size_t(width > 0 ? width : 0) * std::size_t(height > 0 ? height : 0) * 4, 0);
        }
        buffer = surface.pixels.data();
    }
    if (width <= 0 || height <= 0 || !buffer) return FALSE;
    return OSMesaMakeCurrent(rc->mesa, buffer, GL_UNSIGNED_BYTE, width, height) ? TRUE : FALSE;
}

BOOL wglDeleteContext(HGLRC rc) {
    if (!rc) return FALSE;
    OSMesaDestroyContext(rc->mesa);
    delete rc;
    return TRUE;
}

PROC wglGetProcAddress(const char* name) { return reinterpret_cast<PROC>(OSMesaGetProcAddress(name)); }

BOOL SwapBuffers(HDC dc) {
    const auto found = State().surfaces.find(dc);
    if (found == State().surfaces.end()) return FALSE;
    Surface& surface = found->second;
    if (surface.pixels.empty()) return TRUE;   // a memory DC's bitmap already holds the frame
    glFinish();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = surface.width;
    info.bmiHeader.biHeight = -surface.height;   // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP frame = CreateDIBSection(dc, &info, 0, &bits, nullptr, 0);
    if (!frame || !bits) return FALSE;
    const std::size_t rowBytes = std::size_t(surface.width) * 4;
    for (int row = 0; row < surface.height; ++row)
        std::memcpy(static_cast<uint8_t*>(bits) + row * rowBytes,
                    surface.pixels.data() + std::size_t(surface.height - 1 - row) * rowBytes, rowBytes);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, frame);
    const BOOL copied = BitBlt(dc, 0, 0, surface.width, surface.height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(frame);
    return copied;
}

void GLLayer_ForgetDC(HDC dc) { State().surfaces.erase(dc); }

namespace GLLayerTest {

void SetPixelFormats(const std::vector<PIXELFORMATDESCRIPTOR>& formats) { State().formats = formats; }
int MakeCurrentCalls() { return State().makeCurrentCalls; }
void Reset() {
    State().formats.clear();
    State().surfaces.clear();
    State().makeCurrentCalls = 0;
}

} // namespace GLLayerTest
