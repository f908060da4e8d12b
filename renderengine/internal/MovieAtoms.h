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
