// The fixed shapes of the camera and light icons: the open pyramid of a view cone, the spot light's
// disc, the spherical cap (dome), the globe, and the radial light symbol.
#pragma once
#include "animator/display/primitives/DisplayPrimitive.h"

// An open four-sided pyramid: apex at the origin, the (open) base rectangle at `depth` along +z.
class DisplayPPyramid : public DisplayPrimitive {
public:
    DisplayPPyramid();
    explicit DisplayPPyramid(int32_t drawMode);
    void SetSize(float depth, float height, float width);
    // Callers that shape the pyramid as a view cone call it so.
    void SetShape(float depth, float height, float width) { SetSize(depth, height, width); }

    float depth = 0.0f;
    float height = 0.0f;
    float width = 0.0f;
};

// A flat disc of 40 fan triangles at `distance` along an axis, in model units. The triangles' normals
// stay (0, 0, 1) whatever the facing, and the anchor stays on z.
class DisplayPDisk : public DisplayPrimitive {
public:
    DisplayPDisk();
    explicit DisplayPDisk(int32_t drawMode);
    void SetDistanceAndRadius(float distance, float radius);
    // Facing 0 across z, 1 across x, 2 across y (others write no points).
    void SetShape(float distance, float radius, int32_t facing);

    int32_t facing = 0;
    float radius = 0.0f;
    float distance = 0.0f;

private:
    void WritePoints();
};

// The cap of a sphere about +z within `capAngle` degrees of the pole (90: a hemisphere), in model
// units; four patches of 6 x 6 points. Polygon normals are their centres over the radius (zero for a
// radius of 0).
class DisplayPDome : public DisplayPrimitive {
public:
    DisplayPDome();
    explicit DisplayPDome(int32_t drawMode);
    void SetRadiusAndAngle(float radius, float capAngle);
    void SetRadius(float radius) { SetRadiusAndAngle(radius, capAngle); }
    // Callers that shape the dome name it so.
    void SetShape(float radius, float capAngle) { SetRadiusAndAngle(radius, capAngle); }

    float capAngle = 0.0f;
    float radius = 0.0f;
};

// A sphere of eight latitude-longitude patches in model units; its normals are set once at construction.
class DisplayPGlobe : public DisplayPrimitive {
public:
    DisplayPGlobe();
    explicit DisplayPGlobe(int32_t drawMode);
    void SetRadius(float radius);

    float radius = 0.0f;
};

// The radial light symbol: a small sphere with 18 rays, drawn 40 pixels per unit in mode 1003.
class DisplayPLightRadial : public DisplayPrimitive {
public:
    DisplayPLightRadial();
    // Leaves the list's geometry settings and the engine's cull mode as they are.
    bool Draw(const ViewState* view, DisplayList& list, const double (*matrix)[4], uint32_t colour) override;
};

// An open cone with its apex at the origin and its rim (radius, at height on +z); in model units. It
// also keeps the disc that closes the rim, which none of its operations draws or picks.
class DisplayPTent : public DisplayPrimitive {
public:
    DisplayPTent();
    explicit DisplayPTent(int32_t drawMode);
    ~DisplayPTent() override;
    void SetShape(float height, float radius);

    float radius = 0.0f;
    float height = 0.0f;
    DLVectorArray* capPoints = nullptr;      // owned, 81 (the last stays at the origin)
    DLPolygonArray* capPolygons = nullptr;   // owned, 40 triangles
};
