// Small definitions every engine module shares: four-character codes and the fixed text limits.
#pragma once

#include <cstddef>
#include <cstdint>

// A four-character code, first character in the most significant byte ('ANIO' -> 0x414E494F).
constexpr uint32_t FourCC(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

// Counted strings: a length byte and at most 255 characters.
inline constexpr std::size_t kCountedStringBytes = 256;
inline constexpr int kCountedStringMax = 255;

// Engine paths are held in buffers of this size (1023 characters and the terminator).
inline constexpr std::size_t kEnginePathBytes = 1024;
