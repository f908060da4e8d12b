#include "animator/display/primitives/DisplayPrimitive.h"

#include <cstring>
#include <vector>

#include "animator/display/DLArrays.h"
#include "animator/display/engine/ZorvEngine.h"
#include "animator/display/geometry/DLBounds.h"
#include "animator/display/geometry/DLLinkArray.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/geometry/DLPolygonNormals.h"
#include "animator/display/geometry/EngineScopes.h"
#include "animator/display/list/DisplayList.h"
#include "animator/display/primitives/ViewState.h"

using namespace Engine3D;

DisplayPrimitive::DisplayPrimitive() : DisplayPrimitive(0, false) {}
DisplayPrimitive::DisplayPrimitive(bool keepScreenSize) : DisplayPrimitive(0, keepScreenSize) {}
DisplayPrimitive::DisplayPrimitive(int32_t drawMode, bool keepScreenSize)
    : drawMode(drawMode), keepScreenSize(keepScreenSize) {}

DisplayPrimitive::~DisplayPrimitive() { FreeMesh(); }

void DisplayPrimitive::FreeMesh() {
    DL_FreeVectorArray(&points);
    DL_FreeVectorArray(&normals);
    DL_FreePolygonArray(&polygons);
    DL_FreeLinkArray(&links);
}

// ---- Screen size ------------------------------------------------------------------------------------------

void DisplayPrimitive::SetAnchor(float x, float y, float z) {
    anchor[0] = x, anchor[1] = y, anchor[2] = z;
}

void DisplayPrimitive::SetAnchorOnAxis(float distance, int32_t axis) {
    if (axis < 0 || axis > 2) return;
    anchor[0] = anchor[1] = anchor[2] = 0.0f;
    anchor[axis] = distance;
}

float DisplayPrimitive::ScreenScaleFactor(const ViewState* view, const double matrix[4][4], float size, float x,
                                          float y, float z) {
    float scale = 1.0f;
    View_GetScale(view, &scale);
    double factor = (1.0 / scale) * size;
    if (View_GetAxis(view) == 7) {
        double px = x, py = y, pz = z;
        M3D_TransformXYZ(matrix, &px, &py, &pz);
        double orientation[4][4];
        View_GetOrientation(view, orientation);
        M3D_TransformXYZ(orientation, &px, &py, &pz);
        if (pz < 0) factor *= -pz;
        else if (pz > 0) factor *= pz;
    }
    return float(factor);
}

bool DisplayPrimitive::ScaleMatrixToScreen(const ViewState* view, double matrix[4][4], float size, float x, float y,
                                           float z) {
    const float factor = ScreenScaleFactor(view, matrix, size, x, y, z);
    if (factor == 1.0f) return false;
    double scale[4][4];
    M3D_MatIdentity(scale);
    M3D_MatScale(scale, factor, factor, factor);
    M3D_MatMultiply(scale, matrix, matrix);
    return true;
}

bool DisplayPrimitive::ApplyScreenSize(const ViewState* view, double matrix[4][4]) const {
    if (!keepScreenSize) return false;
    return ScaleMatrixToScreen(view, matrix, screenSize, anchor[0], anchor[1], anchor[2]);
}

bool DisplayPrimitive::AdjustedMatrix(const ViewState* view, const double (*matrix)[4], double out[4][4]) const {
    if (!matrix) {
        M3D_MatIdentity(out);
        return false;
    }
    std::memcpy(out, matrix, sizeof(double) * 16);
    ApplyScreenSize(view, out);
    return true;
}

// ---- Operations ---------------------------------------------------------------------------------------------

