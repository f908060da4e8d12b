// Ball and stick emitters of the shape plug-in.
#include "plugins/shapes/BallsAndSticks.h"

#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeHost.h"
#include "plugins/shapes/ShapeMath.h"

#include <cmath>

namespace shape {

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// Carries local +Z onto the unit direction d: a turn about X by -asin(dy), then about Y by atan2(dx, dz).
void Orientation(double m[16], double dx, double dy, double dz) {
    MatrixIdentity(m);
    double ax = -std::asin(std::fmax(-1.0, std::fmin(1.0, dy)));
    MatrixRotateX(m, std::sin(ax), std::cos(ax));
    double ay = std::atan2(dx, dz);
    MatrixRotateY(m, std::sin(ay), std::cos(ay));
}

void Rotate(double m[16], double& x, double& y, double& z) { TransformPoint(x, y, z, m); }

}  // namespace

void EmitStick(Point3 a, Point3 b) {
    const uint8_t mode = ParamByte(param::kStickMode);
    const Colour colour = ParamColour(param::kStickColour);
    if (mode == 1) {
        int32_t second = AddVertex(colour, b.x, b.y, b.z);
        int32_t first = AddVertex(colour, a.x, a.y, a.z);
        AddFacet(colour, 2, first, second, 0, 0);
        return;
    }
    if (mode != 2) return;
    const int32_t latitude = ParamDetail(param::kStickLatitude, 8);
    const int32_t longitude = ParamDetail(param::kStickLongitude, 8);
    const double radius = ParamDouble(param::kStickRadius);
    const bool textured = ParamByte(param::kTextured) != 0;
    double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(length > 0.0) || !std::isfinite(length)) return;
    SetGridRowLength(latitude + 1);
    double m[16];
    Orientation(m, dx / length, dy / length, dz / length);
    const int32_t columns = longitude + (textured ? 1 : 0);
    for (int32_t c = 0; c < columns; ++c) {
        double angle = c * (360.0 / longitude);
        double ca = std::cos(angle * kRadiansPerDegree), sa = std::sin(angle * kRadiansPerDegree);
        for (int32_t r = 0; r <= latitude; ++r) {
            double z = r * length / latitude;
            double px = radius * ca, py = radius * sa, pz = z;
            double nx = ca, ny = sa, nz = 0.0;
            Rotate(m, px, py, pz);
            Rotate(m, nx, ny, nz);
            double n = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (n > 0.0) {
                nx /= n;
                ny /= n;
                nz /= n;
            }
            px += a.x;
            py += a.y;
            pz += a.z;
            int32_t v = textured ? AddVertexNormalUV(colour, px, py, pz, nx, ny, nz, 1.0 - angle * (1.0 / 360.0), z / length)
                                 : AddVertexNormal(colour, px, py, pz, nx, ny, nz);
            GridSet(c, r, v);
        }
    }
    for (int32_t r = 0; r < latitude; ++r) {
        for (int32_t c = 0; c + 1 < columns; ++c)
            AddFacet(colour, 4, GridAt(c, r), GridAt(c + 1, r), GridAt(c + 1, r + 1), GridAt(c, r + 1));
        if (!textured) {
            int32_t last = columns - 1;
            AddFacet(colour, 4, GridAt(last, r), GridAt(0, r), GridAt(0, r + 1), GridAt(last, r + 1));
        }
    }
}

