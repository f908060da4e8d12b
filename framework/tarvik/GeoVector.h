// Plain geometry records in double precision: a 3-vector, a 4x4 affine matrix, a float RGBA colour,
// and the shared constants. Points are row vectors multiplied from the left (p' = p * M): rows 0-2
// hold the images of the axes, row 3 the translation, and a product A * B applies A first.
#pragma once

class Geo_Matrix4;

class Geo_Vector3 {
public:
    Geo_Vector3() = default;
    Geo_Vector3(double x, double y, double z) : x(x), y(y), z(z) {}

    Geo_Vector3& Add(const Geo_Vector3& v);
    Geo_Vector3& Scale(double s);
    // Divides by the length when the squared length exceeds 1e-10; shorter vectors stay as they are.
    Geo_Vector3& Normalize();
    // v := v * the matrix's 3x3 part (no translation).
    Geo_Vector3& TransformDirection(const Geo_Matrix4& m);
    double Dot(const Geo_Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    double LengthSquared() const { return Dot(*this); }
    double Length() const;
    Geo_Vector3 Cross(const Geo_Vector3& v) const;
    // The axis of the largest absolute component: equal x and y give y, equal y and z give z,
    // equal x and z above y give z.
    int MajorAxis() const;
    // 0 to pi; 0 when either vector is zero.
    double AngleTo(const Geo_Vector3& v) const;

    double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }

    double x = 0;
    double y = 0;
    double z = 0;
};

Geo_Vector3 Geo_Sum(const Geo_Vector3& a, const Geo_Vector3& b);
Geo_Vector3 Geo_Difference(const Geo_Vector3& a, const Geo_Vector3& b);
Geo_Vector3 Geo_Scaled(const Geo_Vector3& v, double s);
// (x, y, z, 1) * M, the translation row included.
Geo_Vector3 Geo_TransformPoint(const Geo_Vector3& v, const Geo_Matrix4& m);
// Same or opposite directions, within 1e-10; a zero vector is parallel to nothing.
bool Geo_IsParallel(const Geo_Vector3& a, const Geo_Vector3& b);

class Geo_Matrix4 {
public:
    Geo_Matrix4();   // the identity

    Geo_Matrix4& PostMultiply(const Geo_Matrix4& n);   // receiver := receiver * n
    // Gauss-Jordan with partial pivoting. A singular matrix gives no error: pivots of 1e-15 or less
    // are skipped, and the result is then not an inverse.
    Geo_Matrix4& Invert();
    double* Row(int r) { return m[r]; }
    const double* Row(int r) const { return m[r]; }
    bool IsEqual(const Geo_Matrix4& other) const;
    // receiver := T(x, y, z) * receiver
    Geo_Matrix4& PreTranslate(double x, double y, double z);
    // receiver := S(sx, sy, sz) * receiver; a factor of 0 (or not a number) becomes 1e-16 so that
    // no axis collapses.
    Geo_Matrix4& PreScale(double sx, double sy, double sz);

    double m[4][4];
};

Geo_Matrix4 Geo_Product(const Geo_Matrix4& a, const Geo_Matrix4& b);
Geo_Matrix4 Geo_TranslationPart(const Geo_Matrix4& m);
Geo_Matrix4 Geo_RotationPart(const Geo_Matrix4& m);
void Geo_GetTranslation(const Geo_Matrix4& m, double& x, double& y, double& z);
void Geo_CopyMatrix(const Geo_Matrix4& source, Geo_Matrix4& destination);

struct Geo_ColorRGBA {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;
};

extern const double Geo_RadiansToDegrees;   // 180 / pi
extern const double Geo_DegreesToRadians;   // pi / 180
extern const Geo_Vector3 Geo_ZeroVector;
extern const Geo_Vector3 Geo_UnitX;
extern const Geo_Vector3 Geo_UnitY;
extern const Geo_Vector3 Geo_UnitZ;
extern const float Geo_ZeroPointF[3];
extern const float Geo_UnitXF[3];
extern const float Geo_UnitYF[3];
extern const float Geo_UnitZF[3];
extern const Geo_Matrix4 Geo_Identity;
extern const float Geo_IdentityF[16];
extern const Geo_ColorRGBA Geo_OpaqueBlack;
