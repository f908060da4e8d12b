// The display list's bindings, settings and interrupt discipline, its visibility tests and the vertex
// emitters shared by the drawing routines.
#include "animator/display/list/DisplayList.h"

#include <cstdlib>
#include <cstring>

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLInterleavedArray.h"
#include "animator/display/geometry/DLLinkArray.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/geometry/TextureProjection.h"
#include "framework/app/FWPlatform.h"

using namespace Engine3D;

// ---- Draw interrupts ------------------------------------------------------------------------------------------

DisplayDrawInterrupt::DisplayDrawInterrupt(int32_t interval) : interval(interval), deadline(FW_TickCount() + interval) {}

bool DisplayDrawInterrupt::Poll() {
    deadline = FW_TickCount() + interval;
    return false;
}

void DisplayDrawInterrupt::Restart(int32_t) { deadline = FW_TickCount() + interval; }
void DisplayDrawInterrupt::Restart() { deadline = FW_TickCount() + interval; }

DrawInterruptScope::DrawInterruptScope(DisplayList& list, DisplayDrawInterrupt* interrupt) : list(list), saved(list.drawInterrupt) {
    list.drawInterrupt = interrupt;
}
DrawInterruptScope::~DrawInterruptScope() { list.drawInterrupt = saved; }

// ---- Construction and settings ----------------------------------------------------------------------------------

DisplayList::DisplayList(Zorv_Engine* engine) : DisplayList(engine, false) {}

DisplayList::DisplayList(Zorv_Engine* engine, bool arraysAllowed) : engine(engine), arraysAllowed(arraysAllowed) {
    M3D_MatIdentity(projectionMatrix);
}

DisplayList::~DisplayList() {
    delete partContainer;
    delete[] indexBatch;
    delete[] segmentBuffer;
}

void DisplayList::ResetGeometry() {
    resumeIndex = 0;
    bounds = nullptr;
    edges = nullptr;
    colours = nullptr;
    interleaved = nullptr;
    points = nullptr;
    normals = nullptr;
    texCoords = nullptr;
    polygons = nullptr;
    polygonFilter = 0;
    perPolygonColours = false;
    intensity = nullptr;
    projectionKind = kDLNoProjection;
    M3D_MatIdentity(projectionMatrix);
}

namespace {
void CopyProjection(DisplayList& list, int32_t kind, const double matrix[4][4], int32_t id, float p0, float p1, float p2) {
    std::memcpy(list.projectionMatrix, matrix, sizeof list.projectionMatrix);
    list.textureId = id;
    list.projectionParameters[0] = p0, list.projectionParameters[1] = p1, list.projectionParameters[2] = p2;
    list.projectionKind = kind;
}
} // namespace

void DisplayList::SetPlanarProjection(const double m[4][4], int32_t id, float p0, float p1, float p2) {
    CopyProjection(*this, kDLPlanarProjection, m, id, p0, p1, p2);
}
void DisplayList::SetSphericalProjection(const double m[4][4], int32_t id, float p0, float p1, float p2) {
    CopyProjection(*this, kDLSphericalProjection, m, id, p0, p1, p2);
}
void DisplayList::SetCylindricalProjection(const double m[4][4], int32_t id, float p0, float p1) {
    CopyProjection(*this, kDLCylindricalProjection, m, id, p0, p1, 1.0f);
}
void DisplayList::SetCubicProjection(const double m[4][4], int32_t id, float p0, float p1, float p2) {
    CopyProjection(*this, kDLCubicProjection, m, id, p0, p1, p2);
}
void DisplayList::SetPerspectiveProjection(const double m[4][4], int32_t id, float p0, float p1) {
    CopyProjection(*this, kDLPerspectiveProjection, m, id, p0, p1, 0.0f);
}

void DisplayList::ResetSeamRanges() {
    uSeamOn = vSeamOn = false;
    uSeamLow = vSeamLow = 0.0f;
    uSeamHigh = vSeamHigh = 1.0f;
}
void DisplayList::SetUSeamRange(float low, float high) { uSeamOn = true, uSeamLow = low, uSeamHigh = high; }
void DisplayList::SetVSeamRange(float low, float high) { vSeamOn = true, vSeamLow = low, vSeamHigh = high; }
void DisplayList::SetShadeColour(float red, float green, float blue) {
    shadeColour[0] = red, shadeColour[1] = green, shadeColour[2] = blue;
}

