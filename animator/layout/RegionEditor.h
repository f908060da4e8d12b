// A rectangular region drawn, moved and resized with the mouse inside a frame, shown as an inverting outline;
// the mapping of a region into the rectangle where its frame is shown; value-type conversions of channel values;
// and the text of channel values by display kind.
#pragma once

#include "framework/util/FWRect.h"
#include "framework/util/FWString.h"
#include "util/CountedStrings.h"

#include <cstdint>

class FWDrawContext;
class FWWindow;

struct RegionEditor {
    FWRect region;
    FWRect frame;
    int32_t flags = int32_t(0x80000000u);   // bit 31: the outline is shown

    RegionEditor() = default;
    RegionEditor(const FWRect* region, const FWRect* frame) { Set(region, frame); }
    // Region the given one or empty; frame the given one or, when null, the region; outline shown.
    void Set(const FWRect* region, const FWRect* frame);
    bool IsShown() const { return uint32_t(flags) & 0x80000000u; }

    // Frames the region in inverting mode when shown; drawing it twice takes it away. The context's colours and
    // pen mode come back afterwards.
    void DrawOutline(FWDrawContext& context);
    void DrawOutline(FWWindow* window);
    void Show(FWDrawContext& context);
    void Hide(FWDrawContext& context);

    // Follows the mouse from a press at the point (window coordinates) until release; the region then holds the
    // result. With the create flag a press outside the region draws a new one; with the symmetric flag an edge
    // drag moves the opposite edge alike.
    void Track(FWWindow* window, FWPoint press, bool create, bool symmetric);

    // The part a press hits (1-14, 0 for none) and the grab offset; exposed for the drag's tests.
    int32_t HitPart(FWPoint press, bool create, bool symmetric, FWPoint& offset) const;
};

// Carries region r of full frame a into target t: each edge measured from its own side of a and placed from the
// same side of t at t's scale. False, and o untouched, when the result equals o.
bool Rect_MapProportional(const FWRect& a, const FWRect& r, const FWRect& t, FWRect& o);

// Value types: 1 a single float (as the channel read-out writes it), 4 a double; 2 and 3 a packed colour
// (alpha, red, green, blue); 5 int32; 6 int16; 8 a flag byte; 9 three doubles.
double ValType_ToScalar(int32_t type, const void* data);
void ValType_ToVector(int32_t type, const void* data, double out[3]);
void ValType_ToColor(int32_t type, const void* data, uint8_t out[4]);

// Display kinds 0-7: 0 plain real (no text), 1 int8, 2 uint8, 3 int32, 4 non-negative int32, 5 real, 6 non-negative
// real, 7 on/off (the words of string list 100).
PStr* ValText_FormatCounted(PStr* out, double value, int16_t kind);
void ValText_Format(FWString& out, double value, int16_t kind);
double ValText_ParseCounted(const PStr* text, double current, int16_t kind);
double ValText_Parse(const FWString& text, double current, int16_t kind);
double ValText_Normalize(double value, int16_t kind);
