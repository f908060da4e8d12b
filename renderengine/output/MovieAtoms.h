// Movie atoms in memory: big-endian fields, an atom's children, and atoms built into a byte vector whose
// sizes are filled in when they end. Used where the engine edits or writes movie atoms itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace movieatoms {

using Bytes = std::vector<uint8_t>;

inline uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
inline uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint64_t Get64(const uint8_t* p) { return uint64_t(Get32(p)) << 32 | Get32(p + 4); }
inline void Put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
inline void Append16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void Append32(Bytes& b, uint32_t v) {
    uint8_t q[4];
    Put32(q, v);
    b.insert(b.end(), q, q + 4);
}
inline void AppendZeros(Bytes& b, size_t n) { b.insert(b.end(), n, 0); }

// Starts an atom (a full atom when version/flags are given) and answers where it starts; EndAtom fills its size.
inline size_t BeginAtom(Bytes& b, uint32_t type) {
    const size_t at = b.size();
    Append32(b, 0);
    Append32(b, type);
    return at;
}
inline size_t BeginFullAtom(Bytes& b, uint32_t type, uint32_t versionAndFlags) {
    const size_t at = BeginAtom(b, type);
    Append32(b, versionAndFlags);
    return at;
}
inline void EndAtom(Bytes& b, size_t at) { Put32(&b[at], uint32_t(b.size() - at)); }

// The identity display matrix of movie and track headers.
inline void AppendMatrix(Bytes& b) {
    for (uint32_t v : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u}) Append32(b, v);
}

// A version 0 track header: its flags (1 enabled, 2 in movie, 4 in preview, 8 in poster), the track's id,
// its duration in the movie's time scale and its size; layer, group and volume 0.
inline void AppendTrackHeader(Bytes& b, uint32_t flags, uint32_t stamp, uint32_t trackId, uint32_t duration,
                              int32_t width, int32_t height) {
    const size_t a = BeginFullAtom(b, 0x746B6864, flags);   // 'tkhd'
    Append32(b, stamp);
    Append32(b, stamp);
    Append32(b, trackId);
    Append32(b, 0);
    Append32(b, duration);
    AppendZeros(b, 8);
    Append32(b, 0);              // layer, alternate group
    Append32(b, 0);              // volume, reserved
    AppendMatrix(b);
    Append32(b, uint32_t(width) << 16);
    Append32(b, uint32_t(height) << 16);
    EndAtom(b, a);
}

// An edit list of one edit that shows the whole media from its start at rate 1.
inline void AppendEditList(Bytes& b, uint32_t duration) {
    const size_t edts = BeginAtom(b, 0x65647473);           // 'edts'
    const size_t a = BeginFullAtom(b, 0x656C7374, 0);       // 'elst'
    Append32(b, 1);
    Append32(b, duration);
    Append32(b, 0);
    Append32(b, 0x10000);
    EndAtom(b, a);
    EndAtom(b, edts);
}

// A version 0 media header: time scale and duration of the media; language and quality 0.
inline void AppendMediaHeader(Bytes& b, uint32_t stamp, uint32_t scale, uint32_t duration) {
    const size_t a = BeginFullAtom(b, 0x6D646864, 0);       // 'mdhd'
    Append32(b, stamp);
    Append32(b, stamp);
    Append32(b, scale);
    Append32(b, duration);
    Append32(b, 0);
    EndAtom(b, a);
}

struct Atom {
    size_t at;      // offset of the header in its buffer
    size_t size;    // whole atom
    uint32_t type;
};

// The children of a body [begin, end); false when a size runs past the end.
inline bool Children(const Bytes& b, size_t begin, size_t end, std::vector<Atom>* out) {
    size_t at = begin;
    while (at + 8 <= end) {
        size_t size = Get32(&b[at]);
        if (size == 0) size = end - at;  // the last atom runs to the end
        if (size < 8 || at + size > end) return false;
        out->push_back({at, size, Get32(&b[at + 4])});
        at += size;
    }
    return true;
}

inline const Atom* Find(const std::vector<Atom>& atoms, uint32_t type) {
    for (const Atom& a : atoms)
        if (a.type == type) return &a;
    return nullptr;
}

}  // namespace movieatoms
