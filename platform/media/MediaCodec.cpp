// Frames and files through FFmpeg for the render engine. Files are always opened through the file protocol
// alone, so a name read from a control file can never reach the network or another protocol.
#include "platform/media/MediaCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr uint32_t FourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

// --- Codec table -----------------------------------------------------------------------------------------------

struct CodecEntry {
    uint32_t type;
    AVCodecID id;
    const char* name;
    AVPixelFormat format16, format24, format32;  // AV_PIX_FMT_NONE: the depth is given at the next lower one
};

const CodecEntry kCodecs[] = {
    {FourCC("raw "), AV_CODEC_ID_RAWVIDEO, "None", AV_PIX_FMT_RGB555BE, AV_PIX_FMT_RGB24, AV_PIX_FMT_ARGB},
    {FourCC("rle "), AV_CODEC_ID_QTRLE, "Animation", AV_PIX_FMT_RGB555BE, AV_PIX_FMT_RGB24, AV_PIX_FMT_ARGB},
    {FourCC("jpeg"), AV_CODEC_ID_MJPEG, "Photo - JPEG", AV_PIX_FMT_NONE, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_NONE},
    {FourCC("png "), AV_CODEC_ID_PNG, "PNG", AV_PIX_FMT_NONE, AV_PIX_FMT_RGB24, AV_PIX_FMT_RGBA},
    {FourCC("cvid"), AV_CODEC_ID_CINEPAK, "Cinepak", AV_PIX_FMT_NONE, AV_PIX_FMT_RGB24, AV_PIX_FMT_NONE},
    {FourCC("rpza"), AV_CODEC_ID_RPZA, "Video", AV_PIX_FMT_RGB555LE, AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
    {FourCC("tiff"), AV_CODEC_ID_TIFF, "TIFF", AV_PIX_FMT_NONE, AV_PIX_FMT_RGB24, AV_PIX_FMT_RGBA},
};

const CodecEntry* FindCodec(uint32_t type) {
    for (const CodecEntry& c : kCodecs)
        if (c.type == type) return &c;
    return nullptr;
}

// The pixel format and declared depth for a requested depth: the deepest the codec has up to it, else its
// shallowest.
AVPixelFormat FormatFor(const CodecEntry& c, int32_t depth, int32_t* declared) {
    const AVPixelFormat byDepth[3] = {c.format16, c.format24, c.format32};
    const int32_t depths[3] = {16, 24, 32};
    int best = -1;
    for (int i = 0; i < 3; ++i)
        if (byDepth[i] != AV_PIX_FMT_NONE && depths[i] <= std::max(depth, 16)) best = i;
    if (best < 0)
        for (int i = 2; i >= 0; --i)
            if (byDepth[i] != AV_PIX_FMT_NONE) best = i;
    *declared = depths[best];
    return byDepth[best];
}

// --- Opening files ---------------------------------------------------------------------------------------------

struct InputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// The layer reports through its codes; the libraries' own log lines would only repeat them.
void QuietLibraries() {
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
}

Input OpenInput(const char* path, int32_t* error) {
    QuietLibraries();
    *error = kMediaCodecNoError;
    if (path == nullptr || path[0] == '\0') {
        *error = kMediaFileNotFound;
        return nullptr;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* context = nullptr;
    const std::string url = std::string("file:") + path;
    const int status = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0) {
        *error = status == AVERROR(ENOENT) ? kMediaFileNotFound : kMediaNoImporter;
        return nullptr;
    }
    Input input(context);
    if (avformat_find_stream_info(context, nullptr) < 0) {
        *error = kMediaNoImporter;
        return nullptr;
    }
    return input;
}

Codec OpenDecoder(const AVStream* stream) {
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (decoder == nullptr) return nullptr;
    Codec codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return nullptr;
    return codec;
}

int FirstVideoStream(const AVFormatContext* input) {
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            (input->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0)
            return int(i);
    return -1;
}

// Converts a decoded frame into engine pixels of width x height.
int32_t DrawFrame(const AVFrame* frame, uint8_t* pixels, int32_t width, int32_t height, size_t rowBytes) {
    if (width <= 0 || height <= 0) return kMediaCodecNoError;
    // Same size: exact conversion, no filtering.
    const bool same = frame->width == width && frame->height == height;
    const int flags = same ? SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP : SWS_BICUBIC;
    SwsContext* scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                                        AV_PIX_FMT_ARGB, flags, nullptr, nullptr, nullptr);
    if (scaler == nullptr) return kMediaInvalidMovie;
    // The scaler's vector code may write past the end of a row, so it writes into a padded frame of its own.
    Frame argb(av_frame_alloc());
    if (argb) {
        argb->format = AV_PIX_FMT_ARGB;
        argb->width = width;
        argb->height = height;
    }
    if (!argb || av_frame_get_buffer(argb.get(), 64) < 0) {
        sws_freeContext(scaler);
        return kMediaOutOfMemory;
    }
    const int rows = sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, argb->data, argb->linesize);
    sws_freeContext(scaler);
    if (rows != height) return kMediaInvalidMovie;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(pixels + size_t(y) * rowBytes, argb->data[0] + size_t(y) * size_t(argb->linesize[0]),
                    size_t(width) * 4);
    return kMediaCodecNoError;
}

