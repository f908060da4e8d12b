// The PICT version 2 decoder of DiskImage: the opcode walk, pixel-map headers, colour tables and the row
// unpackers that the icon and pattern decoders share.
//
// Only bits opcodes in the copy modes are drawn; every other opcode is parsed and skipped so that the
// walk stays in step. Rows are read by the pixel map's own height and row bytes into a buffer sized from
// them, so no stored number can make a row land outside the buffer or the image.
#include "framework/app/DiskImage.h"

#include "framework/app/internal/DecoderStream.h"

#include <algorithm>
#include <cstring>

using namespace diskimage_internal;

namespace {

FWRect ReadRect(FWStream& stream) {
    FWRect r;
    r.top = stream.ReadSInt16();
    r.left = stream.ReadSInt16();
    r.bottom = stream.ReadSInt16();
    r.right = stream.ReadSInt16();
    return r;
}

int32_t RowBytesOf(const PictPixMapHeader& header) { return header.rowBytes & 0x3FFF; }

// Packed rows carry a byte count when the rows are at most 250 bytes, else a 16-bit count. Our render
// engine writes every count as 16 bits; for short rows its high byte is 0, which no real byte count can
// be (a packed row of 8 or more bytes takes at least 2), so a 0 byte means that a 16-bit count follows.
uint32_t ReadRowCount(FWStream& stream, PictCountKind kind) {
    if (kind == PictCountKind::Word) return stream.ReadUInt16();
    uint32_t n = stream.ReadUInt8();
    if (n == 0) n = stream.ReadUInt8();
    return n;
}

PictCountKind CountKindFor(int32_t rowBytes) { return rowBytes > 250 ? PictCountKind::Word : PictCountKind::Byte; }

// Walks one packed row of count bytes without storing it; returns the unpacked length, or -1 when the
// items do not end exactly at the count.
int64_t MeasurePackedRow(FWStream& stream, uint32_t count, bool words) {
    const int64_t item = words ? 2 : 1;
    int64_t n = count, produced = 0;
    while (n > 0) {
        const int8_t flag = stream.ReadSInt8();
        if (flag < 0) {
            Skip(stream, item);
            produced += (1 - flag) * item;
            n -= 1 + item;
        } else {
            Skip(stream, (flag + 1) * item);
            produced += (flag + 1) * item;
            n -= 1 + (flag + 1) * item;
        }
    }
    return n == 0 ? produced : -1;
}

// Pixel maps with rows under 8 bytes are stored unpacked. Some writers pack them anyway: our render
// engine behind 16-bit counts, other programs behind byte counts. Take a packed form when every row
// parses exactly as such and unpacks to at least the pixels of the row; a byte count is never 0, so a
// 0 byte starts a 16-bit count.
enum class NarrowRows { Unpacked, ByteCounts, WordCounts };

NarrowRows NarrowRowForm(FWStream& stream, const PictPixMapHeader& header) {
    if (!header.isPixMap || RowBytesOf(header) >= 8 || header.height <= 0) return NarrowRows::Unpacked;
    if (header.packType != 3 && header.packType != 4) return NarrowRows::Unpacked;
    const uint32_t start = stream.GetPosition();
    int64_t needed = (int64_t(header.width) * header.pixelSize + 7) / 8;
    if (header.packType == 4) needed = int64_t(header.width) * std::min<int32_t>(header.componentCount, 4);
    const bool words = header.packType == 3 && header.pixelSize == 16;
    NarrowRows form = NarrowRows::Unpacked;
    try {
        form = stream.ReadUInt8() == 0 ? NarrowRows::WordCounts : NarrowRows::ByteCounts;
        stream.SetPosition(start);
        for (int32_t row = 0; row < header.height; ++row) {
            const uint32_t count = form == NarrowRows::WordCounts ? stream.ReadUInt16() : stream.ReadUInt8();
            const int64_t produced = count < 2 ? -1 : MeasurePackedRow(stream, count, words);
            if (produced < needed || produced > needed + 128) {
                form = NarrowRows::Unpacked;
                break;
            }
        }
    } catch (const FWException&) {
        form = NarrowRows::Unpacked;
    }
    stream.SetPosition(start);
    return form;
}

uint32_t TableColor(const PictColorTable& table, uint32_t index) {
    if (index >= table.size()) return FW_MakeColor32(255, 0, 0, 0);   // beyond the table: opaque black
    const PictColor& c = table[index];
    return FW_MakeColor32(255, c.red, c.green, c.blue);
}

}  // namespace

