// Encoders of picture resources from 32-bit images: 'PICT' version 2 (direct pixels, PackBits planes),
// 'argb' run-length pixels, black-and-white icons with masks, 8-bit and 4-bit icons on the Mac system
// colour tables, colour icons, colour cursors and pixel patterns.
//
// Sections: loading; byte helpers; colour tables; the encoders by type.
#include "resources/compiler/PictureEncoders.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <map>

namespace rescomp {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t Code(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3]);
}

uint8_t Alpha(uint32_t p) { return uint8_t(p >> 24); }
uint8_t Red(uint32_t p) { return uint8_t(p >> 16); }
uint8_t Green(uint32_t p) { return uint8_t(p >> 8); }
uint8_t Blue(uint32_t p) { return uint8_t(p); }

// ---- byte helpers -----------------------------------------------------------------------------------

void Put(Bytes& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}

void PutRect(Bytes& out, int top, int left, int bottom, int right) {
    Put(out, uint16_t(top), 2);
    Put(out, uint16_t(left), 2);
    Put(out, uint16_t(bottom), 2);
    Put(out, uint16_t(right), 2);
}


// PackBits: runs of 2 or more equal bytes as (1 - n, byte), the rest as literals of up to 128 bytes.
Bytes PackBits(const Bytes& row) {
    Bytes out;
    size_t i = 0;
    while (i < row.size()) {
        size_t run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 2) {
            out.push_back(uint8_t(int8_t(1 - int(run))));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t start = i, length = 0;
        while (i < row.size() && length < 128) {
            if (i + 1 < row.size() && row[i + 1] == row[i]) break;
            ++i;
            ++length;
        }
        out.push_back(uint8_t(length - 1));
        out.insert(out.end(), row.begin() + long(start), row.begin() + long(start + length));
    }
    return out;
}

// The items of the 32-bit run form: flag n <= 127 repeats the next value n + 1 times, n >= 128 is
// followed by n - 127 values. Values are alpha, red, green, blue.
void PutRuns(Bytes& out, const std::vector<uint32_t>& values) {
    auto putValue = [&](uint32_t v) { Put(out, uint32_t(Alpha(v)) << 24 | (v & 0x00FFFFFF), 4); };
    size_t i = 0;
    while (i < values.size()) {
        size_t run = 1;
        while (i + run < values.size() && run < 128 && values[i + run] == values[i]) ++run;
        if (run >= 2) {
            out.push_back(uint8_t(run - 1));
            putValue(values[i]);
            i += run;
            continue;
        }
        size_t start = i, length = 0;
        while (i < values.size() && length < 128) {
            if (i + 1 < values.size() && values[i + 1] == values[i]) break;
            ++i;
            ++length;
        }
        out.push_back(uint8_t(127 + length));
        for (size_t k = start; k < start + length; ++k) putValue(values[k]);
    }
}

bool IsOpaque(const ArgbImage& image) {
    return std::all_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return Alpha(p) == 255; });
}

// A pixel counts as inside the mask when it is at least half opaque, and as black in a 1-bit image
// when it is inside and dark.
bool InMask(uint32_t p) { return Alpha(p) >= 128; }
bool IsDark(uint32_t p) { return InMask(p) && (Red(p) * 299 + Green(p) * 587 + Blue(p) * 114) / 1000 < 128; }

Bytes BitRows(const ArgbImage& image, int rowBytes, bool (*bit)(uint32_t)) {
    Bytes out(size_t(rowBytes) * size_t(image.height), 0);
    for (int i = 0; i < image.height; ++i)
        for (int j = 0; j < image.width; ++j)
            if (bit(image.At(i, j))) out[size_t(i) * size_t(rowBytes) + size_t(j / 8)] |= uint8_t(0x80 >> (j % 8));
    return out;
}

// ---- colour tables ----------------------------------------------------------------------------------