// Decodes frames of one stream from the current read position; keep(frame) answers false to stop.
template <typename Keep>
int32_t DecodeFrames(AVFormatContext* input, int streamIndex, AVCodecContext* decoder, Keep keep) {
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    if (!packet || !frame) return kMediaOutOfMemory;
    bool draining = false;
    for (;;) {
        if (!draining) {
            const int r = av_read_frame(input, packet.get());
            if (r < 0) {
                draining = true;
                avcodec_send_packet(decoder, nullptr);
            } else if (packet->stream_index != streamIndex) {
                av_packet_unref(packet.get());
                continue;
            } else {
                const int sent = avcodec_send_packet(decoder, packet.get());
                av_packet_unref(packet.get());
                if (sent < 0 && sent != AVERROR(EAGAIN)) return kMediaInvalidMovie;
            }
        }
        for (;;) {
            const int r = avcodec_receive_frame(decoder, frame.get());
            if (r == AVERROR(EAGAIN)) break;
            if (r == AVERROR_EOF) return kMediaCodecNoError;
            if (r < 0) return kMediaInvalidMovie;
            if (!keep(frame.get())) return kMediaCodecNoError;
        }
    }
}

// Engine pixels into the packed RGB formats, exactly (the scaler may round through its own intermediate);
// false for the other formats.
bool ConvertPacked(const uint8_t* pixels, size_t rowBytes, AVFrame* frame) {
    const AVPixelFormat format = AVPixelFormat(frame->format);
    for (int y = 0; y < frame->height; ++y) {
        const uint8_t* in = pixels + size_t(y) * rowBytes;
        uint8_t* out = frame->data[0] + size_t(y) * size_t(frame->linesize[0]);
        for (int x = 0; x < frame->width; ++x, in += 4) {
            const uint8_t a = in[0], r = in[1], g = in[2], b = in[3];
            const uint32_t v555 = uint32_t(r >> 3) << 10 | uint32_t(g >> 3) << 5 | uint32_t(b >> 3);
            switch (format) {
                case AV_PIX_FMT_ARGB: *out++ = a; *out++ = r; *out++ = g; *out++ = b; break;
                case AV_PIX_FMT_RGBA: *out++ = r; *out++ = g; *out++ = b; *out++ = a; break;
                case AV_PIX_FMT_RGB24: *out++ = r; *out++ = g; *out++ = b; break;
                case AV_PIX_FMT_RGB555BE: *out++ = uint8_t(v555 >> 8); *out++ = uint8_t(v555); break;
                case AV_PIX_FMT_RGB555LE: *out++ = uint8_t(v555); *out++ = uint8_t(v555 >> 8); break;
                default: return false;
            }
        }
    }
    return true;
}

}  // namespace

// --- Encoding --------------------------------------------------------------------------------------------------

struct Media_FrameEncoder {
    Codec codec;
    SwsContext* scaler = nullptr;
    Frame source;   // padded engine pixels for the scaler
    Frame frame;
    Packet packet;
    int64_t next = 0;
};

int32_t Media_CodecDepth(uint32_t codecType, int32_t depth) {
    const CodecEntry* c = FindCodec(codecType);
    if (c == nullptr) return depth;
    int32_t declared = 0;
    FormatFor(*c, depth, &declared);
    return declared;
}

const char* Media_CodecName(uint32_t codecType) {
    const CodecEntry* c = FindCodec(codecType);
    return c != nullptr ? c->name : "";
}

