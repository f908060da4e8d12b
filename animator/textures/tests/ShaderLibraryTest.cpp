// The shader-library test: classification by the exported names, read from the file without loading
// it, checked against binutils; and the ELF reader's refusal of cut and corrupted files.
#include "animator/textures/ElfSymbols.h"
#include "animator/textures/TexMapFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<uint8_t> ReadBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> NmDefinedDynamic(const char* path) {
    std::set<std::string> names;
    const std::string command = std::string("nm -D --defined-only '") + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        const std::size_t space = text.rfind(' ');
        if (space == std::string::npos || space < 2) continue;
        const char type = text[space - 1];
        if (type >= 'A' && type <= 'Z' && type != 'U') names.insert(text.substr(space + 1));
        else if (type == 'u' || type == 'v' || type == 'w') names.insert(text.substr(space + 1));
    }
    pclose(pipe);
    return names;
}

FS_Path LibraryPath(const char* text) {
    FS_Path path;
    FS_SetFromNativePath(path, text);
    return path;
}

}  // namespace

TEST(ShaderLibrary, ClassifiesByTheFourRequiredEntries) {
    EXPECT_TRUE(Shader_IsShaderLibrary(LibraryPath(TEXMAPS_FULL_SHADER)));
    EXPECT_FALSE(Shader_IsShaderLibrary(LibraryPath(TEXMAPS_THREE_ENTRIES)));
    EXPECT_FALSE(Shader_IsShaderLibrary(LibraryPath("/nonexistent/shader.so")));
    const std::string folder = std::filesystem::temp_directory_path() / ("texmaps-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/image.png") << "not a library";
    EXPECT_FALSE(Shader_IsShaderLibrary(LibraryPath((folder + "/image.png").c_str())));
    EXPECT_FALSE(Shader_IsShaderLibrary(LibraryPath(folder.c_str())));   // a folder
    std::filesystem::remove_all(folder);
}

TEST(ShaderLibrary, ClassifyingRunsNoCodeOfTheLibrary) {
    const std::string mark = std::filesystem::temp_directory_path() / ("texmaps-mark-" + std::to_string(getpid()));
    std::filesystem::remove(mark);
    setenv("TEXMAPS_CONSTRUCTOR_MARK", mark.c_str(), 1);
    EXPECT_TRUE(Shader_IsShaderLibrary(LibraryPath(TEXMAPS_FULL_SHADER)));
    unsetenv("TEXMAPS_CONSTRUCTOR_MARK");
    EXPECT_FALSE(std::filesystem::exists(mark));
}

TEST(ShaderLibrary, ReaderAgreesWithBinutils) {
    for (const char* library : {TEXMAPS_FULL_SHADER, TEXMAPS_THREE_ENTRIES}) {
        SCOPED_TRACE(library);
        const std::set<std::string> expected = NmDefinedDynamic(library);
        if (expected.empty()) GTEST_SKIP() << "nm is not installed";
        std::vector<std::string> names;
        std::string error;
        ASSERT_TRUE(Elf_ReadDynamicSymbolsOfFile(library, names, &error)) << error;
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    }
}

TEST(ShaderLibrary, ReaderRefusesCutAndSurvivesCorruptedFiles) {
    const std::vector<uint8_t> fixture = ReadBytes(TEXMAPS_FULL_SHADER);
    ASSERT_GT(fixture.size(), 64u);
    std::vector<std::string> names;
    // The section headers sit at the end of the file: every cut loses them or the tables.
    for (std::size_t n = 0; n < fixture.size(); n += 7) {
        std::string error;
        EXPECT_FALSE(Elf_ReadDynamicSymbols(fixture.data(), n, names, &error)) << n;
        EXPECT_FALSE(error.empty());
    }
    std::mt19937 random(85);
    int accepted = 0;
    for (int i = 0; i < 2000; ++i) {
        std::vector<uint8_t> bytes = fixture;
        for (int c = 1 + int(random() % 4); c > 0; --c) bytes[random() % bytes.size()] = uint8_t(random());
        if (Elf_ReadDynamicSymbols(bytes.data(), bytes.size(), names)) ++accepted;
    }
    EXPECT_GT(accepted, 0);   // bytes that no table covers change nothing
    const uint8_t notElf[] = {0x7F, 'E', 'L', 'G', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(Elf_ReadDynamicSymbols(notElf, sizeof notElf, names));
}
