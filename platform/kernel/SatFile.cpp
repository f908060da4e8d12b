// SatFile: the text save file.
#include "platform/kernel/SatFile.h"

#include "platform/kernel/Outcome.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
// Longer tokens than this are refused (file error 0): nothing the layer writes comes near it.
constexpr size_t kMaxToken = 4096;

[[noreturn]] void Fail(int message, const std::string& what) { savres_error(message, what); }

bool IsSpace(int c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

bool ParseLong(const std::string& t, long& out) {
    if (t.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    if (errno != 0 || end != t.c_str() + t.size()) return false;
    out = v;
    return true;
}
}  // namespace

SatFile::SatFile(FILE* fp) : fp_(fp) {
    if (!fp_) return;
    const long here = std::ftell(fp_);
    if (here >= 0 && std::fseek(fp_, 0, SEEK_END) == 0) {
        size_ = std::ftell(fp_);
        std::fseek(fp_, here, SEEK_SET);
    }
}

// ---- Writing -----------------------------------------------------------------------------------------------
void SatFile::put(const std::string& text) {
    if (!fp_ || text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), fp_) != text.size()) write_ok_ = false;
    at_line_start_ = text.back() == '\n';
}

void SatFile::token_out(const std::string& text) { put(text + ' '); }

void SatFile::write_logical(logical v, const char* false_text, const char* true_text) {
    token_out(v ? (true_text ? true_text : "T") : (false_text ? false_text : "F"));
}
void SatFile::write_long(long v) { token_out(std::to_string(v)); }
void SatFile::write_real(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    token_out(buf);
}
void SatFile::write_string(const char* text) {
    const std::string s = text ? text : "";
    put("@" + std::to_string(s.size()) + " ");
    token_out(s);
}
void SatFile::write_position(const position& p) {
    write_real(p.x());
    write_real(p.y());
    write_real(p.z());
}
void SatFile::write_vector(const vector& v) {
    write_real(v.x());
    write_real(v.y());
    write_real(v.z());
}
void SatFile::write_pointer(long index) { token_out("$" + std::to_string(index)); }
void SatFile::write_header(int a, int b, int c, int d) {
    put(std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d) + "\n");
}
void SatFile::write_id(const char* id, int level) {
    if (!id || !*id || *id == '-' || std::strpbrk(id, " \t\r\n#$@{}")) Fail(0, "type id part");
    put(std::string(id) + (level >= 2 ? "-" : " "));
}
void SatFile::write_sequence(long n) { token_out("-" + std::to_string(n)); }
void SatFile::write_newline(int count) {
    for (int i = 0; i < count; ++i) put("\n");
}
void SatFile::write_terminator() { put("#\n"); }
void SatFile::write_subtype_start() { token_out("{"); }
void SatFile::write_subtype_end() { token_out("}"); }

// ---- Reading -----------------------------------------------------------------------------------------------
int SatFile::get() {
    const int c = fp_ ? std::fgetc(fp_) : EOF;
    if (c == '\n') ++line_;
    return c;
}

std::string SatFile::next_token() {
    if (have_peek_) {
        have_peek_ = false;
        return std::move(peek_);
    }
    int c = get();
    while (c != EOF && IsSpace(c)) c = get();
    std::string t;
    while (c != EOF && !IsSpace(c)) {
        if (t.size() >= kMaxToken) Fail(0, "token");
        t += static_cast<char>(c);
        c = get();
    }
    return t;
}

const std::string& SatFile::peek_token() {
    if (!have_peek_) {
        peek_ = next_token();
        have_peek_ = true;
    }
    return peek_;
}

std::string SatFile::expect_token(int error, const char* what) {
    std::string t = next_token();
    if (t.empty()) Fail(1, what);
    if (t == "#") Fail(error, std::string(what) + " missing before the record's end");
    return t;
}

logical SatFile::read_logical(const char* false_text, const char* true_text) {
    const std::string t = expect_token(3, "logical");
    if (t == (true_text ? true_text : "T")) return TRUE;
    if (t == (false_text ? false_text : "F")) return FALSE;
    Fail(3, "logical \"" + t + "\"");
}

long SatFile::read_long() {
    const std::string t = expect_token(4, "integer");
    long v = 0;
    if (!ParseLong(t, v)) Fail(4, "integer \"" + t + "\"");
    return v;
}

