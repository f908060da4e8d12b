// Geodesic sphere generator of the shape plug-in: a triangular grid on each patch of a base solid
// (icosahedron, octahedron or tetrahedron) projected onto a sphere or spheroid, as facets, sticks and balls,
// with the buckyball variant that keeps the hexagon and pentagon network.
#include "plugins/shapes/BallsAndSticks.h"
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeDriver.h"
#include "plugins/shapes/ShapeHost.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace shape {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
double Cos(double d) { return std::cos(d * kDegree); }
double Sin(double d) { return std::sin(d * kDegree); }
double Clamp(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -1.0, 1.0); }
double SphericalSide(double c, double f, double s, double g) {
    return std::acos(Clamp(Cos(g) * Cos(s) + Cos(c - f) * Sin(g) * Sin(s))) / kDegree;
}
double SphericalAngle(double c, double f, double g, double h) {
    double sh = Sin(h);
    return std::asin(Clamp(sh != 0.0 ? Sin(c - f) * Sin(g) / sh : 0.0)) / kDegree;
}
double SpheroidAngle(double e, double theta) {
    if (theta == 90.0 || theta == 270.0) return theta;
    double u = std::atan(std::tan(theta * kDegree) / std::sqrt(e)) / kDegree;
    double a = u < 0.0 ? u + 360.0 : u, b = u + 180.0;
    return std::fabs(a - theta) < std::fabs(b - theta) ? a : b;
}

enum Solid { kIcosahedron = 1, kOctahedron = 2, kTetrahedron = 3 };

struct Spherical {
    double phi, theta, factor;
};

struct Geodesic {
    int32_t n = 1, grid = 1;   // frequency, grid frequency n'
    int klass = 1;
    Solid solid = kIcosahedron;
    bool buckyball = false;
    double radius = 1.0, eccentricity = 1.0;
    int32_t points = 0;        // P'
    std::vector<int32_t> row, column;   // by point number - 1
    std::vector<Spherical> templ, placed;
    std::vector<std::pair<int32_t, int32_t>> edges;
    std::vector<std::array<int32_t, 3>> triangles;

    int32_t Number(int32_t i, int32_t j) const { return i * (i + 1) / 2 + j + 1; }
    bool Kept(int32_t p) const { return !buckyball || (row[size_t(p - 1)] + column[size_t(p - 1)]) % 3 != 0; }

    int Patches() const {
        static const int table[4][2] = {{0, 0}, {20, 60}, {8, 40}, {4, 12}};
        return table[solid][klass - 1];
    }
    bool Mirrored(int patch) const {
        if (klass == 1) return (solid == kIcosahedron && patch >= 10) || (solid == kOctahedron && patch >= 4);
        if (solid == kIcosahedron) return patch >= 30;
        if (solid == kOctahedron) return patch >= 20;
        return patch >= 6;
    }

    void BuildTemplate() {
        for (int32_t i = 0; i <= grid; ++i)
            for (int32_t j = 0; j <= i; ++j) {
                double K = j, L = i - j, M = n - i, x, y, z;
                switch (solid) {
                    case kOctahedron: x = K; y = L; z = M; break;
                    case kTetrahedron:
                        x = K * std::sqrt(3.0);
                        y = 2.0 * L - K;
                        z = (3.0 * M - K - L) / std::sqrt(2.0);
                        break;
                    default:
                        x = K * Sin(72.0);
                        y = K * Cos(72.0) + L;
                        z = n / 2.0 + M / (2.0 * Cos(36.0));
                        break;
                }
                double phi = 0.0;
                if (!(x == 0.0 && y == 0.0)) {
                    phi = y == 0.0 ? 90.0 : std::atan(x / y) / kDegree;
                    if (phi < 0.0) phi += 180.0;
                }
                double q = std::sqrt(x * x + y * y);
                if (klass == 2) {
                    if (solid == kOctahedron) q = std::sqrt(2.0 * (x * x + y * y));
                    else if (solid == kIcosahedron) q = q / Cos(36.0);
                    else q = 2.0 * q;
                }
                double theta = 90.0;
                if (z != 0.0) {
                    theta = std::atan(q / z) / kDegree;
                    if (theta < 0.0) theta += 180.0;
                }
                row.push_back(i);
                column.push_back(j);
                templ.push_back({phi, theta, 1.0});
            }
        points = int32_t(templ.size());
        placed = templ;
    }

