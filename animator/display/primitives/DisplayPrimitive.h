// The display shapes' base: a small fixed mesh (points, optional point normals, polygons and the edge
// links made from them) that a view, an element icon or a dialog preview draws, picks and measures
// through its own DisplayList and ViewState, optionally keeping the same size on screen at any zoom.
//
// Sections: the base class; the shape-building helpers the derived shapes share.
//
// Matrices are row-vector matrices from the shape's model space to the world (translation in the last
// row). A null matrix leaves the engine's model matrix as the caller set it (and skips the screen-size
// scaling) for Draw and the picks; Distance and GetBounds take a null matrix as the identity.
// Colours are packed ARGB words; the alpha byte is not read.
//
// Every operation lends the shape's arrays to the list for its duration only, so one shape may be drawn
// into any number of lists. The engine's cull mode is restored on every exit; the model matrix, colour,
// material and camera are left as the operation set them.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "framework/util/FWRect.h"
#include "util/M3D.h"

struct DLBounds;
struct DLLinkArray;
struct DLPolygonArray;
struct DLVectorArray;
struct ViewState;
class DisplayList;

class DisplayPrimitive {
public:
    DisplayPrimitive();
    explicit DisplayPrimitive(bool keepScreenSize);
    DisplayPrimitive(int32_t drawMode, bool keepScreenSize);
    virtual ~DisplayPrimitive();
    DisplayPrimitive(const DisplayPrimitive&) = delete;
    DisplayPrimitive& operator=(const DisplayPrimitive&) = delete;

    // Draws in drawMode and the colour; false when the list's draw interrupt stopped it.
    virtual bool Draw(const ViewState* view, DisplayList& list, const double (*matrix)[4], uint32_t colour);
    // True when any polygon lies (partly) inside the rectangle of view pixels.
    virtual bool PickRect(const ViewState* view, DisplayList& list, const double (*matrix)[4], const FWRect& rect);
    // 1 + the index of the nearest polygon under the pixel, 0 for none.
    virtual int32_t PickPoint(const ViewState* view, DisplayList& list, const double (*matrix)[4], const FWPoint& point);
    // Adds the shape's box (moved by the matrix: all eight corners) to the record.
    virtual void GetBounds(const ViewState* view, int32_t reserved, const double (*matrix)[4], DLBounds* bounds);
    // The view depth of the picked point under the pixel; 0.0 when nothing is hit.
    virtual float Distance(const ViewState* view, DisplayList& list, const double (*matrix)[4], const FWPoint& point);

    void SetAnchor(float x, float y, float z);
    // Axis 0, 1, 2: the anchor on that axis at the distance; other axes leave it.
    void SetAnchorOnAxis(float distance, int32_t axis);
    // Pre-scales the matrix when keepScreenSize is on; false when nothing changed.
    bool ApplyScreenSize(const ViewState* view, double matrix[4][4]) const;
    // Pre-scales the matrix in place (the scale acts before it); false, untouched, for a factor of 1.
    static bool ScaleMatrixToScreen(const ViewState* view, double matrix[4][4], float size, float x, float y, float z);
    // World units that `size` pixels cover; camera views multiply by the anchor's depth.
    static float ScreenScaleFactor(const ViewState* view, const double matrix[4][4], float size, float x, float y,
                                   float z);

    int32_t drawMode;
    bool cullWhenPicking = false;
    bool keepScreenSize;
    float screenSize = 20.0f;
    float anchor[3] = {0, 0, 0};
    float boundsMin[3] = {0, 0, 0};
    float boundsMax[3] = {0, 0, 0};
    DLVectorArray* points = nullptr;     // owned, float storage
    DLVectorArray* normals = nullptr;    // owned, or null
    DLPolygonArray* polygons = nullptr;  // owned
    DLLinkArray* links = nullptr;        // owned, from the polygons

protected:
    // The caller's matrix (or the identity) with the screen-size scaling applied; false for a null matrix.
    bool AdjustedMatrix(const ViewState* view, const double (*matrix)[4], double out[4][4]) const;
    // Refreshes boundsMin and boundsMax from the points.
    void RefreshBounds();
    // Rebuilds the links from the polygons and the point count.
    void RebuildLinks();
    // Frees all four arrays (before a rebuild of the whole mesh).
    void FreeMesh();

    // Picks the segment a-b itself as an engine line (not the list's polygons): the pixel when given,
    // else the rectangle. A null matrix leaves the engine's model matrix.
    bool PickSegment(const ViewState* view, DisplayList& list, const double (*matrix)[4], const float a[3],
                     const float b[3], const FWPoint* point, const FWRect* rect) const;
    // The caller's matrix translated by the offset first (the offset is not screen-size scaled); the
    // caller's pointer itself when the offset is zero. A null matrix with an offset takes the identity.
    static const double (*OffsetMatrix(const double (*matrix)[4], const float offset[3], double out[4][4]))[4];

    // Shape-building helpers.
    void SetPoint(int32_t i, double x, double y, double z);
    // Appends a polygon of the given point indices; its normal is computed from the points.
    void AddPolygon(std::initializer_list<int32_t> vertices);
    void AddPolygon(const int32_t* vertices, int32_t n);
    // Appends a polygon with a fixed normal.
    void AddPolygonWithNormal(const int32_t* vertices, int32_t n, const float normal[3]);
    void BeginPolygons();
    void EndPolygons();
};
