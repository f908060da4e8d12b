// Slice painters: the colour at a position of a colour field, for the colour slices, the colour sliders'
// gradients and the colour mixer.
//
// A row painter varies one component of a colour model along x (t = x x 255 / last x, y ignored) and takes
// the other components from the colour it was last given; the model bases convert that colour once when it
// is set, so the per-pixel work is integer byte arithmetic with no allocation. A grid one pixel wide (last
// x of 0 or less) paints component 0 rather than dividing by zero.
#pragma once

#include "framework/app/FWColor.h"

#include <cstdint>

class CSlicePainter {
public:
    virtual ~CSlicePainter() = default;
    // The colour at (x, y) of a grid whose largest indices are lastX and lastY.
    virtual void GetColor(int16_t x, int16_t y, int16_t lastX, int16_t lastY, FWColor32* colour) = 0;
};

class CRGBSlicePainter : public CSlicePainter {
public:
    virtual void SetColor(FWColor32 c) { colour = c; }
    FWColor32 GetStoredColor() const { return colour; }

protected:
    FWColor32 colour;
};

class CHSVSlicePainter : public CRGBSlicePainter {
public:
    void SetColor(FWColor32 c) override;
    // Hue in byte 0, saturation byte 1, value byte 2.
    virtual void SetHSV(uint32_t packed);

protected:
    uint8_t hue = 0, saturation = 0, value = 0;
};

class CHWBSlicePainter : public CRGBSlicePainter {
public:
    void SetColor(FWColor32 c) override;
    // Hue in byte 0, whiteness byte 1, blackness byte 2.
    virtual void SetHWB(uint32_t packed);

protected:
    uint8_t hue = 0, whiteness = 0, blackness = 0;
};

class CCMYKSlicePainter : public CRGBSlicePainter {
public:
    void SetColor(FWColor32 c) override;
    // Cyan in byte 0, magenta byte 1, yellow byte 2, black byte 3.
    virtual void SetCMYK(uint32_t packed);

protected:
    uint8_t cyan = 0, magenta = 0, yellow = 0, black = 0;
};

// Position along a row as a component 0-255; 0 for a grid one pixel wide.
int SlicePainter_RowComponent(int16_t x, int16_t lastX);

#define FW_ROW_PAINTER(Name, Base)                                                                      \
    class Name : public Base {                                                                          \
    public:                                                                                             \
        void GetColor(int16_t x, int16_t y, int16_t lastX, int16_t lastY, FWColor32* colour) override; \
    }

FW_ROW_PAINTER(CGrayRowPainter, CRGBSlicePainter);       // grey t, alpha 0
FW_ROW_PAINTER(CRedRowPainter, CRGBSlicePainter);        // stored colour (alpha kept) with red t
FW_ROW_PAINTER(CGreenRowPainter, CRGBSlicePainter);
FW_ROW_PAINTER(CBlueRowPainter, CRGBSlicePainter);
FW_ROW_PAINTER(CHueRowPainter, CHSVSlicePainter);        // the full hue circle
FW_ROW_PAINTER(CSaturationRowPainter, CHSVSlicePainter);
FW_ROW_PAINTER(CValueRowPainter, CHSVSlicePainter);
FW_ROW_PAINTER(CCyanRowPainter, CCMYKSlicePainter);
FW_ROW_PAINTER(CMagentaRowPainter, CCMYKSlicePainter);
FW_ROW_PAINTER(CYellowRowPainter, CCMYKSlicePainter);
FW_ROW_PAINTER(CBlackRowPainter, CCMYKSlicePainter);
FW_ROW_PAINTER(CWhitenessRowPainter, CHWBSlicePainter);
FW_ROW_PAINTER(CBlacknessRowPainter, CHWBSlicePainter);

#undef FW_ROW_PAINTER

// The colour mixer's field: across x the hue circle; down the upper seven eighths lightness from white
// through the full colours to black; the bottom eighth a grey ramp from black to white. A field under two
// pixels high has no lightness range and paints its one field row black.
class CHueLightnessGrayPainter : public CSlicePainter {
public:
    void GetColor(int16_t x, int16_t y, int16_t lastX, int16_t lastY, FWColor32* colour) override;
};
