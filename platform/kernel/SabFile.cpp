// BinaryFile and SabFile: the tagged binary save format.
#include "platform/kernel/SabFile.h"

#include "platform/kernel/KernelApi.h"
#include "platform/kernel/Outcome.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

const char kBinaryFileSignature[16] = "ACIS BinaryFile";

namespace {
[[noreturn]] void Fail(int message, const std::string& what) { savres_error(message, what); }

bool HostBigEndian() {
    const uint16_t one = 1;
    unsigned char b;
    std::memcpy(&b, &one, 1);
    return b == 0;
}
}  // namespace

// ---- Raw values --------------------------------------------------------------------------------------------
template <class T> T BinaryFile::raw_read() {
    T v;
    ReadBytes(&v, sizeof v, true);
    return v;
}
template <class T> void BinaryFile::raw_write(T v) { WriteBytes(&v, sizeof v, true); }

unsigned char BinaryFile::read_tag() {
    unsigned char t = 0;
    ReadBytes(&t, 1, false);
    return t;
}
void BinaryFile::write_tag(int tag) {
    const unsigned char t = static_cast<unsigned char>(tag);
    WriteBytes(&t, 1, false);
}

std::string BinaryFile::read_bytes(size_t n) {
    const long left = remaining();
    if (left >= 0 && static_cast<long>(n) > left) Fail(4, "text of " + std::to_string(n) + " bytes beyond the data left");
    std::string s(n, '\0');
    if (n) ReadBytes(s.data(), n, false);
    return s;
}

// ---- Values ------------------------------------------------------------------------------------------------
void BinaryFile::write_logical(logical v, const char*, const char*) { write_tag(v ? TaggedData::LOGICAL_TRUE : TaggedData::LOGICAL_FALSE); }
logical BinaryFile::read_logical(const char*, const char*) {
    const unsigned char t = read_tag();
    if (t == TaggedData::LOGICAL_TRUE) return TRUE;
    if (t == TaggedData::LOGICAL_FALSE) return FALSE;
    Fail(3, "logical (tag " + std::to_string(t) + ")");
}

void BinaryFile::write_enum(int v) {
    write_tag(TaggedData::ENUM);
    raw_write<int32_t>(v);
}
int BinaryFile::read_enum() {
    const unsigned char t = read_tag();
    if (t != TaggedData::ENUM && t != TaggedData::LONG) Fail(9, "enumeration (tag " + std::to_string(t) + ")");
    return raw_read<int32_t>();
}

void BinaryFile::write_char(char c) {
    write_tag(TaggedData::CHAR);
    WriteBytes(&c, 1, false);
}
char BinaryFile::read_char() {
    if (read_tag() != TaggedData::CHAR) Fail(4, "character");
    char c = 0;
    ReadBytes(&c, 1, false);
    return c;
}

void BinaryFile::write_short(short v) {
    write_tag(TaggedData::SHORT);
    raw_write<int16_t>(v);
}
short BinaryFile::read_short() {
    if (read_tag() != TaggedData::SHORT) Fail(4, "short");
    return raw_read<int16_t>();
}

void BinaryFile::write_long(long v) {
    if (v < INT32_MIN || v > INT32_MAX) Fail(2, "integer beyond 32 bits");
    write_tag(TaggedData::LONG);
    raw_write<int32_t>(static_cast<int32_t>(v));
}
long BinaryFile::read_long() {
    const unsigned char t = read_tag();
    if (t != TaggedData::LONG) Fail(4, "integer (tag " + std::to_string(t) + ")");
    return raw_read<int32_t>();
}

void BinaryFile::write_float(float v) {
    write_tag(TaggedData::FLOAT);
    raw_write<float>(v);
}
float BinaryFile::read_float() {
    if (read_tag() != TaggedData::FLOAT) Fail(5, "float");
    return raw_read<float>();
}

void BinaryFile::write_real(double v) {
    write_tag(TaggedData::DOUBLE);
    raw_write<double>(v);
}
double BinaryFile::read_real() {
    const unsigned char t = read_tag();
    if (t != TaggedData::DOUBLE) Fail(5, "real (tag " + std::to_string(t) + ")");
    return raw_read<double>();
}

void BinaryFile::write_string(const char* text) {
    const size_t n = text ? std::strlen(text) : 0;
    if (n <= 255) {
        write_tag(TaggedData::STRING_SHORT);
        const uint8_t l = static_cast<uint8_t>(n);
        WriteBytes(&l, 1, false);
    } else if (n <= 65535) {
        write_tag(TaggedData::STRING_MEDIUM);
        raw_write<uint16_t>(static_cast<uint16_t>(n));
    } else {
        write_tag(TaggedData::STRING_LONG);
        raw_write<int32_t>(static_cast<int32_t>(n));
    }
    if (n) WriteBytes(text, n, false);
}