// ---- Interrupt discipline -----------------------------------------------------------------------------------------

bool DisplayList::ContinueDrawing() {
    // One tick comparison; the interrupt itself is asked only once its deadline has passed.
    if (!drawInterrupt || drawInterrupt->deadline >= FW_TickCount()) return true;
    return !drawInterrupt->Poll();
}

bool DisplayList::SetResumeIndex(int32_t next, int32_t count) {
    resumeIndex = next < count ? next : 0;
    return next >= count;
}

// ---- Element access -------------------------------------------------------------------------------------------------

void DL_VectorAt(const DLVectorArray* array, int32_t i, float out[3]) {
    double v[3] = {0, 0, 0};
    DL_VectorGet(array, i, v);
    out[0] = float(v[0]), out[1] = float(v[1]), out[2] = float(v[2]);
}

int32_t DisplayList::VertexCount() const { return interleaved ? DL_InterleavedCount(interleaved) : DL_Count(points); }

bool DisplayList::HasVertexColours() const { return interleaved ? DL_InterleavedHasColour(interleaved) : colours != nullptr; }
bool DisplayList::HasVertexNormals() const { return interleaved ? DL_InterleavedHasNormal(interleaved) : normals != nullptr; }
bool DisplayList::HasTexCoords() const { return interleaved ? DL_InterleavedHasTexCoord(interleaved) : texCoords != nullptr; }

