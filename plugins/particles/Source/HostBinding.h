// The host's OV_ functions as the plug-in calls them: one forwarding function per host function, same name and
// signature, in the namespace spindrel::host. The first call of each looks the name up among the exports of the process's main
// program and keeps the address; later calls go straight through it. A name the program does not export is
// reported once and the forwarder answers the function's failure value (null, -2 for status results, 0 else).
#pragma once

#include "framework/plugin_api/OVInterface.h"

namespace spindrel {

// Called qualified (host::OV_...): the handle types live in the global namespace, where an unqualified call would
// also find the host's own declarations.
namespace host {
#define HOST_FUNCTION(result, name, params, args) result name params;
#include "plugins/particles/HostFunctions.inc"
#undef HOST_FUNCTION
}  // namespace host

constexpr int kHostFunctionCount = 207;

// Opens a resource file in the host program's own folder; null when it cannot be opened.
OV_ResourceFile OpenPlugInResourceFile(const char* fileName);

// How names are looked up. The default searches the main program; tests put a counting or failing one in place
// and empty the cells before they call.
using HostResolver = void* (*)(const char* name);
void SetHostResolver(HostResolver resolver);
void ResetHostBinding();
void* MainProgramSymbol(const char* name);

}  // namespace spindrel
