// Binding of the host's OV_ functions.
#include "plugins/shapes/HostBinding.h"

#include "framework/plugin_api/PlugInABI.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <set>
#include <string>

namespace shape {

void* BindHostFunction(const char* name) {
    // The main program's handle: its own exports and its load-time libraries, not libraries opened later with
    // RTLD_LOCAL (other plug-ins), so one plug-in never binds another's helpers.
    static void* program = dlopen(nullptr, RTLD_NOW);
    void* function = program != nullptr ? dlsym(program, name) : nullptr;
    if (function == nullptr) {
        static std::set<std::string> reported;
        if (reported.insert(name).second)
            std::fprintf(stderr, "Morvel Shape OVT: the host does not export %s\n", name);
    }
    return function;
}

namespace {

template <typename F>
void Bind(F& slot, const char* name) {
    slot = reinterpret_cast<F>(BindHostFunction(name));
}

HostFunctions BindAll() {
    HostFunctions f;
    Bind(f.getHomeDirectory, "OV_GetHomeDirectory");
    Bind(f.destroyDirectoryRef, "OV_DestroyDirectoryRef");
    Bind(f.makeFileRef, "OV_MakeFileRef");
    Bind(f.destroyFileRef, "OV_DestroyFileRef");
    Bind(f.openResourceFile, "OV_OpenResourceFile");
    Bind(f.closeResourceFile, "OV_CloseResourceFile");
    Bind(f.getResource, "OV_GetResource");
    Bind(f.releaseResource, "OV_ReleaseResource");
    return f;
}

}  // namespace

const HostFunctions& Host() {
    static const HostFunctions functions = BindAll();
    return functions;
}

OV_ResourceFile OpenResourcesByName(const char* name) {
    const HostFunctions& h = Host();
    if (!h.getHomeDirectory || !h.destroyDirectoryRef || !h.makeFileRef || !h.destroyFileRef ||
        !h.openResourceFile || !h.closeResourceFile)
        return nullptr;
    OV_DirectoryRef home = h.getHomeDirectory();
    if (home == nullptr) return nullptr;
    OV_FileRef file = h.makeFileRef(home, name, PlugCode("rsrc"), "rsc");
    OV_ResourceFile resources = file != nullptr ? h.openResourceFile(file) : nullptr;
    if (file != nullptr) h.destroyFileRef(file);
    h.destroyDirectoryRef(home);
    return resources;
}

void CloseResources(OV_ResourceFile file) {
    if (file != nullptr && Host().closeResourceFile) Host().closeResourceFile(file);
}

}  // namespace shape
