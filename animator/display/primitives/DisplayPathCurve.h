// The motion path gizmo: the curve an element's animated position follows over the project's frames,
// a cube at every key of the position and, for the key being edited, its tangent handles (a ball at
// each handle end and a line to it). The icons hand it the path's curves before each use; it builds no
// mesh of its own, so the base picks never hit.
#pragma once
#include "animator/display/PathCurves.h"
#include "animator/display/primitives/DisplayPLine.h"
#include "animator/display/primitives/DisplayPCube.h"
#include "animator/display/primitives/DisplayPSphere.h"

struct KeyRecord;

class DisplayPathCurve : public DisplayPrimitive {
public:
    DisplayPathCurve();
    explicit DisplayPathCurve(int32_t drawMode);

    // Takes the six curve references (not owned; they must outlive the gizmo's use) and the flags.
    void SetPath(const PathCurves& source, bool drawHandles, bool drawKeys);
    void SetPathCurves(KeyCurve* x, KeyCurve* y, KeyCurve* z, KeyCurve* addedX, KeyCurve* addedY, KeyCurve* addedZ,
                       bool drawHandles, bool drawKeys);
    // First frame and end frame (one past the last) of the path.
    void GetFrameRange(int32_t& first, int32_t& end) const;
    // Parts of a path are never picked: always 0, the result untouched.
    int32_t PickPart(const ViewState* view, DisplayList& list, const double (*matrix)[4], const FWPoint& point,
                     int32_t& result) const;

    // DrawPath with the one colour for path, keys and handles.
    bool Draw(const ViewState* view, DisplayList& list, const double (*matrix)[4], uint32_t colour) override;
    // The path, then the key markers and handles; false when a draw was interrupted (an interrupted
    // path still gets its markers). A null matrix is the identity; no screen-size scaling of the path.
    virtual bool DrawPath(const ViewState* view, DisplayList& list, const double (*matrix)[4], uint32_t pathColour,
                          uint32_t keyColour, uint32_t handleColour);
    // The path's box and, with keys shown, the current key and its handles.
    void GetBounds(const ViewState* view, int32_t reserved, const double (*matrix)[4], DLBounds* bounds) override;

    bool drawKeys = false;
    bool drawHandles = false;
    DisplayPCube keyMarker{7};
    DisplayPSphere handleMarker{7};
    DisplayPSegment handleLine{1003};
    PathCurves path{};

private:
    // The path's point at a key: the primary keys' values (a curve whose keys have run out gives its
    // value at that time) plus the added curves.
    void KeyPoint(KeyRecord* const keys[3], double point[3]) const;
    // The current keys (null for curves with fewer than two keys).
    void CurrentKeys(KeyRecord* keys[3]) const;
    // Out (true) or in handle end of the current key; false when the key has none on that side.
    bool HandlePoint(bool out, const double keyPoint[3], double handle[3]) const;
};
