// The movie toolbox of the engine, on the media layer.
//
// Movies assembled from rendered frames keep the engine's own layout: an 'mdat' atom whose size covers
// everything up to the movie atom, the frame samples appended behind one another, and the movie atom at
// the end. Each call reads the movie atom back, drops it, appends its frames and writes it anew, so the file
// is a complete movie between calls. The samples are encoded by the media layer's codecs.
//
// Sections: toolbox start and stop; native frames; movie atoms; appending frames; sound tracks; texture
// sources.
#include "renderengine/output/Qtut.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/media/MediaCodec.h"
#include "renderengine/services/Anio.h"
#include "renderengine/services/Arena.h"
#include "renderengine/services/Bfio.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/output/MovieAtoms.h"
#include "renderengine/output/Out.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/output/Qtio.h"
#include "renderengine/services/Helpers.h"
#include "renderengine/control/Rec.h"
#include "renderengine/services/Rle.h"

using namespace movieatoms;

namespace {

bool Failed() { return Err_Aborted(); }

// The media layer stands in for the toolbox; its version is above the oldest one the engine accepts.
constexpr int32_t kLayerVersion = 0x07608000;
constexpr int32_t kOldestAccepted = 0x03FF;   // versions whose high 16 bits are at most this are too old
constexpr int32_t kUserErrorOldToolbox = 7;
constexpr int32_t kUserErrorNoMovieCodec = 5;
constexpr int32_t kUserErrorNoPictCodec = 6;
constexpr int32_t kUserErrorUnknownFormat = 4;

int32_t gVersion = 0;

void Report(int32_t number, int64_t code, const EngineFile* file) { Err_ReportSystem(kQtutCode, number, code, file); }

const char* PathOf(const EngineFile* file) { return file != nullptr ? ANIO_FullPath(file) : nullptr; }

}  // namespace

// --- Toolbox start and stop --------------------------------------------------------------------------------------

bool QTUT_StartQuickTime(int32_t* version) {
    if (Failed()) return false;
    if (gVersion == 0) {
        const int32_t found = kLayerVersion;
        if ((found >> 16) <= kOldestAccepted) {
            Err_ReportSystem(0, kUserErrorOldToolbox, found, nullptr);
            return false;
        }
        gVersion = found;
    }
    if (version != nullptr) *version = gVersion;
    return true;
}

void QTUT_StopQuickTime() { gVersion = 0; }

// --- Native frames -------------------------------------------------------------------------------------------------

void QTUT_ReadNativePixel(EngineFile* file, PixelSource* source, uint32_t* destination) {
    QVRW_FetchPixel(file, source, destination);
}

bool QTUT_ReadNativeFrame(EngineFile* source, QtutPixelMap* map, bool composite, QtutProgress* progress) {
    if (Failed()) return false;
    ImageHeader header{};
    Rec_ReadImageHeader(Rec_BufferedSource(source), &header);
    if (Failed()) return false;
    const int32_t width = int32_t(header.rect[3]) - header.rect[1];
    const int32_t height = int32_t(header.rect[2]) - header.rect[0];
    const int32_t depth = header.depth;
    if (width != map->width) {
        Err_ReportInternal(kQtutCode, kQtutNativeWidth, width, source);
    } else if (height != map->height) {
        Err_ReportInternal(kQtutCode, kQtutNativeHeight, height, source);
    } else if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16 && depth != 24) {
        Err_ReportInternal(kQtutCode, kQtutNativeDepth, depth, source);
    } else if ((header.alphaBits != 0 && header.alphaBits != 8) || (header.alphaBits == 8 && depth != 24)) {
        Err_ReportInternal(kQtutCode, kQtutNativeAlpha, header.alphaBits, source);
    } else if (depth <= 8 && header.colourCount != (1 << depth)) {
        Err_ReportInternal(kQtutCode, kQtutNativeColours, header.colourCount, source);
    } else if (depth <= 8 && (header.backgroundIndex < 0 || header.backgroundIndex >= header.colourCount)) {
        Err_ReportInternal(kQtutCode, kQtutNativeBackground, header.backgroundIndex, source);
    }
    if (Failed()) return false;
    PixelSource pixels{};
    pixels.composite = composite ? 1 : 0;
    pixels.depth = int16_t(depth + header.alphaBits);
    const int32_t colours = depth <= 8 ? header.colourCount : std::clamp<int32_t>(header.colourCount, 0, 256);
    for (int32_t i = 0; i < colours; ++i) {
        uint8_t rgb[3];
        BFIO_ReadBytes(source, rgb, 3);
        pixels.palette[i] = Pixel_Make(255, rgb[0], rgb[1], rgb[2]);
    }
    const int32_t index = header.backgroundIndex;
    pixels.background = index >= 0 && index < colours ? pixels.palette[index] : Pixel_Make(255, 0, 0, 0);
    if (ReadBuffer* buffer = BFIO_ReadBufferOf(source))
        buffer->rle = RleReadState{header.compression == 0 ? 0x7FFFFFFF : 0, 0};
    for (int32_t y = 0; y < height && !Failed(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(map->pixels + y * map->rowBytes);
        // Every row of 1-, 2- and 4-bit pixels starts with a new byte.
        pixels.bitBuffer = 0;
        pixels.bitsLeft = 0;
        for (int32_t x = 0; x < width; ++x) QTUT_ReadNativePixel(source, &pixels, &row[x]);
        if (progress != nullptr && progress->callback != nullptr)
            progress->callback(progress->start + double(y + 1) * progress->span / height, progress->reference);
    }
    return !Failed();
}

// --- Movie atoms -----------------------------------------------------------------------------------------------

