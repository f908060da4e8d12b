// Helpers shared by the kernel layer's tests: a per-test temporary folder and the outside oracle runner.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <string>

namespace kernel_test {

inline std::filesystem::path TempDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("kernel_test_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs tests/oracle.py on a record file; answers its exit status and leaves its output in `output`.
inline int RunOracle(const std::filesystem::path& records, std::string& output) {
    const char* src = std::getenv("SUITE_SOURCE_DIR");
    const std::string script = std::string(src ? src : ".") + "/platform/kernel/tests/oracle.py";
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const auto out = records.parent_path() / "oracle.out";
    const std::string cmd = python + " '" + script + "' '" + records.string() + "' > '" + out.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    output.clear();
    if (FILE* f = std::fopen(out.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, f)) output += buf;
        std::fclose(f);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kernel_test
