// Map projections: points and directions in map space turned into map coordinates (u, v in texels of the crop,
// w along the projection's depth axis), with tangents for bump maps, the displacement direction, reflected
// directions and the per-facet projection of vertices.
#include <cmath>

#include "renderengine/frame/Maps.h"

namespace {

using Real = long double;

void Transform4(const float m[16], float* x, float* y, float* z) {
    float a = *x, b = *y, c = *z;
    *x = a * m[0] + b * m[4] + c * m[8] + m[12];
    *y = a * m[1] + b * m[5] + c * m[9] + m[13];
    *z = a * m[2] + b * m[6] + c * m[10] + m[14];
}

float Atan2(float a, float b) { return float(std::atan2(Real(a), Real(b))); }

// (a, b, c) of a projection; false for a projection number that does not project.
bool Components(uint32_t projection, float x, float y, float z, float* a, float* b, float* c) {
    switch (projection) {
    case 0: case 1: case 4: case 250: *a = x; *b = y; *c = z; return true;
    case 249: *a = -x; *b = y; *c = z; return true;
    case 251: *a = -x; *b = z; *c = y; return true;
    case 252: *a = x; *b = z; *c = y; return true;
    case 253: *a = -z; *b = y; *c = x; return true;
    case 254: *a = z; *b = y; *c = x; return true;
    case 2: case 7:
        *a = Atan2(x, -z);
        *b = y;
        *c = float(std::sqrt(Real(x) * x + Real(z) * z));
        return true;
    case 3: case 8: {
        Real r = std::sqrt(Real(x) * x + Real(y) * y + Real(z) * z);
        float rf = float(r);
        float t = y / rf;
        *a = Atan2(x, -z);
        *b = float(std::atan2(Real(t), std::sqrt(1.0L - Real(t) * t)));
        *c = rf;
        return true;
    }
    case 5: case 6: {
        float inverse = 1.0f / z;
        *a = x * inverse;
        *b = y * inverse;
        *c = z;
        return true;
    }
    default: return false;
    }
}

void Scale(const MapListEntry* map, float a, float b, float c, float* x, float* y, float* z) {
    *x = map->uOffset + map->uScale * a;
    *y = map->vOffset + map->vScale * b;
    *z = map->wOffset + map->wScale * c;
}

void Combine(float s, const float* v, float out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = s * v[i];
}

}  // namespace

void Map_Project(const MapListEntry* map, uint32_t projection, float* x, float* y, float* z) {
    float a, b, c;
    if (!Components(projection, *x, *y, *z, &a, &b, &c)) return;
    Scale(map, a, b, c, x, y, z);
}

void Map_ProjectWithTangents(const MapListEntry* map, uint32_t projection, const float frame[9], float* x, float* y,
                             float* z, float ut[3], float vt[3]) {
    float px = *x, py = *y, pz = *z;
    float a, b, c;
    if (!Components(projection, px, py, pz, &a, &b, &c)) return;
    float su = map->uScale < 0.0f ? -1.0f : 1.0f;
    float sv = map->vScale < 0.0f ? -1.0f : 1.0f;
    const float* f0 = frame;
    const float* f1 = frame + 3;
    const float* f2 = frame + 6;
    switch (projection) {
    case 0: case 1: case 4: case 250: case 5: case 6: Combine(su, f0, ut); Combine(-sv, f1, vt); break;
    case 249: Combine(-su, f0, ut); Combine(-sv, f1, vt); break;
    case 254: Combine(su, f2, ut); Combine(-sv, f1, vt); break;
    case 253: Combine(-su, f2, ut); Combine(-sv, f1, vt); break;
    case 252: Combine(su, f0, ut); Combine(-sv, f2, vt); break;
    case 251: Combine(-su, f0, ut); Combine(-sv, f2, vt); break;
    case 2: case 7: case 3: case 8: {
        float A[3], B[3];
        Combine(su, f0, A);
        Combine(-sv, f1, B);
        Real theta = std::atan2(Real(px), Real(-pz));
        float co = float(std::cos(theta)), si = float(std::sin(theta));
        if (projection == 2 || projection == 7) {
            ut[0] = A[0] * co - A[2] * si; ut[1] = A[1]; ut[2] = A[2] * co + A[0] * si;
            vt[0] = B[0] * co - B[2] * si; vt[1] = B[1]; vt[2] = B[2] * co + B[0] * si;
        } else {
            float r = float(std::sqrt(Real(px) * px + Real(py) * py + Real(pz) * pz));
            float t = py / r;
            Real phi = std::atan2(Real(t), std::sqrt(1.0L - Real(t) * t));
            float g = float(std::cos(phi));
            float k = A[2] * g - A[1] * t, l = B[2] * g - B[1] * t;
            ut[0] = A[0] * co - k * si; ut[1] = A[1] * g + A[2] * t; ut[2] = k * co + A[0] * si;
            vt[0] = B[0] * co - l * si; vt[1] = B[1] * g + B[2] * t; vt[2] = l * co + B[0] * si;
        }
        break;
    }
    default: break;
    }
    Scale(map, a, b, c, x, y, z);
}

