// The plug-in host's instance list as project files store it.
#pragma once

// Installs the host's instance list as the store of the project file's plug-in chunks (start-up).
void Plug_InstallProjectStore();
