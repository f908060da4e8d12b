// A model plug-in for the group tests: 'SETM' opens the generation with 'RSET'; 'GENM' sends 'RSET', the
// eight corners of the cube (-1..1)^3 and its six faces. The first byte of its settings block set to 1
// makes it refuse 'GENM' after 'RSET'.
#include <cstring>

#include "framework/plugin_api/PlugInABI.h"

namespace {

int32_t Generate(PluginInfoRec& header) {
    PlugHostCallback host = header.callback;
    HostInstanceRecord reset{header.instance};
    if (int32_t r = host(PlugCode("RSET"), int32_t(sizeof reset), &reset); r != 0) return r;
    if (header.controlData && header.theControlDataSize > 0 && *static_cast<uint8_t*>(header.controlData) == 1)
        return kPlugBadParameters;
    for (int c = 0; c < 8; ++c) {
        HostAddVertexRecord v{};
        v.instance = header.instance;
        for (int i = 0; i < 3; ++i) v.position[i] = (c >> i) & 1 ? 1.0 : -1.0;
        if (int32_t r = host(PlugCode("ADDV"), int32_t(sizeof v), &v); r != 0) return r;
    }
    const int32_t faces[6][4] = {{1, 2, 4, 3}, {5, 7, 8, 6}, {1, 5, 6, 2}, {3, 4, 8, 7}, {1, 3, 7, 5}, {2, 6, 8, 4}};
    for (const auto& f : faces) {
        HostAddFacetRecord r{};
        r.instance = header.instance;
        r.vertexCount = 4;
        std::memcpy(r.vertices, f, sizeof f);
        if (int32_t result = host(PlugCode("ADDF"), int32_t(sizeof r), &r); result != 0) return result;
    }
    return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t MAIN(uint32_t selector, int32_t size, void* record) {
    if (!record || size < int32_t(sizeof(PluginInfoRec))) return kPlugBadParameters;
    auto& header = *static_cast<PluginInfoRec*>(record);
    switch (selector) {
    case PlugCode("CHEK"): return 0;
    case PlugCode("SETM"): {
        // A new geometry for every frame: the generation opens here.
        if (size != int32_t(sizeof(PlugSetmRecord))) return kPlugBadParameters;
        HostInstanceRecord reset{header.instance};
        return header.callback(PlugCode("RSET"), int32_t(sizeof reset), &reset);
    }
    case PlugCode("GENM"): return size == int32_t(sizeof(PlugGenmRecord)) ? Generate(header) : kPlugBadParameters;
    default: return 0;
    }
}
