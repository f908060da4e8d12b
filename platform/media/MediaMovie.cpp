// Movie files through libavformat: natural bounds, track media types and sample-description depths.
#include "platform/media/MediaMovie.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <string_view>

struct Media_Movie {
    AVFormatContext* format = nullptr;
};

namespace {

int32_t gLastError = kMediaNoError;
void* gPort = nullptr;
void* gDevice = nullptr;

int16_t Clamp16(int value) { return static_cast<int16_t>(std::clamp(value, 0, 32767)); }

const AVStream* Track(const Media_Movie* movie, int32_t track) {
    if (!movie) {
        gLastError = kMediaNoMovie;
        return nullptr;
    }
    if (track < 1 || static_cast<unsigned>(track) > movie->format->nb_streams) {
        gLastError = kMediaBadTrackIndex;
        return nullptr;
    }
    gLastError = kMediaNoError;
    return movie->format->streams[track - 1];
}

bool IsVideo(const AVStream* s) {
    return s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// The depth code a movie file would store for a pixel format, for containers that store none.
int16_t DepthOfPixelFormat(int format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    if (!d) return 24;
    if (d->nb_components == 1 && !(d->flags & AV_PIX_FMT_FLAG_PAL)) {
        int bits = d->comp[0].depth;
        return bits <= 2 ? 34 : bits <= 4 ? 36 : 40;   // grey codes
    }
    if (d->flags & AV_PIX_FMT_FLAG_ALPHA) return 32;
    if (d->flags & AV_PIX_FMT_FLAG_PAL) return 8;
    int bits = av_get_bits_per_pixel(d);
    if ((d->flags & AV_PIX_FMT_FLAG_RGB) && bits > 0 && bits <= 16) return 16;
    return 24;
}

}  // namespace

Media_Movie* Media_OpenMovieFile(const char* path) {
    AVFormatContext* format = nullptr;
    if (!path || avformat_open_input(&format, path, nullptr, nullptr) < 0) {
        gLastError = kMediaNotAMovie;
        return nullptr;
    }
    bool hasVideo = false;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        for (unsigned i = 0; i < format->nb_streams; ++i) hasVideo = hasVideo || IsVideo(format->streams[i]);
    }
    // Single images and sound files open as media but are not movies here.
    std::string_view demuxer = format->iformat->name;
    bool stillImage = demuxer == "image2" || (demuxer.size() > 5 && demuxer.substr(demuxer.size() - 5) == "_pipe");
    if (!hasVideo || stillImage) {
        avformat_close_input(&format);
        gLastError = kMediaNotAMovie;
        return nullptr;
    }
    gLastError = kMediaNoError;
    auto* movie = new Media_Movie;
    movie->format = format;
    return movie;
}

void Media_DisposeMovie(Media_Movie* movie) {
    if (!movie) return;
    avformat_close_input(&movie->format);
    delete movie;
}

Media_Rect Media_GetMovieBox(const Media_Movie* movie) {
    Media_Rect box;
    if (!movie) {
        gLastError = kMediaNoMovie;
        return box;
    }
    // The bounds enclose every video track, each at its natural size with square pixels.
    int width = 0, height = 0;
    for (unsigned i = 0; i < movie->format->nb_streams; ++i) {
        const AVStream* s = movie->format->streams[i];
        if (!IsVideo(s)) continue;
        int w = s->codecpar->width;
        AVRational aspect = s->sample_aspect_ratio.num ? s->sample_aspect_ratio : s->codecpar->sample_aspect_ratio;
        if (aspect.num > 0 && aspect.den > 0 && aspect.num != aspect.den)
            w = static_cast<int>(av_rescale(w, aspect.num, aspect.den));
        width = std::max(width, w);
        height = std::max(height, s->codecpar->height);
    }
    box.bottom = Clamp16(height);
    box.right = Clamp16(width);
    gLastError = kMediaNoError;
    return box;
}

int32_t Media_GetMovieTrackCount(const Media_Movie* movie) {
    if (!movie) {
        gLastError = kMediaNoMovie;
        return 0;
    }
    gLastError = kMediaNoError;
    return static_cast<int32_t>(movie->format->nb_streams);
}

uint32_t Media_GetTrackMediaType(const Media_Movie* movie, int32_t track) {
    const AVStream* s = Track(movie, track);
    if (!s) return 0;
    if (IsVideo(s)) return kMediaVideoType;
    if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) return kMediaSoundType;
    if (s->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) return kMediaTextType;
    return 0;
}

int16_t Media_GetTrackSampleDepth(const Media_Movie* movie, int32_t track) {
    const AVStream* s = Track(movie, track);
    if (!s) return 0;
    if (!IsVideo(s)) return 0;
    // Movie files store the depth code in the sample description; other containers store none.
    int stored = s->codecpar->bits_per_coded_sample;
    if (std::string_view(movie->format->iformat->name).find("mov") != std::string_view::npos && stored > 0)
        return static_cast<int16_t>(stored);
    return DepthOfPixelFormat(s->codecpar->format);
}

int32_t Media_GetMoviesError() { return gLastError; }

void Media_GetGWorld(void** port, void** device) {
    if (port) *port = gPort;
    if (device) *device = gDevice;
}

void Media_SetGWorld(void* port, void* device) {
    gPort = port;
    gDevice = device;
}
