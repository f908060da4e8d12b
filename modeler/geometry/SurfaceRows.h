// Reading and writing one row (v index fixed, u running) or one column (u index fixed, v running) of a kernel
// B-spline surface's control net as positions with weights.
//
// Selectors 0, 1, 2 name the first three indices, -1, -2, -3 the last three; any other selector is refused. first
// and last bound the running index, inclusive; -1 means the first (0) and the last index respectively. A range
// outside the net (or, when writing, longer than the array) is refused: false, nothing read or written.
#pragma once

#include "modeler/geometry/WorkingData.h"
#include "platform/kernel/BsplineOps.h"

#include <cstdint>

class SurfaceRowReader {
public:
    explicit SurfaceRowReader(bs3_surface sur) : surface_(sur) {}
    // Appends (point, weight) elements; the weight is 1.0 for a non-rational surface.
    bool GetRow(PositionArray& out, int32_t selector, int32_t first, int32_t last);
    bool GetRowAt(PositionArray& out, int32_t v_index, int32_t first, int32_t last);
    bool GetColumn(PositionArray& out, int32_t selector, int32_t first, int32_t last);
    bool GetColumnAt(PositionArray& out, int32_t u_index, int32_t first, int32_t last);
    bool Read() const { return read_; }

private:
    bool Get(PositionArray& out, bool row, int32_t index, int32_t first, int32_t last);
    bs3_surface surface_;
    bool read_ = false;
};

class SurfaceRowEditor {
public:
    explicit SurfaceRowEditor(bs3_surface& sur) : surface_(sur) {}
    // Element i (a PositionArray's position and parameter) replaces control point first + i; the parameter is the
    // weight when the surface is rational in v, else the weight is 1.0.
    bool SetRow(const WorkingData& points, int32_t selector, int32_t first, int32_t last);
    bool SetRowAt(const WorkingData& points, int32_t v_index, int32_t first, int32_t last);
    bool SetColumn(const WorkingData& points, int32_t selector, int32_t first, int32_t last);
    bool SetColumnAt(const WorkingData& points, int32_t u_index, int32_t first, int32_t last);
    bool Modified() const { return modified_; }

private:
    bool Set(const WorkingData& points, bool row, int32_t index, int32_t first, int32_t last);
    bs3_surface& surface_;
    bool modified_ = false;
};

// The index a selector names among count indices, or -1 for a refused selector.
int32_t SurfaceRow_SelectorIndex(int32_t selector, int32_t count);
