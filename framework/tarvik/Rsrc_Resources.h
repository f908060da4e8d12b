// The portable calls for Mac-style resources and handles, over the framework's resource-file reader.
//
// No call throws: failures show as a null handle or a reference number of 0, and the reason is read
// with Rsrc_ResError or Rsrc_MemError.
#pragma once

#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/FWRes_ResourceFile.h"
#include "framework/util/FWString.h"

#include <cstdint>

using Rsrc_Handle = FWHandle*;

// Opens the file and makes it current; its reference number (1..10), 0 on failure. The permission is
// accepted for the callers' sake and ignored: files are only read.
int32_t Rsrc_OpenResFile(const FWString& path, int32_t permission);
int32_t Rsrc_OpenResFileOfPath(const FS_Path& path, int32_t permission);
void Rsrc_CloseResFile(int32_t reference);
int32_t Rsrc_CurResFile();
void Rsrc_UseResFile(int32_t reference);

// Ids are 16-bit: only the low 16 bits of the argument count.
Rsrc_Handle Rsrc_Get1Resource(uint32_t type, int32_t id);          // the current file only
Rsrc_Handle Rsrc_Get1IndResource(uint32_t type, int32_t index);    // index from 1, current file only
Rsrc_Handle Rsrc_GetResource(uint32_t type, int32_t id);           // highest reference number first
Rsrc_Handle Rsrc_GetIndResource(uint32_t type, int32_t index);     // counted from reference 1 upward
// name receives a counted string of up to 256 bytes (empty when the resource has none).
void Rsrc_GetResInfo(Rsrc_Handle handle, int32_t* id, uint32_t* type, uint8_t* name);
void Rsrc_ReleaseResource(Rsrc_Handle handle);
int32_t Rsrc_ResError();

Rsrc_Handle Rsrc_NewHandle(int32_t size);
void Rsrc_DisposeHandle(Rsrc_Handle handle);
int32_t Rsrc_GetHandleSize(Rsrc_Handle handle);   // 0 for null
void Rsrc_LockHandle(Rsrc_Handle handle);
Rsrc_Handle Rsrc_UnlockHandle(Rsrc_Handle handle);
Rsrc_Handle Rsrc_RecoverHandle(void* data);       // null stays null
int32_t Rsrc_MemError();

// Opens a file's resources for the scope's life, then closes them and makes the earlier current file
// current again.
class Rsrc_FileScope {
public:
    explicit Rsrc_FileScope(const FS_Path& path);
    ~Rsrc_FileScope();
    Rsrc_FileScope(const Rsrc_FileScope&) = delete;
    Rsrc_FileScope& operator=(const Rsrc_FileScope&) = delete;

    int32_t reference;   // 0 when the file did not open

private:
    int32_t previous;
};