namespace qtmovie {

static bool ReadWhole(std::FILE* f, int64_t at, Bytes* out, size_t n) {
    out->resize(n);
    return fseeko(f, off_t(at), SEEK_SET) == 0 && std::fread(out->data(), 1, n, f) == n;
}

static std::vector<Atom> ChildrenOf(const Bytes& b, const Atom& parent, size_t headerExtra = 0) {
    std::vector<Atom> out;
    if (!Children(b, parent.at + 8 + headerExtra, parent.at + parent.size, &out)) out.clear();
    return out;
}

// Reads the sample tables of a video track; false when they do not hold together.
static bool ReadSampleTables(const Bytes& b, const Atom& stbl, MovieModel* m) {
    const std::vector<Atom> t = ChildrenOf(b, stbl);
    const Atom* stsd = Find(t, FourCC("stsd"));
    const Atom* stts = Find(t, FourCC("stts"));
    const Atom* stsc = Find(t, FourCC("stsc"));
    const Atom* stsz = Find(t, FourCC("stsz"));
    const Atom* stco = Find(t, FourCC("stco"));
    const Atom* co64 = Find(t, FourCC("co64"));
    const Atom* stss = Find(t, FourCC("stss"));
    if (stsd == nullptr || stts == nullptr || stsc == nullptr || stsz == nullptr || (stco == nullptr && co64 == nullptr))
        return false;
    // Every count is checked against its atom's size before the entries are read.
    auto entries = [&](const Atom* a, size_t head, size_t each, uint32_t* count) {
        if (a->size < 16 + head) return false;
        *count = Get32(&b[a->at + 12]);
        return uint64_t(*count) * each + 16 + head <= a->size;
    };
    uint32_t n = 0;
    if (stsd->size < 16) return false;
    n = Get32(&b[stsd->at + 12]);
    size_t at = stsd->at + 16;
    for (uint32_t i = 0; i < n; ++i) {
        if (at + 8 > stsd->at + stsd->size) return false;
        const uint32_t size = Get32(&b[at]);
        if (size < 8 || at + size > stsd->at + stsd->size) return false;
        m->descriptions.emplace_back(b.begin() + long(at), b.begin() + long(at + size));
        at += size;
    }
    uint32_t sizeCount = 0;
    if (stsz->size < 20) return false;
    const uint32_t common = Get32(&b[stsz->at + 12]);
    sizeCount = Get32(&b[stsz->at + 16]);
    if (common == 0 && uint64_t(sizeCount) * 4 + 20 > stsz->size) return false;
    if (sizeCount > (1u << 26)) return false;
    std::vector<Sample> samples(sizeCount);
    for (uint32_t i = 0; i < sizeCount; ++i) samples[i].size = common != 0 ? common : Get32(&b[stsz->at + 20 + 4 * i]);
    uint32_t runs = 0;
    if (!entries(stts, 0, 8, &runs)) return false;
    uint32_t s = 0;
    for (uint32_t r = 0; r < runs; ++r) {
        const uint32_t count = Get32(&b[stts->at + 16 + 8 * r]), delta = Get32(&b[stts->at + 20 + 8 * r]);
        for (uint32_t k = 0; k < count && s < sizeCount; ++k) samples[s++].duration = delta;
    }
    if (s != sizeCount) return false;
    const Atom* chunks = co64 != nullptr ? co64 : stco;
    const size_t offsetBytes = co64 != nullptr ? 8 : 4;
    uint32_t chunkCount = 0, stscCount = 0;
    if (!entries(chunks, 0, offsetBytes, &chunkCount) || !entries(stsc, 0, 12, &stscCount) || stscCount == 0)
        return false;
    s = 0;
    for (uint32_t c = 0; c < chunkCount; ++c) {
        // The stsc run covering chunk c + 1.
        uint32_t perChunk = 0, description = 0;
        for (uint32_t r = 0; r < stscCount; ++r) {
            if (Get32(&b[stsc->at + 16 + 12 * r]) > c + 1) break;
            perChunk = Get32(&b[stsc->at + 20 + 12 * r]);
            description = Get32(&b[stsc->at + 24 + 12 * r]);
        }
        if (description == 0 || description > m->descriptions.size()) return false;
        uint64_t offset = offsetBytes == 8 ? Get64(&b[chunks->at + 16 + 8 * c]) : Get32(&b[chunks->at + 16 + 4 * c]);
        for (uint32_t k = 0; k < perChunk; ++k) {
            if (s >= sizeCount) return false;
            samples[s].offset = offset;
            samples[s].description = description;
            samples[s].sync = stss == nullptr;
            offset += samples[s].size;
            ++s;
        }
    }
    if (s != sizeCount) return false;
    if (stss != nullptr) {
        uint32_t syncCount = 0;
        if (!entries(stss, 0, 4, &syncCount)) return false;
        for (uint32_t i = 0; i < syncCount; ++i) {
            const uint32_t number = Get32(&b[stss->at + 16 + 4 * i]);
            if (number >= 1 && number <= sizeCount) samples[number - 1].sync = true;
        }
    }
    m->samples = std::move(samples);
    return true;
}

// Reads the movie atom; false when it is not a movie with a video track the engine can extend.
bool ReadMovieAtom(const Bytes& b, MovieModel* m) {
    std::vector<Atom> top;
    if (b.size() < 8 || Get32(&b[4]) != FourCC("moov") || !Children(b, 8, b.size(), &top)) return false;
    bool haveVideo = false;
    for (const Atom& a : top) {
        if (a.type == FourCC("mvhd")) {
            if (a.size < 108 || b[a.at + 8] != 0) return false;
            m->movieScale = Get32(&b[a.at + 20]);
            m->nextTrackId = Get32(&b[a.at + 104]);
            continue;
        }
        if (a.type == FourCC("udta")) {
            m->userData.assign(b.begin() + long(a.at), b.begin() + long(a.at + a.size));
            continue;
        }
        if (a.type != FourCC("trak")) continue;
        const std::vector<Atom> trak = ChildrenOf(b, a);
        const Atom* tkhd = Find(trak, FourCC("tkhd"));
        const Atom* mdia = Find(trak, FourCC("mdia"));
        const std::vector<Atom> md = mdia != nullptr ? ChildrenOf(b, *mdia) : std::vector<Atom>{};
        const Atom* hdlr = Find(md, FourCC("hdlr"));
        const bool video = hdlr != nullptr && hdlr->size >= 20 && Get32(&b[hdlr->at + 16]) == FourCC("vide");
        if (!video || haveVideo) {
            m->otherTracks.emplace_back(b.begin() + long(a.at), b.begin() + long(a.at + a.size));
            continue;
        }
        const Atom* mdhd = Find(md, FourCC("mdhd"));
        const Atom* minf = Find(md, FourCC("minf"));
        if (tkhd == nullptr || tkhd->size < 92 || mdhd == nullptr || mdhd->size < 24 || minf == nullptr) return false;
        if (b[tkhd->at + 8] != 0 || b[mdhd->at + 8] != 0) return false;   // the engine writes version 0 only
        m->videoTrackId = Get32(&b[tkhd->at + 20]);
        m->trackFlags = Get32(&b[tkhd->at + 8]) & 0xFFFFFF;
        m->width = int32_t(Get32(&b[tkhd->at + 84]) >> 16);
        m->height = int32_t(Get32(&b[tkhd->at + 88]) >> 16);
        m->mediaScale = Get32(&b[mdhd->at + 20]);
        const std::vector<Atom> mi = ChildrenOf(b, *minf);
        if (const Atom* vmhd = Find(mi, FourCC("vmhd")); vmhd != nullptr && vmhd->size >= 14)
            m->graphicsMode = Get16(&b[vmhd->at + 12]);
        const Atom* stbl = Find(mi, FourCC("stbl"));
        if (stbl == nullptr || !ReadSampleTables(b, *stbl, m)) return false;
        haveVideo = true;
    }
    return haveVideo && m->mediaScale != 0 && m->movieScale != 0;
}

static void AppendCountedName(Bytes& b, const char* name, size_t field) {
    const size_t n = std::min(std::strlen(name), field - 1);
    b.push_back(uint8_t(n));
    b.insert(b.end(), name, name + n);
    AppendZeros(b, field - 1 - n);
}

// A video sample description of the codec at the depth it declares.
Bytes VideoDescription(uint32_t codec, int32_t width, int32_t height, int32_t depth, uint32_t temporal, uint32_t spatial) {
    Bytes d;
    const size_t at = BeginAtom(d, codec);
    AppendZeros(d, 6);
    Append16(d, 1);              // data reference index
    Append16(d, 0);              // version
    Append16(d, 0);              // revision
    Append32(d, 0);              // vendor
    Append32(d, temporal);
    Append32(d, spatial);
    Append16(d, uint32_t(width));
    Append16(d, uint32_t(height));
    Append32(d, 0x00480000);     // 72 dpi
    Append32(d, 0x00480000);
    Append32(d, 0);              // data size
    Append16(d, 1);              // frames per sample
    AppendCountedName(d, Media_CodecName(codec), 32);
    Append16(d, uint32_t(depth));
    Append16(d, 0xFFFF);         // no colour table
    EndAtom(d, at);
    return d;
}

static uint64_t MediaDuration(const MovieModel& m) {
    uint64_t total = 0;
    for (const Sample& s : m.samples) total += s.duration;
    return total;
}

Bytes BuildMovieAtom(const MovieModel& m, uint32_t stamp) {
    const uint64_t mediaDuration = MediaDuration(m);
    const uint32_t trackDuration = uint32_t(mediaDuration * m.movieScale / m.mediaScale);
    bool large = false;
    for (const Sample& s : m.samples) large = large || s.offset > 0xFFFFFFFFull;
    Bytes b;
    const size_t moov = BeginAtom(b, FourCC("moov"));
    size_t a = BeginFullAtom(b, FourCC("mvhd"), 0);
    Append32(b, stamp);
    Append32(b, stamp);
    Append32(b, m.movieScale);
    Append32(b, trackDuration);
    Append32(b, 0x10000);        // rate
    Append16(b, 0x100);          // volume
    AppendZeros(b, 10);
    AppendMatrix(b);
    AppendZeros(b, 24);          // preview, poster, selection, current time
    Append32(b, std::max(m.nextTrackId, m.videoTrackId + 1));
    EndAtom(b, a);

    const size_t trak = BeginAtom(b, FourCC("trak"));
    AppendTrackHeader(b, m.trackFlags, stamp, m.videoTrackId, trackDuration, m.width, m.height);
    AppendEditList(b, trackDuration);

    const size_t mdia = BeginAtom(b, FourCC("mdia"));
    AppendMediaHeader(b, stamp, m.mediaScale, uint32_t(mediaDuration));
    a = BeginFullAtom(b, FourCC("hdlr"), 0);
    Append32(b, FourCC("mhlr"));
    Append32(b, FourCC("vide"));
    AppendZeros(b, 12);
    AppendCountedName(b, "Video Media Handler", 20);
    EndAtom(b, a);
    const size_t minf = BeginAtom(b, FourCC("minf"));
    a = BeginFullAtom(b, FourCC("vmhd"), 1);
    Append16(b, m.graphicsMode);
    for (int i = 0; i < 3; ++i) Append16(b, 0);
    EndAtom(b, a);
    a = BeginFullAtom(b, FourCC("hdlr"), 0);
    Append32(b, FourCC("dhlr"));
    Append32(b, FourCC("alis"));
    AppendZeros(b, 12);
    AppendCountedName(b, "Alias Data Handler", 20);
    EndAtom(b, a);
    const size_t dinf = BeginAtom(b, FourCC("dinf"));
    const size_t dref = BeginFullAtom(b, FourCC("dref"), 0);
    Append32(b, 1);
    a = BeginFullAtom(b, FourCC("alis"), 1);   // the media lies in this file
    EndAtom(b, a);
    EndAtom(b, dref);
    EndAtom(b, dinf);

    const size_t stbl = BeginAtom(b, FourCC("stbl"));
    a = BeginFullAtom(b, FourCC("stsd"), 0);
    Append32(b, uint32_t(m.descriptions.size()));
    for (const Bytes& d : m.descriptions) b.insert(b.end(), d.begin(), d.end());
    EndAtom(b, a);
    // Runs of equal durations.
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    for (const Sample& s : m.samples) {
        if (!runs.empty() && runs.back().second == s.duration) ++runs.back().first;
        else runs.push_back({1, s.duration});
    }
    a = BeginFullAtom(b, FourCC("stts"), 0);
    Append32(b, uint32_t(runs.size()));
    for (const auto& r : runs) {
        Append32(b, r.first);
        Append32(b, r.second);
    }
    EndAtom(b, a);
    // One sample a chunk; a new stsc entry where the description changes.
    a = BeginFullAtom(b, FourCC("stsc"), 0);
    const size_t countAt = b.size();
    Append32(b, 0);
    uint32_t entries = 0, last = 0;
    for (size_t i = 0; i < m.samples.size(); ++i) {
        if (m.samples[i].description == last) continue;
        last = m.samples[i].description;
        Append32(b, uint32_t(i + 1));
        Append32(b, 1);
        Append32(b, last);
        ++entries;
    }
    Put32(&b[countAt], entries);
    EndAtom(b, a);
    a = BeginFullAtom(b, FourCC("stsz"), 0);
    Append32(b, 0);
    Append32(b, uint32_t(m.samples.size()));
    for (const Sample& s : m.samples) Append32(b, s.size);
    EndAtom(b, a);
    a = BeginFullAtom(b, large ? FourCC("co64") : FourCC("stco"), 0);
    Append32(b, uint32_t(m.samples.size()));
    for (const Sample& s : m.samples) {
        if (large) Append32(b, uint32_t(s.offset >> 32));
        Append32(b, uint32_t(s.offset));
    }
    EndAtom(b, a);
    if (std::any_of(m.samples.begin(), m.samples.end(), [](const Sample& s) { return !s.sync; })) {
        a = BeginFullAtom(b, FourCC("stss"), 0);
        const size_t syncAt = b.size();
        Append32(b, 0);
        uint32_t syncs = 0;
        for (size_t i = 0; i < m.samples.size(); ++i)
            if (m.samples[i].sync) {
                Append32(b, uint32_t(i + 1));
                ++syncs;
            }
        Put32(&b[syncAt], syncs);
        EndAtom(b, a);
    }
    EndAtom(b, stbl);
    EndAtom(b, minf);
    EndAtom(b, mdia);
    EndAtom(b, trak);
    for (const Bytes& t : m.otherTracks) b.insert(b.end(), t.begin(), t.end());
    b.insert(b.end(), m.userData.begin(), m.userData.end());
    EndAtom(b, moov);
    return b;
}

uint32_t MovieStamp() { return uint32_t(std::time(nullptr) + 2082844800u); }   // seconds since 1904

}  // namespace qtmovie

