// Walking a polygon array from a position: through its index table when it has one, else record by
// record (contiguous storage). One walk to the start, then one step per polygon.
#pragma once
#include <cstdint>

#include "animator/display/geometry/DLPolygonArray.h"

class DLPolygonCursor {
public:
    DLPolygonCursor(const DLPolygonArray* array, int32_t start)
        : array(array), index(start), count(DL_PolygonCount(array)),
          record(start < count ? DL_PolygonAt(array, start) : nullptr) {}
    // Null past the end (and for a chained array without its index table).
    const DLPolygonRecord* Get() const { return record; }
    DLPolygonRecord* GetMutable() const { return const_cast<DLPolygonRecord*>(record); }
    int32_t Index() const { return index; }
    void Next() {
        ++index;
        if (index >= count || !record) {
            record = nullptr;
        } else {
            record = array->index ? array->index[index] : DL_NextPolygon(record);
        }
    }

private:
    const DLPolygonArray* array;
    int32_t index;
    int32_t count;
    const DLPolygonRecord* record;
};