void Map_ProjectForDisplacement(const MapListEntry* map, const float frame[9], float* x, float* y, float* z,
                                float d[3]) {
    uint32_t projection = map->projection;
    float px = *x, py = *y, pz = *z;
    float a, b, c;
    if (!Components(projection, px, py, pz, &a, &b, &c)) return;
    float k = map->wScale < 0.0f ? 1.0f : -1.0f;
    const float* f0 = frame;
    const float* f1 = frame + 3;
    const float* f2 = frame + 6;
    switch (projection) {
    case 0: case 1: case 4: case 250: case 5: case 6: Combine(k, f2, d); break;
    case 249: Combine(-k, f2, d); break;
    case 254: Combine(k, f0, d); break;
    case 253: Combine(-k, f0, d); break;
    case 252: Combine(k, f1, d); break;
    case 251: Combine(-k, f1, d); break;
    default: {
        Real theta = std::atan2(Real(px), Real(-pz));
        float co = float(std::cos(theta)), si = float(std::sin(theta));
        if (projection == 2 || projection == 7) {
            for (int i = 0; i < 3; ++i) d[i] = -k * si * f0[i] + k * co * f2[i];
        } else {
            float r = float(std::sqrt(Real(px) * px + Real(py) * py + Real(pz) * pz));
            float t = py / r;
            float g = float(std::cos(std::atan2(Real(t), std::sqrt(1.0L - Real(t) * t))));
            for (int i = 0; i < 3; ++i) d[i] = -k * si * g * f0[i] + k * t * f1[i] + k * co * g * f2[i];
        }
        break;
    }
    }
    Scale(map, a, b, c, x, y, z);
}

