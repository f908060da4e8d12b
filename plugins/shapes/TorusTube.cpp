// Torus and tube generators of the shape plug-in.
#include "plugins/shapes/GridShapes.h"

#include "plugins/shapes/BallsAndSticks.h"
#include "plugins/shapes/GridShapeMath.h"
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeHost.h"

#include <cmath>
#include <utility>

namespace shape {

namespace {

// Torus point and unit normal of ring angle omega and section angle psi.
void TorusPoint(double R, double a, uint8_t axis, double omega, double psi, Point3& p, Point3& n) {
    double P = R + a * CosDeg(psi);
    double co = CosDeg(omega), so = SinDeg(omega), cp = CosDeg(psi), sp = SinDeg(psi);
    switch (axis) {
        case 0: p = {a * sp, P * co, -P * so}; n = {sp, cp * co, -cp * so}; break;
        case 1: p = {P * co, a * sp, -P * so}; n = {cp * co, sp, -cp * so}; break;
        default: p = {P * co, -P * so, a * sp}; n = {cp * co, -cp * so, sp}; break;
    }
}

void TorusQuad(Colour colour, uint8_t axis, int32_t p, int32_t q, int32_t r, int32_t s) {
    if (axis != 1) AddFacet(colour, 4, p, q, r, s);
    else AddFacet(colour, 4, s, r, q, p);
}

}  // namespace

void TorusFaces(double R, double a, uint8_t axis, int32_t n, int32_t m) {
    if (n < 1 || m < 1) return;
    const Colour colour = ParamColour(param::kFaceColour);
    SetGridRowLength(n + 1);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < m; ++j) {
            Point3 p, q;
            TorusPoint(R, a, axis, i * 360.0 / n, j * 360.0 / m, p, q);
            GridSet(j, i, AddVertexNormal(colour, p.x, p.y, p.z, q.x, q.y, q.z));
        }
    for (int32_t i = 0; i < n; ++i) {
        int32_t i1 = i + 1 < n ? i + 1 : 0;
        for (int32_t j = 0; j < m; ++j) {
            int32_t j1 = j + 1 < m ? j + 1 : 0;
            TorusQuad(colour, axis, GridAt(j, i), GridAt(j1, i), GridAt(j1, i1), GridAt(j, i1));
        }
    }
}

void TorusFacesTextured(double R, double a, uint8_t axis, int32_t n, int32_t m) {
    if (n < 1 || m < 1) return;
    const Colour colour = ParamColour(param::kFaceColour);
    SetGridRowLength(n + 1);
    for (int32_t i = 0; i <= n; ++i)
        for (int32_t j = 0; j <= m; ++j) {
            double omega = i * 360.0 / n, psi = j * 360.0 / m;
            Point3 p, q;
            TorusPoint(R, a, axis, omega, psi, p, q);
            double u = psi * (1.0 / 360.0), v = axis == 1 ? omega * (1.0 / 360.0) : 1.0 - omega * (1.0 / 360.0);
            GridSet(j, i, AddVertexNormalUV(colour, p.x, p.y, p.z, q.x, q.y, q.z, u, v));
        }
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < m; ++j)
            TorusQuad(colour, axis, GridAt(j, i), GridAt(j + 1, i), GridAt(j + 1, i + 1), GridAt(j, i + 1));
}

void TorusBalls(double R, double a, uint8_t axis, int32_t n, int32_t m) {
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < m; ++j) {
            Point3 p, q;
            TorusPoint(R, a, axis, i * 360.0 / n, j * 360.0 / m, p, q);
            EmitBall(p, q);
        }
}

void TorusSticks(double R, double a, uint8_t axis, int32_t n, int32_t m) {
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < m; ++j) {
            Point3 p, q, next, unused;
            TorusPoint(R, a, axis, i * 360.0 / n, j * 360.0 / m, p, q);
            TorusPoint(R, a, axis, i * 360.0 / n, (j + 1) * 360.0 / m, next, unused);
            EmitStick(p, next);
            TorusPoint(R, a, axis, (i + 1) * 360.0 / n, j * 360.0 / m, next, unused);
            EmitStick(p, next);
        }
}