PictPixMapHeader DiskImage::ReadPixMapHeader(FWStream& stream, bool withBaseAddress) {
    PictPixMapHeader header;
    if (withBaseAddress) Skip(stream, 4);
    header.rowBytes = stream.ReadUInt16();
    header.bounds = ReadRect(stream);
    header.width = int32_t(header.bounds.right) - header.bounds.left;
    header.height = int32_t(header.bounds.bottom) - header.bounds.top;
    if (header.width < 0 || header.height < 0) throw DiskImageDamagedX("pixel map with inverted bounds");
    header.isPixMap = (header.rowBytes & 0x8000) != 0;
    if (header.isPixMap) {
        Skip(stream, 2);   // version
        header.packType = stream.ReadSInt16();
        Skip(stream, 14);  // pack size, horizontal and vertical resolution, pixel type
        header.pixelSize = stream.ReadSInt16();
        header.componentCount = stream.ReadSInt16();
        Skip(stream, 14);  // component size, plane bytes, colour table handle, reserved
        if (header.packType == 0) header.packType = header.pixelSize == 32 ? 4 : 3;
    } else {
        header.pixelSize = 1;
        header.componentCount = 1;
        header.packType = 3;
    }
    return header;
}

void DiskImage::ReadColorTable(FWStream& stream, PictColorTable* table, int32_t pixelSize, bool indexByValue) {
    Skip(stream, 6);   // seed, flags
    const int32_t n = int32_t(stream.ReadSInt16()) + 1;
    if (!table) {
        Skip(stream, int64_t(std::max(n, 0)) * 8);
        return;
    }
    if (n <= 0) return;
    size_t size = 0;
    switch (pixelSize) {
    case 1: size = 2; break;
    case 2: size = 4; break;
    case 4: size = 16; break;
    case 8: size = 256; break;
    default: break;
    }
    table->assign(size, PictColor{});
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t value = stream.ReadUInt16();
        PictColor color;
        color.red = uint8_t(stream.ReadUInt16() >> 8);
        color.green = uint8_t(stream.ReadUInt16() >> 8);
        color.blue = uint8_t(stream.ReadUInt16() >> 8);
        const size_t index = indexByValue ? value : size_t(i);
        if (index < table->size()) (*table)[index] = color;
    }
}

void DiskImage::SkipCountedString(FWStream& stream) { Skip(stream, stream.ReadUInt8()); }

void DiskImage::SkipPackedRow(FWStream& stream, PictCountKind kind) { Skip(stream, ReadRowCount(stream, kind)); }

void DiskImage::UnpackBits(FWStream& stream, uint8_t* row, size_t rowSize, PictCountKind kind) {
    int64_t n = ReadRowCount(stream, kind);
    size_t at = 0;
    uint8_t literal[128];
    while (n > 0) {
        const int8_t flag = stream.ReadSInt8();
        if (flag < 0) {
            const uint8_t value = stream.ReadUInt8();
            const size_t times = size_t(1 - flag);
            const size_t fit = std::min(times, rowSize - at);
            std::memset(row + at, value, fit);
            at += fit;
            n -= 2;
        } else {
            const size_t length = size_t(flag) + 1;
            ReadBytes(stream, literal, uint32_t(length));
            const size_t fit = std::min(length, rowSize - at);
            std::memcpy(row + at, literal, fit);
            at += fit;
            n -= int64_t(length) + 1;
        }
    }
}

