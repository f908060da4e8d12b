// Replaces every polygon of more than three corners of a group by triangles: ear clipping in the
// outline's orientation with two stepping rules, then in the reversed one, then a subdivision around
// an inner triangle. A polygon that none of them covers completely is kept when it has four corners
// (a model file takes four) and otherwise cut into a fan from its first corner, so no polygon is lost
// and no cut leaves a hole.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/exchange/translator/TranslatePolygon.h"

namespace TesselatorSpace {

struct PolygonEdge {
    MeshVector from, to;
    int32_t fromIndex = 0, toIndex = 0;
    MeshVector lower, upper;
    PolygonEdge(const PolygonVertex* a, const PolygonVertex* b);
};

enum class StepRule { AroundOutline = 1, FanFromVertex = 2 };

class TPolygon : public TTranslatePolygon {
public:
    TPolygon(MeshGroup& group, int32_t polygonIndex, std::vector<PolygonVertex*> vertices);
    ~TPolygon() override = default;

    // True when triangles were added to the group.
    bool Tesselate();
    bool ClipEars();
    bool ClipEarsOnce();
    void Prepare();
    bool ClipRound(StepRule rule);
    bool IsEar(PolygonVertex* p, PolygonVertex* q, PolygonVertex* r) const;
    static bool SegmentsCross(const PolygonEdge& e, const PolygonEdge& s, int axis);
    void EmitTriangle(PolygonVertex* p, PolygonVertex* q, PolygonVertex* r);
    void AddToGroup(const TPolygon& triangle);
    void Subdivide();
    std::vector<PolygonVertex*> OrderByDistance() const;
    void SplitRegion(PolygonVertex* p, PolygonVertex* q, PolygonVertex* r);
    bool TesselateChain(PolygonVertex* p, PolygonVertex* q);
    std::vector<PolygonVertex*> CollectChain(PolygonVertex* p, PolygonVertex* q) const;
    void RemoveBetween(PolygonVertex* p, PolygonVertex* q);
    static bool FindInList(const std::vector<PolygonVertex*>& list, const PolygonVertex* v);
    PolygonVertex* Next(const PolygonVertex* v) const;
    PolygonVertex* Previous(const PolygonVertex* v) const;

    std::vector<PolygonVertex*> working;
    std::vector<std::unique_ptr<TPolygon>> triangles;
    int32_t polygonIndex;
    MeshGroup& group;
    std::vector<PolygonEdge> edges;
    bool done = false;

private:
    void Remove(const PolygonVertex* v);
};

} // namespace TesselatorSpace

class GroupTesselator {
public:
    struct Result {
        int32_t kept = 0;     // four-corner polygons left as they were
        int32_t fanned = 0;   // polygons cut into a fan
    };
    // The group ends with its polygons of three corners or fewer and any kept four-corner polygons in
    // their old order, then the triangles in the order they were made.
    Result Tesselate(MeshGroup& group, int32_t groupIndex);
};
