// Cylinder and disc generator of the shape plug-in.
#include "plugins/shapes/GridShapes.h"

#include "plugins/shapes/BallsAndSticks.h"
#include "plugins/shapes/GridShapeMath.h"
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeHost.h"

#include <cmath>

namespace shape {

namespace {

// The disc's point of ring radius rho and angle theta.
Point3 DiscPoint(uint8_t o, double d, double rho, double theta) {
    return AxisPoint(o, d, rho * CosDeg(theta), rho * SinDeg(theta));
}

void Disc(double R, int32_t n, int32_t m, uint8_t o, double d, bool facing, bool textured) {
    if (n < 1 || m < 1) return;
    const Colour colour = ParamColour(param::kFaceColour);
    const Point3 normal = Scaled(AxisVector(o), facing ? -1.0 : 1.0);
    SetGridRowLength(n + 1);
    auto add = [&](double rho, double theta) {
        double c = rho * CosDeg(theta), s = rho * SinDeg(theta);
        Point3 p = AxisPoint(o, d, c, s);
        if (!textured) return AddVertexNormal(colour, p.x, p.y, p.z, normal.x, normal.y, normal.z);
        double u = R != 0.0 ? (c / R + 1.0) * 0.5 : 0.5, v = R != 0.0 ? (s / R + 1.0) * 0.5 : 0.5;
        return AddVertexNormalUV(colour, p.x, p.y, p.z, normal.x, normal.y, normal.z, u, v);
    };
    double rho = R;
    for (int32_t i = 0; i < n; ++i, rho -= R / n) {
        double theta = 0.0;
        for (int32_t j = 0; j < m; ++j, theta += 360.0 / m) GridSet(j, i, add(rho, theta));
    }
    const int32_t centre = add(0.0, 0.0);
    const bool winding = (o == 1) ? facing : !facing;
    const int32_t last = m - 1;
    for (int32_t i = 0; i + 1 < n; ++i) {
        for (int32_t j = 0; j < m; ++j) {
            int32_t k = j < last ? j + 1 : 0;
            if (!winding) AddFacet(colour, 4, GridAt(j, i), GridAt(j, i + 1), GridAt(k, i + 1), GridAt(k, i));
            else AddFacet(colour, 4, GridAt(j, i), GridAt(k, i), GridAt(k, i + 1), GridAt(j, i + 1));
        }
    }
    for (int32_t j = 0; j < m; ++j) {
        int32_t k = j < last ? j + 1 : 0;
        if (!winding) AddFacet(colour, 3, centre, GridAt(k, n - 1), GridAt(j, n - 1), 0);
        else AddFacet(colour, 3, centre, GridAt(j, n - 1), GridAt(k, n - 1), 0);
    }
}

}  // namespace

void DiscFaces(double R, int32_t n, int32_t m, uint8_t o, double d, bool facing) { Disc(R, n, m, o, d, facing, false); }
void DiscFacesTextured(double R, int32_t n, int32_t m, uint8_t o, double d, bool facing) {
    Disc(R, n, m, o, d, facing, true);
}

void DiscBalls(double R, int32_t n, int32_t m, uint8_t o, double d, bool rim, bool facing) {
    if (n < 1 || m < 1) return;
    const Point3 direction = Scaled(AxisVector(o), facing ? -1.0 : 1.0);
    double rho = R;
    for (int32_t i = 0; i < n; ++i, rho -= R / n) {
        if (i == 0 && !rim) continue;
        double theta = 0.0;
        for (int32_t j = 0; j < m; ++j, theta += 360.0 / m) EmitBall(DiscPoint(o, d, rho, theta), direction);
    }
    EmitBall(AxisPoint(o, d, 0.0, 0.0), direction);
}

void DiscSticks(double R, int32_t n, int32_t m, uint8_t o, double d, bool rim) {
    if (n < 1 || m < 1) return;
    double rho = R;
    for (int32_t i = 0; i < n; ++i, rho -= R / n) {
        if (i == 0 && !rim) continue;
        double theta = 0.0;
        for (int32_t j = 0; j < m; ++j, theta += 360.0 / m)
            EmitStick(DiscPoint(o, d, rho, theta), DiscPoint(o, d, rho, theta + 360.0 / m));
    }
    rho = R;
    for (int32_t i = 0; i < n; ++i, rho -= R / n) {
        double inner = i == n - 1 ? 0.0 : rho - R / n;
        double theta = 0.0;
        for (int32_t j = 0; j < m; ++j, theta += 360.0 / m)
            EmitStick(DiscPoint(o, d, rho, theta), DiscPoint(o, d, inner, theta));
    }
}

void WallFaces(const WallArgs& w) {
    if (w.rows < 1 || w.columns < 1) return;
    const Colour colour = ParamColour(param::kFaceColour);
    const double radius = w.inward ? -w.radius : w.radius;
    const int32_t columns = w.textured ? w.columns + 1 : w.columns;
    SetGridRowLength(w.rows + 1);
    double theta = 0.0;
    for (int32_t j = 0; j < columns; ++j, theta += 360.0 / w.columns) {
        const Point3 normal = Scaled(AxisPoint(w.axis, 0.0, CosDeg(theta), SinDeg(theta)), w.normalSign);
        double t = -w.height / 2.0;
        for (int32_t k = 0; k <= w.rows; ++k, t += w.height / w.rows) {
            Point3 p = AxisPoint(w.axis, t, radius * CosDeg(theta), radius * SinDeg(theta));
            int32_t v;
            if (w.textured) {
                double u = w.axis == 1 ? theta / 360.0 : 1.0 - theta / 360.0;
                double length = w.wholeCapsule ? w.height + 2.0 * w.radius : w.height;
                double offset = length / 2.0;
                v = AddVertexNormalUV(colour, p.x, p.y, p.z, normal.x, normal.y, normal.z, u,
                                      length != 0.0 ? (t + offset) / length : 0.0);
            } else {
                v = AddVertexNormal(colour, p.x, p.y, p.z, normal.x, normal.y, normal.z);
            }
            GridSet(j, k, v);
        }
    }
    // Corner order for the X and Z axes, the other way for Y (the wall faces outward); reversed flips it.
    const bool other = (w.axis == 1) != w.reversed;
    const int32_t quads = w.textured ? w.columns : w.columns;
    for (int32_t k = 0; k < w.rows; ++k)
        for (int32_t j = 0; j < quads; ++j) {
            int32_t next = w.textured ? j + 1 : (j + 1 < w.columns ? j + 1 : 0);
            if (!other) AddFacet(colour, 4, GridAt(j, k), GridAt(next, k), GridAt(next, k + 1), GridAt(j, k + 1));
            else AddFacet(colour, 4, GridAt(j, k), GridAt(j, k + 1), GridAt(next, k + 1), GridAt(next, k));
        }
}

void CylinderFaces(double H, double R, uint8_t o, uint8_t e, int32_t n, int32_t m) {
    WallFaces({H, R, o, n, m, false, false, false, false, 1.0});
    if (e == 0 || e == 2) DiscFaces(R, n, m, o, H / 2.0, false);
    if (e == 1 || e == 2) DiscFaces(R, n, m, o, -H / 2.0, true);
}

void CylinderFacesTextured(double H, double R, uint8_t o, uint8_t e, int32_t n, int32_t m, bool inward,
                           bool wholeCapsule, bool reversed) {
    WallFaces({H, R, o, n, m, true, inward, wholeCapsule, reversed, 1.0});
    const double r = inward ? -R : R;
    if (e == 0 || e == 2) DiscFacesTextured(r, n, m, o, H / 2.0, false);
    if (e == 1 || e == 2) DiscFacesTextured(r, n, m, o, -H / 2.0, true);
}

void CylinderBalls(double H, double R, uint8_t o, uint8_t e, int32_t n, int32_t m) {
    if (n < 1 || m < 1) return;
    double t = -H / 2.0;
    for (int32_t k = 0; k <= n; ++k, t += H / n) {
        double theta = 0.0;
        for (int32_t j = 0; j < m; ++j, theta += 360.0 / m)
            EmitBall(AxisPoint(o, t, R * CosDeg(theta), R * SinDeg(theta)),
                     AxisPoint(o, 0.0, CosDeg(theta), SinDeg(theta)));
    }
    if (e == 0) DiscBalls(R, n, m, o, H / 2.0, false, false);
    if (e == 1 || e == 2) DiscBalls(R, n, m, o, -H / 2.0, false, true);
    if (e == 2) DiscBalls(R, n, m, o, H / 2.0, false, false);
}

void CylinderSticks(double H, double R, uint8_t o, uint8_t e, int32_t n, int32_t m) {
    if (n < 1 || m < 1) return;
    auto at = [&](double t, double theta) { return AxisPoint(o, t, R * CosDeg(theta), R * SinDeg(theta)); };
    double t = -H / 2.0;
    for (int32_t k = 0; k < n; ++k, t += H / n) {
        double theta = 0.0;
        for (int32_t j = 0; j < m; ++j, theta += 360.0 / m) EmitStick(at(t, theta), at(t + H / n, theta));
    }
    t = -H / 2.0;
    for (int32_t k = 0; k <= n; ++k, t += H / n) {
        double theta = 0.0;
        for (int32_t j = 0; j < m; ++j, theta += 360.0 / m) EmitStick(at(t, theta), at(t, theta + 360.0 / m));
    }
    if (e == 0) DiscSticks(R, n, m, o, H / 2.0, false);
    if (e == 1 || e == 2) DiscSticks(R, n, m, o, -H / 2.0, false);
    if (e == 2) DiscSticks(R, n, m, o, H / 2.0, false);
}

void GenerateCylinderOrDisc() {
    using namespace param;
    const double H = ParamDouble(kCylinderHeight), R = ParamDouble(kCylinderRadius);
    const int32_t n = ParamDetail(kCylinderLatitude, 8), m = ParamDetail(kCylinderLongitude, 8);
    const uint8_t o = ParamByte(kCylinderAxis) % 3, e = ParamByte(kCylinderEnds);
    const bool faces = ParamByte(kFaces) != 0, textured = ParamByte(kTextured) != 0;
    const bool sticks = ParamByte(kStickMode) != 0, balls = ParamByte(kBallMode) != 0;
    if (H > 0.0) {
        if (faces) {
            if (textured) CylinderFacesTextured(H, R, o, e, n, m, false, false, false);
            else CylinderFaces(H, R, o, e, n, m);
        }
        if (sticks) CylinderSticks(H, R, o, e, n, m);
        if (balls) CylinderBalls(H, R, o, e, n, m);
        return;
    }
    if (faces) {
        if (textured) DiscFacesTextured(R, n, m, o, 0.0, false);
        else DiscFaces(R, n, m, o, 0.0, false);
    }
    if (sticks) DiscSticks(R, n, m, o, 0.0, true);
    if (balls) DiscBalls(R, n, m, o, 0.0, true, false);
}

}  // namespace shape