// Words are kept in the buffer in their stored (big-endian) byte order, as unpacked rows are.
void DiskImage::UnpackWords(FWStream& stream, uint8_t* row, size_t rowSize, PictCountKind kind) {
    int64_t n = ReadRowCount(stream, kind);
    size_t at = 0;
    auto put = [&](uint16_t word) {
        if (rowSize - at < 2) return;
        row[at] = uint8_t(word >> 8);
        row[at + 1] = uint8_t(word);
        at += 2;
    };
    while (n > 0) {
        const int8_t flag = stream.ReadSInt8();
        if (flag < 0) {
            const uint16_t word = stream.ReadUInt16();
            for (int32_t i = 0; i < 1 - flag; ++i) put(word);
            n -= 3;
        } else {
            for (int32_t i = 0; i <= flag; ++i) put(stream.ReadUInt16());
            n -= 2 * int64_t(flag) + 3;
        }
    }
}

void DiskImage::ScatterPlane(size_t count, const uint8_t* plane, uint8_t* destination) {
    for (size_t i = 0; i < count; ++i) destination[4 * i] = plane[i];
}

void DiskImage::SkipPixelData(FWStream& stream, const PictPixMapHeader& header) {
    const int32_t rb = RowBytesOf(header);
    int32_t packType = header.packType;
    PictCountKind kind = CountKindFor(rb);
    if (rb < 8) {
        const NarrowRows form = NarrowRowForm(stream, header);
        if (form == NarrowRows::Unpacked) packType = 1;
        kind = form == NarrowRows::WordCounts ? PictCountKind::Word : PictCountKind::Byte;
    }
    switch (packType) {
    case 1: Skip(stream, int64_t(rb) * header.height); break;
    case 2: Skip(stream, int64_t(rb) * header.height * 3 / 4); break;
    case 3:
    case 4:
        for (int32_t row = 0; row < header.height; ++row) SkipPackedRow(stream, kind);
        break;
    default: break;
    }
}

