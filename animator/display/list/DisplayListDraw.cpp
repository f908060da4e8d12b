// The one-at-a-time drawing routines: points, edges, polygon edges and faces sent as immediate engine
// calls, per-polygon colours and primitive switches, textured faces with seam correction and with
// polygons split at a spherical or cylindrical map's seam.
#include <cstring>

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLInterleavedArray.h"
#include "animator/display/geometry/DLLinkArray.h"
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/geometry/EngineScopes.h"
#include "animator/display/geometry/TextureProjection.h"
#include "animator/display/list/DisplayList.h"
#include "animator/display/list/DisplayListPolygons.h"

using namespace Engine3D;

namespace {
constexpr int32_t kPoints = 1, kLines = 2, kTriangles = 3;

// The vertices of a face in drawing order (a quad as two triangles P, Q, R and R, S, P); 0 for polygons
// of five or more vertices.
int32_t FaceOrder(const DLPolygonRecord* polygon, int32_t out[6]) {
    const int32_t* v = polygon->Vertices();
    switch (polygon->vertexCount) {
    case 1: out[0] = v[0]; return 1;
    case 2: out[0] = v[0], out[1] = v[1]; return 2;
    case 3: out[0] = v[0], out[1] = v[1], out[2] = v[2]; return 3;
    case 4:
        out[0] = v[0], out[1] = v[1], out[2] = v[2], out[3] = v[2], out[4] = v[3], out[5] = v[0];
        return 6;
    default: return 0;
    }
}

// The polygon's edges as vertex pairs (a point as P-P); 0 for five or more vertices.
int32_t EdgeOrder(const DLPolygonRecord* polygon, int32_t out[8]) {
    const int32_t* v = polygon->Vertices();
    const int32_t n = polygon->vertexCount;
    if (n == 1) {
        out[0] = out[1] = v[0];
        return 2;
    }
    if (n == 2) {
        out[0] = v[0], out[1] = v[1];
        return 2;
    }
    if (n < 1 || n > 4) return 0;
    for (int32_t k = 0; k < n; ++k) out[2 * k] = v[k], out[2 * k + 1] = v[(k + 1) % n];
    return 2 * n;
}

int32_t PrimitiveFor(int32_t vertexCount) {
    if (vertexCount == 2) return kLines;
    if (vertexCount == 3 || vertexCount == 4) return kTriangles;
    return kPoints;
}
} // namespace

// ---- Points and edges ----------------------------------------------------------------------------------------------

bool DisplayList::DrawPoints(int32_t) {
    const int32_t count = VertexCount();
    int32_t i = resumeIndex;
    engine->Begin(kPoints);
    for (; i < count; ++i) {
        if (!IsPointCulled(i)) EmitPlainVertex(i);
        if (i % kDLInterruptStride == 0 && Stop()) break;
    }
    engine->End();
    return SetResumeIndex(i < count ? i + 1 : count, count);
}

bool DisplayList::DrawEdges(int32_t mode) {
    // The silhouette rule needs culled faces to tell them apart.
    CullModeScope cull(*engine);
    if ((mode == 2 || mode == 5 || mode == 1002) && engine->GetCullMode() == 0) engine->SetCullMode(1);
    const int32_t count = DL_LinkCount(edges);
    int32_t i = resumeIndex;
    engine->Begin(kLines);
    for (; i < count; ++i) {
        const DLLinkEntry* edge = DL_LinkAt(edges, i);
        if (!IsEdgeHidden(mode, edge)) {
            EmitPlainVertex(edge->vertexA);
            EmitPlainVertex(edge->vertexB);
        }
        if (i % kDLInterruptStride == 0 && Stop()) break;
    }
    engine->End();
    return SetResumeIndex(i < count ? i + 1 : count, count);
}

bool DisplayList::ColourChanges(const DLPolygonRecord* polygon) const {
    return perPolygonColours && !HasVertexColours() && std::memcmp(polygon->colour, currentColour, 4) != 0;
}