Media_FrameEncoder* Media_OpenFrameEncoder(uint32_t codecType, int32_t width, int32_t height, int32_t depth,
                                           int32_t spatialQuality, int32_t keyFrameRate, int32_t* error) {
    QuietLibraries();
    *error = kMediaNoCodec;
    const CodecEntry* entry = FindCodec(codecType);
    const AVCodec* encoder = entry != nullptr ? avcodec_find_encoder(entry->id) : nullptr;
    if (encoder == nullptr || width <= 0 || height <= 0) return nullptr;
    int32_t declared = 0;
    const AVPixelFormat format = FormatFor(*entry, depth, &declared);
    auto e = std::make_unique<Media_FrameEncoder>();
    e->codec.reset(avcodec_alloc_context3(encoder));
    e->frame.reset(av_frame_alloc());
    e->packet.reset(av_packet_alloc());
    if (!e->codec || !e->frame || !e->packet) {
        *error = kMediaOutOfMemory;
        return nullptr;
    }
    AVCodecContext* c = e->codec.get();
    c->width = width;
    c->height = height;
    c->pix_fmt = format;
    c->time_base = AVRational{1, 600};
    c->max_b_frames = 0;
    // Without a key frame rate every frame of the run-length codec stands alone, as with temporal quality 0.
    c->gop_size = keyFrameRate > 0 ? keyFrameRate : (entry->id == AV_CODEC_ID_QTRLE ? 0 : c->gop_size);
    if (entry->id == AV_CODEC_ID_MJPEG) {
        // Spatial quality 0..1024 onto the quantiser scale 31..1.
        const int q = std::clamp(31 - int(std::lround(std::clamp(spatialQuality, 0, 1024) * 30.0 / 1024.0)), 1, 31);
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * q;
        c->color_range = AVCOL_RANGE_JPEG;
    }
    if (avcodec_open2(c, encoder, nullptr) < 0) return nullptr;
    e->scaler = sws_getContext(width, height, AV_PIX_FMT_ARGB, width, height, format, SWS_BICUBIC, nullptr, nullptr,
                               nullptr);
    e->frame->format = format;
    e->frame->width = width;
    e->frame->height = height;
    e->source.reset(av_frame_alloc());
    if (e->source) {
        e->source->format = AV_PIX_FMT_ARGB;
        e->source->width = width;
        e->source->height = height;
    }
    if (e->scaler == nullptr || av_frame_get_buffer(e->frame.get(), 64) < 0 || !e->source ||
        av_frame_get_buffer(e->source.get(), 64) < 0) {
        *error = kMediaOutOfMemory;
        sws_freeContext(e->scaler);
        return nullptr;
    }
    *error = kMediaCodecNoError;
    return e.release();
}

int32_t Media_EncodeFrame(Media_FrameEncoder* e, const uint8_t* pixels, size_t rowBytes, std::vector<uint8_t>* sample,
                          bool* keyFrame) {
    if (av_frame_make_writable(e->frame.get()) < 0) return kMediaOutOfMemory;
    if (!ConvertPacked(pixels, rowBytes, e->frame.get())) {
        // The scaler reads whole vectors: it reads from a padded copy of the rows.
        AVFrame* source = e->source.get();
        for (int y = 0; y < e->codec->height; ++y)
            std::memcpy(source->data[0] + size_t(y) * size_t(source->linesize[0]), pixels + size_t(y) * rowBytes,
                        size_t(e->codec->width) * 4);
        sws_scale(e->scaler, source->data, source->linesize, 0, e->codec->height, e->frame->data, e->frame->linesize);
    }
    e->frame->pts = e->next++;
    if (avcodec_send_frame(e->codec.get(), e->frame.get()) < 0) return kMediaCodecFailed;
    if (avcodec_receive_packet(e->codec.get(), e->packet.get()) < 0) return kMediaCodecFailed;
    sample->assign(e->packet->data, e->packet->data + e->packet->size);
    *keyFrame = (e->packet->flags & AV_PKT_FLAG_KEY) != 0;
    av_packet_unref(e->packet.get());
    return kMediaCodecNoError;
}

void Media_CloseFrameEncoder(Media_FrameEncoder* encoder) {
    if (encoder == nullptr) return;
    sws_freeContext(encoder->scaler);
    delete encoder;
}

// --- Still images ----------------------------------------------------------------------------------------------

bool Media_ReadImageInfo(const char* path, Media_ImageInfo* info) {
    int32_t error = 0;
    Input input = OpenInput(path, &error);
    if (!input) return false;
    const int index = FirstVideoStream(input.get());
    if (index < 0) return false;
    const AVCodecParameters* p = input->streams[index]->codecpar;
    if (p->width <= 0 || p->height <= 0) return false;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(p->format));
    info->width = p->width;
    info->height = p->height;
    info->depth = d != nullptr && (d->flags & AV_PIX_FMT_FLAG_ALPHA) != 0 ? 32 : 24;
    info->codecType = p->codec_id == AV_CODEC_ID_MJPEG ? FourCC("jpeg") : 0;
    return true;
}

int32_t Media_DrawImageFile(const char* path, uint8_t* pixels, int32_t width, int32_t height, size_t rowBytes) {
    int32_t error = 0;
    Input input = OpenInput(path, &error);
    if (!input) return error;
    const int index = FirstVideoStream(input.get());
    if (index < 0) return kMediaNoImporter;
    Codec decoder = OpenDecoder(input->streams[index]);
    if (!decoder) return kMediaNoImporter;
    int32_t drawn = kMediaInvalidMovie;
    const int32_t status = DecodeFrames(input.get(), index, decoder.get(), [&](const AVFrame* frame) {
        drawn = DrawFrame(frame, pixels, width, height, rowBytes);
        return false;
    });
    return status != kMediaCodecNoError ? status : drawn;
}

