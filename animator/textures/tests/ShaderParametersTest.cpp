// Shader descriptions from 'PTKC' bytes written by python3 from the format, parameter lists made from
// them, and the packed parameter blocks.
#include "animator/textures/ShaderParameters.h"

#include "animator/scene/ChannelDefinitions.h"
#include "animator/scene/ElementAccess.h"
#include "animator/scene/ElementRecord.h"
#include "animator/scene/SceneList.h"
#include "util/StringLists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Runs a python3 script that writes the resource body to the file named by its first argument.
Bytes FromPython(const std::string& script) {
    const std::string folder = std::filesystem::temp_directory_path() / ("texmaps-ptkc-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string code = folder + "/make.py", out = folder + "/ptkc.bin";
    std::ofstream(code) << script;
    const std::string command = "python3 '" + code + "' '" + out + "'";
    Bytes bytes;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(out, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::remove_all(folder);
    return bytes;
}

const char* kFixtureScript = R"(import struct, sys
def name(text):
    b = text.encode()
    return bytes([len(b)]) + b + bytes(31 - len(b))
def desc(text, flags, kind, values):
    return name(text) + struct.pack('>I4s', flags, kind) + values
body = struct.pack('>4sIi', b'WOOD', 7, 5)
body += desc('Rings', 0x40000000, b'UINT', struct.pack('>iii', 12, 1, 100))
body += desc('Scale', 0, b'REAL', struct.pack('>fff', 2.5, 0.0, 10.0))
body += desc('Tint', 0x80000000, b'CRGB', struct.pack('>HHHH', 0xFF00, 0x8000, 0x1200, 0xAB00) + bytes(4))
body += desc('Grain', 0, b'BOOL', struct.pack('>I', 1) + bytes(8))
body += desc('Style', 0, b'POPU', struct.pack('>iH', 3, 9) + bytes(6))
open(sys.argv[1], 'wb').write(body)
)";

ShaderParameter Bool(bool on) {
    ShaderParameter p{};
    p.type = TexMapFourCC("BOOL");
    p.value.bytes[0] = p.value.bytes[1] = on ? 1 : 0;
    return p;
}

uint32_t WordAt(const Bytes& block, std::size_t index) {
    const uint8_t* p = block.data() + 4 * index;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

Bytes BlockOf(const ShaderInstance& list) {
    Bytes block(std::size_t(Shader_ParameterListBlockSize(&list)), 0xEE);
    Shader_WriteBlockAtTime(&list, nullptr, nullptr, block.data());
    return block;
}

}  // namespace

TEST(ShaderDescription, ReadsPythonWrittenResourceIntoDescriptors) {
    const Bytes bytes = FromPython(kFixtureScript);
    if (bytes.empty()) GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(bytes.size(), 12u + 5 * 52);
    std::string error;
    auto description = Shader_ReadDescriptionBytes(bytes.data(), bytes.size(), &error);
    ASSERT_NE(description, nullptr) << error;
    EXPECT_EQ(description->idCode, TexMapFourCC("WOOD"));
    EXPECT_EQ(description->idNumber, 7u);
    ASSERT_EQ(description->descriptors.size(), 5u);
    EXPECT_EQ(Shader_DescriptorType(description.get(), 1), TexMapFourCC("REAL"));
    EXPECT_EQ(Shader_DescriptorType(description.get(), -1), TexMapFourCC("????"));
    EXPECT_EQ(Shader_DescriptorFlags(description.get(), 2), 0x80000000u);
    EXPECT_EQ(description->descriptors[0].maximum.integer, 100);
    EXPECT_EQ(description->descriptors[1].defaultValue.real, 2.5f);
    EXPECT_EQ(description->descriptors[4].popupWord, 9);

    std::unique_ptr<ShaderInstance> list(Shader_NewParameterList(description.get()));
    ASSERT_EQ(ShaderInstance_Count(list.get()), 5);
    EXPECT_TRUE(Shader_ParametersMatch(list.get(), description.get()));
    EXPECT_EQ(list->parameters[0].value.integer, 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(list->parameters[1].name + 1), 5), "Scale");
    const uint8_t argb[4] = {0xAB, 0xFF, 0x80, 0x12};
    EXPECT_EQ(std::memcmp(list->parameters[2].value.bytes, argb, 4), 0);
    EXPECT_EQ(list->parameters[3].value.bytes[0], 1);
    EXPECT_EQ(list->parameters[4].value.integer, 3);

    // UINT 12, REAL 2.5, colour bytes, one BOOL word, POPU 3.
    const Bytes block = BlockOf(*list);
    ASSERT_EQ(block.size(), 28u);
    EXPECT_EQ(WordAt(block, 0), TexMapFourCC("WOOD"));
    EXPECT_EQ(WordAt(block, 2), 12u);
    EXPECT_EQ(WordAt(block, 3), 0x40200000u);
    EXPECT_EQ(WordAt(block, 4), 0xABFF8012u);
    EXPECT_EQ(WordAt(block, 5), 0x80000000u);
    EXPECT_EQ(WordAt(block, 6), 3u);
}

