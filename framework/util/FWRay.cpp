// Rays for the spatial index: making and inspecting ray records, and triangle normals.
#include "framework/util/FWRay.h"

#include <cmath>

namespace {

uint32_t gRayCounter = 0;

void Copy(float to[3], const float from[3]) {
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

}  // namespace

bool FW_NormalizeFloat3(float v[3]) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (std::fabs(length - 1.0f) <= 1e-7f) return true;
    // A zero-length vector has no direction: it stays zero rather than becoming NaN.
    if (!(length > 0) || !std::isfinite(length)) return false;
    float scale = 1.0f / length;
    for (int i = 0; i < 3; ++i) v[i] *= scale;
    return true;
}

uint32_t FW_MakeRay(FWRay& ray, const float origin[3], const float end[3]) {
    Copy(ray.origin, origin);
    Copy(ray.end, end);
    for (int i = 0; i < 3; ++i) ray.direction[i] = end[i] - origin[i];
    FW_NormalizeFloat3(ray.direction);
    ray.number = gRayCounter++;
    return ray.number;
}

uint32_t FW_MakeRayFromCoords(FWRay& ray, float ox, float oy, float oz, float ex, float ey, float ez) {
    const float origin[3] = {ox, oy, oz};
    const float end[3] = {ex, ey, ez};
    return FW_MakeRay(ray, origin, end);
}

uint32_t FW_MakeRayFromParts(FWRay& ray, const float origin[3], const float end[3], const float direction[3]) {
    Copy(ray.origin, origin);
    Copy(ray.end, end);
    Copy(ray.direction, direction);
    ray.number = gRayCounter++;
    return ray.number;
}

double FW_RayLength(const FWRay& ray) {
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        double d = static_cast<double>(ray.end[i]) - ray.origin[i];
        sum += d * d;
    }
    return std::sqrt(sum);
}

int FW_DominantAxis(const FWRay& ray) {
    const float* d = ray.direction;
    if (d[0] > d[1] && d[0] > d[2]) return 0;
    if (d[1] > d[0] && d[1] > d[2]) return 1;
    return 2;
}

void FW_NegateRayEnd(FWRay& ray) {
    for (int i = 0; i < 3; ++i) {
        ray.end[i] = -ray.end[i];
        ray.direction[i] = -ray.direction[i];
    }
}

bool FW_TriangleNormal(const float p0[3], const float p1[3], const float p2[3], float normal[3]) {
    float a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = p1[i] - p0[i];
        b[i] = p2[i] - p1[i];
    }
    normal[0] = a[1] * b[2] - a[2] * b[1];
    normal[1] = a[2] * b[0] - a[0] * b[2];
    normal[2] = a[0] * b[1] - a[1] * b[0];
    if (!FW_NormalizeFloat3(normal)) {
        normal[0] = normal[1] = normal[2] = 0;
        return false;
    }
    return true;
}