void EmitBall(Point3 centre, Point3 direction) {
    uint8_t mode = ParamByte(param::kBallMode);
    const Colour colour = ParamColour(param::kBallColour);
    const double radius = ParamDouble(param::kBallRadius);
    if (mode == 1) {
        int32_t v = AddVertex(colour, centre.x, centre.y, centre.z);
        AddFacet(colour, 1, v, 0, 0, 0);
        return;
    }
    if (mode == 2) {
        int32_t tip = AddVertex(colour, centre.x + radius * direction.x, centre.y + radius * direction.y,
                                centre.z + radius * direction.z);
        int32_t base = AddVertex(colour, centre.x, centre.y, centre.z);
        AddFacet(colour, 2, base, tip, 0, 0);
        return;
    }
    if (mode < 3 || mode > 5) return;
    const int32_t latitude = ParamDetail(param::kBallLatitude, 8);
    const int32_t longitude = ParamDetail(param::kBallLongitude, 8);
    const bool textured = ParamByte(param::kTextured) != 0;
    double m[16];
    MatrixIdentity(m);
    if (mode != 3) {
        double d = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
        if (d > 0.0 && std::isfinite(d)) Orientation(m, direction.x / d, direction.y / d, direction.z / d);
        else mode = 3;
    }
    // The local offset of a point at polar angle phi and azimuth theta (degrees), turned for modes 4 and 5.
    auto offset = [&](double phi, double theta, double& x, double& y, double& z) {
        double sp = std::sin(phi * kRadiansPerDegree), cp = std::cos(phi * kRadiansPerDegree);
        double st = std::sin(theta * kRadiansPerDegree), ct = std::cos(theta * kRadiansPerDegree);
        if (mode == 4) {
            x = radius * ct * sp;
            y = radius * st * sp;
            z = radius * cp;
        } else {
            x = radius * ct * sp;
            y = radius * cp;
            z = radius * st * sp;
        }
        if (mode != 3) Rotate(m, x, y, z);
    };
    auto ring = [&](int32_t column, int32_t row, double phi, double theta) {
        double x, y, z;
        offset(phi, theta, x, y, z);
        int32_t v = AddVertexNormalUV(colour, centre.x + x, centre.y + y, centre.z + z, x / radius, y / radius,
                                      z / radius, theta * (1.0 / 360.0), 1.0 - 2.0 * phi * (1.0 / 360.0));
        GridSet(column, row, v);
    };
    SetGridRowLength(latitude + 1);
    if (textured) {
        for (int32_t j = 0; j <= longitude; ++j)
            for (int32_t k = 0; k <= latitude; ++k) ring(j, k, 0.0001 + k * 180.0 / latitude, j * 360.0 / longitude);
        for (int32_t k = 0; k < latitude; ++k)
            for (int32_t j = 0; j < longitude; ++j)
                AddFacet(colour, 4, GridAt(j, k), GridAt(j + 1, k), GridAt(j + 1, k + 1), GridAt(j, k + 1));
        return;
    }
    for (int32_t j = 0; j < longitude; ++j)
        for (int32_t k = 1; k < latitude; ++k) ring(j, k, k * 180.0 / latitude, j * 360.0 / longitude);
    // The pole axis: +Y for mode 3, the direction for mode 4, the image of +Y for mode 5.
    double px = 0.0, py = 1.0, pz = 0.0;
    if (mode == 4) {
        px = 0.0;
        py = 0.0;
        pz = 1.0;
    }
    if (mode != 3) Rotate(m, px, py, pz);
    int32_t north = AddVertexNormal(colour, centre.x + radius * px, centre.y + radius * py, centre.z + radius * pz, px, py, pz);
    int32_t south = AddVertexNormal(colour, centre.x - radius * px, centre.y - radius * py, centre.z - radius * pz, -px, -py, -pz);
    const int32_t first = 1, lastRow = latitude - 1, last = longitude - 1;
    for (int32_t j = 0; j < last; ++j) AddFacet(colour, 3, north, GridAt(j + 1, first), GridAt(j, first), 0);
    AddFacet(colour, 3, north, GridAt(0, first), GridAt(last, first), 0);
    for (int32_t k = 1; k < lastRow; ++k) {
        for (int32_t j = 0; j < last; ++j)
            AddFacet(colour, 4, GridAt(j, k), GridAt(j + 1, k), GridAt(j + 1, k + 1), GridAt(j, k + 1));
        AddFacet(colour, 4, GridAt(last, k), GridAt(0, k), GridAt(0, k + 1), GridAt(last, k + 1));
    }
    for (int32_t j = 0; j < last; ++j) AddFacet(colour, 3, GridAt(j, lastRow), GridAt(j + 1, lastRow), south, 0);
    AddFacet(colour, 3, GridAt(last, lastRow), GridAt(0, lastRow), south, 0);
}

}  // namespace shape
