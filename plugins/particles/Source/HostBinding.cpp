#include "plugins/particles/Source/HostBinding.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <type_traits>

namespace spindrel {

namespace {

HostResolver gResolver = &MainProgramSymbol;

template <typename T>
T FailureValue() {
    if constexpr (std::is_void_v<T>) {
        return;
    } else if constexpr (std::is_pointer_v<T>) {
        return nullptr;
    } else if constexpr (std::is_same_v<T, int>) {
        return -2;
    } else {
        return T{};
    }
}

// One cell per host function: its address once found, and whether the missing name was already reported.
struct Cell {
    void* address = nullptr;
    bool looked = false;
};

#define HOST_FUNCTION(result, name, params, args) Cell cell_##name;
#include "plugins/particles/HostFunctions.inc"
#undef HOST_FUNCTION

void* Bind(Cell& cell, const char* name) {
    if (cell.address == nullptr && !cell.looked) {
        cell.address = gResolver(name);
        cell.looked = true;
        if (cell.address == nullptr)
            std::fprintf(stderr, "SpindrelBasic: the host program does not export %s\n", name);
    }
    return cell.address;
}

}  // namespace

void* MainProgramSymbol(const char* name) {
    // The program the process was started from (and what it loaded globally), not the library that loaded us:
    // inside the renderer the functions come from the renderer's exports.
    static void* program = dlopen(nullptr, RTLD_NOW);
    return program ? dlsym(program, name) : nullptr;
}

void SetHostResolver(HostResolver resolver) { gResolver = resolver ? resolver : &MainProgramSymbol; }

void ResetHostBinding() {
#define HOST_FUNCTION(result, name, params, args) cell_##name = Cell{};
#include "plugins/particles/HostFunctions.inc"
#undef HOST_FUNCTION
}

#define HOST_FUNCTION(result, name, params, args)                                  \
    result host::name params {                                                           \
        void* address = Bind(cell_##name, #name);                                  \
        if (address == nullptr) return FailureValue<result>();                     \
        return reinterpret_cast<decltype(&::name)>(address) args;                  \
    }
#include "plugins/particles/HostFunctions.inc"
#undef HOST_FUNCTION

OV_ResourceFile OpenPlugInResourceFile(const char* fileName) {
    OV_DirectoryRef home = host::OV_GetHomeDirectory();
    OV_FileRef file = home ? host::OV_MakeFileRef(home, fileName, 0x72737263u /* 'rsrc' */, "rsc") : nullptr;
    OV_ResourceFile resources = file ? host::OV_OpenResourceFile(file) : nullptr;
    if (file) host::OV_DestroyFileRef(file);
    if (home) host::OV_DestroyDirectoryRef(home);
    return resources;
}

}  // namespace spindrel