    void BuildLists() {
        auto link = [&](int32_t p, int32_t i, int32_t j) {
            int32_t q = Number(i, j);
            if (Kept(p) && Kept(q)) edges.emplace_back(p, q);
        };
        for (int32_t i = 0; i <= grid; ++i)
            for (int32_t j = 0; j <= i; ++j) {
                int32_t p = Number(i, j);
                if (j < i) link(p, i, j + 1);
                if (i < grid) {
                    link(p, i + 1, j);
                    link(p, i + 1, j + 1);
                }
                if (!buckyball && i < grid) {
                    triangles.push_back({p, Number(i + 1, j), Number(i + 1, j + 1)});
                    if (j < i) triangles.push_back({p, Number(i + 1, j + 1), Number(i, j + 1)});
                }
            }
    }

    // Sets placed[] for one patch.
    void PlacePatch(int patch) {
        int32_t turnRow = 0;
        if (solid == kTetrahedron && klass == 1 && patch == 3) turnRow = TetrahedronTurnRow();
        for (int32_t p = 1; p <= points; ++p) {
            if (!Kept(p)) continue;
            const Spherical t = templ[size_t(p - 1)];
            double phi = t.phi, theta = t.theta;
            Rotate(patch, t.phi, t.theta, phi, theta);
            if (solid == kTetrahedron && klass == 1 && patch == 3) {
                if (row[size_t(p - 1)] >= turnRow) phi = 180.0 - phi;
                if (phi < 0.0) phi += 360.0;
            }
            double factor = 1.0;
            if (eccentricity != 1.0) {
                theta = SpheroidAngle(eccentricity, theta);
                factor = eccentricity / std::sqrt(Cos(theta) * Cos(theta) + eccentricity * eccentricity * Sin(theta) * Sin(theta));
            }
            placed[size_t(p - 1)] = {phi, theta, factor};
        }
    }

    // The row from which the fourth tetrahedron patch turns its longitude round.
    int32_t TetrahedronTurnRow() {
        auto w = [&](int32_t p) {
            double phi, theta;
            Rotate(3, templ[size_t(p - 1)].phi, templ[size_t(p - 1)].theta, phi, theta);
            return Sin(theta) * Cos(phi);
        };
        const double apex = w(1);
        for (int32_t r = 2; r <= grid; ++r)
            if (w(Number(r - 1, 0)) > apex) return r - 1;
        return grid == 4 ? 3 : grid == 1 ? 1 : 2;
    }

