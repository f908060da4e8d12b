// Shared helpers of the media tests.
#include "animator/media/tests/MediaTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/wait.h>

namespace media_test {

TempFolder::TempFolder() {
    std::random_device random;
    folder = std::filesystem::temp_directory_path() / ("media_test_" + std::to_string(random()));
    std::filesystem::create_directories(folder);
}
TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

FS_Path PathOf(const std::string& file, uint32_t type) {
    FS_Path path;
    FS_SetFromNativePath(path, file.c_str());
    path.SetFileType(type);
    return path;
}

void WriteFile(const std::string& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string RunCommand(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status) *status = -1;
        return output;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int result = pclose(pipe);
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

bool HaveTool(const char* name) {
    int status = 0;
    RunCommand(std::string("command -v ") + name + " >/dev/null 2>&1", &status);
    return status == 0;
}

std::string SourceFile(const std::string& relative) {
    const char* top = std::getenv("SUITE_SOURCE_DIR");
    return std::string(top ? top : ".") + "/" + relative;
}

void PutU16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); }
void PutU32(Bytes& b, uint32_t v) { PutU16(b, v >> 16); PutU16(b, v & 0xFFFF); }
void PutF32(Bytes& b, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutU32(b, bits);
}

}  // namespace media_test