bool DisplayPrimitive::Draw(const ViewState* view, DisplayList& list, const double (*matrix)[4], uint32_t colour) {
    Zorv_Engine* engine = list.engine;
    CullModeScope cull(*engine);
    const Zorv_Color color(uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour));
    list.ResetGeometry();
    list.edges = links;
    list.points = points;
    list.normals = normals;
    list.polygons = polygons;
    const bool lit = (drawMode >= 4 && drawMode <= 9) || drawMode == 1001;
    double adjusted[4][4];
    if (AdjustedMatrix(view, matrix, adjusted)) engine->SetMatrix(Zorv_Matrix(&adjusted[0][0]), lit ? 1 : 0);
    engine->SetCullMode(0);
    if ((drawMode >= 1 && drawMode <= 3) || drawMode == 1000) {
        engine->SetCullMode(1);
        engine->SetMaterialOn(false);
        engine->SetColor(color);
    } else if (lit) {
        engine->SetMaterial(Zorv_Material(color));
        engine->SetMaterialOn(true);
        engine->SetColor(color);
    } else if (drawMode == 1002 || drawMode == 1003) {
        engine->SetMaterialOn(false);
        engine->SetColor(color);
    }
    return list.Draw(drawMode);
}

namespace {

// The shared set-up of the picks: the shape's points and polygons bound, the view's camera and the
// adjusted model matrix in the engine.
void PreparePick(const DisplayPrimitive& shape, const ViewState* view, DisplayList& list, const double adjusted[4][4],
                 bool hasMatrix) {
    list.points = shape.points;
    list.polygons = shape.polygons;
    View_ApplyCamera(view, list.engine);
    if (hasMatrix) list.engine->SetMatrix(Zorv_Matrix(&adjusted[0][0]), 0);
}

}  // namespace

bool DisplayPrimitive::PickRect(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                                const FWRect& rect) {
    CullModeScope cull(*list.engine);
    double adjusted[4][4];
    PreparePick(*this, view, list, adjusted, AdjustedMatrix(view, matrix, adjusted));
    list.engine->SetCullMode(cullWhenPicking ? 1 : 0);
    list.engine->BeginPickFrame();
    const int32_t inside = list.PickPolygonsInRect(rect.left, rect.top, rect.right, rect.bottom, false);
    list.engine->EndPickFrame();
    return inside > 0;
}

int32_t DisplayPrimitive::PickPoint(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                                    const FWPoint& point) {
    CullModeScope cull(*list.engine);
    double adjusted[4][4];
    PreparePick(*this, view, list, adjusted, AdjustedMatrix(view, matrix, adjusted));
    list.engine->SetCullMode(cullWhenPicking ? 1 : 0);
    list.engine->BeginPickFrame();
    const int32_t hit = list.PickPolygon(point.h, point.v);
    list.engine->EndPickFrame();
    return hit;
}

float DisplayPrimitive::Distance(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                                 const FWPoint& point) {
    CullModeScope cull(*list.engine);
    // Without a matrix the shape is measured as if placed by the identity.
    double adjusted[4][4];
    AdjustedMatrix(view, matrix, adjusted);
    if (!matrix) ApplyScreenSize(view, adjusted);
    PreparePick(*this, view, list, adjusted, true);
    list.engine->SetCullMode(0);
    list.engine->BeginPickFrame();
    double hit[3] = {0, 0, 0};
    const int32_t found = list.PickPolygon(point.h, point.v, hit);
    list.engine->EndPickFrame();
    if (found <= 0) return 0.0f;
    double worldToView[4][4];
    M3D_TransformXYZ(adjusted, &hit[0], &hit[1], &hit[2]);
    View_GetMatrix(view, worldToView);
    M3D_TransformXYZ(worldToView, &hit[0], &hit[1], &hit[2]);
    return float(hit[2]);
}

