// SatFile: the layer's text save file over a C FILE*. The grammar is written down in SaveFiles.md in this
// folder: whitespace-separated tokens, reals with 17 significant digits, strings with their length,
// pointers as $index, one record per entity ending in '#'. The reader accepts CRLF line ends and checks every
// token, raising the file errors of kernel_fileio_errmod.
#pragma once

#include "platform/kernel/SaveFile.h"

#include <cstdio>
#include <string>

class SatFile : public FileInterface {
public:
    // The file is not owned; it stays open after the SatFile goes.
    explicit SatFile(FILE* fp);

    void write_logical(logical v, const char* false_text, const char* true_text) override;
    logical read_logical(const char* false_text, const char* true_text) override;
    void write_int(int v) override { write_long(v); }
    int read_int() override;
    void write_long(long v) override;
    long read_long() override;
    void write_real(double v) override;
    double read_real() override;
    void write_string(const char* text) override;
    std::string read_string() override;
    void write_position(const position& p) override;
    position read_position() override;
    void write_vector(const vector& v) override;
    vector read_vector() override;
    void write_pointer(long index) override;
    long read_pointer() override;
    void write_header(int a, int b, int c, int d) override;
    logical read_header(int& a, int& b, int& c, int& d) override;
    void write_id(const char* id, int level) override;
    std::string read_id() override;
    void write_sequence(long n) override;
    long read_sequence() override;
    void write_newline(int count) override;
    void write_terminator() override;
    void write_subtype_start() override;
    logical read_subtype_start() override;
    void write_subtype_end() override;
    logical read_subtype_end() override;
    TaggedData read_data() override;
    long set_mark() override;
    long goto_mark(long mark) override;
    long skip_to_terminator() override;
    long remaining() override;
    std::string where() const override;

    // False once a write failed (the save then fails with file error 2).
    bool write_ok() const override { return write_ok_; }

private:
    void put(const std::string& text);
    void token_out(const std::string& text);
    // The next token (empty at the end of the file); peek leaves it to be read again.
    std::string next_token();
    const std::string& peek_token();
    std::string expect_token(int error, const char* what);
    int get();

    FILE* fp_;
    long size_ = -1;
    long line_ = 1;
    bool write_ok_ = true;
    bool at_line_start_ = true;
    bool have_peek_ = false;
    std::string peek_;
};
