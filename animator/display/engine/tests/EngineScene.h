// Test support: one scene drawn through any engine (a lit sphere, a textured quad, lines, a line
// strip, a triangle strip and a fan) and a fuzzy comparison of two 32-bit images.
#pragma once

#include "animator/display/engine/ZorvEngine.h"
#include "animator/display/engine/ZorvTextures.h"
#include "framework/app/ImageBuffer.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace EngineScene {

using namespace Engine3D;

inline Zorv_Camera Camera(bool perspective) {
    Zorv_Camera camera;
    camera.eye = Zorv_Point(0, 0, 6);
    camera.perspective = perspective;
    if (perspective)
        camera.SetFrustum(-0.5f, 0.5f, -0.375f, 0.375f, 1.0f, 50.0f);
    else
        camera.SetFrustum(-3.2f, 3.2f, -2.4f, 2.4f, 0.1f, 50.0f);
    return camera;
}

// A 16 x 16 checker of red and white texels.
inline Zorv_TextureSource* MakeChecker() {
    auto* source = new Zorv_TextureSource;
    auto* image = new ImageBuffer(FWRect(0, 0, 16, 16), 32, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t word = ((x / 4 + y / 4) % 2) ? 0xFFFF0000u : 0xFFFFFFFFu;
            std::memcpy(image->PixelAt(y, x), &word, 4);
        }
    source->SetImage(image);
    source->SetRegion(FWRect(0, 0, 16, 16));
    source->wrapS = source->wrapT = 2;
    source->environment = kZorvTextureDecal;
    return source;
}

inline void Sphere(Zorv_Engine& e, float cx, float cy, float radius) {
    const int stacks = 24, slices = 32;
    const float pi = 3.14159265f;
    for (int i = 0; i < stacks; ++i) {
        const float a0 = pi * i / stacks, a1 = pi * (i + 1) / stacks;
        e.Begin(8);
        for (int j = 0; j <= slices; ++j) {
            const float b = 2 * pi * j / slices;
            for (float a : {a0, a1}) {
                const Zorv_Point n(std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b));
                e.Normal(n);
                e.Vertex(cx + radius * n.x, cy + radius * n.y, radius * n.z);
            }
        }
        e.End();
    }
}

// One frame of the scene; the light list is the caller's (kept alive across the frame).
inline void Draw(Zorv_Engine& e, std::vector<Zorv_Light>& lights, Zorv_TextureSource* texture) {
    e.SetBackground(Zorv_Color(0.1f, 0.1f, 0.2f, 1.0f));
    e.SetAmbient(Zorv_Color(0.2f, 0.2f, 0.2f, 1.0f));
    e.SetCullMode(0);
    for (Zorv_Light& l : lights) e.AddLight(&l);
    if (texture) e.AddTexture(texture);
    e.BeginFrame();
    e.EnableAllLights(true);
    e.SetCamera(Camera(false));
    e.BeginPass();
    do {
        e.SetMatrix(Zorv_Matrix());
        // Lit sphere.
        e.SetShadeMode(2);
        Zorv_Material material(Zorv_Color(0.8f, 0.3f, 0.2f, 1.0f));
        e.SetMaterial(material);
        e.SetMaterialOn(true);
        Sphere(e, -1.4f, 0.6f, 1.0f);
        e.SetMaterialOn(false);
        e.SetShadeMode(0);
        // Textured quad.
        if (texture) {
            e.SetTexturing(true);
            e.BindTexture(texture);
            e.SetColor(Zorv_Color(1, 1, 1, 1));
            e.Begin(4);
            e.TexCoord(0, 0, 0), e.Vertex(0.3f, 1.6f, 0);
            e.TexCoord(1, 0, 0), e.Vertex(2.3f, 1.6f, 0);
            e.TexCoord(1, 1, 0), e.Vertex(2.3f, -0.4f, 0);
            e.TexCoord(0, 1, 0), e.Vertex(0.3f, -0.4f, 0);
            e.End();
            e.SetTexturing(false);
        }
        // Lines and a line strip.
        e.SetColor(Zorv_Color(1, 1, 0, 1));
        e.Begin(2);
        e.Vertex(-3.0f, -0.807f, 0), e.Vertex(3.0f, -0.807f, 0);
        e.End();
        e.Begin(6);
        e.Vertex(-3.007f, -2.207f, 0), e.Vertex(-2.007f, -1.207f, 0), e.Vertex(-1.007f, -2.207f, 0), e.Vertex(-0.007f, -1.207f, 0);
        e.End();
        // A triangle strip and a fan.
        e.SetColor(Zorv_Color(0, 0.8f, 0.3f, 1));
        e.Begin(7);
        e.Vertex(0.3f, -1.0f, 0), e.Vertex(1.3f, -1.0f, 0), e.Vertex(0.3f, -2.2f, 0), e.Vertex(1.3f, -2.2f, 0);
        e.End();
        e.SetColor(Zorv_Color(0.3f, 0.5f, 1.0f, 1));
        e.Begin(9);
        e.Vertex(2.4f, -1.6f, 0);
        for (int k = 0; k <= 6; ++k) {
            const float a = 3.14159265f * k / 6;
            e.Vertex(2.4f + 0.7f * std::cos(a), -1.6f + 0.6f * std::sin(a), 0);
        }
        e.End();
    } while (!e.NextPass());
    e.EndFrame();
    if (texture) e.RemoveTexture(texture);
    e.RemoveAllLights();
}

// Fraction of pixels whose channels differ by more than fuzz (0..1) of 255.
inline double DifferingFraction(const ImageBuffer& a, const ImageBuffer& b, double fuzz) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return 1.0;
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const uint8_t* p = a.PixelAt(y, x);
            const uint8_t* q = b.PixelAt(y, x);
            bool differs = false;
            for (int c = 0; c < 3; ++c) differs = differs || std::abs(int(p[c]) - int(q[c])) > fuzz * 255.0;
            differing += differs;
        }
    return double(differing) / (double(a.Width()) * a.Height());
}

} // namespace EngineScene
