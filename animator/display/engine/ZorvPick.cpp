// Software picking and facing tests.
#include "animator/display/engine/ZorvPick.h"

#include "util/M3D.h"

#include <cmath>

namespace Engine3D {

namespace {

void ToDouble44(const Zorv_Matrix& matrix, double out[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = matrix.m[i * 4 + j];
}

Zorv_Point Transformed(const Zorv_Matrix& matrix, const Zorv_Point& p) {
    Zorv_Point q = p;
    matrix.Transform(q);
    return q;
}

// Even-odd crossing rule; the first edge runs from the last vertex.
bool InsidePolygon(double px, double py, const double xs[], const double ys[], int count) {
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const bool spans = (ys[i] <= py && py < ys[j]) || (ys[j] <= py && py < ys[i]);
        if (spans && px < xs[i] + (xs[j] - xs[i]) * (py - ys[i]) / (ys[j] - ys[i])) inside = !inside;
    }
    return inside;
}

} // namespace

Zorv_Matrix Zorv_EyeViewMatrix(const Zorv_Camera& c) {
    Zorv_Matrix view;
    view.LookAt(c.eye.x, c.eye.y, c.eye.z, -c.direction.x, -c.direction.y, -c.direction.z, c.up.x, c.up.y, c.up.z);
    return view;
}

// ---- Zorv_PickHelper ----------------------------------------------------------------------------------------

Zorv_PickHelper::Zorv_PickHelper(const FWRect& rect) : portRect(rect) {}

void Zorv_PickHelper::SetCamera(const Zorv_Camera& c) {
    camera = c;
    cameraChanged = true;
}

void Zorv_PickHelper::SetModelMatrix(const Zorv_Matrix& matrix) {
    model = matrix;
    modelChanged = true;
}

void Zorv_PickHelper::Update() {
    if (!cameraChanged && !modelChanged) return;
    if (cameraChanged) view = Zorv_EyeViewMatrix(camera);
    cameraChanged = modelChanged = false;
    projection = model;
    projection.PreMultiply(view);
    const float width = float(portRect.Width()), height = float(portRect.Height());
    if (camera.perspective) {
        float h = camera.top - camera.bottom;
        if (!(h > 0.0f)) h = 1e-10f;
        float w = camera.right - camera.left;
        if (w == 0.0f) w = 1e-10f;
        // The software engine's projection: the frustum window at depth 1 fills the port; eye-space x
        // runs against the pixels (the view's side vector is direction x up) and y against the rows.
        horizontalFactor = -(width / w);
        verticalFactor = -(height / h);
    } else {
        horizontalFactor = width / (camera.left - camera.right);
        verticalFactor = height / (camera.bottom - camera.top);
        projection.Scale(horizontalFactor, verticalFactor, 1.0f);
    }
    projection.Translate(width / 2, height / 2, 0.0);
    inverse = projection;
    inverse.Invert();
}

bool Zorv_PickHelper::ToPixels(const Zorv_Point& point, Zorv_Point& pixels) {
    Update();
    const Zorv_Point q = Transformed(projection, point);
    if (!camera.perspective) {
        pixels = q;
        return true;
    }
    if (!(q.z >= camera.near)) return false;
    const float halfWidth = portRect.Width() / 2.0f, halfHeight = portRect.Height() / 2.0f;
    pixels.x = (q.x - halfWidth) * horizontalFactor / q.z + halfWidth;
    pixels.y = (q.y - halfHeight) * verticalFactor / q.z + halfHeight;
    pixels.z = q.z;
    return true;
}

float Zorv_PickHelper::Depth(const Zorv_Point& point) {
    Update();
    return Transformed(projection, point).z;
}

bool Zorv_PickHelper::PickPoint(const Zorv_Point2D& p, Zorv_Point& hit, const Zorv_Point* vertices, int count) {
    if (count < 1 || count > 4) return false;
    Update();
    if (count <= 2) {
        Zorv_Point pixels[2];
        for (int i = 0; i < count; ++i)
            if (!ToPixels(vertices[i], pixels[i])) return false;
        if (count == 1) {
            const double dx = p.x - pixels[0].x, dy = p.y - pixels[0].y;
            if (!(dx * dx + dy * dy <= 4.0)) return false;
            hit = vertices[0];
            return true;
        }
        const Zorv_Point& a = pixels[0];
        const Zorv_Point& b = pixels[1];
        const double abx = b.x - a.x, aby = b.y - a.y;
        const double lengthSquared = abx * abx + aby * aby;
        if (!(lengthSquared > 0.0)) return false;
        const double t = (abx * (p.x - a.x) + aby * (p.y - a.y)) / lengthSquared;
        if (t < 0.0 || t > 1.0) return false;
        const double cx = a.x + t * abx - p.x, cy = a.y + t * aby - p.y;
        if (cx * cx + cy * cy > 10.0) return false;
        const double f = std::sqrt((p.x - b.x) * (p.x - b.x) + (p.y - b.y) * (p.y - b.y)) / std::sqrt(lengthSquared);
        // Pick-space points of the two ends; with perspective the screen fraction becomes the fraction
        // along the segment in eye space.
        const Zorv_Point qa = Transformed(projection, vertices[0]);
        const Zorv_Point qb = Transformed(projection, vertices[1]);
        double u = f;
        if (camera.perspective) {
            const double denominator = f * qb.z + (1.0 - f) * qa.z;
            u = denominator != 0.0 ? f * qb.z / denominator : f;
        }
        hit = Zorv_Point(float(qb.x + u * (qa.x - qb.x)), float(qb.y + u * (qa.y - qb.y)),
                         float(qb.z + u * (qa.z - qb.z)));
        inverse.Transform(hit);
        return true;
    }

    Zorv_Point q[4];
    for (int i = 0; i < count; ++i) q[i] = Transformed(projection, vertices[i]);
    double xs[4], ys[4];
    if (!camera.perspective) {
        for (int i = 0; i < count; ++i) xs[i] = q[i].x, ys[i] = q[i].y;
        if (!InsidePolygon(p.x, p.y, xs, ys, count)) return false;
        const double n[3] = {double(q[1].y - q[0].y) * (q[2].z - q[0].z) - double(q[1].z - q[0].z) * (q[2].y - q[0].y),
                             double(q[1].z - q[0].z) * (q[2].x - q[0].x) - double(q[1].x - q[0].x) * (q[2].z - q[0].z),
                             double(q[1].x - q[0].x) * (q[2].y - q[0].y) - double(q[1].y - q[0].y) * (q[2].x - q[0].x)};
        double z = 0.0;
        if (n[2] != 0.0) z = q[0].z - (n[0] * (p.x - q[0].x) + n[1] * (p.y - q[0].y)) / n[2];
        hit = Zorv_Point(p.x, p.y, float(z));
        inverse.Transform(hit);
        return true;
    }

    // Perspective: the ray from the eye through the pixel meets the polygon's plane in front of the near
    // plane, and the meeting point lies inside the polygon (tested with the plane turned toward z).
    const double halfWidth = portRect.Width() / 2.0, halfHeight = portRect.Height() / 2.0;
    double e[4][3];
    for (int i = 0; i < count; ++i) e[i][0] = q[i].x - halfWidth, e[i][1] = q[i].y - halfHeight, e[i][2] = q[i].z;
    const double d[3] = {(p.x - halfWidth) / horizontalFactor, (p.y - halfHeight) / verticalFactor, 1.0};
    const double a[3] = {e[1][0] - e[0][0], e[1][1] - e[0][1], e[1][2] - e[0][2]};
    const double b[3] = {e[2][0] - e[0][0], e[2][1] - e[0][1], e[2][2] - e[0][2]};
    const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double nd = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
    if (nd == 0.0) return false;
    const double t = (n[0] * e[0][0] + n[1] * e[0][1] + n[2] * e[0][2]) / nd;
    if (!(t > 0.0) || !(t * d[2] >= camera.near)) return false;   // behind the eye or nearer than the near plane
    const double meet[3] = {t * d[0], t * d[1], t * d[2]};
    Zorv_Matrix turn;
    turn.SetRotationToward(n[0], n[1], n[2]);
    for (int i = 0; i < count; ++i) {
        Zorv_Point v(float(e[i][0]), float(e[i][1]), float(e[i][2]));
        turn.Transform(v);
        xs[i] = v.x, ys[i] = v.y;
    }
    Zorv_Point turned{float(meet[0]), float(meet[1]), float(meet[2])};
    turn.Transform(turned);
    if (!InsidePolygon(turned.x, turned.y, xs, ys, count)) return false;
    hit = Zorv_Point(float(meet[0] + halfWidth), float(meet[1] + halfHeight), float(meet[2]));
    inverse.Transform(hit);
    return true;
}

bool Zorv_PickHelper::PickRect(const Zorv_Point2D& topLeft, const Zorv_Point2D& bottomRight,
                               const Zorv_Point* vertices, int count) {
    if (count < 1 || count > 4) return false;
    for (int i = 0; i < count; ++i) {
        Zorv_Point pixels;
        if (!ToPixels(vertices[i], pixels)) return false;
        if (pixels.x < topLeft.x || pixels.x > bottomRight.x || pixels.y < topLeft.y || pixels.y > bottomRight.y)
            return false;
    }
    return true;
}

// ---- Zorv_CullHelper ----------------------------------------------------------------------------------------

void Zorv_CullHelper::SetCamera(const Zorv_Camera& c) {
    camera = c;
    cameraChanged = matrixChanged = true;
}

void Zorv_CullHelper::SetModelMatrix(const Zorv_Matrix& matrix) {
    model = matrix;
    matrixChanged = true;
}

bool Zorv_CullHelper::IsCulled(int32_t cullMode, const Zorv_Point& point, const Zorv_Point& normal) {
    if (cullMode == 0) return false;
    if (cameraChanged) view = Zorv_EyeViewMatrix(camera);
    if (cameraChanged || matrixChanged) {
        double m[4][4], v[4][4];
        ToDouble44(model, m);
        ToDouble44(view, v);
        M3D_MatMultiply(m, v, modelview);
        M3D_MatNormalMatrix(modelview, normalMatrix);
    }
    cameraChanged = matrixChanged = false;
    return Zorv_FacingCulled(cullMode, camera.perspective, modelview, normalMatrix, point, normal);
}

bool Zorv_FacingCulled(int32_t cullMode, bool perspective, const double modelview[4][4],
                       const double normalMatrix[4][4], const Zorv_Point& point, const Zorv_Point& normal) {
    if (cullMode != 1 && cullMode != 2) return false;
    double n[3];
    for (int j = 0; j < 3; ++j)
        n[j] = normal.x * normalMatrix[0][j] + normal.y * normalMatrix[1][j] + normal.z * normalMatrix[2][j];
    double value = n[2];
    if (perspective) {
        double p[3] = {point.x, point.y, point.z};
        M3D_TransformPoint(modelview, p);
        value = p[0] * n[0] + p[1] * n[1] + p[2] * n[2];
    }
    return cullMode == 1 ? value > 0.0 : value <= 0.0;
}

} // namespace Engine3D
