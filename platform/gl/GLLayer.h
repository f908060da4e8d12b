// The WGL calls of the OpenGL contexts on Mesa's off-screen OpenGL. A rendering context is a Mesa
// context with depth, stencil and accumulation bits; making it current binds it to the buffer of the
// device context: a memory DC renders straight into its selected 32-bit bitmap (bottom row first, as
// OpenGL fills it), a window DC into a buffer of the layer that SwapBuffers copies into the window's
// backing image (so a view looks the same headless, under Xvfb and on a desktop).
#pragma once

#include "platform/win32/Win32.h"

#include <cstdint>
#include <vector>

struct GLLayerContext;
using HGLRC = GLLayerContext*;
using PROC = void (*)();

struct PIXELFORMATDESCRIPTOR {
    WORD nSize = sizeof(PIXELFORMATDESCRIPTOR);
    WORD nVersion = 1;
    DWORD dwFlags = 0;
    BYTE iPixelType = 0;
    BYTE cColorBits = 0;
    BYTE cAccumBits = 0;
    BYTE cDepthBits = 0;
    BYTE cStencilBits = 0;
};

inline constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001, PFD_DRAW_TO_WINDOW = 0x00000004,
    PFD_DRAW_TO_BITMAP = 0x00000008, PFD_SUPPORT_OPENGL = 0x00000020, PFD_GENERIC_FORMAT = 0x00000040,
    PFD_GENERIC_ACCELERATED = 0x00001000;
inline constexpr BYTE PFD_TYPE_RGBA = 0, PFD_TYPE_COLORINDEX = 1;

// The number of pixel formats; with an index of 1..count and a descriptor, describes that format.
int DescribePixelFormat(HDC dc, int index, UINT size, PIXELFORMATDESCRIPTOR* out);
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
HGLRC wglCreateContext(HDC dc);          // null when the DC has no pixel format or Mesa fails
BOOL wglMakeCurrent(HDC dc, HGLRC rc);   // (any, null) makes nothing current
BOOL wglDeleteContext(HGLRC rc);
PROC wglGetProcAddress(const char* name);
BOOL SwapBuffers(HDC dc);                // a window DC's frame into its window; TRUE on success
// Forget a DC the caller deletes or releases (its buffer goes with it).
void GLLayer_ForgetDC(HDC dc);

namespace GLLayerTest {
// Replaces the table of pixel formats (index 1 is the first); an empty table restores the default.
void SetPixelFormats(const std::vector<PIXELFORMATDESCRIPTOR>& formats);
// How often wglMakeCurrent reached Mesa.
int MakeCurrentCalls();
void Reset();
} // namespace GLLayerTest
