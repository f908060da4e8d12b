// Binary data laid out by another platform's compiler: numbers, texts, records and extended reals.
#include "framework/util/FWIOStream.h"

#include "framework/util/FWFileStream.h"
#include "framework/util/FWMemoryStream.h"

#include <cmath>
#include <cstring>

const int32_t FWIOStream::kFormats[kFormatCount][13] = {
    {0, 1, 2, 4, 4, 4, 8, 1, 1, 1, 1, 1, 1},
    {0, 1, 2, 4, 4, 4, 8, 1, 2, 2, 2, 2, 2},
    {0, 1, 2, 4, 4, 4, 8, 1, 2, 4, 4, 4, 4},
    {0, 1, 2, 4, 4, 4, 8, 1, 2, 2, 2, 2, 2},
    {1, 1, 2, 4, 4, 4, 8, 1, 2, 4, 4, 4, 8},
    {0, 1, 2, 4, 4, 4, 8, 1, 2, 4, 4, 4, 8},
};

namespace {

// Column of each type's alignment in a format row.
enum AlignColumn { kAlignChar = 7, kAlignShort = 8, kAlignInt = 9, kAlignLong = 10, kAlignFloat = 11, kAlignDouble = 12 };

int32_t ClampFormat(int32_t format) {
    return format >= 0 && format < FWIOStream::kFormatCount ? format : 0;
}

int32_t StreamByteOrder(int32_t format) {
    return FWIOStream::kFormats[ClampFormat(format)][0] ? kFWLittleEndian : kFWBigEndian;
}

int32_t StreamMode(int32_t openMode) {
    switch (openMode) {
    case 1: return kFWWriteOnly;
    case 2:
    case 3: return kFWReadWrite;
    default: return kFWReadOnly;
    }
}

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void PutBigEndian32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

}  // namespace

double FWU_ExtendedToDouble(const unsigned char bytes[12]) {
    bool negative = (bytes[0] & 0x80) != 0;
    int32_t e = (bytes[0] & 0x7F) << 8 | bytes[1];
    uint32_t hi = BigEndian32(bytes + 4);
    uint32_t lo = BigEndian32(bytes + 8);
    double value;
    if (e == 0 && hi == 0 && lo == 0)
        value = 0.0;
    else if (e == 32767)
        value = INFINITY;
    else
        value = std::ldexp(static_cast<double>(hi), e - 16414) + std::ldexp(static_cast<double>(lo), e - 16446);
    return negative ? -value : value;
}

void FWU_DoubleToExtended(double value, unsigned char bytes[12]) {
    std::memset(bytes, 0, 12);
    bool negative = value < 0 || std::isnan(value);
    double magnitude = std::fabs(value);
    if (magnitude == 0 || std::isnan(value)) return;   // all zero, sign dropped
    int e = 0;
    double fraction = std::isinf(magnitude) ? 1.0 : std::frexp(magnitude, &e);
    uint32_t exponent;
    uint32_t hi = 0, lo = 0;
    if (e > 16384 || fraction >= 1.0) {
        exponent = 32767;
    } else {
        int32_t stored = e + 16382;
        if (stored < 0) {
            fraction = std::ldexp(fraction, stored);
            stored = 0;
        }
        exponent = static_cast<uint32_t>(stored);
        double scaled = fraction * 4294967296.0;
        double high = std::floor(scaled);
        hi = static_cast<uint32_t>(high);
        lo = static_cast<uint32_t>(std::floor((scaled - high) * 4294967296.0));
    }
    bytes[0] = static_cast<unsigned char>((negative ? 0x80 : 0) | (exponent >> 8 & 0x7F));
    bytes[1] = static_cast<unsigned char>(exponent);
    PutBigEndian32(bytes + 4, hi);
    PutBigEndian32(bytes + 8, lo);
}

