// Engine plug-in libraries: loading by the engine's name rule from the allowed folders, unloading, and the
// texts of plug-in error codes.
//
// A library loads only when its path, with links resolved, lies inside the folder the host allows for its
// kind (plug-ins or shader libraries); it is opened by that absolute path, with every symbol bound at once and
// none of them made global. The entry is looked up on the library's own handle.
#pragma once

#include <cstdint>

#include "renderengine/RastrelPlugIn.h"
#include "renderengine/services/EngineCommon.h"

inline constexpr uint32_t kRplgCode = FourCC("RPLG");

// "RPLG" report numbers.
enum RplgError : int32_t {
    kRplgLoad = 1, kRplgUnload = 2, kRplgInit = 3, kRplgSetm = 4, kRplgGenm = 5, kRplgFini = 6,
    kRplgEntryNotFound = 7, kRplgFileMissing = 8,
};

// Load status words (0 while all is well).
enum RplgStatus : int32_t {
    kRplgStatusOk = 0,
    kRplgStatusNoEntry = 1,        // the library loaded but exports none of the entry names
    kRplgStatusNoLibrary = 2,      // the library could not be loaded
    kRplgStatusNotAllowed = 3,     // the path does not lie inside the allowed folder
    kRplgStatusUnloadFailed = -1,
};

enum class LibraryKind { PlugIn, Shader };

// The folders the host allows libraries to load from; null or empty: none (every load is refused).
void RPLG_SetLibraryFolders(const char* plugInFolder, const char* shaderFolder);
// Whether path lies inside the allowed folder of its kind; on true, resolved holds the absolute path
// (kEnginePathBytes).
bool RPLG_AllowedLibraryPath(const char* path, LibraryKind kind, char* resolved);

// The name rule: at most 1023 characters (else false); a '.' appended when none of the last four characters
// is one; '"', '*', '<', '>', '?', '|' and bytes of 128 or more removed. '/' separates folders here and stays.
bool RPLG_PrepareLibraryName(const char* name, char* prepared);
// Opens the prepared name (a trailing '.' that the rule appended means the name as it stands). Null on failure.
void* RPLG_OpenLibrary(const char* prepared, LibraryKind kind, int32_t* status);

void RPLG_LoadLibrary(const char* name, PlugEntryPoint* entry, void** module, int32_t* status);
bool RPLG_UnloadLibrary(void** module, int32_t* status);
// Fixed texts of codes 0 to 6 and 8; other codes give "".
void RPLG_ErrorText(int32_t code, unsigned char* text);
// The fixed text, else the plug-in's own answer to 'DESC', else "Unknown plug-in error reported".
void RPLG_DescribeError(int32_t code, const PlugCallHeader* header, PlugEntryPoint entry, unsigned char* text);
