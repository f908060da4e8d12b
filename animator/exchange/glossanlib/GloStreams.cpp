#include "animator/exchange/glossanlib/GloStreams.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "framework/tarvik/FS_Exception.h"
#include "util/PackedFormats.h"
#include "util/ResourceData.h"
#include "util/UserFeedback.h"

namespace {
constexpr size_t kWindowBytes = 64 * 1024;
constexpr uint32_t kForm = FourCC("FORM");
int64_t gProgressPosition = 0;
} // namespace

// ---- Buffered streams -----------------------------------------------------------------------------
Glo_BufferedReader::Glo_BufferedReader(Strm_Stream& inner)
    : inner(inner), window(kWindowBytes), position(inner.GetPosition()), size(inner.GetSize()) {}

bool Glo_BufferedReader::Fill() {
    if (position >= size) return false;
    uint64_t n = std::min<uint64_t>(kWindowBytes, size - position);
    inner.SetPosition(position);
    inner.Read(window.data(), n);
    windowStart = position;
    windowLength = n;
    return true;
}

int Glo_BufferedReader::Peek() {
    if (position < windowStart || position >= windowStart + windowLength)
        if (!Fill()) return -1;
    return window[position - windowStart];
}

int Glo_BufferedReader::Get() {
    int c = Peek();
    if (c >= 0) ++position;
    return c;
}

void Glo_BufferedReader::Read(void* buffer, uint64_t n) {
    auto* out = static_cast<uint8_t*>(buffer);
    while (n > 0) {
        if (position < windowStart || position >= windowStart + windowLength)
            if (!Fill()) throw FS_EndOfDataX();
        uint64_t take = std::min(n, windowStart + windowLength - position);
        std::memcpy(out, window.data() + (position - windowStart), take);
        out += take;
        position += take;
        n -= take;
    }
}

void Glo_BufferedReader::Write(const void*, uint64_t) { throw std::logic_error("buffered reader written to"); }

void Glo_BufferedReader::SetPosition(uint64_t p) {
    if (p > size) throw FS_EndOfDataX();
    position = p;
}

Glo_BufferedWriter::Glo_BufferedWriter(Strm_Stream& inner) : inner(inner), start(inner.GetPosition()) {
    pending.reserve(kWindowBytes);
}

Glo_BufferedWriter::~Glo_BufferedWriter() {
    try {
        Flush();
    } catch (...) {
        // The owner calls Flush to learn of write errors; a destructor must not throw.
    }
}

void Glo_BufferedWriter::Read(void*, uint64_t) { throw std::logic_error("buffered writer read from"); }

void Glo_BufferedWriter::Write(const void* buffer, uint64_t n) {
    const auto* in = static_cast<const uint8_t*>(buffer);
    if (pending.size() + n > kWindowBytes) {
        Flush();
        if (n >= kWindowBytes) {
            inner.Write(in, n);
            start += n;
            return;
        }
    }
    pending.insert(pending.end(), in, in + n);
}

void Glo_BufferedWriter::Flush() {
    if (pending.empty()) return;
    inner.SetPosition(start);
    inner.Write(pending.data(), pending.size());
    start += pending.size();
    pending.clear();
}

void Glo_BufferedWriter::SetPosition(uint64_t p) {
    Flush();
    inner.SetPosition(p);
    start = p;
}

uint64_t Glo_BufferedWriter::GetSize() {
    return std::max(inner.GetSize(), GetPosition());
}

// ---- Numbers and texts --------------------------------------------------------------------------------
void Glo_Write3Floats(Strm_DataStream& s, float x, float y, float z) { s.WriteFloat32(x), s.WriteFloat32(y), s.WriteFloat32(z); }
void Glo_Write3Doubles(Strm_DataStream& s, double x, double y, double z) { s.WriteFloat64(x), s.WriteFloat64(y), s.WriteFloat64(z); }
void Glo_Read3Floats(Strm_DataStream& s, float& x, float& y, float& z) { x = s.ReadFloat32(), y = s.ReadFloat32(), z = s.ReadFloat32(); }
void Glo_Read3Doubles(Strm_DataStream& s, double& x, double& y, double& z) { x = s.ReadFloat64(), y = s.ReadFloat64(), z = s.ReadFloat64(); }
void Glo_Read4Bytes(Strm_DataStream& s, uint8_t out[4]) { s.GetStream().Read(out, 4); }
void Glo_Write4Bytes(Strm_DataStream& s, const uint8_t in[4]) { s.GetStream().Write(in, 4); }
void Glo_BytesToFloats(const uint8_t in[4], float out[4]) {
    for (int k = 0; k < 4; ++k) out[k] = float(in[k]) / 255.0f;
}
void Glo_Write4FloatsAsDoubles(Strm_DataStream& s, const float in[4]) {
    for (int k = 0; k < 4; ++k) s.WriteFloat64(in[k]);
}

uint32_t Glo_ReadUnsigned(Strm_DataStream& s, int32_t n) {
    switch (n) {
    case 1: return s.ReadUInt8();
    case 2: return s.ReadUInt16();
    case 3: {
        uint32_t v = s.ReadUInt8();
        v = v << 8 | s.ReadUInt8();
        return v << 8 | s.ReadUInt8();
    }
    default: return s.ReadUInt32();
    }
}

