// Rock generator of the shape plug-in: 20 starting triangles subdivided with random midpoint radii, the
// midpoints shared through a table keyed by their angles so that neighbours meet without cracks.
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeDriver.h"
#include "plugins/shapes/ShapeHost.h"
#include "plugins/shapes/ShapeMath.h"

#include <cmath>
#include <cstring>
#include <numeric>

namespace shape {

namespace {

// Single-precision constants kept exactly: the rock of a seed must not change.
constexpr double kGolden = double(0.618034f);
constexpr double kUnit16 = double(1.5259022e-05f);
constexpr double kRadians = 0.01745329231621442;   // the degree factor the rocks were made with

struct Spherical {
    double theta, phi, rho;   // longitude and polar angle from +Y in degrees, radius factor
};

struct MidpointTable {
    Spherical* slots = nullptr;
    uint32_t size = 0;        // N
    uint32_t step = 1;        // q, coprime with N
    uint32_t count = 0;

    static double Normalised(double angle) { return std::fmod(360.0 + angle, 360.0); }
    static uint32_t Low32(double x) {
        uint64_t bits;
        std::memcpy(&bits, &x, 8);
        return uint32_t(bits);
    }
    static bool Empty(const Spherical& s) { return s.theta == -1.0 && s.phi == 0.0; }

    // The slot of the key: the one holding it, or the empty one where it would go.
    Spherical& Find(double theta, double phi) {
        theta = Normalised(theta);
        phi = Normalised(phi);
        uint32_t h = (Low32(theta) ^ (Low32(phi) >> 10)) % size;
        while (!Empty(slots[h]) && !(slots[h].theta == theta && slots[h].phi == phi)) h = uint32_t((uint64_t(h) + step) % size);
        return slots[h];
    }
    bool Contains(double theta, double phi) { return count != 0 && !Empty(Find(theta, phi)); }
    void Insert(double theta, double phi, double rho) {
        Spherical& slot = Find(theta, phi);
        slot = {Normalised(theta), Normalised(phi), rho};
        ++count;
    }
    double Radius(double theta, double phi) { return Find(theta, phi).rho; }
};

struct Rock {
    MidpointTable table;
    int32_t detail = 1;
    double smoothness = 1.0, radius = 1.0;
    Colour colour{};

    double Offset(int32_t remaining) {
        uint32_t x1 = RandomNext();
        uint32_t x2 = RandomNext();
        double u1 = double(x1 >> 16) * kUnit16, u2 = double(x2 >> 16) * kUnit16;
        return (u2 - u1) / std::exp((detail + 1 - remaining) * smoothness);
    }

    Spherical Midpoint(const Spherical& a, const Spherical& b, bool fromPole, int32_t remaining) {
        Spherical m{fromPole ? b.theta : (a.theta + b.theta) * 0.5, (a.phi + b.phi) * 0.5, 0.0};
        if (table.Contains(m.theta, m.phi)) {
            m.rho = table.Radius(m.theta, m.phi);
        } else {
            m.rho = (a.rho + b.rho) * 0.5 + Offset(remaining);
            table.Insert(m.theta, m.phi, m.rho);
        }
        return m;
    }

    int32_t Emit(const Spherical& p) {
        double t = p.theta * kRadians, f = p.phi * kRadians;
        double x = p.rho * std::sin(f) * std::cos(t), y = p.rho * std::cos(f), z = p.rho * std::sin(f) * std::sin(t);
        double length = std::sqrt(x * x + y * y + z * z);
        double k = length > 0.0 ? 1.0 / length : 0.0;
        return AddVertexNormal(colour, x * radius, y * radius, z * radius, x * k, y * k, z * k);
    }

    void Subdivide(const Spherical& a, const Spherical& b, const Spherical& c, int32_t remaining, bool pole) {
        if (remaining == 0) {
            int32_t va = Emit(a), vb = Emit(b), vc = Emit(c);
            AddFacet(colour, 3, va, vb, vc, 0);
            return;
        }
        Spherical ab = Midpoint(a, b, pole, remaining);
        Spherical ac = Midpoint(a, c, pole, remaining);
        Spherical bc = Midpoint(b, c, false, remaining);
        Subdivide(a, ab, ac, remaining - 1, false);
        Subdivide(bc, ac, ab, remaining - 1, false);
        Subdivide(ab, b, bc, remaining - 1, false);
        Subdivide(ac, bc, c, remaining - 1, false);
    }
};

constexpr double kStart[20][3][2] = {
    {{0, 0}, {36, 60}, {-36, 60}},         {{72, 0}, {108, 60}, {36, 60}},
    {{144, 0}, {180, 60}, {108, 60}},      {{-72, 0}, {-36, 60}, {-108, 60}},
    {{-144, 0}, {-108, 60}, {-180, 60}},   {{0, 120}, {-36, 60}, {36, 60}},
    {{72, 120}, {36, 60}, {108, 60}},      {{144, 120}, {108, 60}, {180, 60}},
    {{-72, 120}, {-108, 60}, {-36, 60}},   {{-144, 120}, {-180, 60}, {-108, 60}},
    {{36, 60}, {72, 120}, {0, 120}},       {{108, 60}, {144, 120}, {72, 120}},
    {{-180, 60}, {-144, 120}, {-216, 120}}, {{-36, 60}, {0, 120}, {-72, 120}},
    {{-108, 60}, {-72, 120}, {-144, 120}}, {{36, 180}, {0, 120}, {72, 120}},
    {{108, 180}, {72, 120}, {144, 120}},   {{-180, 180}, {-216, 120}, {-144, 120}},
    {{-36, 180}, {-72, 120}, {0, 120}},    {{-108, 180}, {-144, 120}, {-72, 120}},
};

}  // namespace

int64_t RockTableSize(int32_t detail) {
    int64_t p = int64_t(1) << detail;
    return p * 13 * (p + 1);
}

uint32_t RockProbeStep(uint32_t n) {
    uint32_t c = uint32_t(std::trunc(n * kGolden + 0.5));
    for (uint32_t k = 1;; ++k) {
        if (std::gcd(c + k, n) == 1) return c + k;
        if (c >= k && std::gcd(c - k, n) == 1) return c - k;
    }
}

void GenerateRock() {
    using namespace param;
    Rock rock;
    rock.detail = ParamInt(kRockDetail);
    rock.smoothness = ParamDouble(kRockSmoothness);
    rock.radius = ParamDouble(kRockRadius);
    rock.colour = ParamColour(kFaceColour);
    // The block check keeps the detail within 1 to 10, so the table's size (counted in 64 bits) fits.
    const int64_t n = RockTableSize(rock.detail);
    const int64_t bytes = n * int64_t(sizeof(Spherical));
    if (rock.detail < 1 || bytes > INT32_MAX) return;
    RandomSeed(uint32_t(ParamInt(kRockSeed)));
    void* block = HostAllocate(int32_t(bytes));
    if (block == nullptr) return;   // no table, no rock: the model stays empty
    rock.table.slots = static_cast<Spherical*>(block);
    rock.table.size = uint32_t(n);
    rock.table.step = RockProbeStep(uint32_t(n));
    for (int64_t i = 0; i < n; ++i) rock.table.slots[i] = {-1.0, 0.0, 0.0};
    for (int i = 0; i < 20; ++i) {
        const auto& t = kStart[i];
        bool pole = i < 5 || i >= 15;
        rock.Subdivide({t[0][0], t[0][1], 1.0}, {t[1][0], t[1][1], 1.0}, {t[2][0], t[2][1], 1.0}, rock.detail, pole);
    }
    HostFree(block);
}

}  // namespace shape
