// Drawing contexts of the plug-in interface: thin translations of interface rectangles, colours and texts onto
// the framework's drawing context.
#include "framework/plugin_api/ApiDialogs.h"
#include "framework/plugin_api/ApiSupport.h"
#include "framework/plugin_api/OVInterface.h"

#include "framework/app/FWDrawContext.h"
#include "framework/app/FWWindow.h"
#include "framework/app/ImageBuffer.h"

#include <memory>

namespace {

FWDrawContext* Context(OV_Context context) { return reinterpret_cast<FWDrawContext*>(context); }

// Coordinates are narrowed to 16 bits on the way to the framework, as its rectangles hold them.
FWRect ToFW(const OV_Rect& rect) {
    return FWRect(int16_t(rect.left), int16_t(rect.top), int16_t(rect.right), int16_t(rect.bottom));
}
OV_Rect FromFW(const FWRect& rect) { return OV_Rect{rect.left, rect.top, rect.right, rect.bottom}; }

FWColor ToColour(const OV_RGBColor& colour, uint8_t alpha) {
    FWColor result;
    result.red = colour.red;
    result.green = colour.green;
    result.blue = colour.blue;
    result.alpha = alpha;
    return result;
}
OV_RGBColor FromColour(const FWColor& colour) { return OV_RGBColor{colour.red, colour.green, colour.blue}; }

void DeleteContext(void* object) { delete static_cast<FWDrawContext*>(object); }

OV_Context Remembered(std::unique_ptr<FWDrawContext> context) {
    Api_RememberObject(context.get(), DeleteContext);
    return reinterpret_cast<OV_Context>(context.release());
}

}  // namespace

// Wraps a framework context for a callback: not remembered, so the one destroy function leaves it alone.
OV_Context Api_LendContext(FWDrawContext* context) { return reinterpret_cast<OV_Context>(context); }

