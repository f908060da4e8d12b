#include "animator/display/primitives/DisplayPIconShapes.h"

#include <cmath>
#include <cstring>

#include "animator/display/DLArrays.h"
#include "animator/display/engine/ZorvEngine.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/geometry/DLPolygonNormals.h"
#include "animator/display/list/DisplayList.h"

using namespace Engine3D;

namespace {

constexpr float kRadians = 0.017453292f;

// Every polygon's normal = its centre / radius (zero normals for a radius of 0).
void NormalsFromCentres(DLPolygonArray* polygons, const DLVectorArray* points, float radius) {
    const int32_t count = DL_PolygonCount(polygons);
    for (int32_t i = 0; i < count; ++i) {
        DLPolygonRecord* polygon = DL_PolygonAt(polygons, i);
        float centre[3];
        DL_PolygonCentreF(polygon, points, centre);
        for (int k = 0; k < 3; ++k) polygon->normal[k] = radius != 0.0f ? centre[k] / radius : 0.0f;
    }
}

// The point of a sphere at polar angle t and azimuth p (degrees), as the dome and the globe place it.
void SpherePoint(float radius, float t, float p, double out[3]) {
    const float tr = t * kRadians, pr = -p * kRadians;
    const float st = std::sin(tr), ct = std::cos(tr), sp = std::sin(pr), cp = std::cos(pr);
    // sin(-p) = -sin p: x = R sin t sin p, y = -R sin t cos p.
    out[0] = -radius * st * sp;
    out[1] = -radius * st * cp;
    out[2] = radius * ct;
}

}  // namespace

// ---- Pyramid -------------------------------------------------------------------------------------------------

DisplayPPyramid::DisplayPPyramid() : DisplayPPyramid(0) {}

DisplayPPyramid::DisplayPPyramid(int32_t mode) : DisplayPrimitive(mode, false) {
    points = DL_NewVectorArray(12, kDLFloatTriples);
    BeginPolygons();
    for (int32_t t = 0; t < 4; ++t) {
        for (int32_t k = 0; k < 3; ++k) DL_AddPolygonVertex(&polygons, 3 * t + k);
        DL_ClosePolygon(&polygons);
    }
    EndPolygons();
    SetSize(1.0f, 1.0f, 1.0f);
}

void DisplayPPyramid::SetSize(float d, float h, float w) {
    if (d == depth && h == height && w == width) return;
    depth = d, height = h, width = w;
    const double x = w / 2.0, y = h / 2.0;
    const double corners[5][2] = {{-x, -y}, {x, -y}, {x, y}, {-x, y}, {-x, -y}};
    for (int32_t t = 0; t < 4; ++t) {
        SetPoint(3 * t, 0, 0, 0);
        SetPoint(3 * t + 1, corners[t][0], corners[t][1], d);
        SetPoint(3 * t + 2, corners[t + 1][0], corners[t + 1][1], d);
    }
    RefreshBounds();
    DL_ComputePolygonNormals(polygons, points);
}

// ---- Disk ----------------------------------------------------------------------------------------------------

DisplayPDisk::DisplayPDisk() : DisplayPDisk(0) {}

DisplayPDisk::DisplayPDisk(int32_t mode) : DisplayPrimitive(mode, false) {
    points = DL_NewVectorArray(41, kDLFloatTriples);
    SetDistanceAndRadius(1.0f, 0.5f);
    BeginPolygons();
    const float up[3] = {0, 0, 1};
    for (int32_t i = 1; i <= 40; ++i) {
        const int32_t triangle[3] = {0, i, i == 40 ? 1 : i + 1};
        AddPolygonWithNormal(triangle, 3, up);
    }
    EndPolygons();
}

void DisplayPDisk::SetDistanceAndRadius(float d, float r) { SetShape(d, r, facing); }

void DisplayPDisk::SetShape(float d, float r, int32_t newFacing) {
    if (d == distance && r == radius && newFacing == facing) return;
    distance = d, radius = r, facing = newFacing;
    SetAnchorOnAxis(distance, 2);
    if (points) WritePoints();
}

void DisplayPDisk::WritePoints() {
    if (facing < 0 || facing > 2) return;
    const double d = distance;
    const double centre[3][3] = {{0, 0, d}, {d, 0, 0}, {0, d, 0}};
    SetPoint(0, centre[facing][0], centre[facing][1], centre[facing][2]);
    const float step = 360.0f / 39.0f;
    float angle = 0.0f;
    for (int32_t i = 1; i <= 40; ++i, angle += step) {
        const float a = angle * kRadians;
        const double s = radius * std::sin(a), c = radius * std::cos(a);
        if (facing == 0) SetPoint(i, s, c, d);
        else if (facing == 1) SetPoint(i, d, c, s);
        else SetPoint(i, c, d, s);
    }
    RefreshBounds();
}

// ---- Dome ----------------------------------------------------------------------------------------------------

