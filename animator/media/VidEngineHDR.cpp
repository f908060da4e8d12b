// The Radiance engine: header words, line-end styles, the resolution string and scanline decoding.
#include "animator/media/VidEngineHDR.h"

#include "animator/media/MediaReadSupport.h"
#include "framework/tarvik/Strm_FileStream.h"

#include <cctype>
#include <cstring>

namespace VideoImage {

namespace {

std::string NameOf(const FS_Path& path) {
    FWDynamicString text;
    FS_GetNativePath(path, text);
    return text.GetText();
}

std::vector<uint8_t> ReadWholeFile(const FS_Path& path) {
    Strm_FileStream in(path, kStrm_Read);
    std::vector<uint8_t> bytes(size_t(in.GetSize()));
    in.Read(bytes.data(), bytes.size());
    return bytes;
}

bool IsWordChar(uint8_t c) { return std::isalpha(c) || c == '#' || c == '/' || c == '=' || c == '?'; }

}  // namespace

bool Vid_IsRadianceFile(const FS_Path& path) {
    try {
        Strm_FileStream in(path, kStrm_Read);
        char head[10];
        if (in.GetSize() < sizeof head) return false;
        in.Read(head, sizeof head);
        return std::memcmp(head, "#?RADIANCE", 10) == 0;
    } catch (...) {
        return false;
    }
}

Vid_EngineHDR::Vid_EngineHDR(const FS_Path& path, int32_t mode) : fileName(NameOf(path)) {
    // Opening a read-only format for writing would truncate the file and then write nothing.
    if (mode != kVid_Read) throw Vid_ExceptionX(fileName + ": Radiance pictures are not written here");
    file = ReadWholeFile(path);
    ParseHeader();
}

// Header lines up to the first line without a word, then the resolution string.
void Vid_EngineHDR::ParseHeader() {
    enum { kUnknown, kCR, kLF, kCRLF, kLFCR } style = kUnknown;
    auto atLineEnd = [&]() -> size_t {   // bytes of the line end at 'at', 0 when none
        if (at >= file.size()) return 0;
        const uint8_t c = file[at];
        const uint8_t next = at + 1 < file.size() ? file[at + 1] : 0;
        switch (style) {
            case kUnknown:
                if (c == '\n') { style = next == '\r' ? kLFCR : kLF; return style == kLFCR ? 2 : 1; }
                if (c == '\r') { style = next == '\n' ? kCRLF : kCR; return style == kCRLF ? 2 : 1; }
                return 0;
            case kCR: return c == '\r' ? 1 : 0;
            case kLF: return c == '\n' ? 1 : 0;
            case kCRLF: return c == '\r' && next == '\n' ? 2 : 0;
            case kLFCR: return c == '\n' && next == '\r' ? 2 : 0;
        }
        return 0;
    };
    auto skipLine = [&]() {
        while (at < file.size()) {
            if (const size_t n = atLineEnd()) { at += n; return; }
            ++at;
        }
    };
    for (;;) {
        if (at >= file.size()) throw Vid_ParsingX(Vid_Where(fileName, at, "header without an end"));
        while (at < file.size() && file[at] < '!' && atLineEnd() == 0) ++at;
        std::string word;
        while (at < file.size() && IsWordChar(file[at])) word += char(file[at++]);
        if (word.empty()) {
            skipLine();
            break;
        }
        if (word == "FORMAT=") {
            while (at < file.size() && file[at] <= ' ' && atLineEnd() == 0) ++at;
            std::string value;
            while (at < file.size() && file[at] > ' ') value += char(file[at++]);
            formatCode = value == "32-bit_rle_rgbe" ? 1 : value == "32-bit_rle_xyze" ? 2 : 0;
        }
        skipLine();
    }
    // Resolution string: "-Y count +X length" or "+X count +Y length", signs and axis order ignored.
    auto token = [&]() {
        while (at < file.size() && std::isspace(file[at]) && file[at] != '\n' && file[at] != '\r') ++at;
        std::string t;
        while (at < file.size() && !std::isspace(file[at]) && t.size() < 16) t += char(file[at++]);
        return t;
    };
    auto number = [&](const char* what) {
        const std::string t = token();
        if (t.empty() || t.size() > 6 || t.find_first_not_of("0123456789") != std::string::npos)
            throw Vid_ParsingX(Vid_Where(fileName, at, what));
        return std::stoi(t);
    };
    const std::string firstAxis = token();
    const bool yFirst = firstAxis == "+Y" || firstAxis == "-Y";
    if (!yFirst && firstAxis != "+X" && firstAxis != "-X")
        throw Vid_ParsingX(Vid_Where(fileName, at, "no resolution string"));
    scanlineCount = number("resolution string without a scanline count");
    const std::string secondAxis = token();
    if (yFirst ? (secondAxis != "+X" && secondAxis != "-X") : (secondAxis != "+Y" && secondAxis != "-Y"))
        throw Vid_ParsingX(Vid_Where(fileName, at, "resolution string without a second axis"));
    scanlineLength = number("resolution string without a scanline length");
    if (scanlineCount < 1 || scanlineLength < 1 || scanlineCount > kVid_MaxImageSide || scanlineLength > kVid_MaxImageSide)
        throw Vid_ParsingX(Vid_Where(fileName, at, "image size outside 1-32767 pixels"));
    if (at < file.size() && file[at] == '\r') ++at;
    if (at < file.size() && file[at] == '\n') ++at;
    dataStart = at;
    newStyle = file.size() - at >= 4 && file[at] == 2 && file[at + 1] == 2;
    if (newStyle && (file[at + 2] << 8 | file[at + 3]) != scanlineLength)
        throw Vid_ParsingX(Vid_Where(fileName, at, "scanline length differs from the resolution string"));
    line.assign(size_t(scanlineLength), 0);
}

void Vid_EngineHDR::GetFormatName(FWString& name) {
    name.Set(formatCode == 1   ? "Radiance RGB Format as spectral radiance energy (watt/steradian/sq.meter)"
             : formatCode == 2 ? "Radiance CIE Format as luminance (lumens/steradian/sq.meter)"
                               : "Radiance Picture Format with unknown radiance values");
}

void Vid_EngineHDR::BeginRead(int32_t, int32_t) {
    at = dataStart;
    rowsRead = 0;
    lastPixel = 0;
}

void Vid_EngineHDR::ReadScanline(std::vector<PixelWord>& out) {
    Vid_ByteCursor<Vid_ParsingX> in(file.data() + at, file.size() - at, fileName, at);
    const size_t length = out.size();
    if (newStyle) {
        const uint8_t* head = in.Take(4, "scanline header");
        if (head[0] != 2 || head[1] != 2 || size_t(head[2] << 8 | head[3]) != length)
            in.Fail("scanline header differs from the first");
        std::fill(out.begin(), out.end(), 0);
        static const int shifts[4] = {16, 8, 0, 24};   // red, green, blue, exponent planes
        for (int plane = 0; plane < 4; ++plane) {
            size_t x = 0;
            while (x < length) {
                const uint8_t n = in.U8("scanline");
                if (n > 128) {
                    const size_t count = n - 128u;
                    if (count > length - x) in.Fail("run past the end of the scanline");
                    const uint8_t v = in.U8("scanline");
                    for (size_t i = 0; i < count; ++i) out[x++] |= PixelWord(v) << shifts[plane];
                } else {
                    if (n > length - x) in.Fail("run past the end of the scanline");
                    const uint8_t* bytes = in.Take(n, "scanline");
                    for (size_t i = 0; i < n; ++i) out[x++] |= PixelWord(bytes[i]) << shifts[plane];
                }
            }
        }
    } else {
        int shift = 0;
        size_t x = 0;
        while (x < length) {
            const uint8_t* g = in.Take(4, "scanline");
            if (g[0] == 1 && g[1] == 1 && g[2] == 1) {
                // Repeat marker: counts of markers in a row are digits of base 256; cut at the scanline's end.
                const uint64_t count = shift < 32 ? uint64_t(g[3]) << shift : length;
                for (uint64_t i = 0; i < count && x < length; ++i) out[x++] = lastPixel;
                shift += 8;
            } else {
                lastPixel = PixelWord(g[3]) << 24 | PixelWord(g[0]) << 16 | PixelWord(g[1]) << 8 | g[2];
                out[x++] = lastPixel;
                shift = 0;
            }
        }
    }
    at += in.Position();
}

void Vid_EngineHDR::ReadRows(void* destination, int32_t rows, int32_t rowBytes) {
    if (rows <= 0) return;
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t copyBytes = std::min(line.size() * 4, size_t(rowBytes > 0 ? rowBytes : 0));
    for (int32_t r = 0; r < rows && rowsRead < scanlineCount; ++r, ++rowsRead, out += rowBytes) {
        ReadScanline(line);
        std::memcpy(out, line.data(), copyBytes);
    }
}

}  // namespace VideoImage
