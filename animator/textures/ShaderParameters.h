// Procedural shader parameters: the 'PTKC' description a shader library carries, parameter lists made
// from it, and the packed big-endian parameter block handed to the shader.
#pragma once

#include "animator/scene/TimeBase.h"
#include "animator/textures/TexMapRecord.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr std::size_t kShaderDescriptorBytes = 52;
inline constexpr std::size_t kShaderDescriptionHeaderBytes = 12;

// One descriptor of the 'PTKC' resource, numbers in native order.
struct ShaderDescriptor {
    uint8_t name[32];          // counted string
    uint32_t flags;            // bit 31: the dialog does not range-check entered values
    uint32_t type;
    ShaderWord defaultValue, minimum, maximum;   // numeric types
    uint16_t colour[4];        // 'CRGB', 'ARGB': red, green, blue, alpha (16-bit components)
    uint16_t popupWord;        // 'POPU': read, not used
};

struct ShaderDescription {
    uint32_t idCode = TexMapFourCC("????");
    uint32_t idNumber = 0;
    std::vector<ShaderDescriptor> descriptors;
};

// Reads a 'PTKC' resource body (big-endian). Null, with the reason in error, when the bytes are cut
// short, the count does not fit the bytes, or a descriptor has an unknown type.
std::unique_ptr<ShaderDescription> Shader_ReadDescriptionBytes(const uint8_t* bytes, std::size_t size,
                                                               std::string* error = nullptr);
// The library's resource file: its folder, its name cut before the last '.' (unless that is the first
// character), '.' and the extension registered for the file type 'RSRC'; the type becomes 'RSRC'.
void Shader_ResourceFilePath(const FS_Path& libraryPath, FS_Path& out);
// The description in the first 'PTKC' resource of the library's resource file; null when the file does
// not open, holds no 'PTKC' or the resource is refused. The earlier current resource file stays current.
std::unique_ptr<ShaderDescription> Shader_ReadDescription(const FS_Path& libraryPath);

uint32_t Shader_DescriptorType(const ShaderDescription* description, int32_t index);   // '????' when none
uint32_t Shader_DescriptorFlags(const ShaderDescription* description, int32_t index);  // 0 when none

bool Shader_ParametersMatch(const ShaderInstance* list, const ShaderDescription* description);
void Shader_AppendParameter(ShaderInstance* list, const ShaderDescriptor& descriptor);
int32_t Shader_FillParameters(ShaderInstance* list, const ShaderDescription* description);
ShaderInstance* Shader_NewParameterList(const ShaderDescription* description);

// Maps of class 1 or 2 with projection 1000 only. Sync: a list that does not fit the library's
// description is replaced by a fresh one (channels untouched); true when the description was read.
bool Shader_SyncParameters(TexMapRecord* map);
// As Sync, but a replaced list also gets its channels deleted and made again; true only then.
bool Shader_RefreshParameters(TexMapRecord* map, const FS_Path& libraryPath);

// 0 for no list, 8 for an empty one: 8 + 4 x (non-'BOOL' parameters + 'BOOL' words).
int32_t Shader_ParameterListBlockSize(const ShaderInstance* list);
bool Shader_GetBlockSize(const ShaderInstance* list, int32_t* out);
// The block of the values at the request's time (animated parameters from the element's channels, else
// the stored values); out holds Shader_ParameterListBlockSize bytes. Nothing for an empty list.
void Shader_WriteBlockAtTime(const ShaderInstance* list, const NodeHeader* element, const EvalRequest* request,
                             uint8_t* out);
// The block of the working values, without channel evaluation.
void Shader_WriteWorkingBlock(const ShaderInstance* list, uint8_t* out);
