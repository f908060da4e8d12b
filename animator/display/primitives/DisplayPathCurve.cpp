#include "animator/display/primitives/DisplayPathCurve.h"

#include "animator/display/engine/ZorvEngine.h"
#include "animator/display/geometry/DLBounds.h"
#include "animator/display/geometry/EngineScopes.h"
#include "animator/display/list/DisplayList.h"
#include "animator/scene/KeyCurve.h"
#include "animator/scene/KeyEvaluation.h"
#include "animator/scene/TimeBase.h"

using namespace Engine3D;

DisplayPathCurve::DisplayPathCurve() : DisplayPathCurve(0) {}
DisplayPathCurve::DisplayPathCurve(int32_t mode) : DisplayPrimitive(mode, false) {}

void DisplayPathCurve::SetPath(const PathCurves& source, bool handles, bool keys) {
    SetPathCurves(source.x, source.y, source.z, source.addedX, source.addedY, source.addedZ, handles, keys);
}

void DisplayPathCurve::SetPathCurves(KeyCurve* x, KeyCurve* y, KeyCurve* z, KeyCurve* addedX, KeyCurve* addedY,
                                     KeyCurve* addedZ, bool handles, bool keys) {
    DL_SetPathCurves(&path, x, y, z, addedX, addedY, addedZ);
    drawHandles = handles;
    drawKeys = keys;
}

void DisplayPathCurve::GetFrameRange(int32_t& first, int32_t& end) const { DL_PathFrameRange(&path, &first, &end); }

int32_t DisplayPathCurve::PickPart(const ViewState*, DisplayList&, const double (*)[4], const FWPoint&,
                                   int32_t&) const {
    return 0;
}

bool DisplayPathCurve::Draw(const ViewState* view, DisplayList& list, const double (*matrix)[4], uint32_t colour) {
    return DrawPath(view, list, matrix, colour, colour, colour);
}

namespace {

bool HasKeyMarkers(const PathCurves& path) { return path.x && path.x->keyCount > 1; }

}  // namespace

void DisplayPathCurve::KeyPoint(KeyRecord* const keys[3], double point[3]) const {
    const double t = keys[0]->time;
    const int32_t frame = Time_ToFrame(t);
    KeyCurve* const curves[3] = {path.x, path.y, path.z};
    for (int k = 0; k < 3; ++k) {
        if (keys[k]) {
            point[k] = keys[k]->value;
        } else {
            // Markers stay on the drawn path: an axis without a key here gives its curve's value.
            double value[3];
            Key_EvalTriple(curves[k], nullptr, nullptr, frame, t, value);
            point[k] = value[0];
        }
    }
    double added[3];
    Key_EvalTriple(path.addedX, path.addedY, path.addedZ, frame, t, added);
    for (int k = 0; k < 3; ++k) point[k] += added[k];
}

void DisplayPathCurve::CurrentKeys(KeyRecord* keys[3]) const {
    KeyCurve* const curves[3] = {path.x, path.y, path.z};
    for (int k = 0; k < 3; ++k)
        keys[k] = curves[k] && curves[k]->keyCount > 1 ? Key_GetCurrentKey(curves[k]) : nullptr;
}

bool DisplayPathCurve::HandlePoint(bool out, const double keyPoint[3], double handle[3]) const {
    KeyRecord* keys[3];
    CurrentKeys(keys);
    if (!keys[0]) return false;
    for (KeyRecord*& key : keys) {
        if (out) Key_SkipHoldForward(&key);
        else Key_SkipHoldBackward(&key);
    }
    const int32_t index = Key_GetIndex(keys[0]);
    if (out ? index >= path.x->keyCount : index <= 1) return false;
    for (int k = 0; k < 3; ++k)
        handle[k] = keyPoint[k] + (out ? Key_GetHandle(keys[k], 4, 1) / 3.0 : Key_GetHandle(keys[k], 4, 2) / -3.0);
    return true;
}

bool DisplayPathCurve::DrawPath(const ViewState* view, DisplayList& list, const double (*matrix)[4],
                                uint32_t pathColour, uint32_t keyColour, uint32_t handleColour) {
    double identity[4][4];
    M3D_MatIdentity(identity);
    if (!matrix) matrix = identity;
    Zorv_Engine* engine = list.engine;
    CullModeScope cull(*engine);
    int32_t first = 1, end = 1;
    GetFrameRange(first, end);
    engine->SetCullMode(0);
    engine->SetMatrix(Zorv_Matrix(&matrix[0][0]), 0);
    engine->SetMaterialOn(false);
    engine->SetColor(Zorv_Color(uint8_t(pathColour >> 16), uint8_t(pathColour >> 8), uint8_t(pathColour)));
    list.ResetGeometry();
    list.DrawPathCurve(&path, first, end);

    if (!drawKeys || !HasKeyMarkers(path)) return true;
    KeyRecord* keys[3] = {path.x->firstKey, path.y ? path.y->firstKey : nullptr, path.z ? path.z->firstKey : nullptr};
    for (; keys[0]; keys[0] = Key_GetNext(keys[0]), keys[1] = Key_GetNext(keys[1]), keys[2] = Key_GetNext(keys[2])) {
        double point[3];
        KeyPoint(keys, point);
        keyMarker.SetOffset(float(point[0]), float(point[1]), float(point[2]));
        if (!keyMarker.Draw(view, list, matrix, keyColour)) return false;
    }
    if (!drawHandles) return true;
    KeyRecord* current[3];
    CurrentKeys(current);
    if (!current[0]) return true;
    double keyPoint[3];
    KeyPoint(current, keyPoint);
    for (const bool out : {true, false}) {
        double handle[3];
        if (!HandlePoint(out, keyPoint, handle)) continue;
        handleMarker.SetShape(float(handle[0]), float(handle[1]), float(handle[2]), 1.0f);
        if (!handleMarker.Draw(view, list, matrix, handleColour)) return false;
        handleLine.SetEnds(float(keyPoint[0]), float(keyPoint[1]), float(keyPoint[2]), float(handle[0]),
                           float(handle[1]), float(handle[2]));
        if (!handleLine.Draw(view, list, matrix, handleColour)) return false;
    }
    return true;
}

void DisplayPathCurve::GetBounds(const ViewState*, int32_t, const double (*matrix)[4], DLBounds* bounds) {
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    DL_PathExtent(&path, matrix, lo, hi);
    DL_BoundsAddPointDouble(bounds, lo[0], lo[1], lo[2]);
    DL_BoundsAddPointDouble(bounds, hi[0], hi[1], hi[2]);
    if (!drawKeys || !HasKeyMarkers(path)) return;
    KeyRecord* current[3];
    CurrentKeys(current);
    if (!current[0]) return;
    double keyPoint[3];
    KeyPoint(current, keyPoint);
    auto add = [&](const double p[3]) {
        double x = p[0], y = p[1], z = p[2];
        if (matrix) M3D_TransformXYZ(matrix, &x, &y, &z);
        DL_BoundsAddPointDouble(bounds, x, y, z);
    };
    add(keyPoint);
    if (!drawHandles) return;
    for (const bool out : {true, false}) {
        double handle[3];
        if (HandlePoint(out, keyPoint, handle)) add(handle);
    }
}
