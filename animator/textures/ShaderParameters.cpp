// Shader descriptions, parameter lists and parameter blocks.
#include "animator/textures/ShaderParameters.h"

#include "animator/scene/ElementChannelValue.h"
#include "animator/textures/TexMapChannels.h"
#include "framework/tarvik/Rsrc_Resources.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kUINT = TexMapFourCC("UINT"), kSINT = TexMapFourCC("SINT"), kREAL = TexMapFourCC("REAL"),
                   kUREL = TexMapFourCC("UREL"), kPOPU = TexMapFourCC("POPU"), kCRGB = TexMapFourCC("CRGB"),
                   kARGB = TexMapFourCC("ARGB"), kBOOL = TexMapFourCC("BOOL");

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
ShaderWord Word(const uint8_t* p) {
    ShaderWord w;
    const uint32_t v = U32(p);
    std::memcpy(&w, &v, 4);
    return w;
}

void PutU32(uint8_t* out, uint32_t v) {
    out[0] = uint8_t(v >> 24);
    out[1] = uint8_t(v >> 16);
    out[2] = uint8_t(v >> 8);
    out[3] = uint8_t(v);
}

bool IsColour(uint32_t type) { return type == kCRGB || type == kARGB; }

template <class Current>
void WriteBlock(const ShaderInstance* list, uint8_t* out, Current current) {
    PutU32(out, list->word1);
    PutU32(out + 4, list->word2);
    uint8_t* cursor = out + 8;
    int bits = 0;   // 'BOOL's in the open word; 0 = no open word
    uint32_t word = 0;
    auto finish = [&] {
        PutU32(cursor, word);
        cursor += 4;
        bits = 0;
    };
    for (const ShaderParameter& p : list->parameters) {
        ShaderWord value{};
        bool on = false;
        current(p, value, on);
        if (p.type == kBOOL) {
            if (bits == 32) finish();
            if (++bits == 1) word = 0;
            if (on) word |= 1u << (32 - bits);
            continue;
        }
        if (bits > 0) finish();
        uint32_t v = 0;
        if (IsColour(p.type)) v = U32(value.bytes);
        else std::memcpy(&v, &value, 4);
        PutU32(cursor, v);
        cursor += 4;
    }
    if (bits > 0) finish();
}

// A number from a channel as the parameter's word.
ShaderWord FromDouble(uint32_t type, double v) {
    ShaderWord w{};
    if (type == kREAL || type == kUREL) {
        w.real = static_cast<float>(v);
    } else if (type == kUINT) {
        const double f = std::isnan(v) ? 0.0 : std::floor(v);
        w.integer = f <= 0 ? 0 : f >= 2147483647.0 ? 2147483647 : int32_t(f);
    } else {
        const double f = std::isnan(v) ? 0.0 : std::floor(v);
        w.integer = f <= -2147483648.0 ? INT32_MIN : f >= 2147483647.0 ? INT32_MAX : int32_t(f);
    }
    return w;
}

}  // namespace

std::unique_ptr<ShaderDescription> Shader_ReadDescriptionBytes(const uint8_t* bytes, std::size_t size,
                                                               std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::unique_ptr<ShaderDescription>();
    };
    if (!bytes || size < kShaderDescriptionHeaderBytes) return fail("'PTKC' header cut short");
    auto description = std::make_unique<ShaderDescription>();
    description->idCode = U32(bytes);
    description->idNumber = U32(bytes + 4);
    const int32_t count = static_cast<int32_t>(U32(bytes + 8));
    if (count <= 0) return description;
    // The count comes from the file: it must fit the bytes that follow.
    if (uint64_t(count) > (size - kShaderDescriptionHeaderBytes) / kShaderDescriptorBytes)
        return fail("'PTKC' descriptor count larger than the resource");
    description->descriptors.reserve(std::size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* d = bytes + kShaderDescriptionHeaderBytes + std::size_t(i) * kShaderDescriptorBytes;
        ShaderDescriptor descriptor{};
        std::memcpy(descriptor.name, d, 32);
        if (descriptor.name[0] > 31) descriptor.name[0] = 31;
        descriptor.flags = U32(d + 32);
        descriptor.type = U32(d + 36);
        const uint8_t* v = d + 40;
        const uint32_t t = descriptor.type;
        if (t == kREAL || t == kUREL || t == kSINT || t == kUINT) {
            descriptor.defaultValue = Word(v);
            descriptor.minimum = Word(v + 4);
            descriptor.maximum = Word(v + 8);
        } else if (IsColour(t)) {
            for (int c = 0; c < 4; ++c) descriptor.colour[c] = U16(v + 2 * c);
        } else if (t == kBOOL) {
            descriptor.defaultValue.integer = static_cast<int32_t>(U32(v));
        } else if (t == kPOPU) {
            descriptor.defaultValue = Word(v);
            descriptor.popupWord = U16(v + 4);
        } else {
            return fail("'PTKC' descriptor of an unknown type");
        }
        description->descriptors.push_back(descriptor);
    }
    return description;
}