int SatFile::read_int() {
    const long v = read_long();
    if (v < -2147483647L - 1 || v > 2147483647L) Fail(4, "integer out of range");
    return static_cast<int>(v);
}

double SatFile::read_real() {
    const std::string t = expect_token(5, "real");
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size()) Fail(5, "real \"" + t + "\"");
    return v;
}

std::string SatFile::read_string() {
    const std::string t = expect_token(4, "text");
    long n = 0;
    if (t.size() < 2 || t[0] != '@' || !ParseLong(t.substr(1), n) || n < 0) Fail(4, "text length \"" + t + "\"");
    const long left = remaining();
    if (left >= 0 && n > left) Fail(4, "text length " + std::to_string(n) + " beyond the data left");
    std::string s;
    s.reserve(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) {
        const int c = get();
        if (c == EOF) Fail(1, "text");
        s += static_cast<char>(c);
    }
    return s;
}

position SatFile::read_position() {
    const double x = read_real();
    const double y = read_real();
    const double z = read_real();
    return position(x, y, z);
}

vector SatFile::read_vector() {
    const double x = read_real();
    const double y = read_real();
    const double z = read_real();
    return vector(x, y, z);
}

long SatFile::read_pointer() {
    const std::string t = expect_token(4, "pointer");
    long v = 0;
    if (t.size() < 2 || t[0] != '$' || !ParseLong(t.substr(1), v)) Fail(4, "pointer \"" + t + "\"");
    return v;
}

logical SatFile::read_header(int& a, int& b, int& c, int& d) {
    a = read_int();
    b = read_int();
    c = read_int();
    d = read_int();
    return TRUE;
}

std::string SatFile::read_id() {
    const std::string t = expect_token(4, "type id");
    if (t[0] == '$' || t[0] == '@' || t[0] == '-' || t.back() == '-') Fail(4, "type id \"" + t + "\"");
    return t;
}

long SatFile::read_sequence() {
    const std::string& t = peek_token();
    long n = 0;
    if (t.size() >= 2 && t[0] == '-' && ParseLong(t.substr(1), n)) {
        next_token();
        return n;
    }
    return -1;
}

logical SatFile::read_subtype_start() {
    if (expect_token(4, "subtype start") != "{") Fail(4, "subtype start");
    return TRUE;
}
logical SatFile::read_subtype_end() {
    if (expect_token(4, "subtype end") != "}") Fail(4, "subtype end");
    return TRUE;
}

TaggedData SatFile::read_data() {
    TaggedData d;
    const std::string& t = peek_token();
    if (t.empty()) Fail(1, "value");
    if (t == "#") {
        next_token();
        return d;  // the terminator
    }
    if (t[0] == '@') {
        d.kind = TaggedData::STRING_LONG;
        d.text = read_string();
        return d;
    }
    const std::string tok = next_token();
    long v = 0;
    if (tok[0] == '$' && ParseLong(tok.substr(1), v)) {
        d.kind = TaggedData::POINTER;
        d.integer = v;
    } else if (ParseLong(tok, v)) {
        d.kind = TaggedData::LONG;
        d.integer = v;
    } else if (tok == "{") {
        d.kind = TaggedData::SUBTYPE_START;
    } else if (tok == "}") {
        d.kind = TaggedData::SUBTYPE_END;
    } else {
        char* end = nullptr;
        const double r = std::strtod(tok.c_str(), &end);
        if (end == tok.c_str() + tok.size()) {
            d.kind = TaggedData::DOUBLE;
            d.real = r;
        } else {
            d.kind = TaggedData::LITERAL_STRING;  // a logical's text or a type id
            d.text = tok;
        }
    }
    return d;
}

long SatFile::skip_to_terminator() {
    long n = 0;
    while (read_data().kind != TaggedData::NONE) ++n;
    return n;
}

long SatFile::set_mark() { return fp_ ? std::ftell(fp_) : -1; }
long SatFile::goto_mark(long mark) {
    have_peek_ = false;
    if (fp_) std::fseek(fp_, mark, SEEK_SET);
    return mark;
}

long SatFile::remaining() {
    if (size_ < 0 || !fp_) return -1;
    const long here = std::ftell(fp_);
    return here < 0 ? -1 : (size_ > here ? size_ - here : 0);
}

std::string SatFile::where() const { return "line " + std::to_string(line_); }