void DisplayPrimitive::GetBounds(const ViewState* view, int32_t, const double (*matrix)[4], DLBounds* bounds) {
    if (!points) return;
    double adjusted[4][4];
    const bool moved = AdjustedMatrix(view, matrix, adjusted);
    // Every corner of the box is moved, so a turned shape stays inside what it reports.
    for (int32_t corner = 0; corner < 8; ++corner) {
        float x = (corner & 1) ? boundsMax[0] : boundsMin[0];
        float y = (corner & 2) ? boundsMax[1] : boundsMin[1];
        float z = (corner & 4) ? boundsMax[2] : boundsMin[2];
        if (moved) M3D_TransformXYZF(adjusted, &x, &y, &z);
        DL_BoundsAddPoint(bounds, x, y, z);
    }
}

bool DisplayPrimitive::PickSegment(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                                   const float a[3], const float b[3], const FWPoint* point, const FWRect* rect) const {
    Zorv_Engine* engine = list.engine;
    CullModeScope cull(*engine);
    double adjusted[4][4];
    const bool hasMatrix = AdjustedMatrix(view, matrix, adjusted);
    View_ApplyCamera(view, engine);
    if (hasMatrix) engine->SetMatrix(Zorv_Matrix(&adjusted[0][0]), 0);
    engine->SetCullMode(0);
    engine->BeginPickFrame();
    engine->BeginPick(2);
    engine->Vertex(a[0], a[1], a[2]);
    engine->Vertex(b[0], b[1], b[2]);
    bool hit = false;
    if (point) {
        Zorv_Point at;
        float depth = 0;
        hit = engine->PickPoint(Zorv_Point2D(point->h, point->v), at, depth);
    } else if (rect) {
        hit = engine->PickRect(*rect);
    }
    engine->EndPickFrame();
    return hit;
}

const double (*DisplayPrimitive::OffsetMatrix(const double (*matrix)[4], const float offset[3], double out[4][4]))[4] {
    if (offset[0] == 0 && offset[1] == 0 && offset[2] == 0) return matrix;
    double translation[4][4], identity[4][4];
    M3D_MatIdentity(translation);
    M3D_MatTranslate(translation, offset[0], offset[1], offset[2]);
    M3D_MatIdentity(identity);
    M3D_MatMultiply(translation, matrix ? matrix : identity, out);
    return out;
}

// ---- Mesh building ------------------------------------------------------------------------------------------

void DisplayPrimitive::RefreshBounds() {
    if (!DL_VectorExtentFloats(points, nullptr, boundsMin, boundsMax)) {
        for (int32_t i = 0; i < 3; ++i) boundsMin[i] = boundsMax[i] = 0.0f;
    }
}

void DisplayPrimitive::RebuildLinks() {
    DL_FreeLinkArray(&links);
    links = DL_PolygonEdges(polygons, DL_Count(points));
}

void DisplayPrimitive::SetPoint(int32_t i, double x, double y, double z) {
    const double v[3] = {x, y, z};
    DL_VectorSet(points, i, v);
}

void DisplayPrimitive::BeginPolygons() {
    DL_FreePolygonArray(&polygons);
    polygons = DL_NewPolygonArray(0);
    DL_BeginPolygons(polygons);
}

void DisplayPrimitive::EndPolygons() {
    DL_EndPolygons(&polygons);
    RebuildLinks();
}

void DisplayPrimitive::AddPolygon(std::initializer_list<int32_t> vertices) {
    AddPolygon(vertices.begin(), int32_t(vertices.size()));
}

void DisplayPrimitive::AddPolygon(const int32_t* vertices, int32_t n) {
    for (int32_t i = 0; i < n; ++i) DL_AddPolygonVertex(&polygons, vertices[i]);
    DL_ComputePolygonNormal(DL_ClosePolygon(&polygons), points);
}

void DisplayPrimitive::AddPolygonWithNormal(const int32_t* vertices, int32_t n, const float normal[3]) {
    for (int32_t i = 0; i < n; ++i) DL_AddPolygonVertex(&polygons, vertices[i]);
    DLPolygonRecord* record = DL_ClosePolygon(&polygons);
    std::memcpy(record->normal, normal, sizeof(float) * 3);
}
