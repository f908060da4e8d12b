// Services of the application layer and the media layer that the framework utilities call.
#include "framework/util/FWPlatformServices.h"

namespace {

const FWMovieServices* gMovieServices = nullptr;
const FWKeyServices* gKeyServices = nullptr;
FWSetCursorFunction gSetCursor = nullptr;

}  // namespace

void FW_SetMovieServices(const FWMovieServices* services) { gMovieServices = services; }
const FWMovieServices* FW_GetMovieServices() { return gMovieServices; }
void FW_SetKeyServices(const FWKeyServices* services) { gKeyServices = services; }
const FWKeyServices* FW_GetKeyServices() { return gKeyServices; }
void FW_SetCursorFunction(FWSetCursorFunction function) { gSetCursor = function; }

void FW_SetCursor(int16_t kind) {
    if (gSetCursor) gSetCursor(kind);
}
