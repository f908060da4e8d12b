// OpenGL contexts on the layer's WGL calls.
#include "animator/display/engine/GLContext.h"

#include "framework/app/FWDrawContext.h"
#include "framework/app/FWWin32Globals.h"
#include "framework/app/FWWindow.h"
#include "framework/app/ImageBuffer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace Engine3D {

namespace {

using LockArraysProc = void (*)(GLint, GLsizei);
using UnlockArraysProc = void (*)();

struct SharedState {
    HGLRC windowContext = nullptr;
    int32_t windowUses = 0;
    int windowFormat = 0;
    HGLRC imageContext = nullptr;
    int32_t imageUses = 0;
    int imageFormat = 0;
    HDC currentDc = nullptr;
    HGLRC currentRc = nullptr;
    bool probed = false;
    bool compiledArrays = false;
    LockArraysProc lockArrays = nullptr;
    UnlockArraysProc unlockArrays = nullptr;
    bool classRegistered = false;
};

SharedState& Shared() {
    static SharedState state;
    return state;
}

const char* const kSwapFailed = "SwapBuffers failed";
const char* const kCurrentFailed = "could not set the current OpenGL context";
const char* const kCreateFailed = "an OpenGL context could not be created.";
const char* const kNoFormat = "there was no appropriate pixel format available";
const char* const kFormatFailed = "an OpenGL error occured";
const char* const kChildFailed = "a child OpenGL window could not be created";
const char* const kImageFailed = "an error occurred while creating an OpenGL context for an offscreen image";

bool Accelerated(const PIXELFORMATDESCRIPTOR& f) {
    const bool generic = f.dwFlags & PFD_GENERIC_FORMAT, acceleratedFlag = f.dwFlags & PFD_GENERIC_ACCELERATED;
    return generic == acceleratedFlag;   // both set (a driver's) or both clear (the device's own)
}

HGLRC AcquireWindowContext(HDC dc) {
    SharedState& s = Shared();
    PIXELFORMATDESCRIPTOR descriptor;
    if (s.windowUses == 0) {
        bool accelerated = false;
        const int format = GL_ChooseWindowPixelFormat(dc, descriptor, accelerated);
        if (format == 0) throw GL_ExceptionX(kNoFormat);
        s.windowFormat = format;
    }
    if (!SetPixelFormat(dc, s.windowFormat, &descriptor)) throw GL_ExceptionX(kFormatFailed);
    if (s.windowUses == 0) {
        s.windowContext = wglCreateContext(dc);
        if (!s.windowContext) throw GL_ExceptionX(kCreateFailed);
    }
    try {
        GL_MakeCurrent(dc, s.windowContext);
    } catch (...) {
        if (s.windowUses == 0) {
            wglDeleteContext(s.windowContext);
            s.windowContext = nullptr;
        }
        throw;
    }
    if (s.windowUses == 0) GL_ProbeCompiledVertexArrays();
    ++s.windowUses;
    return s.windowContext;
}

void ReleaseWindowContext(HDC dc) {
    SharedState& s = Shared();
    if (--s.windowUses == 0) {
        GL_MakeCurrent(dc, nullptr);
        wglDeleteContext(s.windowContext);
        s.windowContext = nullptr;
        s.currentDc = nullptr, s.currentRc = nullptr;
    }
}

} // namespace

// ---- Pixel formats, current pair, extensions ----------------------------------------------------------------

int GL_ChooseWindowPixelFormat(HDC dc, PIXELFORMATDESCRIPTOR& descriptor, bool& accelerated) {
    const int count = DescribePixelFormat(dc, 1, sizeof descriptor, &descriptor);
    int best = 0, bestScore = -1;
    accelerated = false;
    for (int i = 1; i <= count; ++i) {   // every format, the last one too
        PIXELFORMATDESCRIPTOR f;
        DescribePixelFormat(dc, i, sizeof f, &f);
        const DWORD needed = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER;
        if ((f.dwFlags & needed) != needed || f.iPixelType != PFD_TYPE_RGBA) continue;
        const int score = f.cColorBits + std::min(f.cColorBits, f.cDepthBits) + (Accelerated(f) ? 128 : 0);
        if (score > bestScore) bestScore = score, best = i, accelerated = Accelerated(f), descriptor = f;
    }
    return best;
}

