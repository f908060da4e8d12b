// Shape parameter checks.
#include "plugins/shapes/ShapeChecks.h"

#include "plugins/shapes/ShapeBlocks.h"

namespace shape {

namespace {

struct Checker {
    const uint8_t* block;
    const AlertFunction& alert;
    bool accepted = true;

    int32_t Int(size_t offset) const { return Field<int32_t>(block, offset); }
    double Real(size_t offset) const { return Field<double>(block, offset); }

    void Error(bool failed, const char* message) {
        if (!failed) return;
        accepted = false;
        if (alert) alert(AlertKind::Error, message);
    }
    void Warning(bool failed, const char* message) {
        if (failed && alert) alert(AlertKind::Warning, message);
    }
    // A detail pair fails when either member is below the least value.
    bool PairBelow(size_t preview, size_t render, int32_t least) const {
        return Int(preview) < least || Int(render) < least;
    }
};

}  // namespace

bool CheckShapeParameters(const uint8_t* block, const AlertFunction& alert) {
    using namespace param;
    Checker c{block, alert};
    // Comparisons of doubles are written so that a NaN passes them.
    switch (block[kKind]) {
        case kPlane: c.Error(c.PairBelow(120, 124, 1), "Divisions must be greater than 0."); break;
        case kCube: c.Error(c.PairBelow(160, 164, 1), "Divisions must be greater than 0."); break;
        case kCylinder:
            c.Error(c.PairBelow(184, 192, 1), "Latitude divisions must be greater than 0.");
            c.Error(c.PairBelow(188, 196, 3), "Longitude divisions must be greater than 2.");
            break;
        case kCone:
            c.Error(c.PairBelow(224, 232, 1), "Latitude divisions must be greater than 0.");
            c.Error(c.PairBelow(228, 236, 3), "Longitude divisions must be greater than 2.");
            break;
        case kSphere:
            c.Error(c.PairBelow(256, 264, 2), "Latitude divisions must be greater than 1.");
            c.Error(c.PairBelow(260, 268, 3), "Longitude divisions must be greater than 2.");
            break;
        case kTorus:
            c.Error(c.PairBelow(296, 304, 3), "Ring divisions must be greater than 2.");
            c.Error(c.PairBelow(300, 308, 3), "Cross-section divisions must be greater than 2.");
            break;
        case kTube:
            c.Error(c.PairBelow(344, 352, 1), "Latitude divisions must be greater than 0.");
            c.Error(c.PairBelow(348, 356, 3), "Longitude divisions must be greater than 2.");
            break;
        case kCapsule:
            c.Error(0.5 * c.Real(kCapsuleLength) < c.Real(kCapsuleRadius),
                    "Capsule radius must be less than half the length.");
            c.Error(c.PairBelow(448, 456, 1), "Latitude divisions must be greater than 0.");
            c.Error(c.PairBelow(452, 460, 3), "Longitude divisions must be greater than 2.");
            break;
        case kTeapot:
            c.Error(c.PairBelow(480, 484, 2), "Teapot detail must be greater than or equal to 2.");
            c.Warning(block[kStickMode] != 0, "Teapots do not generate Sticks.");
            c.Warning(block[kBallMode] != 0, "Teapots do not generate Balls.");
            break;
        case kRock:
            c.Error(c.Real(kRockRadius) <= 0.0, "Rock radius must be greater than 0.0.");
            c.Error(c.Real(kRockSmoothness) <= 0.0, "Rock smoothness must be greater than 0.0.");
            c.Error(c.Int(kRockDetail) < 1, "Rock detail level must be greater than or equal to 1.");
            c.Warning(block[kStickMode] != 0, "Rocks do not generate Sticks.");
            c.Warning(block[kBallMode] != 0, "Rocks do not generate Balls.");
            break;
        case kGeodesic:
            if (block[kBuckyball] != 0) {
                c.Error(block[kGeodesicClass] == 2, "Buckyballs must be Class 1.");
                c.Error(c.Int(kGeodesicFrequency) % 3 != 0, "Buckyballs subdivisions must be a multiple of 3.");
                c.Error(block[kFaces] != 0, "Buckyballs do not generate faces.");
            }
            c.Error(c.Real(kGeodesicRadius) <= 0.0, "Scale must be greater than 0.0.");
            break;
        case kPolyhedron: c.Error(c.Real(kPolyhedronScale) <= 0.0, "Scale must be greater than 0.0."); break;
        default: break;
    }
    c.Error(c.PairBelow(40, 48, 1), "Stick Latitude divisions must be greater than 0.");
    c.Error(c.PairBelow(44, 52, 3), "Stick Longitude divisions must be greater than 2.");
    c.Error(c.PairBelow(64, 72, 2), "Ball Latitude divisions must be greater than 1.");
    c.Error(c.PairBelow(68, 76, 3), "Ball Longitude divisions must be greater than 2.");
    c.Error(c.Real(kStickRadius) <= 0.0, "Stick radius must be greater than 0.0.");
    c.Error(c.Real(kBallRadius) <= 0.0, "Ball radius must be greater than 0.0.");
    return c.accepted;
}

}  // namespace shape
