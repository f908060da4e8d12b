// Element references by kind and position, counted within the file being read.
#include "animator/files/project/ElementPositions.h"

#include <cstdint>

#include "animator/scene/SceneList.h"

namespace {
constexpr int32_t kKindSlots = 25;   // element kinds are 1..24
int32_t gCountBefore[kKindSlots] = {};
}  // namespace

void Prj_BeginElementPositions() {
    for (int32_t kind = 1; kind < kKindSlots; ++kind) gCountBefore[kind] = Scene_CountOfKind(kind);
}

NodeHeader* Prj_ElementAt(int32_t kind, int32_t position) {
    if (position < 1 || kind < 1 || kind >= kKindSlots) return nullptr;
    if (position > INT32_MAX - gCountBefore[kind]) return nullptr;
    return Scene_NthOfKind(kind, gCountBefore[kind] + position);
}

void Prj_ElementRef(const NodeHeader* element, int32_t& kind, int32_t& position) {
    kind = element ? Node_GetKind(element) : 0;
    position = element ? Scene_IndexInKind(element) : 0;
    if (position == 0) kind = 0;
}

void Prj_WriteElementRef(Strm_Stream& s, const NodeHeader* element) {
    int32_t kind = 0, position = 0;
    Prj_ElementRef(element, kind, position);
    Strm_WriteUInt32(s, uint32_t(kind));
    Strm_WriteUInt32(s, uint32_t(position));
}

NodeHeader* Prj_ReadElementRef(Strm_Stream& s) {
    const int32_t kind = int32_t(Strm_ReadUInt32(s));
    const int32_t position = int32_t(Strm_ReadUInt32(s));
    return Prj_ElementAt(kind, position);
}