void DisplayList::Position(int32_t vertex, float out[3]) const {
    if (interleaved) {
        const float* p = DL_InterleavedPosition(interleaved, vertex);
        if (p) {
            out[0] = p[0], out[1] = p[1], out[2] = p[2];
            return;
        }
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    DL_VectorAt(points, vertex, out);
}

// ---- Visibility tests ------------------------------------------------------------------------------------------------

bool DisplayList::IsCulled(const float position[3], const float normal[3]) {
    if (engine->GetCullMode() == 0) return false;
    return engine->IsCulled(Zorv_Point(position[0], position[1], position[2]), Zorv_Point(normal[0], normal[1], normal[2]));
}

bool DisplayList::IsPointCulled(int32_t vertex) {
    if (engine->GetCullMode() == 0) return false;
    if (interleaved) {
        if (!DL_InterleavedHasNormal(interleaved)) return false;
        const float* p = DL_InterleavedPosition(interleaved, vertex);
        const float* n = DL_InterleavedNormal(interleaved, vertex);
        return p && n && IsCulled(p, n);
    }
    if (!points || !normals) return false;
    float p[3], n[3];
    DL_VectorAt(points, vertex, p);
    DL_VectorAt(normals, vertex, n);
    return IsCulled(p, n);
}

bool DisplayList::IsPolygonCulled(const DLPolygonRecord* polygon) {
    if (engine->GetCullMode() == 0 || polygon->vertexCount < 1) return false;
    if (polygon->vertexCount <= 2 && cullPointsAndLines != 1) return false;
    float p[3];
    Position(polygon->Vertices()[0], p);
    return IsCulled(p, polygon->normal);
}

bool DisplayList::IsPolygonFiltered(int32_t, const DLPolygonRecord* polygon, int32_t index) const {
    if (polygonFilter == -1) return (polygon->flags & kDLPolygonFlagPicked) == 0;
    if (polygonFilter == 0) return false;
    return index % polygonFilter != 0;
}

bool DisplayList::IsEdgeHidden(int32_t mode, const DLLinkEntry* edge) {
    if (edge->vertexA == -1) return true;
    const int32_t first = edge->firstPolygon, second = edge->secondPolygon;
    auto culled = [&](int32_t polygonNumber, int32_t vertex) {
        const DLPolygonRecord* polygon = DL_PolygonAt(polygons, polygonNumber - 1);
        if (!polygon) return false;
        float p[3];
        Position(vertex, p);
        return IsCulled(p, polygon->normal);
    };
    switch (mode) {
    case 2:
    case 5:
    case 1002:   // silhouette: exactly one of two faces turned away; open edges always show
        if (first != 0 && second != 0) return culled(first, edge->vertexA) == culled(second, edge->vertexB);
        return false;
    case 1000:
    case 1001:   // boundary: exactly one adjacent polygon
        return !((first == 0) != (second == 0));
    default:     // either face
        if (engine->GetCullMode() != 0 && first != 0) {
            if (!culled(first, edge->vertexA)) return false;
            if (second != 0 && !culled(second, edge->vertexB)) return false;
            return true;
        }
        return false;
    }
}

// ---- Vertex emitters --------------------------------------------------------------------------------------------------

namespace {
void SendTexCoord(Zorv_Engine* engine, float s, float t, float r, int32_t projectionCase, const TextureProjection* generator,
                  const float* u, const float* v) {
    if (u) s = *u;
    if (v) t = *v;
    if (generator) generator->ProjectF(projectionCase, s, t, r);
    engine->TexCoord(s, t, r);
}
} // namespace

void DL_EmitVertex(Zorv_Engine* engine, const DLColourArray* colours, const DLVectorArray* points, const DLVectorArray* normals,
                   const DLVectorArray* texCoords, int32_t i, int32_t projectionCase, const TextureProjection* generator,
                   const float* u, const float* v) {
    float c[4], f[3];
    if (colours && DL_ColourGetFloats(colours, i, c)) engine->Color(c[0], c[1], c[2], c[3]);
    if (normals) {
        DL_VectorAt(normals, i, f);
        engine->Normal(f[0], f[1], f[2]);
    }
    if (texCoords) {
        DL_VectorAt(texCoords, i, f);
        SendTexCoord(engine, f[0], f[1], f[2], projectionCase, generator, u, v);
    }
    DL_VectorAt(points, i, f);
    engine->Vertex(f[0], f[1], f[2]);
}

void DL_EmitInterleavedVertex(Zorv_Engine* engine, const DLInterleavedArray* array, int32_t i, int32_t projectionCase,
                              const TextureProjection* generator, const float* u, const float* v) {
    if (const float* c = DL_InterleavedColour(array, i)) engine->Color(c[0], c[1], c[2], c[3]);
    if (const float* n = DL_InterleavedNormal(array, i)) engine->Normal(n[0], n[1], n[2]);
    if (const float* t = DL_InterleavedTexCoord(array, i)) SendTexCoord(engine, t[0], t[1], 0.0f, projectionCase, generator, u, v);
    if (const float* p = DL_InterleavedPosition(array, i)) engine->Vertex(p[0], p[1], p[2]);
}

void DL_EmitColouredVertex(Zorv_Engine* engine, const DLColourArray* colours, const DLVectorArray* points,
                           const DLVectorArray* normals, int32_t i) {
    DL_EmitVertex(engine, colours, points, normals, nullptr, i, 0, nullptr);
}

void DL_EmitShadedVertex(Zorv_Engine* engine, const uint8_t* intensity, const float shadeColour[3], const DLVectorArray* points,
                         const DLVectorArray* normals, int32_t i) {
    const float k = float(intensity[i]);
    engine->Color(k * shadeColour[0] / 255.0f, k * shadeColour[1] / 255.0f, k * shadeColour[2] / 255.0f, 1.0f);
    DL_EmitVertex(engine, nullptr, points, normals, nullptr, i, 0, nullptr);
}

void DL_SetColourBytes(Zorv_Engine* engine, uint8_t red, uint8_t green, uint8_t blue) {
    engine->SetColor(Zorv_Color(red * kZorvByteToFloat, green * kZorvByteToFloat, blue * kZorvByteToFloat, 1.0f));
}

void DisplayList::EmitPlainVertex(int32_t vertex) {
    if (!interleaved) {
        DL_EmitColouredVertex(engine, colours, points, normals, vertex);
        return;
    }
    if (const float* c = DL_InterleavedColour(interleaved, vertex)) engine->Color(c[0], c[1], c[2], c[3]);
    if (const float* n = DL_InterleavedNormal(interleaved, vertex)) engine->Normal(n[0], n[1], n[2]);
    if (const float* p = DL_InterleavedPosition(interleaved, vertex)) engine->Vertex(p[0], p[1], p[2]);
}
