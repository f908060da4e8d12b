// The IFF ILBM engine: the chunk walk, ByteRun1 decoding and planes gathered into pixel words.
#include "animator/media/VidEngineIFF.h"

#include "animator/media/MediaReadSupport.h"
#include "framework/tarvik/Strm_FileStream.h"

#include <cstring>

namespace VideoImage {

namespace {

std::string NameOf(const FS_Path& path) {
    FWDynamicString text;
    FS_GetNativePath(path, text);
    return text.GetText();
}

}  // namespace

bool Vid_IsIFFFile(const FS_Path& path) {
    try {
        Strm_FileStream in(path, kStrm_Read);
        uint8_t head[12];
        if (in.GetSize() < sizeof head) return false;
        in.Read(head, sizeof head);
        return std::memcmp(head, "FORM", 4) == 0 && std::memcmp(head + 8, "ILBM", 4) == 0;
    } catch (...) {
        return false;
    }
}

Vid_EngineIFF::Vid_EngineIFF(const FS_Path& path, int32_t mode) : fileName(NameOf(path)) {
    if (mode != kVid_Read) throw Vid_ExceptionX(fileName + ": IFF pictures are not written here");
    {
        Strm_FileStream in(path, kStrm_Read);
        file.resize(size_t(in.GetSize()));
        in.Read(file.data(), file.size());
    }
    Vid_ByteCursor<Vid_ParsingX> in(file.data(), file.size(), fileName, 0);
    if (file.size() < 12 || std::memcmp(file.data(), "FORM", 4) != 0 || std::memcmp(file.data() + 8, "ILBM", 4) != 0)
        throw Vid_ParsingX(Vid_Where(fileName, 0, "not an ILBM form"));
    in.Take(4, "form");
    const uint64_t formEnd = std::min<uint64_t>(8 + uint64_t(in.U32("form")), file.size());
    in.Take(4, "form");
    bool haveHeader = false;
    while (in.Position() + 8 <= formEnd) {
        const size_t chunkAt = in.Position();
        const uint8_t* id = in.Take(4, "chunk header");
        const uint32_t size = in.U32("chunk header");
        if (size > in.Left()) throw Vid_ParsingX(Vid_Where(fileName, chunkAt, "chunk passes the end of the file"));
        const size_t dataAt = in.Position();
        if (std::memcmp(id, "BMHD", 4) == 0) {
            if (size < 20) in.Fail("BMHD cut short");
            width = in.U16("BMHD");
            height = in.U16("BMHD");
            in.Take(4, "BMHD");   // x, y
            planes = in.U8("BMHD");
            masking = in.U8("BMHD");
            compression = in.U8("BMHD");
            if (width > kVid_MaxImageSide || height > kVid_MaxImageSide)
                throw Vid_ParsingX(Vid_Where(fileName, dataAt, "image size beyond 32767 pixels"));
            if (planes < 1 || planes > 32)
                throw Vid_ParsingX(Vid_Where(fileName, dataAt + 8, "plane count outside 1-32"));
            if (masking > 8) throw Vid_ParsingX(Vid_Where(fileName, dataAt + 9, "masking above 8"));
            if (compression > 1) throw Vid_ParsingX(Vid_Where(fileName, dataAt + 10, "unknown compression"));
            haveHeader = true;
        } else if (std::memcmp(id, "CMAP", 4) == 0) {
            colourMap.resize(size / 3);
            const uint8_t* c = file.data() + dataAt;
            for (size_t i = 0; i < colourMap.size(); ++i, c += 3)
                colourMap[i] = 0xFF000000u | PixelWord(c[0]) << 16 | PixelWord(c[1]) << 8 | c[2];
        } else if (std::memcmp(id, "BODY", 4) == 0) {
            bodyStart = dataAt;
            bodyEnd = dataAt + size;
        }
        // The next chunk follows the data and, for an odd size, its pad byte.
        const size_t next = dataAt + size + (size & 1);
        if (next > file.size()) break;
        in = Vid_ByteCursor<Vid_ParsingX>(file.data(), file.size(), fileName, 0);
        in.Take(next, "chunk");
    }
    if (!haveHeader || bodyEnd == 0) {   // delivers no rows
        width = height = 0;
        bodyStart = bodyEnd = 0;
    }
    // Alpha table of the remap plane: m extra planes spread over 0-255; no remapping for 8 planes.
    for (int i = 0; i < 256; ++i) {
        if (masking == 0) alphaTable[i] = 255;
        else if (masking == 8) alphaTable[i] = uint8_t(i);
        else alphaTable[i] = i <= (1 << masking) - 1 ? uint8_t(i * 255 / ((1 << masking) - 1)) : 255;
    }
    row.assign(size_t(width), 0);
    planeRow.assign(size_t((width + 15) / 16 * 2), 0);
}

void Vid_EngineIFF::BeginRead(int32_t, int32_t wanted) {
    pixelsWanted = wanted;
    rowsRead = 0;
    at = bodyStart;
    runLeft = 0;
}

uint8_t Vid_EngineIFF::NextByte() {
    auto take = [this]() {
        if (at >= bodyEnd) throw Vid_ParsingX(Vid_Where(fileName, at, "BODY cut short"));
        return file[at++];
    };
    if (compression == 0) return take();
    while (runLeft == 0) {
        const uint8_t b = take();
        if (b <= 127) {
            runLeft = b + 1u;
            runLiteral = true;
        } else if (b >= 129) {
            runLeft = 257u - b;
            runLiteral = false;
            runByte = take();
        }   // 128: no operation
    }
    --runLeft;
    return runLiteral ? take() : runByte;
}

void Vid_EngineIFF::ReadPlaneRow(std::vector<uint8_t>& bits) {
    for (uint8_t& b : bits) b = NextByte();
}

void Vid_EngineIFF::ReadRows(void* destination, int32_t rows, int32_t rowBytes) {
    if (rows <= 0 || rowsRead >= height) return;
    if (rows > height - rowsRead) rows = height - rowsRead;
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t copy = size_t(std::max(0, std::min(width, pixelsWanted)));
    auto bit = [this](size_t x) { return (planeRow[x >> 3] >> (7 - (x & 7))) & 1u; };
    for (int32_t r = 0; r < rows; ++r, ++rowsRead, out += rowBytes) {
        std::fill(row.begin(), row.end(), 0);
        if (planes != 24) {
            for (int p = 0; p < planes; ++p) {
                ReadPlaneRow(planeRow);
                if (p >= 8) continue;   // indexes are taken modulo 256
                for (size_t x = 0; x < row.size(); ++x) row[x] |= bit(x) << p;
            }
            if (masking == 1) ReadPlaneRow(planeRow);   // the mask plane of an indexed image
            for (PixelWord& p : row) p = p < colourMap.size() ? colourMap[p] : 0xFF000000u;   // past the map: black
        } else {
            for (int p = 0; p < 24 + masking; ++p) {
                ReadPlaneRow(planeRow);
                const int target = p < 8 ? 16 + p : p < 16 ? p - 8 + 8 : p < 24 ? p - 16 : p;
                for (size_t x = 0; x < row.size(); ++x) row[x] |= bit(x) << target;
            }
            for (PixelWord& p : row) p = (p & 0x00FFFFFFu) | PixelWord(alphaTable[p >> 24]) << 24;
        }
        if (GetAlphaDepth() == 0)
            for (PixelWord& p : row) p |= 0xFF000000u;
        std::memcpy(out, row.data(), copy * 4);
    }
}

}  // namespace VideoImage
