// The failure of the display-list geometry: two numbers saying where it happened (1 creating,
// 2 growing or trimming, 3 reading model data) and which family (1 vector arrays, 3 colour arrays,
// 4 polygon lists or their data, 5 path records), and a short reason for messages.
#pragma once
#include <cstdint>

class DLException {
public:
    DLException(int32_t where, int32_t family, const char* reason = "") : where(where), family(family), reason(reason) {}
    virtual ~DLException() = default;
    int32_t where;
    int32_t family;
    const char* reason;   // static text
};

// Codes in use.
inline constexpr int32_t kDLCreating = 1;
inline constexpr int32_t kDLGrowing = 2;
inline constexpr int32_t kDLReading = 3;
inline constexpr int32_t kDLVectorFamily = 1;
inline constexpr int32_t kDLColourFamily = 3;
inline constexpr int32_t kDLPolygonFamily = 4;
inline constexpr int32_t kDLPathFamily = 5;
