// Shared helpers of the engine tests.
#include "renderengine/tests/EngineTestSupport.h"

#include <cstdio>
#include <cstring>

#include "renderengine/services/Arena.h"
#include "renderengine/frame/Cacb.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Err.h"

namespace enginetest {

std::filesystem::path MakeTempFolder(const std::string& name) {
    const char* base = std::getenv("TMPDIR");
    std::filesystem::path root = base != nullptr && base[0] != 0 ? base : "/tmp";
    std::string pattern = (root / ("rastrel-" + name + "-XXXXXX")).string();
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back(0);
    if (mkdtemp(text.data()) == nullptr) return {};
    return std::filesystem::path(text.data());
}

std::vector<uint8_t> ReadAllBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAllBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string KeptMessage() {
    return std::string(reinterpret_cast<const char*>(gJobErrors.message + 1), gJobErrors.message[0]);
}

void EngineJobTest::SetUp() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = MakeTempFolder(std::string(info->test_suite_name()).substr(0, 20));
    ASSERT_FALSE(folder.empty());
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    Err_ResetJobErrors();
    ANIO_ResetJobFiles();
    ANIO_SetApplicationFolder((folder / "app" / "Rastrel").c_str());
    std::filesystem::create_directories(folder / "app");
    Arena_Init(Budget());
}

void EngineJobTest::TearDown() {
    ANIO_DeleteTempFiles(nullptr);
    Arena_Shutdown();
    Err_ResetJobErrors();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

FloatTiles StoreFloatTiles(int width, int height, const std::function<float(int, int)>& key) {
    const int rowBytes = width * 4, across = (rowBytes + 255) / 256, tiles = across * ((height + 63) / 64);
    CacheExtent* extent = CACB_AcquireExtent(uint32_t(tiles));
    auto* entries = static_cast<PageEntry*>(Arena_AllocateLasting(sizeof(PageEntry) * size_t(tiles)));
    EXPECT_TRUE(extent != nullptr && entries != nullptr);
    if (extent == nullptr || entries == nullptr) return {nullptr, across};
    CACB_InitPageEntries(entries, extent->offset, tiles);
    std::vector<uint8_t> bytes(size_t(rowBytes) * size_t(height));
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const float k = key(i, j);
            uint32_t bits;
            std::memcpy(&bits, &k, 4);
            for (int b = 0; b < 4; ++b) bytes[size_t(j * rowBytes + i * 4 + b)] = uint8_t(bits >> (8 * b));
        }
    CACB_StoreRows(entries, across, bytes.data(), rowBytes, height);
    return {entries, across};
}

}  // namespace enginetest
