// Cone generator of the shape plug-in.
#include "plugins/shapes/GridShapes.h"

#include "plugins/shapes/BallsAndSticks.h"
#include "plugins/shapes/GridShapeMath.h"
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeHost.h"

#include <cmath>

namespace shape {

namespace {

struct Cone {
    double H, R;
    uint8_t o;
    int32_t n;

    bool Negative() const { return o >= 3; }
    uint8_t Axis() const { return o % 3; }
    // Ring radius at distance h from the apex (row k of n): h / (H / R), or k / n of R where that quotient
    // is no number (a cone of height 0 is a flat disc of n rings).
    double Rho(double h, double k) const {
        double q = H / R;
        if (q != 0.0 && std::isfinite(q)) return h / q;
        return R == 0.0 ? 0.0 : R * k / n;
    }
    Point3 At(double h, double k, double theta) const {
        double a = Negative() ? h - H : H - h;
        double rho = Rho(h, k);
        return AxisPoint(Axis(), a, rho * CosDeg(theta), rho * SinDeg(theta));
    }
    // The outward side normal: radial part (H cos, H sin) and axial part R, scaled to unit length, so the
    // axial share is R / H of the radial one and the normal stands square on the side for every H and R; a
    // cone of height 0 gets the axis direction.
    Point3 Normal(double theta) const {
        double length = std::sqrt(H * H + R * R);
        if (!(length > 0.0)) return AxisPoint(Axis(), 0.0, CosDeg(theta), SinDeg(theta));
        double axial = (Negative() ? -R : R) / length;
        return AxisPoint(Axis(), axial, H / length * CosDeg(theta), H / length * SinDeg(theta));
    }
    Point3 Apex() const { return AxisPoint(Axis(), Negative() ? -H : H, 0.0, 0.0); }
    Point3 AxisDirection() const { return Scaled(AxisVector(Axis()), Negative() ? -1.0 : 1.0); }
    // The base disc faces away from the apex.
    bool DiscFacing() const { return !Negative(); }
    // Apex fan and quads as listed for directions 0, 2, 4; the other way for 1, 3, 5.
    bool Other() const { return o == 1 || o == 3 || o == 5; }
};

}  // namespace

void ConeFaces(double H, double R, uint8_t o, bool base, int32_t n, int32_t m) {
    if (n < 1 || m < 1) return;
    const Cone c{H, R, o, n};
    const Colour colour = ParamColour(param::kFaceColour);
    SetGridRowLength(n + 1);
    double h = 0.0;
    for (int32_t k = 1; k <= n; ++k) {
        h += H / n;
        double theta = 0.0;
        for (int32_t j = 0; j < m; ++j, theta += 360.0 / m) {
            Point3 p = c.At(h, k, theta), q = c.Normal(theta);
            GridSet(j, k, AddVertexNormal(colour, p.x, p.y, p.z, q.x, q.y, q.z));
        }
    }
    const Point3 apex = c.Apex(), up = c.AxisDirection();
    const int32_t top = AddVertexNormal(colour, apex.x, apex.y, apex.z, up.x, up.y, up.z);
    for (int32_t j = 0; j < m; ++j) {
        int32_t next = j + 1 < m ? j + 1 : 0;
        if (!c.Other()) AddFacet(colour, 3, top, GridAt(j, 1), GridAt(next, 1), 0);
        else AddFacet(colour, 3, top, GridAt(next, 1), GridAt(j, 1), 0);
    }
    for (int32_t k = 1; k < n; ++k)
        for (int32_t j = 0; j < m; ++j) {
            int32_t next = j + 1 < m ? j + 1 : 0;
            if (!c.Other()) AddFacet(colour, 4, GridAt(j, k), GridAt(j, k + 1), GridAt(next, k + 1), GridAt(next, k));
            else AddFacet(colour, 4, GridAt(j, k), GridAt(next, k), GridAt(next, k + 1), GridAt(j, k + 1));
        }
    if (base) DiscFaces(R, n, m, c.Axis(), 0.0, c.DiscFacing());
}

void ConeFacesTextured(double H, double R, uint8_t o, bool base, int32_t n, int32_t m) {
    if (n < 1 || m < 1) return;
    const Cone c{H, R, o, n};
    const Colour colour = ParamColour(param::kFaceColour);
    SetGridRowLength(n + 1);
    for (int32_t k = 0; k <= n; ++k) {
        double h = 0.0001 + k * (H / n);
        double theta = 0.0;
        for (int32_t j = 0; j <= m; ++j, theta += 360.0 / m) {
            Point3 p = c.At(h, k, theta), q = c.Normal(theta);
            double u = c.Other() ? theta / 360.0 : 1.0 - theta / 360.0;
            double v = H != 0.0 ? 1.0 - h / H : 1.0 - double(k) / n;
            GridSet(j, k, AddVertexNormalUV(colour, p.x, p.y, p.z, q.x, q.y, q.z, u, v));
        }
    }
    for (int32_t k = 0; k < n; ++k)
        for (int32_t j = 0; j < m; ++j) {
            if (!c.Other()) AddFacet(colour, 4, GridAt(j, k), GridAt(j, k + 1), GridAt(j + 1, k + 1), GridAt(j + 1, k));
            else AddFacet(colour, 4, GridAt(j, k), GridAt(j + 1, k), GridAt(j + 1, k + 1), GridAt(j, k + 1));
        }
    if (base) DiscFacesTextured(R, n, m, c.Axis(), 0.0, c.DiscFacing());
}

void ConeBalls(double H, double R, uint8_t o, bool base, int32_t n, int32_t m) {
    if (n < 1 || m < 1) return;
    const Cone c{H, R, o, n};
    double h = 0.0;
    for (int32_t k = 1; k <= n; ++k) {
        h += H / n;
        double theta = 0.0;
        for (int32_t j = 0; j < m; ++j, theta += 360.0 / m) EmitBall(c.At(h, k, theta), c.Normal(theta));
    }
    EmitBall(c.Apex(), c.AxisDirection());
    if (base) DiscBalls(R, n, m, c.Axis(), 0.0, false, c.DiscFacing());
}

void ConeSticks(double H, double R, uint8_t o, bool base, int32_t n, int32_t m) {
    if (n < 1 || m < 1) return;
    const Cone c{H, R, o, n};
    double h = 0.0;
    for (int32_t k = 1; k <= n; ++k) {
        h += H / n;
        double theta = 0.0;
        for (int32_t j = 0; j < m; ++j, theta += 360.0 / m)
            EmitStick(c.At(h, k, theta), k == 1 ? c.Apex() : c.At(h - H / n, k - 1, theta));
    }
    h = 0.0;
    for (int32_t k = 1; k <= n; ++k) {
        h += H / n;
        double theta = 0.0;
        for (int32_t j = 0; j < m; ++j, theta += 360.0 / m)
            EmitStick(c.At(h, k, theta), c.At(h, k, theta + 360.0 / m));
    }
    if (base) DiscSticks(R, n, m, c.Axis(), 0.0, false);
}

void GenerateCone() {
    using namespace param;
    const double H = ParamDouble(kConeHeight), R = ParamDouble(kConeRadius);
    const int32_t n = ParamDetail(kConeLatitude, 8), m = ParamDetail(kConeLongitude, 8);
    const uint8_t o = ParamByte(kConeDirection) % 6;
    const bool base = ParamByte(kConeBase) != 0;
    if (ParamByte(kFaces) != 0) {
        if (ParamByte(kTextured) != 0) ConeFacesTextured(H, R, o, base, n, m);
        else ConeFaces(H, R, o, base, n, m);
    }
    if (ParamByte(kStickMode) != 0) ConeSticks(H, R, o, base, n, m);
    if (ParamByte(kBallMode) != 0) ConeBalls(H, R, o, base, n, m);
}

}  // namespace shape