void Glo_WriteUnsigned(Strm_DataStream& s, uint32_t value, int32_t n) {
    switch (n) {
    case 1: s.WriteUInt8(uint8_t(value)); break;
    case 2: s.WriteUInt16(uint16_t(value)); break;
    case 3: s.WriteUInt8(uint8_t(value >> 16)), s.WriteUInt8(uint8_t(value >> 8)), s.WriteUInt8(uint8_t(value)); break;
    default: s.WriteUInt32(value); break;
    }
}

int32_t Glo_ReadCString(Strm_DataStream& s, std::string& text) {
    text.clear();
    int32_t consumed = 0;
    for (;;) {
        uint8_t c = s.ReadUInt8();
        ++consumed;
        if (c == 0) return consumed;
        text.push_back(char(c));
    }
}

int32_t Glo_ReadPaddedString(Strm_DataStream& s, std::string& text) {
    int32_t consumed = Glo_ReadCString(s, text);
    if (consumed % 2) {
        s.ReadUInt8();
        ++consumed;
    }
    return consumed;
}

void Glo_WritePaddedString(Strm_DataStream& s, const std::string& text) {
    s.GetStream().Write(text.data(), text.size());
    s.WriteUInt8(0);
    if (text.size() % 2 == 0) s.WriteUInt8(0);
}

void Glo_WritePackedColour(Strm_DataStream& s, float r, float g, float b) {
    uint8_t bytes[4];
    Pack_SharedExpTriple(bytes, r, g, b);
    Glo_Write4Bytes(s, bytes);
}

// ---- Chunk framing ----------------------------------------------------------------------------------------
bool Glo_ReadFormHeader(Strm_DataStream& s, uint32_t& size, uint32_t& type) {
    if (s.ReadUInt32() != kForm) return false;
    size = s.ReadUInt32();
    type = s.ReadUInt32();
    return true;
}

bool Glo_FindChunk(Strm_DataStream& s, uint32_t tag) {
    Strm_Stream& stream = s.GetStream();
    const uint64_t begin = stream.GetPosition();
    const uint64_t size = stream.GetSize();
    while (stream.GetPosition() < size) {
        uint32_t t = s.ReadUInt32();
        if (t == kForm || stream.GetPosition() >= size) break;
        if (t == tag) {
            stream.SetPosition(stream.GetPosition() - 4);
            return true;
        }
        uint32_t skip = s.ReadUInt32();
        uint64_t at = stream.GetPosition();
        if (skip > size - at) break;   // a size past the data ends the search
        stream.SetPosition(at + skip);
    }
    stream.SetPosition(begin);
    return false;
}

Glo_ChunkWriter::Glo_ChunkWriter(Strm_DataStream& s, uint32_t tag) : Glo_ChunkWriter(s, tag, 4) {}

Glo_ChunkWriter::Glo_ChunkWriter(Strm_DataStream& s, uint32_t tag, int32_t sizeBytes) : stream(s), sizeBytes(sizeBytes) {
    s.WriteUInt32(tag);
    sizePosition = s.GetStream().GetPosition();
    if (sizeBytes == 2) s.WriteUInt16(0xFFFF);
    else s.WriteUInt32(0xFFFFFFFFu);
}

Glo_FormWriter::Glo_FormWriter(Strm_DataStream& s, uint32_t type) : Glo_ChunkWriter(s, kForm) { s.WriteUInt32(type); }

void Glo_ChunkWriter::Close() {
    if (!open) return;
    open = false;
    Strm_Stream& st = stream.GetStream();
    uint64_t end = st.GetPosition();
    uint64_t size = end - sizePosition - uint64_t(sizeBytes);
    st.SetPosition(sizePosition);
    if (sizeBytes == 2) stream.WriteUInt16(uint16_t(size));
    else stream.WriteUInt32(uint32_t(size));
    st.SetPosition(end);
}

Glo_ChunkWriter::~Glo_ChunkWriter() {
    // While an exception unwinds, the file is abandoned anyway: leave the placeholder.
    if (std::uncaught_exceptions() == 0) Close();
}

// ---- Progress ---------------------------------------------------------------------------------------------
Glo_ProgressSection::Glo_ProgressSection(const char*, int32_t) { User_SpinCursor(); }
Glo_ProgressSection::~Glo_ProgressSection() = default;
Glo_ProgressStep::Glo_ProgressStep(const char*, const char*, int64_t start, int64_t, int64_t) {
    gProgressPosition = start;
    User_SetProgress(uint64_t(std::max<int64_t>(start, 0)));
}
Glo_ProgressStep::~Glo_ProgressStep() = default;

void Glo_SetProgress(int64_t position) {
    gProgressPosition = position;
    User_SetProgress(uint64_t(std::max<int64_t>(position, 0)));
    if (User_IsCancelKeyDown()) throw User_KeyCancelX();
}

void Glo_StepProgress() { Glo_SetProgress(gProgressPosition + 1); }