using namespace qtmovie;

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != nullptr) std::fclose(f);
    }
};

}  // namespace

// --- Pictures ----------------------------------------------------------------------------------------------------

namespace {

constexpr size_t kPictVersionAt = 512 + 2 + 8;   // file header, size word, frame

}  // namespace

bool QTUT_IsPictFile(EngineFile* file) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(PathOf(file), "rb"));
    Bytes head;
    if (!f || !ReadWhole(f.get(), 0, &head, kPictVersionAt + 4)) return false;
    const uint8_t* v = head.data() + kPictVersionAt;
    return v[0] == 0x00 && v[1] == 0x11 && v[2] == 0x02 && v[3] == 0xFF;
}

namespace {

// Reads a whole picture file; the open failure is reported as openNumber, a file too short to hold a
// picture's frame as frameNumber.
bool ReadPicture(EngineFile* file, int32_t openNumber, int32_t frameNumber, Bytes* data, int16_t frame[4]) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(PathOf(file), "rb"));
    if (!f) {
        Report(openNumber, errno, file);
        return false;
    }
    if (fseeko(f.get(), 0, SEEK_END) != 0) {
        Report(openNumber, errno, file);
        return false;
    }
    const off_t length = ftello(f.get());
    if (length < 0 || !ReadWhole(f.get(), 0, data, size_t(length))) {
        Report(openNumber, errno, file);
        return false;
    }
    if (!QTUT_PictureFrame(data->data(), data->size(), frame)) {
        Report(frameNumber, kQtutPictureDamaged, file);
        return false;
    }
    return true;
}

