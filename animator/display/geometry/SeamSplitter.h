// The texture seam splitter: cuts a polygon of a spherically or cylindrically mapped display list that
// straddles the map's seam (the half-plane x' = 0, z' > 0 of map space, where u jumps from 1 to 0) or
// surrounds the map's axis, so that every piece takes its u values from one side of the jump.
//
// Map space is object space through the texture matrix (row vector times matrix, translation in row 3);
// there the map's axis is y and the longitude atan2(x', -z'). A cut writes the polygon's pieces into the
// splitter's own arrays (made once, room for 30 elements and thirty quads; the largest cut uses 14
// elements and 200 bytes of records), so cutting allocates nothing. Pieces carry positions and, when
// the sources have them, colours, normals and texture coordinates; piece texture coordinates come out
// projected (u, v, w) with the copies on the seam plane snapped to their own side's u.
//
// Per polygon: Reset, Classify, one cutting routine by the result and vertex count, and Finish when it
// answered true (positions back to object space, piece normals recomputed).
#pragma once
#include <cstdint>

#include "animator/display/DLArrays.h"
#include "animator/display/geometry/DLInterleavedArray.h"
#include "animator/display/geometry/DLPolygonArray.h"

inline constexpr int32_t kSeamPieceElements = 30;
inline constexpr int32_t kSeamPieceRecordBytes = 1348;

// The longitude u of a point under the matrix: X rounded to float, Z in double,
// (atan2(X, -Z) / 3.1415927 + 1) * 0.5 rounded to float.
float DL_ProjectU(const double matrix[4][4], const float point[3]);

class SeamSplitter {
public:
    // Throws DLException when the piece arrays cannot be made (nothing is kept then).
    SeamSplitter();
    ~SeamSplitter();
    SeamSplitter(const SeamSplitter&) = delete;
    SeamSplitter& operator=(const SeamSplitter&) = delete;

    // Positions must be given; the other sources may be null. Binding one kind clears the other.
    void BindArrays(int32_t kind, const double matrix[16], const DLVectorArray* positions, const DLVectorArray* normals,
                    const DLVectorArray* texCoords, const DLColourArray* colours);
    void BindInterleaved(int32_t kind, const double matrix[16], const DLInterleavedArray* array);
    void Reset();
    // 1 seam cut (2 to 4 vertices), 2 pole cut (the axis passes through a triangle or quad), 0 otherwise.
    // Leaves the corners in map space in `positions` (and the axis point after them for 2).
    int32_t Classify(const DLPolygonRecord* polygon);
    // The y where the plane of positions 0, 1 and 2 meets the map's axis.
    double AxisCrossing() const;
    bool SplitLine(const DLPolygonRecord* polygon);
    bool SplitTriangle(const DLPolygonRecord* polygon);
    bool SplitQuad(const DLPolygonRecord* polygon);
    bool SplitPoleTriangle(const DLPolygonRecord* polygon);
    bool SplitPoleQuad(const DLPolygonRecord* polygon);
    void Finish();

    bool NeedsColours() const;
    bool NeedsNormals() const;
    bool NeedsTexCoords() const;

    // Piece arrays (owned).
    DLColourArray* colours = nullptr;
    DLVectorArray* positions = nullptr;
    DLVectorArray* normals = nullptr;
    DLVectorArray* texCoords = nullptr;
    DLPolygonArray* polygons = nullptr;
    // Write positions as element indices, and the next piece record.
    int32_t colourCursor = 0, positionCursor = 0, normalCursor = 0, texCoordCursor = 0;
    DLPolygonRecord* polygonCursor = nullptr;
    int32_t base = 0;         // elements finished for the current polygon
    int32_t pieceCount = 0;   // records written for the current polygon
    int32_t projection = 0;
    double matrix[4][4];
    const DLColourArray* sourceColours = nullptr;
    const DLInterleavedArray* sourceInterleaved = nullptr;
    const DLVectorArray* sourcePositions = nullptr;
    const DLVectorArray* sourceNormals = nullptr;
    const DLVectorArray* sourceTexCoords = nullptr;

private:
    float* Position(int32_t element) const;
    float* Normal(int32_t element) const;
    float* TexCoord(int32_t element) const;
    float* Colour(int32_t element) const;
    void SourcePosition(int32_t vertex, double out[3]) const;
    void SourceNormal(int32_t vertex, double out[3]) const;
    void SourceTexCoord(int32_t vertex, double out[3]) const;
    void SourceColour(int32_t vertex, float out[4]) const;
    // Corner k of the polygon (source vertex `vertex`) into element base + k.
    void StoreCornerPosition(int32_t k, int32_t vertex);
    void CopyCornerAttributes(int32_t k, int32_t vertex);
    void WriteRecord(const DLPolygonRecord* polygon, int32_t n, const int32_t* elements);
    void WriteLine(const DLPolygonRecord* polygon, int32_t a, int32_t b);
    void WriteTriangle(const DLPolygonRecord* polygon, int32_t a, int32_t b, int32_t c);
    void WriteQuad(const DLPolygonRecord* polygon, int32_t a, int32_t b, int32_t c, int32_t d);
    void DuplicateAll(int32_t element);   // position and carried attributes, two copies each
    double AppendSeamCrossing(int32_t a, int32_t b);
    void LerpAttributes(int32_t a, int32_t b, float t);
    void BlendAttributes(int32_t a, int32_t b, int32_t c, float wb, float wc, float wa, int32_t copies);
    void ProjectTexCoords(int32_t first, int32_t count);
    void SnapSeamU(int32_t reference, int32_t target);
    void FinishCut(int32_t elements, int32_t records);
    bool PoleCut(const DLPolygonRecord* polygon, int32_t n);
};
