// What the particle plug-in's tests share: a temporary folder handed to the interface as a directory reference.
#pragma once

#include "framework/plugin_api/OVInterface.h"
#include "framework/tarvik/FS_Path.h"

#include <cstdlib>
#include <string>

namespace particles_test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = "/tmp/particlesXXXXXX";
        path = mkdtemp(pattern.data());
        FS_SetFromNativePath(folder_, (path + "/").c_str());
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Lives as long as the folder object; not to be destroyed through the interface.
    OV_DirectoryRef Directory() { return reinterpret_cast<OV_DirectoryRef>(&folder_); }
    std::string path;

private:
    FS_Path folder_;
};

}  // namespace particles_test
