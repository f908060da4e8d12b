// The tokenizer of the text formats: integers, reals, identifiers, single characters and line ends,
// read through a buffered window over the stream.
#pragma once
#include <cstdint>
#include <string>

#include "animator/exchange/glossanlib/GloStreams.h"

enum class Glo_TokenKind : int32_t { Integer = 0, Character = 1, Real = 2, Identifier = 3, EndOfLine = 4, EndOfData = 5, None = 6 };

struct Glo_Token {
    Glo_TokenKind kind = Glo_TokenKind::None;
    char character = 0;      // for Character
    double realValue = 0;
    int64_t intValue = 0;    // saturated to the 64-bit range; callers check their own range
    std::string text;
};

class Glo_TextReader {
public:
    // Remembers the stream's size now; reading starts at the stream's position. The stream is left at
    // the reader's position when the reader ends.
    explicit Glo_TextReader(Strm_Stream& stream);
    ~Glo_TextReader();
    Glo_TextReader(const Glo_TextReader&) = delete;
    Glo_TextReader& operator=(const Glo_TextReader&) = delete;

    void Next(Glo_Token& token);
    // Back to the start of the last token read; only one token can be given back.
    void Unread();
    // Tokens up to an end of line or the end of the data.
    void SkipLine();
    uint64_t GetPosition() { return buffer.GetPosition(); }
    uint64_t GetSize() const { return size; }

private:
    void ReadIdentifier(Glo_Token& token);
    void ReadNumber(Glo_Token& token);
    void GiveBack() { buffer.SetPosition(buffer.GetPosition() - 1); }

    Strm_Stream& stream;
    Glo_BufferedReader buffer;
    int64_t lastStart = -1;
    uint64_t size;
};