void Shader_ResourceFilePath(const FS_Path& libraryPath, FS_Path& out) {
    out = libraryPath;
    if (out.GetNumNames() == 0) return;
    const FWString& last = out.LastName();
    std::string name(last.GetText(), last.GetLength());
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0) name.resize(dot);
    FWDynamicString extension;
    FS_GetPrimaryExtension(TexMapFourCC("RSRC"), extension);
    name += '.';
    name.append(extension.GetText(), extension.GetLength());
    out.RemoveLastName();
    out.AppendCName(name.c_str());
    out.SetFileType(TexMapFourCC("RSRC"));
}

std::unique_ptr<ShaderDescription> Shader_ReadDescription(const FS_Path& libraryPath) {
    FS_Path resourcePath;
    Shader_ResourceFilePath(libraryPath, resourcePath);
    Rsrc_FileScope scope(resourcePath);
    if (scope.reference == 0) return nullptr;
    Rsrc_Handle handle = Rsrc_Get1IndResource(TexMapFourCC("PTKC"), 1);
    if (!handle) return nullptr;
    const int32_t size = Rsrc_GetHandleSize(handle);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size > 0 ? size : 0));
    if (!bytes.empty()) std::memcpy(bytes.data(), handle->data, bytes.size());
    Rsrc_ReleaseResource(handle);
    return Shader_ReadDescriptionBytes(bytes.data(), bytes.size());
}

uint32_t Shader_DescriptorType(const ShaderDescription* description, int32_t index) {
    if (!description || index < 0 || index >= int32_t(description->descriptors.size())) return TexMapFourCC("????");
    return description->descriptors[std::size_t(index)].type;
}

uint32_t Shader_DescriptorFlags(const ShaderDescription* description, int32_t index) {
    if (!description || index < 0 || index >= int32_t(description->descriptors.size())) return 0;
    return description->descriptors[std::size_t(index)].flags;
}

bool Shader_ParametersMatch(const ShaderInstance* list, const ShaderDescription* description) {
    if (!list || !description || list->word1 != description->idCode || list->word2 != description->idNumber ||
        list->parameters.size() != description->descriptors.size())
        return false;
    for (std::size_t i = 0; i < list->parameters.size(); ++i)
        if (list->parameters[i].type != description->descriptors[i].type) return false;
    return true;
}

void Shader_AppendParameter(ShaderInstance* list, const ShaderDescriptor& d) {
    if (!list) return;
    ShaderParameter p{};
    p.type = d.type;
    p.flags = d.flags;
    std::memcpy(p.name, d.name, sizeof p.name);
    if (d.type == kBOOL) {
        p.value.bytes[0] = p.value.bytes[1] = d.defaultValue.integer == 1 ? 1 : 0;
    } else if (IsColour(d.type)) {
        // Alpha, red, green, blue from the high bytes of the 16-bit red, green, blue, alpha.
        const uint8_t argb[4] = {uint8_t(d.colour[3] >> 8), uint8_t(d.colour[0] >> 8), uint8_t(d.colour[1] >> 8),
                                 uint8_t(d.colour[2] >> 8)};
        std::memcpy(p.value.bytes, argb, 4);
        p.working = p.value;
    } else if (d.type == kPOPU) {
        p.value = p.working = d.defaultValue;
    } else {
        p.value = p.working = p.defaultValue = d.defaultValue;
        p.minimum = d.minimum;
        p.maximum = d.maximum;
    }
    list->parameters.push_back(p);
}

