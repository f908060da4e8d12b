// Surface control-net rows and columns, read and written.
#include "modeler/geometry/SurfaceRows.h"

int32_t SurfaceRow_SelectorIndex(int32_t selector, int32_t count) {
    if (selector >= 0 && selector <= 2) return selector;
    if (selector >= -3 && selector <= -1) return count + selector;
    return -1;
}

bool SurfaceRowReader::GetRow(PositionArray& out, int32_t selector, int32_t first, int32_t last) {
    const int32_t index = SurfaceRow_SelectorIndex(selector, bs3_surface_ncv(surface_));
    return index >= 0 && GetRowAt(out, index, first, last);
}

bool SurfaceRowReader::GetColumn(PositionArray& out, int32_t selector, int32_t first, int32_t last) {
    const int32_t index = SurfaceRow_SelectorIndex(selector, bs3_surface_ncu(surface_));
    return index >= 0 && GetColumnAt(out, index, first, last);
}

bool SurfaceRowReader::GetRowAt(PositionArray& out, int32_t v_index, int32_t first, int32_t last) {
    return Get(out, true, v_index, first, last);
}

bool SurfaceRowReader::GetColumnAt(PositionArray& out, int32_t u_index, int32_t first, int32_t last) {
    return Get(out, false, u_index, first, last);
}

bool SurfaceRowReader::Get(PositionArray& out, bool row, int32_t index, int32_t first, int32_t last) {
    if (!surface_) return false;
    const int nu = bs3_surface_ncu(surface_), nv = bs3_surface_ncv(surface_);
    const int running = row ? nu : nv, fixed = row ? nv : nu;
    if (first == -1) first = 0;
    if (last == -1) last = running - 1;
    if (index < 0 || index >= fixed || first < 0 || last >= running || first > last) return false;
    const bool rational = bs3_surface_rational_u(surface_) || bs3_surface_rational_v(surface_);
    for (int k = first; k <= last; ++k) {
        position p;
        double w = 1.0;
        bs3_surface_ij_ctrlpt(surface_, row ? k : index, row ? index : k, p, w);
        out.Add(p, rational ? w : 1.0);
    }
    read_ = true;
    return true;
}

bool SurfaceRowEditor::SetRow(const WorkingData& points, int32_t selector, int32_t first, int32_t last) {
    const int32_t index = SurfaceRow_SelectorIndex(selector, bs3_surface_ncv(surface_));
    return index >= 0 && SetRowAt(points, index, first, last);
}

bool SurfaceRowEditor::SetColumn(const WorkingData& points, int32_t selector, int32_t first, int32_t last) {
    const int32_t index = SurfaceRow_SelectorIndex(selector, bs3_surface_ncu(surface_));
    return index >= 0 && SetColumnAt(points, index, first, last);
}

bool SurfaceRowEditor::SetRowAt(const WorkingData& points, int32_t v_index, int32_t first, int32_t last) {
    return Set(points, true, v_index, first, last);
}

bool SurfaceRowEditor::SetColumnAt(const WorkingData& points, int32_t u_index, int32_t first, int32_t last) {
    return Set(points, false, u_index, first, last);
}

bool SurfaceRowEditor::Set(const WorkingData& points, bool row, int32_t index, int32_t first, int32_t last) {
    const auto* array = dynamic_cast<const PositionArray*>(&points);
    if (!surface_ || array == nullptr) return false;
    const int nu = bs3_surface_ncu(surface_), nv = bs3_surface_ncv(surface_);
    const int running = row ? nu : nv, fixed = row ? nv : nu;
    if (first == -1) first = 0;
    if (last == -1) last = running - 1;
    // The range must lie in the net and the array must hold a point for each index of it.
    if (index < 0 || index >= fixed || first < 0 || last >= running || first > last ||
        array->Count() < last - first + 1)
        return false;
    const bool rational_v = bs3_surface_rational_v(surface_);
    for (int i = 0; i <= last - first; ++i) {
        const int k = first + i;
        bs3_surface_set_ctrlpt(surface_, row ? k : index, row ? index : k, array->Position(i),
                               rational_v ? array->Param(i) : 1.0);
    }
    modified_ = true;
    return true;
}