DisplayPDome::DisplayPDome() : DisplayPDome(0) {}

DisplayPDome::DisplayPDome(int32_t mode) : DisplayPrimitive(mode, false) {
    points = DL_NewVectorArray(144, kDLFloatTriples);
    polygons = DL_NewPolygonArray(0);
    DL_BeginPolygons(polygons);
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t i = 0; i < 5; ++i)
            for (int32_t j = 0; j < 5; ++j) {
                const int32_t b = 36 * k + 6 * i + j;
                for (const int32_t v : {b, b + 1, b + 7, b + 6}) DL_AddPolygonVertex(&polygons, v);
                DL_ClosePolygon(&polygons);
            }
    DL_EndPolygons(&polygons);
    SetRadiusAndAngle(0.5f, 90.0f);
    RebuildLinks();
}

void DisplayPDome::SetRadiusAndAngle(float r, float angle) {
    if (r == radius && angle == capAngle) return;
    radius = r, capAngle = angle;
    SetAnchorOnAxis(radius, 2);
    if (points) {
        const float polarStep = capAngle / 5.0f;
        for (int32_t k = 0; k < 4; ++k) {
            float t = 0.0f;
            for (int32_t i = 0; i < 6; ++i, t += polarStep) {
                for (int32_t j = 0; j < 6; ++j) {
                    double p[3];
                    SpherePoint(radius, t, float(90 * k + 18 * j), p);
                    DL_VectorSet(points, 36 * k + 6 * i + j, p);
                }
            }
        }
        RefreshBounds();
    }
    if (polygons) NormalsFromCentres(polygons, points, radius);
}

// ---- Globe ---------------------------------------------------------------------------------------------------

DisplayPGlobe::DisplayPGlobe() : DisplayPGlobe(0) {}

DisplayPGlobe::DisplayPGlobe(int32_t mode) : DisplayPrimitive(mode, false) {
    points = DL_NewVectorArray(336, kDLFloatTriples);
    SetRadius(0.5f);
    BeginPolygons();
    for (int32_t k = 0; k < 8; ++k)
        for (int32_t i = 0; i < 5; ++i)
            for (int32_t j = 0; j < 6; ++j) {
                const int32_t c = 42 * k + 7 * i + j;
                for (const int32_t v : {c, c + 1, c + 8, c + 7}) DL_AddPolygonVertex(&polygons, v);
                DL_ClosePolygon(&polygons);
            }
    DL_EndPolygons(&polygons);
    NormalsFromCentres(polygons, points, radius);
    RebuildLinks();
}

void DisplayPGlobe::SetRadius(float r) {
    if (r == radius) return;
    radius = r;
    if (!points) return;
    for (int32_t k = 0; k < 8; ++k) {
        float t = k < 4 ? 0.0f : 90.0f;
        for (int32_t i = 0; i < 6; ++i, t += 90.0f / 5.0f) {
            float p = 90.0f * float(k % 4);
            for (int32_t j = 0; j < 7; ++j, p += 90.0f / 6.0f) {
                double at[3];
                SpherePoint(radius, t, p, at);
                DL_VectorSet(points, 42 * k + 7 * i + j, at);
            }
        }
    }
    RefreshBounds();
}

// ---- Radial light -----------------------------------------------------------------------------------------------

