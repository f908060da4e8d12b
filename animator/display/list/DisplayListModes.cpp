// Draw by mode: the engine's cull and shade mode for the mode, whether engine arrays may be used, and
// the drawing routine that the mode and the bindings choose.
//
// mode   state set               routine
// 1      shade 0                 points
// 2      cull 1, shade 0         edges by the silhouette rule (edge array), else polygon edges
// 3      shade 0                 polygon edges with per-polygon colours; else edges (either face) or polygon edges
// 4/5/6  as 1/2/3 with shade 1
// 7      shade 2                 faces by their face normals, one at a time (textured, shaded or plain)
// 8      shade 2                 textured faces, intensity-shaded faces or faces; arrays where eligible
// 9      shade 3                 as 8
// 1000   shade 0                 edges by the boundary rule, else polygon edges
// 1001   shade 1                 as 1000
// 1002   cull 1, shade 0         as 2
// 1003   shade 0                 edges by the either-face rule, else polygon edges
#include "animator/display/DLArrays.h"
#include "animator/display/geometry/EngineScopes.h"
#include "animator/display/list/DisplayList.h"

namespace {
bool InlineVectors(const DLVectorArray* array) {
    return !array || array->storage == kDLFloatTriples || array->storage == kDLDoubleTriples;
}

// Puts a binding back when the block ends.
template <class T>
class BindingScope {
public:
    BindingScope(T*& slot, T* value) : slot(slot), saved(slot) { slot = value; }
    ~BindingScope() { slot = saved; }
    BindingScope(const BindingScope&) = delete;
    BindingScope& operator=(const BindingScope&) = delete;

private:
    T*& slot;
    T* saved;
};
} // namespace

bool DisplayList::Draw(int32_t mode) {
    if (Stop()) return false;
    CullModeScope cullScope(*engine);
    ShadeModeScope shadeScope(*engine);

    // Engine arrays need contiguous storage and no per-vertex work on the program's side.
    bool arrays = false;
    if (arraysAllowed) {
        if (interleaved)
            arrays = projectionKind == kDLNoProjection;
        else
            arrays = InlineVectors(points) && InlineVectors(normals) && InlineVectors(texCoords) &&
                     (!colours || !DL_ColourIsChained(colours)) && projectionKind == kDLNoProjection && !uSeamOn &&
                     !vSeamOn;
    }

    auto edgesOrPolygonEdges = [&](bool polygonEdgesFirst) {
        if (!polygonEdgesFirst && edges) return arrays ? DrawEdgeArrays(mode) : DrawEdges(mode);
        return arrays ? DrawPolygonEdgeArrays(mode) : DrawPolygonEdges(mode);
    };
    // Modes 7 to 9: textured faces, with the points as texture coordinates under a projection.
    auto faces = [&](bool useArrays) {
        if (HasTexCoords()) return useArrays ? DrawTexturedFaceArrays(mode) : DrawTexturedFaces(mode);
        if (projectionKind != kDLNoProjection) {
            BindingScope<DLVectorArray> source(texCoords, interleaved ? texCoords : points);
            return DrawTexturedFaces(mode);
        }
        if (intensity) return DrawShadedFaces(mode);
        return useArrays ? DrawFaceArrays(mode) : DrawFaces(mode);
    };

    switch (mode) {
    case 1:
    case 4:
        engine->SetShadeMode(mode == 1 ? 0 : 1);
        return arrays ? DrawPointArrays(mode) : DrawPoints(mode);
    case 2:
    case 5:
    case 1002:
        engine->SetCullMode(1);
        engine->SetShadeMode(mode == 5 ? 1 : 0);
        return edgesOrPolygonEdges(false);
    case 3:
    case 6:
        engine->SetShadeMode(mode == 3 ? 0 : 1);
        return edgesOrPolygonEdges(perPolygonColours);
    case 7: {
        engine->SetShadeMode(2);
        // Lit by the face normals: the vertex normals are unbound for the draw.
        BindingScope<DLVectorArray> noNormals(normals, nullptr);
        return faces(false);
    }
    case 8:
    case 9:
        engine->SetShadeMode(mode == 8 ? 2 : 3);
        return faces(arrays);
    case 1000:
    case 1001:
        engine->SetShadeMode(mode == 1000 ? 0 : 1);
        return edgesOrPolygonEdges(false);
    case 1003:
        engine->SetShadeMode(0);
        return edgesOrPolygonEdges(false);
    default:
        return true;
    }
}
