// The value records of the 3D display engine: colours, points, the float 4x4 matrix with its small
// matrix library, the camera, light, material and fog records, the pixel block, and the texture size
// rule. Plain records: whoever makes one owns it; engines copy them (lights they keep by address).
//
// Sections: colour and points; matrix; camera, light, material, fog; pixel block; texture size.
#pragma once

#include <cstdint>
#include <memory>

struct FWRect;

namespace Engine3D {

// ---- Colour and points --------------------------------------------------------------------------------------

// Four floats red, green, blue, alpha, nominally 0..1.
struct Zorv_Color {
    float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f;

    Zorv_Color() = default;
    Zorv_Color(float r, float g, float b, float a) : red(r), green(g), blue(b), alpha(a) {}
    // From bytes: each byte times the float nearest 1/255; alpha 1.
    Zorv_Color(uint8_t r, uint8_t g, uint8_t b) { SetRGB(r, g, b); }
    void SetRGB(uint8_t r, uint8_t g, uint8_t b);
    void SetRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void Set(float r, float g, float b) { red = r, green = g, blue = b, alpha = 1.0f; }
    void Set(float r, float g, float b, float a) { red = r, green = g, blue = b, alpha = a; }
    // True when any component differs by more than 0.001.
    bool Differs(const Zorv_Color& other) const;
};

inline constexpr float kZorvByteToFloat = 0.003921569f;

struct Zorv_Point {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Zorv_Point() = default;
    Zorv_Point(float x, float y, float z) : x(x), y(y), z(z) {}
};

// A window position (picking).
struct Zorv_Point2D {
    float x = 0.0f, y = 0.0f;
    Zorv_Point2D() = default;
    Zorv_Point2D(float x, float y) : x(x), y(y) {}
};

// ---- Matrix -------------------------------------------------------------------------------------------------

// Sixteen floats in OpenGL order: element column * 4 + row, translation in 12, 13, 14. A point maps to
// x' = m0 x + m4 y + m8 z + m12 (and likewise y', z'); row 3 is not used by the point transform.
// Products are column-major: (A . B)[c*4 + r] = sum over k of A[k*4 + r] B[c*4 + k].
struct Zorv_Matrix {
    float m[16];

    Zorv_Matrix() { SetIdentity(); }
    explicit Zorv_Matrix(const double values[16]) { SetFromDouble(values); }

    void SetIdentity();
    void SetFromDouble(const double values[16]);
    void AsDouble(double out[16]) const;
    void CopyTo(Zorv_Matrix& other) const { other = *this; }

    void Transform(Zorv_Point& p) const;
    void Transform(float& x, float& y, float& z) const;
    // The transformed unit points (translation included) stay within 0.001 of unit squared length.
    bool PreservesLength() const;

    // this = S . this; a factor of exactly 0 is taken as 1e-16, so the matrix stays invertible.
    void Scale(double sx, double sy, double sz);
    void Scale(float sx, float sy, float sz) { Scale(double(sx), double(sy), double(sz)); }
    // this = T . this.
    void Translate(double tx, double ty, double tz);
    // Rows 0..2 of the rotation become s = d x u / |d x u|, v = f x s, f = -d / |d|. Lengths are not tested.
    void SetViewRotation(double dx, double dy, double dz, double ux, double uy, double uz);
    // The view matrix of a look from eye toward eye + d with up u: SetViewRotation . T(-eye).
    void LookAt(double ex, double ey, double ez, double dx, double dy, double dz, double ux, double uy, double uz);
    // Rotation by angle (radians) about the axis, used unchanged (not normalised).
    void SetRotation(double ax, double ay, double az, double angle);
    // A rotation that turns v onto +z. False (and the identity) for a zero vector or one already along +z.
    bool SetRotationToward(double vx, double vy, double vz);
    void PreMultiply(const Zorv_Matrix& other);   // this = other . this
    void Transpose();
    // Gaussian elimination with scaled partial pivoting in double precision. A singular matrix gives
    // non-finite elements (no test, nothing raised).
    void Invert();
};

// ---- Camera, light, material, fog ---------------------------------------------------------------------------

// The projection record of SetCamera and GetCamera. For a perspective camera left, right, top and bottom
// bound the view window on the plane at distance 1 in front of the eye; for an orthographic one they
// bound the view volume.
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

