// Panorama movies: the panorama is compressed tile by tile into a temporary movie, and the output movie is
// that movie's image track, disabled, beside a scene track whose one sample tells a viewer how the tiles
// make up the cylinder. The movie atoms are written by the engine itself; the output holds its movie atom
// first and the media data behind it.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/media/MediaCodec.h"
#include "renderengine/services/Anio.h"
#include "renderengine/control/Cmra.h"
#include "renderengine/control/Ctrl.h"
#include "renderengine/services/Err.h"
#include "renderengine/output/MovieAtoms.h"
#include "renderengine/post/PostPasses.h"
#include "renderengine/output/Qtut.h"

using namespace movieatoms;

namespace {

bool Failed() { return Err_Aborted(); }

constexpr int32_t kTiles = 24;
constexpr uint32_t kTimeScale = 600;
constexpr uint32_t kTileDuration = 60;
constexpr uint32_t kCreatorMovie = FourCC("TVOD");
constexpr uint32_t kTypeMovie = FourCC("MooV");
constexpr size_t kDescriptionBytes = 152;
constexpr size_t kSceneSampleBytes = 64;

int32_t RoundHalfAway(double v) { return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

void Report(int32_t number, int64_t code, const EngineFile* file) { Err_ReportSystem(kQvrwCode, number, code, file); }

bool ReadAt(std::FILE* f, int64_t at, Bytes* out, size_t n) {
    out->resize(n);
    return fseeko(f, off_t(at), SEEK_SET) == 0 && std::fread(out->data(), 1, n, f) == n;
}

bool WriteAt(std::FILE* f, int64_t at, const Bytes& bytes) {
    return fseeko(f, off_t(at), SEEK_SET) == 0 && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// The panorama sample description: how the image track's tiles make up the panorama.
Bytes PanoramaDescription(uint32_t imageTrackId, int32_t tileWidth, int32_t tileHeight, int32_t verticalPan) {
    Bytes d;
    Append32(d, uint32_t(kDescriptionBytes));
    Append32(d, FourCC("pano"));
    Append32(d, 0);
    Append32(d, 1);                              // reserved; the low word is the data reference the sample uses
    Append16(d, 0);                              // major version
    Append16(d, 0);                              // minor version
    Append32(d, imageTrackId);                   // scene track
    Append32(d, 0);                              // low-resolution scene track
    AppendZeros(d, 6 * 4);
    Append32(d, 0);                              // hot-spot track
    AppendZeros(d, 9 * 4);
    Append32(d, 0);                              // horizontal pan start
    Append32(d, 360u << 16);                     // horizontal pan end
    Append32(d, uint32_t(verticalPan));          // vertical pan top
    Append32(d, uint32_t(-verticalPan));         // vertical pan bottom
    Append32(d, 0);                              // minimum zoom
    Append32(d, 0);                              // maximum zoom
    Append32(d, uint32_t(tileWidth));            // scene size x
    Append32(d, uint32_t(tileHeight * kTiles));  // scene size y
    Append32(d, uint32_t(kTiles));               // frames
    Append16(d, 0);
    Append16(d, 1);                              // scene frames across
    Append16(d, uint32_t(kTiles));               // scene frames down
    Append16(d, 32);                             // scene colour depth
    Append32(d, 0);                              // hot-spot size x
    Append32(d, 0);                              // hot-spot size y
    Append16(d, 0);
    Append16(d, 0);                              // hot-spot frames across
    Append16(d, 0);                              // hot-spot frames down
    Append16(d, 8);                              // hot-spot colour depth
    return d;
}

Bytes SceneSample(int32_t pan, int32_t tilt, int32_t zoom) {
    Bytes s;
    Append32(s, uint32_t(kSceneSampleBytes));
    Append32(s, FourCC("pHdr"));
    Append32(s, 0);                              // node
    Append32(s, uint32_t(std::clamp(pan, 0, 360 * 65536)));
    Append32(s, uint32_t(tilt));
    Append32(s, uint32_t(zoom));
    AppendZeros(s, kSceneSampleBytes - s.size());
    return s;
}

// The scene track: one sample of the whole movie's duration, lying at offset.
Bytes SceneTrack(uint32_t trackId, uint32_t scale, uint32_t duration, const Bytes& description, uint64_t offset,
                 uint32_t stamp, int32_t width, int32_t height) {
    Bytes b;
    const size_t trak = BeginAtom(b, FourCC("trak"));
    AppendTrackHeader(b, 15, stamp, trackId, duration, width, height);
    AppendEditList(b, duration);
    const size_t mdia = BeginAtom(b, FourCC("mdia"));
    AppendMediaHeader(b, stamp, scale, duration);
    size_t a = BeginFullAtom(b, FourCC("hdlr"), 0);
    Append32(b, FourCC("mhlr"));
    Append32(b, FourCC("STpn"));
    AppendZeros(b, 12);
    b.push_back(0);                              // no name
    EndAtom(b, a);
    const size_t minf = BeginAtom(b, FourCC("minf"));
    const size_t gmhd = BeginAtom(b, FourCC("gmhd"));
    a = BeginFullAtom(b, FourCC("gmin"), 0);
    Append16(b, 0x40);                           // graphics mode: copy
    for (int i = 0; i < 3; ++i) Append16(b, 0x8000);
    Append16(b, 0);                              // balance
    Append16(b, 0);
    EndAtom(b, a);
    EndAtom(b, gmhd);
    a = BeginFullAtom(b, FourCC("hdlr"), 0);
    Append32(b, FourCC("dhlr"));
    Append32(b, FourCC("alis"));
    AppendZeros(b, 12);
    b.push_back(0);
    EndAtom(b, a);
    const size_t dinf = BeginAtom(b, FourCC("dinf"));
    const size_t dref = BeginFullAtom(b, FourCC("dref"), 0);
    Append32(b, 1);
    a = BeginFullAtom(b, FourCC("alis"), 1);     // the data lies in this file
    EndAtom(b, a);
    EndAtom(b, dref);
    EndAtom(b, dinf);
    const size_t stbl = BeginAtom(b, FourCC("stbl"));
    a = BeginFullAtom(b, FourCC("stsd"), 0);
    Append32(b, 1);
    b.insert(b.end(), description.begin(), description.end());
    EndAtom(b, a);
    a = BeginFullAtom(b, FourCC("stts"), 0);
    Append32(b, 1);
    Append32(b, 1);
    Append32(b, duration);
    EndAtom(b, a);
    a = BeginFullAtom(b, FourCC("stsc"), 0);
    Append32(b, 1);
    Append32(b, 1);
    Append32(b, 1);
    Append32(b, 1);
    EndAtom(b, a);
    a = BeginFullAtom(b, FourCC("stsz"), 0);
    Append32(b, 0);
    Append32(b, 1);
    Append32(b, uint32_t(kSceneSampleBytes));
    EndAtom(b, a);
    a = BeginFullAtom(b, offset > 0xFFFFFFFFull ? FourCC("co64") : FourCC("stco"), 0);
    Append32(b, 1);
    if (offset > 0xFFFFFFFFull) Append32(b, uint32_t(offset >> 32));
    Append32(b, uint32_t(offset));
    EndAtom(b, a);
    EndAtom(b, stbl);
    EndAtom(b, minf);
    EndAtom(b, mdia);
    EndAtom(b, trak);
    return b;
}

// The movie's user data: the items it had but a controller type, then the panorama's controller type.
Bytes PanoramaUserData(const Bytes& old) {
    Bytes body;
    std::vector<Atom> items;
    if (old.size() >= 8 && Children(old, 8, old.size(), &items))
        for (const Atom& item : items)
            if (item.type != FourCC("ctyp")) body.insert(body.end(), old.begin() + long(item.at), old.begin() + long(item.at + item.size));
    Append32(body, 12);
    Append32(body, FourCC("ctyp"));
    Append32(body, FourCC("STpn"));
    Bytes atom;
    Append32(atom, uint32_t(body.size() + 8));
    Append32(atom, FourCC("udta"));
    atom.insert(atom.end(), body.begin(), body.end());
    return atom;
}

}  // namespace

void QVRW_WritePanoramaMovie(const Panorama* panorama, EngineFile* output) {
    if (Failed()) return;
    const MovieSettings& settings = gCtrl.movieSettings;
    const uint32_t codec = settings.words[0];
    const int32_t depth = int32_t(settings.words[1]);
    const int32_t tileWidth = panorama->rowPixels, tileHeight = panorama->rows / kTiles;
    // The temporary movie lives in the job's private folder, never under a fixed name beside the output.
    EngineFile* temporary = ANIO_NewTempFile(output);
    if (temporary == nullptr) return;
    std::FILE* f = ANIO_Create(temporary, kCreatorMovie, kTypeMovie);
    if (f != nullptr && !WriteAt(f, 0, Bytes{0, 0, 0, 0, 'm', 'd', 'a', 't'})) Report(27, errno, temporary);
    int32_t error = 0;
    Media_FrameEncoder* encoder = nullptr;
    if (!Failed()) {
        // Every tile is compressed alone, as a sync sample.
        encoder = Media_OpenFrameEncoder(codec, tileWidth, tileHeight, depth, int32_t(settings.words[2]), 1, &error);
        if (encoder == nullptr) Report(32, error, output);
    }
    qtmovie::MovieModel model;
    model.movieScale = kTimeScale;
    model.mediaScale = kTimeScale;
    model.width = tileWidth;
    model.height = tileHeight;
    model.descriptions.push_back(qtmovie::VideoDescription(codec, tileWidth, tileHeight, Media_CodecDepth(codec, depth),
                                                           settings.words[3], settings.words[2]));
    std::vector<uint8_t> sample;
    int64_t at = 8;
    const size_t tileBytes = size_t(tileWidth) * 4;
    for (int32_t k = 0; k < kTiles && !Failed(); ++k) {
        const auto* tile = reinterpret_cast<const uint8_t*>(panorama->pixels + size_t(k) * size_t(tileHeight) * size_t(tileWidth));
        bool key = true;
        error = Media_EncodeFrame(encoder, tile, tileBytes, &sample, &key);
        if (error != kMediaCodecNoError) {
            Report(34, error, output);
            break;
        }
        if (!WriteAt(f, at, sample)) {
            Report(35, errno, temporary);
            break;
        }
        model.samples.push_back({uint64_t(at), uint32_t(sample.size()), kTileDuration, 1, true});
        at += int64_t(sample.size());
        CMRA_Poll();
    }
    Media_CloseFrameEncoder(encoder);
    if (!Failed()) {
        Bytes head;
        Append32(head, uint32_t(at));
        if (at > int64_t(0xFFFFFFFF) || !WriteAt(f, at, qtmovie::BuildMovieAtom(model, qtmovie::MovieStamp())) ||
            !WriteAt(f, 0, head) || std::fflush(f) != 0)
            Report(38, errno, temporary);
    }
    ANIO_Close(temporary);
    if (!Failed()) QVRW_BuildVrMovie(temporary, output, 400, 300, 0, 0, 0);
    ANIO_Delete(temporary);
    ANIO_DisposeFile(temporary);
}

void QVRW_BuildVrMovie(EngineFile* temporary, EngineFile* output, int32_t windowWidth, int32_t windowHeight,
                       int32_t pan, int32_t tilt, int32_t zoom) {
    if (Failed()) return;
    if (!ANIO_OpenRead(temporary)) return;
    std::FILE* in = temporary->stream;
    // The temporary movie: its media data header gives where its movie atom lies.
    const int64_t length = ANIO_Length(temporary);
    Bytes head, moov;
    qtmovie::MovieModel model;
    if (!ReadAt(in, 0, &head, 8) || Get32(&head[4]) != FourCC("mdat") || Get32(&head[0]) < 8 ||
        int64_t(Get32(&head[0])) + 8 > length) {
        Report(9, kMediaInvalidMovie, temporary);
    } else if (length - Get32(&head[0]) > (int64_t(64) << 20) ||
               !ReadAt(in, Get32(&head[0]), &moov, size_t(length - Get32(&head[0]))) ||
               !qtmovie::ReadMovieAtom(moov, &model)) {
        Report(10, kMediaInvalidMovie, temporary);
    }
    std::FILE* out = nullptr;
    if (!Failed()) out = ANIO_Create(output, kCreatorMovie, kTypeMovie);
    if (!Failed()) {
        model.trackFlags &= ~1u;   // the tiles are not shown as a movie
        model.userData = PanoramaUserData(model.userData);
        uint64_t mediaDuration = 0;
        for (const qtmovie::Sample& s : model.samples) mediaDuration += s.duration;
        const uint32_t duration = uint32_t(mediaDuration * model.movieScale / model.mediaScale);
        const uint32_t sceneTrackId = std::max(model.nextTrackId, model.videoTrackId + 1);
        model.nextTrackId = sceneTrackId + 1;
        const double scene = std::atan(4.0 * model.width / (double(model.height) * kTiles)) * (180.0 / M_PI);
        const float v = float(scene * 65535.0);
        const int32_t vertical = RoundHalfAway(v);
        const Bytes description = PanoramaDescription(model.videoTrackId, model.width, model.height, vertical);
        const Bytes sceneSample = SceneSample(pan, tilt, zoom != 0 ? zoom : RoundHalfAway(1.5 * double(v)));
        // The media data follows the movie atom: the tiles in their order, then the scene sample.
        std::vector<qtmovie::Sample> tiles = model.samples;
        uint64_t dataBytes = kSceneSampleBytes;
        for (const qtmovie::Sample& s : tiles) dataBytes += s.size;
        const uint32_t stamp = qtmovie::MovieStamp();
        Bytes atom;
        for (int pass = 0; pass < 2; ++pass) {
            // The first pass sizes the movie atom; offsets do not change its size below 4 GB.
            uint64_t offset = atom.size() + 8;
            for (size_t i = 0; i < tiles.size(); ++i) {
                model.samples[i].offset = offset;
                offset += tiles[i].size;
            }
            model.otherTracks = {SceneTrack(sceneTrackId, model.movieScale, duration, description, offset, stamp,
                                            windowWidth, windowHeight)};
            atom = qtmovie::BuildMovieAtom(model, stamp);
        }
        Bytes mdat;
        Append32(mdat, uint32_t(dataBytes + 8));
        Append32(mdat, FourCC("mdat"));
        if (dataBytes + 8 > 0xFFFFFFFFull || !WriteAt(out, 0, atom) || !WriteAt(out, int64_t(atom.size()), mdat)) {
            Report(12, errno, output);
        } else {
            Bytes data;
            for (const qtmovie::Sample& s : tiles) {
                if (!ReadAt(in, int64_t(s.offset), &data, s.size)) {
                    Report(12, kMediaInvalidMovie, temporary);
                    break;
                }
                if (std::fwrite(data.data(), 1, data.size(), out) != data.size()) {
                    Report(12, errno, output);
                    break;
                }
            }
            if (!Failed() && (std::fwrite(sceneSample.data(), 1, sceneSample.size(), out) != sceneSample.size() ||
                              std::fflush(out) != 0))
                Report(22, errno, output);
        }
    }
    ANIO_Close(temporary);
    if (out != nullptr) {
        ANIO_Close(output);
        if (Failed()) ANIO_Delete(output);
    }
}