    void Rotate(int patch, double phi, double theta, double& outPhi, double& outTheta) const {
        outPhi = phi;
        outTheta = theta;
        switch (solid) {
            case kIcosahedron:
                if (klass == 1) {
                    int k = patch % 5;
                    if (patch < 5) outPhi = phi + 72.0 * k;
                    else if (patch < 10) {
                        outTheta = SphericalSide(36.0, phi, 116.5650512, theta);
                        outPhi = 72.0 * k + SphericalAngle(36.0, phi, theta, outTheta) + 36.0;
                    } else if (patch < 15) {
                        outTheta = 180.0 - SphericalSide(36.0, phi, 116.5650512, theta);
                        outPhi = 72.0 * k + SphericalAngle(36.0, phi, theta, outTheta) + 72.0;
                    } else {
                        outPhi = phi + 72.0 * k + 36.0;
                        outTheta = 180.0 - theta;
                    }
                } else {
                    if (patch < 5) outPhi = phi + 72.0 * patch;
                    else if (patch < 30 || (patch >= 35 && patch < 60)) {
                        int local = patch < 30 ? patch - 5 : patch - 35;
                        int d = local / 5, k = local % 5;
                        double c = 72.0 * d + 36.0, f = 72.0 * k + phi;
                        double side = SphericalSide(c, f, 63.4349488, theta);
                        outTheta = patch < 30 ? side : 180.0 - side;
                        outPhi = 72.0 * k + SphericalAngle(c, f, theta, outTheta) + (patch < 30 ? 36.0 : 72.0);
                    } else {
                        outPhi = phi + 72.0 * (patch - 30) + 36.0;
                        outTheta = 180.0 - theta;
                    }
                }
                break;
            case kOctahedron:
                if (klass == 1) {
                    outPhi = phi + 90.0 * (patch % 4);
                    if (patch >= 4) outTheta = 180.0 - theta;
                } else if (patch < 4 || (patch >= 20 && patch < 24)) {
                    outPhi = phi + 90.0 * (patch % 4);
                    if (patch >= 20) outTheta = 180.0 - theta;
                } else {
                    int local = patch < 20 ? patch - 4 : patch - 24;
                    int d = local / 4, k = local % 4;
                    double c = 90.0 * d + 45.0, f = 90.0 * k + phi;
                    double side = SphericalSide(c, f, 90.0, theta);
                    outTheta = patch < 20 ? side : 180.0 - side;
                    outPhi = 90.0 * k + SphericalAngle(c, f, theta, outTheta) + 45.0;
                }
                break;
            case kTetrahedron:
                if (klass == 1) {
                    if (patch < 3) outPhi = phi + 120.0 * patch;
                    else {
                        outTheta = SphericalSide(240.0, phi, 109.4712206, theta);
                        outPhi = SphericalAngle(240.0, phi, theta, outTheta);
                    }
                } else {
                    int k = patch % 3;
                    if (patch < 3) outPhi = phi + 120.0 * k;
                    else if (patch < 9) {
                        double side = SphericalSide(60.0, phi, 109.4712206, theta);
                        outPhi = SphericalAngle(60.0, phi, theta, side) + (patch < 6 ? 60.0 : 0.0) + 120.0 * k;
                        outTheta = patch < 6 ? side : 180.0 - side;
                    } else {
                        outPhi = phi + 120.0 * k + 60.0;
                        outTheta = 180.0 - theta;
                    }
                }
                break;
        }
    }

    Point3 Position(int32_t p) const {
        const Spherical& s = placed[size_t(p - 1)];
        auto fix = [](double v) { return v < 0.0 && v > -1e-13 ? -v : v; };
        double x = fix(Cos(s.phi) * Sin(s.theta)), y = fix(Sin(s.phi) * Sin(s.theta)), z = fix(Cos(s.theta));
        double k = s.factor * radius;
        return {x * k, y * k, z * k};
    }
};

// Emitted balls or stick ends, found again within 1e-5 in each coordinate through cells of twice that size.
class NearIndex {
public:
    static int64_t Cell(double v) { return int64_t(std::floor(v / 2e-5)); }
    static uint64_t Key(int64_t x, int64_t y, int64_t z) {
        return (uint64_t(x) * 73856093u) ^ (uint64_t(y) * 19349663u) ^ (uint64_t(z) * 83492791u);
    }
    void Add(Point3 p, size_t item) { cells_[Key(Cell(p.x), Cell(p.y), Cell(p.z))].push_back(item); }
    template <typename Match>
    bool Any(Point3 p, Match match) const {
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    auto found = cells_.find(Key(Cell(p.x) + dx, Cell(p.y) + dy, Cell(p.z) + dz));
                    if (found == cells_.end()) continue;
                    for (size_t item : found->second)
                        if (match(item)) return true;
                }
        return false;
    }

private:
    std::unordered_map<uint64_t, std::vector<size_t>> cells_;
};

bool Near(Point3 a, Point3 b) {
    return std::fabs(a.x - b.x) <= 1e-5 && std::fabs(a.y - b.y) <= 1e-5 && std::fabs(a.z - b.z) <= 1e-5;
}

}  // namespace

