// The reader of Mac resource files (a resource fork wrapped in MacBinary or in little-endian
// AppleSingle form): up to ten open files, lookups by type and id, index or name, and handle blocks.
//
// Every offset and count read from a file is checked against the map and the file's size: a damaged
// file opens as reference 0, and a damaged resource loads as null; nothing is read out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>

// A handle block: this header, then the data at kFWHandleHeaderBytes past it. The header is sized
// for this machine's pointers and rounded up so that the data is aligned for any number type.
struct FWHandle {
    void* data;     // always (char*)this + kFWHandleHeaderBytes
    int32_t size;   // data length in bytes
};
inline constexpr std::size_t kFWHandleHeaderBytes =
    (sizeof(FWHandle) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

// Error values, 16-bit signed.
enum : int16_t {
    kFWRes_NoError = 0,
    kFWRes_LoadFailed = -1,              // resource error: found, but its data could not be loaded
    kFWRes_TooManyFiles = -42,           // resource error: all ten slots in use
    kFWRes_OutOfMemory = -108,           // memory error
    kFWRes_NullHandleSize = -109,        // memory error: size asked of a null handle
    kFWRes_NullHandleDisposed = -111,    // memory error
    kFWRes_NotLoaded = -192,             // resource error: type not counted / handle not a resource;
                                         // memory error: detached handle held by no file
    kFWRes_NoCurrentFile = -193,         // resource error
    kFWRes_NotFound = -199,              // resource error: type or resource not found, damaged map
};

inline constexpr int kFWRes_MaxFiles = 10;
inline constexpr int32_t kFWRes_MaxResourceSize = 0x800000;   // 8 MiB and more is never loaded

// Files. References are slot + 1 (1..10); 0 means no file. An open file becomes the current file.
int16_t FWRes_OpenFile(const char* path);
int16_t FWRes_OpenAppleSingle(const char* path);   // 0 when the file is not in that form or damaged
int16_t FWRes_OpenMacBinary(const char* path);     // 0 when the file is not in that form or damaged
bool FWRes_IsMacBinary(const char* path);
// A path as a counted string (length byte, then the bytes).
int16_t FWRes_OpenFileNamed(const uint8_t* path);
// Kind 69: the plug-in's resource file "<name>.rsrc" in the "OV Rivaded" folder beside the program.
// Only a plain name is accepted (no '/', '\\', "..", NUL or control character): anything else gives 0
// and the resource error -199. Another kind opens the name as a path.
inline constexpr int16_t kFWRes_PlugInKind = 69;
int16_t FWRes_OpenPlugInFile(const uint8_t* name, int16_t kind);
// Closes every open file and clears the current file and the resource error.
void FWRes_Reset();
bool FWRes_IsAppleSingle(const char* path);
// A reference outside 1..10 comes back unchanged; a free slot gives 0. Frees every loaded handle.
int16_t FWRes_CloseFile(int16_t reference);
int16_t FWRes_CurrentFile();
void FWRes_UseFile(int16_t reference);
int16_t FWRes_GetError();
int16_t FWRes_GetMemError();

// Lookups. A loaded resource stays with its file: later lookups give the same handle until it is
// released or the file closed. Names are counted strings (length byte, then the bytes).
FWHandle* FWRes_GetResourceInCurrentFile(uint32_t type, int16_t id);
FWHandle* FWRes_GetResourceInFile(int16_t reference, uint32_t type, int16_t id);   // one file only
FWHandle* FWRes_GetResource(uint32_t type, int16_t id);   // last opened file first
FWHandle* FWRes_GetIndexedResourceInCurrentFile(uint32_t type, int16_t index);   // index from 1
FWHandle* FWRes_GetIndexedResource(uint32_t type, int16_t index);   // counted across files from slot 1
FWHandle* FWRes_GetNamedResource(uint32_t type, const uint8_t* name);   // the lowest occupied slot only
// name receives a counted string (up to 256 bytes), empty when the resource has no name. A handle that
// no open file holds: error -192, nothing written, false.
bool FWRes_GetResourceInfo(FWHandle* handle, int16_t* id, uint32_t* type, uint8_t* name);
void FWRes_DetachResource(FWHandle* handle);
void FWRes_ReleaseResource(FWHandle* handle);
int16_t FWRes_CountTypesInCurrentFile();
int16_t FWRes_CountTypes();
void FWRes_GetIndexedTypeInCurrentFile(uint32_t* type, int16_t index);
int16_t FWRes_CountResourcesInCurrentFile(uint32_t type);
int16_t FWRes_CountResources(uint32_t type);

// Handles.
FWHandle* FWRes_NewHandle(int32_t size);   // null and -108 when memory runs out or size < 0
FWHandle* FWRes_SetHandleSize(FWHandle* handle, int32_t size);   // may move: use the result
int32_t FWRes_GetHandleSize(FWHandle* handle);   // null: 0 and -109
void FWRes_SetHandleLength(FWHandle* handle, int32_t size);
void FWRes_DisposeHandle(FWHandle* handle);      // null: -111
void FWRes_LockHandle(FWHandle* handle);
void FWRes_UnlockHandle(FWHandle* handle);
FWHandle* FWRes_HandleFromData(void* data);      // null stays null
