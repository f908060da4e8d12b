// Light records of model files.
#include "animator/kinds/light/LightFileRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/scene/ChannelValue.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementValues.h"
#include "animator/scene/LightRecord.h"

namespace {

constexpr uint8_t kOpaqueWhite[4] = {255, 255, 255, 255};
constexpr uint8_t kOpaqueBlack[4] = {255, 0, 0, 0};

// Flag word A: bit -> option byte (-1: the projection image's enabled flag).
constexpr int32_t kWordA[15] = {5, 1, 9, 10, 12, 13, 14, 2, 6, 11, -1, 7, 3, 8, 4};
// Flag word B bits 0, 1 and 4-10 -> option bytes (bits 2 and 3 are the two path displays).
struct BitByte {
    int32_t bit, byte;
};
constexpr BitByte kWordB[] = {{0, 15}, {1, 18}, {4, 19}, {5, 20}, {6, 21}, {7, 22}, {8, 23}, {9, 16}, {10, 17}};

double Value(NodeHeader* light, int32_t id, const EvalRequest* request) {
    double v = 0;
    Elem_GetChannelValue(light, id, request, kValueDouble, &v);
    return v;
}

void Colour(NodeHeader* light, int32_t id, const EvalRequest* request, uint8_t (&out)[4]) {
    Elem_GetChannelValue(light, id, request, kValueColourAlpha, out);
}

void Key(NodeHeader* light, int32_t id, int16_t type, const void* value) {
    Chan_SetKeyValue(Chan_Find(Elem_GetChannels(light), id), 0, type, value);
}
void KeyValue(NodeHeader* light, int32_t id, double v) { Key(light, id, kValueDouble, &v); }

void KeyTriple(NodeHeader* light, uint32_t field, int32_t vectorId, int32_t firstScalar, const double (&v)[3]) {
    if (field == 1) Key(light, vectorId, kValueVector, v);
    else if (field == 2)
        for (int k = 0; k < 3; ++k) KeyValue(light, firstScalar + 10 * k, v[k]);
}

constexpr int32_t kGlowChannels[6] = {2060, 2070, 2100, 2080, 2090, 2180};
constexpr int32_t kFogChannels[6] = {2110, 2120, 2150, 2130, 2140, 2190};

void PairFromLight(LightGlowRecord& r, NodeHeader* light, const EvalRequest* request, const int32_t (&ids)[6]) {
    Colour(light, ids[0], request, r.colour1);
    Colour(light, ids[1], request, r.colour2);
    for (int k = 0; k < 4; ++k) r.parameter[k] = Value(light, ids[2 + k], request);
}

void PairToLight(const LightGlowRecord& r, NodeHeader* light, const int32_t (&ids)[6]) {
    Key(light, ids[0], kValueColourAlpha, r.colour1);
    Key(light, ids[1], kValueColourAlpha, r.colour2);
    for (int k = 0; k < 4; ++k) KeyValue(light, ids[2 + k], r.parameter[k]);
}

// A map size below 1 (or not a number) counts as 1.
double MapSize(double v) { return v >= 1 ? v : 1.0; }

}  // namespace

void LightInfo_Init(LightInfoRecord& r) { Prj_InitLightInfo(r); }

void LightInfo_FromLight(LightInfoRecord& r, NodeHeader* light, const EvalRequest* request, int32_t childCount,
                         int32_t descendantCount) {
    LightInfo_Init(r);
    LightElementRecord* l = Light_AsRecord(light);
    if (!l) return;
    for (int32_t bit = 0; bit < 15; ++bit) {
        const bool on = kWordA[bit] < 0 ? l->image.enabled != 0 : *Light_OptionByte(l, kWordA[bit]) != 0;
        if (on) r.flags1 |= 1u << bit;
    }
    if (!*Light_OptionByte(l, 0)) r.flags1 |= 1u << 15;
    if (!Elem_IsActive(light)) r.flags1 |= 0x80000000u;
    for (const BitByte& b : kWordB)
        if (*Light_OptionByte(l, b.byte)) r.flags2 |= 1u << b.bit;
    if (Elem_ShowsMotionPath(light, 1)) r.flags2 |= 4u;
    if (Elem_ShowsMotionPath(light, 2)) r.flags2 |= 8u;
    FWStr<255> name;
    Elem_GetName(light, name);
    const uint32_t n = name.GetLength() > 31 ? 31 : name.GetLength();
    std::memset(r.name, 0, sizeof r.name);
    r.name[0] = uint8_t(n);
    std::memcpy(r.name + 1, name.GetText(), n);
    r.kind = uint16_t(l->lightType);
    r.childCount = uint32_t(childCount);
    r.descendantCount = uint32_t(descendantCount);
    Elem_GetPosition(light, request, r.position);
    double roll = 0;
    Elem_GetRotationAndRoll(light, request, r.reference, &roll);
    const uint32_t rotation = (Elem_GetChannelLayout(light) >> 4) & 15;
    r.channel1110 = rotation == 1 || rotation == 2 ? roll : 0.0;
}

