// The host's exported OV_ functions, bound by name from the program that loaded the plug-in (never from another
// library loaded beside it). A name the program does not export is reported once on the error output; its
// binding stays null and every caller checks it, so a missing function is a failure, never a call through null.
#pragma once

#include "framework/plugin_api/OVInterface.h"

namespace shape {

struct HostFunctions {
    decltype(&OV_GetHomeDirectory) getHomeDirectory = nullptr;
    decltype(&OV_DestroyDirectoryRef) destroyDirectoryRef = nullptr;
    decltype(&OV_MakeFileRef) makeFileRef = nullptr;
    decltype(&OV_DestroyFileRef) destroyFileRef = nullptr;
    decltype(&OV_OpenResourceFile) openResourceFile = nullptr;
    decltype(&OV_CloseResourceFile) closeResourceFile = nullptr;
    decltype(&OV_GetResource) getResource = nullptr;
    decltype(&OV_ReleaseResource) releaseResource = nullptr;
};

// Binds on first use; the same table afterwards.
const HostFunctions& Host();

// Looks one name up in the loading program; null (reported once per name) when it is not exported.
void* BindHostFunction(const char* name);

// Opens the plug-in's resource file "<name>.rsc" (type 'rsrc') in the host's home folder; null when the
// functions are missing or the file cannot be opened. Close it with CloseResources.
OV_ResourceFile OpenResourcesByName(const char* name);
void CloseResources(OV_ResourceFile file);

}  // namespace shape
