// Installs the media layer's movie calls into the framework utilities (movie bounds, graphics worlds).
#pragma once

void Media_InstallFrameworkServices();
