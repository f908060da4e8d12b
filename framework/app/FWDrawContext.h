// The portable drawing context and its native part: a target (window, view, image or nothing), the
// drawing state, and the pixel operations on it.
#pragma once

#include "framework/app/FWColor.h"
#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"
#include "platform/win32/Win32.h"

#include <cstdint>

class FWView;
class FWWindow;
class ImageBuffer;

// Text style bits: 0 bold, 1 italic, 2 underline; bits 3 and 4 are kept and reported but do not
// change how text is drawn or measured.
struct FWStyleSet {
    uint8_t bits = 0;
    void Clear() { bits = 0; }
    void Set(int32_t bit, bool on) {
        if (bit < 0 || bit > 7) return;
        if (on) bits = uint8_t(bits | (1u << bit));
        else bits = uint8_t(bits & ~(1u << bit));
    }
    bool Has(int32_t bit) const { return bit >= 0 && bit <= 7 && (bits >> bit) & 1; }
    bool operator==(const FWStyleSet&) const = default;
};

struct FWFontMetrics {
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t leading = 0;   // external leading
};

// Font number (0 the system face, 1 the application face, 2 the serif face, others the platform's
// default), size in points, style bits.
struct FWFontSpec {
    int16_t fontNumber = 1;
    int16_t size = 9;
    FWStyleSet style;

    bool operator==(const FWFontSpec&) const = default;

    // Measured on a display information context, without a drawing context.
    static FWFontMetrics GetMetrics(const FWFontSpec& font);
    static int32_t TextWidth(const FWFontSpec& font, const char* text, int32_t length);
    // Fills a zeroed native font description: cell height size + 3, weight, italic, underline, face.
    static void FillLogFont(const FWFontSpec& font, LOGFONTA& out);
};

using FWColor = FWColor32;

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

// One paint, one tracking loop or one plug-in call's drawing: a target (window, image or nothing)
// and the drawing state, kept by the native part. Callers give local coordinates; they become device
// coordinates by adding the window's drawing origin and the native part's offset.
class FWDrawContext {
public:
    FWDrawContext();
    explicit FWDrawContext(FWWindow* window);
    FWDrawContext(FWWindow* window, HDC paintDc);
    explicit FWDrawContext(ImageBuffer* image);
    // On the view's window, with the window's drawing origin moved by the view's origin until the
    // context ends.
    explicit FWDrawContext(FWView* view);
    virtual ~FWDrawContext();
    FWDrawContext(const FWDrawContext&) = delete;
    FWDrawContext& operator=(const FWDrawContext&) = delete;

    // Re-targets the context to the image: its native part is remade.
    void SetImage(ImageBuffer* image);
    void SetNative(CWin32DCStuff* holder) { native = holder; }   // the old one is the caller's
    CWin32DCStuff* GetNative() const { return native; }
    void CreateNative();
    void DeleteNative();
    ImageBuffer* GetImage() const { return image; }
    FWWindow* GetWindow() const { return window; }

    // No clipping, copy mode, black on standard colour 0, pen at (0, 0), application font 9 pt plain.
    void ResetState();
    void Reset() { ResetState(); }

    FWRect SetClipRect(const FWRect* rect);      // null: no clipping; returns the previous rectangle
    FWRect GetClipRect() const;
    void SetPenMode(int32_t mode);               // 0 copy, 1 not-xor; others ignored
    void PenNormal() { SetPenMode(0); }
    bool IsXorMode() const;
    FWColor SetForeColor(FWColor colour);        // the previous colour, alpha 0
    FWColor SetForeColor(uint8_t red, uint8_t green, uint8_t blue);
    FWColor SetBackColor(FWColor colour);
    FWColor SetBackColor(uint8_t red, uint8_t green, uint8_t blue);
    FWColor GetForeColor() const;
    FWColor GetBackColor() const;
    FWFontSpec GetFont() const;
    void SetFont(const FWFontSpec& font);
    void MoveTo(int32_t h, int32_t v);
    FWPoint GetPen() const;
    void GetBounds(FWRect& rect) const;