extern "C" {

OV_Context OV_MakeContextForDialog(OV_Dialog dialog) {
    if (dialog == nullptr) return nullptr;
    try {
        return Remembered(std::make_unique<FWDrawContext>(static_cast<FWWindow*>(Api_Dialog(dialog))));
    } catch (...) {
        return nullptr;
    }
}

OV_Context OV_MakeContextForImageBuffer(OV_ImageBuffer buffer) {
    if (buffer == nullptr) return nullptr;
    try {
        return Remembered(std::make_unique<FWDrawContext>(reinterpret_cast<ImageBuffer*>(buffer)));
    } catch (...) {
        return nullptr;
    }
}

void OV_SetClip(OV_Context context, const OV_Rect* rect) {
    if (context == nullptr || rect == nullptr) return;
    FWRect clip = ToFW(*rect);
    Context(context)->SetClipRect(&clip);
}

void OV_GetClip(OV_Context context, OV_Rect* rect) {
    if (context != nullptr && rect != nullptr) *rect = FromFW(Context(context)->GetClipRect());
}

void OV_SetPenMode(OV_Context context, int mode) {
    if (context != nullptr && (mode == 0 || mode == 1)) Context(context)->SetPenMode(mode);
}

int OV_GetPenMode(OV_Context context) { return context != nullptr && Context(context)->IsXorMode() ? 1 : 0; }

void OV_MoveTo(OV_Context context, int x, int y) {
    if (context != nullptr) Context(context)->MoveTo(x, y);
}

void OV_LineTo(OV_Context context, int x, int y) {
    if (context != nullptr) Context(context)->LineTo(x, y);
}

void OV_GetPenLocation(OV_Context context, int* x, int* y) {
    if (context == nullptr) return;
    FWPoint pen = Context(context)->GetPen();
    if (x != nullptr) *x = pen.h;
    if (y != nullptr) *y = pen.v;
}

void OV_SetForeColor(OV_Context context, const OV_RGBColor* colour) {
    if (context != nullptr && colour != nullptr) Context(context)->SetForeColor(ToColour(*colour, 255));
}

void OV_GetForeColor(OV_Context context, OV_RGBColor* colour) {
    if (context != nullptr && colour != nullptr) *colour = FromColour(Context(context)->GetForeColor());
}

void OV_SetBackColor(OV_Context context, const OV_RGBColor* colour) {
    if (context != nullptr && colour != nullptr) Context(context)->SetBackColor(ToColour(*colour, 255));
}

void OV_GetBackColor(OV_Context context, OV_RGBColor* colour) {
    if (context != nullptr && colour != nullptr) *colour = FromColour(Context(context)->GetBackColor());
}

void OV_FrameRect(OV_Context context, const OV_Rect* rect) {
    if (context != nullptr && rect != nullptr) Context(context)->FrameRect(ToFW(*rect));
}

void OV_PaintRect(OV_Context context, const OV_Rect* rect) {
    if (context == nullptr || rect == nullptr) return;
    FWRect r = ToFW(*rect);
    Context(context)->PaintRect(&r);
}

void OV_EraseRect(OV_Context context, const OV_Rect* rect) {
    if (context == nullptr || rect == nullptr) return;
    FWRect r = ToFW(*rect);
    Context(context)->EraseRect(&r);
}

void OV_FrameOval(OV_Context context, const OV_Rect* rect) {
    if (context != nullptr && rect != nullptr) Context(context)->FrameOval(ToFW(*rect));
}

void OV_PaintOval(OV_Context context, const OV_Rect* rect) {
    if (context != nullptr && rect != nullptr) Context(context)->PaintOval(ToFW(*rect));
}

void OV_DrawImage(OV_Context context, OV_ImageBuffer buffer, const OV_Rect* source, const OV_Rect* destination) {
    if (context == nullptr || buffer == nullptr || source == nullptr || destination == nullptr) return;
    Context(context)->DrawImage(reinterpret_cast<ImageBuffer*>(buffer), ToFW(*source), ToFW(*destination), 0);
}

void OV_CaptureImage(OV_Context context, OV_ImageBuffer buffer, const OV_Rect* source, const OV_Rect* destination) {
    if (context == nullptr || buffer == nullptr || source == nullptr || destination == nullptr) return;
    auto* image = reinterpret_cast<ImageBuffer*>(buffer);
    if (image->pixels == nullptr) return;
    FWRect target = ToFW(*destination);
    Context(context)->CopyToImage(image, ToFW(*source), &target);
}

void OV_SetTextSize(OV_Context context, int points) {
    if (context == nullptr) return;
    FWFontSpec font = Context(context)->GetFont();
    font.size = int16_t(points);
    Context(context)->SetFont(font);
}

int OV_GetTextSize(OV_Context context) { return context != nullptr ? Context(context)->GetFont().size : 0; }

// Bits 0 to 4 come from the argument; the font's bits 5 to 7 are left as they are.
void OV_SetTextStyle(OV_Context context, int style) {
    if (context == nullptr) return;
    FWFontSpec font = Context(context)->GetFont();
    font.style.bits = uint8_t((font.style.bits & 0xE0) | (style & 0x1F));
    Context(context)->SetFont(font);
}

int OV_GetTextStyle(OV_Context context) { return context != nullptr ? Context(context)->GetFont().style.bits & 0x1F : 0; }

int OV_MeasureText(OV_Context context, const char* text, int length) {
    if (context == nullptr || text == nullptr || length <= 0) return 0;
    return FWFontSpec::TextWidth(Context(context)->GetFont(), text, length);
}

void OV_GetFontMetrics(OV_Context context, int* ascent, int* descent, int* leading) {
    if (context == nullptr) return;
    FWFontMetrics metrics = FWFontSpec::GetMetrics(Context(context)->GetFont());
    if (ascent != nullptr) *ascent = metrics.ascent;
    if (descent != nullptr) *descent = metrics.descent;
    if (leading != nullptr) *leading = metrics.leading;
}

void OV_DrawText(OV_Context context, const char* text, int length) {
    if (context == nullptr || text == nullptr || length <= 0) return;
    FWDynamicString copy(text, uint32_t(length));
    Context(context)->DrawString(copy);
}

void OV_DrawTextToFit(OV_Context context, const char* text, int length, int width, int flag) {
    if (context == nullptr || text == nullptr || length <= 0) return;
    FWDynamicString copy(text, uint32_t(length));
    Context(context)->DrawStringFitted(copy, width, flag != 0);
}

void OV_DrawTextInRect(OV_Context context, const char* text, int length, const OV_Rect* rect) {
    if (context == nullptr || text == nullptr || length <= 0 || rect == nullptr) return;
    FWDynamicString copy(text, uint32_t(length));
    Context(context)->DrawTextInRect(ToFW(*rect), copy);
}

void OV_HiliteRect(OV_Context context, const OV_Rect* rect, const OV_RGBColor* first, const OV_RGBColor* second) {
    if (context == nullptr || rect == nullptr || first == nullptr || second == nullptr) return;
    Context(context)->HiliteRect(ToFW(*rect), ToColour(*first, 0), ToColour(*second, 0));
}

}  // extern "C"