// Whether the source is a picture: by its type, or by the version 2 opcode where a picture's first opcode
// lies in a file that does not open as a native image.
bool IsPicture(EngineFile* source) {
    const uint32_t type = ANIO_TypeFromName(source);
    if (type == FourCC("PICT") || type == FourCC(".PIC")) return true;
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(PathOf(source), "rb"));
    Bytes head;
    if (!f || !ReadWhole(f.get(), 0, &head, 526)) return false;
    return Get16(&head[0]) != 5 && Get32(&head[522]) == 0x001102FF;
}

}  // namespace

// --- Appending frames ----------------------------------------------------------------------------------------------

void QTUT_AppendFramesToMovie(const MovieSettings* settings, EngineFile* source, EngineFile* movie,
                              QtutProgressFn progress, void* reference) {
    if (!QTUT_StartQuickTime(nullptr)) return;
    const uint32_t codec = settings->words[0];
    const int32_t depth = int32_t(settings->words[1]);
    const double fps = double(settings->words[4]) / 65536.0;
    // Source: a picture of one frame, or a native image file of one or more frames.
    const bool picture = IsPicture(source);
    Bytes pictureData;
    int16_t pictureFrame[4] = {};
    int32_t frames = 0;
    if (picture) {
        if (ReadPicture(source, 42, 43, &pictureData, pictureFrame)) frames = 1;
    } else if (BFIO_Open(source)) {
        ImageFileHeader fileHeader{};
        Rec_ReadFileHeader(Rec_BufferedSource(source), &fileHeader);
        if (!Failed() && fileHeader.version != 5) Err_ReportInternal(kQtutCode, 44, fileHeader.version, source);
        frames = Failed() ? 0 : fileHeader.imageCount;
    }
    if (Failed()) {
        if (!picture) BFIO_Close(source);
        return;
    }
    QtutProgress record{progress, reference, 0.0f, frames > 0 ? 1.0f / float(frames) : 1.0f};

    // The movie: extended when it is one of the engine's, else made anew.
    MovieModel model;
    bool created = false;
    // The movie file's stream belongs to the file layer, which closes it.
    std::FILE* out = nullptr;
    int64_t mdatSize = 0;
    Bytes originalAtom;       // put back when the call fails, so the movie keeps its earlier frames
    bool truncated = false;
    if (!Failed()) {
        bool exists = ANIO_Exists(movie);
        bool valid = false;
        if (exists) {
            out = ANIO_OpenUpdate(movie);
            uint8_t head[8];
            if (out != nullptr && std::fread(head, 1, 8, out) == 8 && Get32(head) > 7 && Get32(head + 4) == FourCC("mdat")) {
                valid = true;
                mdatSize = Get32(head);
            }
        }
        if (valid) {
            Bytes word;
            const int64_t length = ANIO_Length(movie);
            if (!ReadWhole(out, mdatSize, &word, 4) || mdatSize + int64_t(Get32(word.data())) > length ||
                Get32(word.data()) > (64u << 20)) {
                Report(47, kMediaInvalidMovie, movie);
            } else if (!ReadWhole(out, mdatSize, &originalAtom, Get32(word.data())) ||
                       !ReadMovieAtom(originalAtom, &model)) {
                Report(47, kMediaInvalidMovie, movie);
            } else if (ftruncate(fileno(out), off_t(mdatSize)) != 0) {
                Err_ReportSystem(kAnioCode, kAnioSetLengthTruncate, errno, movie);
            } else {
                truncated = true;
            }
        } else if (!Failed()) {
            ANIO_Close(movie);
            out = ANIO_Create(movie, FourCC("TVOD"), FourCC("MooV"));
            if (out != nullptr) {
                created = true;
                uint8_t head[8] = {0, 0, 0, 0, 'm', 'd', 'a', 't'};
                if (std::fwrite(head, 1, 8, out) != 8) Report(45, errno, movie);
            }
        }
    }
    // The frame size: the first image's in a new movie, else the video track's.
    ImageHeader first{};
    if (!Failed() && created && picture) {
        for (int i = 0; i < 4; ++i) first.rect[i] = pictureFrame[i];
    } else if (!Failed() && created) {
        // The first image's header, through a second reader so the frames are read from the start.
        EngineFile* probe = ANIO_CloneFile(source);
        if (probe == nullptr) {
            Err_ReportOutOfMemory(kQtutCode, 49, 0, source);
        } else if (BFIO_Open(probe)) {
            ImageFileHeader skipped{};
            Rec_ReadFileHeader(Rec_BufferedSource(probe), &skipped);
            Rec_ReadImageHeader(Rec_BufferedSource(probe), &first);
            BFIO_Close(probe);
        }
        ANIO_DisposeFile(probe);
    }
    if (!Failed() && created) {
        model.width = int32_t(first.rect[3]) - first.rect[1];
        model.height = int32_t(first.rect[2]) - first.rect[0];
        if (!Failed() && model.width < 1) Err_ReportInternal(kQtutCode, 49, model.width, source);
        if (!Failed() && model.height < 1) Err_ReportInternal(kQtutCode, 50, model.height, source);
        model.mediaScale = uint32_t(std::floor(100.0 * fps + 0.5));
        if (!Failed() && model.mediaScale == 0) Err_ReportInternal(kQtutCode, 58, int64_t(settings->words[4]), movie);
    } else if (!Failed()) {
        if (model.width < 1) Err_ReportInternal(kQtutCode, 55, model.width, movie);
        else if (model.height < 1) Err_ReportInternal(kQtutCode, 56, model.height, movie);
    }
    // The encoder and the frame buffer.
    Media_FrameEncoder* encoder = nullptr;
    uint8_t* buffer = nullptr;
    const int64_t rowBytes = int64_t(model.width) * 4;
    if (!Failed()) {
        buffer = static_cast<uint8_t*>(Arena_Allocate(uint64_t(rowBytes) * uint64_t(model.height)));
        if (buffer == nullptr) Err_ReportOutOfMemory(kQtutCode, 61, rowBytes * model.height, nullptr);
    }
    int32_t declared = depth;
    if (!Failed()) {
        int32_t error = 0;
        encoder = Media_OpenFrameEncoder(codec, model.width, model.height, depth, int32_t(settings->words[2]),
                                         int32_t(settings->words[5]), &error);
        if (encoder == nullptr && error == kMediaNoCodec) Err_ReportSystem(0, kUserErrorNoMovieCodec, codec, movie);
        else if (encoder == nullptr) Report(69, error, movie);
        declared = Media_CodecDepth(codec, depth);
    }
    if (!Failed() && depth == 32) model.graphicsMode = 0x100;   // straight alpha
    const Bytes description = VideoDescription(codec, model.width, model.height, declared, settings->words[3],
                                               settings->words[2]);
    uint32_t descriptionIndex = 0;
    for (size_t i = 0; i < model.descriptions.size(); ++i)
        if (model.descriptions[i] == description) descriptionIndex = uint32_t(i + 1);
    if (descriptionIndex == 0 && !Failed()) {
        model.descriptions.push_back(description);
        descriptionIndex = uint32_t(model.descriptions.size());
    }
    const uint32_t frameDuration = model.mediaScale != 0 ? uint32_t(std::floor(model.mediaScale / fps + 0.5)) : 0;
    QtutPixelMap map{buffer, rowBytes, model.width, model.height};
    std::vector<uint8_t> sample;
    for (int32_t k = 0; k < frames && !Failed(); ++k) {
        if (picture) {
            // The picture's frame at the buffer's origin; what it does not cover stays clear.
            std::memset(buffer, 0, size_t(rowBytes) * size_t(model.height));
            const int32_t result = QTUT_DrawPicture(pictureData.data(), pictureData.size(), buffer, rowBytes,
                                                    model.width, model.height, 255, &record, nullptr);
            if (result != 0) Report(70, result, source);
            if (Failed()) break;
        } else if (!QTUT_ReadNativeFrame(source, &map, depth != 32, &record)) {
            break;
        }
        bool key = true;
        const int32_t error = Media_EncodeFrame(encoder, buffer, size_t(rowBytes), &sample, &key);
        if (error != kMediaCodecNoError) {
            Report(72, error, movie);
            break;
        }
        if (fseeko(out, 0, SEEK_END) != 0) {
            Report(73, errno, movie);
            break;
        }
        const uint64_t offset = uint64_t(ftello(out));
        if (std::fwrite(sample.data(), 1, sample.size(), out) != sample.size()) {
            Report(73, errno, movie);
            break;
        }
        model.samples.push_back({offset, uint32_t(sample.size()), frameDuration, descriptionIndex, key});
        record.start += record.span;
    }
    Media_CloseFrameEncoder(encoder);
    Arena_Free(buffer);
    if (!picture) BFIO_Close(source);
    // Finishing: the media data header covers everything up to the movie atom at the end.
    if (!Failed() && out != nullptr) {
        fseeko(out, 0, SEEK_END);
        const int64_t length = int64_t(ftello(out));
        const Bytes atom = BuildMovieAtom(model, MovieStamp());
        uint8_t head[4];
        Put32(head, uint32_t(length));
        if (length > int64_t(0xFFFFFFFF)) {
            Report(79, length, movie);
        } else if (std::fwrite(atom.data(), 1, atom.size(), out) != atom.size() ||
                   fseeko(out, 0, SEEK_SET) != 0 || std::fwrite(head, 1, 4, out) != 4 ||
                   std::fflush(out) != 0) {
            Report(79, errno, movie);
        }
    }
    if (Failed() && truncated && out != nullptr) {
        const bool restored = ftruncate(fileno(out), off_t(mdatSize)) == 0 && fseeko(out, mdatSize, SEEK_SET) == 0 &&
                              std::fwrite(originalAtom.data(), 1, originalAtom.size(), out) == originalAtom.size();
        (void)restored;   // the job has already failed; its first report stands
    }
    ANIO_Close(movie);
    if (Failed() && created) ANIO_Delete(movie);
}

