#include "animator/display/geometry/DLBoundsWireframe.h"

namespace {

struct Builder {
    double* points;   // double triples
    DLLinkEntry* lines;
    int32_t pointCount = 0;
    int32_t lineCount = 0;
    int32_t segments;

    int32_t AddPoint(const float p[3]) {
        double* out = points + 3 * pointCount;
        out[0] = p[0], out[1] = p[1], out[2] = p[2];
        return pointCount++;
    }
    // Joins the later point to the earlier one.
    void AddLine(int32_t later, int32_t earlier) { lines[lineCount++] = {later, earlier, 0, 0, -1}; }

    void AddEdge(const float a[3], const float b[3]) {
        int32_t previous = AddPoint(a);
        int differing = 0, axis = 0;
        for (int k = 0; k < 3; ++k)
            if (a[k] != b[k]) ++differing, axis = k;
        float p[3] = {a[0], a[1], a[2]};
        // Along one axis the step is added point by point; otherwise each point is interpolated.
        const double step = differing == 1 ? (double(b[axis]) - double(a[axis])) / segments : 0.0;
        const double inverse = 1.0 / segments;
        for (int32_t i = 1; i <= segments; ++i) {
            if (differing == 1) {
                p[axis] = float(p[axis] + step);
            } else {
                double t = i * inverse;
                for (int k = 0; k < 3; ++k) p[k] = float(a[k] + (b[k] - a[k]) * t);
            }
            int32_t current = AddPoint(p);
            AddLine(current, previous);
            previous = current;
        }
    }
};

void Midpoint(const float a[3], const float b[3], float out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = float(a[k] + (b[k] - a[k]) * 0.5);
}

} // namespace

void DL_BoundsWireframe(const DLBounds* bounds, int32_t n, DLLinkArray** lines, DLVectorArray** points) {
    if (!bounds || !lines || !points || bounds->dimension < 0 || bounds->dimension > 3 || n < 1) return;
    int32_t pointTotal, lineTotal;
    switch (bounds->dimension) {
    case 0: pointTotal = 1, lineTotal = 1; break;
    case 1: pointTotal = n + 1, lineTotal = n; break;
    case 2: pointTotal = 4 * n + 4, lineTotal = 4 * n; break;
    default: pointTotal = 15 * n + 15, lineTotal = 15 * n; break;
    }
    DLVectorArray* pointArray = DL_NewVectorArray(pointTotal, kDLDoubleTriples);
    DLLinkArray* lineArray = nullptr;
    try {
        lineArray = DL_NewLinkArray(lineTotal, true);
    } catch (...) {
        DL_FreeVectorArray(&pointArray);
        throw;
    }
    Builder b{static_cast<double*>(DL_VectorData(pointArray)), DL_FirstLink(lineArray), 0, 0, n};
    const auto& c = bounds->corners;
    switch (bounds->dimension) {
    case 0: b.AddLine(b.AddPoint(c[0]), 0); break;
    case 1: b.AddEdge(c[0], c[1]); break;
    case 2:
        for (int i = 0; i < 4; ++i) b.AddEdge(c[i], c[(i + 1) % 4]);
        break;
    default: {
        for (int i = 0; i < 4; ++i) b.AddEdge(c[i], c[(i + 1) % 4]);
        for (int i = 0; i < 4; ++i) b.AddEdge(c[4 + i], c[4 + (i + 1) % 4]);
        for (int i = 0; i < 4; ++i) b.AddEdge(c[i], c[i + 4]);
        float m01[3], m45[3], m67[3];
        Midpoint(c[0], c[1], m01);
        Midpoint(c[4], c[5], m45);
        Midpoint(c[6], c[7], m67);
        b.AddEdge(m01, m45);
        b.AddEdge(m45, m67);
        b.AddEdge(m67, m01);
        break;
    }
    }
    *points = pointArray;
    *lines = lineArray;
}
