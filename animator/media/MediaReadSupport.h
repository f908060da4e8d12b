// Helpers shared by the readers of outside files: failure texts that say what was wrong and where, and a
// bounded cursor over bytes already in memory that refuses to read past what is left.
#pragma once

#include "animator/media/VidEngine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VideoImage {

// "<file> at 0x1a4: <what>"
std::string Vid_Where(const std::string& file, uint64_t offset, const char* what);

// Reads big-endian numbers from a block of bytes; running past the end throws Exception with the text
// "<file> at <offset>: <what> cut short", the offset counted from the block's base in the file.
template <class Exception>
class Vid_ByteCursor {
public:
    Vid_ByteCursor(const uint8_t* data, size_t size, std::string file, uint64_t base)
        : data(data), size(size), file(std::move(file)), base(base) {}

    size_t Left() const { return size - at; }
    size_t Position() const { return at; }
    const uint8_t* Take(size_t n, const char* what) {
        if (n > size - at) Fail((std::string(what) + " cut short").c_str());
        const uint8_t* p = data + at;
        at += n;
        return p;
    }
    uint8_t U8(const char* what) { return *Take(1, what); }
    uint16_t U16(const char* what) { const uint8_t* p = Take(2, what); return uint16_t(p[0] << 8 | p[1]); }
    uint32_t U32(const char* what) {
        const uint8_t* p = Take(4, what);
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    [[noreturn]] void Fail(const char* what) const { throw Exception(Vid_Where(file, base + at, what)); }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    std::string file;
    uint64_t base;
};

}  // namespace VideoImage
