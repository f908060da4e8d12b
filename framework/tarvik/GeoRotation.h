// Rotations beside the matrices: unit quaternions and Euler angles with twelve rotation orders, both
// converting to and from Geo_Matrix4 in the row-vector convention (p' = p * M). Angles in radians.
#pragma once

#include "framework/tarvik/GeoVector.h"

#include <cstdint>

class Geo_EulerAngles;

class Geo_Quaternion {
public:
    Geo_Quaternion() = default;                                  // the identity
    Geo_Quaternion(const Geo_Vector3& axis, double angle) { SetAxisAngle(axis, angle); }
    // The rotation that turns the direction of a into that of b; the identity when either is zero.
    Geo_Quaternion(const Geo_Vector3& a, const Geo_Vector3& b);
    explicit Geo_Quaternion(const Geo_EulerAngles& angles);
    Geo_Quaternion(double x, double y, double z, double w) : x(x), y(y), z(z), w(w) {}

    // A zero axis (squared length 1e-10 or less) gives the identity.
    void SetAxisAngle(const Geo_Vector3& axis, double angle);
    void SetFromMatrix(const Geo_Matrix4& m);
    // The rotation matrix with translation 0; the identity for a zero quaternion.
    void ToMatrix(Geo_Matrix4& m) const;
    Geo_Quaternion& MultiplyBy(const Geo_Quaternion& q);         // receiver followed by q
    void Rotate(Geo_Vector3& v) const;                           // v := v * the quaternion's matrix

    double x = 0;
    double y = 0;
    double z = 0;
    double w = 1;
};

// p followed by q: its matrix is the matrix of p times the matrix of q.
Geo_Quaternion Geo_QuaternionProduct(const Geo_Quaternion& p, const Geo_Quaternion& q);

extern const Geo_Quaternion Geo_IdentityRotation;

class Geo_EulerAngles {
public:
    // Orders 1-6 turn about three different axes (1 XYZ, 2 XZY, 3 YXZ, 4 YZX, 5 ZXY, 6 ZYX), orders
    // 7-12 repeat the first axis (7 XYX, 8 XZX, 9 YXY, 10 YZY, 11 ZXZ, 12 ZYZ). Each rotation uses the
    // angle of its own axis; the repeated one uses the angle of the axis the order leaves out.
    Geo_EulerAngles() = default;
    Geo_EulerAngles(double x, double y, double z, int32_t order) : x(x), y(y), z(z), order(order) {}
    void Set(double ax, double ay, double az, int32_t newOrder) {
        x = ax;
        y = ay;
        z = az;
        order = newOrder;
    }

    // Writes the rotation into the 3x3 part; row 3 and column 3 become identity. An order outside
    // 1-12 leaves the matrix as it was.
    void ToMatrix(Geo_Matrix4& m) const;
    // New angles for the current order; an order outside 1-12 leaves them unchanged.
    void SetFromMatrix(const Geo_Matrix4& m);
    void SetFromQuaternion(const Geo_Quaternion& q);
    void ToQuaternion(Geo_Quaternion& q) const;
    void PostMultiply(const Geo_Matrix4& n);          // angles of (own matrix * n)
    void PostMultiply(const Geo_EulerAngles& e);      // angles of (own matrix * e's matrix), own order
    void Rotate(Geo_Vector3& v) const;                // v := v * own matrix

    double x = 0;
    double y = 0;
    double z = 0;
    int32_t order = 5;
};