int32_t QTUT_CheckPictRecompression(const MovieSettings* settings, EngineFile* pict, int64_t* code) {
    *code = 0;
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(PathOf(pict), "r+b"));
    if (!f) {
        *code = errno;
        return kQtutPictCannotOpen;
    }
    Bytes head;
    int16_t frame[4];
    if (!ReadWhole(f.get(), 0, &head, 522) || !QTUT_PictureFrame(head.data(), head.size(), frame)) {
        *code = kQtutPictureDamaged;
        return kQtutPictFailed;
    }
    const int32_t width = std::max(1, int32_t(frame[3]) - frame[1]), height = std::max(1, int32_t(frame[2]) - frame[0]);
    int32_t error = 0;
    Media_FrameEncoder* encoder = Media_OpenFrameEncoder(settings->words[0], width, height, int32_t(settings->words[1]),
                                                         int32_t(settings->words[2]), 1, &error);
    Media_CloseFrameEncoder(encoder);
    *code = error;
    if (encoder != nullptr) return 0;
    return error == kMediaNoCodec ? kQtutPictNoCodec : kQtutPictFailed;
}

void QTUT_CompressPictFile(const MovieSettings* settings, EngineFile* pict, QtutProgressFn progress, void* reference) {
    if (!QTUT_StartQuickTime(nullptr)) return;
    // The picture keeps its lossless packed rows: the picture reader draws no compressed image data, so a
    // picture rewritten around the codec's data could not be read back by the engine. What the codec choice
    // can get wrong is still found: a codec the media layer has no encoder for is the user's error.
    int64_t code = 0;
    switch (QTUT_CheckPictRecompression(settings, pict, &code)) {
        case kQtutPictCannotOpen: Report(96, code, pict); break;
        case kQtutPictNoCodec: Err_ReportSystem(0, kUserErrorNoPictCodec, settings->words[0], pict); break;
        case kQtutPictFailed: Report(103, code, pict); break;
        default: break;
    }
    if (!Failed() && progress != nullptr) progress(1.0, reference);
}

