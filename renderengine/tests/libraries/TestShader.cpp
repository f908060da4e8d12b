// A procedural shader library for the engine tests: logs every call with the words it was given, answers the
// words and outputs that its parameter block asks for. Built without OVShaderShade as an incomplete library.
#include <cstdio>
#include <cstring>

#include "renderengine/RastrelPlugIn.h"

namespace {

struct Parameters {
    uint32_t attributeWord;
    uint32_t optionWord;
    float colour[3];
    float value;
    float gradient[3];
};

void Log(const char* format, uint32_t a = 0, uint32_t b = 0);

}  // namespace

extern "C" {

// The calls so far, one line each; the tests read it through the library's own handle.
__attribute__((visibility("default"))) char TestShaderLog[8192];

__attribute__((visibility("default"))) void OVShaderInformation(ShaderInfoRecord* record) {
    Parameters p{};
    if (record->parameterData != nullptr && record->parameterSize >= int32_t(sizeof p))
        std::memcpy(&p, record->parameterData, sizeof p);
    record->attributeWord = p.attributeWord;
    record->optionWord = p.optionWord;
    record->interfaceLevel = 2;
    Log("Information size=%u\n", uint32_t(record->parameterSize));
}

__attribute__((visibility("default"))) void OVShaderHostInfo(ShaderHostInfoRecord* record) {
    Log("HostInfo host=%08x version=%u\n", record->hostCode, uint32_t(record->hostVersion));
}

__attribute__((visibility("default"))) void OVShaderInitialize(ShaderInitRecord* record) {
    record->shaderData = record->allocate(int32_t(sizeof(Parameters)));
    if (record->shaderData != nullptr) std::memcpy(record->shaderData, record->parameterData, sizeof(Parameters));
    Log("Initialize data=%u\n", record->shaderData != nullptr ? 1u : 0u);
}

#ifndef TEST_SHADER_WITHOUT_SHADE
__attribute__((visibility("default"))) void OVShaderShade(ShaderCallRecord* record) {
    Parameters p;
    std::memcpy(&p, record->shaderData, sizeof p);
    Log("Shade option=%x attribute=%x\n", record->optionWord, record->attributeWord);
    std::memcpy(record->colour, p.colour, sizeof p.colour);
    std::memcpy(record->gradient, p.gradient, sizeof p.gradient);
    if ((record->optionWord & 0x1000) != 0) record->value = p.value;
    // Asks for the lights: the ambient step comes first.
    void* cursor = nullptr;
    int32_t lit = 0, unshadowed = 0;
    float factor = 0, d[3], c[3];
    record->queryLight(&cursor, &lit, &unshadowed, &factor, &d[0], &d[1], &d[2], &c[0], &c[1], &c[2]);
    record->additive1[0] = c[0];
    // A value of -2 asks for the first light as well: its red and factor go to the other two additive words.
    if (p.value == -2.0f && cursor != nullptr) {
        factor = 0.0f;
        record->queryLight(&cursor, &lit, &unshadowed, &factor, &d[0], &d[1], &d[2], &c[0], &c[1], &c[2]);
        record->additive1[1] = lit != 0 ? c[0] : -1.0f;
        record->additive1[2] = factor;
    }
}
#endif

__attribute__((visibility("default"))) void OVShaderFinish(ShaderFinishRecord* record) {
    record->release(record->shaderData);
    Log("Finish\n");
}

}  // extern "C"

namespace {

void Log(const char* format, uint32_t a, uint32_t b) {
    size_t used = std::strlen(TestShaderLog);
    std::snprintf(TestShaderLog + used, sizeof TestShaderLog - used, format, a, b);
}

}  // namespace
