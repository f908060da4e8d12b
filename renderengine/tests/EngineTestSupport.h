// Shared helpers of the engine tests: a per-test folder, a job's arena and error state, file bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct PageEntry;

namespace enginetest {

std::filesystem::path MakeTempFolder(const std::string& name);
std::vector<uint8_t> ReadAllBytes(const std::filesystem::path& path);
void WriteAllBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::string KeptMessage();
// Runs a shell command and answers what it wrote on its standard output.
std::string Shell(const std::string& command);

// A width x height raster of floats (key(column, row)) stored into new tile-cache pages of lasting memory, as a
// depth map keeps its keys: the page entries and the tiles across.
struct FloatTiles {
    PageEntry* entries;
    int across;
};
FloatTiles StoreFloatTiles(int width, int height, const std::function<float(int, int)>& key);

// Sets up the arena (4 MB unless told), clears the error state and the job's files; gives all back after.
class EngineJobTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual uint64_t Budget() const { return uint64_t(4) << 20; }
    std::filesystem::path folder;
};

}  // namespace enginetest
