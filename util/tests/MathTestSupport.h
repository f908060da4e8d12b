// Helpers of the math tests: a per-test temporary folder and the numpy/scipy reference check.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace mathtest {

// A fresh folder under the build tree, removed when the test ends.
class TempFolder {
public:
    TempFolder() {
        const char* binary = std::getenv("SUITE_BINARY_DIR");
        std::string base = binary ? std::string(binary) + "/tmp" : std::filesystem::temp_directory_path().string();
        std::filesystem::create_directories(base);
        std::string pattern = base + "/util-XXXXXX";
        char* made = mkdtemp(pattern.data());
        if (made) path = made;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string File(const char* name) const { return path + "/" + name; }
    std::string path;
};

inline std::string SourceDir() {
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    return source ? source : ".";
}

// Runs a shell command and returns its exit status with its output.
inline int RunCommand(const std::string& command, std::string* output) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output->append(buffer);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Hands the case file to the numpy/scipy checker and expects every case to agree.
inline void ExpectReferenceAgrees(const std::string& caseFile) {
    std::string output;
    int status = RunCommand("/usr/bin/python3 " + SourceDir() + "/util/tests/math_reference.py " + caseFile, &output);
    EXPECT_EQ(status, 0) << output;
}

} // namespace mathtest