void DiskImage::DrawPixelData(FWStream& stream, const FWRect& destination, const PictPixMapHeader& header,
                              const PictColorTable& table, std::vector<uint8_t>& rowBuffer) {
    const int32_t rb = RowBytesOf(header);
    const int32_t width = header.width;
    int32_t packType = header.packType;
    PictCountKind kind = CountKindFor(rb);
    if (rb < 8) {
        const NarrowRows form = NarrowRowForm(stream, header);
        if (form == NarrowRows::Unpacked) packType = 1;
        kind = form == NarrowRows::WordCounts ? PictCountKind::Word : PictCountKind::Byte;
    }
    if (packType < 1 || packType > 4) throw DiskImageDamagedX("pixel data of an unknown packing type");
    // 8 bytes a pixel: type-4 planes unpack into the first half and are spread into the second.
    const size_t rowSize = std::max<size_t>(size_t(rb), size_t(width) * 8) + 8;
    rowBuffer.assign(rowSize, 0);
    uint8_t* row = rowBuffer.data();

    const int32_t imageWidth = Width(), imageHeight = Height();
    for (int32_t i = 0; i < header.height; ++i) {
        std::fill(rowBuffer.begin(), rowBuffer.end(), uint8_t(0));
        const uint8_t* source = row;
        switch (packType) {
        case 1: ReadBytes(stream, row, uint32_t(rb)); break;
        case 2:
            for (int32_t p = 0; p < rb / 4; ++p) {
                row[4 * p] = 255;
                ReadBytes(stream, row + 4 * p + 1, 3);
            }
            break;
        case 3:
            if (header.pixelSize == 16) {
                UnpackWords(stream, row, rowSize, kind);
            } else {
                UnpackBits(stream, row, rowSize, kind);
            }
            break;
        case 4: {
            const size_t planeBytes = size_t(width) * 4;
            UnpackBits(stream, row, planeBytes, kind);
            uint8_t* pixelsOut = row + planeBytes;
            if (header.componentCount >= 4) {
                for (size_t k = 0; k < 4; ++k) ScatterPlane(size_t(width), row + k * size_t(width), pixelsOut + k);
            } else {
                for (int32_t p = 0; p < width; ++p) pixelsOut[4 * p] = 255;
                const size_t planes = size_t(std::clamp<int32_t>(header.componentCount, 1, 3));
                for (size_t k = 0; k < planes; ++k) ScatterPlane(size_t(width), row + k * size_t(width), pixelsOut + k + 1);
            }
            source = pixelsOut;
            break;
        }
        default: break;
        }

        const int32_t imageRow = int32_t(destination.top) + i - bounds.top;
        if (imageRow < 0 || imageRow >= imageHeight) continue;
        uint32_t* out = PixelRow(imageRow);
        const int32_t firstColumn = int32_t(destination.left) - bounds.left;
        for (int32_t c = 0; c < width; ++c) {
            const int32_t column = firstColumn + c;
            if (column < 0 || column >= imageWidth) continue;
            uint32_t color;
            switch (header.pixelSize) {
            case 32: {
                const uint8_t* p = source + 4 * size_t(c);
                color = FW_MakeColor32(p[0], p[1], p[2], p[3]);
                break;
            }
            case 16: {
                const uint32_t w = uint32_t(source[2 * c]) << 8 | source[2 * c + 1];
                auto widen = [](uint32_t v) { return uint8_t((v << 3) | (v >> 2)); };
                color = FW_MakeColor32(255, widen(w >> 10 & 31), widen(w >> 5 & 31), widen(w & 31));
                break;
            }
            case 8: color = TableColor(table, source[c]); break;
            case 4: color = TableColor(table, (source[c / 2] >> (c % 2 ? 0 : 4)) & 0x0F); break;
            case 2: color = TableColor(table, (source[c / 4] >> (6 - 2 * (c % 4))) & 0x03); break;
            case 1: {
                const uint32_t bit = (source[c / 8] >> (7 - c % 8)) & 1;
                if (header.isPixMap) {
                    color = TableColor(table, bit);
                } else {
                    color = bit ? FW_MakeColor32(255, 0, 0, 0) : FW_MakeColor32(255, 255, 255, 255);
                }
                break;
            }
            default: continue;   // sizes a pixel map cannot have: nothing is drawn
            }
            out[column] = color;
        }
    }
}