std::string BinaryFile::read_string() {
    const unsigned char t = read_tag();
    long n = 0;
    if (t == TaggedData::STRING_SHORT) {
        uint8_t l = 0;
        ReadBytes(&l, 1, false);
        n = l;
    } else if (t == TaggedData::STRING_MEDIUM) {
        n = raw_read<uint16_t>();
    } else if (t == TaggedData::STRING_LONG) {
        n = raw_read<int32_t>();
        if (n < 0) Fail(4, "text length " + std::to_string(n));
    } else {
        Fail(4, "text (tag " + std::to_string(t) + ")");
    }
    return read_bytes(static_cast<size_t>(n));
}

long BinaryFile::read_string(char* buffer, long capacity) {
    const std::string s = read_string();
    const long n = static_cast<long>(s.size());
    if (capacity != 0 && capacity <= n) Fail(0, "text longer than its buffer");
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return n;
}

void BinaryFile::write_literal_string(const char* text) {
    const size_t n = text ? std::strlen(text) : 0;
    write_tag(TaggedData::LITERAL_STRING);
    raw_write<int32_t>(static_cast<int32_t>(n));
    if (n) WriteBytes(text, n, false);
}

void BinaryFile::write_position(const position& p) {
    write_tag(TaggedData::POSITION);
    raw_write<double>(p.x());
    raw_write<double>(p.y());
    raw_write<double>(p.z());
}
position BinaryFile::read_position() {
    if (read_tag() != TaggedData::POSITION) Fail(5, "position");
    const double x = raw_read<double>();
    const double y = raw_read<double>();
    const double z = raw_read<double>();
    return position(x, y, z);
}

void BinaryFile::write_vector(const vector& v) {
    write_tag(TaggedData::VECTOR);
    raw_write<double>(v.x());
    raw_write<double>(v.y());
    raw_write<double>(v.z());
}
vector BinaryFile::read_vector() {
    if (read_tag() != TaggedData::VECTOR) Fail(5, "vector");
    const double x = raw_read<double>();
    const double y = raw_read<double>();
    const double z = raw_read<double>();
    return vector(x, y, z);
}

void BinaryFile::write_pointer(long index) {
    write_tag(TaggedData::POINTER);
    raw_write<uint32_t>(static_cast<uint32_t>(index));
}
long BinaryFile::read_pointer() {
    if (read_tag() != TaggedData::POINTER) Fail(4, "pointer");
    // Stored as the 32-bit pattern of the index; -1 (none) is all ones.
    return static_cast<int32_t>(raw_read<uint32_t>());
}

void BinaryFile::write_header(int a, int b, int c, int d) {
    const int order = kernel_int_option("bin#ary_format");
    swap_ = (order == 1 && !HostBigEndian()) || (order == 2 && HostBigEndian());
    WriteBytes(kBinaryFileSignature, 15, false);
    raw_write<int32_t>(a);
    raw_write<int32_t>(b);
    raw_write<int32_t>(c);
    raw_write<int32_t>(d);
}

logical BinaryFile::read_header(int& a, int& b, int& c, int& d) {
    const long mark = set_mark();
    const long left = remaining();
    if (left >= 0 && left < 15 + 16) {
        goto_mark(mark);
        return FALSE;
    }
    char sig[15];
    ReadBytes(sig, 15, false);
    if (std::memcmp(sig, kBinaryFileSignature, 15) != 0) {
        goto_mark(mark);
        return FALSE;
    }
    int32_t first = 0;
    ReadBytes(&first, 4, false);
    if (first < 0 || first > 32000) {
        swap_ = true;
        unsigned char* p = reinterpret_cast<unsigned char*>(&first);
        std::reverse(p, p + 4);
    } else {
        swap_ = false;
    }
    a = first;
    b = raw_read<int32_t>();
    c = raw_read<int32_t>();
    d = raw_read<int32_t>();
    return TRUE;
}

