// The portable drawing context and its native part. Only what images need is here so far: the
// context on an image buffer, its reset, and drawing one image into another; the window forms and
// the drawing operations belong with the rest of the framework's drawing.
#pragma once

#include "framework/app/FWGeometry.h"
#include "platform/win32/Win32.h"

#include <cstdint>

class FWWindow;
class ImageBuffer;

// Font number (0 system, 1 application), size in points, style bits (bold 1, italic 2, underline 4).
struct FWFontSpec {
    int16_t fontNumber = 1;
    int16_t size = 9;
    uint8_t style = 0;
};

// The native half of a drawing context: the device context and the state the portable operations
// read and change.
class CWin32DCStuff {
public:
    enum Kind : int32_t { kWindowDc = 0, kMemoryDc = 1, kGivenDc = 2 };

    CWin32DCStuff();                               // no target
    explicit CWin32DCStuff(ImageBuffer* image);    // a memory context for drawing into the image
    explicit CWin32DCStuff(FWWindow* window);      // obtained from the window's native window, given back at the end
    CWin32DCStuff(FWWindow* window, HDC paintDc);  // from the window's paint cycle, left alone at the end
    CWin32DCStuff(HWND window, HDC paintDc);
    explicit CWin32DCStuff(HWND window);           // a bare native window (the OpenGL windows')
    virtual ~CWin32DCStuff();
    CWin32DCStuff(const CWin32DCStuff&) = delete;
    CWin32DCStuff& operator=(const CWin32DCStuff&) = delete;

    // Selects the image's bitmap (null does nothing) and takes its top-left as the origin.
    void SelectImage(ImageBuffer* image);
    void DeselectImage();

    COLORREF foreColor = 0;
    COLORREF backColor = 0;                        // standard colour 0
    FWFontSpec font;
    FWRect clipRect;
    int32_t clipSet = 0;
    HRGN clipRegion = nullptr;
    FWPoint penPosition;
    int32_t penMode = R2_COPYPEN;
    int32_t kind = kWindowDc;
    HDC dc = nullptr;
    HWND window = nullptr;
    HGDIOBJ selectedKeeper = nullptr;
    int32_t originH = 0;
    int32_t originV = 0;

private:
    void SetDefaults();
};

class FWDrawContext {
public:
    FWDrawContext();
    explicit FWDrawContext(ImageBuffer* image);
    ~FWDrawContext();
    FWDrawContext(const FWDrawContext&) = delete;
    FWDrawContext& operator=(const FWDrawContext&) = delete;

    // Re-targets the context to the image: its native part is remade.
    void SetImage(ImageBuffer* image);
    // Application font 9 pt plain, no clipping, copy mode, black on standard colour 0, pen at (0, 0).
    void Reset();
    // Draws the whole image (or a part) into the destination rectangle: 1:1 when the sizes agree,
    // scaled otherwise; an image with a mask is ANDed through its mask and then ORed.
    void DrawImage(ImageBuffer* image, const FWRect& destination, int32_t mode = 0);
    void DrawImage(ImageBuffer* image, const FWRect& source, const FWRect& destination, int32_t mode = 0);

    CWin32DCStuff* GetNative() const { return native; }
    ImageBuffer* GetImage() const { return image; }

private:
    CWin32DCStuff* native = nullptr;
    ImageBuffer* image = nullptr;
};