void DisplayList::ChangeColour(const DLPolygonRecord* polygon, int32_t reopenPrimitive) {
    engine->End();
    DL_SetColourBytes(engine, polygon->colour[0], polygon->colour[1], polygon->colour[2]);
    engine->Begin(reopenPrimitive);
    std::memcpy(currentColour, polygon->colour, 4);
}

bool DisplayList::DrawPolygonEdges(int32_t mode) {
    const int32_t count = DL_PolygonCount(polygons);
    std::memcpy(currentColour, "\0\0\0\xff", 4);
    DLPolygonCursor cursor(polygons, resumeIndex);
    int32_t i = resumeIndex;
    engine->Begin(kLines);
    for (; i < count; ++i, cursor.Next()) {
        const DLPolygonRecord* polygon = cursor.Get();
        if (polygon && !IsPolygonFiltered(mode, polygon, i) && !IsPolygonCulled(polygon)) {
            int32_t ends[8];
            const int32_t n = EdgeOrder(polygon, ends);
            if (n > 0 && ColourChanges(polygon)) ChangeColour(polygon, kLines);
            for (int32_t k = 0; k < n; ++k) EmitPlainVertex(ends[k]);
        }
        if (i % kDLInterruptStride == 0 && Stop()) break;
    }
    engine->End();
    return SetResumeIndex(i < count ? i + 1 : count, count);
}

// ---- Faces -------------------------------------------------------------------------------------------------------------

void DisplayList::SwitchPrimitive(int32_t vertexCount) {
    if (vertexCount == batchKind) return;
    engine->End();
    batchKind = vertexCount;
    if (vertexCount >= 1 && vertexCount <= 4) engine->Begin(PrimitiveFor(vertexCount));
}

void DisplayList::EmitFaceNormal(const DLPolygonRecord* polygon) {
    if (!HasVertexNormals()) engine->Normal(polygon->normal[0], polygon->normal[1], polygon->normal[2]);
}

void DisplayList::EmitFace(const DLPolygonRecord* polygon) {
    int32_t order[6];
    const int32_t n = FaceOrder(polygon, order);
    if (n == 0) return;
    if (ColourChanges(polygon)) ChangeColour(polygon, PrimitiveFor(batchKind));
    SwitchPrimitive(polygon->vertexCount);
    EmitFaceNormal(polygon);
    for (int32_t k = 0; k < n; ++k) EmitPlainVertex(order[k]);
}

void DisplayList::EmitShadedFace(const DLPolygonRecord* polygon) {
    int32_t order[6];
    const int32_t n = FaceOrder(polygon, order);
    if (n == 0) return;
    SwitchPrimitive(polygon->vertexCount);
    EmitFaceNormal(polygon);
    for (int32_t k = 0; k < n; ++k) {
        if (!interleaved) {
            DL_EmitShadedVertex(engine, intensity, shadeColour, points, normals, order[k]);
            continue;
        }
        const float c = float(intensity[order[k]]);
        engine->Color(c * shadeColour[0] / 255.0f, c * shadeColour[1] / 255.0f, c * shadeColour[2] / 255.0f, 1.0f);
        if (const float* nrm = DL_InterleavedNormal(interleaved, order[k])) engine->Normal(nrm[0], nrm[1], nrm[2]);
        if (const float* p = DL_InterleavedPosition(interleaved, order[k])) engine->Vertex(p[0], p[1], p[2]);
    }
}

