// Frame input of the grain plug-in.
#include "plugins/grains/GrainFrames.h"

#include "plugins/grains/GrainBlocks.h"
#include "plugins/grains/GrainHost.h"

#include <cstring>

namespace grain {

namespace {

struct PictureHeader {
    int32_t width = 0, height = 0;
    uint8_t depth = 0, packing = 0, alpha = 0;
    uint32_t packedLength = 0;
};

class Reader {
public:
    explicit Reader(OV_Stream stream) : stream_(stream), h_(Host()) {}
    bool ok = true;
    uint8_t U8() {
        unsigned char v = 0;
        if (ok && h_.readUInt8(stream_, &v) != 0) ok = false;
        return v;
    }
    int16_t S16() {
        short v = 0;
        if (ok && h_.readSInt16(stream_, &v) != 0) ok = false;
        return v;
    }
    uint16_t U16() {
        uint16_t v = 0;
        if (ok && h_.readUInt16(stream_, &v) != 0) ok = false;
        return v;
    }
    uint32_t U32() {
        unsigned v = 0;
        if (ok && h_.readUInt32(stream_, &v) != 0) ok = false;
        return v;
    }
    void F32() {
        float v = 0;
        if (ok && h_.readFloat32(stream_, &v) != 0) ok = false;
    }

private:
    OV_Stream stream_;
    const HostFunctions& h_;
};

PictureHeader ReadHeader(Reader& in) {
    PictureHeader p;
    in.F32();
    const int16_t top = in.S16(), left = in.S16(), bottom = in.S16(), right = in.S16();
    p.depth = in.U8();
    in.U8();
    for (int i = 0; i < 4; ++i) in.S16();
    p.packing = in.U8();
    p.alpha = in.U8();
    p.packedLength = in.U32();
    const uint16_t palette = in.U16();
    in.U16();
    for (uint32_t i = 0; i < uint32_t(palette) * 3 && in.ok; ++i) in.U8();
    p.width = int32_t(right) - int32_t(left);
    p.height = int32_t(bottom) - int32_t(top);
    return p;
}

// Whether the picture fits a buffer; a picture that does not is still read through (to reach the next one)
// but nothing of it is written.
bool Fits(const PictureHeader& p) {
    const int64_t size = p.alpha != 0 ? 4 : 3;
    return p.width > 0 && p.height > 0 && int64_t(p.width) * p.height * size <= kBufferBytes;
}

// Decodes the pixel data into the buffer (null: read and drop). Ends after width x height pixels, when the
// packed counter runs out, or when a read fails.
void Decode(Reader& in, const PictureHeader& p, uint8_t* buffer) {
    const int size = p.alpha != 0 ? 4 : 3;
    const int64_t total = p.width > 0 && p.height > 0 ? int64_t(p.width) * p.height : 0;
    int64_t written = 0;
    auto put = [&](const uint8_t* pixel) {
        if (buffer != nullptr) std::memcpy(buffer + written * size, pixel, size_t(size));
        ++written;
    };
    uint8_t pixel[4];
    if (p.packing == 0) {
        while (written < total && in.ok) {
            for (int i = 0; i < size; ++i) pixel[i] = in.U8();
            if (in.ok) put(pixel);
        }
        return;
    }
    int64_t counter = p.packedLength;
    while (counter > 0 && written < total && in.ok) {
        const uint8_t b = in.U8();
        if (!in.ok) return;
        if (b <= 127) {
            for (int i = 0; i < size; ++i) pixel[i] = in.U8();
            if (!in.ok) return;
            for (int n = 0; n <= b && written < total; ++n) put(pixel);
            counter -= 1 + size;
        } else {
            for (int n = 0; n < b - 127 && in.ok; ++n) {
                for (int i = 0; i < size; ++i) pixel[i] = in.U8();
                if (in.ok && written < total) put(pixel);
            }
            counter -= 1 + int64_t(b - 127) * size;
        }
    }
}

uint8_t SlotFormat(const PictureHeader& p, int index) {
    uint8_t s = uint8_t(index);
    if (p.alpha == 8) s |= work::kSlotAlpha;
    if (p.depth != 24 || (p.alpha != 0 && p.alpha != 8)) s |= work::kSlotOtherFormat;
    return s;
}

// Reads one picture into the buffer of the index; false when it does not fit (its pixels are read and dropped).
bool ReadPicture(Reader& in, uint8_t* params, uint8_t* workBlock, int index, uint8_t& slot) {
    PictureHeader p = ReadHeader(in);
    SetField<int32_t>(params, param::kWidth, p.width);
    SetField<int32_t>(params, param::kHeight, p.height);
    const bool fits = in.ok && Fits(p);
    Decode(in, p, fits ? workBlock + work::Buffer(index) : nullptr);
    slot = SlotFormat(p, index);
    return fits;
}

}  // namespace

bool IsPlainFileName(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (const char* c = name; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\' || static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) return false;
    return true;
}

int32_t SetupFrame(int32_t size, void* record) {
    if (record == nullptr || size < int32_t(sizeof(PlugSetmRecord))) return kPlugBadParameters;
    auto* setm = static_cast<PlugSetmRecord*>(record);
    if (setm->header.callback == nullptr) return kPlugBadParameters;
    if (int32_t result = EnsureBlocks(&setm->header, false, false); result != 0) return result;
    auto* params = static_cast<uint8_t*>(setm->header.controlData);
    auto* workBlock = static_cast<uint8_t*>(setm->header.pluginData);
    SetField<int32_t>(workBlock, work::kFrame, setm->frameNumber);
    SetField<double>(workBlock, work::kTime, setm->frameTime);
    SetField<double>(workBlock, work::kStep, setm->frameDuration);
    std::memcpy(workBlock + work::kMatrices, setm->viewMatrix, 6 * 128);

    // The file: a plain name in the home folder only (project files come from anywhere).
    char name[kNameBytes];
    FileName(params, name);
    const HostFunctions& h = Host();
    if (!IsPlainFileName(name) || !h.Streams()) return kImageFileError;
    OV_DirectoryRef home = h.getHomeDirectory();
    if (home == nullptr) return kImageFileError;
    OV_FileRef file = h.makeFileRef(home, name, PlugCode("OVDI"), "img");
    OV_Stream stream = file != nullptr ? h.openFileStream(file, 0) : nullptr;
    if (file != nullptr) h.destroyFileRef(file);
    h.destroyDirectoryRef(home);
    if (stream == nullptr) return kImageFileError;

    HostInstanceRecord rset{setm->header.instance};
    auto finish = [&](bool noFrame) {
        h.closeStream(stream);
        workBlock[work::kNoFrame] = noFrame ? 1 : 0;
        setm->header.callback(PlugCode("RSET"), int32_t(sizeof rset), &rset);
        return kPlugNoError;
    };
    const int32_t first = Field<int32_t>(params, param::kFirstFrame);
    const int64_t k = int64_t(setm->frameNumber) - first;
    if (k < 0 || setm->frameNumber > Field<int32_t>(params, param::kLastFrame)) return finish(true);
    Reader in(stream);
    in.U16();
    const uint32_t count = in.U32();
    if (!in.ok) return finish(true);
    uint8_t previous = 1, current = 0, next = 2;
    bool previousFits = true;
    for (int64_t i = 0; i < k; ++i) {
        if (uint64_t(i) >= count) return finish(true);
        previousFits = ReadPicture(in, params, workBlock, 1, previous);
        if (!in.ok) return finish(true);
    }
    if (uint64_t(k) >= count) return finish(true);
    if (!ReadPicture(in, params, workBlock, 0, current) || !in.ok) return finish(true);
    const int32_t width = Field<int32_t>(params, param::kWidth), height = Field<int32_t>(params, param::kHeight);
    if (k == 0 || !previousFits) previous = current;
    if (uint64_t(k) + 1 < count) {
        if (!ReadPicture(in, params, workBlock, 2, next) || !in.ok) {
            // A next picture that cannot be had: the current one stands in, and so do its sizes.
            next = current;
            SetField<int32_t>(params, param::kWidth, width);
            SetField<int32_t>(params, param::kHeight, height);
        }
    } else {
        next = current;
    }
    workBlock[work::kCurrentSlot] = current;
    workBlock[work::kPreviousSlot] = previous;
    workBlock[work::kNextSlot] = next;
    return finish(false);
}

}  // namespace grain
