// Loading shared libraries with dlopen by absolute path; lookups on the library's own handle.
#include "framework/tarvik/Env_SharedLibrary.h"

#include "framework/tarvik/FS_Exception.h"
#include "framework/tarvik/internal/TarvikInternal.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

class Env_SharedLibraryPAC {
public:
    explicit Env_SharedLibraryPAC(const FS_Path& path) {
        std::string native = tarvik_internal::ResolveCase(tarvik_internal::NativeFilePath(path));
        // A name without '/' would be searched for along the library path: make it absolute.
        if (native.empty() || native[0] != '/') {
            char folder[PATH_MAX];
            if (!getcwd(folder, sizeof folder)) FS_ThrowError(kFS_FileNotFound);
            native = std::string(folder) + "/" + native;
        }
        handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            dlerror();   // clear the message so it does not surface at an unrelated later call
            FS_ThrowError(kFS_FileNotFound);
        }
    }
    void* handle = nullptr;   // never closed
};

Env_SharedLibrary::Env_SharedLibrary(const FS_Path& path) : platform(std::make_unique<Env_SharedLibraryPAC>(path)) {}

Env_SharedLibrary::~Env_SharedLibrary() = default;

void* Env_SharedLibrary::GetSymbol(const char* name) const {
    void* address = dlsym(platform->handle, name);
    if (!address) dlerror();
    return address;
}
