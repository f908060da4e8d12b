// Object movies: a rendered movie of an object seen from a grid of directions becomes navigable by adding the
// navigation record and the controller type to its user data and starting it at the poster view. The frames
// are not touched; only the movie atom is rewritten.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "renderengine/services/Anio.h"
#include "renderengine/services/Err.h"
#include "renderengine/output/MovieAtoms.h"
#include "renderengine/post/PostPasses.h"

namespace {

bool Failed() { return Err_Aborted(); }

using namespace movieatoms;

int32_t Fixed(float degrees) {
    const double v = double(degrees) * 65536.0;
    return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// The first video track's first sample duration in the movie's time scale; 0 when there is none.
uint32_t FirstSampleDuration(const Bytes& moov, const std::vector<Atom>& children, uint32_t movieScale) {
    for (const Atom& trak : children) {
        if (trak.type != FourCC("trak")) continue;
        std::vector<Atom> t;
        if (!Children(moov, trak.at + 8, trak.at + trak.size, &t)) continue;
        const Atom* mdia = Find(t, FourCC("mdia"));
        if (mdia == nullptr) continue;
        std::vector<Atom> m;
        if (!Children(moov, mdia->at + 8, mdia->at + mdia->size, &m)) continue;
        const Atom* hdlr = Find(m, FourCC("hdlr"));
        const Atom* mdhd = Find(m, FourCC("mdhd"));
        const Atom* minf = Find(m, FourCC("minf"));
        if (hdlr == nullptr || mdhd == nullptr || minf == nullptr || hdlr->size < 20) continue;
        if (Get32(&moov[hdlr->at + 16]) != FourCC("vide")) continue;
        const bool v1 = moov[mdhd->at + 8] == 1;
        const size_t scaleAt = mdhd->at + (v1 ? 28 : 20);
        if (scaleAt + 4 > mdhd->at + mdhd->size) continue;
        const uint32_t mediaScale = Get32(&moov[scaleAt]);
        std::vector<Atom> n;
        if (!Children(moov, minf->at + 8, minf->at + minf->size, &n)) continue;
        const Atom* stbl = Find(n, FourCC("stbl"));
        if (stbl == nullptr) continue;
        std::vector<Atom> s;
        if (!Children(moov, stbl->at + 8, stbl->at + stbl->size, &s)) continue;
        const Atom* stts = Find(s, FourCC("stts"));
        if (stts == nullptr || stts->size < 24 || Get32(&moov[stts->at + 12]) == 0 || mediaScale == 0) continue;
        const uint64_t delta = Get32(&moov[stts->at + 20]);
        return uint32_t(delta * movieScale / mediaScale);
    }
    return 0;
}

}  // namespace

bool QVRW_InitialView(const ObjectMovieParameters& p, uint32_t posterTime, uint32_t frameDuration, int32_t* pan,
                      int32_t* tilt) {
    const int32_t columns = p.words[1], rows = p.words[2], loop = p.words[3];
    if (frameDuration == 0 || loop <= 0 || columns <= 0 || rows <= 0) return false;
    const uint32_t frame = posterTime / frameDuration;
    const int32_t view = int32_t(frame / uint32_t(loop));
    const int32_t column = view % columns, row = view / columns;
    const int32_t startPan = Fixed(p.values[0]), endPan = Fixed(p.values[1]);
    const int32_t startTilt = Fixed(p.values[2]), endTilt = Fixed(p.values[3]);
    if (columns == 1) {
        *pan = startPan;
    } else {
        const int32_t range = endPan - startPan;
        const int32_t n = range == 360 * 65536 ? columns : columns - 1;
        *pan = startPan + column * (range / n);
    }
    *tilt = rows == 1 ? startTilt : startTilt - row * ((startTilt - endTilt) / (rows - 1));
    return true;
}

void QVRW_BuildNavigationRecord(const ObjectMovieParameters& p, uint32_t frameDuration, int32_t pan, int32_t tilt,
                                uint8_t record[48]) {
    Bytes b;
    Append16(b, 1);
    Append16(b, uint32_t(p.words[1]));
    Append16(b, uint32_t(p.words[2]));
    Append16(b, 0);
    Append16(b, uint32_t(p.words[3]));
    Append16(b, frameDuration);
    Append16(b, uint32_t(p.words[0]));
    Append16(b, uint32_t(p.words[4]));
    Append32(b, uint32_t(Fixed(p.values[4])));
    Append32(b, uint32_t(Fixed(p.values[0])));
    Append32(b, uint32_t(Fixed(p.values[1])));
    Append32(b, uint32_t(Fixed(p.values[3])));
    Append32(b, uint32_t(Fixed(p.values[2])));
    Append32(b, uint32_t(pan));
    Append32(b, uint32_t(tilt));
    Append32(b, 0);
    std::memcpy(record, b.data(), 48);
}

namespace {

// The user data with item 1 of each given type replaced (or added).
Bytes NewUserData(const Bytes& moov, const Atom* udta, const uint8_t navg[48]) {
    Bytes body;
    bool haveNavg = false, haveCtyp = false;
    if (udta != nullptr) {
        std::vector<Atom> items;
        const size_t end = udta->at + udta->size;
        Children(moov, udta->at + 8, end, &items);
        size_t copied = udta->at + 8;
        for (const Atom& item : items) {
            if (item.type == FourCC("NAVG") && !haveNavg) {
                haveNavg = true;
                Append32(body, 56);
                Append32(body, FourCC("NAVG"));
                body.insert(body.end(), navg, navg + 48);
            } else if (item.type == FourCC("ctyp") && !haveCtyp) {
                haveCtyp = true;
                Append32(body, 12);
                Append32(body, FourCC("ctyp"));
                Append32(body, FourCC("stna"));
            } else {
                body.insert(body.end(), moov.begin() + long(item.at), moov.begin() + long(item.at + item.size));
            }
            copied = item.at + item.size;
        }
        // A terminating zero word or other trailing bytes stay at the end.
        if (copied < end) {
            const Bytes tail(moov.begin() + long(copied), moov.begin() + long(end));
            if (!haveNavg || !haveCtyp) {
                Bytes items2;
                if (!haveNavg) {
                    Append32(items2, 56);
                    Append32(items2, FourCC("NAVG"));
                    items2.insert(items2.end(), navg, navg + 48);
                }
                if (!haveCtyp) {
                    Append32(items2, 12);
                    Append32(items2, FourCC("ctyp"));
                    Append32(items2, FourCC("stna"));
                }
                body.insert(body.end(), items2.begin(), items2.end());
                haveNavg = haveCtyp = true;
            }
            body.insert(body.end(), tail.begin(), tail.end());
        }
    }
    if (!haveNavg) {
        Append32(body, 56);
        Append32(body, FourCC("NAVG"));
        body.insert(body.end(), navg, navg + 48);
    }
    if (!haveCtyp) {
        Append32(body, 12);
        Append32(body, FourCC("ctyp"));
        Append32(body, FourCC("stna"));
    }
    Bytes atom;
    Append32(atom, uint32_t(body.size() + 8));
    Append32(atom, FourCC("udta"));
    atom.insert(atom.end(), body.begin(), body.end());
    return atom;
}

bool ReadAt(std::FILE* f, int64_t at, void* buffer, size_t n) {
    return fseeko(f, off_t(at), SEEK_SET) == 0 && std::fread(buffer, 1, n, f) == n;
}

}  // namespace

void QVRW_MakeObjectMovie(EngineFile* movie, const ObjectMovieParameters& parameters) {
    if (Failed()) return;
    std::FILE* f = ANIO_OpenUpdate(movie);  // the file layer reports a file that cannot be opened
    if (f == nullptr) return;
    // The top-level atoms: where the movie atom lies and whether anything follows it.
    const int64_t length = ANIO_Length(movie);
    int64_t at = 0, moovAt = -1, moovSize = 0;
    bool moovLast = false;
    while (at + 8 <= length) {
        uint8_t h[16];
        if (!ReadAt(f, at, h, 8)) break;
        int64_t size = Get32(h);
        if (size == 1 && ReadAt(f, at + 8, h + 8, 8))
            size = int64_t(uint64_t(Get32(h + 8)) << 32 | Get32(h + 12));
        else if (size == 0)
            size = length - at;
        if (size < 8 || at + size > length) break;
        if (Get32(h + 4) == FourCC("moov")) {
            moovAt = at;
            moovSize = size;
        }
        at += size;
        moovLast = moovAt >= 0 && at == length && moovAt + moovSize == length;
    }
    // A movie atom beyond any sensible size is refused before reading it into memory.
    Bytes moov;
    if (moovAt < 0 || moovSize > (int64_t(64) << 20)) {
        Err_ReportInternal(kQvrwCode, 45, moovAt < 0 ? 0 : moovSize, movie);
    } else {
        moov.resize(size_t(moovSize));
        if (!ReadAt(f, moovAt, moov.data(), moov.size())) Err_ReportSystem(kQvrwCode, 45, errno, movie);
    }
    std::vector<Atom> children;
    const Atom* mvhd = nullptr;
    if (!Failed()) {
        if (!Children(moov, 8, moov.size(), &children) || (mvhd = Find(children, FourCC("mvhd"))) == nullptr)
            Err_ReportInternal(kQvrwCode, 45, 0, movie);
    }
    size_t timesAt = 0;
    uint32_t movieScale = 0;
    if (!Failed()) {
        const bool v1 = moov[mvhd->at + 8] == 1;
        const size_t scaleAt = mvhd->at + (v1 ? 28 : 20);
        timesAt = mvhd->at + (v1 ? 92 : 80);  // preview time, preview duration, poster, selection, current
        if (timesAt + 24 > mvhd->at + mvhd->size) {
            Err_ReportInternal(kQvrwCode, 45, int64_t(mvhd->size), movie);
        } else {
            movieScale = Get32(&moov[scaleAt]);
        }
    }
    if (!Failed()) {
        const uint32_t d = FirstSampleDuration(moov, children, movieScale);
        const uint32_t T = Get32(&moov[timesAt + 8]);
        int32_t pan = 0, tilt = 0;
        // Zero columns, rows, loop size or frame duration would divide by zero: such a movie is refused.
        if (!QVRW_InitialView(parameters, T, d, &pan, &tilt)) {
            Err_ReportInternal(kQvrwCode, 60, d == 0 ? 0 : parameters.words[3], movie);
        } else {
            uint8_t navg[48];
            QVRW_BuildNavigationRecord(parameters, d, pan, tilt, navg);
            Put32(&moov[timesAt + 8], T);                                    // poster
            Put32(&moov[timesAt + 12], T);                                   // selection start
            Put32(&moov[timesAt + 16], uint32_t(parameters.words[3]) * d);   // selection duration
            Put32(&moov[timesAt + 20], T);                                   // current time
            Bytes rebuilt(moov.begin(), moov.begin() + 8);
            const Atom* udta = Find(children, FourCC("udta"));
            for (const Atom& c : children)
                if (c.type != FourCC("udta"))
                    rebuilt.insert(rebuilt.end(), moov.begin() + long(c.at), moov.begin() + long(c.at + c.size));
            const Bytes user = NewUserData(moov, udta, navg);
            rebuilt.insert(rebuilt.end(), user.begin(), user.end());
            Put32(rebuilt.data(), uint32_t(rebuilt.size()));
            // In place when the movie atom ends the file; otherwise the old one becomes free space and the
            // new one goes at the end, so no media data moves.
            int64_t writeAt = moovAt;
            if (!moovLast) {
                uint8_t freeType[4];
                Put32(freeType, FourCC("free"));
                if (fseeko(f, off_t(moovAt + 4), SEEK_SET) != 0 || std::fwrite(freeType, 1, 4, f) != 4)
                    Err_ReportSystem(kQvrwCode, 7, errno, movie);
                writeAt = length;
            }
            if (!Failed() && (fseeko(f, off_t(writeAt), SEEK_SET) != 0 ||
                              std::fwrite(rebuilt.data(), 1, rebuilt.size(), f) != rebuilt.size() || std::fflush(f) != 0))
                Err_ReportSystem(kQvrwCode, 7, errno, movie);
            if (!Failed() && moovLast && ftruncate(fileno(f), off_t(writeAt) + off_t(rebuilt.size())) != 0)
                Err_ReportSystem(kQvrwCode, 7, errno, movie);
        }
    }
    ANIO_Close(movie);
}
