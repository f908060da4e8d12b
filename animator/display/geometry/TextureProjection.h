// Texture projection and part container of textured display lists. The projection maps a texture
// coordinate triple (or, without texture coordinates, a vertex position) through the texture matrix by
// the projection kind and scales it. The part container, one per display list, finds polygons that
// straddle a spherical or cylindrical map's seam and has the seam splitter cut them; the draw then
// uses the pieces (whose texture coordinates are already mapped) in place of the polygon.
#pragma once
#include <cstdint>

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLInterleavedArray.h"
#include "animator/display/geometry/DLPolygonArray.h"

class SeamSplitter;

// Projection kinds: 2 spherical, 3 cylindrical, 4 cubic, 5 perspective, any other planar.
// Cube faces: 2 and 3 along x, 4 and 5 along y, 6 and 7 along z.
struct TextureProjection {
    int32_t kind = 0;
    double matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};   // row vector times matrix
    float scaleU = 1.0f;
    float scaleV = 1.0f;
    float scaleW = 0.0f;   // the spherical kind adds it to v

    TextureProjection& Set(int32_t kind, const double matrix[16], float scaleU, float scaleV, float scaleW);
    // Mode 0 maps the triple; a non-zero mode is a piece of a seam split (spherical and cylindrical:
    // the triple is already (u, v)) or a cube face (cubic). The spherical v of the map's origin is 0.5.
    // Perspective: (0, 0, 0) for points not in front of the projection.
    void Project(int32_t mode, double& x, double& y, double& z) const;
    void ProjectF(int32_t mode, float& x, float& y, float& z) const;
    // The face of the normal's dominant axis in the map's frame (the normal negated when not front
    // facing); ties go to z over y and x, and to x over y.
    int32_t CubeFace(float nx, float ny, float nz, bool frontFacing) const;
    // Spherical and cylindrical kinds: the unscaled u and v (spherical latitude, cylindrical height) of
    // a triple, as Project with mode 0 finds them. False for a point on the map's axis, whose longitude
    // is undefined (u is then whatever atan2 gives).
    bool MapAngles(double x, double y, double z, double& u, double& v) const;
};

class PartContainer {
public:
    // A splitter whose memory cannot be had leaves `splitter` null (no polygon is split then); a
    // DLException from making its piece arrays passes to the caller.
    PartContainer();
    ~PartContainer();
    PartContainer(const PartContainer&) = delete;
    PartContainer& operator=(const PartContainer&) = delete;

    void BindArrays(const DLVectorArray* positions, const DLVectorArray* normals, const DLVectorArray* texCoords,
                    const DLColourArray* colours, const double matrix[16], int32_t kind);
    void BindInterleaved(const DLInterleavedArray* array, const double matrix[16], int32_t kind);
    // Polygons of 3 to 5 vertices whose corners' longitudes span more than 0.5.
    bool CrossesSeam(const DLPolygonRecord* polygon) const;
    // Cuts the polygon into the splitter's pieces; false (draw it whole) when it makes none.
    bool Split(const DLPolygonRecord* polygon);

    // The pieces of the last Split (owned by the splitter). Colours and normals only when the bound
    // separate sources have them (never after BindInterleaved).
    DLColourArray* PieceColours() const;
    DLVectorArray* PieceNormals() const;
    DLVectorArray* PiecePositions() const;
    DLVectorArray* PieceTexCoords() const;
    const DLPolygonArray* PiecePolygons() const;

    SeamSplitter* splitter = nullptr;
    const DLVectorArray* positions = nullptr;
    const DLInterleavedArray* interleaved = nullptr;
    double matrix[4][4];
};