void BinaryFile::write_id(const char* id, int level) {
    const std::string s = id ? id : "";
    size_t start = 0;
    while (true) {
        const size_t dash = s.find('-', start);
        const std::string part = s.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
        if (part.size() > 255) Fail(0, "type id part longer than 255");
        const bool more = dash != std::string::npos || level >= 2;
        write_tag(more ? TaggedData::ID_MORE : TaggedData::ID_LAST);
        const uint8_t l = static_cast<uint8_t>(part.size());
        WriteBytes(&l, 1, false);
        if (!part.empty()) WriteBytes(part.data(), part.size(), false);
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
}

std::string BinaryFile::read_id() {
    constexpr size_t kLimit = 32767;
    std::string out;
    while (true) {
        const unsigned char t = read_tag();
        if (t != TaggedData::ID_LAST && t != TaggedData::ID_MORE) Fail(4, "type id (tag " + std::to_string(t) + ")");
        uint8_t l = 0;
        ReadBytes(&l, 1, false);
        if (out.size() + l >= kLimit) Fail(0, "type id too long");
        out += read_bytes(l);
        if (t == TaggedData::ID_LAST) return out;
        out += '-';
    }
}

void BinaryFile::write_terminator() { write_tag(TaggedData::TERMINATOR); }
void BinaryFile::write_subtype_start() { write_tag(TaggedData::SUBTYPE_START); }
logical BinaryFile::read_subtype_start() {
    read_tag();
    return TRUE;
}
void BinaryFile::write_subtype_end() { write_tag(TaggedData::SUBTYPE_END); }
logical BinaryFile::read_subtype_end() {
    read_tag();
    return TRUE;
}

void BinaryFile::write_data(const TaggedData& d) {
    switch (d.kind) {
    case 1: write_char(static_cast<char>(d.integer)); break;
    case TaggedData::ENUM: write_long(d.integer); break;  // the value carries no table
    default: FileInterface::write_data(d); break;
    }
}

TaggedData BinaryFile::read_data() {
    TaggedData d;
    const unsigned char t = read_tag();
    d.kind = t;
    switch (t) {
    case 1:
    case TaggedData::CHAR: {
        char c = 0;
        ReadBytes(&c, 1, false);
        d.integer = c;
        break;
    }
    case TaggedData::SHORT: d.integer = raw_read<int16_t>(); break;
    case TaggedData::LONG: d.integer = raw_read<int32_t>(); break;
    case TaggedData::FLOAT: d.real = raw_read<float>(); break;
    case TaggedData::DOUBLE: d.real = raw_read<double>(); break;
    case TaggedData::STRING_SHORT: {
        uint8_t l = 0;
        ReadBytes(&l, 1, false);
        d.text = read_bytes(l);
        break;
    }
    case TaggedData::STRING_MEDIUM: d.text = read_bytes(raw_read<uint16_t>()); break;
    case TaggedData::STRING_LONG:
    case TaggedData::LITERAL_STRING: {
        const int32_t l = raw_read<int32_t>();
        if (l < 0) Fail(4, "text length " + std::to_string(l));
        d.text = read_bytes(static_cast<size_t>(l));
        break;
    }
    case TaggedData::LOGICAL_TRUE:
    case TaggedData::LOGICAL_FALSE:
    case TaggedData::SUBTYPE_START:
    case TaggedData::SUBTYPE_END: break;
    case TaggedData::POINTER: d.integer = static_cast<int32_t>(raw_read<uint32_t>()); break;
    case TaggedData::ID_LAST:
    case TaggedData::ID_MORE: {
        uint8_t l = 0;
        ReadBytes(&l, 1, false);
        d.text = read_bytes(l);
        break;
    }
    case TaggedData::POSITION:
    case TaggedData::VECTOR: {
        const double x = raw_read<double>();
        const double y = raw_read<double>();
        const double z = raw_read<double>();
        d.pos = position(x, y, z);
        d.vec = vector(x, y, z);
        break;
    }
    case TaggedData::ENUM: d.integer = raw_read<int32_t>(); break;
    default: d.kind = TaggedData::NONE; break;  // the terminator, or a tag without a value
    }
    return d;
}

// ---- SabFile -----------------------------------------------------------------------------------------------
SabFile::SabFile(FILE* fp) : fp_(fp) {
    if (!fp_) return;
    const long here = std::ftell(fp_);
    if (here >= 0 && std::fseek(fp_, 0, SEEK_END) == 0) {
        size_ = std::ftell(fp_);
        std::fseek(fp_, here, SEEK_SET);
    }
}

size_t SabFile::ReadBytes(void* buffer, size_t length, bool may_swap) {
    if (!fp_ || std::fread(buffer, 1, length, fp_) != length) Fail(1, "value");
    if (may_swap && swap_ && length <= 8) {
        unsigned char* p = static_cast<unsigned char*>(buffer);
        std::reverse(p, p + length);
    }
    return length;
}

size_t SabFile::WriteBytes(const void* data, size_t length, bool may_swap) {
    if (!fp_) return 0;
    unsigned char tmp[8];
    const void* src = data;
    if (may_swap && swap_ && length <= 8) {
        std::memcpy(tmp, data, length);
        std::reverse(tmp, tmp + length);
        src = tmp;
    }
    if (std::fwrite(src, 1, length, fp_) != length) write_ok_ = false;
    return length;
}

long SabFile::set_mark() { return fp_ ? std::ftell(fp_) : -1; }
long SabFile::goto_mark(long mark) {
    if (fp_) std::fseek(fp_, mark, SEEK_SET);
    return mark;
}
long SabFile::remaining() {
    if (size_ < 0 || !fp_) return -1;
    const long here = std::ftell(fp_);
    return here < 0 ? -1 : (size_ > here ? size_ - here : 0);
}
std::string SabFile::where() const { return fp_ ? "byte " + std::to_string(std::ftell(fp_)) : std::string(); }
