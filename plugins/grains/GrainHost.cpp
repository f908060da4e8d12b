// Binding of the host's OV_ functions for the grain plug-in.
#include "plugins/grains/GrainHost.h"

#include <cstdio>
#include <dlfcn.h>

namespace grain {

namespace {

void* Lookup(const char* name) {
    // The main program's handle: its exports, never those of libraries opened beside the plug-in.
    static void* program = dlopen(nullptr, RTLD_NOW);
    void* function = program != nullptr ? dlsym(program, name) : nullptr;
    // Each name is looked up once (the table is bound once), so it is reported once.
    if (function == nullptr) std::fprintf(stderr, "Grizzet: the host does not export %s\n", name);
    return function;
}

template <typename F>
void Bind(F& slot, const char* name) {
    slot = reinterpret_cast<F>(Lookup(name));
}

HostFunctions BindAll() {
    HostFunctions f;
    Bind(f.getHomeDirectory, "OV_GetHomeDirectory");
    Bind(f.destroyDirectoryRef, "OV_DestroyDirectoryRef");
    Bind(f.makeFileRef, "OV_MakeFileRef");
    Bind(f.destroyFileRef, "OV_DestroyFileRef");
    Bind(f.openFileStream, "OV_OpenFileStream");
    Bind(f.closeStream, "OV_CloseStream");
    Bind(f.readUInt8, "OV_ReadUInt8");
    Bind(f.readSInt16, "OV_ReadSInt16");
    Bind(f.readUInt16, "OV_ReadUInt16");
    Bind(f.readUInt32, "OV_ReadUInt32");
    Bind(f.readFloat32, "OV_ReadFloat32");
    return f;
}

}  // namespace

const HostFunctions& Host() {
    static const HostFunctions functions = BindAll();
    return functions;
}

}  // namespace grain