namespace {

// An inner radius above the outer would turn the tube inside out: the two are taken in order, so the walls
// and annuli still face out of the solid.
void Ordered(double& inner, double& outer) {
    if (inner > outer) std::swap(inner, outer);
}

// The flat ring between the outer and inner radius at t on the axis; facing 0: normal +axis, 1: -axis.
void Annulus(int32_t latitude, int32_t longitude, uint8_t axis, double t, double inner, double outer, bool facing,
             bool textured) {
    if (latitude < 1 || longitude < 1) return;
    const Colour colour = ParamColour(param::kFaceColour);
    const Point3 normal = Scaled(AxisVector(axis), facing ? -1.0 : 1.0);
    SetGridRowLength(latitude + 1);
    for (int32_t k = 0; k <= latitude; ++k) {
        double rho = outer - k * (outer - inner) / latitude;
        for (int32_t j = 0; j < longitude; ++j) {
            double theta = j * 360.0 / longitude;
            double c = rho * CosDeg(theta), s = rho * SinDeg(theta);
            Point3 p = AxisPoint(axis, t, c, s);
            int32_t v;
            if (textured) {
                double u = outer != 0.0 ? (c / outer + 1.0) * 0.5 : 0.5, w = outer != 0.0 ? (s / outer + 1.0) * 0.5 : 0.5;
                v = AddVertexNormalUV(colour, p.x, p.y, p.z, normal.x, normal.y, normal.z, u, w);
            } else {
                v = AddVertexNormal(colour, p.x, p.y, p.z, normal.x, normal.y, normal.z);
            }
            GridSet(j, k, v);
        }
    }
    // Counter-clockwise about +X and +Z in this order; facing reverses it, and the Y axis once more.
    const bool other = facing != (axis == 1);
    for (int32_t k = 0; k < latitude; ++k)
        for (int32_t j = 0; j < longitude; ++j) {
            int32_t j1 = j + 1 < longitude ? j + 1 : 0;
            if (!other) AddFacet(colour, 4, GridAt(j, k), GridAt(j1, k), GridAt(j1, k + 1), GridAt(j, k + 1));
            else AddFacet(colour, 4, GridAt(j, k + 1), GridAt(j1, k + 1), GridAt(j1, k), GridAt(j, k));
        }
}

// Balls and sticks of an annulus; with walls its outer and inner rings belong to them and are left out here.
void AnnulusBallsAndSticks(int32_t latitude, int32_t longitude, uint8_t axis, double t, double inner, double outer,
                           bool facing, bool walls, bool balls) {
    if (latitude < 1 || longitude < 1) return;
    const Point3 direction = Scaled(AxisVector(axis), facing ? -1.0 : 1.0);
    auto at = [&](int32_t k, double theta) {
        double rho = outer - k * (outer - inner) / latitude;
        return AxisPoint(axis, t, rho * CosDeg(theta), rho * SinDeg(theta));
    };
    const int32_t first = walls ? 1 : 0, last = walls ? latitude - 1 : latitude;
    const double step = 360.0 / longitude;
    for (int32_t k = first; k <= last; ++k)
        for (int32_t j = 0; j < longitude; ++j) {
            if (balls) EmitBall(at(k, j * step), direction);
            else EmitStick(at(k, j * step), at(k, (j + 1) * step));
        }
    if (!balls)
        for (int32_t k = 0; k < latitude; ++k)
            for (int32_t j = 0; j < longitude; ++j) EmitStick(at(k, j * step), at(k + 1, j * step));
}

void TubeWallBallsAndSticks(double h, double radius, uint8_t axis, int32_t latitude, int32_t longitude, double sign,
                            bool balls) {
    if (latitude < 1 || longitude < 1) return;
    const double step = 360.0 / longitude;
    auto at = [&](int32_t k, double theta) {
        return AxisPoint(axis, -h / 2.0 + k * h / latitude, radius * CosDeg(theta), radius * SinDeg(theta));
    };
    for (int32_t k = 0; k <= latitude; ++k)
        for (int32_t j = 0; j < longitude; ++j) {
            if (balls) EmitBall(at(k, j * step), Scaled(AxisPoint(axis, 0.0, CosDeg(j * step), SinDeg(j * step)), sign));
            else EmitStick(at(k, j * step), at(k, (j + 1) * step));
        }
    if (!balls)
        for (int32_t k = 0; k < latitude; ++k)
            for (int32_t j = 0; j < longitude; ++j) EmitStick(at(k, j * step), at(k + 1, j * step));
}

void TubeForms(double h, double inner, double outer, uint8_t axis, int32_t latitude, int32_t longitude, bool balls) {
    Ordered(inner, outer);
    const bool walls = h > 0.0;
    if (walls) {
        TubeWallBallsAndSticks(h, inner, axis, latitude, longitude, -1.0, balls);
        TubeWallBallsAndSticks(h, outer, axis, latitude, longitude, 1.0, balls);
        AnnulusBallsAndSticks(latitude, longitude, axis, -h / 2.0, inner, outer, true, true, balls);
    }
    AnnulusBallsAndSticks(latitude, longitude, axis, h / 2.0, inner, outer, false, walls, balls);
}

}  // namespace

