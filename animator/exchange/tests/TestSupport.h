// Helpers of the exchange tests: a byte builder for hand-made fixtures, memory and file streams,
// temporary folders and outside commands.
#pragma once
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "animator/exchange/glossanlib/GloExceptions.h"
#include "framework/tarvik/FS_Path.h"
#include "framework/tarvik/Strm_MemoryStream.h"

using Bytes = std::vector<uint8_t>;

// Big-endian fields appended in order; chunks and forms size themselves from their bodies.
struct ByteBuilder {
    Bytes b;
    ByteBuilder& U8(uint8_t v) { b.push_back(v); return *this; }
    ByteBuilder& U16(uint16_t v) { return U8(uint8_t(v >> 8)).U8(uint8_t(v)); }
    ByteBuilder& U32(uint32_t v) { return U16(uint16_t(v >> 16)).U16(uint16_t(v)); }
    ByteBuilder& F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }
    ByteBuilder& F64(double v) {
        uint64_t u = std::bit_cast<uint64_t>(v);
        return U32(uint32_t(u >> 32)).U32(uint32_t(u));
    }
    ByteBuilder& Tag(const char* t) { b.insert(b.end(), t, t + 4); return *this; }
    ByteBuilder& Raw(const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); return *this; }
    ByteBuilder& Text(const char* t) { b.insert(b.end(), t, t + std::strlen(t)); return *this; }
    ByteBuilder& Chunk(const char* tag, const ByteBuilder& body) { return Tag(tag).U32(uint32_t(body.b.size())).Raw(body.b); }
    ByteBuilder& Form(const char* type, const ByteBuilder& body) {
        return Tag("FORM").U32(uint32_t(body.b.size() + 4)).Tag(type).Raw(body.b);
    }
};

inline Bytes StreamBytes(Strm_MemoryStream& s) { return Bytes(s.GetBlock(), s.GetBlock() + s.GetSize()); }

// A stream over a copy of the bytes, read in place.
struct ByteReader {
    explicit ByteReader(Bytes bytes) : data(std::move(bytes)), stream(data.empty() ? nullptr : data.data(), data.size()) {}
    Bytes data;
    Strm_MemoryStream stream;
};

inline std::string FormatErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const Glo_ExceptionX& e) {
        return e.GetText();
    }
    return "(no format error)";
}

struct TempDir {
    TempDir() {
        char pattern[] = "/tmp/exchange-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

inline FS_Path PathOf(const std::string& text) {
    FS_Path p;
    FS_SetFromNativePath(p, text.c_str());
    return p;
}

inline std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

inline std::string BinaryDir() {
    const char* d = std::getenv("SUITE_BINARY_DIR");
    return d ? d : ".";
}

inline void WriteFile(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

inline std::string ReadFile(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
    return out;
}

// Deterministic damage for the mutation loops: flipped bytes, cut ends, bytes set to extremes.
inline Bytes Mutate(const Bytes& original, uint32_t seed) {
    Bytes b = original;
    uint32_t x = seed * 2654435761u + 12345u;
    auto next = [&x] { x ^= x << 13, x ^= x >> 17, x ^= x << 5; return x; };
    switch (next() % 4) {
    case 0: if (!b.empty()) b.resize(next() % b.size()); break;
    case 1: for (int k = 0; k < 3 && !b.empty(); ++k) b[next() % b.size()] ^= uint8_t(1u << (next() % 8)); break;
    case 2: if (!b.empty()) b[next() % b.size()] = (next() & 1) ? 0xFF : 0x00; break;
    default: if (b.size() > 8) { size_t at = next() % (b.size() - 4); for (int k = 0; k < 4; ++k) b[at + k] = 0x7F; } break;
    }
    return b;
}
