// A geometry plug-in for the engine tests: on GENM it adds three vertices and one triangle to the group the
// engine gives it, through the host callback; its parameter block says what INIT and GENM answer. It keeps the
// host's answers to a few requests where the tests can read them.
#include <cstring>

#include "renderengine/RastrelPlugIn.h"

namespace {

constexpr uint32_t Code(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

struct Parameters {
    int32_t initAnswer;
    int32_t genmAnswer;
};

}  // namespace

extern "C" {

// Answers of the host: CHEK 'GETV', CHEK 'ZZZZ', the three ADDV numbers, ADDF, GETF vertex 3, SETM frame number.
__attribute__((visibility("default"))) int32_t TestGeometryAnswers[8];

__attribute__((visibility("default"))) int32_t MAIN(uint32_t selector, uint32_t size, void* record) {
    auto* header = static_cast<PlugCallHeader*>(record);
    if (size < sizeof(PlugCallHeader)) return 3;
    Parameters p{};
    if (header->controlData != nullptr && header->theControlDataSize >= int32_t(sizeof p)) std::memcpy(&p, header->controlData, sizeof p);
    if (selector == Code("INIT")) return p.initAnswer;
    if (selector == Code("SETM")) return size >= sizeof(PlugSetmRecord) ? 0 : 3;
    if (selector == Code("FINI")) return 0;
    if (selector == Code("DESC")) {
        auto* desc = static_cast<PlugDescRecord*>(record);
        if (desc->code != 10001) return 2;
        const char text[] = "Too many spikes";
        desc->text[0] = sizeof text - 1;
        std::memcpy(desc->text + 1, text, sizeof text - 1);
        return 0;
    }
    if (selector != Code("GENM")) return 2;
    PlugHostCallback host = header->callback;
    HostCodeRecord check{header->instance, Code("GETV")};
    TestGeometryAnswers[0] = host(Code("CHEK"), sizeof check, &check);
    check.code = Code("ZZZZ");
    TestGeometryAnswers[1] = host(Code("CHEK"), sizeof check, &check);
    // Camera-space positions: five units before the camera, which looks along +z.
    const double corners[3][3] = {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}};
    for (int i = 0; i < 3; ++i) {
        HostAddVertexRecord vertex{};
        vertex.instance = header->instance;
        std::memcpy(vertex.position, corners[i], sizeof vertex.position);
        if (host(Code("ADDV"), sizeof vertex, &vertex) != 0) return 1;
        TestGeometryAnswers[2 + i] = vertex.vertexNumber;
    }
    HostAddFacetRecord facet{};
    facet.instance = header->instance;
    facet.colour[0] = 255;
    facet.colour[1] = 200;
    facet.vertexCount = 3;
    facet.vertices[0] = 1;
    facet.vertices[1] = 2;
    facet.vertices[2] = 3;
    TestGeometryAnswers[5] = host(Code("ADDF"), sizeof facet, &facet);
    HostGetFacetRecord get{};
    get.instance = header->instance;
    get.group = nullptr;
    HostGetGroupRecord group{};
    group.instance = header->instance;
    if (host(Code("GETG"), sizeof group, &group) == 0) {
        get.group = group.group;
        get.number = 1;
        if (host(Code("GETF"), sizeof get, &get) == 0) TestGeometryAnswers[6] = get.vertices[2];
    }
    return p.genmAnswer;
}

}  // extern "C"