void TubeFaces(double h, double inner, double outer, uint8_t axis, int32_t latitude, int32_t longitude) {
    Ordered(inner, outer);
    if (h > 0.0) {
        WallFaces({h, inner, axis, latitude, longitude, false, false, false, true, -1.0});
        WallFaces({h, outer, axis, latitude, longitude, false, false, false, false, 1.0});
        Annulus(latitude, longitude, axis, -h / 2.0, inner, outer, true, false);
    }
    Annulus(latitude, longitude, axis, h / 2.0, inner, outer, false, false);
}

void TubeFacesTextured(double h, double inner, double outer, uint8_t axis, int32_t latitude, int32_t longitude) {
    Ordered(inner, outer);
    if (h > 0.0) {
        // The inner wall faces the axis. Its points stay at the angles of the annuli' inner rings (a negated
        // radius would turn them by half a turn, off those rings for an odd longitude, and leave the tube open):
        // normals to the axis and corners the other way round.
        WallFaces({h, inner, axis, latitude, longitude, true, false, false, true, -1.0});
        CylinderFacesTextured(h, outer, axis, 3, latitude, longitude, false, false, false);
        Annulus(latitude, longitude, axis, -h / 2.0, inner, outer, true, true);
    }
    Annulus(latitude, longitude, axis, h / 2.0, inner, outer, false, true);
}

void TubeBalls(double h, double inner, double outer, uint8_t axis, int32_t latitude, int32_t longitude) {
    TubeForms(h, inner, outer, axis, latitude, longitude, true);
}

void TubeSticks(double h, double inner, double outer, uint8_t axis, int32_t latitude, int32_t longitude) {
    TubeForms(h, inner, outer, axis, latitude, longitude, false);
}

void GenerateTorus() {
    using namespace param;
    const double R = ParamDouble(kTorusRing), a = ParamDouble(kTorusSection);
    const uint8_t axis = ParamByte(kTorusAxis) % 3;
    const int32_t n = ParamDetail(kTorusRingDivisions, 8), m = ParamDetail(kTorusSectionDivisions, 8);
    if (ParamByte(kFaces) != 0) {
        if (ParamByte(kTextured) != 0) TorusFacesTextured(R, a, axis, n, m);
        else TorusFaces(R, a, axis, n, m);
    }
    if (ParamByte(kStickMode) != 0) TorusSticks(R, a, axis, n, m);
    if (ParamByte(kBallMode) != 0) TorusBalls(R, a, axis, n, m);
}

void GenerateTube() {
    using namespace param;
    const double h = ParamDouble(kTubeHeight), inner = ParamDouble(kTubeInner), outer = ParamDouble(kTubeOuter);
    const uint8_t axis = ParamByte(kTubeAxis) % 3;
    const int32_t n = ParamDetail(kTubeLatitude, 8), m = ParamDetail(kTubeLongitude, 8);
    if (ParamByte(kFaces) != 0) {
        if (ParamByte(kTextured) != 0) TubeFacesTextured(h, inner, outer, axis, n, m);
        else TubeFaces(h, inner, outer, axis, n, m);
    }
    if (ParamByte(kStickMode) != 0) TubeSticks(h, inner, outer, axis, n, m);
    if (ParamByte(kBallMode) != 0) TubeBalls(h, inner, outer, axis, n, m);
}

}  // namespace shape