// --- Sound tracks ------------------------------------------------------------------------------------------------

void QTUT_AddSoundAndFlatten(EngineFile** soundSlot, EngineFile** movieSlot, uint32_t interleave) {
    if (!QTUT_StartQuickTime(nullptr)) return;
    EngineFile* movie = *movieSlot;
    EngineFile* sound = soundSlot != nullptr ? *soundSlot : nullptr;
    Media_VideoFormat format;
    const int32_t movieError = Media_GetMovieFrameFormat(PathOf(movie), &format);
    if (movieError == kMediaNoImporter || movieError == kMediaFileNotFound) {
        Report(83, movieError, movie);
        return;
    }
    // The flattened movie is written beside the old one and then takes its name.
    std::string temporary = std::string(PathOf(movie)) + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        Report(95, errno, movie);
        return;
    }
    close(fd);
    int32_t copied = 0, soundTracks = 0;
    const int32_t error = Media_AddSoundAndFlatten(PathOf(movie), sound != nullptr ? PathOf(sound) : nullptr,
                                                   temporary.c_str(), interleave != 0, &copied, &soundTracks);
    if (sound != nullptr && error == kMediaCodecNoError && soundTracks == 0) {
        Err_ReportSystem(kQtutCode, 88, 0, sound);
    } else if (error != kMediaCodecNoError) {
        const bool soundFailed = sound != nullptr && (error == kMediaNoImporter || error == kMediaFileNotFound);
        Report(soundFailed ? 86 : 95, error, soundFailed ? sound : movie);
    }
    if (!Failed() && std::rename(temporary.c_str(), PathOf(movie)) != 0) Report(95, errno, movie);
    if (Failed()) std::remove(temporary.c_str());
}

