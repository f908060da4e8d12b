// The resource compiler: turns a text manifest into a Mac resource fork wrapped in MacBinary II, the
// form the programs' resource files take beside each program.
//
// usage: suite_rescomp MANIFEST OUTPUT [DEPFILE]
//
// Manifest language (UTF-8; '#' starts a comment outside quotes):
//
//     include "../../resources/framework.manifest"   # another manifest's resources, relative to this one
//
//     resource 'STR#' 128 "Names" {      # type, id (-32768..32767), optional name, optional preload
//         string "Alpha"                 # 'STR#' holds only strings: a count, then counted strings
//         string "Beta"
//     }
//     resource 'DATA' 1 preload {        # any other type: raw data, the items in order
//         bytes 01 02 ff                 # hexadecimal bytes
//         u8 7   u16 0x1234   u32 1   i16 -2   i32 -3     # big-endian numbers
//         le16 -2   le32 7                                  # little-endian numbers (records kept in
//                                                           # the machine's own order)
//         text "abc"                     # the text's bytes
//         pstring "abc"                  # a counted string (length byte first)
//         cstring "abc"                  # the text and a 0 byte
//         file "picture.bin"             # a file's bytes, relative to the manifest's folder
//     }
//     resource 'crsr' 1000 {             # picture types take an image (PNG), encoded for the type:
//         image "help.png" hotspot 3 5   # 'PICT' 'OVPV' 'argb' 'cicn' 'crsr' 'ppat' 'ICN#' 'ics#' 'icm#'
//     }                                  # 'icl8' 'ics8' 'icm8' 'icl4' 'ics4' 'icm4'; 'crsr' takes
//                                        # a hot spot (row, column), 0 0 when none is given
//
// Texts are converted from UTF-8 to Mac Roman; a character without a Mac Roman form is an error.
// Quoted texts know the escapes \" \\ \n \r \t and \xHH (one byte, taken as it is).
//
// 'WINT' resources take a window layout, one view to a line (see "window layouts" below).
//
// 'FMNU' resources take menu items, one to a line, in the program's menu record form (a header word 0, the item
// count, then per item the command number, a reserved word 0, the kind and its data):
//     stnd "Open"                    # a plain item; command 0 lets the program number it from the menu id
//     stnd "Close" command 0x10002   # an explicit command number
//     subm "Recent" menu 251         # a submenu: the items of 'FMNU' 251
//     sept                           # a separator
//     icon "Grid" image 130          # an item with an image id
//     scut "Save" key "S"            # an item with a key equivalent
//     scon "Snap" key "N" image 131  # both
//
// Sections: Mac Roman; reading the manifest; encoders; window layouts; the resource fork; the MacBinary
// wrapper; main.
#include "resources/compiler/PictureEncoders.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// ---- Mac Roman --------------------------------------------------------------------------------------

// The Unicode characters of the Mac Roman bytes 0x80 to 0xFF.
constexpr char32_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

struct CompileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int MacRomanOf(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    for (int i = 0; i < 128; ++i)
        if (kMacRomanHigh[i] == c) return 0x80 + i;
    return -1;
}

// ---- reading the manifest ---------------------------------------------------------------------------

enum class TokenKind { Word, Text, Type, Open, Close, End };

struct Token {
    TokenKind kind;
    std::string text;   // words as written; texts and types already in Mac Roman bytes
    int line;
};

class Lexer {
public:
    Lexer(std::string source, std::string name) : source(std::move(source)), name(std::move(name)) {}

    Token Next() {
        SkipBlanks();
        if (at >= source.size()) return {TokenKind::End, "", line};
        char c = source[at];
        if (c == '{') return ++at, Token{TokenKind::Open, "{", line};
        if (c == '}') return ++at, Token{TokenKind::Close, "}", line};
        if (c == '"') return Token{TokenKind::Text, Quoted('"'), line};
        if (c == '\'') {
            int startLine = line;
            std::string type = Quoted('\'');
            if (type.size() != 4) Fail(startLine, "a resource type has exactly 4 characters");
            return {TokenKind::Type, type, startLine};
        }
        size_t start = at;
        while (at < source.size() && !std::isspace(static_cast<unsigned char>(source[at])) &&
               std::strchr("{}\"'#", source[at]) == nullptr)
            ++at;
        return {TokenKind::Word, source.substr(start, at - start), line};
    }

    // Where the lexer stands, to look at a token and step back.
    struct State {
        size_t at;
        int line;
    };
    State Save() const { return {at, line}; }
    void Restore(State state) {
        at = state.at;
        line = state.line;
    }

