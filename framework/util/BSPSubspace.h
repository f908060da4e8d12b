// A convex region of space given by its bounding polygons, and the leaves of a BSP tree that it
// overlaps. Polygons face outwards: a point p lies inside when n . p + d <= 0 for every polygon.
#pragma once

#include "framework/util/BSPTree.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

struct SubspacePolygon {
    int32_t vertex[3] = {0, 0, 0};   // indices into the point array
    // Computed by Setup:
    float normal[3] = {0, 0, 0};
    float d = 0;
    int16_t cornerAlong = 0;         // the box corner farthest along the normal
    int16_t cornerAgainst = 0;       // and the one farthest against it
};

struct SubspaceEdge {
    int16_t polygon[2] = {0, 0};     // the two polygons that share the edge
    int32_t vertex[2] = {0, 0};
};

// An edge where the region's outline turns, seen along one axis.
struct SubspaceSilhouette {
    int16_t edge = 0;
    float slope = 0;        // of the edge's line in the plane of the two other axes
    float intercept = 0;
    int16_t corner = 0;     // box corner to test against the line
    bool vertical = false;  // the line has no slope (constant u); intercept holds that u
};

enum class SubspaceClass { Outside = 0, Inside = 1, Partly = 2 };

class Subspace {
public:
    static constexpr int kMaxSilhouettes = 15;

    explicit Subspace(BSPTree& tree) : tree(tree) {}
    virtual ~Subspace() = default;

    // Computes the planes, corners and silhouettes, then collects the filled leaves whose boxes
    // overlap the region (inside or partly), each once, in tree order.
    const std::vector<BSPNode*>& Setup(int32_t pointCount, const float (*points)[3], int16_t polygonCount,
                                       SubspacePolygon* polygons, int16_t edgeCount, const SubspaceEdge* edges);

    // Box corners: 0 (X,Y,Z), 1 (x,Y,Z), 2 (x,Y,z), 3 (X,Y,z), 4 (x,y,z), 5 (X,y,z), 6 (X,y,Z), 7 (x,y,Z),
    // capitals for the maximum.
    SubspaceClass Classify(const float min[3], const float max[3]) const;

    const std::vector<BSPNode*>& Leaves() const { return leaves; }
    const std::vector<SubspaceSilhouette>& Silhouettes(int axis) const { return silhouettes[axis]; }
    const extent3<float>& Bounds() const { return bounds; }

private:
    void Collect();
    void Append(BSPNode* leaf);

    BSPTree& tree;
    std::vector<SubspaceSilhouette> silhouettes[3];
    extent3<float> bounds;
    std::vector<BSPNode*> leaves;
    std::unordered_set<BSPNode*> collected;
    int16_t polygonCount = 0;
    SubspacePolygon* polygons = nullptr;
};

// The corner of a box by its number.
void BSP_BoxCorner(const float min[3], const float max[3], int corner, float out[3]);