    void LineTo(int32_t h, int32_t v);
    void PlotPixel(int32_t h, int32_t v);
    void FrameRect(const FWRect& rect);
    void PaintRect(const FWRect* rect);
    void EraseRect(const FWRect* rect);
    void FillRectWithColor(const FWRect* rect, FWColor colour);
    void EraseRectWithColor(const FWRect* rect, FWColor colour);
    void FrameOval(const FWRect& rect);
    void PaintOval(const FWRect& rect);
    void FrameCircle(int32_t h, int32_t v, int32_t radius);
    // `count` points; the polygon is closed back to the first.
    void DrawPolygon(const FWPoint* points, int32_t count, bool fill);
    void DrawRaisedFrame(const FWRect& rect, const FWColor* base);
    void DrawSunkenFrame(const FWRect& rect, bool innerFrame);
    void HiliteRect(const FWRect& rect, FWColor a, FWColor b);
    void SwapColorsInRect(const FWRect& rect, FWColor a, FWColor b);
    void TintRect(const FWRect& rect, double fraction, FWColor target, const FWColor* kept);
    void TintPixelsInRect(const FWRect& rect, int32_t percent, FWColor target, const FWColor* kept);

    // Draws the whole image (or a part) into the destination rectangle: 1:1 when the sizes agree,
    // scaled otherwise; an image with a mask is ANDed through its mask and then ORed.
    void DrawImage(ImageBuffer* image, const FWRect& destination, int32_t mode = 0);
    void DrawImage(ImageBuffer* image, const FWRect& source, const FWRect& destination, int32_t mode = 0);
    void CopyToImage(ImageBuffer* image, const FWRect& source, const FWRect* destination);
    void FillWithTiles(ImageBuffer* image, int32_t phaseH, int32_t phaseV, const FWRect& destination);
    void FillWithTilesFromArea(ImageBuffer* image, const FWRect& area, int32_t phaseH, int32_t phaseV,
                               const FWRect& destination);
    void ScrollRect(const FWRect& rect, int32_t dh, int32_t dv);
    void ScrollRectAndErase(const FWRect& rect, FWRect& uncovered, int32_t dh, int32_t dv);

    void DrawString(const FWString& text);
    void DrawStringFitted(const FWString& text, int32_t width, bool flag);
    void DrawTextInRect(const FWRect& rect, const FWString& text);
    void DrawShadowedText(int32_t h, int32_t v, const FWString& text, FWColor colour, FWColor shadow,
                          int32_t width, bool flag);
    void DrawEngravedText(int32_t h, int32_t v, const FWString& text, bool disabled, int32_t width, bool flag);
    void DrawCenteredText(const FWRect& rect, const FWString& text, bool engraved);
    void DrawCenteredTextOfWidth(const FWRect& rect, const FWString& text, int32_t width, bool engraved);

protected:
    // Moves the window's drawing origin for the context's life (a view's context).
    int32_t viewOffsetH = 0;
    int32_t viewOffsetV = 0;

private:
    int32_t OffsetH() const;
    int32_t OffsetV() const;
    RECT ToDevice(const FWRect& rect) const;
    POINT ToDevice(int32_t h, int32_t v) const;
    // Selects the image's bitmap for one call and puts the previous one back at its end.
    struct ImageSelection {
        explicit ImageSelection(FWDrawContext& c);
        ~ImageSelection();
        FWDrawContext& context;
    };
    void DrawStringAt(const char* text, int32_t length);
    bool ReadIntoScratch(const FWRect& rect, int32_t& width, int32_t& height);
    void WriteFromScratch(const FWRect& rect, int32_t width, int32_t height);

    FWWindow* window = nullptr;
    ImageBuffer* image = nullptr;
    CWin32DCStuff* native = nullptr;
};

FWRect FW_GetNativeClientRect(CWin32DCStuff* holder);
class DiskImage;
void FW_SetBackgroundImage(DiskImage* image);    // owned; the previous one is deleted
DiskImage* FW_GetBackgroundImage();
bool FW_EnsureScratchImage(const FWRect& rect);
ImageBuffer* FW_GetScratchImage();