// --- Texture sources -------------------------------------------------------------------------------------------

namespace {

void SetSize(int16_t rect[4], int32_t width, int32_t height) {
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = int16_t(std::clamp(height, 0, 32767));
    rect[3] = int16_t(std::clamp(width, 0, 32767));
}

int32_t RectWidth(const int16_t rect[4]) { return int32_t(rect[3]) - rect[1]; }
int32_t RectHeight(const int16_t rect[4]) { return int32_t(rect[2]) - rect[0]; }

}  // namespace

bool QTUT_GetImageFileSize(EngineFile* file, int16_t rect[4]) {
    if (!QTUT_StartQuickTime(nullptr)) return false;
    Media_ImageInfo info;
    if (!Media_ReadImageInfo(PathOf(file), &info)) return false;
    SetSize(rect, info.width, info.height);
    return true;
}

void QTUT_GetPictFileSize(EngineFile* file, int16_t rect[4]) {
    SetSize(rect, 0, 0);
    if (!QTUT_StartQuickTime(nullptr)) return;
    // A picture file: 512 bytes of header, the picture's size word, then its frame.
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(PathOf(file), "rb"));
    if (!f) {
        Report(8, errno, file);
        return;
    }
    uint8_t head[10];
    if (fseeko(f.get(), 512, SEEK_SET) != 0 || std::fread(head, 1, 10, f.get()) != 10) {
        Report(9, kMediaInvalidMovie, file);
        return;
    }
    const int16_t top = int16_t(Get16(head + 2)), left = int16_t(Get16(head + 4));
    const int16_t bottom = int16_t(Get16(head + 6)), right = int16_t(Get16(head + 8));
    SetSize(rect, int32_t(right) - left, int32_t(bottom) - top);
}

int32_t QTUT_GetMovieFrameFormat(EngineFile* movie, int32_t* depth, int32_t* width, int32_t* height) {
    Media_VideoFormat format;
    const int32_t error = Media_GetMovieFrameFormat(PathOf(movie), &format);
    *depth = format.depth;
    *width = format.width;
    *height = format.height;
    return error;
}

void QTUT_GetMovieFileSize(EngineFile* file, int16_t rect[4]) {
    SetSize(rect, 0, 0);
    if (!QTUT_StartQuickTime(nullptr)) return;
    int32_t depth = 0, width = 0, height = 0;
    const int32_t error = QTUT_GetMovieFrameFormat(file, &depth, &width, &height);
    if (error == kMediaNoImporter || error == kMediaFileNotFound) Report(12, error, file);
    else if (error != kMediaCodecNoError) Report(13, error, file);
    else SetSize(rect, width, height);
}

bool QTUT_LoadImageFile(EngineFile* file, const int16_t rect[4], uint8_t* buffer, int64_t rowBytes, int32_t* depth) {
    if (!QTUT_StartQuickTime(nullptr)) return false;
    Media_ImageInfo info;
    if (!Media_ReadImageInfo(PathOf(file), &info)) {
        Err_ReportSystem(0, kUserErrorUnknownFormat, kMediaNoImporter, file);
        return false;
    }
    // JPEG images carry no alpha, whatever depth they claim.
    *depth = info.depth == 32 && info.codecType != FourCC("jpeg") ? 32 : 24;
    const int32_t error = Media_DrawImageFile(PathOf(file), buffer, RectWidth(rect), RectHeight(rect), size_t(rowBytes));
    if (error != kMediaCodecNoError) Report(22, error, file);
    return !Failed();
}

