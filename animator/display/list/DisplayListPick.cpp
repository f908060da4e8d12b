// Polygon picking through the engine's pick primitives: the nearest polygon under a window point, and
// the polygons inside a window rectangle with their selection bits.
#include "animator/display/geometry/DLPolygonArray.h"
#include "animator/display/list/DisplayList.h"
#include "animator/display/list/DisplayListPolygons.h"
#include "framework/util/FWRect.h"

using namespace Engine3D;

namespace {
// Sends one polygon (1 to 4 vertices) as a pick primitive; false for larger polygons, which never hit.
template <class PositionOf>
bool SendForPick(Zorv_Engine* engine, const DLPolygonRecord* polygon, PositionOf position) {
    const int32_t n = polygon->vertexCount;
    if (n < 1 || n > 4) return false;
    engine->BeginPick(n);   // 1 points, 2 lines, 3 triangles, 4 quadrilaterals
    for (int32_t k = 0; k < n; ++k) {
        float p[3];
        position(polygon->Vertices()[k], p);
        engine->Vertex(p[0], p[1], p[2]);
    }
    return true;
}
} // namespace

int32_t DisplayList::PickPolygon(float x, float y, double hit[3]) {
    if (!HasPositions() || !polygons) return 0;
    return PickPolygonAt(x, y, hit);
}

int32_t DisplayList::PickPolygonsInRect(float left, float top, float right, float bottom, bool toggle) {
    if (!HasPositions() || !polygons) return 0;
    return SelectPolygonsInRect(left, top, right, bottom, toggle);
}

int32_t DisplayList::PickPolygonAt(float x, float y, double hit[3]) {
    int32_t best = 0;
    float bestDepth = 0;
    const int32_t count = DL_PolygonCount(polygons);
    DLPolygonCursor cursor(polygons, 0);
    for (int32_t i = 0; i < count; ++i, cursor.Next()) {
        const DLPolygonRecord* polygon = cursor.Get();
        if (!polygon || IsPolygonCulled(polygon)) continue;
        if (!SendForPick(engine, polygon, [&](int32_t v, float p[3]) { Position(v, p); })) continue;
        Zorv_Point at;
        float depth = 0;
        if (!engine->PickPoint(Zorv_Point2D(x, y), at, depth)) continue;
        if (best == 0 || depth < bestDepth) {   // the first of equal depths stays
            best = i + 1, bestDepth = depth;
            if (hit) hit[0] = at.x, hit[1] = at.y, hit[2] = at.z;
        }
    }
    return best;
}

int32_t DisplayList::SelectPolygonsInRect(float left, float top, float right, float bottom, bool toggle) {
    const FWRect rect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
    int32_t inside = 0;
    const int32_t count = DL_PolygonCount(polygons);
    DLPolygonCursor cursor(polygons, 0);
    for (int32_t i = 0; i < count; ++i, cursor.Next()) {
        DLPolygonRecord* polygon = cursor.GetMutable();
        if (!polygon || IsPolygonCulled(polygon)) continue;
        if (!SendForPick(engine, polygon, [&](int32_t v, float p[3]) { Position(v, p); })) continue;
        if (engine->PickRect(rect)) {
            if (toggle)
                polygon->flags ^= kDLPolygonFlagPicked;
            else
                polygon->flags |= kDLPolygonFlagPicked;
            ++inside;
        } else if (!toggle) {
            polygon->flags &= ~kDLPolygonFlagPicked;
        }
    }
    return inside;
}