    [[noreturn]] void Fail(int where, const std::string& message) const {
        throw CompileError(name + ":" + std::to_string(where) + ": " + message);
    }

private:
    void SkipBlanks() {
        while (at < source.size()) {
            char c = source[at];
            if (c == '\n') ++line;
            if (c == '#') {
                while (at < source.size() && source[at] != '\n') ++at;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++at;
            } else {
                break;
            }
        }
    }

    // Reads one UTF-8 character at the position and advances.
    char32_t NextCharacter() {
        auto lead = static_cast<unsigned char>(source[at++]);
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
        if (extra < 0) Fail(line, "the manifest is not valid UTF-8");
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int i = 0; i < extra; ++i) {
            if (at >= source.size() || (static_cast<unsigned char>(source[at]) & 0xC0) != 0x80)
                Fail(line, "the manifest is not valid UTF-8");
            c = c << 6 | (static_cast<unsigned char>(source[at++]) & 0x3F);
        }
        return c;
    }

    std::string Quoted(char quote) {
        int startLine = line;
        ++at;
        std::string bytes;
        for (;;) {
            if (at >= source.size()) Fail(startLine, "a quoted text does not end");
            char c = source[at];
            if (c == quote) {
                ++at;
                return bytes;
            }
            if (c == '\n') Fail(line, "a quoted text does not end on its line");
            if (c == '\\') {
                if (++at >= source.size()) Fail(line, "a quoted text does not end");
                char e = source[at++];
                switch (e) {
                case 'n': bytes += '\n'; break;
                case 'r': bytes += '\r'; break;
                case 't': bytes += '\t'; break;
                case '\\': case '"': case '\'': bytes += e; break;
                case 'x': {
                    if (at + 2 > source.size() || !std::isxdigit(static_cast<unsigned char>(source[at])) ||
                        !std::isxdigit(static_cast<unsigned char>(source[at + 1])))
                        Fail(line, "\\x takes two hexadecimal digits");
                    bytes += static_cast<char>(std::stoi(source.substr(at, 2), nullptr, 16));
                    at += 2;
                    break;
                }
                default: Fail(line, std::string("unknown escape \\") + e);
                }
                continue;
            }
            char32_t character = NextCharacter();
            int roman = MacRomanOf(character);
            if (roman < 0) Fail(line, "a character has no Mac Roman form");
            bytes += static_cast<char>(roman);
        }
    }

    std::string source;
    std::string name;
    size_t at = 0;
    int line = 1;
};

struct Resource {
    uint32_t type;
    int16_t id;
    bool hasName = false;
    std::string name;
    bool preload = false;
    Bytes data;
    int line;
};

