// The failure of the display-list geometry: what failed (1 creating an array or record, 2 growing,
// shrinking or rebuilding storage, 3 an index or stored value outside the data) and which group of
// operations raised it (1 vector arrays, 3 colour arrays, 4 polygon-array creation, opening and index
// tables and the polygon readers, 5 link arrays, polygon storage growth, append and copy, path records),
// and a short reason for messages.
#pragma once
#include <cstdint>

class DLException {
public:
    DLException(int32_t failure, int32_t area, const char* reason = "") : failure(failure), area(area), reason(reason) {}
    DLException(const DLException&) = default;
    DLException& operator=(const DLException&) = default;
    virtual ~DLException() = default;
    int32_t failure;
    int32_t area;
    const char* reason;   // static text
};

// Codes in use.
inline constexpr int32_t kDLCreating = 1;
inline constexpr int32_t kDLGrowing = 2;
inline constexpr int32_t kDLReading = 3;
inline constexpr int32_t kDLOutside = 3;   // an index outside the data
inline constexpr int32_t kDLVectorFamily = 1;
inline constexpr int32_t kDLColourFamily = 3;
inline constexpr int32_t kDLPolygonFamily = 4;
inline constexpr int32_t kDLLinkFamily = 5;
inline constexpr int32_t kDLPathFamily = 5;
