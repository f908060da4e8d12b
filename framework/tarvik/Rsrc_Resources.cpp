// The portable calls for Mac-style resources and handles: argument shaping over the resource reader.
#include "framework/tarvik/Rsrc_Resources.h"

#include "framework/tarvik/internal/TarvikInternal.h"

#include <string>

namespace {

// The platform parts: the framework's 16-bit results widened with their sign.
int32_t OpenResFilePAC(const char* native) { return FWRes_OpenFile(native); }
int16_t Low16(int32_t value) { return static_cast<int16_t>(value); }

}  // namespace

int32_t Rsrc_OpenResFile(const FWString& path, int32_t) {
    return OpenResFilePAC(path.GetText());
}

int32_t Rsrc_OpenResFileOfPath(const FS_Path& path, int32_t) {
    std::string native = tarvik_internal::ResolveCase(tarvik_internal::NativeFilePath(path));
    return OpenResFilePAC(native.c_str());
}

void Rsrc_CloseResFile(int32_t reference) { FWRes_CloseFile(Low16(reference)); }
int32_t Rsrc_CurResFile() { return FWRes_CurrentFile(); }
void Rsrc_UseResFile(int32_t reference) { FWRes_UseFile(Low16(reference)); }

Rsrc_Handle Rsrc_Get1Resource(uint32_t type, int32_t id) { return FWRes_GetResourceInCurrentFile(type, Low16(id)); }
Rsrc_Handle Rsrc_Get1IndResource(uint32_t type, int32_t index) {
    return FWRes_GetIndexedResourceInCurrentFile(type, Low16(index));
}
Rsrc_Handle Rsrc_GetResource(uint32_t type, int32_t id) { return FWRes_GetResource(type, Low16(id)); }
Rsrc_Handle Rsrc_GetIndResource(uint32_t type, int32_t index) { return FWRes_GetIndexedResource(type, Low16(index)); }

void Rsrc_GetResInfo(Rsrc_Handle handle, int32_t* id, uint32_t* type, uint8_t* name) {
    int16_t shortId = 0;
    uint32_t code = 0;
    uint8_t found[256];
    found[0] = 0;
    if (!FWRes_GetResourceInfo(handle, &shortId, &code, found)) return;   // nothing is written
    if (id) *id = shortId;
    if (type) *type = code;
    if (name) {
        for (int i = 0; i <= found[0]; ++i) name[i] = found[i];
    }
}

void Rsrc_ReleaseResource(Rsrc_Handle handle) { FWRes_ReleaseResource(handle); }
int32_t Rsrc_ResError() { return FWRes_GetError(); }

Rsrc_Handle Rsrc_NewHandle(int32_t size) { return FWRes_NewHandle(size); }
void Rsrc_DisposeHandle(Rsrc_Handle handle) { FWRes_DisposeHandle(handle); }
int32_t Rsrc_GetHandleSize(Rsrc_Handle handle) { return FWRes_GetHandleSize(handle); }
void Rsrc_LockHandle(Rsrc_Handle handle) { FWRes_LockHandle(handle); }
Rsrc_Handle Rsrc_UnlockHandle(Rsrc_Handle handle) {
    FWRes_UnlockHandle(handle);
    return handle;
}
Rsrc_Handle Rsrc_RecoverHandle(void* data) { return FWRes_HandleFromData(data); }
int32_t Rsrc_MemError() { return FWRes_GetMemError(); }

Rsrc_FileScope::Rsrc_FileScope(const FS_Path& path) : previous(Rsrc_CurResFile()) {
    reference = Rsrc_OpenResFileOfPath(path, 0);
}

Rsrc_FileScope::~Rsrc_FileScope() {
    if (reference != 0) Rsrc_CloseResFile(reference);
    Rsrc_UseResFile(previous);
}
