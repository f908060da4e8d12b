// Element label names and colours.
#include "animator/scene/ElementLabels.h"

#include <cstring>

#include "framework/util/FWString.h"
#include "util/ResourceData.h"
#include "util/StringLists.h"

namespace {

FWStr<kLabelNameLength> gNames[kLabelCount];
uint16_t gColours[2][kLabelCount][3] = {};   // [selected][label][red, green, blue]

int32_t Clamp(int32_t label) { return label < 0 ? 0 : label > 9 ? 9 : label; }

}  // namespace

bool Elem_LoadLabelColours(int32_t resourceId) {
    if (resourceId != 128 && resourceId != 129) return false;
    try {
        const ResourceBytes bytes = Rsrc_FindBytes(FourCC("LCOL"), int16_t(resourceId));
        if (!bytes.data || bytes.size < size_t(kLabelCount * 6)) return false;
        uint16_t (&table)[kLabelCount][3] = gColours[resourceId == 129 ? 1 : 0];
        for (int32_t i = 0; i < kLabelCount * 3; ++i)
            table[i / 3][i % 3] = uint16_t(bytes.data[2 * i] << 8 | bytes.data[2 * i + 1]);
        return true;
    } catch (...) {
        return false;
    }
}

void Elem_ResetLabelNames() {
    StringList names(28000);
    for (int32_t i = 0; i < kLabelCount; ++i) {
        FWStr<255> text;
        names.GetString(i + 1, text);
        gNames[i] = text;
    }
}

FWString& Elem_GetLabelName(int32_t label, FWString& out) {
    if (label >= 0 && label < kLabelCount) out.AssignString(gNames[label]);
    return out;
}

void Elem_SetLabelName(int32_t label, const FWString& name) {
    if (label >= 0 && label < kLabelCount) gNames[label] = name;
}

void Elem_GetLabelColour(int32_t label, bool selected, uint8_t out[4]) {
    const uint16_t* rgb = gColours[selected ? 1 : 0][Clamp(label)];
    out[0] = uint8_t(rgb[2] >> 8);
    out[1] = uint8_t(rgb[1] >> 8);
    out[2] = uint8_t(rgb[0] >> 8);
    out[3] = 255;
}

void Elem_GetLabelColourRGB(int32_t label, bool selected, uint16_t out[3]) {
    std::memcpy(out, gColours[selected ? 1 : 0][Clamp(label)], 3 * sizeof(uint16_t));
}

void Elem_ClearLabels() {
    for (auto& name : gNames) name = "";
    std::memset(gColours, 0, sizeof gColours);
}