void DiskImage::ReadPicture(FWStream& stream) {
    Skip(stream, 2);   // picture size: too small for modern pictures, not used
    const FWRect frame = ReadRect(stream);
    if (stream.ReadUInt16() != 0x0011 || stream.ReadUInt16() != 0x02FF) return;   // not version 2
    if (frame.IsEmpty()) throw DiskImageDamagedX("picture with an empty frame");
    AllocateStorage(frame);

    PictColorTable table;
    std::vector<uint8_t> rowBuffer;
    auto word = [&] { return int64_t(stream.ReadUInt16()); };
    auto longLength = [&] { return int64_t(stream.ReadUInt32()); };

    for (;;) {
        const uint16_t op = stream.ReadUInt16();
        if (op == 0x00FF) break;
        int64_t length = 0;
        if (op == 0x0000) {
        } else if (op == 0x0001) {
            length = word() - 2;
        } else if (op == 0x0002 || op == 0x0009 || op == 0x000A || op == 0x0010 || op == 0x0020) {
            length = 8;
        } else if (op == 0x0003 || op == 0x0005 || op == 0x0008 || op == 0x000D || op == 0x0015 || op == 0x0016 ||
                   op == 0x0023) {
            length = 2;
        } else if (op == 0x0004 || op == 0x0011) {
            length = 1;
        } else if (op == 0x0006 || op == 0x0007 || op == 0x000B || op == 0x000C || op == 0x000E || op == 0x000F ||
                   op == 0x0021) {
            length = 4;
        } else if (op >= 0x0012 && op <= 0x0014) {
            if (stream.ReadUInt16() == 2) {
                length = 14;
            } else {
                Skip(stream, 8);
                const PictPixMapHeader header = ReadPixMapHeader(stream, true);
                if (header.isPixMap) ReadColorTable(stream, nullptr, header.pixelSize, false);
                SkipPixelData(stream, header);
            }
        } else if ((op >= 0x0017 && op <= 0x0019) || op == 0x001C || op == 0x001E) {
        } else if (op == 0x001A || op == 0x001B || op == 0x001D || op == 0x001F || op == 0x0022) {
            length = 6;
        } else if ((op >= 0x0024 && op <= 0x0027) || op == 0x002F) {
            length = word();
        } else if (op == 0x0028 || op == 0x002C) {
            Skip(stream, 4);
            SkipCountedString(stream);
        } else if (op == 0x0029 || op == 0x002A) {
            Skip(stream, 1);
            SkipCountedString(stream);
        } else if (op == 0x002B) {
            Skip(stream, 2);
            SkipCountedString(stream);
        } else if (op == 0x002D) {
            length = 10;
        } else if (op == 0x002E) {
            length = 8;
        } else if ((op >= 0x0030 && op <= 0x0037) || (op >= 0x0040 && op <= 0x0047) || (op >= 0x0050 && op <= 0x0057)) {
            length = 8;
        } else if ((op >= 0x0038 && op <= 0x003F) || (op >= 0x0048 && op <= 0x004F) || (op >= 0x0058 && op <= 0x005F) ||
                   (op >= 0x0078 && op <= 0x007F) || (op >= 0x0088 && op <= 0x008F)) {
        } else if (op >= 0x0060 && op <= 0x0067) {
            length = 12;
        } else if (op >= 0x0068 && op <= 0x006F) {
            length = 4;
        } else if ((op >= 0x0070 && op <= 0x0077) || (op >= 0x0080 && op <= 0x0087)) {
            length = word() - 2;
        } else if (op == 0x0090 || op == 0x0098 || op == 0x009A) {
            const PictPixMapHeader header = ReadPixMapHeader(stream, op == 0x009A);
            if (op != 0x009A && header.isPixMap && header.pixelSize <= 8)
                ReadColorTable(stream, &table, header.pixelSize, false);
            Skip(stream, 8);   // source rectangle: rows land 1:1 at the destination
            const FWRect destination = ReadRect(stream);
            const uint16_t mode = stream.ReadUInt16();
            if (mode == 0 || mode == 64) {
                DrawPixelData(stream, destination, header, table, rowBuffer);
            } else {
                SkipPixelData(stream, header);
            }
        } else if (op == 0x0091 || op == 0x0099 || op == 0x009B) {
            const PictPixMapHeader header = ReadPixMapHeader(stream, op == 0x009B);
            if (header.isPixMap && header.pixelSize <= 8) ReadColorTable(stream, nullptr, header.pixelSize, false);
            Skip(stream, 18);              // source and destination rectangles, mode
            Skip(stream, word() - 2);      // mask region after its size word
            SkipPixelData(stream, header);
        } else if ((op >= 0x0092 && op <= 0x0097) || (op >= 0x009C && op <= 0x009F) || (op >= 0x00A2 && op <= 0x00AF)) {
            length = word();
        } else if (op == 0x00A0) {
            length = 2;
        } else if (op == 0x00A1) {
            Skip(stream, 2);
            length = word();
        } else if (op >= 0x00B0 && op <= 0x00CF) {
        } else if (op >= 0x00D0 && op <= 0x00FE) {
            length = longLength();
        } else if (op == 0x0100 || op == 0x01FF || op == 0x02FF) {
            length = 2;
        } else if (op == 0x0200) {
            length = 4;
        } else if (op <= 0x7FFF) {
            length = 2 * int64_t(op >> 8);
        } else if (op <= 0x80FF) {
        } else {
            length = longLength();
        }
        if (length < 0) length = 0;
        if ((int64_t(stream.GetPosition()) + length) % 2 != 0) ++length;   // opcodes start on even positions
        Skip(stream, length);
    }
}
