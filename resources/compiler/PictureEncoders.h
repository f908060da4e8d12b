// Encoders of the picture resources that the programs' resource files hold, from 32-bit images.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rescomp {

// Pixels top row first, each 0xAARRGGBB.
struct ArgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int row, int column) const { return pixels[size_t(row) * size_t(width) + size_t(column)]; }
};

struct PictureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a PNG (or any format the image library knows) as 32-bit pixels; PictureError when it cannot.
ArgbImage LoadImageFile(const std::string& path);

// True when the resource type has an encoder here.
bool IsPictureType(uint32_t type);

// The resource data of that type for the image. 'crsr' takes the hot spot (row v, column h); the icon
// types need images of their size (32, 16 or 12 square), cursors 16 x 16. PictureError otherwise.
std::vector<uint8_t> EncodePicture(uint32_t type, const ArgbImage& image, int hotSpotV, int hotSpotH);

}  // namespace rescomp