uint32_t TypeCode(const std::string& type) {
    return static_cast<uint32_t>(static_cast<uint8_t>(type[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(type[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(type[2])) << 8 | static_cast<uint8_t>(type[3]);
}

void PutBig(Bytes& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

long long Number(const Lexer& lexer, const Token& token, long long low, long long high) {
    if (token.kind != TokenKind::Word) lexer.Fail(token.line, "a number is expected");
    errno = 0;
    char* end = nullptr;
    // Decimal, or hexadecimal after 0x; a leading 0 does not mean octal.
    const std::string& text = token.text;
    bool negative = !text.empty() && text[0] == '-';
    bool hex = text.compare(negative ? 1 : 0, 2, "0x") == 0 || text.compare(negative ? 1 : 0, 2, "0X") == 0;
    long long value = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    if (errno != 0 || end == token.text.c_str() || *end != 0) lexer.Fail(token.line, "not a number: " + token.text);
    if (value < low || value > high) lexer.Fail(token.line, "out of range: " + token.text);
    return value;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CompileError("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- encoders ---------------------------------------------------------------------------------------

void PutCounted(const Lexer& lexer, int line, Bytes& out, const std::string& text) {
    if (text.size() > 255) lexer.Fail(line, "a counted string holds at most 255 bytes");
    out.push_back(static_cast<uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// One item of raw data (bytes, numbers, texts, a file's bytes); false for a word that is none of them.
bool ReadDataItem(Lexer& lexer, const Token& item, Bytes& out, const std::string& folder,
                  std::set<std::string>& inputs) {
    const std::string& word = item.text;
    auto text = [&] {
        Token t = lexer.Next();
        if (t.kind != TokenKind::Text) lexer.Fail(t.line, "a quoted text is expected after " + word);
        return t.text;
    };
    if (word == "bytes") {
        // Two hexadecimal digits per byte, up to the first token that is no byte.
        for (;;) {
            Lexer::State before = lexer.Save();
            Token t = lexer.Next();
            bool isHex = t.kind == TokenKind::Word && t.text.size() == 2 &&
                         std::isxdigit(static_cast<unsigned char>(t.text[0])) &&
                         std::isxdigit(static_cast<unsigned char>(t.text[1]));
            if (!isHex) {
                lexer.Restore(before);
                break;
            }
            out.push_back(static_cast<uint8_t>(std::stoi(t.text, nullptr, 16)));
        }
    } else if (word == "u8") {
        PutBig(out, static_cast<uint64_t>(Number(lexer, lexer.Next(), 0, 0xFF)), 1);
    } else if (word == "u16") {
        PutBig(out, static_cast<uint64_t>(Number(lexer, lexer.Next(), 0, 0xFFFF)), 2);
    } else if (word == "u32") {
        PutBig(out, static_cast<uint64_t>(Number(lexer, lexer.Next(), 0, 0xFFFFFFFFLL)), 4);
    } else if (word == "i16") {
        PutBig(out, static_cast<uint64_t>(Number(lexer, lexer.Next(), -32768, 32767)), 2);
    } else if (word == "i32") {
        PutBig(out, static_cast<uint64_t>(Number(lexer, lexer.Next(), INT32_MIN, INT32_MAX)), 4);
    } else if (word == "le16") {
        const uint64_t v = static_cast<uint64_t>(Number(lexer, lexer.Next(), -32768, 0xFFFF));
        for (int i = 0; i < 2; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    } else if (word == "le32") {
        const uint64_t v = static_cast<uint64_t>(Number(lexer, lexer.Next(), INT32_MIN, 0xFFFFFFFFLL));
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    } else if (word == "text") {
        std::string s = text();
        out.insert(out.end(), s.begin(), s.end());
    } else if (word == "pstring") {
        PutCounted(lexer, item.line, out, text());
    } else if (word == "cstring") {
        std::string s = text();
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    } else if (word == "file") {
        Token t = lexer.Next();
        if (t.kind != TokenKind::Text) lexer.Fail(t.line, "a quoted file name is expected after file");
        std::string path = !t.text.empty() && t.text[0] == '/' ? t.text : folder + "/" + t.text;
        std::string content = ReadWholeFile(path);
        inputs.insert(path);
        out.insert(out.end(), content.begin(), content.end());
    } else {
        return false;
    }
    return true;
}

// ---- window layouts ('WINT') ------------------------------------------------------------------------
//
//     resource 'WINT' 200 "Settings" {
//         layout 2 counter 1010            # format version (default 2); the window's ID counter after
//                                          # the views (default: the highest view ID)
//         view ParentWindow id 1001 bounds 0 0 160 240          # the root: the first view, no parent
//         view FWView id 1002 parent 1001 bounds 10 10 30 90    # bounds: top left bottom right
//              tab 1001 keylist default cancel disabled hidden origin 0 0 name "x"
//              versions 1 2                # class version bytes before the view part, outermost first
//              fields { pstring "OK" ref 1003 }   # the class's own fields after the view part
//     }
//
// A view's tab number defaults to its ID - 1, as for a view made in code. Views are written root
// first in pre-order, siblings in the order listed; "ref" writes the object number of the view with
// that ID. Object numbers are given as the layout writer gives them: in order of first mention.
// A 'WINT' body that starts with a raw data item (bytes, u8, ...) is taken as the layout's bytes.

struct LayoutField {
    Bytes bytes;
    int32_t refViewId = 0;   // when not 0: a reference to this view, in place of bytes
};

struct LayoutView {
    std::string className;
    int32_t id = 0;
    int32_t parentId = 0;
    bool hasParent = false;
    int16_t bounds[4] = {0, 0, 0, 0};   // top, left, bottom, right
    int16_t origin[2] = {0, 0};         // v, h
    int32_t tab = 0;
    bool hasTab = false;
    bool keyList = false, defaultButton = false, cancelButton = false, disabled = false, hidden = false;
    std::string name;
    Bytes versions;
    std::vector<LayoutField> fields;
    std::vector<size_t> children;
    size_t parent = SIZE_MAX;
    int line = 0;
};

void ReadLayoutBody(Lexer& lexer, Resource& resource, const std::string& folder, std::set<std::string>& inputs) {
    int32_t format = 2, counter = 0;
    bool hasCounter = false;
    std::vector<LayoutView> views;
    std::map<int32_t, size_t> byId;
    auto number = [&](long long low, long long high) { return Number(lexer, lexer.Next(), low, high); };
    Token item = lexer.Next();
    for (;;) {
        if (item.kind == TokenKind::Close) break;
        if (item.kind != TokenKind::Word) lexer.Fail(item.line, "a layout item or '}' is expected");
        if (item.text == "layout") {
            format = static_cast<int32_t>(number(INT32_MIN, INT32_MAX));
            item = lexer.Next();
            continue;
        }
        if (item.text == "counter") {
            counter = static_cast<int32_t>(number(INT32_MIN, INT32_MAX));
            hasCounter = true;
            item = lexer.Next();
            continue;
        }
        if (item.text != "view") lexer.Fail(item.line, "unknown layout item: " + item.text);
        LayoutView view;
        view.line = item.line;
        Token name = lexer.Next();
        if (name.kind != TokenKind::Word) lexer.Fail(name.line, "a class name is expected after view");
        view.className = name.text;
        bool hasId = false;
        for (item = lexer.Next(); item.kind == TokenKind::Word && item.text != "view" && item.text != "layout" &&
                                  item.text != "counter";
             item = lexer.Next()) {
            const std::string& word = item.text;
            if (word == "id") {
                view.id = static_cast<int32_t>(number(INT32_MIN, INT32_MAX));
                hasId = true;
            } else if (word == "parent") {
                view.parentId = static_cast<int32_t>(number(INT32_MIN, INT32_MAX));
                view.hasParent = true;
            } else if (word == "bounds") {
                for (int16_t& edge : view.bounds) edge = static_cast<int16_t>(number(-32768, 32767));
            } else if (word == "origin") {
                for (int16_t& o : view.origin) o = static_cast<int16_t>(number(-32768, 32767));
            } else if (word == "tab") {
                view.tab = static_cast<int32_t>(number(INT32_MIN, INT32_MAX));
                view.hasTab = true;
            } else if (word == "keylist") {
                view.keyList = true;
            } else if (word == "default") {
                view.defaultButton = true;
            } else if (word == "cancel") {
                view.cancelButton = true;
            } else if (word == "disabled") {
                view.disabled = true;
            } else if (word == "hidden") {
                view.hidden = true;
            } else if (word == "name") {
                Token t = lexer.Next();
                if (t.kind != TokenKind::Text) lexer.Fail(t.line, "a quoted text is expected after name");
                if (t.text.find('\0') != std::string::npos) lexer.Fail(t.line, "a view name holds no 0 byte");
                view.name = t.text;
            } else if (word == "versions") {
                for (;;) {
                    Lexer::State before = lexer.Save();
                    Token t = lexer.Next();
                    if (t.kind != TokenKind::Word || t.text.empty() || !std::isdigit(static_cast<unsigned char>(t.text[0]))) {
                        lexer.Restore(before);
                        break;
                    }
                    view.versions.push_back(static_cast<uint8_t>(Number(lexer, t, 0, 255)));
                }
            } else if (word == "fields") {
                Token open = lexer.Next();
                if (open.kind != TokenKind::Open) lexer.Fail(open.line, "'{' is expected after fields");
                for (Token f = lexer.Next(); f.kind != TokenKind::Close; f = lexer.Next()) {
                    if (f.kind != TokenKind::Word) lexer.Fail(f.line, "a field item or '}' is expected");
                    LayoutField field;
                    if (f.text == "ref") {
                        field.refViewId = static_cast<int32_t>(number(INT32_MIN, INT32_MAX));
                        if (field.refViewId == 0) lexer.Fail(f.line, "ref takes the ID of a view of the layout");
                    } else if (!ReadDataItem(lexer, f, field.bytes, folder, inputs)) {
                        lexer.Fail(f.line, "unknown field item: " + f.text);
                    }
                    view.fields.push_back(std::move(field));
                }
            } else {
                lexer.Fail(item.line, "unknown view item: " + word);
            }
        }
        if (!hasId) lexer.Fail(view.line, "a view needs an id");
        if (view.id == 0) lexer.Fail(view.line, "view ID 0 cannot be referred to");
        if (!byId.emplace(view.id, views.size()).second) lexer.Fail(view.line, "two views have the same id");
        if (views.empty() == view.hasParent)
            lexer.Fail(view.line, views.empty() ? "the first view is the root and has no parent"
                                                : "every view but the first names its parent");
        if (view.hasParent) {
            auto parent = byId.find(view.parentId);
            if (parent == byId.end() || parent->second == views.size())
                lexer.Fail(view.line, "the parent must be a view listed before");
            view.parent = parent->second;
            views[parent->second].children.push_back(views.size());
        }
        if (!view.hasTab) view.tab = view.id - 1;
        views.push_back(std::move(view));
    }
    if (views.empty()) lexer.Fail(resource.line, "a layout holds at least the root view");
    for (const LayoutView& v : views)
        for (const LayoutField& f : v.fields)
            if (f.refViewId != 0 && !byId.count(f.refViewId)) lexer.Fail(v.line, "ref names no view of the layout");
    if (!hasCounter)
        for (const LayoutView& v : views) counter = std::max(counter, v.id);

    // Root first, pre-order.
    std::vector<size_t> order, stack{0};
    while (!stack.empty()) {
        size_t v = stack.back();
        stack.pop_back();
        order.push_back(v);
        for (auto c = views[v].children.rbegin(); c != views[v].children.rend(); ++c) stack.push_back(*c);
    }
    // Object numbers are handed out at first mention, as the writer registers objects.
    std::vector<int32_t> objectNumber(views.size(), 0);
    int32_t nextNumber = 1;
    auto mention = [&](size_t v) {
        if (objectNumber[v] == 0) objectNumber[v] = nextNumber++;
        return objectNumber[v];
    };
    auto reference = [&](Bytes& out, size_t v) { PutBig(out, static_cast<uint32_t>(v == SIZE_MAX ? 0 : mention(v)), 4); };
    Bytes records;
    for (size_t v : order) {
        const LayoutView& view = views[v];
        Bytes record = view.versions;
        record.push_back(1);   // view part version
        record.push_back(1);   // tree part
        record.push_back(1);   // dependency block version
        PutBig(record, static_cast<uint32_t>(mention(v)), 4);
        PutBig(record, 0, 4);   // no dependents
        const std::vector<size_t>& siblings = view.parent == SIZE_MAX ? std::vector<size_t>{} : views[view.parent].children;
        size_t previous = SIZE_MAX, next = SIZE_MAX;
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i] == v) {
                if (i > 0) previous = siblings[i - 1];
                if (i + 1 < siblings.size()) next = siblings[i + 1];
            }
        reference(record, view.parent);
        reference(record, view.children.empty() ? SIZE_MAX : view.children.front());
        reference(record, previous);
        reference(record, next);
        record.push_back(view.disabled ? 1 : 0);
        for (int16_t o : view.origin) PutBig(record, static_cast<uint16_t>(o), 2);
        for (int16_t edge : view.bounds) PutBig(record, static_cast<uint16_t>(edge), 2);
        record.push_back(view.defaultButton ? 1 : 0);
        record.push_back(view.cancelButton ? 1 : 0);
        record.push_back(view.hidden ? 0 : 1);
        record.insert(record.end(), view.name.begin(), view.name.end());
        record.push_back(0);
        PutBig(record, static_cast<uint32_t>(view.id), 4);
        PutBig(record, static_cast<uint32_t>(view.tab), 4);
        record.push_back(view.keyList ? 1 : 0);
        for (const LayoutField& f : view.fields) {
            if (f.refViewId != 0) reference(record, byId.at(f.refViewId));
            else record.insert(record.end(), f.bytes.begin(), f.bytes.end());
        }
        records.insert(records.end(), view.className.begin(), view.className.end());
        records.push_back(0);
        PutBig(records, record.size(), 4);
        records.insert(records.end(), record.begin(), record.end());
    }
    Bytes& out = resource.data;
    out.push_back(1);                                     // serial stream format
    PutBig(out, static_cast<uint32_t>(nextNumber), 4);    // object count: numbers 1..n-1 in use
    PutBig(out, static_cast<uint32_t>(format), 4);
    PutBig(out, static_cast<uint32_t>(counter), 4);
    PutBig(out, views.size(), 4);
    out.insert(out.end(), records.begin(), records.end());
}

// The items of an 'FMNU' resource (see the manifest language above).
void ReadMenuBody(Lexer& lexer, Resource& resource) {
    Bytes items;
    uint32_t count = 0;
    auto text = [&](const std::string& after) {
        Token t = lexer.Next();
        if (t.kind != TokenKind::Text) lexer.Fail(t.line, "a quoted text is expected after " + after);
        return t.text;
    };
    auto word = [&](const char* expected) {
        Token t = lexer.Next();
        if (t.kind != TokenKind::Word || t.text != expected)
            lexer.Fail(t.line, std::string("'") + expected + "' is expected");
    };
    for (;;) {
        Token item = lexer.Next();
        if (item.kind == TokenKind::Close) break;
        if (item.kind != TokenKind::Word) lexer.Fail(item.line, "a menu item or '}' is expected");
        const std::string kind = item.text;
        if (kind != "stnd" && kind != "subm" && kind != "sept" && kind != "icon" && kind != "scon" && kind != "scut")
            lexer.Fail(item.line, "unknown menu item kind: " + kind);
        Bytes data;
        if (kind != "sept") PutCounted(lexer, item.line, data, text(kind));
        if (kind == "subm") {
            word("menu");
            PutBig(data, static_cast<uint32_t>(Number(lexer, lexer.Next(), -32768, 32767)), 4);
        }
        if (kind == "scut" || kind == "scon") {
            word("key");
            std::string key = text("key");
            if (key.size() != 1) lexer.Fail(item.line, "a key equivalent is one character");
            data.push_back(static_cast<uint8_t>(key[0]));
            PutBig(data, 0, 3);
        }
        if (kind == "icon" || kind == "scon") {
            word("image");
            PutBig(data, static_cast<uint32_t>(Number(lexer, lexer.Next(), -32768, 32767)), 4);
            PutBig(data, 0, 4);
        }
        uint32_t command = 0;
        Lexer::State before = lexer.Save();
        Token next = lexer.Next();
        if (next.kind == TokenKind::Word && next.text == "command")
            command = static_cast<uint32_t>(Number(lexer, lexer.Next(), 0, 0xFFFFFFFFLL));
        else
            lexer.Restore(before);
        PutBig(items, command, 4);
        PutBig(items, 0, 4);
        items.insert(items.end(), kind.begin(), kind.end());
        items.insert(items.end(), data.begin(), data.end());
        ++count;
    }
    PutBig(resource.data, 0, 4);
    PutBig(resource.data, count, 4);
    resource.data.insert(resource.data.end(), items.begin(), items.end());
}

// The body of one resource, up to its closing brace.
void ReadBody(Lexer& lexer, Resource& resource, const std::string& folder, std::set<std::string>& inputs) {
    if (resource.type == TypeCode("FMNU")) {
        ReadMenuBody(lexer, resource);
        return;
    }
    if (resource.type == TypeCode("WINT")) {
        // A layout of views; a body of raw data items instead is taken as the layout's bytes.
        Lexer::State before = lexer.Save();
        Token first = lexer.Next();
        lexer.Restore(before);
        if (first.kind == TokenKind::Word && (first.text == "layout" || first.text == "counter" || first.text == "view")) {
            ReadLayoutBody(lexer, resource, folder, inputs);
            return;
        }
    }
    const bool stringList = resource.type == TypeCode("STR#");
    std::vector<std::string> strings;
    for (;;) {
        Token item = lexer.Next();
        if (item.kind == TokenKind::Close) break;
        if (item.kind != TokenKind::Word) lexer.Fail(item.line, "an item or '}' is expected");
        const std::string& word = item.text;
        if (stringList != (word == "string"))
            lexer.Fail(item.line, stringList ? "a 'STR#' resource holds only string items"
                                             : "string items belong in 'STR#' resources");
        auto text = [&] {
            Token t = lexer.Next();
            if (t.kind != TokenKind::Text) lexer.Fail(t.line, "a quoted text is expected after " + word);
            return t.text;
        };
        if (word == "string") {
            std::string s = text();
            if (s.size() > 255) lexer.Fail(item.line, "a string holds at most 255 bytes");
            strings.push_back(s);
        } else if (word == "image") {
            if (!rescomp::IsPictureType(resource.type)) lexer.Fail(item.line, "this resource type takes no image");
            Token t = lexer.Next();
            if (t.kind != TokenKind::Text) lexer.Fail(t.line, "a quoted file name is expected after image");
            std::string path = !t.text.empty() && t.text[0] == '/' ? t.text : folder + "/" + t.text;
            int hotSpotV = 0, hotSpotH = 0;
            Lexer::State before = lexer.Save();
            Token next = lexer.Next();
            if (next.kind == TokenKind::Word && next.text == "hotspot") {
                hotSpotV = static_cast<int>(Number(lexer, lexer.Next(), -32768, 32767));
                hotSpotH = static_cast<int>(Number(lexer, lexer.Next(), -32768, 32767));
            } else {
                lexer.Restore(before);
            }
            try {
                Bytes encoded = rescomp::EncodePicture(resource.type, rescomp::LoadImageFile(path), hotSpotV, hotSpotH);
                resource.data.insert(resource.data.end(), encoded.begin(), encoded.end());
            } catch (const rescomp::PictureError& error) {
                lexer.Fail(item.line, error.what());
            }
            inputs.insert(path);
        } else if (!ReadDataItem(lexer, item, resource.data, folder, inputs)) {
            lexer.Fail(item.line, "unknown item: " + word);
        }
    }
    if (stringList) {
        if (strings.size() > 0xFFFF) lexer.Fail(resource.line, "too many strings");
        PutBig(resource.data, strings.size(), 2);
        for (const std::string& s : strings) PutCounted(lexer, resource.line, resource.data, s);
    }
}

// Reads a manifest and the manifests it includes into `resources`; `seen` holds the type and id of
// every resource read so far, across the included files.
void ReadManifestInto(const std::string& path, std::set<std::string>& inputs, std::vector<Resource>& resources,
                      std::set<std::pair<uint32_t, int16_t>>& seen, int depth) {
    std::string folder = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
    Lexer lexer(ReadWholeFile(path), path);
    for (;;) {
        Token start = lexer.Next();
        if (start.kind == TokenKind::End) break;
        if (start.kind == TokenKind::Word && start.text == "include") {
            Token t = lexer.Next();
            if (t.kind != TokenKind::Text) lexer.Fail(t.line, "a quoted manifest name is expected after include");
            // Deeper than this is a manifest that includes itself, directly or not.
            if (depth >= 8) lexer.Fail(t.line, "includes nest more than 8 deep");
            std::string included = !t.text.empty() && t.text[0] == '/' ? t.text : folder + "/" + t.text;
            inputs.insert(included);
            ReadManifestInto(included, inputs, resources, seen, depth + 1);
            continue;
        }
        if (start.kind != TokenKind::Word || start.text != "resource") lexer.Fail(start.line, "'resource' is expected");
        Resource resource;
        resource.line = start.line;
        Token type = lexer.Next();
        if (type.kind != TokenKind::Type) lexer.Fail(type.line, "a resource type such as 'STR#' is expected");
        resource.type = TypeCode(type.text);
        resource.id = static_cast<int16_t>(Number(lexer, lexer.Next(), -32768, 32767));
        Token next = lexer.Next();
        if (next.kind == TokenKind::Text) {
            if (next.text.size() > 255) lexer.Fail(next.line, "a resource name holds at most 255 bytes");
            resource.hasName = true;
            resource.name = next.text;
            next = lexer.Next();
        }
        if (next.kind == TokenKind::Word && next.text == "preload") {
            resource.preload = true;
            next = lexer.Next();
        }
        if (next.kind != TokenKind::Open) lexer.Fail(next.line, "'{' is expected");
        ReadBody(lexer, resource, folder, inputs);
        if (!seen.insert({resource.type, resource.id}).second)
            lexer.Fail(resource.line, "the type and id are used twice");
        if (resource.data.empty()) lexer.Fail(resource.line, "a resource holds at least one byte");
        if (resource.data.size() >= 0x800000) lexer.Fail(resource.line, "a resource holds less than 8 MiB");
        resources.push_back(std::move(resource));
    }
}

std::vector<Resource> ReadManifest(const std::string& path, std::set<std::string>& inputs) {
    std::vector<Resource> resources;
    std::set<std::pair<uint32_t, int16_t>> seen;
    ReadManifestInto(path, inputs, resources, seen, 0);
    return resources;
}

// ---- the resource fork ------------------------------------------------------------------------------

// Fork header 16 bytes, then reserved space up to the data area at 256 as the system's own files
// have it, the data area (each resource a 32-bit length and its bytes), then the map: a copy of the
// header, 12 reserved bytes, type-list and name-list offsets, the type list with the reference lists
// after it, and the name list.
Bytes BuildFork(const std::vector<Resource>& resources) {
    constexpr uint32_t kDataOffset = 256;
    std::vector<uint32_t> types;   // in order of first appearance
    std::map<uint32_t, std::vector<const Resource*>> byType;
    for (const Resource& r : resources) {
        if (byType[r.type].empty()) types.push_back(r.type);
        byType[r.type].push_back(&r);
    }
    Bytes data, names;
    std::map<const Resource*, uint32_t> dataOffsets;
    std::map<const Resource*, int32_t> nameOffsets;
    for (uint32_t type : types) {
        for (const Resource* r : byType[type]) {
            dataOffsets[r] = static_cast<uint32_t>(data.size());
            PutBig(data, r->data.size(), 4);
            data.insert(data.end(), r->data.begin(), r->data.end());
            nameOffsets[r] = -1;
            if (r->hasName) {
                nameOffsets[r] = static_cast<int32_t>(names.size());
                names.push_back(static_cast<uint8_t>(r->name.size()));
                names.insert(names.end(), r->name.begin(), r->name.end());
            }
        }
    }
    if (data.size() >= 0x1000000) throw CompileError("the data area passes the 16 MiB that 24-bit offsets reach");

    constexpr uint32_t kTypeListOffset = 28;
    Bytes typeList, referenceLists;
    PutBig(typeList, types.size() - 1, 2);   // the number of types minus 1 (0xFFFF for none)
    const uint32_t referenceListsStart = 2 + 8 * static_cast<uint32_t>(types.size());
    for (uint32_t type : types) {
        const auto& list = byType[type];
        PutBig(typeList, type, 4);
        PutBig(typeList, list.size() - 1, 2);
        PutBig(typeList, referenceListsStart + referenceLists.size(), 2);
        for (const Resource* r : list) {
            PutBig(referenceLists, static_cast<uint16_t>(r->id), 2);
            PutBig(referenceLists, static_cast<uint16_t>(nameOffsets[r]), 2);
            referenceLists.push_back(r->preload ? 0x04 : 0x00);
            PutBig(referenceLists, dataOffsets[r], 3);
            PutBig(referenceLists, 0, 4);   // the reader's handle slot
        }
    }
    const uint64_t nameListOffset = kTypeListOffset + typeList.size() + referenceLists.size();
    const uint64_t mapLength = nameListOffset + names.size();
    if (nameListOffset > 0x7FFF || names.size() > 0x7FFF) throw CompileError("the resource map is too large");
    const uint64_t mapOffset = kDataOffset + data.size();

    Bytes header;
    PutBig(header, kDataOffset, 4);
    PutBig(header, mapOffset, 4);
    PutBig(header, data.size(), 4);
    PutBig(header, mapLength, 4);

    Bytes fork = header;
    fork.resize(kDataOffset, 0);
    fork.insert(fork.end(), data.begin(), data.end());
    fork.insert(fork.end(), header.begin(), header.end());   // the map begins with a copy of the header
    fork.resize(fork.size() + 6, 0);                          // next-map handle, file reference
    PutBig(fork, 0, 2);                                       // map attributes
    PutBig(fork, kTypeListOffset, 2);
    PutBig(fork, nameListOffset, 2);
    fork.insert(fork.end(), typeList.begin(), typeList.end());
    fork.insert(fork.end(), referenceLists.begin(), referenceLists.end());
    fork.insert(fork.end(), names.begin(), names.end());
    return fork;
}

// ---- the MacBinary wrapper --------------------------------------------------------------------------

uint16_t Crc16Xmodem(const uint8_t* bytes, size_t n) {
    uint16_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc = static_cast<uint16_t>(crc ^ (bytes[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// MacBinary II: a 128-byte header, no secondary header, an empty data fork, then the resource fork
// padded to a multiple of 128. Dates stay 0 so that the same manifest always gives the same bytes.
Bytes WrapMacBinary(const Bytes& fork, const std::string& fileName) {
    Bytes file(128, 0);
    std::string name = fileName.substr(0, 63);
    file[1] = static_cast<uint8_t>(name.size());
    std::memcpy(&file[2], name.data(), name.size());
    std::memcpy(&file[65], "rsrc", 4);     // file type
    std::memcpy(&file[69], "TLVN", 4);     // creator
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put32(83, 0);                                      // data fork length
    put32(87, static_cast<uint32_t>(fork.size()));     // resource fork length
    file[122] = 129;                                   // written as MacBinary II
    file[123] = 129;                                   // readable by MacBinary II readers
    uint16_t crc = Crc16Xmodem(file.data(), 124);
    file[124] = static_cast<uint8_t>(crc >> 8);
    file[125] = static_cast<uint8_t>(crc);
    file.insert(file.end(), fork.begin(), fork.end());
    file.resize((file.size() + 127) / 128 * 128, 0);
    return file;
}

// ---- main -------------------------------------------------------------------------------------------

void WriteFile(const std::string& path, const void* bytes, size_t n) {
    std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
        if (!out) throw CompileError("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) throw CompileError("cannot write " + path);
}

std::string EscapeForDepfile(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s MANIFEST OUTPUT [DEPFILE]\n", argv[0]);
        return 2;
    }
    try {
        std::string manifest = argv[1], output = argv[2];
        std::set<std::string> inputs;
        std::vector<Resource> resources = ReadManifest(manifest, inputs);
        std::string fileName = output.substr(output.rfind('/') == std::string::npos ? 0 : output.rfind('/') + 1);
        Bytes file = WrapMacBinary(BuildFork(resources), fileName);
        WriteFile(output, file.data(), file.size());
        if (argc == 4) {
            std::string depfile = EscapeForDepfile(output) + ":";
            depfile += " " + EscapeForDepfile(manifest);
            for (const std::string& input : inputs) depfile += " " + EscapeForDepfile(input);
            depfile += "\n";
            WriteFile(argv[3], depfile.data(), depfile.size());
        }
    } catch (const CompileError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
