// Model generation driver of the shape plug-in.
#include "plugins/shapes/ShapeDriver.h"

#include "plugins/shapes/GridShapes.h"
#include "plugins/shapes/PlaneCube.h"
#include "plugins/shapes/Polyhedron.h"
#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeHost.h"

#include <cstring>

namespace shape {

const char* ShapeName() {
    switch (ParamByte(param::kKind)) {
        case kPlane: return "Plane";
        case kCube: return "Cube";
        case kCylinder: return ParamDouble(param::kCylinderHeight) <= 0.0 ? "Disc" : "Cylinder";
        case kCone: return "Cone";
        case kSphere: return ParamByte(param::kHemisphere) != 0 ? "Hemisphere" : "Sphere";
        case kTorus: return "Torus";
        case kTube: return "Tube";
        case kCapsule: return "Capsule";
        case kTeapot: return "Teapot";
        case kRock: return "Rock";
        case kGeodesic: return "Geodesic";
        case kPolyhedron: return "Uniform Polyhedron";
        default: return "Unknown";
    }
}

namespace {

void NameShapeGroup() {
    HostNameRec snam{};
    snam.elementId = 0;
    const char* name = ShapeName();
    size_t n = std::strlen(name);
    snam.name[0] = uint8_t(n);
    std::memcpy(snam.name + 1, name, n);
    Request(PlugCode("SNAM"), int32_t(sizeof snam), &snam);
}

void SetGridRowLengthForKind(uint8_t kind) {
    using namespace param;
    switch (kind) {
        case kPlane: SetGridRowLength(ParamDetail(kPlaneDivisions, 4) + 1); break;
        case kCube: SetGridRowLength(ParamDetail(kCubeDivisions, 4) + 1); break;
        case kCylinder: SetGridRowLength(ParamDetail(kCylinderLatitude, 8) + 1); break;
        case kCone: SetGridRowLength(ParamDetail(kConeLatitude, 8) + 1); break;
        case kSphere: SetGridRowLength(ParamDetail(kSphereLatitude, 8) + 1); break;
        case kTorus: SetGridRowLength(ParamDetail(kTorusRingDivisions, 8) + 1); break;
        case kTube: SetGridRowLength(ParamDetail(kTubeLatitude, 8) + 1); break;
        case kCapsule: SetGridRowLength(ParamDetail(kCapsuleLatitude, 8) + 1); break;
        case kTeapot:
        case kRock:
        case kGeodesic:
        case kPolyhedron: SetGridRowLength(1); break;
        default: break;
    }
}

// 0: every kind's generator reports its failures through the last host result.
int32_t RunGenerators(uint8_t kind) {
    using namespace param;
    const bool faces = ParamByte(kFaces) != 0, textured = ParamByte(kTextured) != 0;
    switch (kind) {
        case kPlane: {
            double w = ParamDouble(kPlaneWidth), h = ParamDouble(kPlaneHeight);
            int32_t n = ParamDetail(kPlaneDivisions, 4);
            uint8_t o = ParamByte(kPlaneOrientation);
            if (faces) {
                if (textured) PlaneFacesTextured(w, h, n, o, 0.0, true);
                else PlaneFaces(w, h, n, o, 0.0, true);
            }
            PlaneInnerBallsAndSticks(w, h, n, o, 0.0, false);
            PlaneRimBallsAndSticks(w, h, n, o, 0.0, false);
            break;
        }
        case kCube: {
            double x = ParamDouble(kCubeX), y = ParamDouble(kCubeY), z = ParamDouble(kCubeZ);
            int32_t n = ParamDetail(kCubeDivisions, 4);
            if (faces) {
                if (textured) CubeFacesTextured(x, y, z, n);
                else CubeFaces(x, y, z, n);
            }
            CubeBallsAndSticks(x, y, z, n);
            break;
        }
        case kCylinder: GenerateCylinderOrDisc(); break;
        case kCone: GenerateCone(); break;
        case kSphere: GenerateSphere(); break;
        case kTorus: GenerateTorus(); break;
        case kTube: GenerateTube(); break;
        case kCapsule: GenerateCapsule(); break;
        case kRock: GenerateRock(); break;
        case kGeodesic: GenerateGeodesic(); break;
        case kTeapot: GenerateTeapot(); break;
        case kPolyhedron:
            return PolyhedronGenerate(ParamByte(kPolyhedronNumber), ParamDouble(kPolyhedronScale),
                                      ParamByte(kStickMode), ParamByte(kBallMode), faces);
        default: break;
    }
    return kPlugNoError;
}

}  // namespace

int32_t GenerateModel(int32_t size, void* record) {
    if (record == nullptr || size < int32_t(sizeof(PlugGenmRecord))) return kPlugBadParameters;
    auto* genm = static_cast<PlugGenmRecord*>(record);
    if (genm->header.callback == nullptr) return kPlugBadParameters;
    if (int32_t result = CheckBlocks(&genm->header, false); result != 0) return result;
    TakeCurrent(&genm->header);
    uint32_t kept = Field<uint32_t>(gShape.work, work::kGroupFlags);
    SetField<uint32_t>(gShape.work, work::kGroupFlags, genm->flags);
    kept |= (1u << 31) | (1u << 29) | (1u << 28);
    if (ParamByte(param::kGroupAttribute) != 0) kept |= 1u << 30;
    else kept &= ~(1u << 30);
    HostNewGroupRecord addg{gShape.instance, nullptr, kept, nullptr};
    Request(PlugCode("ADDG"), int32_t(sizeof addg), &addg);

    gShape.renderEngine = IsRenderEngine();
    const uint8_t kind = ParamByte(param::kKind);
    SetGridRowLengthForKind(kind);
    if (!gShape.renderEngine && ParamByte(param::kNameGroup) != 0) NameShapeGroup();
    return RunGenerators(kind);
}

}  // namespace shape
