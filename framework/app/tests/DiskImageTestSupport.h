// Test helpers for the picture decoders: a private folder per test, files, outside tools, and decoding
// byte blocks through DiskImage.
#pragma once

#include "framework/app/DiskImage.h"
#include "framework/util/FWMemoryStream.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace diskimage_test {

using Bytes = std::vector<uint8_t>;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = "/tmp/diskimage-test-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        path = pattern;
    }
    ~TempFolder() {
        nftw(path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Runs a shell command; throws when it fails.
inline void RunCommand(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// A binary PPM's pixels as 0xFFRRGGBB (maximum value 255 only).
struct PpmImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

inline PpmImage ReadPpm(const std::string& path) {
    const Bytes bytes = ReadFile(path);
    PpmImage image;
    size_t at = 0;
    auto token = [&] {
        std::string t;
        while (at < bytes.size()) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n') ++at;
            } else if (std::isspace(bytes[at])) {
                if (!t.empty()) break;
                ++at;
            } else {
                t += char(bytes[at++]);
            }
        }
        return t;
    };
    if (token() != "P6") throw std::runtime_error("not a binary PPM: " + path);
    image.width = std::stoi(token());
    image.height = std::stoi(token());
    if (token() != "255") throw std::runtime_error("PPM maximum is not 255: " + path);
    ++at;
    for (int k = 0; k < image.width * image.height; ++k, at += 3)
        image.pixels.push_back(0xFF000000u | uint32_t(bytes.at(at)) << 16 | uint32_t(bytes.at(at + 1)) << 8 | bytes.at(at + 2));
    return image;
}

inline void WritePpm(const std::string& path, const PpmImage& image) {
    std::string text = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    Bytes bytes(text.begin(), text.end());
    for (uint32_t p : image.pixels) {
        bytes.push_back(uint8_t(p >> 16));
        bytes.push_back(uint8_t(p >> 8));
        bytes.push_back(uint8_t(p));
    }
    WriteFile(path, bytes);
}

// Decodes bytes as a resource of the type would be, without a resource file: the decoder by type.
inline void DecodeAs(DiskImage& image, void (DiskImage::*decoder)(FWStream&), const Bytes& bytes) {
    FWMemoryStream stream(kFWReadOnly, kFWBigEndian, bytes.data(), uint32_t(bytes.size()));
    (image.*decoder)(stream);
}

// Big-endian byte writer for hand-made fixtures.
struct Writer {
    Bytes bytes;
    Writer& U8(uint32_t v) { bytes.push_back(uint8_t(v)); return *this; }
    Writer& U16(uint32_t v) { U8(v >> 8); return U8(v); }
    Writer& U32(uint32_t v) { U16(v >> 16); return U16(v); }
    Writer& Rect(int top, int left, int bottom, int right) { return U16(uint32_t(top)).U16(uint32_t(left)).U16(uint32_t(bottom)).U16(uint32_t(right)); }
    Writer& Raw(const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); return *this; }
    Writer& Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); return *this; }
};

// The suite's resource compiler (built beside the tests).
inline std::string ResourceCompiler() {
    const char* binary = std::getenv("SUITE_BINARY_DIR");
    return std::string(binary ? binary : ".") + "/resources/suite_rescomp";
}

}  // namespace diskimage_test