void GenerateGeodesic() {
    using namespace param;
    Geodesic g;
    g.n = ParamInt(kGeodesicFrequency);
    g.klass = ParamByte(kGeodesicClass) == 2 ? 2 : 1;
    uint8_t solid = ParamByte(kGeodesicSolid);
    g.solid = solid == 2 ? kOctahedron : solid == 3 ? kTetrahedron : kIcosahedron;
    g.buckyball = ParamByte(kBuckyball) != 0 && g.klass == 1;
    g.radius = ParamDouble(kGeodesicRadius);
    g.eccentricity = ParamDouble(kGeodesicEccentricity);
    g.grid = g.klass == 1 ? g.n : g.n / 2;
    if (g.n < 1 || g.n > kMaxGeodesicFrequency) return;
    const int patches = ParamByte(kGeodesicWhole) != 0 ? g.Patches() : 1;

    // The generator's tables and the lists of emitted sticks and balls are host memory: a refusal builds nothing.
    const int64_t P = int64_t(g.grid + 1) * (g.grid + 2) / 2, F = int64_t(g.grid) * g.grid, E = P + F - 1;
    const int64_t tableBytes = P * (8 + 2 * 24) + E * 8 + F * 12;
    void* tables = HostAllocate(int32_t(std::min<int64_t>(tableBytes, INT32_MAX)));
    if (tables == nullptr) return;
    g.BuildTemplate();
    g.BuildLists();
    const Colour face = ParamColour(kFaceColour);

    if (!g.buckyball && ParamByte(kFaces) != 0) {
        for (int patch = 0; patch < patches; ++patch) {
            g.PlacePatch(patch);
            for (const auto& t : g.triangles) {
                int32_t v[3];
                for (int c = 0; c < 3; ++c) {
                    Point3 p = g.Position(t[size_t(c)]);
                    double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
                    double k = length > 0.0 ? 1.0 / length : 0.0;
                    v[c] = AddVertexNormal(face, p.x, p.y, p.z, p.x * k, p.y * k, p.z * k);
                }
                if (g.Mirrored(patch)) AddFacet(face, 3, v[2], v[1], v[0], 0);
                else AddFacet(face, 3, v[0], v[1], v[2], 0);
            }
        }
    }
    if (ParamByte(kStickMode) != 0 && !(g.buckyball && g.klass != 1)) {
        void* list = HostAllocate(int32_t(std::min<int64_t>(int64_t(patches) * int64_t(g.edges.size()) * 48, INT32_MAX)));
        if (list != nullptr) {
            std::vector<std::pair<Point3, Point3>> emitted;
            NearIndex index;
            for (int patch = 0; patch < patches; ++patch) {
                g.PlacePatch(patch);
                for (const auto& e : g.edges) {
                    Point3 a = g.Position(e.first), b = g.Position(e.second);
                    bool seen = index.Any(a, [&](size_t i) {
                        return (Near(emitted[i].first, a) && Near(emitted[i].second, b)) ||
                               (Near(emitted[i].first, b) && Near(emitted[i].second, a));
                    });
                    if (seen) continue;
                    EmitStick(a, b);
                    emitted.emplace_back(a, b);
                    index.Add(a, emitted.size() - 1);
                    index.Add(b, emitted.size() - 1);
                }
            }
            HostFree(list);
        }
    }
    if (ParamByte(kBallMode) != 0) {
        void* list = HostAllocate(int32_t(std::min<int64_t>(int64_t(patches) * P * 24, INT32_MAX)));
        if (list != nullptr) {
            std::vector<Point3> emitted;
            NearIndex index;
            for (int patch = 0; patch < patches; ++patch) {
                g.PlacePatch(patch);
                for (int32_t p = 1; p <= g.points; ++p) {
                    if (!g.Kept(p)) continue;
                    Point3 a = g.Position(p);
                    if (index.Any(a, [&](size_t i) { return Near(emitted[i], a); })) continue;
                    EmitBall(a, {a.x / g.radius, a.y / g.radius, a.z / g.radius});
                    emitted.push_back(a);
                    index.Add(a, emitted.size() - 1);
                }
            }
            HostFree(list);
        }
    }
    HostFree(tables);
}

}  // namespace shape
