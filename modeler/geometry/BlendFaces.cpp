// Blend face tests by attribute and by the kind of the face's spline surface.
#include "modeler/geometry/BlendFaces.h"

#include "platform/kernel/Blends.h"

#include <cstring>

namespace {
// The exact, case-sensitive type name test of the face's spline surface.
bool SplineKindIs(FACE* face, const char* kind) {
    SURFACE* s = face->geometry();
    return s && is_SPLINE(s) && std::strcmp(s->equation().type_name(), kind) == 0;
}
}  // namespace

bool AcisUtil_IsBlendFace(FACE* face) {
    if (!face) return false;
    if (find_attrib(face, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_FFBLEND_TYPE, -1)) return true;
    if (find_named_attrib(face, "Blend Sheet OV")) return true;
    return SplineKindIs(face, "varblndsur-spline");
}

bool AcisUtil_IsVertexBlendFace(FACE* face) { return face && SplineKindIs(face, "vertexblendsur-spline"); }
