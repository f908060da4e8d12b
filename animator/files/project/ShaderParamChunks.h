// Procedural shader parameters of a texture map: the parameter list and its FORM 'TPRO' (model files
// also know the older 'TPRC', whose parameter chunks lack the channel-id word).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/tarvik/Strm_Stream.h"
#include "util/ResourceData.h"

// One shader parameter. The stored value and the description words are int32 or float by type.
struct ShaderParam {
    int32_t channelId = 0;     // 0 not animated, else the owner element's channel that drives it
    uint32_t type = 0;         // 'UINT', 'SINT', 'REAL', 'UREL', 'POPU', 'CRGB', 'ARGB' or 'BOOL'
    int32_t number = 0;        // as the shader numbers it
    uint8_t name[32] = {};     // counted string: length byte and at most 31 characters
    union Word {
        int32_t i;
        float f;
        uint8_t bytes[4];      // colours: alpha, red, green, blue; BOOL: stored flag, evaluated flag
    };
    Word value{};              // stored
    Word evaluated{};          // at the current time, not stored
    Word description[3]{};     // from the shader's description of the parameter
};

struct ShaderParamList {
    uint32_t shaderWord1 = FourCC("????");   // ('????', 0): not yet bound to a shader
    uint32_t shaderWord2 = 0;
    std::vector<ShaderParam> params;
};

inline constexpr uint32_t kShaderParamTypes[] = {FourCC("UINT"), FourCC("SINT"), FourCC("REAL"), FourCC("UREL"),
                                                 FourCC("POPU"), FourCC("CRGB"), FourCC("ARGB"), FourCC("BOOL")};

// Nothing for a null list.
void Prj_WriteShaderParams(Strm_Stream& stream, const ShaderParamList* list);
// Reads a 'TPRO' (withChannelIds) or 'TPRC' body; null when it held no 'HEAD'. On any exception the
// list being built is freed and the exception passed on.
std::unique_ptr<ShaderParamList> Prj_ReadShaderParams(Strm_Stream& stream, int64_t size, bool withChannelIds);
void Prj_WriteShaderParamHeader(Strm_Stream& stream, const ShaderParam& param);
void Prj_ReadShaderParamHeader(Strm_Stream& stream, ShaderParam& param, bool withChannelIds);