int32_t FWIOStream::GetHostFormat() {
    static int32_t host = -1;
    if (host < 0) {
        uint16_t one = 1;
        unsigned char first;
        std::memcpy(&first, &one, 1);
        const int32_t wanted[13] = {first == 1 ? 1 : 0, 1, 2, 4, 4, 4, 8, 1, 2, 4, 4, 4, 8};
        for (int32_t i = 0; i < kFormatCount && host < 0; ++i)
            if (std::memcmp(kFormats[i], wanted, sizeof wanted) == 0) host = i;
    }
    return host;
}

FWIOStream::FWIOStream(const FWString& path, int32_t openMode, int32_t newFormat)
    : stream(new FWFileStream(StreamMode(openMode), StreamByteOrder(newFormat), path)), format(ClampFormat(newFormat)) {}

FWIOStream::FWIOStream(const void* data, uint32_t size, int32_t newFormat)
    : stream(new FWMemoryStream(kFWReadWrite, StreamByteOrder(newFormat), data, size)),
      format(ClampFormat(newFormat)) {}

FWIOStream::~FWIOStream() {
    delete stream;
}

unsigned char* FWIOStream::GetMemoryBlock() {
    auto* memory = dynamic_cast<FWMemoryStream*>(stream);
    return memory ? memory->GetData() : nullptr;
}

double FWIOStream::ReadExtended() {
    unsigned char bytes[kFWExtendedBytes];
    ReadBytes(bytes, kFWExtendedBytes);
    return FWU_ExtendedToDouble(bytes);
}

void FWIOStream::WriteExtended(double v) {
    unsigned char bytes[kFWExtendedBytes];
    FWU_DoubleToExtended(v, bytes);
    WriteBytes(bytes, kFWExtendedBytes);
}

void FWIOStream::ReadBytes(void* buffer, uint32_t n) {
    if (stream->Read(buffer, n) < n) throw FWReadFailedException();
}

void FWIOStream::WriteBytes(const void* buffer, uint32_t n) {
    stream->Write(buffer, n);
}

void FWIOStream::SkipBytes(uint32_t n) {
    FWU_SkipBytes(*stream, n);
}

// Every byte of an unterminated text at the end of the stream is kept.
void FWIOStream::ReadString(FWString& text) {
    text.SetLength(0);
    uint32_t size = stream->GetSize();
    while (stream->GetPosition() < size) {
        char c = stream->ReadChar();
        if (c == 0) break;
        text.AppendChar(c);
    }
}

uint32_t FWIOStream::ReadCString(char* buffer, uint32_t capacity) {
    uint32_t size = stream->GetSize();
    uint32_t consumed = 0;
    uint32_t stored = 0;
    while (stream->GetPosition() < size) {
        char c = stream->ReadChar();
        ++consumed;
        if (c == 0) break;
        if (stored + 1 < capacity) buffer[stored++] = c;
    }
    if (capacity > 0) buffer[stored] = 0;
    return consumed;
}

void FWIOStream::SkipString() {
    uint32_t size = stream->GetSize();
    while (stream->GetPosition() < size && stream->ReadChar() != 0) {
    }
}

void FWIOStream::WriteString(const FWString& text) {
    uint32_t n = 0;
    while (n < text.GetLength() && text.GetText()[n] != 0) ++n;
    WriteBytes(text.GetText(), n);
    stream->WriteUInt8(0);
}

void FWIOStream::PatchBlockSize(uint32_t position) {
    PatchSInt32(position, static_cast<int32_t>(stream->GetPosition() - position - 4));
}

void FWIOStream::PatchPosition(uint32_t position) {
    PatchSInt32(position, static_cast<int32_t>(stream->GetPosition()));
}

void FWIOStream::AlignData(uint32_t alignment, bool reading) {
    if (alignment < 2) return;
    uint32_t p = stream->GetPosition();
    if (p % alignment == 0) return;
    uint32_t pad = alignment - p % alignment;
    if (reading) {
        unsigned char skipped[8];
        ReadBytes(skipped, pad);
    } else {
        static const unsigned char zeros[8] = {};
        WriteBytes(zeros, pad);
    }
}