int GL_ChooseBitmapPixelFormat(HDC dc, int colorBits, PIXELFORMATDESCRIPTOR& descriptor) {
    const int count = DescribePixelFormat(dc, 1, sizeof descriptor, &descriptor);
    int best = 0, bestScore = -1;
    for (int i = 1; i <= count; ++i) {
        PIXELFORMATDESCRIPTOR f;
        DescribePixelFormat(dc, i, sizeof f, &f);
        const DWORD needed = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_BITMAP;
        if ((f.dwFlags & needed) != needed || f.iPixelType != PFD_TYPE_RGBA || f.cColorBits != colorBits) continue;
        const int score = f.cDepthBits + (Accelerated(f) ? 32 : 0);
        if (score > bestScore) bestScore = score, best = i, descriptor = f;
    }
    return best;
}

void GL_MakeCurrent(HDC dc, HGLRC rc) {
    SharedState& s = Shared();
    if (dc == s.currentDc && rc == s.currentRc) return;
    if (!wglMakeCurrent(dc, rc)) throw GL_ExceptionX(kCurrentFailed);
    s.currentDc = dc, s.currentRc = rc;
}

bool GL_HasExtension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all || !name || !*name) return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(all, name); at; at = std::strstr(at + length, name)) {
        const bool starts = at == all || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

void GL_ProbeCompiledVertexArrays() {
    SharedState& s = Shared();
    if (s.probed) return;
    s.probed = true;
    if (!GL_HasExtension("GL_EXT_compiled_vertex_array") && !GL_HasExtension("GL_SGI_compiled_vertex_array")) return;
    s.lockArrays = reinterpret_cast<LockArraysProc>(wglGetProcAddress("glLockArraysEXT"));
    s.unlockArrays = reinterpret_cast<UnlockArraysProc>(wglGetProcAddress("glUnlockArraysEXT"));
    s.compiledArrays = s.lockArrays && s.unlockArrays;
}

bool GL_HasCompiledVertexArrays() { return Shared().compiledArrays; }

void GL_Context::LockArrays(int32_t first, int32_t count) {
    if (Shared().compiledArrays) Shared().lockArrays(first, count);
}

void GL_Context::UnlockArrays() {
    if (Shared().compiledArrays) Shared().unlockArrays();
}

void GL_RegisterChildWindowClass() {
    SharedState& s = Shared();
    if (s.classRegistered) return;
    s.classRegistered = true;
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = FW_GetWin32Globals().GetInstance();
    wc.lpszClassName = "ChildGLWindow";
    RegisterClassA(&wc);
}

void GL_ResetForTests() {
    Shared() = SharedState{};
    GLLayerTest::Reset();
}

// ---- Window coordinates -------------------------------------------------------------------------------------

void GL_WindowToGL(FWWindow* window, int& x, int& y) {
    if (!window) return;
    x += window->borderWidth;
    y = window->GetClientRect().Height() - window->titleHeight - y;
}

void GL_GLToWindow(FWWindow* window, int& x, int& y) {
    if (!window) return;
    x -= window->borderWidth;
    y = window->GetClientRect().Height() - window->titleHeight - y;
}

// ---- Window contexts ----------------------------------------------------------------------------------------

GL_ContextWindowPAC::GL_ContextWindowPAC(FWWindow* w, const FWRect& rect) : window(w) {
    GL_RegisterChildWindowClass();
    const int border = window ? window->borderWidth : 0, title = window ? window->titleHeight : 0;
    child = CreateWindowExA(0, "ChildGLWindow", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                            border + rect.left, title + rect.top, rect.Width(), rect.Height(),
                            window ? window->GetNativeHandle() : nullptr, nullptr,
                            FW_GetWin32Globals().GetInstance(), nullptr);
    if (!child) throw GL_ExceptionX(kChildFailed);
    dc = GetDC(child);
    if (!dc) {
        DestroyWindow(child);
        throw GL_ExceptionX(kChildFailed);
    }
    try {
        rc = AcquireWindowContext(dc);
    } catch (...) {
        GLLayer_ForgetDC(dc);
        ReleaseDC(child, dc);
        DestroyWindow(child);
        throw;
    }
    int x = rect.left, y = rect.bottom;
    GL_WindowToGL(window, x, y);
    SetViewport(x, y, rect.Width(), rect.Height());
}

GL_ContextWindowPAC::~GL_ContextWindowPAC() {
    SharedState& s = Shared();
    ReleaseWindowContext(dc);
    if (s.currentDc == dc) s.currentDc = nullptr, s.currentRc = nullptr;
    GLLayer_ForgetDC(dc);
    ReleaseDC(child, dc);
    DestroyWindow(child);
}

FWDrawContext* GL_ContextWindowPAC::NewDrawContext() { return window ? new FWDrawContext(window) : nullptr; }

void GL_ContextWindowPAC::Focus() {
    GL_MakeCurrent(dc, rc);
    glViewport(viewportX, viewportY, viewportWidth, viewportHeight);
}

void GL_ContextWindowPAC::MakeCurrent() { GL_MakeCurrent(dc, rc); }

void GL_ContextWindowPAC::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    POINT corner{0, 0};
    MapWindowPoints(child, GetParent(child), &corner, 1);
    RECT childClient{}, parentClient{};
    GetClientRect(child, &childClient);
    GetClientRect(GetParent(child), &parentClient);
    viewportX = x - corner.x;
    viewportY = y + childClient.bottom + parentClient.top + corner.y - childClient.top - parentClient.bottom;
    viewportWidth = width, viewportHeight = height;
    glViewport(viewportX, viewportY, viewportWidth, viewportHeight);
}

