// Test helpers: a private temporary folder per test, references built from host paths, small files.
#pragma once

#include "framework/tarvik/Env_Init.h"
#include "framework/tarvik/FS_Path.h"

#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace tarvik_test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = "/tmp/tarvik-test-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        path = pattern;
    }
    ~TempFolder() {
        nftw(path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// Starts the environment with the user's configuration folder pointed at a private folder, so tests
// never touch the real one; stops it again at the end of the test.
class StartedEnvironment {
public:
    StartedEnvironment() {
        setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
        Env_Initialize();
    }
    ~StartedEnvironment() {
        Env_Terminate();
        unsetenv("XDG_CONFIG_HOME");
    }
    TempFolder config;
};

inline FS_Path PathOf(const std::string& native) {
    FS_Path path;
    FS_SetFromNativePath(path, native.c_str());
    return path;
}

inline void WriteText(const std::string& native, const std::string& text) {
    std::ofstream(native, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& native) { return access(native.c_str(), F_OK) == 0; }

}  // namespace tarvik_test
