// Channel selectors of the shape plug-in.
#include "plugins/shapes/ShapeChannels.h"

#include "plugins/shapes/ShapeBlocks.h"
#include "plugins/shapes/ShapeHost.h"

#include <cstring>

namespace shape {

namespace {

constexpr uint32_t kReal = kPlugValueReal;
constexpr uint32_t kArgb = kPlugValueARGB;

constexpr ChannelRow kRows[kChannelCount] = {
    {500, "Stick Radius", kReal, 56},          {501, "Ball Radius", kReal, 80},
    {502, "Stick Color", kArgb, 88},           {503, "Ball Color", kArgb, 92},
    {504, "Face Color", kArgb, 96},            {505, "Plane Horiz.", kReal, 104},
    {506, "Plane Vert.", kReal, 112},          {507, "Cube X", kReal, 136},
    {508, "Cube Y", kReal, 144},               {509, "Cube Z", kReal, 152},
    {510, "Cylinder Height", kReal, 168},      {511, "Cylinder Radius", kReal, 176},
    {512, "Cone Height", kReal, 208},          {513, "Cone Radius", kReal, 216},
    {514, "Sphere Radius", kReal, 248},        {614, "Hemisphere Angle", kReal, 488},
    {515, "Torus Ring Radius", kReal, 280},    {516, "Torus Section Radius", kReal, 288},
    {517, "Tube Height", kReal, 320},          {518, "Tube Inner Radius", kReal, 328},
    {519, "Tube Outer Radius", kReal, 336},    {520, "Rock Radius", kReal, 368},
    {521, "Rock Smoothness", kReal, 376},      {522, "Geodesic Radius", kReal, 392},
    {523, "Geodesic Eccentricity", kReal, 400}, {524, "Solid Scale", kReal, 416},
    {525, "Capsule Height", kReal, 432},       {526, "Capsule Radius", kReal, 440},
    {527, "Teapot Scale", kReal, 472},
};

// The blocks a channel pass writes into: a 688-byte parameter block with its signature and a work block with
// room for the handles. The passes do not run the block check themselves: they never ask for memory.
bool TakeChecked(int32_t size, void* record, int32_t minimum) {
    if (record == nullptr || size < minimum) return false;
    auto* header = static_cast<PluginInfoRec*>(record);
    auto* params = static_cast<const uint8_t*>(header->controlData);
    if (params == nullptr || header->theControlDataSize != kParameterBytes ||
        Field<uint32_t>(params, param::kSignature) != kSignature || Field<int32_t>(params, param::kVersion) != kVersion)
        return false;
    if (header->pluginData == nullptr || header->thePluginDataSize < kWorkHeaderBytes || header->callback == nullptr)
        return false;
    TakeCurrent(header);
    return true;
}

int32_t Handle(int row) { return Field<int32_t>(gShape.work, work::kChannelHandles + 4 * size_t(row)); }

void ToComponents(const uint8_t* colour, uint16_t out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = uint16_t(colour[i] * 257);
}

void* IdWord(int32_t id) { return reinterpret_cast<void*>(intptr_t(id)); }

}  // namespace

const ChannelRow* ChannelTable() { return kRows; }

int32_t DeclareChannels(int32_t size, void* record) {
    if (!TakeChecked(size, record, int32_t(sizeof(PluginInitializeChannelRec)))) return kPlugBadParameters;
    int32_t result = 0;
    for (int i = 0; i < kChannelCount; ++i) {
        const ChannelRow& row = kRows[i];
        HostAddChannelRec achn{};
        achn.owner = IdWord(row.id);
        achn.valueType = row.type;
        size_t n = std::strlen(row.name);
        achn.name[0] = uint8_t(n);
        std::memcpy(achn.name + 1, row.name, n);
        uint16_t components[4];
        if (row.type == kArgb) {
            ToComponents(gShape.params + row.offset, components);
            achn.defaultValue = components;
        } else {
            achn.defaultValue = gShape.params + row.offset;
        }
        result = Request(PlugCode("ACHN"), int32_t(sizeof achn), &achn);
        SetField<int32_t>(gShape.work, work::kChannelHandles + 4 * size_t(i), result == 0 ? achn.channelId : 0);
    }
    return result;
}

int32_t LoadChannels(int32_t size, void* record) {
    if (!TakeChecked(size, record, int32_t(sizeof(PluginLoadChannelRec)))) return kPlugBadParameters;
    const int32_t passed = static_cast<PluginLoadChannelRec*>(record)->zeroWord;
    int32_t result = 0;
    for (int i = 0; i < kChannelCount; ++i) {
        const ChannelRow& row = kRows[i];
        HostChannelValueRec gchn{};
        gchn.channelId = Handle(i);
        gchn.owner = IdWord(row.id);
        gchn.reserved = passed;
        result = Request(PlugCode("GCHN"), int32_t(sizeof gchn), &gchn);
        if (result != 0 || gchn.value == nullptr) continue;
        if (row.type == kArgb) {
            uint16_t components[4];
            std::memcpy(components, gchn.value, sizeof components);
            for (int c = 0; c < 4; ++c) gShape.params[row.offset + c] = uint8_t(components[c] / 256);
        } else {
            std::memcpy(gShape.params + row.offset, gchn.value, sizeof(double));
        }
    }
    return result;
}

int32_t StoreChannels(int32_t size, void* record) {
    if (!TakeChecked(size, record, int32_t(sizeof(PluginUpdateChannelRec)))) return kPlugBadParameters;
    const int32_t frame = Field<int32_t>(gShape.work, work::kFrame);
    int32_t result = 0;
    for (int i = 0; i < kChannelCount; ++i) {
        const ChannelRow& row = kRows[i];
        uint16_t components[4];
        HostChannelValueRec schn{};
        schn.channelId = Handle(i);
        schn.owner = IdWord(row.id);
        schn.valueType = row.type;
        schn.reserved = frame;
        if (row.type == kArgb) {
            ToComponents(gShape.params + row.offset, components);
            schn.value = components;
        } else {
            schn.value = gShape.params + row.offset;
        }
        result = Request(PlugCode("SCHN"), int32_t(sizeof schn), &schn);
    }
    return result;
}

}  // namespace shape