std::vector<uint32_t> SystemTable8() {
    std::vector<uint32_t> table;
    for (int r = 255; r >= 0; r -= 51)
        for (int g = 255; g >= 0; g -= 51)
            for (int b = 255; b >= 0; b -= 51)
                if (r || g || b) table.push_back(uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
    for (int ramp = 0; ramp < 4; ++ramp) {
        for (int n = 15; n >= 1; --n) {
            if (n % 3 == 0) continue;
            const uint32_t v = uint32_t(17 * n);
            table.push_back(ramp == 0 ? v << 16 : ramp == 1 ? v << 8 : ramp == 2 ? v : v << 16 | v << 8 | v);
        }
    }
    table.push_back(0);
    return table;
}

std::vector<uint32_t> SystemTable4() {
    return {0x000000, 0xFCF305, 0xFF6402, 0xDD0806, 0xF20884, 0x460041, 0x0000D4, 0x02ABEA,
            0x1FB714, 0x006411, 0x562C05, 0x90713A, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
}

// The nearest table entry by squared distance; the first of equals.
uint8_t Nearest(const std::vector<uint32_t>& table, uint32_t p) {
    int best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < table.size(); ++i) {
        const long dr = long(Red(p)) - Red(table[i]), dg = long(Green(p)) - Green(table[i]),
                   db = long(Blue(p)) - Blue(table[i]);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return uint8_t(best);
}

// The image's own colours (red, green, blue of the pixels inside the mask; transparent pixels take
// entry 0), or an empty list when there are more than 256.
std::vector<uint32_t> OwnColors(const ArgbImage& image) {
    std::vector<uint32_t> colors;
    std::map<uint32_t, int> seen;
    for (uint32_t p : image.pixels) {
        const uint32_t rgb = p & 0x00FFFFFF;
        if (seen.count(rgb)) continue;
        if (colors.size() == 256) return {};
        seen[rgb] = int(colors.size());
        colors.push_back(rgb);
    }
    return colors;
}

// A colour table: seed, flags, size - 1, then (value, red, green, blue) entries with 16-bit components.
void PutColorTable(Bytes& out, const std::vector<uint32_t>& colors) {
    Put(out, 0, 4);
    Put(out, 0, 2);
    Put(out, uint16_t(int(colors.size()) - 1), 2);
    for (size_t i = 0; i < colors.size(); ++i) {
        Put(out, i, 2);
        Put(out, Red(colors[i]) * 257u, 2);
        Put(out, Green(colors[i]) * 257u, 2);
        Put(out, Blue(colors[i]) * 257u, 2);
    }
}

// Indexed or direct pixel rows for a colour icon, cursor or pattern: 8-bit indexes into colors when
// there are any, else 32-bit (0, red, green, blue).
Bytes PixelRows(const ArgbImage& image, const std::vector<uint32_t>& colors, int rowBytes) {
    Bytes out(size_t(rowBytes) * size_t(image.height), 0);
    std::map<uint32_t, uint8_t> index;
    for (size_t i = 0; i < colors.size(); ++i) index[colors[i]] = uint8_t(i);
    for (int r = 0; r < image.height; ++r) {
        uint8_t* row = out.data() + size_t(r) * size_t(rowBytes);
        for (int c = 0; c < image.width; ++c) {
            const uint32_t p = image.At(r, c);
            if (!colors.empty()) {
                row[c] = index[p & 0x00FFFFFF];
            } else {
                row[4 * c + 1] = Red(p);
                row[4 * c + 2] = Green(p);
                row[4 * c + 3] = Blue(p);
            }
        }
    }
    return out;
}

// A pixel map record (50 bytes with its base address) for 8-bit indexed or 32-bit direct pixels.
void PutPixMap(Bytes& out, int width, int height, bool indexed, int rowBytes, uint32_t tableOffset) {
    Put(out, 0, 4);                                // base address
    Put(out, 0x8000u | uint32_t(rowBytes), 2);
    PutRect(out, 0, 0, height, width);
    Put(out, 0, 2);                                // version
    Put(out, 0, 2);                                // pack type
    Put(out, 0, 4);                                // pack size
    Put(out, 0x00480000, 4);                       // 72 dpi
    Put(out, 0x00480000, 4);
    Put(out, indexed ? 0 : 16, 2);                 // pixel type
    Put(out, indexed ? 8 : 32, 2);                 // pixel size
    Put(out, indexed ? 1 : 3, 2);                  // components
    Put(out, 8, 2);                                // component size
    Put(out, 0, 4);                                // plane bytes
    Put(out, tableOffset, 4);                      // colour table
    Put(out, 0, 4);                                // reserved
}

void RequireSize(const ArgbImage& image, int width, int height, const char* what) {
    if (image.width != width || image.height != height)
        throw PictureError(std::string(what) + " needs an image of " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels");
}

// ---- the encoders by type ---------------------------------------------------------------------------

Bytes EncodePict(const ArgbImage& image) {
    if (image.width > 4095 || image.height > 32767) throw PictureError("the picture is too large for a 'PICT'");
    const bool alpha = !IsOpaque(image);
    const int rowBytes = image.width * 4;
    Bytes out;
    Put(out, 0, 2);   // picture size, patched below
    PutRect(out, 0, 0, image.height, image.width);
    Put(out, 0x0011, 2);
    Put(out, 0x02FF, 2);
    Put(out, 0x0C00, 2);                 // header: extended version 2, 72 dpi, the frame
    Put(out, 0xFFFE0000u, 4);
    Put(out, 0x00480000, 4);
    Put(out, 0x00480000, 4);
    PutRect(out, 0, 0, image.height, image.width);
    Put(out, 0, 4);
    Put(out, 0x009A, 2);                 // DirectBitsRect
    Put(out, 0x000000FF, 4);
    Put(out, 0x8000u | uint32_t(rowBytes), 2);
    PutRect(out, 0, 0, image.height, image.width);
    Put(out, 0, 2);
    Put(out, rowBytes < 8 ? 1 : 4, 2);   // pack type: rows under 8 bytes are never packed
    Put(out, 0, 4);
    Put(out, 0x00480000, 4);
    Put(out, 0x00480000, 4);
    Put(out, 16, 2);                     // pixel type: direct
    Put(out, 32, 2);
    Put(out, alpha ? 4 : 3, 2);
    Put(out, 8, 2);
    Put(out, 0, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    PutRect(out, 0, 0, image.height, image.width);   // source
    PutRect(out, 0, 0, image.height, image.width);   // destination
    Put(out, 0, 2);                                  // copy mode
    for (int r = 0; r < image.height; ++r) {
        if (rowBytes < 8) {
            for (int c = 0; c < image.width; ++c) Put(out, image.At(r, c) | (alpha ? 0 : 0xFF000000u), 4);
            continue;
        }
        Bytes planes;
        const int first = alpha ? 0 : 1;
        for (int k = first; k < 4; ++k)
            for (int c = 0; c < image.width; ++c) planes.push_back(uint8_t(image.At(r, c) >> (24 - 8 * k)));
        const Bytes packed = PackBits(planes);
        Put(out, packed.size(), rowBytes > 250 ? 2 : 1);
        out.insert(out.end(), packed.begin(), packed.end());
    }
    if (out.size() % 2) out.push_back(0);
    Put(out, 0x00FF, 2);
    out[0] = uint8_t(out.size() >> 8);
    out[1] = uint8_t(out.size());
    return out;
}

Bytes EncodeArgb(const ArgbImage& image) {
    Bytes out;
    Put(out, uint32_t(image.width), 4);
    Put(out, uint32_t(image.height), 4);
    PutRuns(out, image.pixels);
    return out;
}

Bytes EncodeIconBits(const ArgbImage& image, int size) {
    RequireSize(image, size, size, "a black-and-white icon");
    const int rowBytes = (size + 7) / 8;
    Bytes out = BitRows(image, rowBytes, IsDark);
    const Bytes mask = BitRows(image, rowBytes, InMask);
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

Bytes EncodeIconIndexed(const ArgbImage& image, int size, int depth) {
    RequireSize(image, size, size, "an icon");
    const std::vector<uint32_t> table = depth == 8 ? SystemTable8() : SystemTable4();
    Bytes out(size_t(size) * size_t(size) * size_t(depth) / 8, 0);
    for (int k = 0; k < size * size; ++k) {
        const uint8_t index = Nearest(table, image.pixels[size_t(k)]);
        if (depth == 8) {
            out[size_t(k)] = index;
        } else {
            out[size_t(k / 2)] |= uint8_t(k % 2 ? index : index << 4);
        }
    }
    return out;
}

// 'cicn': pixel map, mask bitmap, icon bitmap, icon data handle; mask bits, icon bits, colour table,
// pixel data.
Bytes EncodeColorIcon(const ArgbImage& image) {
    if (image.width < 1 || image.height < 1 || image.width > 1024 || image.height > 1024)
        throw PictureError("a colour icon needs an image of 1 to 1024 pixels a side");
    const std::vector<uint32_t> colors = OwnColors(image);
    const bool indexed = !colors.empty();
    const int rowBytes = indexed ? (image.width + 1) / 2 * 2 : image.width * 4;
    const int bitRowBytes = (image.width + 15) / 16 * 2;
    Bytes out;
    PutPixMap(out, image.width, image.height, indexed, rowBytes, 0);
    for (int k = 0; k < 2; ++k) {                  // mask bitmap, icon bitmap
        Put(out, 0, 4);
        Put(out, uint32_t(bitRowBytes), 2);
        PutRect(out, 0, 0, image.height, image.width);
    }
    Put(out, 0, 4);                                // icon data handle
    const Bytes mask = BitRows(image, bitRowBytes, InMask);
    const Bytes bits = BitRows(image, bitRowBytes, IsDark);
    out.insert(out.end(), mask.begin(), mask.end());
    out.insert(out.end(), bits.begin(), bits.end());
    PutColorTable(out, colors);
    const Bytes rows = PixelRows(image, colors, rowBytes);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// 'crsr': the cursor record (96 bytes), its pixel map, the pixel rows, then the colour table.
Bytes EncodeColorCursor(const ArgbImage& image, int hotSpotV, int hotSpotH) {
    RequireSize(image, 16, 16, "a colour cursor");
    if (hotSpotV < 0 || hotSpotV > 15 || hotSpotH < 0 || hotSpotH > 15)
        throw PictureError("a cursor's hot spot lies inside its 16 x 16 pixels");
    std::vector<uint32_t> colors = OwnColors(image);
    const bool indexed = !colors.empty();
    const int rowBytes = indexed ? 16 : 64;
    constexpr uint32_t kPixMapAt = 96, kPixDataAt = kPixMapAt + 50;
    const uint32_t tableAt = kPixDataAt + uint32_t(rowBytes) * 16;
    Bytes out;
    Put(out, 0x8001, 2);                           // colour cursor
    Put(out, kPixMapAt, 4);
    Put(out, kPixDataAt, 4);
    Put(out, 0, 4);                                // expanded data, its depth, its handle
    Put(out, 0, 2);
    Put(out, 0, 4);
    const Bytes bits = BitRows(image, 2, IsDark);
    const Bytes mask = BitRows(image, 2, InMask);
    out.insert(out.end(), bits.begin(), bits.end());
    out.insert(out.end(), mask.begin(), mask.end());
    Put(out, uint16_t(hotSpotV), 2);
    Put(out, uint16_t(hotSpotH), 2);
    Put(out, 0, 4);                                // expanded table
    Put(out, 0, 4);                                // id
    PutPixMap(out, 16, 16, indexed, rowBytes, indexed ? tableAt : 0);
    const Bytes rows = PixelRows(image, colors, rowBytes);
    out.insert(out.end(), rows.begin(), rows.end());
    if (indexed) PutColorTable(out, colors);
    return out;
}

// 'ppat' of type 1: the pattern record (28 bytes), its pixel map, the pixel rows, the colour table.
Bytes EncodePattern(const ArgbImage& image) {
    if (image.width < 1 || image.height < 1 || image.width > 256 || image.height > 256)
        throw PictureError("a pixel pattern needs an image of 1 to 256 pixels a side");
    const std::vector<uint32_t> colors = OwnColors(image);
    const bool indexed = !colors.empty();
    const int rowBytes = indexed ? (image.width + 1) / 2 * 2 : image.width * 4;
    constexpr uint32_t kPixMapAt = 28, kPixDataAt = kPixMapAt + 50;
    const uint32_t tableAt = kPixDataAt + uint32_t(rowBytes) * uint32_t(image.height);
    Bytes out;
    Put(out, 1, 2);                                // pixel pattern
    Put(out, kPixMapAt, 4);
    Put(out, kPixDataAt, 4);
    Put(out, 0, 4);                                // expanded data
    Put(out, 0xFFFF, 2);                           // expanded data not valid
    Put(out, 0, 4);                                // expanded map
    for (int r = 0; r < 8; ++r) {                  // the 1-bit stand-in: dark pixels of the top-left 8 x 8
        uint8_t byte = 0;
        for (int c = 0; c < 8; ++c)
            if (r < image.height && c < image.width && IsDark(image.At(r, c))) byte |= uint8_t(0x80 >> c);
        out.push_back(byte);
    }
    PutPixMap(out, image.width, image.height, indexed, rowBytes, tableAt);
    const Bytes rows = PixelRows(image, colors, rowBytes);
    out.insert(out.end(), rows.begin(), rows.end());
    PutColorTable(out, indexed ? colors : std::vector<uint32_t>{});
    return out;
}

}  // namespace

ArgbImage LoadImageFile(const std::string& path) {
    QImage loaded(QString::fromStdString(path));
    if (loaded.isNull()) throw PictureError("cannot read the image " + path);
    const QImage argb = loaded.convertToFormat(QImage::Format_ARGB32);
    ArgbImage image;
    image.width = argb.width();
    image.height = argb.height();
    image.pixels.resize(size_t(image.width) * size_t(image.height));
    for (int r = 0; r < image.height; ++r) {
        const auto* line = reinterpret_cast<const uint32_t*>(argb.constScanLine(r));
        std::copy(line, line + image.width, image.pixels.begin() + long(r) * image.width);
    }
    return image;
}

bool IsPictureType(uint32_t type) {
    for (const char* code : {"PICT", "OVPV", "argb", "ICN#", "ics#", "icm#", "icl8", "ics8", "icm8", "icl4", "ics4", "icm4",
                             "cicn", "crsr", "ppat"}) {
        char c[5] = {code[0], code[1], code[2], code[3], 0};
        if (Code(c) == type) return true;
    }
    return false;
}

std::vector<uint8_t> EncodePicture(uint32_t type, const ArgbImage& image, int hotSpotV, int hotSpotH) {
    if (type == Code("PICT") || type == Code("OVPV")) return EncodePict(image);
    if (type == Code("argb")) return EncodeArgb(image);
    if (type == Code("ICN#")) return EncodeIconBits(image, 32);
    if (type == Code("ics#")) return EncodeIconBits(image, 16);
    if (type == Code("icm#")) return EncodeIconBits(image, 12);
    if (type == Code("icl8")) return EncodeIconIndexed(image, 32, 8);
    if (type == Code("ics8")) return EncodeIconIndexed(image, 16, 8);
    if (type == Code("icm8")) return EncodeIconIndexed(image, 12, 8);
    if (type == Code("icl4")) return EncodeIconIndexed(image, 32, 4);
    if (type == Code("ics4")) return EncodeIconIndexed(image, 16, 4);
    if (type == Code("icm4")) return EncodeIconIndexed(image, 12, 4);
    if (type == Code("cicn")) return EncodeColorIcon(image);
    if (type == Code("crsr")) return EncodeColorCursor(image, hotSpotV, hotSpotH);
    if (type == Code("ppat")) return EncodePattern(image);
    throw PictureError("this resource type takes no image");
}

}  // namespace rescomp