TEST(ShaderDescription, RefusesCutCountsAndUnknownTypes) {
    const Bytes bytes = FromPython(kFixtureScript);
    if (bytes.empty()) GTEST_SKIP() << "python3 is not installed";
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_EQ(Shader_ReadDescriptionBytes(bytes.data(), n), nullptr) << n;
    Bytes huge = bytes;
    huge[8] = 0x7F;   // a count far beyond the resource
    EXPECT_EQ(Shader_ReadDescriptionBytes(huge.data(), huge.size()), nullptr);
    Bytes unknown = bytes;
    std::memcpy(unknown.data() + 12 + 52 + 36, "XXXX", 4);
    EXPECT_EQ(Shader_ReadDescriptionBytes(unknown.data(), unknown.size()), nullptr);
    Bytes none = bytes;
    none[8] = 0xFF;   // a negative count gives no descriptors
    auto empty = Shader_ReadDescriptionBytes(none.data(), none.size());
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->descriptors.empty());
}

TEST(ShaderBlock, BoolsShareWordsFromBit31) {
    ShaderInstance three;
    for (bool on : {true, false, true}) three.parameters.push_back(Bool(on));
    Bytes block = BlockOf(three);
    ASSERT_EQ(block.size(), 12u);
    EXPECT_EQ(WordAt(block, 2), 0xA0000000u);

    ShaderInstance many;
    for (int i = 0; i < 33; ++i) many.parameters.push_back(Bool(true));
    ShaderParameter real{};
    real.type = TexMapFourCC("REAL");
    real.value.real = 1.0f;
    many.parameters.push_back(real);
    block = BlockOf(many);
    ASSERT_EQ(block.size(), 20u);
    EXPECT_EQ(WordAt(block, 2), 0xFFFFFFFFu);
    EXPECT_EQ(WordAt(block, 3), 0x80000000u);
    EXPECT_EQ(WordAt(block, 4), 0x3F800000u);
    EXPECT_EQ(Shader_ParameterListBlockSize(nullptr), 0);
    ShaderInstance empty;
    EXPECT_EQ(Shader_ParameterListBlockSize(&empty), 8);
    int32_t size = 0;
    EXPECT_FALSE(Shader_GetBlockSize(&empty, &size));
}

TEST(ShaderBlock, AnimatedIntegersAreClampedToTheirType) {
    Elem_InstallSceneAccess();
    StringList_OpenShared();
    NodeHeader* owner = Elem_CreateRecord(kKindMaterial);
    const double minusFive = -5.0;
    Elem_BeginChannelDefinition(owner, 100, 1, 0, 0, 1000000);
    const int32_t channel = Elem_DefineChannel(kDefineReal, 0, "n", 0, false, false, &minusFive, 0, 0);
    Elem_EndChannelDefinition();
    ASSERT_NE(channel, 0);

    ShaderInstance list;
    ShaderParameter sint{}, uint{};
    sint.type = TexMapFourCC("SINT");
    sint.value.integer = -5;
    uint.type = TexMapFourCC("UINT");
    uint.channelId = channel;
    list.parameters = {sint, uint};
    Bytes block(std::size_t(Shader_ParameterListBlockSize(&list)));
    Shader_WriteBlockAtTime(&list, owner, nullptr, block.data());
    EXPECT_EQ(WordAt(block, 2), 0xFFFFFFFBu);   // -5
    EXPECT_EQ(WordAt(block, 3), 0u);

    Elem_FreeRecord(&owner);
    StringList_CloseShared();
    Scene_SetElementAccess(nullptr);
}

TEST(ShaderDescription, ComesFromTheResourceFileBesideTheLibrary) {
    FS_RegisterFileType(TexMapFourCC("RSRC"), FWStr<31>("rsrc"), 0);
    FS_Path library;
    FS_SetFromNativePath(library, TEXMAPS_FULL_SHADER);
    FS_Path resource;
    Shader_ResourceFilePath(library, resource);
    EXPECT_EQ(std::string(resource.LastName().GetText(), resource.LastName().GetLength()), "texmaps_full_shader.rsrc");
    auto description = Shader_ReadDescription(library);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->idCode, TexMapFourCC("WOOD"));
    ASSERT_EQ(description->descriptors.size(), 1u);
    EXPECT_EQ(description->descriptors[0].defaultValue.real, 2.5f);
    FS_Path missing;
    FS_SetFromNativePath(missing, TEXMAPS_THREE_ENTRIES);
    EXPECT_EQ(Shader_ReadDescription(missing), nullptr);

    // A shader map's list follows its library: a list of another shader is replaced.
    TexMapRecord* map = TexMap_New(kMapClassTexture, kProjectionShader, 5, 1, nullptr, nullptr);
    map->imageFile = library;
    TexMap_SetShaderInstance(map, ShaderInstance_Create(TexMapFourCC("????"), 0));
    ASSERT_TRUE(Shader_SyncParameters(map));
    ASSERT_EQ(ShaderInstance_Count(TexMap_GetShaderInstance(map)), 1);
    EXPECT_EQ(TexMap_GetShaderInstance(map)->word1, TexMapFourCC("WOOD"));
    EXPECT_FALSE(Shader_RefreshParameters(map, library));   // it fits now
    map->imageFile = missing;
    EXPECT_FALSE(Shader_SyncParameters(map));
    TexMap_Free(&map);
}