void DisplayList::EmitTexturedFace(const DLPolygonRecord* polygon, int32_t projectionCase, const TextureProjection* generator,
                                   const float* cornerU, const float* cornerV) {
    int32_t order[6];
    const int32_t n = FaceOrder(polygon, order);
    if (n == 0) return;
    if (cornerU) {
        // Corner k of the face order: the quad's order P Q R R S P is corners 0 1 2 2 3 0.
        static const int32_t kCorner[2][6] = {{0, 1, 2, 0, 0, 0}, {0, 1, 2, 2, 3, 0}};
        if (ColourChanges(polygon)) ChangeColour(polygon, PrimitiveFor(batchKind));
        SwitchPrimitive(polygon->vertexCount);
        EmitFaceNormal(polygon);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t c = kCorner[n == 6 ? 1 : 0][k];
            if (interleaved)
                DL_EmitInterleavedVertex(engine, interleaved, order[k], projectionCase, generator, &cornerU[c], &cornerV[c]);
            else
                DL_EmitVertex(engine, colours, points, normals, texCoords, order[k], projectionCase, generator, &cornerU[c],
                              &cornerV[c]);
        }
        return;
    }
    if (ColourChanges(polygon)) ChangeColour(polygon, PrimitiveFor(batchKind));
    SwitchPrimitive(polygon->vertexCount);
    EmitFaceNormal(polygon);
    // Seam correction: a later vertex whose u (v) lies below the first vertex's is drawn at the range's
    // high end, so a face across the wrap runs up to the end of the texture instead of back across it.
    const bool correct = HasTexCoords() && (uSeamOn || vSeamOn);
    float firstU = 0, firstV = 0;
    if (correct) {
        float t[3];
        if (interleaved) {
            const float* st = DL_InterleavedTexCoord(interleaved, order[0]);
            t[0] = st[0], t[1] = st[1];
        } else {
            DL_VectorAt(texCoords, order[0], t);
        }
        firstU = t[0], firstV = t[1];
    }
    for (int32_t k = 0; k < n; ++k) {
        const float* u = nullptr;
        const float* v = nullptr;
        if (correct && order[k] != order[0]) {
            float t[3];
            if (interleaved) {
                const float* st = DL_InterleavedTexCoord(interleaved, order[k]);
                t[0] = st[0], t[1] = st[1];
            } else {
                DL_VectorAt(texCoords, order[k], t);
            }
            if (uSeamOn && t[0] < firstU) u = &uSeamHigh;
            if (vSeamOn && t[1] < firstV) v = &vSeamHigh;
        }
        if (interleaved)
            DL_EmitInterleavedVertex(engine, interleaved, order[k], projectionCase, generator, u, v);
        else
            DL_EmitVertex(engine, colours, points, normals, texCoords, order[k], projectionCase, generator, u, v);
    }
}

// A spherically or cylindrically mapped polygon with a corner on the map's axis, where every longitude
// meets: the corner takes the middle of the other corners' u, so the face does not fan across the whole
// texture towards whatever longitude the axis point happens to get. The corners are sent as already
// mapped (case 1). False when the polygon has no corner on the axis (or none off it).
bool DisplayList::EmitAxisFace(const DLPolygonRecord* polygon, const TextureProjection& projection) {
    const int32_t n = polygon->vertexCount;
    if (n < 1 || n > 4) return false;
    float u[4], v[4];
    bool onAxis[4];
    double sum = 0;
    int32_t off = 0;
    for (int32_t k = 0; k < n; ++k) {
        float t[3] = {0, 0, 0};
        const int32_t vertex = polygon->Vertices()[k];
        if (interleaved) {
            if (const float* st = DL_InterleavedTexCoord(interleaved, vertex)) t[0] = st[0], t[1] = st[1];
        } else {
            DL_VectorAt(texCoords, vertex, t);
        }
        double du, dv;
        onAxis[k] = !projection.MapAngles(t[0], t[1], t[2], du, dv);
        u[k] = float(du), v[k] = float(dv);
        if (!onAxis[k]) sum += du, ++off;
    }
    if (off == n || off == 0) return false;
    for (int32_t k = 0; k < n; ++k)
        if (onAxis[k]) u[k] = float(sum / off);
    EmitTexturedFace(polygon, 1, &projection, u, v);
    return true;
}

