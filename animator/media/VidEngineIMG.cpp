// The native image and z-depth engine: header checks, frame offsets, run-length decoding and encoding.
//
// Sections: helpers; the run-length decoder and encoder; type detection; opening; frame offsets and
// headers; reading; writing.
#include "animator/media/VidEngineIMG.h"

#include "animator/media/MediaReadSupport.h"
#include "framework/tarvik/Strm_FileStream.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace VideoImage {

// --- Helpers ---------------------------------------------------------------------------------------------------

namespace {

std::string NameOf(const FS_Path& path) {
    FWDynamicString text;
    FS_GetNativePath(path, text);
    return text.GetText();
}

float FloatOfBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
uint32_t BitsOfFloat(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Bytes of one run-length element for a frame.
size_t ElementBytes(const ImgFrameHeader& h) {
    if (h.kind == kImgZDepth) return 4;
    if (h.depth <= 8) return 1;
    if (h.depth == 16) return 2;
    if (h.depth == 24 && h.alphaBits == 0) return 3;
    return 4;
}

bool ValidDepth(uint8_t depth) {
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

void PutU16(uint8_t*& p, uint16_t v) { *p++ = uint8_t(v >> 8); *p++ = uint8_t(v); }
void PutU32(uint8_t*& p, uint32_t v) { PutU16(p, uint16_t(v >> 16)); PutU16(p, uint16_t(v)); }
void PutRect(uint8_t*& p, const FWRect& r) {
    PutU16(p, uint16_t(r.top)); PutU16(p, uint16_t(r.left)); PutU16(p, uint16_t(r.bottom)); PutU16(p, uint16_t(r.right));
}

ImgFrameHeader ParseFrameHeader(Vid_ByteCursor<Vid_ParsingX>& in) {
    ImgFrameHeader h;
    auto rect = [&in](const char* what) {
        FWRect r;
        r.top = int16_t(in.U16(what)); r.left = int16_t(in.U16(what));
        r.bottom = int16_t(in.U16(what)); r.right = int16_t(in.U16(what));
        return r;
    };
    h.frameTime = FloatOfBits(in.U32("frame header"));
    h.bounds = rect("frame header");
    h.depth = in.U8("frame header");
    h.kind = in.U8("frame header");
    h.data = rect("frame header");
    h.compression = in.U8("frame header");
    h.alphaBits = in.U8("frame header");
    h.dataSize = in.U32("frame header");
    h.colourCount = in.U16("frame header");
    h.backgroundIndex = in.U16("frame header");
    return h;
}

}  // namespace

// --- Run-length decoder and encoder ----------------------------------------------------------------------------

// Decodes one frame's element stream from the frame data held in memory; runs may cross row ends.
struct Vid_EngineIMG::Decoder {
    Vid_ByteCursor<Vid_ParsingX> in;
    size_t width;            // bytes per element
    bool compressed;
    uint32_t remaining = 0;  // elements left in the current run or literal
    bool literal = false;
    uint8_t repeated[4] = {};

    Decoder(const std::vector<uint8_t>& data, const std::string& file, uint64_t base, size_t width, bool compressed)
        : in(data.data(), data.size(), file, base), width(width), compressed(compressed) {}

    const uint8_t* Next() {
        if (!compressed) return in.Take(width, "pixel data");
        if (remaining == 0) {
            const uint8_t control = in.U8("pixel data");
            if (control <= 127) {
                remaining = control + 1u;
                literal = false;
                std::memcpy(repeated, in.Take(width, "pixel data"), width);
            } else {
                remaining = control - 127u;
                literal = true;
            }
        }
        --remaining;
        return literal ? in.Take(width, "pixel data") : repeated;
    }
};

// Gathers elements into runs of equal values: runs of one (or of two among one-byte literals) join the
// pending literals, longer runs are written as repeats of at most 128.
struct Vid_EngineIMG::Encoder {
    std::vector<uint8_t> out;   // the frame's coded bytes; its size is the frame's data size
    size_t width = 1;
    uint8_t literals[128][4] = {};
    uint32_t pending = 0;
    uint32_t runValue = 0;
    uint32_t runLength = 0;

    void Start(size_t elementWidth) {
        out.clear();
        width = elementWidth;
        pending = runLength = 0;
    }
    void PutElement(uint32_t v) {
        for (size_t i = 0; i < width; ++i) out.push_back(uint8_t(v >> (8 * (width - 1 - i))));
    }
    void WriteLiterals() {
        if (pending == 0) return;
        out.push_back(uint8_t(127 + pending));
        for (uint32_t i = 0; i < pending; ++i) out.insert(out.end(), literals[i], literals[i] + width);
        pending = 0;
    }
    void FlushRun() {
        uint32_t r = runLength;
        runLength = 0;
        if (r == 0) return;
        if (r == 1 || (r == 2 && pending > 0 && width == 1)) {
            while (r-- > 0) {
                for (size_t i = 0; i < width; ++i) literals[pending][i] = uint8_t(runValue >> (8 * (width - 1 - i)));
                if (++pending == 128) WriteLiterals();
            }
            return;
        }
        WriteLiterals();
        while (r > 128) {
            out.push_back(127);
            PutElement(runValue);
            r -= 128;
        }
        out.push_back(uint8_t(r - 1));
        PutElement(runValue);
    }
    void Add(uint32_t v) {
        if (runLength > 0 && v == runValue) {
            ++runLength;
            return;
        }
        FlushRun();
        runValue = v;
        runLength = 1;
    }
    void Finish() {
        FlushRun();
        WriteLiterals();
    }
};

// --- Type detection --------------------------------------------------------------------------------------------

bool Vid_IsNativeImageFile(const FS_Path& path) {
    try {
        Strm_FileStream in(path, kStrm_Read);
        uint8_t bytes[kImgFileHeaderBytes + kImgFrameHeaderBytes];
        if (in.GetSize() < sizeof bytes) return false;
        in.Read(bytes, sizeof bytes);
        Vid_ByteCursor<Vid_ParsingX> cursor(bytes, sizeof bytes, "", 0);
        const uint16_t version = cursor.U16("");
        const int32_t count = int32_t(cursor.U32(""));
        const ImgFrameHeader h = ParseFrameHeader(cursor);
        return version >= 1 && version <= 5 && count >= 0 && h.bounds.left < h.bounds.right &&
               h.bounds.top < h.bounds.bottom && (h.depth == 1 || h.depth == 8 || h.depth == 24) &&
               (h.alphaBits == 0 || h.alphaBits == 8) &&
               (h.colourCount == 1 || h.colourCount == 2 || h.colourCount == 256) &&
               h.backgroundIndex < h.colourCount;
    } catch (...) {
        return false;
    }
}

// --- Opening ---------------------------------------------------------------------------------------------------

Vid_EngineIMG::Vid_EngineIMG(const FS_Path& path, int32_t mode)
    : mode(mode), fileName(NameOf(path)), decoder(nullptr), encoder(nullptr) {
    if (mode == kVid_Write) {
        stream = std::make_unique<Strm_FileStream>(path, kStrm_Write);
        encoder = std::make_unique<Encoder>();
        return;
    }
    stream = std::make_unique<Strm_FileStream>(path, kStrm_Read);
    fileSize = stream->GetSize();
    uint8_t head[kImgFileHeaderBytes];
    if (fileSize < kImgFileHeaderBytes) throw Vid_ParsingX(Vid_Where(fileName, 0, "file header cut short"));
    stream->Read(head, sizeof head);
    Vid_ByteCursor<Vid_ParsingX> cursor(head, sizeof head, fileName, 0);
    const uint16_t version = cursor.U16("file header");
    const int32_t count = int32_t(cursor.U32("file header"));
    if (version < 1 || version > 5) throw Vid_ParsingX(Vid_Where(fileName, 0, "unknown version"));
    if (count < 1) throw Vid_ParsingX(Vid_Where(fileName, 2, "no frames"));
    if (uint64_t(count) > (fileSize - kImgFileHeaderBytes) / kImgFrameHeaderBytes)
        throw Vid_ParsingX(Vid_Where(fileName, 2, "frame count beyond the end of the file"));
    frameCount = count;
    frameOffsets.push_back(kImgFileHeaderBytes);
    first = ReadFrameHeader(kImgFileHeaderBytes);
    ReadColourTable(first, kImgFileHeaderBytes + kImgFrameHeaderBytes);
    SetBackgroundFromIndex(first);
}

Vid_EngineIMG::~Vid_EngineIMG() = default;

// --- Frame offsets and headers ---------------------------------------------------------------------------------

// Reads and checks one frame header, and that the frame's table and data lie inside the file.
ImgFrameHeader Vid_EngineIMG::ReadFrameHeader(uint64_t offset) {
    if (offset > fileSize || fileSize - offset < kImgFrameHeaderBytes)
        throw Vid_ParsingX(Vid_Where(fileName, offset, "frame header cut short"));
    uint8_t bytes[kImgFrameHeaderBytes];
    stream->SetPosition(offset);
    stream->Read(bytes, sizeof bytes);
    Vid_ByteCursor<Vid_ParsingX> cursor(bytes, sizeof bytes, fileName, offset);
    const ImgFrameHeader h = ParseFrameHeader(cursor);
    auto fail = [&](uint64_t field, const char* what) { throw Vid_ParsingX(Vid_Where(fileName, offset + field, what)); };
    if (h.bounds.left >= h.bounds.right || h.bounds.top >= h.bounds.bottom) fail(4, "empty image bounds");
    if (!ValidDepth(h.depth)) fail(12, "unknown depth");
    if (h.kind > kImgZDepth) fail(13, "unknown frame kind");
    if (h.kind == kImgZDepth && (h.depth != 32 || h.colourCount != 4)) fail(12, "z-depth frame not of depth 32 with 4 colours");
    if (h.data.top < h.bounds.top || h.data.left < h.bounds.left || h.data.bottom > h.bounds.bottom ||
        h.data.right > h.bounds.right || h.data.top > h.data.bottom || h.data.left > h.data.right)
        fail(14, "data rectangle outside the image bounds");
    if (h.compression > 1) fail(22, "unknown compression");
    if (h.alphaBits != 0 && h.alphaBits != 8) fail(23, "alpha bits neither 0 nor 8");
    if (h.colourCount > 256) fail(28, "more than 256 colours");
    const uint64_t needed = kImgFrameHeaderBytes + uint64_t(h.colourCount) * 3 + h.dataSize;
    if (fileSize - offset < needed) fail(24, "frame data beyond the end of the file");
    return h;
}

void Vid_EngineIMG::ReadColourTable(const ImgFrameHeader& h, uint64_t offset) {
    stream->SetPosition(offset);
    if (h.kind == kImgZDepth) {
        zFlag = Strm_ReadFloat32(*stream);
        zNear = Strm_ReadFloat32(*stream);
        zFar = Strm_ReadFloat32(*stream);
        zScale = zFar != zNear ? 1.0f / (zFar - zNear) : 1.0f;
        return;
    }
    uint8_t bytes[256 * 3];
    stream->Read(bytes, size_t(h.colourCount) * 3);
    std::memcpy(table, bytes, size_t(h.colourCount) * 3);
}

void Vid_EngineIMG::SetBackgroundFromIndex(const ImgFrameHeader& h) {
    background[0] = background[1] = background[2] = 0;
    background[3] = 255;
    if (h.kind != kImgZDepth && h.backgroundIndex < h.colourCount) std::memcpy(background, table[h.backgroundIndex], 3);
}

// Frame n from 1; n <= 0 and one-frame files give the first frame. Later frames are found by walking the
// frames from the last one known, each checked on the way.
uint64_t Vid_EngineIMG::FrameOffset(int32_t frame) {
    if (frame <= 1 || frameCount <= 1) {
        if (frame > frameCount) throw Vid_ParsingX(Vid_Where(fileName, 2, "frame number past the frame count"));
        return kImgFileHeaderBytes;
    }
    if (frame > frameCount) throw Vid_ParsingX(Vid_Where(fileName, 2, "frame number past the frame count"));
    while (frameOffsets.size() < size_t(frame)) {
        const uint64_t at = frameOffsets.back();
        const ImgFrameHeader h = ReadFrameHeader(at);
        frameOffsets.push_back(at + kImgFrameHeaderBytes + uint64_t(h.colourCount) * 3 + h.dataSize);
    }
    return frameOffsets[size_t(frame) - 1];
}

// --- Reading ---------------------------------------------------------------------------------------------------

double Vid_EngineIMG::GetFrameTime() { return mode == kVid_Write ? 1.0 : first.frameTime; }
int32_t Vid_EngineIMG::GetDepth() { return mode == kVid_Write ? 0 : first.depth + first.alphaBits; }
int32_t Vid_EngineIMG::GetAlphaDepth() { return mode == kVid_Write ? 0 : first.alphaBits; }
int32_t Vid_EngineIMG::GetFrameCount() { return frameCount; }
void Vid_EngineIMG::GetBounds(FWRect& bounds) {
    if (mode == kVid_Read) bounds = first.bounds;
}
void Vid_EngineIMG::GetFormatName(FWString& name) {
    name.Set(mode == kVid_Read && first.kind == kImgZDepth ? "Orvane Z-Depth File Format" : "Orvane Image File Format");
}

void Vid_EngineIMG::SetBackgroundColor(const float colour[4]) {
    background[0] = Vid_ColorToByte(colour[2]);
    background[1] = Vid_ColorToByte(colour[1]);
    background[2] = Vid_ColorToByte(colour[0]);
    background[3] = Vid_ColorToByte(colour[3]);
}
void Vid_EngineIMG::SetBackgroundPixel(const uint8_t pixel[4]) {
    background[0] = pixel[2];
    background[1] = pixel[1];
    background[2] = pixel[0];
    background[3] = pixel[3];
}
void Vid_EngineIMG::GetBackgroundColor(float colour[4]) {
    colour[0] = Vid_ByteToColor(background[2]);
    colour[1] = Vid_ByteToColor(background[1]);
    colour[2] = Vid_ByteToColor(background[0]);
    colour[3] = 0.0f;
}
void Vid_EngineIMG::GetBackgroundPixel(uint8_t pixel[4]) {
    pixel[0] = background[2];
    pixel[1] = background[1];
    pixel[2] = background[0];
    pixel[3] = 0;
}

void Vid_EngineIMG::BeginRead(int32_t frame, int32_t /*pixelsPerRow*/) {
    if (mode != kVid_Read) return;
    const uint64_t offset = FrameOffset(frame);
    current = ReadFrameHeader(offset);
    const size_t width = size_t(current.data.right - current.data.left);
    if (rowBuffer.size() != width) rowBuffer.assign(width, 0);
    rowsRead = 0;
    const uint64_t tableAt = offset + kImgFrameHeaderBytes;
    ReadColourTable(current, tableAt);
    SetBackgroundFromIndex(current);
    const uint64_t dataAt = tableAt + uint64_t(current.colourCount) * 3;
    frameData.resize(current.dataSize);
    stream->SetPosition(dataAt);
    stream->Read(frameData.data(), frameData.size());
    decoder = std::make_unique<Decoder>(frameData, fileName, dataAt, ElementBytes(current), current.compression == 1);
    if (current.kind == kImgZDepth && zFlag == 0.0f) ScanDepthRange();
}

// The file gives no depth range: take the nearest and farthest finite depth of the stored rectangle.
void Vid_EngineIMG::ScanDepthRange() {
    Decoder scan(frameData, fileName, 0, 4, current.compression == 1);
    const size_t count = size_t(current.data.bottom - current.data.top) * size_t(current.data.right - current.data.left);
    bool any = false;
    float lowest = 0.0f, highest = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = scan.Next();
        const float z = FloatOfBits(uint32_t(e[0]) << 24 | uint32_t(e[1]) << 16 | uint32_t(e[2]) << 8 | e[3]);
        if (z == std::numeric_limits<float>::infinity() || std::isnan(z)) continue;
        if (!any) lowest = highest = z;
        else if (z < lowest) lowest = z;
        else if (z > highest) highest = z;
        any = true;
    }
    zNear = lowest;
    zFar = highest;
    zScale = zFar != zNear ? 1.0f / (zFar - zNear) : 1.0f;
}

void Vid_EngineIMG::ReadRows(void* destination, int32_t rows, int32_t rowBytes) {
    if (mode != kVid_Read || !decoder || rows <= 0) return;
    const int32_t stored = current.data.bottom - current.data.top;
    if (rows > stored - rowsRead) rows = stored - rowsRead;
    const size_t width = rowBuffer.size();
    const size_t copyBytes = std::min(width * 4, size_t(rowBytes > 0 ? rowBytes : 0));
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int32_t r = 0; r < rows; ++r, ++rowsRead, out += rowBytes) {
        if (current.kind == kImgZDepth) {
            for (size_t x = 0; x < width; ++x) {
                const uint8_t* e = decoder->Next();
                const float z = FloatOfBits(uint32_t(e[0]) << 24 | uint32_t(e[1]) << 16 | uint32_t(e[2]) << 8 | e[3]);
                if (z == std::numeric_limits<float>::infinity()) {
                    rowBuffer[x] = 0;
                    continue;
                }
                const float g = (1.0f - (z - zNear) * zScale) * 255.0f;
                // Depths outside a range the file gives would spill into the other bytes: clamp.
                const uint32_t grey = g > 0.0f ? (g < 255.0f ? uint32_t(g) : 255u) : 0u;
                rowBuffer[x] = 0xFF000000u | grey << 16 | grey << 8 | grey;
            }
        } else if (current.depth <= 8) {
            const uint32_t bits = current.depth;
            const uint32_t perByte = 8 / bits;
            const uint32_t mask = (1u << bits) - 1;
            uint8_t byte = 0;
            for (size_t x = 0; x < width; ++x) {
                if (x % perByte == 0) byte = *decoder->Next();
                const uint32_t index = (byte >> (8 - bits * (x % perByte + 1))) & mask;
                const uint8_t* c = index < current.colourCount ? table[index] : nullptr;
                rowBuffer[x] = c ? 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2] : 0xFF000000u;
            }
        } else if (current.depth == 16) {
            for (size_t x = 0; x < width; ++x) {
                const uint8_t* e = decoder->Next();
                const uint32_t v = uint32_t(e[0]) << 8 | e[1];
                const uint32_t red = ((v >> 10) & 31) * 255 / 31, green = ((v >> 5) & 31) * 255 / 31, blue = (v & 31) * 255 / 31;
                rowBuffer[x] = 0xFF000000u | red << 16 | green << 8 | blue;
            }
        } else if (ElementBytes(current) == 3) {
            for (size_t x = 0; x < width; ++x) {
                const uint8_t* e = decoder->Next();
                rowBuffer[x] = 0xFF000000u | uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2];
            }
        } else {
            for (size_t x = 0; x < width; ++x) {
                const uint8_t* e = decoder->Next();
                rowBuffer[x] = uint32_t(e[0]) << 24 | uint32_t(e[1]) << 16 | uint32_t(e[2]) << 8 | e[3];
            }
        }
        std::memcpy(out, rowBuffer.data(), copyBytes);
    }
}

