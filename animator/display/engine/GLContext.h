// OpenGL contexts: one object to make current, size, flush and delete, whatever it draws on: a child
// window laid over a rectangle of a framework window ("ChildGLWindow"), the same for accumulation, or
// the bitmap of an ImageBuffer. All window contexts share one rendering context, all image contexts
// another; the layer also keeps the chosen pixel formats, the current pair and the compiled-vertex-array
// entry points. User-interface thread only.
#pragma once

#include "framework/util/FWException.h"
#include "framework/util/FWRect.h"
#include "platform/gl/GLLayer.h"

class FWDrawContext;
class FWWindow;
class ImageBuffer;

namespace Engine3D {

class GL_ExceptionX : public FWException {
public:
    explicit GL_ExceptionX(const char* text) : FWException(text) {}
    int32_t code = 0;
};

class GL_ContextPAC {
public:
    virtual ~GL_ContextPAC() = default;
    virtual FWDrawContext* NewDrawContext() = 0;
    virtual void Focus() = 0;   // current, with its viewport applied
    virtual void MakeCurrent() = 0;
    virtual void SetViewport(int32_t, int32_t, int32_t, int32_t) {}
    virtual void Flush() = 0;   // shows the finished frame
};

class GL_ContextWindowPAC : public GL_ContextPAC {
public:
    // rect: in the window's content coordinates.
    GL_ContextWindowPAC(FWWindow* window, const FWRect& rect);
    ~GL_ContextWindowPAC() override;
    FWDrawContext* NewDrawContext() override;
    void Focus() override;
    void MakeCurrent() override;
    // x and y in OpenGL coordinates of the parent's client area (as GL_WindowToGL gives them).
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void Flush() override;

    HWND child = nullptr;
    HDC dc = nullptr;
    HGLRC rc = nullptr;
    int32_t viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;

private:
    FWWindow* window;
};

class GL_ContextAccumulationPAC : public GL_ContextWindowPAC {
public:
    using GL_ContextWindowPAC::GL_ContextWindowPAC;
};

class GL_ContextImagePAC : public GL_ContextPAC {
public:
    explicit GL_ContextImagePAC(ImageBuffer* image);
    ~GL_ContextImagePAC() override;
    FWDrawContext* NewDrawContext() override;
    void Focus() override { MakeCurrent(); }
    void MakeCurrent() override;
    void Flush() override;   // turns the rows over: OpenGL filled the bitmap bottom row first

    ImageBuffer* image;
    HDC memoryDc = nullptr;

private:
    HGDIOBJ previousBitmap = nullptr;
};

class GL_Context {
public:
    explicit GL_Context(GL_ContextPAC* platform) : platform(platform) {}
    ~GL_Context() { delete platform; }
    GL_Context(const GL_Context&) = delete;
    GL_Context& operator=(const GL_Context&) = delete;

    FWDrawContext* NewDrawContext() { return platform->NewDrawContext(); }
    void Focus() { platform->Focus(); }
    void MakeCurrent() { platform->MakeCurrent(); }
    void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) { platform->SetViewport(x, y, w, h); }
    void Flush() { platform->Flush(); }
    void LockArrays(int32_t first, int32_t count);
    void UnlockArrays();

    GL_ContextPAC* platform;
};

GL_Context* GL_NewWindowContext(FWWindow* window, const FWRect& rect);
GL_Context* GL_NewAccumulationContext(FWWindow* window, const FWRect& rect);
GL_Context* GL_NewImageContext(ImageBuffer* image);
void GL_DisposeContext(GL_Context* context);   // null is ignored

void GL_WindowToGL(FWWindow* window, int& x, int& y);
void GL_GLToWindow(FWWindow* window, int& x, int& y);
// Nothing when (dc, rc) is the current pair; else binds it, throwing when that fails.
void GL_MakeCurrent(HDC dc, HGLRC rc);
bool GL_HasExtension(const char* name);   // as a whole word of GL_EXTENSIONS
void GL_ProbeCompiledVertexArrays();
bool GL_HasCompiledVertexArrays();
// Best window format: qualifying formats score colour + min(colour, depth) bits, +128 accelerated.
// Answers the index (0 when none qualifies) and whether it is accelerated.
int GL_ChooseWindowPixelFormat(HDC dc, PIXELFORMATDESCRIPTOR& descriptor, bool& accelerated);
// Best bitmap format of the colour bits: score depth bits, +32 accelerated; 0 when none qualifies.
int GL_ChooseBitmapPixelFormat(HDC dc, int colorBits, PIXELFORMATDESCRIPTOR& descriptor);
// Registers "ChildGLWindow" (once, at start-up; the result is ignored).
void GL_RegisterChildWindowClass();
// Forgets the shared contexts, formats, current pair and probe (tests; no context may be alive).
void GL_ResetForTests();

} // namespace Engine3D