// which: 0 plain faces, 1 intensity-shaded faces.
bool DisplayList::FaceLoop(int32_t mode, int32_t which) {
    const int32_t count = DL_PolygonCount(polygons);
    std::memcpy(currentColour, "\0\0\0\xff", 4);
    batchKind = 0;
    engine->Begin(kPoints);   // a placeholder that the first polygon's switch closes
    DLPolygonCursor cursor(polygons, resumeIndex);
    int32_t i = resumeIndex;
    for (; i < count; ++i, cursor.Next()) {
        const DLPolygonRecord* polygon = cursor.Get();
        if (polygon && !IsPolygonFiltered(mode, polygon, i)) {
            if (which == 0)
                EmitFace(polygon);
            else
                EmitShadedFace(polygon);
        }
        if (i % kDLInterruptStride == 0 && Stop()) break;
    }
    engine->End();
    batchKind = 0;
    return SetResumeIndex(i < count ? i + 1 : count, count);
}

bool DisplayList::DrawFaces(int32_t mode) { return FaceLoop(mode, 0); }

bool DisplayList::DrawShadedFaces(int32_t mode) {
    if (!intensity) return DrawFaces(mode);
    return FaceLoop(mode, 1);
}

bool DisplayList::DrawTexturedFaces(int32_t mode) {
    const int32_t count = DL_PolygonCount(polygons);
    // Texture coordinates pass through the projection only when the list has one.
    TextureProjection projection;
    projection.Set(projectionKind, &projectionMatrix[0][0], projectionParameters[0], projectionParameters[1],
                   projectionParameters[2]);
    const TextureProjection* generator = projectionKind != kDLNoProjection ? &projection : nullptr;
    const bool splits = projectionKind == kDLSphericalProjection || projectionKind == kDLCylindricalProjection;
    if (splits && count > resumeIndex) {
        if (!partContainer) partContainer = new PartContainer;
        if (interleaved)
            partContainer->BindInterleaved(interleaved, &projectionMatrix[0][0], projectionKind);
        else
            partContainer->BindArrays(points, normals, texCoords, colours, &projectionMatrix[0][0], projectionKind);
    }
    std::memcpy(currentColour, "\0\0\0\xff", 4);
    batchKind = 0;
    engine->Begin(kPoints);
    DLPolygonCursor cursor(polygons, resumeIndex);
    int32_t i = resumeIndex;
    for (; i < count; ++i, cursor.Next()) {
        const DLPolygonRecord* polygon = cursor.Get();
        if (polygon && !IsPolygonFiltered(mode, polygon, i) && !IsPolygonCulled(polygon)) {
            int32_t projectionCase = 0;
            if (splits && partContainer->CrossesSeam(polygon) && partContainer->Split(polygon)) {
                // Draw the pieces with the container's arrays standing in for the list's.
                DLColourArray* savedColours = colours;
                DLVectorArray *savedPoints = points, *savedNormals = normals, *savedTexCoords = texCoords;
                DLInterleavedArray* savedInterleaved = interleaved;
                colours = partContainer->PieceColours();
                points = partContainer->PiecePositions();
                normals = partContainer->PieceNormals();
                texCoords = partContainer->PieceTexCoords();
                interleaved = nullptr;
                const DLPolygonArray* pieces = partContainer->PiecePolygons();
                const DLPolygonRecord* piece = DL_FirstPolygon(pieces);
                for (int32_t k = 0; k < DL_PolygonCount(pieces); ++k, piece = DL_NextPolygon(piece))
                    EmitTexturedFace(piece, 1, generator);
                colours = savedColours, points = savedPoints, normals = savedNormals, texCoords = savedTexCoords;
                interleaved = savedInterleaved;
            } else if (!(splits && EmitAxisFace(polygon, projection))) {
                if (projectionKind == kDLCubicProjection)
                    projectionCase = projection.CubeFace(polygon->normal[0], polygon->normal[1], polygon->normal[2], false);
                EmitTexturedFace(polygon, projectionCase, generator);
            }
        }
        if (i % kDLInterruptStride == 0 && Stop()) break;
    }
    engine->End();
    batchKind = 0;
    return SetResumeIndex(i < count ? i + 1 : count, count);
}