bool Map_ProjectReflected(const MapListEntry* map, uint32_t* face, const float n[3], float* x, float* y, float* z) {
    float length = float(std::sqrt(Real(*x) * *x + Real(*y) * *y + Real(*z) * *z));
    float p[3] = {*x / length, *y / length, *z / length};
    float dot = n[0] * p[0] + n[1] * p[1] + n[2] * p[2];
    float r[3] = {p[0] - 2.0f * dot * n[0], p[1] - 2.0f * dot * n[1], p[2] - 2.0f * dot * n[2]};
    const float* m = map->placement;
    switch (map->projection) {
    case 0: case 1: case 6: {
        // The ray leaves the sample's own position (not the unit direction) along R.
        float P[3] = {*x, *y, *z};
        float Q[3] = {*x + r[0], *y + r[1], *z + r[2]};
        Transform4(m, &P[0], &P[1], &P[2]);
        Transform4(m, &Q[0], &Q[1], &Q[2]);
        float d = P[2] - Q[2];
        bool answer = true;
        if ((map->flags & kMapNoSlab) == 0 && ((d >= -0.000005f) != (P[2] > 0.0f))) answer = false;
        float t = d != 0.0f ? P[2] / d : 0.0f;
        *x = map->uOffset + map->uScale * (P[0] - (P[0] - Q[0]) * t);
        *y = map->vOffset + map->vScale * (P[1] - (P[1] - Q[1]) * t);
        *face = 0;
        return answer;
    }
    case 2: case 7: case 3: case 8: {
        Transform4(m, &r[0], &r[1], &r[2]);
        *x = map->uOffset + map->uScale * Atan2(r[0], -r[2]);
        if (map->projection == 2 || map->projection == 7)
            *y = map->vOffset + map->vScale * r[1];
        else
            *y = map->vOffset + map->vScale * float(std::atan2(Real(r[1]), std::sqrt(1.0L - Real(r[1]) * r[1])));
        *face = 0;
        return true;
    }
    case 5:
        *x = map->uOffset + map->uScale * *x;
        *y = map->vOffset + map->vScale * *y;
        *face = 0;
        return true;
    case 4: {
        Transform4(m, &r[0], &r[1], &r[2]);
        if (*face == 6) {
            float ax = std::fabs(r[0]), ay = std::fabs(r[1]), az = std::fabs(r[2]);
            if (az < ay) {
                if (ax < ay) *face = r[1] < 0.0f ? 5 : 4;
                else *face = r[0] < 0.0f ? 2 : 3;
            } else if (az < ax) {
                *face = r[0] < 0.0f ? 2 : 3;
            } else {
                *face = r[2] < 0.0f ? 0 : 1;
            }
        }
        *x = r[0];
        *y = r[1];
        *z = r[2];
        return true;
    }
    default: return false;
    }
}

void Map_CubeFaceCoords(const MapListEntry* map, uint32_t face, float* x, float* y, float z) {
    float dx = *x, dy = *y, a = 0.0f, b = 0.0f;
    switch (face) {
    case 0: a = dx / z; b = -dy / z; break;
    case 1: a = dx / z; b = dy / z; break;
    case 2: a = -z / dx; b = -dy / dx; break;
    case 3: a = -z / dx; b = dy / dx; break;
    case 4: a = dx / dy; b = -z / dy; break;
    case 5: a = -dx / dy; b = -z / dy; break;
    default: break;
    }
    *x = map->uOffset + map->uScale * a;
    *y = map->vOffset + map->vScale * b;
}

uint32_t Map_ChooseProjection(const MapListEntry* map, const float n[3]) {
    const float* m = map->normalMatrix;
    float nx = n[0] * m[0] + n[1] * m[3] + n[2] * m[6];
    float ny = n[0] * m[1] + n[1] * m[4] + n[2] * m[7];
    float nz = n[0] * m[2] + n[1] * m[5] + n[2] * m[8];
    const float e = 0.001f;
    float ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
    bool cubic = map->projection == 4;
    if (az + e >= ay) {
        if (!cubic) return map->projection;
        if (ax <= az + e) return nz < 0.0f ? 249 : 250;
        return nx < 0.0f ? 254 : 253;
    }
    if (ay > ax + e) return ny < 0.0f ? 252 : 251;
    if (!cubic) return map->projection;
    return nx < 0.0f ? 254 : 253;
}