// --- Writing ---------------------------------------------------------------------------------------------------

void Vid_EngineIMG::SetPaletteColors(int32_t count, const float (*colours)[4]) {
    for (int32_t i = 0; i < count && i < 256; ++i) {
        table[i][0] = Vid_ColorToByte(colours[i][2]);
        table[i][1] = Vid_ColorToByte(colours[i][1]);
        table[i][2] = Vid_ColorToByte(colours[i][0]);
    }
}
void Vid_EngineIMG::SetPaletteWords(int32_t count, const PixelWord* words) {
    for (int32_t i = 0; i < count && i < 256; ++i) {
        table[i][0] = uint8_t(words[i] >> 16);
        table[i][1] = uint8_t(words[i] >> 8);
        table[i][2] = uint8_t(words[i]);
    }
}
void Vid_EngineIMG::SetPalettePixels(int32_t count, const uint8_t (*pixels)[4]) {
    for (int32_t i = 0; i < count && i < 256; ++i) {
        table[i][0] = pixels[i][2];
        table[i][1] = pixels[i][1];
        table[i][2] = pixels[i][0];
    }
}

void Vid_EngineIMG::WriteFrameHeader(const ImgFrameHeader& h) {
    uint8_t bytes[kImgFrameHeaderBytes];
    uint8_t* p = bytes;
    PutU32(p, BitsOfFloat(h.frameTime));
    PutRect(p, h.bounds);
    *p++ = h.depth;
    *p++ = h.kind;
    PutRect(p, h.data);
    *p++ = h.compression;
    *p++ = h.alphaBits;
    PutU32(p, h.dataSize);
    PutU16(p, h.colourCount);
    PutU16(p, h.backgroundIndex);
    stream->Write(bytes, sizeof bytes);
}