DisplayPLightRadial::DisplayPLightRadial() : DisplayPrimitive(1003, true) {
    screenSize = 40.0f;
    points = DL_NewVectorArray(256, kDLFloatTriples);
    constexpr double kToRadians = 0.0174532924;
    const float longitudeStep = 360.0f / 19.0f;
    for (int32_t i = 0; i <= 10; ++i) {
        const double phi = (-90.0 + 18.0 * i) * kToRadians;
        float theta = 0.0f;
        for (int32_t j = 0; j < 20; ++j, theta += longitudeStep) {
            const double t = -double(theta) * kToRadians;
            SetPoint(20 * i + j, 0.125 * std::cos(phi) * std::sin(t), -0.125 * std::sin(phi),
                     0.125 * std::cos(phi) * std::cos(t));
        }
    }
    int32_t n = 220;
    for (int32_t axis = 0; axis < 3; ++axis)
        for (const double sign : {1.0, -1.0}) {
            double inner[3] = {0, 0, 0}, outer[3] = {0, 0, 0};
            inner[axis] = 0.125 * sign, outer[axis] = 0.5 * sign;
            DL_VectorSet(points, n++, inner);
            DL_VectorSet(points, n++, outer);
        }
    const double a = 0.125 * 0.707106781, c = 0.5 * 0.707106781;
    const double signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    // yz, xz and xy planes: the two coordinates of the plane, the third zero.
    const int32_t planes[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    for (const auto& plane : planes)
        for (const auto& sign : signs) {
            double inner[3] = {0, 0, 0}, outer[3] = {0, 0, 0};
            inner[plane[0]] = a * sign[0], inner[plane[1]] = a * sign[1];
            outer[plane[0]] = c * sign[0], outer[plane[1]] = c * sign[1];
            DL_VectorSet(points, n++, inner);
            DL_VectorSet(points, n++, outer);
        }
    RefreshBounds();

    BeginPolygons();
    for (int32_t i = 0; i < 10; ++i) {
        auto quad = [&](int32_t p0, int32_t p1, int32_t p2, int32_t p3) {
            for (const int32_t v : {p0, p1, p2, p3}) DL_AddPolygonVertex(&polygons, v);
            DLPolygonRecord* record = DL_ClosePolygon(&polygons);
            float centre[3];
            DL_PolygonCentreF(record, points, centre);
            for (int k = 0; k < 3; ++k) record->normal[k] = 2.0f * centre[k];
        };
        for (int32_t k = 0; k < 19; ++k) quad(20 * i + k, 20 * i + k + 1, 20 * i + k + 21, 20 * i + k + 20);
        quad(20 * i + 19, 20 * i, 20 * i + 20, 20 * i + 39);
    }
    const float none[3] = {0, 0, 0};
    for (int32_t m = 0; m < 18; ++m) {
        const int32_t ray[2] = {220 + 2 * m, 221 + 2 * m};
        AddPolygonWithNormal(ray, 2, none);
    }
    EndPolygons();
}

bool DisplayPLightRadial::Draw(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                               uint32_t colour) {
    Zorv_Engine* engine = list.engine;
    const Zorv_Color color(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour));
    double adjusted[4][4];
    AdjustedMatrix(view, matrix, adjusted);
    if (!matrix) ApplyScreenSize(view, adjusted);   // a null matrix places the symbol at the origin
    list.edges = links;
    list.points = points;
    list.normals = normals;
    list.polygons = polygons;
    if ((drawMode >= 1 && drawMode <= 3) || drawMode == 1000 || drawMode == 1002 || drawMode == 1003) {
        engine->SetMaterialOn(false);
        engine->SetColor(color);
        engine->SetMatrix(Zorv_Matrix(&adjusted[0][0]), 0);
    } else if ((drawMode >= 4 && drawMode <= 9) || drawMode == 1001) {
        engine->SetMaterialOn(true);
        engine->SetMaterial(Zorv_Material(color));
        engine->SetMatrix(Zorv_Matrix(&adjusted[0][0]), 1);
    }
    return list.Draw(drawMode);
}

// ---- Tent ------------------------------------------------------------------------------------------------------

DisplayPTent::DisplayPTent() : DisplayPTent(0) {}

DisplayPTent::DisplayPTent(int32_t mode) : DisplayPrimitive(mode, false) {
    points = DL_NewVectorArray(41, kDLFloatTriples);
    capPoints = DL_NewVectorArray(81, kDLFloatTriples);
    const double origin[3] = {0, 0, 0};
    DL_VectorSet(capPoints, 80, origin);   // never part of a polygon; kept defined
    SetShape(1.0f, 0.5f);
    capPolygons = DL_NewPolygonArray(0);
    DL_BeginPolygons(capPolygons);
    for (int32_t q = 0; q < 4; ++q)
        for (int32_t k = 0; k < 10; ++k) {
            for (const int32_t v : {20 * q + k, 20 * q + k + 1, 20 * q + k + 10}) DL_AddPolygonVertex(&capPolygons, v);
            DL_ComputePolygonNormal(DL_ClosePolygon(&capPolygons), capPoints);
        }
    DL_EndPolygons(&capPolygons);
    BeginPolygons();
    for (int32_t q = 0; q < 4; ++q)
        for (int32_t i = 1; i <= 9; ++i) AddPolygon({0, 10 * q + i, 10 * q + i + 1});
    EndPolygons();
}

DisplayPTent::~DisplayPTent() {
    DL_FreeVectorArray(&capPoints);
    DL_FreePolygonArray(&capPolygons);
}

void DisplayPTent::SetShape(float h, float r) {
    if (h == height && r == radius) return;
    height = h, radius = r;
    for (int32_t q = 0; q < 4; ++q) {
        float angle = float(90 * q);
        for (int32_t k = 0; k < 10; ++k, angle += 10.0f) {
            const float t = angle * kRadians;
            const double rim[3] = {r * std::sin(t), r * std::cos(t), h};
            const double centre[3] = {0, 0, h};
            DL_VectorSet(points, 1 + 10 * q + k, rim);
            DL_VectorSet(capPoints, 20 * q + k, rim);
            DL_VectorSet(capPoints, 20 * q + 10 + k, centre);
        }
    }
    SetPoint(0, 0, 0, 0);
    RefreshBounds();
    if (polygons) DL_ComputePolygonNormals(polygons, points);
    if (capPolygons) DL_ComputePolygonNormals(capPolygons, capPoints);
}
