// The overlay state scope and the overlay painter.
#include "animator/display/list/OverlayPainter.h"

#include <cmath>

using namespace Engine3D;

namespace {
constexpr int32_t kLines = 2, kQuads = 4;
constexpr float kDegreesToRadians = 0.017453292f;
// Lines run through pixel centres, so a line from (x0, y) to (x1, y) covers the pixels it names on
// either engine rather than straddling two rows; filled rectangles keep their edges on pixel corners.
constexpr float kCentre = 0.5f;
} // namespace

OverlayStateGuard::OverlayStateGuard(Zorv_Engine* engine)
    : engine(engine), savedColour(engine->GetColor()), savedShadeMode(engine->GetShadeMode()),
      savedCullMode(engine->GetCullMode()), savedDrawSpace(engine->GetDrawSpace()), savedBlending(engine->GetBlendMode()) {
    engine->SetShadeMode(0);
    engine->SetDrawSpace(1);
    engine->SetBlendMode(2);
    engine->SetCullMode(0);
    engine->SetMaterialOn(false);
    engine->SetFog(false);
}

OverlayStateGuard::~OverlayStateGuard() {
    engine->SetCullMode(savedCullMode);
    engine->SetBlendMode(savedBlending);
    engine->SetDrawSpace(savedDrawSpace);
    engine->SetShadeMode(savedShadeMode);
    engine->SetColor(savedColour);
}

OverlayPainter::OverlayPainter(Zorv_Engine* engine) : engine(engine), guard(new OverlayStateGuard(engine)) {}
OverlayPainter::~OverlayPainter() { delete guard; }

void OverlayPainter::SetPenColour(float red, float green, float blue, float alpha) {
    penColour[0] = red, penColour[1] = green, penColour[2] = blue, penColour[3] = alpha;
}
void OverlayPainter::SetFillColour(float red, float green, float blue, float alpha) {
    fillColour[0] = red, fillColour[1] = green, fillColour[2] = blue, fillColour[3] = alpha;
}

void OverlayPainter::MoveTo(int32_t x, int32_t y) { penX = float(x), penY = float(y); }

void OverlayPainter::LineTo(int32_t x, int32_t y) {
    engine->Begin(kLines);
    engine->Color(penColour[0], penColour[1], penColour[2], penColour[3]);
    engine->Vertex(penX + kCentre, penY + kCentre, 0.0f);
    engine->Vertex(float(x) + kCentre, float(y) + kCentre, 0.0f);
    engine->End();
    MoveTo(x, y);
}

void OverlayPainter::Quad(int32_t left, int32_t top, int32_t right, int32_t bottom, const float colour[4]) {
    engine->Begin(kQuads);
    engine->Color(colour[0], colour[1], colour[2], colour[3]);
    engine->Vertex(float(left), float(top), 0.0f);
    engine->Vertex(float(right), float(top), 0.0f);
    engine->Vertex(float(right), float(bottom), 0.0f);
    engine->Vertex(float(left), float(bottom), 0.0f);
    engine->End();
}

void OverlayPainter::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) { Quad(left, top, right, bottom, penColour); }
void OverlayPainter::EraseRect(int32_t left, int32_t top, int32_t right, int32_t bottom) { Quad(left, top, right, bottom, fillColour); }

void OverlayPainter::FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const float l = float(left) + kCentre, t = float(top) + kCentre, r = float(right) + kCentre, b = float(bottom) + kCentre;
    engine->Begin(kLines);
    engine->Color(penColour[0], penColour[1], penColour[2], penColour[3]);
    engine->Vertex(l, t, 0.0f), engine->Vertex(r, t, 0.0f);
    engine->Vertex(r, t, 0.0f), engine->Vertex(r, b, 0.0f);
    engine->Vertex(r, b, 0.0f), engine->Vertex(l, b, 0.0f);
    engine->Vertex(l, b, 0.0f), engine->Vertex(l, t, 0.0f);
    engine->End();
}

void OverlayPainter::FrameEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const float rx = float(right - left) * 0.5f, ry = float(bottom - top) * 0.5f;
    const float cx = float(left) + rx + kCentre, cy = float(top) + ry + kCentre;
    engine->Begin(kLines);
    engine->Color(penColour[0], penColour[1], penColour[2], penColour[3]);
    float px = cx + rx, py = cy;
    for (int32_t k = 1; k <= 180; ++k) {
        const float angle = float(2 * k) * kDegreesToRadians;
        const float x = cx + rx * std::cos(angle), y = cy + ry * std::sin(angle);
        engine->Vertex(px, py, 0.0f);
        engine->Vertex(x, y, 0.0f);
        px = x, py = y;
    }
    engine->End();
}