void Vid_EngineIMG::BeginWrite(int32_t width, int32_t height, int32_t depth, float frameTime) {
    if (mode != kVid_Write) return;
    if (writing) EndWrite();
    if (width < 1 || height < 1 || width > kVid_MaxImageSide || height > kVid_MaxImageSide)
        throw Vid_ExceptionX(fileName + ": image size outside 1-32767 pixels");
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32)
        throw Vid_ExceptionX(fileName + ": only depths 1, 8, 24 and 32 are written");
    if (frameCount == 0) {
        stream->SetPosition(0);
        Strm_WriteUInt16(*stream, kImgVersion);
        Strm_WriteUInt32(*stream, 0);
    }
    frameHeaderAt = stream->GetPosition();
    ImgFrameHeader& h = first;
    h = ImgFrameHeader{};
    h.frameTime = frameTime;
    h.bounds = FWRect(0, 0, int16_t(width), int16_t(height));
    h.data = FWRect(0, 0, int16_t(width), 0);
    h.compression = 1;
    if (depth == 1) {
        h.depth = 1; h.kind = kImgIndexed; h.colourCount = 2; h.backgroundIndex = 1;
        table[0][0] = table[0][1] = table[0][2] = 0;
        std::memcpy(table[1], background, 3);
    } else if (depth == 8) {
        h.depth = 8; h.kind = kImgIndexed; h.colourCount = 256; h.backgroundIndex = 255;
        std::memcpy(table[255], background, 3);
    } else {
        h.depth = 24; h.kind = kImgDirect; h.colourCount = 1; h.backgroundIndex = 0; h.alphaBits = 8;
        std::memcpy(table[0], background, 3);
    }
    WriteFrameHeader(h);
    stream->Write(table, size_t(h.colourCount) * 3);
    writeWidth = width;
    writeHeight = height;
    writeDepth = depth;
    rowsWritten = 0;
    encoder->Start(depth <= 8 ? 1 : 4);
    writing = true;
}

