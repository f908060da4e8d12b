// Vertex welding: polygon corners at the same place whose polygons face nearly the same way share
// one vertex, with the run's averaged position and the centre of its normals; corners across a
// sharper crease keep their own. Texture coordinates and vertex colours travel with each corner, and
// corners weld only when those match too, so a model keeps its mapping through the weld.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "animator/exchange/translator/MeshGroup.h"

struct ImportOptions;

struct WeldCorner {
    MeshVector position;
    MeshVector normal;
    int32_t sourceIndex = 0;
    int32_t newIndex = 0;
    int32_t polygon = 0;
    bool dropped = false;
    float angle = 0;       // radians
    float tolerance = 0;
    // Per-corner data that must match for a weld (zero when the group has none).
    MeshVector texture;
    MeshColour colour{0, 0, 0, 0};
    bool indexed = false;   // newIndex given by CornerTable::NewIndex

    int32_t BucketKey(float minX, float minY, float minZ) const;   // 0 .. 262143
    // The receiver is the run's leader and supplies tolerance and angle.
    bool Matches(const WeldCorner& other) const;
};

// Tolerant order of corners: not a strict weak ordering, so it is only ever asked about a new corner
// against corners already placed.
bool WeldCornerLess(const WeldCorner& a, const WeldCorner& b);

// Owns the corners, kept in the source's corner order: a polygon's corners are found among its own
// few, so the table costs one record per corner and no map per polygon.
class CornerTable {
public:
    explicit CornerTable(const MeshGroup& source);
    // Corners are added polygon by polygon, in corner order.
    WeldCorner* Add(const WeldCorner& corner);
    // The first corner of the polygon with that source vertex; null when it has none.
    WeldCorner* Find(int32_t polygon, int32_t sourceIndex) const;
    int32_t NewIndex(WeldCorner& corner);
    void BuildGroup(MeshGroup& output) const;

private:
    MeshGroup copy;
    std::vector<WeldCorner> corners;   // reserved for every corner up front: addresses stay put
    int32_t indexed = 0;
};

class MeshWelder {
public:
    // False, leaving the output untouched, when the source has no vertex or no polygon.
    bool Weld(const MeshGroup& source, MeshGroup& output, const ImportOptions& options, int32_t groupIndex);
};
