// The display-engine interface as far as the mesh records and the view state use it: the point and
// camera records, the texel-filter hook and the engine's state getters and setters. Both engines (the
// OpenGL one and the software z-buffer) implement Zorv_Engine; the rest of the interface joins it with
// the engines themselves.
#pragma once
#include <cstdint>

namespace Engine3D {

struct Zorv_Point {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Zorv_Point() = default;
    Zorv_Point(float x, float y, float z) : x(x), y(y), z(z) {}
};

// The projection record SetCamera and GetCamera pass. For a perspective camera left, right, top and
// bottom bound the view window on the plane at distance 1 in front of the eye; for an orthographic one
// they bound the view volume.
struct Zorv_Camera {
    Zorv_Point eye{0.0f, 0.0f, 1.0f};
    Zorv_Point direction{0.0f, 0.0f, -1.0f};   // the engine looks from eye towards eye + direction
    Zorv_Point up{0.0f, 1.0f, 0.0f};
    bool perspective = false;
    float left = -1.0f;
    float right = 1.0f;
    float top = 1.0f;
    float bottom = -1.0f;
    float near = 0.1f;
    float far = 10.0f;
};

// Converts each texel of a texture while an engine loads it. Layout 0: the texel's bytes from the
// lowest are red, green, blue, alpha; layout 1: alpha, red, green, blue.
class Zorv_TexelFilter {
public:
    virtual ~Zorv_TexelFilter() = default;
    virtual uint32_t Filter(int32_t layout, uint32_t texel) = 0;
};

class Zorv_Engine {
public:
    virtual ~Zorv_Engine() = default;
    // 0 no culling, 1 back faces culled, 2 the other side culled.
    virtual int32_t GetCullMode() = 0;
    virtual void SetCullMode(int32_t mode) = 0;
    // 0 never, 1 always, 2 equal, 3 not equal, 4 greater, 5 greater or equal, 6 less, 7 less or equal.
    virtual int32_t GetDepthFunction() = 0;
    virtual void SetDepthFunction(int32_t code) = 0;
    virtual float GetLineWidth() = 0;   // pixels
    virtual void SetLineWidth(float width) = 0;
    // 0 unlit flat colour, 1 flat lit, 2 smooth lit, 3 per-pixel lit.
    virtual int32_t GetShadeMode() = 0;
    virtual void SetShadeMode(int32_t mode) = 0;
    virtual void GetCamera(Zorv_Camera& out) = 0;
    virtual void SetCamera(const Zorv_Camera& camera) = 0;
};

} // namespace Engine3D
