// Shared helpers of the media tests: a per-test temporary folder, byte files, running independent tools.
#pragma once

#include "framework/tarvik/FS_Path.h"

#include <cstdint>
#include <exception>
#include <random>
#include <filesystem>
#include <string>
#include <vector>

namespace media_test {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    std::string File(const std::string& name) const { return (folder / name).string(); }

private:
    std::filesystem::path folder;
};

FS_Path PathOf(const std::string& file, uint32_t type);
void WriteFile(const std::string& file, const Bytes& bytes);
Bytes ReadFile(const std::string& file);
// Runs a shell command; returns its standard output, and the exit status through status.
std::string RunCommand(const std::string& command, int* status = nullptr);
bool HaveTool(const char* name);
std::string SourceFile(const std::string& relative);   // relative to the top of the tree

// Big-endian byte builders for hand-written fixtures.
void PutU16(Bytes& b, uint32_t v);
void PutU32(Bytes& b, uint32_t v);
void PutF32(Bytes& b, float v);

}  // namespace media_test

namespace media_test {

// The mutation loop over one reader's fixture: every truncation and a number of seeded random byte
// corruptions are written to a file and given to read(file); read may throw only the exceptions that
// refuse bad input (the caller's accept predicate says which). The sanitizers catch what it must not do.
// Returns the number of cases tried. Slow readers may try every truncationStep-th truncation only.
template <class Read, class Accept>
int MutationLoop(const Bytes& fixture, const std::string& file, Read read, Accept refused, uint32_t seed = 84,
                 int corruptions = 300, size_t truncationStep = 1) {
    int cases = 0;
    auto attempt = [&](const Bytes& bytes) {
        WriteFile(file, bytes);
        ++cases;
        try {
            read(file);
        } catch (...) {
            if (!refused(std::current_exception())) throw;
        }
    };
    for (size_t n = 0; n < fixture.size(); n += truncationStep) attempt(Bytes(fixture.begin(), fixture.begin() + long(n)));
    std::mt19937 random(seed);
    for (int i = 0; i < corruptions && !fixture.empty(); ++i) {
        Bytes bytes = fixture;
        const int changes = 1 + int(random() % 4);
        for (int c = 0; c < changes; ++c) {
            const size_t at = random() % bytes.size();
            bytes[at] = (random() % 3 == 0) ? uint8_t(0xFF) : uint8_t(random());
        }
        attempt(bytes);
    }
    return cases;
}

}  // namespace media_test