void Map_FacetDirection(const float x[3], const float y[3], const float z[3], float normal[3], bool flip) {
    float ax = x[1] - x[0], ay = y[1] - y[0], az = z[1] - z[0];
    float bx = x[2] - x[1], by = y[2] - y[1], bz = z[2] - z[1];
    float n[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
    float length = float(std::sqrt(Real(n[0]) * n[0] + Real(n[1]) * n[1] + Real(n[2]) * n[2]));
    float s = length > 0.0f ? (flip ? -1.0f : 1.0f) / length : 0.0f;
    for (int i = 0; i < 3; ++i) normal[i] = n[i] * s;
}

bool Map_FacetFacesMap(const float m[9], const float x[3], const float y[3], const float z[3], bool flip) {
    float n[3];
    Map_FacetDirection(x, y, z, n, flip);
    return n[0] * m[2] + n[1] * m[5] + n[2] * m[8] > 0.0001f;
}

namespace {

// Steps 3 to 5 of the vertex projection; project(i, x, y, z) projects vertex i in place.
template <typename ProjectVertex>
void ProjectFacet(MapListEntry* map, uint32_t projection, int32_t count, float* x, float* y, float* z,
                  ProjectVertex projectVertex) {
    if ((map->flags & kMapLinear) != 0) {
        for (int32_t i = 0; i < count; ++i) projectVertex(i, &x[i], &y[i], &z[i]);
        map->flags |= kMapInterpolated;
    } else {
        float factor = count == 3 ? 1.0f / 3.0f : 0.25f;
        float cx = 0.0f, cy = 0.0f, cz = 0.0f;
        float px[4], py[4], pz[4];
        float mx = 0.0f, my = 0.0f, mz = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            cx += x[i];
            cy += y[i];
            cz += z[i];
            px[i] = x[i];
            py[i] = y[i];
            pz[i] = z[i];
            projectVertex(i, &px[i], &py[i], &pz[i]);
            mx += px[i];
            my += py[i];
            mz += pz[i];
        }
        cx *= factor;
        cy *= factor;
        cz *= factor;
        Map_Project(map, projection, &cx, &cy, &cz);
        if (std::fabs(cx - mx * factor) < 0.25f && std::fabs(cy - my * factor) < 0.25f &&
            std::fabs(cz - mz * factor) < 0.25f) {
            for (int32_t i = 0; i < count; ++i) {
                x[i] = px[i];
                y[i] = py[i];
                z[i] = pz[i];
            }
            map->flags |= kMapInterpolated;
        } else {
            map->flags &= ~kMapInterpolated;
        }
    }
    if ((map->flags & kMapInterpolated) != 0) {
        auto allOutside = [&](const float* values, float size) {
            bool above = true, below = true;
            for (int32_t i = 0; i < count; ++i) {
                above = above && values[i] >= size;
                below = below && values[i] < 0.0f;
            }
            return above || below;
        };
        if ((map->image.uTiling == 0 && allOutside(x, map->image.cropWidth)) ||
            (map->image.vTiling == 0 && allOutside(y, map->image.cropHeight))) {
            map->flags &= ~kMapApplies;
            return;
        }
    }
    map->flags |= kMapApplies;
}

}  // namespace

void Map_ProjectVertices(MapListEntry* map, uint32_t projection, int32_t count, float* x, float* y, float* z) {
    if (count > 4) count = 4;
    for (int32_t i = 0; i < count; ++i) Transform4(map->placement, &x[i], &y[i], &z[i]);
    if ((map->flags & kMapFalloff) != 0 || (map->source != 0 && projection == 6)) {
        map->flags &= ~kMapInterpolated;
        map->flags |= kMapApplies;
        return;
    }
    ProjectFacet(map, projection, count, x, y, z,
                 [&](int32_t, float* px, float* py, float* pz) { Map_Project(map, projection, px, py, pz); });
}

void Map_ProjectVerticesWithFrames(MapListEntry* map, uint32_t projection, int32_t count, const float* frames,
                                   float* x, float* y, float* z, float* utx, float* uty, float* utz, float* vtx,
                                   float* vty, float* vtz) {
    if (count > 4) count = 4;
    for (int32_t i = 0; i < count; ++i) Transform4(map->placement, &x[i], &y[i], &z[i]);
    ProjectFacet(map, projection, count, x, y, z, [&](int32_t i, float* px, float* py, float* pz) {
        float ut[3] = {utx[i], uty[i], utz[i]}, vt[3] = {vtx[i], vty[i], vtz[i]};
        Map_ProjectWithTangents(map, projection, frames + 9 * i, px, py, pz, ut, vt);
        utx[i] = ut[0]; uty[i] = ut[1]; utz[i] = ut[2];
        vtx[i] = vt[0]; vty[i] = vt[1]; vtz[i] = vt[2];
    });
}

void Map_ProjectRecordVertices(const float matrix[16], int32_t count, float* x, float* y, float* z) {
    for (int32_t i = 0; i < count; ++i) Transform4(matrix, &x[i], &y[i], &z[i]);
}