template <bool Reading>
uint32_t FWIOStream::TransferRecord(unsigned char* record, const char* fmt, uint32_t recordSize) {
    const int32_t* host = kFormats[GetHostFormat() < 0 ? 4 : GetHostFormat()];
    const int32_t* data = kFormats[format];
    uint32_t start = stream->GetPosition();
    uint32_t offset = 0;
    bool dropping = false;   // reading only: the record is full, later fields are read and dropped

    auto field = [&](char kind) {
        int column;
        uint32_t memorySize;
        switch (kind) {
        case 'b':
        case 'c': column = kAlignChar; memorySize = 1; break;
        case 's': column = kAlignShort; memorySize = 2; break;
        case 'l': column = kAlignLong; memorySize = 4; break;
        case 'f': column = kAlignFloat; memorySize = 4; break;
        case 'd':
        case 'X': column = kAlignDouble; memorySize = 8; break;
        default: return;
        }
        uint32_t a = static_cast<uint32_t>(host[column]);
        if (a > 1 && offset % a != 0) offset += a - offset % a;
        AlignData(static_cast<uint32_t>(data[column]), Reading);
        if (Reading && offset + memorySize > recordSize) dropping = true;
        unsigned char value[8] = {};
        if (!Reading) std::memcpy(value, record + offset, memorySize);
        switch (kind) {
        case 'b':
        case 'c':
            if (Reading) value[0] = stream->ReadUInt8(); else stream->WriteUInt8(value[0]);
            break;
        case 's': {
            int16_t v;
            std::memcpy(&v, value, 2);
            if (Reading) v = stream->ReadSInt16(); else stream->WriteSInt16(v);
            std::memcpy(value, &v, 2);
            break;
        }
        case 'l': {
            int32_t v;
            std::memcpy(&v, value, 4);
            if (Reading) v = stream->ReadSInt32(); else stream->WriteSInt32(v);
            std::memcpy(value, &v, 4);
            break;
        }
        case 'f': {
            float v;
            std::memcpy(&v, value, 4);
            if (Reading) v = stream->ReadFloat32(); else stream->WriteFloat32(v);
            std::memcpy(value, &v, 4);
            break;
        }
        case 'd': {
            double v;
            std::memcpy(&v, value, 8);
            if (Reading) v = stream->ReadFloat64(); else stream->WriteFloat64(v);
            std::memcpy(value, &v, 8);
            break;
        }
        case 'X': {
            double v;
            std::memcpy(&v, value, 8);
            if (Reading) v = ReadExtended(); else WriteExtended(v);
            std::memcpy(value, &v, 8);
            break;
        }
        default: break;
        }
        if (Reading && !dropping) std::memcpy(record + offset, value, memorySize);
        offset += memorySize;
        if (Reading && offset >= recordSize) dropping = true;
    };

    uint32_t repeat = 0;
    for (const char* c = fmt; *c; ++c) {
        if (*c >= '0' && *c <= '9') {
            repeat = repeat * 10 + static_cast<uint32_t>(*c - '0');
            if (repeat > 1000000) repeat = 1000000;   // a format is a short literal; keep loops finite
            continue;
        }
        uint32_t times = repeat ? repeat : 1;
        repeat = 0;
        for (uint32_t i = 0; i < times; ++i) {
            if (*c == 'C') {
                for (int k = 0; k < 3; ++k) field('X');
            } else if (*c == 'M') {
                for (int k = 0; k < 16; ++k) field('X');
            } else {
                field(*c);
            }
        }
    }
    return Reading ? stream->GetPosition() - start : offset;
}

uint32_t FWIOStream::ReadRecord(void* record, const char* fmt, uint32_t recordSize) {
    if (!record || !fmt) return 0;
    return TransferRecord<true>(static_cast<unsigned char*>(record), fmt, recordSize);
}

uint32_t FWIOStream::WriteRecord(const void* record, const char* fmt) {
    if (!record || !fmt) return 0;
    return TransferRecord<false>(static_cast<unsigned char*>(const_cast<void*>(record)), fmt, 0);
}
