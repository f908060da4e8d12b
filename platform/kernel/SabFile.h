// BinaryFile: the layer's tagged binary save format (one tag byte per value, then the value), behind a
// 15-byte signature and four header numbers. Numbers are stored in the byte order the option "bin#ary_format"
// asks for when the header is written (0 the host's, 1 big-endian, 2 little-endian); a reader finds the order
// from the first header number. Subclasses move the raw bytes: SabFile over a C FILE*, the program's own
// classes over its streams.
#pragma once

#include "platform/kernel/SaveFile.h"

#include <cstddef>
#include <cstdio>
#include <string>

// The text every binary save file starts with.
extern const char kBinaryFileSignature[16];

class BinaryFile : public FileInterface {
public:
    void write_logical(logical v, const char* false_text, const char* true_text) override;
    logical read_logical(const char* false_text, const char* true_text) override;
    void write_enum(int v) override;
    int read_enum() override;
    void write_char(char c) override;
    char read_char() override;
    void write_short(short v) override;
    short read_short() override;
    void write_int(int v) override { write_long(v); }
    int read_int() override { return static_cast<int>(read_long()); }
    void write_long(long v) override;
    long read_long() override;
    void write_float(float v) override;
    float read_float() override;
    void write_real(double v) override;
    double read_real() override;
    void write_string(const char* text) override;
    std::string read_string() override;
    // Into a buffer: capacity 0 means no limit, otherwise it must exceed the length (file error 0).
    long read_string(char* buffer, long capacity);
    void write_literal_string(const char* text) override;
    void write_position(const position& p) override;
    position read_position() override;
    void write_vector(const vector& v) override;
    vector read_vector() override;
    void write_pointer(long index) override;
    long read_pointer() override;
    void write_header(int a, int b, int c, int d) override;
    // False (and the file where it was) when the data does not start with the signature.
    logical read_header(int& a, int& b, int& c, int& d) override;
    void write_id(const char* id, int level) override;
    std::string read_id() override;
    void write_newline(int) override {}
    void write_terminator() override;
    void write_subtype_start() override;
    logical read_subtype_start() override;
    void write_subtype_end() override;
    logical read_subtype_end() override;
    void write_data(const TaggedData& d) override;
    TaggedData read_data() override;

    bool swapping() const { return swap_; }

protected:
    // Raw transfers: with may_swap, a value of at most 8 bytes is reversed while swapping is on. A read that
    // cannot deliver raises file error 1.
    virtual size_t ReadBytes(void* buffer, size_t length, bool may_swap) = 0;
    virtual size_t WriteBytes(const void* data, size_t length, bool may_swap) = 0;
    bool swap_ = false;

private:
    unsigned char read_tag();
    void write_tag(int tag);
    template <class T> T raw_read();
    template <class T> void raw_write(T v);
    std::string read_bytes(size_t n);
};

// The binary save file over a C FILE* (opened in binary mode; not owned).
class SabFile : public BinaryFile {
public:
    explicit SabFile(FILE* fp);
    long set_mark() override;
    long goto_mark(long mark) override;
    long remaining() override;
    std::string where() const override;
    bool write_ok() const override { return write_ok_; }

protected:
    size_t ReadBytes(void* buffer, size_t length, bool may_swap) override;
    size_t WriteBytes(const void* data, size_t length, bool may_swap) override;

private:
    FILE* fp_;
    long size_ = -1;
    bool write_ok_ = true;
};