// --- Movie frames ----------------------------------------------------------------------------------------------

int32_t Media_GetMovieFrameFormat(const char* path, Media_VideoFormat* format) {
    *format = {};
    int32_t error = 0;
    Input input = OpenInput(path, &error);
    if (!input) return error;
    bool any = false;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVCodecParameters* p = input->streams[i]->codecpar;
        if (p->codec_type != AVMEDIA_TYPE_VIDEO) continue;
        any = true;
        const int32_t depth = p->bits_per_coded_sample > 0 ? p->bits_per_coded_sample : 24;
        format->width = std::max(format->width, int32_t(p->width));
        format->height = std::max(format->height, int32_t(p->height));
        format->depth = std::max(format->depth, depth);
    }
    return any ? kMediaCodecNoError : kMediaInvalidMovie;
}

int32_t Media_DrawMovieFrame(const char* path, double seconds, uint8_t* pixels, int32_t width, int32_t height,
                             size_t rowBytes) {
    int32_t error = 0;
    Input input = OpenInput(path, &error);
    if (!input) return error;
    const int index = FirstVideoStream(input.get());
    if (index < 0) return kMediaInvalidMovie;
    AVStream* stream = input->streams[index];
    Codec decoder = OpenDecoder(stream);
    if (!decoder) return kMediaInvalidMovie;
    // The time in the track's scale, wrapped into its duration.
    const AVRational base = stream->time_base;
    int64_t t = int64_t(std::floor(seconds * double(base.den) / double(base.num) + 0.5));
    int64_t duration = stream->duration;
    if (duration == AV_NOPTS_VALUE && input->duration != AV_NOPTS_VALUE)
        duration = av_rescale_q(input->duration, AV_TIME_BASE_Q, base);
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (duration != AV_NOPTS_VALUE && duration > 0) {
        t = (t - start) % duration;
        if (t < 0) t += duration;
        t += start;
    } else {
        t = start;
    }
    av_seek_frame(input.get(), index, t, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(decoder.get());
    Frame shown(av_frame_alloc());
    if (!shown) return kMediaOutOfMemory;
    bool have = false;
    const int32_t status = DecodeFrames(input.get(), index, decoder.get(), [&](AVFrame* frame) {
        const int64_t pts = frame->best_effort_timestamp;
        if (have && pts != AV_NOPTS_VALUE && pts > t) return false;
        av_frame_unref(shown.get());
        av_frame_ref(shown.get(), frame);
        have = true;
        return pts == AV_NOPTS_VALUE || pts <= t;
    });
    if (status != kMediaCodecNoError) return status;
    if (!have) return kMediaInvalidMovie;
    return DrawFrame(shown.get(), pixels, width, height, rowBytes);
}

// --- Sound tracks ----------------------------------------------------------------------------------------------

int32_t Media_AddSoundAndFlatten(const char* moviePath, const char* soundPath, const char* outputPath,
                                 bool interleave, int32_t* soundTracks, int32_t* soundFileTracks) {
    *soundTracks = 0;
    *soundFileTracks = 0;
    int32_t error = 0;
    Input movie = OpenInput(moviePath, &error);
    if (!movie) return error;
    Input sound;
    if (soundPath != nullptr) {
        sound = OpenInput(soundPath, &error);
        if (!sound) return error;
        *soundFileTracks = int32_t(sound->nb_streams);
        if (sound->nb_streams == 0) return kMediaCodecNoError;
    }
    // The muxer reopens the output by its name to move the movie atom to the front.
    const std::string url = std::string("file:") + outputPath;
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "mov", url.c_str()) < 0 || output == nullptr)
        return kMediaOutOfMemory;
    output->protocol_whitelist = av_strdup("file");
    struct OutputFree {
        void operator()(AVFormatContext* c) const {
            if (c->pb != nullptr) avio_closep(&c->pb);
            avformat_free_context(c);
        }
    };
    std::unique_ptr<AVFormatContext, OutputFree> out(output);
    // Which output stream each input stream goes to (-1: not copied).
    std::vector<int> movieMap(movie->nb_streams, -1), soundMap(sound ? sound->nb_streams : 0, -1);
    auto addStream = [&](const AVStream* from) -> int {
        AVStream* to = avformat_new_stream(output, nullptr);
        if (to == nullptr || avcodec_parameters_copy(to->codecpar, from->codecpar) < 0) return -1;
        to->codecpar->codec_tag = 0;
        to->time_base = from->time_base;
        return to->index;
    };
    for (unsigned i = 0; i < movie->nb_streams; ++i) {
        const AVMediaType type = movie->streams[i]->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
        if ((movieMap[i] = addStream(movie->streams[i])) < 0) return kMediaOutOfMemory;
    }
    for (unsigned i = 0; sound && i < sound->nb_streams; ++i) {
        if (sound->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        if ((soundMap[i] = addStream(sound->streams[i])) < 0) return kMediaOutOfMemory;
        ++*soundTracks;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    if (avio_open2(&output->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr) < 0) {
        av_dict_free(&options);
        return kMediaWriteFailed;
    }
    const int header = avformat_write_header(output, &options);
    av_dict_free(&options);
    if (header < 0) return kMediaNoCodec;  // a track the movie format cannot carry
    Packet packet(av_packet_alloc());
    if (!packet) return kMediaOutOfMemory;
    auto copyAll = [&](AVFormatContext* input, const std::vector<int>& map) -> bool {
        while (av_read_frame(input, packet.get()) >= 0) {
            const int from = packet->stream_index;
            if (from < 0 || size_t(from) >= map.size() || map[size_t(from)] < 0) {
                av_packet_unref(packet.get());
                continue;
            }
            av_packet_rescale_ts(packet.get(), input->streams[from]->time_base,
                                 output->streams[map[size_t(from)]]->time_base);
            packet->stream_index = map[size_t(from)];
            packet->pos = -1;
            const int r = interleave ? av_interleaved_write_frame(output, packet.get())
                                     : av_write_frame(output, packet.get());
            av_packet_unref(packet.get());
            if (r < 0) return false;
        }
        return true;
    };
    if (!copyAll(movie.get(), movieMap) || (sound && !copyAll(sound.get(), soundMap))) return kMediaWriteFailed;
    if (av_write_trailer(output) < 0) return kMediaWriteFailed;
    return kMediaCodecNoError;
}

// --- Movies frame by frame -------------------------------------------------------------------------------------

struct Media_MovieReader {
    Input input;
    Codec decoder;
    int stream = -1;
    Frame shown;           // the last frame decoded
    int32_t width = 0;     // every frame is delivered at the track's size, whatever size it decoded to
    int32_t height = 0;
    int32_t shownIndex = -1;
    bool ended = false;    // the track has no frames after the shown one
};

namespace {

uint32_t TagToFourCC(uint32_t tag) {   // FFmpeg keeps tags with the first character in the low byte
    return (tag & 0xFF) << 24 | ((tag >> 8) & 0xFF) << 16 | ((tag >> 16) & 0xFF) << 8 | (tag >> 24);
}

int32_t DepthOfFormat(AVPixelFormat format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    if (d == nullptr) return 24;
    if (d->flags & AV_PIX_FMT_FLAG_ALPHA) return 32;
    if ((d->flags & AV_PIX_FMT_FLAG_PAL) || (d->nb_components == 1 && d->comp[0].depth <= 8)) return 8;
    if (format == AV_PIX_FMT_RGB555BE || format == AV_PIX_FMT_RGB555LE) return 16;
    return 24;
}

// Back to the first frame of the track.
void Rewind(Media_MovieReader* r) {
    av_seek_frame(r->input.get(), r->stream, INT64_MIN, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    avformat_seek_file(r->input.get(), r->stream, INT64_MIN, INT64_MIN, INT64_MAX, 0);
    avcodec_flush_buffers(r->decoder.get());
    av_frame_unref(r->shown.get());
    r->shownIndex = -1;
    r->ended = false;
}

}  // namespace

Media_MovieReader* Media_OpenMovieReader(const char* path, Media_MovieInfo* info, int32_t* error) {
    *info = {};
    auto r = std::make_unique<Media_MovieReader>();
    r->input = OpenInput(path, error);
    if (!r->input) return nullptr;
    r->stream = FirstVideoStream(r->input.get());
    if (r->stream < 0) {
        *error = kMediaInvalidMovie;
        return nullptr;
    }
    AVStream* stream = r->input->streams[r->stream];
    r->decoder = OpenDecoder(stream);
    r->shown.reset(av_frame_alloc());
    if (!r->decoder || !r->shown) {
        *error = kMediaInvalidMovie;
        return nullptr;
    }
    const AVCodecParameters* p = stream->codecpar;
    info->width = r->width = p->width;
    info->height = r->height = p->height;
    info->depth = DepthOfFormat(AVPixelFormat(p->format));
    info->codecType = p->codec_tag != 0 ? TagToFourCC(p->codec_tag) : 0;
    const char* name = Media_CodecName(info->codecType);
    if (name[0] == '\0') {
        const AVCodecDescriptor* d = avcodec_descriptor_get(p->codec_id);
        name = d != nullptr && d->long_name != nullptr ? d->long_name : "";
    }
    std::snprintf(info->codecName, sizeof info->codecName, "%s", name);
    // The samples of the video track, counted from the packets: container counts may be missing.
    Packet packet(av_packet_alloc());
    if (!packet) {
        *error = kMediaOutOfMemory;
        return nullptr;
    }
    int64_t firstDuration = 0;
    while (av_read_frame(r->input.get(), packet.get()) >= 0) {
        if (packet->stream_index == r->stream) {
            if (info->frameCount == 0) firstDuration = packet->duration;
            if (info->frameCount < INT32_MAX) ++info->frameCount;
        }
        av_packet_unref(packet.get());
    }
    if (firstDuration > 0) info->frameTime = double(firstDuration) * av_q2d(stream->time_base);
    else if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) info->frameTime = 1.0 / av_q2d(stream->avg_frame_rate);
    Rewind(r.get());
    *error = kMediaCodecNoError;
    return r.release();
}

int32_t Media_ReadMovieFrame(Media_MovieReader* r, int32_t frame, uint8_t* pixels, size_t rowBytes) {
    if (r == nullptr) return kMediaInvalidMovie;
    if (frame < 0) frame = 0;
    if (frame < r->shownIndex) Rewind(r);
    if (frame > r->shownIndex && !r->ended) {
        int32_t index = r->shownIndex;
        const int32_t status = DecodeFrames(r->input.get(), r->stream, r->decoder.get(), [&](AVFrame* decoded) {
            av_frame_unref(r->shown.get());
            av_frame_ref(r->shown.get(), decoded);
            return ++index < frame;
        });
        if (status != kMediaCodecNoError) return status;
        if (index < frame) r->ended = true;   // past the last frame: the last one stays
        r->shownIndex = index;
    }
    if (r->shownIndex < 0 || r->shown->data[0] == nullptr) return kMediaInvalidMovie;
    const int32_t status = DrawFrame(r->shown.get(), pixels, r->width, r->height, rowBytes);
    if (status != kMediaCodecNoError) return status;
    // DrawFrame gives bytes alpha, red, green, blue; callers take words 0xAARRGGBB in memory order.
    for (int y = 0; y < r->height; ++y) {
        uint8_t* p = pixels + size_t(y) * rowBytes;
        for (int x = 0; x < r->width; ++x, p += 4) {
            std::swap(p[0], p[3]);
            std::swap(p[1], p[2]);
        }
    }
    return kMediaCodecNoError;
}

void Media_CloseMovieReader(Media_MovieReader* reader) { delete reader; }

// --- Writing movies --------------------------------------------------------------------------------------------

namespace {

struct OutputFree {
    void operator()(AVFormatContext* c) const {
        if (c->pb != nullptr) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputFree>;

Output CreateOutput(const char* path, int32_t* error) {
    QuietLibraries();
    AVFormatContext* output = nullptr;
    const std::string url = std::string("file:") + path;
    if (avformat_alloc_output_context2(&output, nullptr, "mov", url.c_str()) < 0 || output == nullptr) {
        *error = kMediaOutOfMemory;
        return nullptr;
    }
    output->protocol_whitelist = av_strdup("file");
    Output out(output);
    if (avio_open2(&output->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr) < 0) {
        *error = kMediaWriteFailed;
        return nullptr;
    }
    *error = kMediaCodecNoError;
    return out;
}

}  // namespace

struct Media_MovieWriter {
    Output output;
    Media_FrameEncoder* encoder = nullptr;
    AVStream* stream = nullptr;
    int32_t frameDuration = 1;
    int32_t timeScale = 600;
    int64_t next = 0;
    bool headerWritten = false;
    std::vector<uint8_t> sample;
    Packet packet;
    ~Media_MovieWriter() { Media_CloseFrameEncoder(encoder); }
};

Media_MovieWriter* Media_CreateMovieWriter(const char* path, uint32_t codecType, int32_t width, int32_t height,
                                           int32_t depth, int32_t spatialQuality, int32_t keyFrameRate,
                                           int32_t timeScale, int32_t frameDuration, int32_t* error) {
    if (timeScale <= 0 || frameDuration <= 0) {
        *error = kMediaNoCodec;
        return nullptr;
    }
    auto w = std::make_unique<Media_MovieWriter>();
    w->encoder = Media_OpenFrameEncoder(codecType, width, height, depth, spatialQuality, keyFrameRate, error);
    if (w->encoder == nullptr) return nullptr;
    w->output = CreateOutput(path, error);
    w->packet.reset(av_packet_alloc());
    if (!w->output || !w->packet) return nullptr;
    w->stream = avformat_new_stream(w->output.get(), nullptr);
    if (w->stream == nullptr || avcodec_parameters_from_context(w->stream->codecpar, w->encoder->codec.get()) < 0) {
        *error = kMediaOutOfMemory;
        return nullptr;
    }
    w->stream->time_base = AVRational{1, timeScale};
    w->frameDuration = frameDuration;
    w->timeScale = timeScale;
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "video_track_timescale", timeScale, 0);
    const int header = avformat_write_header(w->output.get(), &options);
    av_dict_free(&options);
    if (header < 0) {
        *error = kMediaNoCodec;
        return nullptr;
    }
    w->headerWritten = true;
    *error = kMediaCodecNoError;
    return w.release();
}

int32_t Media_WriteMovieFrame(Media_MovieWriter* w, const uint8_t* pixels, size_t rowBytes) {
    if (w == nullptr) return kMediaInvalidMovie;
    bool key = false;
    const int32_t status = Media_EncodeFrame(w->encoder, pixels, rowBytes, &w->sample, &key);
    if (status != kMediaCodecNoError) return status;
    AVPacket* p = w->packet.get();
    if (av_new_packet(p, int(w->sample.size())) < 0) return kMediaOutOfMemory;
    std::memcpy(p->data, w->sample.data(), w->sample.size());
    p->stream_index = w->stream->index;
    // Times in the media time scale, moved into the stream's time base should the muxer have changed it.
    const AVRational media{1, w->timeScale};
    p->pts = p->dts = av_rescale_q(w->next * w->frameDuration, media, w->stream->time_base);
    p->duration = av_rescale_q(w->frameDuration, media, w->stream->time_base);
    if (key) p->flags |= AV_PKT_FLAG_KEY;
    ++w->next;
    const int r = av_interleaved_write_frame(w->output.get(), p);
    av_packet_unref(p);
    return r < 0 ? kMediaWriteFailed : kMediaCodecNoError;
}

int32_t Media_FinishMovieWriter(Media_MovieWriter* writer) {
    std::unique_ptr<Media_MovieWriter> w(writer);
    if (!w) return kMediaInvalidMovie;
    if (av_write_trailer(w->output.get()) < 0) return kMediaWriteFailed;
    if (avio_closep(&w->output->pb) < 0) return kMediaWriteFailed;
    return kMediaCodecNoError;
}

// --- Adding a sound track --------------------------------------------------------------------------------------

int32_t Media_AddSoundTrack(const char* moviePath, double startSeconds, int32_t sampleRate, int32_t channels,
                            int32_t bits, int64_t frames, const uint8_t* samples) {
    AVCodecID codec = AV_CODEC_ID_NONE;
    switch (bits) {
        case 8: codec = AV_CODEC_ID_PCM_S8; break;
        case 16: codec = AV_CODEC_ID_PCM_S16BE; break;
        case 24: codec = AV_CODEC_ID_PCM_S24BE; break;
        case 32: codec = AV_CODEC_ID_PCM_S32BE; break;
        default: return kMediaNoCodec;
    }
    if (sampleRate <= 0 || channels <= 0 || channels > 64 || frames < 0 || (frames > 0 && samples == nullptr) ||
        !(startSeconds >= 0.0))
        return kMediaNoCodec;
    int32_t error = 0;
    Input movie = OpenInput(moviePath, &error);
    if (!movie) return error;
    // The new movie is made under a fresh name beside the old one (created exclusively), then renamed over it.
    std::string temporary = std::string(moviePath) + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return kMediaWriteFailed;
    struct stat original;
    if (stat(moviePath, &original) == 0) fchmod(fd, original.st_mode & 07777);   // the movie keeps its mode
    close(fd);
    struct Remove {
        std::string* name;
        bool keep = false;
        ~Remove() { if (!keep) std::remove(name->c_str()); }
    } cleanup{&temporary};
    Output out = CreateOutput(temporary.c_str(), &error);
    if (!out) return error;
    AVFormatContext* output = out.get();
    std::vector<int> map(movie->nb_streams, -1);
    int videoScale = 0;
    for (unsigned i = 0; i < movie->nb_streams; ++i) {
        const AVStream* from = movie->streams[i];
        const AVMediaType type = from->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
        AVStream* to = avformat_new_stream(output, nullptr);
        if (to == nullptr || avcodec_parameters_copy(to->codecpar, from->codecpar) < 0) return kMediaOutOfMemory;
        to->codecpar->codec_tag = 0;
        to->time_base = from->time_base;
        if (type == AVMEDIA_TYPE_VIDEO && videoScale == 0) videoScale = from->time_base.den;
        map[i] = to->index;
    }
    AVStream* sound = avformat_new_stream(output, nullptr);
    if (sound == nullptr) return kMediaOutOfMemory;
    sound->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    sound->codecpar->codec_id = codec;
    sound->codecpar->sample_rate = sampleRate;
    av_channel_layout_default(&sound->codecpar->ch_layout, channels);
    sound->codecpar->bits_per_coded_sample = bits;
    sound->codecpar->block_align = bits / 8 * channels;
    sound->time_base = AVRational{1, sampleRate};
    AVDictionary* options = nullptr;
    if (videoScale > 0) av_dict_set_int(&options, "video_track_timescale", videoScale, 0);
    const int header = avformat_write_header(output, &options);
    av_dict_free(&options);
    if (header < 0) return kMediaNoCodec;
    Packet packet(av_packet_alloc());
    if (!packet) return kMediaOutOfMemory;
    while (av_read_frame(movie.get(), packet.get()) >= 0) {
        const int from = packet->stream_index;
        if (from < 0 || size_t(from) >= map.size() || map[size_t(from)] < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        av_packet_rescale_ts(packet.get(), movie->streams[from]->time_base, output->streams[map[size_t(from)]]->time_base);
        packet->stream_index = map[size_t(from)];
        packet->pos = -1;
        const int r = av_interleaved_write_frame(output, packet.get());
        av_packet_unref(packet.get());
        if (r < 0) return kMediaWriteFailed;
    }
    // The samples in pieces of a second, starting at the start time (an empty edit before them).
    const int64_t frameBytes = int64_t(bits / 8) * channels;
    const int64_t start = av_rescale_q(int64_t(std::llround(startSeconds * sampleRate)), AVRational{1, sampleRate}, sound->time_base);
    for (int64_t done = 0; done < frames;) {
        const int64_t n = std::min<int64_t>(frames - done, sampleRate);
        if (av_new_packet(packet.get(), int(n * frameBytes)) < 0) return kMediaOutOfMemory;
        std::memcpy(packet->data, samples + done * frameBytes, size_t(n * frameBytes));
        packet->stream_index = sound->index;
        packet->pts = packet->dts = start + av_rescale_q(done, AVRational{1, sampleRate}, sound->time_base);
        packet->duration = av_rescale_q(n, AVRational{1, sampleRate}, sound->time_base);
        packet->flags |= AV_PKT_FLAG_KEY;
        const int r = av_interleaved_write_frame(output, packet.get());
        av_packet_unref(packet.get());
        if (r < 0) return kMediaWriteFailed;
        done += n;
    }
    if (av_write_trailer(output) < 0 || avio_closep(&output->pb) < 0) return kMediaWriteFailed;
    out.reset();
    movie.reset();
    if (std::rename(temporary.c_str(), moviePath) != 0) return kMediaWriteFailed;
    cleanup.keep = true;
    return kMediaCodecNoError;
}

// --- Sounds ----------------------------------------------------------------------------------------------------

int32_t Media_DecodeSound(const char* path, int32_t* sampleRate, int32_t* channels, std::vector<int16_t>* samples) {
    samples->clear();
    int32_t error = 0;
    Input input = OpenInput(path, &error);
    if (!input) return error;
    int index = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            index = int(i);
            break;
        }
    if (index < 0) return kMediaInvalidMovie;
    Codec decoder = OpenDecoder(input->streams[index]);
    if (!decoder || decoder->sample_rate <= 0 || decoder->ch_layout.nb_channels <= 0) return kMediaInvalidMovie;
    *sampleRate = decoder->sample_rate;
    *channels = decoder->ch_layout.nb_channels;
    SwrContext* resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, &decoder->ch_layout, AV_SAMPLE_FMT_S16, decoder->sample_rate, &decoder->ch_layout,
                            decoder->sample_fmt, decoder->sample_rate, 0, nullptr) < 0 ||
        swr_init(resampler) < 0) {
        swr_free(&resampler);
        return kMediaInvalidMovie;
    }
    std::unique_ptr<SwrContext, void (*)(SwrContext*)> guard(resampler, [](SwrContext* s) { swr_free(&s); });
    const int32_t count = *channels;
    bool failed = false;
    auto convert = [&](const uint8_t** data, int frames) {
        const int room = swr_get_out_samples(resampler, frames);
        if (room <= 0) return;
        const size_t at = samples->size();
        samples->resize(at + size_t(room) * size_t(count));
        uint8_t* out = reinterpret_cast<uint8_t*>(samples->data() + at);
        const int made = swr_convert(resampler, &out, room, data, frames);
        if (made < 0) {
            failed = true;
            samples->resize(at);
            return;
        }
        samples->resize(at + size_t(made) * size_t(count));
    };
    const int32_t status = DecodeFrames(input.get(), index, decoder.get(), [&](AVFrame* frame) {
        convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        return !failed;
    });
    if (status != kMediaCodecNoError) return status;
    convert(nullptr, 0);   // what the resampler still holds
    return failed ? kMediaInvalidMovie : kMediaCodecNoError;
}