bool QTUT_LoadPictFile(EngineFile* file, const int16_t rect[4], uint8_t* buffer, int64_t rowBytes, int32_t* depth,
                       QtutProgressFn progress, void* reference) {
    *depth = 24;
    if (!QTUT_StartQuickTime(nullptr)) return false;
    Bytes data;
    int16_t frame[4];
    if (!ReadPicture(file, 24, 25, &data, frame)) return false;
    // Pixels of rasters without alpha keep a clear alpha byte, so the depth answer follows the picture.
    QtutProgress record{progress, reference, 0.0f, 1.0f};
    const int32_t result = QTUT_DrawPicture(data.data(), data.size(), buffer, rowBytes, RectWidth(rect),
                                            RectHeight(rect), 0, &record, nullptr);
    if (result != 0) Report(27, result, file);
    if (Failed()) return false;
    *depth = QTUT_HasAlpha(rect, buffer, rowBytes, nullptr) ? 32 : 24;
    return !Failed();
}

bool QTUT_LoadMovieFrame(EngineFile* file, const int16_t rect[4], uint8_t* buffer, int64_t rowBytes, double seconds,
                         int32_t* depth) {
    if (!QTUT_StartQuickTime(nullptr)) return false;
    int32_t d = 0, w = 0, h = 0;
    const int32_t formatError = QTUT_GetMovieFrameFormat(file, &d, &w, &h);
    if (formatError == kMediaNoImporter || formatError == kMediaFileNotFound) {
        Report(30, formatError, file);
        return false;
    }
    if (formatError != kMediaCodecNoError) Report(32, formatError, file);
    *depth = formatError == kMediaCodecNoError && d == 32 ? 32 : 24;
    if (Failed()) return false;
    const int32_t error =
        Media_DrawMovieFrame(PathOf(file), seconds, buffer, RectWidth(rect), RectHeight(rect), size_t(rowBytes));
    if (error != kMediaCodecNoError) Report(40, error, file);
    return !Failed();
}

bool QTUT_HasAlpha(const int16_t rect[4], const uint8_t* buffer, int64_t rowBytes, QtutProgress* progress) {
    const int32_t width = RectWidth(rect), height = RectHeight(rect);
    for (int32_t y = 0; y < height && !Failed(); ++y) {
        const uint8_t* row = buffer + y * rowBytes;
        for (int32_t x = 0; x < width; ++x)
            if (row[4 * x] != 0) return true;
        if (progress != nullptr && progress->callback != nullptr)
            progress->callback(progress->start + progress->span, progress->reference);
    }
    return false;
}

int32_t QTUT_SetAlphaToMaxChannel(uint8_t* buffer, int64_t rowBytes, const int16_t rect[4], QtutProgressFn progress,
                                  void* reference) {
    const int32_t width = RectWidth(rect), height = RectHeight(rect);
    int32_t done = 0;
    for (; done < height && !Failed(); ++done) {
        uint8_t* row = buffer + done * rowBytes;
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = row + 4 * x;
            p[0] = std::max({p[1], p[2], p[3]});
        }
        if (progress != nullptr) progress(double(done + 1) / height, reference);
    }
    return rect[0] + done;
}

// --- The map loader's forms: engine rectangles (top, left, bottom, right, width, height) -------------------------

namespace {

void ToEngineRect(const int16_t from[4], EngineRect* to) {
    *to = EngineRect{from[0], from[1], from[2], from[3], int32_t(from[3]) - from[1], int32_t(from[2]) - from[0]};
}

void FromEngineRect(const EngineRect* from, int16_t to[4]) {
    to[0] = int16_t(std::clamp(from->top, -32768, 32767));
    to[1] = int16_t(std::clamp(from->left, -32768, 32767));
    to[2] = int16_t(std::clamp(from->bottom, -32768, 32767));
    to[3] = int16_t(std::clamp(from->right, -32768, 32767));
}

struct MapProgressBridge {
    bool (*progress)(double, MapProgressContext*);
    MapProgressContext* context;
};

bool BridgeProgress(double fraction, void* reference) {
    auto* bridge = static_cast<MapProgressBridge*>(reference);
    return bridge->progress == nullptr || bridge->progress(fraction, bridge->context);
}

}  // namespace

bool QTUT_GetImageFileSize(EngineFile* file, EngineRect* rect) {
    int16_t r[4] = {};
    const bool found = QTUT_GetImageFileSize(file, r);
    ToEngineRect(r, rect);
    return found;
}

void QTUT_GetPictFileSize(EngineFile* file, EngineRect* rect) {
    int16_t r[4] = {};
    QTUT_GetPictFileSize(file, r);
    ToEngineRect(r, rect);
}

void QTUT_GetMovieFileSize(EngineFile* file, EngineRect* rect) {
    int16_t r[4] = {};
    QTUT_GetMovieFileSize(file, r);
    ToEngineRect(r, rect);
}

bool QTUT_LoadImageFile(EngineFile* file, const EngineRect* rect, uint8_t* buffer, int32_t rowBytes, int32_t* depth) {
    int16_t r[4];
    FromEngineRect(rect, r);
    return QTUT_LoadImageFile(file, r, buffer, int64_t(rowBytes), depth);
}

bool QTUT_LoadPictFile(EngineFile* file, const EngineRect* rect, uint8_t* buffer, int32_t rowBytes, int32_t* depth,
                       bool (*progress)(double, MapProgressContext*), MapProgressContext* context) {
    int16_t r[4];
    FromEngineRect(rect, r);
    MapProgressBridge bridge{progress, context};
    return QTUT_LoadPictFile(file, r, buffer, int64_t(rowBytes), depth, BridgeProgress, &bridge);
}

bool QTUT_LoadMovieFrame(EngineFile* file, const EngineRect* rect, uint8_t* buffer, int32_t rowBytes, int32_t* depth,
                         double seconds) {
    int16_t r[4];
    FromEngineRect(rect, r);
    return QTUT_LoadMovieFrame(file, r, buffer, int64_t(rowBytes), seconds, depth);
}
