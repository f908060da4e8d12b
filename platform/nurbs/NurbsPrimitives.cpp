// The kit's primitive surfaces, built exactly as rational surfaces of revolution of a profile in the (distance
// from the axis, height along it) plane.
#include "platform/nurbs/NurbsKit.h"

#include "platform/nurbs/internal/KitMath.h"

#include <cmath>

using namespace nlib;

namespace {

using V3 = std::array<double, 3>;

double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 Cross(const V3& a, const V3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
bool Normalise(V3& v) {
    const double len = std::sqrt(Dot(v, v));
    if (!(len > 1e-12) || !std::isfinite(len)) return false;
    for (double& c : v) c /= len;
    return true;
}

// A profile pole: distance from the axis, height, weight.
struct ProfilePole {
    double d, z, w;
};

// Revolves the profile (degree q on knots V) a full turn about the axis through o with frame (x, y, a).
int16_t Revolve(const NlibPoint& origin, const NlibPoint& axis, const NlibPoint& ref, const std::vector<ProfilePole>& prof,
                int q, const std::vector<double>& V, NlibSurface& out, NlibMemList& list) {
    V3 a{axis.x, axis.y, axis.z}, x{ref.x, ref.y, ref.z};
    if (!Normalise(a)) return kNlibBadInput;
    const double along = Dot(x, a);
    x = {x[0] - along * a[0], x[1] - along * a[1], x[2] - along * a[2]};
    if (!Normalise(x)) {
        // No usable reference: any direction perpendicular to the axis.
        x = std::fabs(a[0]) < 0.9 ? V3{1, 0, 0} : V3{0, 1, 0};
        const double k = Dot(x, a);
        x = {x[0] - k * a[0], x[1] - k * a[1], x[2] - k * a[2]};
        Normalise(x);
    }
    const V3 y = Cross(a, x);
    const double s = std::sqrt(0.5);
    // The unit circle's poles on its circumscribed square and their weights.
    const double cx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, cy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    const double cw[9] = {1, s, 1, s, 1, s, 1, s, 1};
    HSurface h;
    h.p = 2;
    h.q = q;
    h.U = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    h.V = V;
    h.nu = 9;
    h.nv = static_cast<int>(prof.size());
    h.rational = true;
    h.P.resize(static_cast<std::size_t>(h.nu) * h.nv);
    const V3 o{origin.x, origin.y, origin.z};
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < h.nv; ++j) {
            const ProfilePole& pp = prof[j];
            const double w = cw[i] * pp.w;
            V3 p;
            for (int c = 0; c < 3; ++c) p[c] = o[c] + pp.d * (cx[i] * x[c] + cy[i] * y[c]) + pp.z * a[c];
            h.at(i, j) = {p[0] * w, p[1] * w, p[2] * w, w};
        }
    return ToKit(h, out, list) ? kNlibOk : kNlibBadInput;
}

}  // namespace

int16_t N_CMSSPH(const NlibPoint& centre, double radius, const NlibPoint& axis, const NlibPoint& ref,
                 NlibSurface& out, NlibMemList& list) {
    if (!(radius > 0) || !std::isfinite(radius)) return kNlibBadInput;
    const double s = std::sqrt(0.5), r = radius;
    const std::vector<ProfilePole> prof = {{0, -r, 1}, {r, -r, s}, {r, 0, 1}, {r, r, s}, {0, r, 1}};
    return Revolve(centre, axis, ref, prof, 2, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, out, list);
}

int16_t N_CMSCCP(const NlibPoint& base, const NlibPoint& axis, const NlibPoint& ref, double r0, double r1, double h,
                 NlibSurface& out, NlibMemList& list) {
    if (r0 < 0 || r1 < 0 || (r0 == 0 && r1 == 0) || h == 0 || !std::isfinite(r0 + r1 + h)) return kNlibBadInput;
    return Revolve(base, axis, ref, {{r0, 0, 1}, {r1, h, 1}}, 1, {0, 0, 1, 1}, out, list);
}

int16_t N_CMSTOR(const NlibPoint& centre, const NlibPoint& axis, const NlibPoint& ref, double R, double r,
                 NlibSurface& out, NlibMemList& list) {
    if (!(r > 0) || !(R > 0) || !std::isfinite(R + r)) return kNlibBadInput;
    const double s = std::sqrt(0.5);
    // The tube circle in the (d, z) plane about (R, 0), starting outwards.
    const double cx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, cy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    std::vector<ProfilePole> prof;
    for (int j = 0; j < 9; ++j) prof.push_back({R + r * cx[j], r * cy[j], j % 2 ? s : 1.0});
    return Revolve(centre, axis, ref, prof, 2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, out, list);
}