void LightInfo_ToLight(const LightInfoRecord& r, NodeHeader* light, int32_t* childCount, int32_t* descendantCount) {
    LightElementRecord* l = Light_AsRecord(light);
    if (!l) return;
    Elem_SetActive(light, (r.flags1 & 0x80000000u) ? 0 : 1);
    for (int32_t bit = 0; bit < 15; ++bit) {
        const uint8_t on = (r.flags1 >> bit) & 1u;
        if (kWordA[bit] < 0) l->image.enabled = on;
        else *Light_OptionByte(l, kWordA[bit]) = on;
    }
    *Light_OptionByte(l, 0) = (r.flags1 & (1u << 15)) ? 0 : 1;
    for (const BitByte& b : kWordB) *Light_OptionByte(l, b.byte) = uint8_t((r.flags2 >> b.bit) & 1u);
    Elem_SetShowMotionPath(light, 1, (r.flags2 & 4u) != 0);
    Elem_SetShowMotionPath(light, 2, (r.flags2 & 8u) != 0);
    FWStr<255> name;
    name.Assign(reinterpret_cast<const char*>(r.name + 1), r.name[0] > 31 ? 31 : r.name[0]);
    Elem_SetName(light, name);
    l->lightType = int16_t(r.kind);   // stored directly, as read
    if (childCount) *childCount = int32_t(r.childCount);
    if (descendantCount) *descendantCount = int32_t(r.descendantCount);
    const uint32_t layout = Elem_GetChannelLayout(light);
    KeyTriple(light, layout & 15, 1010, 1030, r.position);
    const uint32_t rotation = (layout >> 4) & 15;
    KeyTriple(light, rotation, 1100, 1240, r.reference);
    if (rotation == 1 || rotation == 2) KeyValue(light, 1110, r.channel1110);
}

void LightAttr_Init(LightAttributesRecord& r) {
    std::memcpy(r.colour, kOpaqueWhite, 4);
    for (double& v : r.values) v = 0;
}

namespace {
constexpr int32_t kAttrChannels[6] = {2030, 2020, 2040, 2000, 2010, 2170};
}

void LightAttr_FromLight(LightAttributesRecord& r, NodeHeader* light, const EvalRequest* request) {
    LightAttr_Init(r);
    if (!Light_AsRecord(light)) return;
    Colour(light, 2050, request, r.colour);
    for (int k = 0; k < 6; ++k) r.values[k] = Value(light, kAttrChannels[k], request);
}

void LightAttr_ToLight(const LightAttributesRecord& r, NodeHeader* light) {
    if (!Light_AsRecord(light)) return;
    Key(light, 2050, kValueColourAlpha, r.colour);
    for (int k = 0; k < 6; ++k) KeyValue(light, kAttrChannels[k], r.values[k]);
}

void LightGlow_Init(LightGlowRecord& r) { Prj_InitLightGlow(r, kOpaqueWhite); }
void LightFog_Init(LightGlowRecord& r) { Prj_InitLightGlow(r, kOpaqueWhite); }

void LightGlow_FromLight(LightGlowRecord& r, NodeHeader* light, const EvalRequest* request) {
    LightGlow_Init(r);
    if (Light_AsRecord(light)) PairFromLight(r, light, request, kGlowChannels);
}
void LightFog_FromLight(LightGlowRecord& r, NodeHeader* light, const EvalRequest* request) {
    LightFog_Init(r);
    if (Light_AsRecord(light)) PairFromLight(r, light, request, kFogChannels);
}
void LightGlow_ToLight(const LightGlowRecord& r, NodeHeader* light) {
    if (Light_AsRecord(light)) PairToLight(r, light, kGlowChannels);
}
void LightFog_ToLight(const LightGlowRecord& r, NodeHeader* light) {
    if (Light_AsRecord(light)) PairToLight(r, light, kFogChannels);
}

void LightShadow_InitRecord(LightShadowRecord& r) { Prj_InitLightShadow(r, kOpaqueBlack); }

void LightShadow_FromLight(LightShadowRecord& r, NodeHeader* light, const EvalRequest* request) {
    LightShadow_InitRecord(r);
    const LightElementRecord* l = Light_AsRecord(light);
    if (!l) return;
    r.kind = uint16_t(l->shadow.method);
    if (l->shadow.method == 0) r.word1 = uint32_t(l->shadow.optionWord0), r.word2 = uint32_t(l->shadow.secondWord0);
    else if (l->shadow.method == 1) r.word1 = uint32_t(l->shadow.optionWord1), r.word2 = uint32_t(l->shadow.secondWord1);
    r.channel4010 = uint16_t(std::min(MapSize(Value(light, 4010, request)), 65535.0));
    r.channel4020 = uint16_t(std::min(MapSize(Value(light, 4020, request)), 65535.0));
    for (int k = 0; k < 4; ++k) r.values[k] = float(Value(light, 4040 + 10 * k, request));
    const double steps = std::floor(Value(light, 4080, request));
    r.channel4080 = uint16_t(int16_t(std::isfinite(steps) ? std::clamp(steps, -32768.0, 32767.0) : 0.0));
    r.channel4000 = float(Value(light, 4000, request));
    Colour(light, 4030, request, r.colour);
}

void LightShadow_ToLight(const LightShadowRecord& r, NodeHeader* light) {
    LightElementRecord* l = Light_AsRecord(light);
    if (!l) return;
    LightShadow_SetKind(&l->shadow, int16_t(r.kind));
    if (l->shadow.method == 0) l->shadow.optionWord0 = int32_t(r.word1), l->shadow.secondWord0 = int32_t(r.word2);
    else if (l->shadow.method == 1) l->shadow.optionWord1 = int32_t(r.word1), l->shadow.secondWord1 = int32_t(r.word2);
    KeyValue(light, 4010, MapSize(r.channel4010));
    KeyValue(light, 4020, MapSize(r.channel4020));
    for (int k = 0; k < 4; ++k) KeyValue(light, 4040 + 10 * k, r.values[k]);
    KeyValue(light, 4080, int16_t(r.channel4080));
    KeyValue(light, 4000, r.channel4000);
    Key(light, 4030, kValueColour, r.colour);
}
