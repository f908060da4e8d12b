// Two-dimensional overlays over a finished 3D picture, in window pixels on any display engine: a scope
// that switches the engine into flat, unlit, alpha-blended pixel drawing and back, and a painter of
// lines, filled and framed rectangles and framed ellipses.
#pragma once
#include <cstdint>

#include "animator/display/engine/ZorvEngine.h"

// While it lives the engine draws flat (shade 0), in window pixels (draw space 1, no depth test), with
// alpha blending, no culling, no material and no fog. Its end puts back cull mode, blending, draw
// space, shade mode and colour; material and fog stay off. Scopes nest.
class OverlayStateGuard {
public:
    explicit OverlayStateGuard(Engine3D::Zorv_Engine* engine);
    ~OverlayStateGuard();
    OverlayStateGuard(const OverlayStateGuard&) = delete;
    OverlayStateGuard& operator=(const OverlayStateGuard&) = delete;

private:
    Engine3D::Zorv_Engine* engine;
    Engine3D::Zorv_Color savedColour;
    int32_t savedShadeMode;
    int32_t savedCullMode;
    int32_t savedDrawSpace;
    int32_t savedBlending;
};

// Lives for one overlay pass: the engine is in overlay state exactly for its lifetime. Every drawing
// operation opens and closes its own primitive, sends its colour once, and draws at z = 0. Lines pass
// through the centres of the pixels they name, so FrameRect (10, 20, 30, 40) covers exactly the pixels
// of columns 10 and 30 and rows 20 and 40 between them.
class OverlayPainter {
public:
    explicit OverlayPainter(Engine3D::Zorv_Engine* engine);
    ~OverlayPainter();
    OverlayPainter(const OverlayPainter&) = delete;
    OverlayPainter& operator=(const OverlayPainter&) = delete;

    void SetPenColour(float red, float green, float blue, float alpha = 1.0f);
    void SetFillColour(float red, float green, float blue, float alpha = 1.0f);
    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);   // from the pen position; the pen then moves there
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom);    // pen colour
    void EraseRect(int32_t left, int32_t top, int32_t right, int32_t bottom);   // fill colour
    // Top edge left to right, right edge down, bottom edge right to left, left edge up.
    void FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The inscribed ellipse as 180 segments of 2 degrees.
    void FrameEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom);

private:
    void Quad(int32_t left, int32_t top, int32_t right, int32_t bottom, const float colour[4]);
    Engine3D::Zorv_Engine* engine;
    OverlayStateGuard* guard;
    float penX = 0.0f, penY = 0.0f;
    float penColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float fillColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