void GL_ContextWindowPAC::Flush() {
    glDisable(GL_DITHER);
    if (SwapBuffers(dc) != TRUE) throw GL_ExceptionX(kSwapFailed);
    glEnable(GL_DITHER);
}

// ---- Image contexts -----------------------------------------------------------------------------------------

GL_ContextImagePAC::GL_ContextImagePAC(ImageBuffer* target) : image(target) {
    SharedState& s = Shared();
    memoryDc = CreateCompatibleDC(nullptr);
    if (!memoryDc) throw GL_ExceptionX(kImageFailed);
    try {
        HBITMAP bitmap = image && image->GetNativeBitmap() ? image->GetNativeBitmap()->bitmap : nullptr;
        if (!bitmap) throw GL_ExceptionX(kImageFailed);
        previousBitmap = SelectObject(memoryDc, bitmap);
        BITMAP described{};
        GetObjectA(bitmap, sizeof described, &described);
        PIXELFORMATDESCRIPTOR descriptor;
        if (s.imageUses == 0) {
            s.imageFormat = GL_ChooseBitmapPixelFormat(memoryDc, described.bmBitsPixel, descriptor);
            if (s.imageFormat == 0) throw GL_ExceptionX(kNoFormat);
        }
        if (!SetPixelFormat(memoryDc, s.imageFormat, &descriptor)) throw GL_ExceptionX(kFormatFailed);
        if (s.imageUses == 0) {
            s.imageContext = wglCreateContext(memoryDc);
            if (!s.imageContext) throw GL_ExceptionX(kCreateFailed);
        }
        GL_MakeCurrent(memoryDc, s.imageContext);
        if (s.imageUses == 0) GL_ProbeCompiledVertexArrays();
        ++s.imageUses;
    } catch (...) {
        GLLayer_ForgetDC(memoryDc);
        DeleteDC(memoryDc);
        throw;
    }
}

GL_ContextImagePAC::~GL_ContextImagePAC() {
    SharedState& s = Shared();
    if (--s.imageUses == 0) {
        GL_MakeCurrent(nullptr, nullptr);
        wglDeleteContext(s.imageContext);
        s.imageContext = nullptr;
    }
    // A deleted DC must not stay the current pair: a new DC at the same address would skip binding.
    if (s.currentDc == memoryDc) s.currentDc = nullptr, s.currentRc = nullptr;
    GLLayer_ForgetDC(memoryDc);
    if (previousBitmap) SelectObject(memoryDc, previousBitmap);
    DeleteDC(memoryDc);
}

void GL_ContextImagePAC::MakeCurrent() { GL_MakeCurrent(memoryDc, Shared().imageContext); }

FWDrawContext* GL_ContextImagePAC::NewDrawContext() { return image ? new FWDrawContext(image) : nullptr; }

void GL_ContextImagePAC::Flush() {
    if (!image || !image->pixels) return;
    glFinish();
    const int32_t rowBytes = image->rowBytes, height = image->Height();
    std::vector<uint8_t> row(std::size_t(rowBytes > 0 ? rowBytes : 0));
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(row.data(), image->PixelAt(top, 0), row.size());
        std::memcpy(image->PixelAt(top, 0), image->PixelAt(bottom, 0), row.size());
        std::memcpy(image->PixelAt(bottom, 0), row.data(), row.size());
    }
}

// ---- Holders ------------------------------------------------------------------------------------------------

GL_Context* GL_NewWindowContext(FWWindow* window, const FWRect& rect) {
    return new GL_Context(new GL_ContextWindowPAC(window, rect));
}

GL_Context* GL_NewAccumulationContext(FWWindow* window, const FWRect& rect) {
    return new GL_Context(new GL_ContextAccumulationPAC(window, rect));
}

GL_Context* GL_NewImageContext(ImageBuffer* image) { return new GL_Context(new GL_ContextImagePAC(image)); }

void GL_DisposeContext(GL_Context* context) { delete context; }

} // namespace Engine3D
