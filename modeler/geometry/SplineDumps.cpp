// Spline text dumps and the sampled-surface export.
#include "modeler/geometry/SplineDumps.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void WriteKnots(FILE* f, int count, const double knots[]) {
    for (int i = 0; i < count; ++i) {
        if (i % 7 == 0) std::fputs("\n", f);
        std::fprintf(f, "%lf, ", knots[i]);
    }
}

void WritePoint(FILE* f, const position& p, const double* w) {
    if (w) std::fprintf(f, "\n%lf, %lf, %lf. %lf", p.x(), p.y(), p.z(), *w);
    else std::fprintf(f, "\n%lf, %lf, %lf", p.x(), p.y(), p.z());
}

}  // namespace

int AcisUtil_DumpBs3Curve(bs3_curve cur, const char* path) {
    if (!cur || path == nullptr) return 0;
    FILE* f = std::fopen(path, "w");
    if (f == nullptr) return 0;
    int dim = 0, degree = 0, n = 0, nk = 0;
    logical rational = FALSE;
    position* pts = nullptr;
    double *w = nullptr, *knots = nullptr;
    bs3_curve_to_array(cur, dim, degree, rational, n, pts, w, nk, knots);
    std::fprintf(f, "BS3 Curve data:\n");
    std::fprintf(f, "Degrees: %d\n", degree);
    std::fprintf(f, "Number of control points: %d\n", n);
    std::fprintf(f, "Number of knots: %d\n", nk);
    std::fprintf(f, "Knot vector:\n\t");
    WriteKnots(f, nk, knots);
    std::fprintf(f, "\nControl Points:\n");
    for (int i = 0; i < n; ++i) WritePoint(f, pts[i], rational ? &w[i] : nullptr);
    std::fprintf(f, "\n***** END OF CURVE DATA *****\n");
    delete[] pts;
    delete[] w;
    delete[] knots;
    return std::fclose(f);
}

int AcisUtil_DumpBs3Surface(bs3_surface sur, const char* path) {
    if (!sur || path == nullptr) return 0;
    FILE* f = std::fopen(path, "w");
    if (f == nullptr) return 0;
    int dim = 0, fu = 0, fv = 0, pu = 0, pv = 0, nu = 0, nv = 0, du = 0, dv = 0, nuk = 0, nvk = 0;
    logical ru = FALSE, rv = FALSE;
    position* pts = nullptr;
    double *w = nullptr, *uk = nullptr, *vk = nullptr;
    bs3_surface_to_array(sur, dim, ru, rv, fu, fv, pu, pv, nu, nv, pts, w, du, nuk, uk, dv, nvk, vk);
    std::fprintf(f, "BS3 Surface data:\n");
    std::fprintf(f, "U, V degrees: %d, %d\n", du, dv);
    std::fprintf(f, "U, V number of control points: %d, %d\n", nu, nv);
    std::fprintf(f, "U knot vector: %d knots\n\t", nuk);
    WriteKnots(f, nuk, uk);
    std::fprintf(f, "\nV knot vector: %d knots\n\t", nvk);
    WriteKnots(f, nvk, vk);
    std::fprintf(f, "\nControl Points: (Column major, ACIS BS3 style)\n");
    const bool rational = (ru || rv) && w != nullptr;
    for (int i = 0; i < nu * nv; ++i) WritePoint(f, pts[i], rational ? &w[i] : nullptr);
    std::fprintf(f, "\n***** END OF DATA *****\n");
    delete[] pts;
    delete[] w;
    delete[] uk;
    delete[] vk;
    return std::fclose(f);
}

int AcisUtil_ExportSampledSurface(bs3_surface sur, int nu, int nv, const char* base) {
    if (!sur || base == nullptr || nu < 1 || nv < 1) return 0;
    const std::string path = std::string(base) + ".dat";
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return 0;
    if (bs3_surface_accurate_derivs(sur) < 2) {
        std::fprintf(f, "-1 -1\nDerivatives upto the second order cannot be computed accurately!\n");
        return std::fclose(f);
    }
    std::fprintf(f, "%d %d\n", nu, nv);
    const interval ru = bs3_surface_range_u(sur), rv = bs3_surface_range_v(sur);
    const double du = ru.length() / nu, dv = rv.length() / nv;
    double u = ru.start_pt();
    for (int i = 0; i < nu; ++i, u += du) {
        if (i == nu - 1) u = ru.end_pt();
        double v = rv.start_pt();
        for (int j = 0; j < nv; ++j, v += dv) {
            if (j == nv - 1) v = rv.end_pt();
            position P;
            vector d1[2], d2[3];
            bs3_surface_eval(par_pos(u, v), sur, P, d1, d2);
            const unit_vector N = bs3_surface_normal(par_pos(u, v), sur);
            std::fprintf(f, "%f %f", u, v);
            const vector cols[] = {P - position(0, 0, 0), N, d1[0], d1[1], d2[0], d2[1], d2[2]};
            for (const vector& c : cols) std::fprintf(f, " %8.3f %8.3f %8.3f", c.x(), c.y(), c.z());
            std::fprintf(f, "\n");
        }
    }
    return std::fclose(f);
}

char* AcisUtil_CopyString(const char* text) {
    if (text == nullptr) return nullptr;
    const std::size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}
