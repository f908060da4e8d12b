// Capsule generator of the shape plug-in: a cylinder wall with hemispherical caps.
#include "plugins/shapes/GridShapes.h"

#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeHost.h"

namespace shape {

void CapsuleGenerate(double L, double r, uint8_t axis, uint8_t caps, int32_t latitude, int32_t longitude) {
    // A radius of half the length or more leaves no wall: the caps are built alone, meeting at the centre.
    double w = L - 2.0 * r;
    const bool wall = w > 0.0;
    if (!wall) w = 0.0;
    const double o = w / 2.0;
    const bool positive = caps == 0 || caps == 2, negative = caps == 1 || caps == 2;
    SphereArgs cap{r, o, 90.0, true, axis, false, latitude, longitude, false};
    SphereArgs negativeCap = cap;
    negativeCap.pole = uint8_t(axis + 3);
    if (ParamByte(param::kFaces) != 0) {
        if (ParamByte(param::kTextured) == 0) {
            if (wall) CylinderFaces(w, r, axis, 3, latitude, longitude);
            if (positive) SphereFaces(cap);
            if (negative) SphereFaces(negativeCap);
        } else {
            if (wall) CylinderFacesTextured(w, r, axis, 3, latitude, longitude, false, true, false);
            cap.capsule = negativeCap.capsule = true;
            if (positive) SphereFacesTextured(cap);
            if (negative) SphereFacesTextured(negativeCap);
        }
    }
    cap.capsule = negativeCap.capsule = true;
    if (ParamByte(param::kStickMode) != 0) {
        CylinderSticks(w, r, axis, 3, latitude, longitude);
        if (positive) SphereSticks(cap);
        if (negative) SphereSticks(negativeCap);
    }
    if (ParamByte(param::kBallMode) != 0) {
        CylinderBalls(w, r, axis, 3, latitude, longitude);
        if (positive) SphereBalls(cap);
        if (negative) SphereBalls(negativeCap);
    }
}

void GenerateCapsule() {
    using namespace param;
    CapsuleGenerate(ParamDouble(kCapsuleLength), ParamDouble(kCapsuleRadius), ParamByte(kCapsuleAxis) % 3,
                    ParamByte(kCapsuleCaps), ParamDetail(kCapsuleLatitude, 8), ParamDetail(kCapsuleLongitude, 8));
}

}  // namespace shape
