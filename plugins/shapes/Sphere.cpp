// Sphere and hemisphere generator of the shape plug-in (also the capsule's caps).
#include "plugins/shapes/GridShapes.h"

#include "plugins/shapes/BallsAndSticks.h"
#include "plugins/shapes/GridShapeMath.h"
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeHost.h"

#include <cmath>

namespace shape {

namespace {

struct Sphere {
    const SphereArgs& a;

    uint8_t Axis() const { return a.pole % 3; }
    bool Negative() const { return a.pole >= 3 && a.pole <= 5; }
    double Angle() const { return a.angle > 0.0 ? a.angle : 90.0; }
    // A hemisphere of latitude 1 would divide by zero: it is built as latitude 2 (one ring at the angle).
    int32_t Latitude() const { return a.hemisphere && a.latitude < 2 ? 2 : a.latitude; }
    // Polar step of the untextured, ball and stick routines.
    double Step() const { return a.hemisphere ? Angle() / (Latitude() - 1) : 180.0 / Latitude(); }
    double TexturedStep() const { return a.hemisphere ? Angle() / a.latitude : 180.0 / a.latitude; }
    // Unit normal of polar angle phi and azimuth theta.
    Point3 Normal(double phi, double theta) const {
        double axial = CosDeg(phi), b = CosDeg(theta) * SinDeg(phi), c = SinDeg(theta) * SinDeg(phi);
        return AxisPoint(Axis(), Negative() ? -axial : axial, b, c);
    }
    Point3 At(double phi, double theta) const {
        double r = a.radius;
        double axial = r * CosDeg(phi) + a.offset;
        double b = r * CosDeg(theta) * SinDeg(phi), c = r * SinDeg(theta) * SinDeg(phi);
        return AxisPoint(Axis(), Negative() ? -axial : axial, b, c);
    }
    // Facets as listed for the pole axes +X, +Z and -Y; the other way for +Y, -X and -Z.
    bool Other() const { return a.pole == 1 || a.pole == 3 || a.pole == 5; }
    int32_t Rings() const { return Latitude() - 1; }   // untextured rings k = 1 .. latitude - 1
};

void Quad(Colour colour, bool other, int32_t p, int32_t q, int32_t r, int32_t s) {
    if (!other) AddFacet(colour, 4, p, q, r, s);
    else AddFacet(colour, 4, s, r, q, p);
}

void Triangle(Colour colour, bool other, int32_t p, int32_t q, int32_t r) {
    if (!other) AddFacet(colour, 3, p, q, r, 0);
    else AddFacet(colour, 3, r, q, p, 0);
}

// The disc that closes a hemisphere through its last ring, facing away from the pole.
void ClosingDisc(const Sphere& s, bool textured) {
    double phi = s.Angle();
    double rho = std::fabs(s.a.radius * SinDeg(phi));
    double height = s.a.radius * CosDeg(phi) + s.a.offset;
    if (s.Negative()) height = -height;
    if (textured) DiscFacesTextured(rho, s.a.latitude, s.a.longitude, s.Axis(), height, !s.Negative());
    else DiscFaces(rho, s.a.latitude, s.a.longitude, s.Axis(), height, !s.Negative());
}

}  // namespace

void SphereFaces(const SphereArgs& args) {
    const Sphere s{args};
    const int32_t m = args.longitude, rings = s.Rings();
    if (m < 1 || rings < 1) return;
    const Colour colour = ParamColour(param::kFaceColour);
    SetGridRowLength(s.Latitude() + 1);
    const double dphi = s.Step(), dtheta = 360.0 / m;
    for (int32_t k = 1; k <= rings; ++k)
        for (int32_t j = 0; j < m; ++j) {
            Point3 p = s.At(k * dphi, j * dtheta), q = s.Normal(k * dphi, j * dtheta);
            GridSet(j, k - 1, AddVertexNormal(colour, p.x, p.y, p.z, q.x, q.y, q.z));
        }
    Point3 p = s.At(0.0, 0.0), q = s.Normal(0.0, 0.0);
    const int32_t north = AddVertexNormal(colour, p.x, p.y, p.z, q.x, q.y, q.z);
    int32_t south = 0;
    if (!args.hemisphere) {
        p = s.At(180.0, 0.0);
        q = s.Normal(180.0, 0.0);
        south = AddVertexNormal(colour, p.x, p.y, p.z, q.x, q.y, q.z);
    }
    const bool other = s.Other();
    const int32_t last = rings - 1;
    for (int32_t j = 0; j < m; ++j) {
        int32_t next = j + 1 < m ? j + 1 : 0;
        Triangle(colour, other, north, GridAt(j, 0), GridAt(next, 0));
    }
    for (int32_t k = 0; k < last; ++k)
        for (int32_t j = 0; j < m; ++j) {
            int32_t next = j + 1 < m ? j + 1 : 0;
            Quad(colour, other, GridAt(j, k), GridAt(j, k + 1), GridAt(next, k + 1), GridAt(next, k));
        }
    if (!args.hemisphere)
        for (int32_t j = 0; j < m; ++j) {
            int32_t next = j + 1 < m ? j + 1 : 0;
            Triangle(colour, other, GridAt(j, last), south, GridAt(next, last));
        }
    if (args.hemisphere && args.close) ClosingDisc(s, false);
}

void SphereFacesTextured(const SphereArgs& args) {
    const Sphere s{args};
    const int32_t n = args.latitude, m = args.longitude;
    if (n < 1 || m < 1) return;
    const Colour colour = ParamColour(param::kFaceColour);
    SetGridRowLength(n + 1);
    const double dphi = s.TexturedStep(), dtheta = 360.0 / m;
    const double scale = args.hemisphere && !args.capsule ? 4.0 : 1.0;
    for (int32_t j = 0; j <= m; ++j)
        for (int32_t k = 0; k <= n; ++k) {
            double phi = 0.0001 + k * dphi, theta = j * dtheta;
            double t = theta / 360.0, sv = phi * (1.0 / 360.0) * scale;
            double u = 1.0 - t, v = 1.0 - sv;
            switch (args.pole) {
                case 1: u = t; break;
                case 3: u = args.capsule ? 1.0 - t : t; v = args.capsule ? sv : 1.0 - sv; break;
                case 4: u = args.capsule ? t : 1.0 - t; v = args.capsule ? sv : 1.0 - sv; break;
                case 5: u = args.capsule ? 1.0 - t : t; v = args.capsule ? sv : 1.0 - sv; break;
                default: break;
            }
            Point3 p = s.At(phi, theta), q = s.Normal(phi, theta);
            GridSet(j, k, AddVertexNormalUV(colour, p.x, p.y, p.z, q.x, q.y, q.z, u, v));
        }
    for (int32_t k = 0; k < n; ++k)
        for (int32_t j = 0; j < m; ++j)
            Quad(colour, s.Other(), GridAt(j, k), GridAt(j, k + 1), GridAt(j + 1, k + 1), GridAt(j + 1, k));
    if (args.hemisphere && args.close) ClosingDisc(s, true);
}

void SphereBalls(const SphereArgs& args) {
    const Sphere s{args};
    const int32_t m = args.longitude;
    if (m < 1) return;
    const int32_t rings = args.capsule ? s.Rings() - 1 : s.Rings();
    const double dphi = s.Step(), dtheta = 360.0 / m;
    for (int32_t k = 1; k <= rings; ++k)
        for (int32_t j = 0; j < m; ++j) EmitBall(s.At(k * dphi, j * dtheta), s.Normal(k * dphi, j * dtheta));
    EmitBall(s.At(0.0, 0.0), s.Normal(0.0, 0.0));
    if (!args.hemisphere) EmitBall(s.At(180.0, 0.0), s.Normal(180.0, 0.0));
}

void SphereSticks(const SphereArgs& args) {
    const Sphere s{args};
    const int32_t m = args.longitude;
    if (m < 1) return;
    const int32_t rings = args.capsule ? s.Rings() - 1 : s.Rings();
    const double dphi = s.Step(), dtheta = 360.0 / m;
    for (int32_t k = 1; k <= rings; ++k)
        for (int32_t j = 0; j < m; ++j) EmitStick(s.At(k * dphi, j * dtheta), s.At(k * dphi, (j + 1) * dtheta));
    const int32_t meridianSteps = args.hemisphere ? s.Latitude() - 1 : s.Latitude();
    for (int32_t j = 0; j < m; ++j)
        for (int32_t k = 0; k < meridianSteps; ++k)
            EmitStick(s.At(k * dphi, j * dtheta), s.At((k + 1) * dphi, j * dtheta));
    if (args.hemisphere && args.close) {
        double phi = s.Angle();
        double rho = std::fabs(args.radius * SinDeg(phi));
        double height = args.radius * CosDeg(phi) + args.offset;
        DiscSticks(rho, args.latitude, m, s.Axis(), s.Negative() ? -height : height, false);
    }
}

void GenerateSphere() {
    using namespace param;
    SphereArgs a{ParamDouble(kSphereRadius),
                 0.0,
                 ParamDouble(kHemisphereAngle),
                 ParamByte(kHemisphere) != 0,
                 uint8_t(ParamByte(kSpherePole) % 6),
                 ParamByte(kHemisphereClosed) != 0,
                 ParamDetail(kSphereLatitude, 8),
                 ParamDetail(kSphereLongitude, 8),
                 false};
    if (ParamByte(kFaces) != 0) {
        if (ParamByte(kTextured) != 0) SphereFacesTextured(a);
        else SphereFaces(a);
    }
    if (ParamByte(kStickMode) != 0) SphereSticks(a);
    if (ParamByte(kBallMode) != 0) SphereBalls(a);
}

}  // namespace shape
