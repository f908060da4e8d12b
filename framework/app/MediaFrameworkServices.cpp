// Installs the media layer's movie calls into the framework utilities.
#include "framework/app/MediaFrameworkServices.h"

#include "framework/util/FWPlatformServices.h"
#include "platform/media/MediaMovie.h"

namespace {

Media_Movie* AsMovie(void* movie) { return static_cast<Media_Movie*>(movie); }

const FWMovieServices kMediaServices = {
    [](const char* path) -> void* { return Media_OpenMovieFile(path); },
    [](void* movie) { Media_DisposeMovie(AsMovie(movie)); },
    [](void* movie) {
        Media_Rect r = Media_GetMovieBox(AsMovie(movie));
        return FWMovieBox{r.top, r.left, r.bottom, r.right};
    },
    [](void* movie) { return Media_GetMovieTrackCount(AsMovie(movie)); },
    [](void* movie, int32_t track) { return Media_GetTrackMediaType(AsMovie(movie), track); },
    [](void* movie, int32_t track) { return Media_GetTrackSampleDepth(AsMovie(movie), track); },
    []() { return Media_GetMoviesError(); },
    [](void** port, void** device) { Media_GetGWorld(port, device); },
    [](void* port, void* device) { Media_SetGWorld(port, device); },
};

}  // namespace

void Media_InstallFrameworkServices() { FW_SetMovieServices(&kMediaServices); }
