// A polygon as an ordered list of vertex records, with the normal and (where the vertices allow) the
// plane worked out in single precision; the base of the tessellator's polygons.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "animator/exchange/translator/MeshGroup.h"

// Single-precision vector operations; equality is exact.
inline MeshVector operator-(MeshVector a, MeshVector b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline MeshVector operator+(MeshVector a, MeshVector b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline MeshVector operator*(MeshVector a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline MeshVector operator/(MeshVector a, float s) { return {a.x / s, a.y / s, a.z / s}; }
inline bool operator==(MeshVector a, MeshVector b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline float Dot(MeshVector a, MeshVector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline MeshVector Cross(MeshVector a, MeshVector b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(MeshVector a) { return std::sqrt(Dot(a, a)); }
// The turn of P, Q, R against a direction: ((Q - P) x (R - Q)) . n.
inline float Turn(MeshVector p, MeshVector q, MeshVector r, MeshVector n) { return Dot(Cross(q - p, r - q), n); }

struct PolygonVertex {
    MeshVector position;
    int32_t vertexIndex = 0;
};

namespace TTranslatePolygonSpace {

class TTranslatePolygon {
public:
    // Copies the references in order, sets the normal to (0, 0, 1) and computes the plane.
    explicit TTranslatePolygon(std::vector<PolygonVertex*> vertices);
    virtual ~TTranslatePolygon() = default;
    void Reverse();
    void ComputePlane();
    void EdgeDirection();

    MeshVector normal{0, 0, 1};
    // Zero until a plane is found, so an outline without one fails the tessellator's convexity test
    // the same way every time.
    MeshVector planeNormal{0, 0, 0};
    float planeDistance = 0;
    bool hasPlane = false;
    std::vector<PolygonVertex*> vertices;
};

} // namespace TTranslatePolygonSpace
using TTranslatePolygonSpace::TTranslatePolygon;