void Vid_EngineIMG::WriteRows(const void* source, int32_t rows, int32_t rowBytes) {
    if (mode != kVid_Write || !writing) return;
    if (rows > writeHeight - rowsWritten) rows = writeHeight - rowsWritten;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    for (int32_t r = 0; r < rows; ++r, in += rowBytes) {
        if (writeDepth == 1) {
            for (int32_t i = 0; i < (writeWidth + 7) / 8; ++i) encoder->Add(in[i]);
        } else if (writeDepth == 8) {
            for (int32_t x = 0; x < writeWidth; ++x) encoder->Add(in[x]);
        } else {
            for (int32_t x = 0; x < writeWidth; ++x) {
                PixelWord p;
                std::memcpy(&p, in + 4 * x, 4);
                encoder->Add(writeDepth == 24 ? (p | 0xFF000000u) : p);
            }
        }
        ++rowsWritten;
    }
}

void Vid_EngineIMG::EndWrite() {
    if (mode != kVid_Write || !writing) return;
    writing = false;
    // Rows never written are filled so that readers of the whole height find their data; the header's
    // data rectangle keeps the rows actually written.
    const int32_t perRow = writeDepth == 1 ? (writeWidth + 7) / 8 : writeWidth;
    for (int32_t r = rowsWritten; r < writeHeight; ++r)
        for (int32_t i = 0; i < perRow; ++i) encoder->Add(writeDepth <= 8 ? 0u : 0xFF000000u);
    encoder->Finish();
    stream->Write(encoder->out.data(), encoder->out.size());
    first.data.bottom = int16_t(rowsWritten);
    first.dataSize = uint32_t(encoder->out.size());
    ++frameCount;
    const uint64_t end = stream->GetPosition();
    stream->SetPosition(0);
    Strm_WriteUInt16(*stream, kImgVersion);
    Strm_WriteUInt32(*stream, uint32_t(frameCount));
    stream->SetPosition(frameHeaderAt);
    WriteFrameHeader(first);
    stream->SetPosition(end);
}

Vid_CompressorIMG& Vid_GetCompressorIMG() {
    static Vid_CompressorIMG compressor;
    return compressor;
}

}  // namespace VideoImage
