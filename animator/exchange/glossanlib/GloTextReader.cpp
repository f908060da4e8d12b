#include "animator/exchange/glossanlib/GloTextReader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {
bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsIdentifierChar(int c) { return IsLetter(c) || IsDigit(c) || c == '$' || c == '.' || c == '_'; }
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
} // namespace

Glo_TextReader::Glo_TextReader(Strm_Stream& stream) : stream(stream), buffer(stream), size(stream.GetSize()) {}

Glo_TextReader::~Glo_TextReader() {
    try {
        stream.SetPosition(buffer.GetPosition());
    } catch (...) {
        // The position is within the data the reader saw; a stream refusing it has nothing to report.
    }
}

void Glo_TextReader::Next(Glo_Token& token) {
    token = Glo_Token{};
    if (buffer.GetPosition() >= size) {
        token.kind = Glo_TokenKind::EndOfData;
        return;
    }
    lastStart = int64_t(buffer.GetPosition());
    int c;
    do {
        c = buffer.Get();
    } while (c >= 0 && IsBlank(c));
    if (c < 0) {
        token.kind = Glo_TokenKind::EndOfData;
        return;
    }
    if (IsLetter(c) || c == '$') {
        GiveBack();
        ReadIdentifier(token);
    } else if (IsDigit(c) || c == '-' || c == '.') {
        GiveBack();
        ReadNumber(token);
    } else if (c == '\n' || c == '\r') {
        token.kind = Glo_TokenKind::EndOfLine;
        int other = c == '\n' ? '\r' : '\n';
        if (buffer.Peek() == other) buffer.Get();
    } else if (c == 255) {
        token.kind = Glo_TokenKind::EndOfData;
    } else {
        token.kind = Glo_TokenKind::Character;
        token.character = char(c);
    }
}

// The first character is always taken, so a reread number such as "-x" moves the reader on.
void Glo_TextReader::ReadIdentifier(Glo_Token& token) {
    token.kind = Glo_TokenKind::Identifier;
    token.text.clear();
    int c = buffer.Get();
    if (c < 0) return;
    token.text.push_back(char(c));
    while ((c = buffer.Get()) >= 0) {
        if (!IsIdentifierChar(c)) {
            GiveBack();
            break;
        }
        token.text.push_back(char(c));
    }
}

void Glo_TextReader::ReadNumber(Glo_Token& token) {
    const uint64_t start = buffer.GetPosition();
    bool real = false;
    int c = buffer.Get();
    int previous = 0;
    for (;;) {
        if (c == '.' || c == 'E' || c == 'e') real = true;
        token.text.push_back(char(c));
        previous = c;
        c = buffer.Get();
        if (c < 0) break;
        bool goesOn = IsDigit(c) || c == '.' || ((c == 'E' || c == 'e') && IsDigit(previous)) ||
                      ((c == '+' || c == '-') && (previous == 'E' || previous == 'e'));
        if (!goesOn) {
            GiveBack();
            break;
        }
    }
    if (c >= 0 && (IsLetter(c) || c == '$')) {
        buffer.SetPosition(start);
        ReadIdentifier(token);
        return;
    }
    if (token.text.size() == 1 && !IsDigit(token.text[0])) {
        token.kind = Glo_TokenKind::Character;
        token.character = token.text[0];
        return;
    }
    errno = 0;
    double value = std::strtod(token.text.c_str(), nullptr);
    token.realValue = value;
    // Truncation saturates: a value outside the 64-bit range is not a valid index or count anyway.
    if (std::isnan(value)) token.intValue = 0;
    else if (value >= 9.2e18) token.intValue = INT64_MAX;
    else if (value <= -9.2e18) token.intValue = INT64_MIN;
    else token.intValue = int64_t(value);
    if (real) {
        token.kind = Glo_TokenKind::Real;
    } else {
        token.kind = Glo_TokenKind::Integer;
        errno = 0;
        long long exact = std::strtoll(token.text.c_str(), nullptr, 10);
        if (errno == 0) token.intValue = exact;
    }
}

void Glo_TextReader::Unread() {
    if (lastStart < 0) return;
    buffer.SetPosition(uint64_t(lastStart));
    lastStart = -1;
}

void Glo_TextReader::SkipLine() {
    Glo_Token token;
    do {
        Next(token);
    } while (token.kind != Glo_TokenKind::EndOfLine && token.kind != Glo_TokenKind::EndOfData);
}
