// The render control file's byte stream, header and field writers.
#include "animator/render/ControlFileFormat.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "animator/render/FileTable.h"

namespace ctl {

void CtlStream::PutBytes(const void* bytes, std::size_t n) {
    if (n == 0) return;
    if (position_ + n > bytes_.size()) bytes_.resize(position_ + n);
    std::memcpy(bytes_.data() + position_, bytes, n);
    position_ += n;
}

void CtlStream::PutU8(uint8_t v) { PutBytes(&v, 1); }

void CtlStream::PutU16(uint16_t v) {
    const uint8_t bytes[2] = {uint8_t(v >> 8), uint8_t(v)};
    PutBytes(bytes, 2);
}

void CtlStream::PutU32(uint32_t v) {
    const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    PutBytes(bytes, 4);
}

void CtlStream::PutF32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutU32(bits);
}

void CtlStream::PutF64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutU32(uint32_t(bits >> 32));
    PutU32(uint32_t(bits));
}

void CtlStream::SaveToFile(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::system_error(errno, std::generic_category(), path);
    bool written = bytes_.empty() || std::fwrite(bytes_.data(), bytes_.size(), 1, file) == 1;
    bool closed = std::fclose(file) == 0;
    if (!written || !closed) throw std::system_error(EIO, std::generic_category(), path);
}

void CtlWrite_Header(CtlStream& out, uint32_t optionBits) {
    for (int word = 0; word < kHeaderWords; ++word) {
        uint32_t value = 0;
        if (word == kWordVersion) value = kVersion;
        if (word == kWordOptions) value = optionBits;
        if (word == kWordTag) value = kTag;
        out.PutU32(value);
    }
}

void CtlPatch_HeaderWord(CtlStream& out, HeaderWord word, uint32_t value) {
    uint64_t position = out.Position();
    out.Seek(uint64_t(word) * 4);
    out.PutU32(value);
    out.Seek(position);
}

}  // namespace ctl

void CtlWrite_FourCC(ctl::CtlStream& out, uint32_t code) { out.PutU32(code); }

void CtlWrite_Color16(ctl::CtlStream& out, const uint8_t colour[4]) {
    for (int i = 0; i < 4; ++i) out.PutU16(uint16_t(colour[i] * 257));
}

void CtlWrite_FileRef(ctl::CtlStream& out, FileTable& table, const std::string& path, uint32_t flags) {
    out.PutU32(table.Add(path, flags));
}

void CtlWrite_FolderRef(ctl::CtlStream& out, FileTable& table, const std::string& folder) {
    CtlWrite_FileRef(out, table, folder, ctl::kEntryFolder);
}

void CtlWrite_FrameFormat(ctl::CtlStream& out, const uint32_t words[5], double lineThickness) {
    for (int i = 0; i < 5; ++i) out.PutU32(words[i]);
    out.PutF32(static_cast<float>(lineThickness));
}

void CtlWrite_ShortPair(ctl::CtlStream& out, int16_t low, int16_t high) {
    out.PutI32(low);
    out.PutI32(high);
}

void CtlWrite_FrameTime(ctl::CtlStream& out, uint32_t frame, double time, double duration) {
    out.PutU32(frame);
    out.PutF64(time);
    out.PutF64(duration);
}

void CtlWrite_Matrix(ctl::CtlStream& out, const double matrix[16]) {
    for (int i = 0; i < 16; ++i) out.PutF64(matrix[i]);
}