int32_t Shader_FillParameters(ShaderInstance* list, const ShaderDescription* description) {
    if (!list || !description || description->descriptors.empty()) return 0;
    list->parameters.reserve(list->parameters.size() + description->descriptors.size());
    for (const ShaderDescriptor& d : description->descriptors) Shader_AppendParameter(list, d);
    return int32_t(description->descriptors.size());
}

ShaderInstance* Shader_NewParameterList(const ShaderDescription* description) {
    if (!description) return nullptr;
    ShaderInstance* list = ShaderInstance_Create(description->idCode, description->idNumber);
    Shader_FillParameters(list, description);
    return list;
}

namespace {

bool CarriesShader(const TexMapRecord* map) {
    return map && (map->mapClass == kMapClassTexture || map->mapClass == kMapClassReflection) &&
           map->projection == kProjectionShader;
}

}  // namespace

bool Shader_SyncParameters(TexMapRecord* map) {
    if (!CarriesShader(map)) return false;
    const std::unique_ptr<ShaderDescription> description = Shader_ReadDescription(map->imageFile);
    if (!description) return false;
    ShaderInstance* list = TexMap_GetShaderInstance(map);
    if (list && !Shader_ParametersMatch(list, description.get())) {
        ShaderInstance_Free(&list);
        TexMap_SetShaderInstance(map, nullptr);
    }
    if (!list) TexMap_SetShaderInstance(map, Shader_NewParameterList(description.get()));
    return true;
}

bool Shader_RefreshParameters(TexMapRecord* map, const FS_Path& libraryPath) {
    if (!CarriesShader(map)) return false;
    const std::unique_ptr<ShaderDescription> description = Shader_ReadDescription(libraryPath);
    if (!description) return false;
    ShaderInstance* list = TexMap_GetShaderInstance(map);
    if (list && Shader_ParametersMatch(list, description.get())) return false;
    TexMap_DeleteShaderParameterChannels(map, false);
    ShaderInstance_Free(&list);
    TexMap_SetShaderInstance(map, Shader_NewParameterList(description.get()));
    if (map->parameterFolder) TexMap_CreateShaderParameterChannels(map);
    return true;
}

int32_t Shader_ParameterListBlockSize(const ShaderInstance* list) {
    if (!list) return 0;
    int32_t words = 0;
    int run = 0;
    for (const ShaderParameter& p : list->parameters) {
        if (p.type == kBOOL) {
            if (run == 0 || run == 32) {
                ++words;
                run = 0;
            }
            ++run;
        } else {
            run = 0;
            ++words;
        }
    }
    return 8 + 4 * words;
}

bool Shader_GetBlockSize(const ShaderInstance* list, int32_t* out) {
    if (!list || list->parameters.empty() || !out) return false;
    *out = Shader_ParameterListBlockSize(list);
    return true;
}

void Shader_WriteBlockAtTime(const ShaderInstance* list, const NodeHeader* element, const EvalRequest* request,
                             uint8_t* out) {
    if (!list || list->parameters.empty() || !out) return;
    WriteBlock(list, out, [&](const ShaderParameter& p, ShaderWord& value, bool& on) {
        value = p.value;
        on = p.value.bytes[0] != 0;
        if (!p.channelId) return;
        if (IsColour(p.type)) {
            uint8_t argb[4];
            if (Elem_GetChannelValue(element, p.channelId, request, 2, argb)) std::memcpy(value.bytes, argb, 4);
        } else {
            double v = 0;
            if (!Elem_GetChannelValue(element, p.channelId, request, 4, &v)) return;
            if (p.type == kBOOL) on = v >= 0.5;
            else if (p.type != kPOPU) value = FromDouble(p.type, v);
            else value.integer = int32_t(v);
        }
    });
}

void Shader_WriteWorkingBlock(const ShaderInstance* list, uint8_t* out) {
    if (!list || list->parameters.empty() || !out) return;
    WriteBlock(list, out, [](const ShaderParameter& p, ShaderWord& value, bool& on) {
        value = p.working;
        on = p.value.bytes[1] != 0;
    });
}
