// The round grid shapes of the shape plug-in: disc and cylinder (also the building blocks of the cone's base, the
// closed hemisphere, the tube and the capsule), cone, sphere and hemisphere, torus, tube and capsule. Each form
// has faces without and with texture coordinates, sticks along the grid edges and balls at the grid points.
// Angles are in degrees; axis index 0 X, 1 Y, 2 Z; pole and apex directions 0 +X, 1 +Y, 2 +Z, 3 -X, 4 -Y, 5 -Z.
#pragma once

#include <cstdint>

namespace shape {

// Disc of radius R at t = d on the axis: n rings from the rim inwards, m segments. Facing set: normal -axis.
void DiscFaces(double R, int32_t n, int32_t m, uint8_t o, double d, bool facing);
void DiscFacesTextured(double R, int32_t n, int32_t m, uint8_t o, double d, bool facing);
// With rim clear, ring 0 (the rim a wall already has) gets no balls and no ring sticks.
void DiscBalls(double R, int32_t n, int32_t m, uint8_t o, double d, bool rim, bool facing);
void DiscSticks(double R, int32_t n, int32_t m, uint8_t o, double d, bool rim);

// Cylinder of height H along the axis, centred on the origin; end mode e: 0 a disc at +H/2, 1 at -H/2, 2 both,
// other values none. n rows of quads along the axis, m columns around.
void CylinderFaces(double H, double R, uint8_t o, uint8_t e, int32_t n, int32_t m);
// inward: the radius is negated (the wall faces the axis); wholeCapsule: v over the length H + 2R of the
// capsule the wall belongs to; reversed: every quad's corners the other way.
void CylinderFacesTextured(double H, double R, uint8_t o, uint8_t e, int32_t n, int32_t m, bool inward,
                           bool wholeCapsule, bool reversed);
void CylinderBalls(double H, double R, uint8_t o, uint8_t e, int32_t n, int32_t m);
void CylinderSticks(double H, double R, uint8_t o, uint8_t e, int32_t n, int32_t m);

// Cone with its base circle in the plane through the origin and its apex at distance H along direction o.
void ConeFaces(double H, double R, uint8_t o, bool base, int32_t n, int32_t m);
void ConeFacesTextured(double H, double R, uint8_t o, bool base, int32_t n, int32_t m);
void ConeBalls(double H, double R, uint8_t o, bool base, int32_t n, int32_t m);
void ConeSticks(double H, double R, uint8_t o, bool base, int32_t n, int32_t m);

// Sphere, or with hemisphere set a cap from the pole to angle (0 or less: 90), moved by offset along its pole
// axis. capsule: a capsule's cap (texture scale of a whole sphere; its last ring left to the wall).
struct SphereArgs {
    double radius, offset, angle;
    bool hemisphere;
    uint8_t pole;
    bool close;
    int32_t latitude, longitude;
    bool capsule;
};
void SphereFaces(const SphereArgs& a);
void SphereFacesTextured(const SphereArgs& a);
void SphereBalls(const SphereArgs& a);
void SphereSticks(const SphereArgs& a);

void TorusFaces(double R, double a, uint8_t axis, int32_t n, int32_t m);
void TorusFacesTextured(double R, double a, uint8_t axis, int32_t n, int32_t m);
void TorusBalls(double R, double a, uint8_t axis, int32_t n, int32_t m);
void TorusSticks(double R, double a, uint8_t axis, int32_t n, int32_t m);

void TubeFaces(double h, double inner, double outer, uint8_t axis, int32_t latitude, int32_t longitude);
void TubeFacesTextured(double h, double inner, double outer, uint8_t axis, int32_t latitude, int32_t longitude);
void TubeBalls(double h, double inner, double outer, uint8_t axis, int32_t latitude, int32_t longitude);
void TubeSticks(double h, double inner, double outer, uint8_t axis, int32_t latitude, int32_t longitude);

// All three forms, as the form switches of the parameters say.
void CapsuleGenerate(double L, double r, uint8_t axis, uint8_t caps, int32_t latitude, int32_t longitude);

// The driver's calls for kinds 2 to 7, with the parameters and detail of the current call.
void GenerateCylinderOrDisc();
void GenerateCone();
void GenerateSphere();
void GenerateTorus();
void GenerateTube();
void GenerateCapsule();

}  // namespace shape