    void SetFrustum(float l, float r, float b, float t, float n, float f) {
        left = l, right = r, bottom = b, top = t, near = n, far = f;
    }
    Zorv_Point Target() const { return {eye.x + direction.x, eye.y + direction.y, eye.z + direction.z}; }
};

// Light types.
inline constexpr int32_t kZorvCameraLight = 0;
inline constexpr int32_t kZorvDirectionalLight = 1;
inline constexpr int32_t kZorvPointLight = 2;
inline constexpr int32_t kZorvSpotLight = 3;

struct Zorv_Light {
    int32_t type;
    Zorv_Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Zorv_Point position{0.0f, 0.0f, 1.0f};      // point and spot lights
    Zorv_Point direction{0.0f, 0.0f, -1.0f};    // directional and spot lights: where the light travels
    float intensity = 1.0f;                     // multiplies the colour
    Zorv_Point axis{1.0f, 0.0f, 0.0f};          // read by neither engine
    float range = 0.0f;                         // fall-off distance; 0 = none
    float spotExponent = 0.0f;
    float innerAngle = 180.0f;                  // degrees: half-angle of the full-intensity cone
    float spotCutoff = 180.0f;                  // degrees: half-angle of the outer cone
    Zorv_Color secondColor;                     // read by neither engine
    Zorv_Color thirdColor;                      // read by neither engine

    explicit Zorv_Light(int32_t type) : type(type) {}
};

struct Zorv_Material {
    Zorv_Color ambient{0.2f, 0.2f, 0.2f, 1.0f};
    Zorv_Color diffuse{0.8f, 0.8f, 0.8f, 1.0f};
    Zorv_Color specular{0.0f, 0.0f, 0.0f, 1.0f};
    Zorv_Color emission{0.0f, 0.0f, 0.0f, 1.0f};
    float shininess = 0.0f;   // the OpenGL engine sends four times this, at most 128

    Zorv_Material() = default;
    explicit Zorv_Material(const Zorv_Color& diffuseColor) : diffuse(diffuseColor) {}
    // The diffuse colour given; ambient, specular and emission (0, 0, 0, 0); shininess 0.
    void Reset(const Zorv_Color& diffuseColor);
    bool Differs(const Zorv_Material& other) const;
};

inline constexpr int32_t kZorvFogLinear = 1;
inline constexpr int32_t kZorvFogExponential = 2;

struct Zorv_Fog {
    float start = 0.0f;
    float end = 1.0f;
    int32_t mode = kZorvFogExponential;
    Zorv_Color color;
};

// ---- Pixel block --------------------------------------------------------------------------------------------

// width x height 32-bit pixels owned by the block; row bytes always 4 x width. The byte order inside a
// pixel is the filler's: order 0 red, green, blue, alpha; order 1 alpha, red, green, blue.
struct Zorv_PixelBlock {
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    std::unique_ptr<uint8_t[]> pixels;

    // A block of the size, zero-filled; null when the size is negative or memory runs out.
    static std::unique_ptr<Zorv_PixelBlock> Make(int32_t width, int32_t height);
    uint8_t* Pixel(int32_t row, int32_t column) const { return pixels.get() + row * rowBytes + column * 4; }
};

// ---- Texture size -------------------------------------------------------------------------------------------

// Power-of-two texture size for a region: the longer side becomes the smallest power of two not below
// it, limited to the one not below maxSize; the shorter side keeps the region's proportion, rounded up
// to a power of two.
void Zorv_FitTextureSize(const FWRect& region, int maxSize, int& width, int& height);

} // namespace Engine3D
