// Text tokenizer, text writer and path texts.
#include "util/Tokenizer.h"

#include "framework/tarvik/Strm_Stream.h"
#include "framework/util/FWValueScanners.h"
#include "framework/util/REScanner.h"

#include <cstring>
#include <string>

namespace {

constexpr uint32_t kMaxText = 255;

bool IsWordChar(int c) { return c >= 33 && c <= 127; }
bool IsLineChar(int c) { return c >= 32 && c <= 127; }
bool IsAsciiAlnum(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSymbolChar(int c) { return IsWordChar(c) && !IsAsciiAlnum(c); }

bool Scans(int16_t kind, const FWString& word) {
    REScanner* scanner = FWU_GetValueScanner(kind, false);
    return scanner && scanner->IsOneToken(word);
}

} // namespace

Tokenizer::Tokenizer(Strm_Stream& stream) : Tokenizer(stream, nullptr) {}

Tokenizer::Tokenizer(Strm_Stream& stream, TokenFilter* filter, uint32_t bufferBytes)
    : stream(stream), buffer(new uint8_t[bufferBytes ? bufferBytes : 1]), capacity(bufferBytes ? bufferBytes : 1),
      filter(filter) {}

Tokenizer::~Tokenizer() {
    delete filter;
    delete[] buffer;
}

void Tokenizer::Throw(int32_t code) { throw TokenException(code, line); }

void Tokenizer::Throw(int32_t code, const FWString& text1, const FWString* text2) {
    if (text2) throw TokenException(code, line, text1, *text2);
    throw TokenException(code, line, text1);
}

int Tokenizer::ReadChar() {
    int c;
    try {
        if (index == count) index = 0;
        if (index == 0) {
            uint64_t position = stream.GetPosition(), size = stream.GetSize();
            if (position >= size) return kEnd;
            uint64_t left = size - position;
            uint32_t n = left < capacity ? uint32_t(left) : capacity;
            bufferStart = position;
            count = 0;   // a failed fill leaves the buffer empty
            stream.Read(buffer, n);
            count = n;
        }
        c = buffer[index++];
        if (c == 13) ++line;
        if (filter) filter->OnChar(c);
    } catch (...) {
        throw TokenException(1, line);
    }
    return c;
}

int Tokenizer::SkipBlanks() {
    int c;
    do c = ReadChar();
    while (c >= 0 && c <= 32);
    return c;
}

bool Tokenizer::CollectFrom(int first, FWString& string, bool (*accepts)(int)) {
    if (!accepts(first)) return false;
    char text[kMaxText];
    uint32_t n = 0;
    text[n++] = char(first);
    for (;;) {
        int c = ReadChar();
        if (!accepts(c) || n == kMaxText) break;   // the ending (or 256th) character is dropped
        text[n++] = char(c);
    }
    string.Assign(text, n);
    return true;
}

bool Tokenizer::ReadWord(FWString& string) { return CollectFrom(SkipBlanks(), string, IsWordChar); }
bool Tokenizer::ReadLine(FWString& string) { return CollectFrom(SkipBlanks(), string, IsLineChar); }

bool Tokenizer::ReadQuoted(FWString& string, char quote) {
    int c = SkipBlanks();
    int q = static_cast<unsigned char>(quote);
    if (c != q) return CollectFrom(c, string, IsWordChar);
    char text[kMaxText];
    uint32_t n = 0;
    for (;;) {
        c = ReadChar();
        if (c == q) break;
        if (c < 0 || c > 127) {
            FWStr<255> collected;
            collected.Assign(text, n);
            Throw(7, collected);
        }
        if (n == kMaxText) break;   // the 256th character is dropped
        text[n++] = char(c);
    }
    string.Assign(text, n);
    return true;
}

void Tokenizer::SkipWord() {
    FWStr<255> word;
    ReadWord(word);
}

int Tokenizer::SkipToChar(char character) {
    int wanted = static_cast<unsigned char>(character);
    for (;;) {
        int c = ReadChar();
        if (c == kEnd || c == wanted) return c;
    }
}

void Tokenizer::SkipPast(const FWString& text) {
    FWStr<255> word;
    while (ReadWord(word))
        if (word.IsEqual(text)) return;
}

void Tokenizer::SkipPast(const char* text) { SkipPast(FWStr<255>(text ? text : "")); }

void Tokenizer::Expect(const FWString& text) {
    FWStr<255> word;
    if (!ReadWord(word)) Throw(2);
    if (!word.IsEqual(text)) Throw(3, word, &text);
}

void Tokenizer::Expect(const char* text) { Expect(FWStr<255>(text ? text : "")); }

void Tokenizer::RequireWord(FWString& string) {
    if (!ReadWord(string)) Throw(2);
}

void Tokenizer::RequireItem(FWString& string, char delimiter) {
    bool read = (delimiter == 10 || delimiter == 13) ? ReadLine(string) : ReadWord(string);
    if (!read) Throw(2);
}

int32_t Tokenizer::ReadInteger() {
    FWStr<255> word;
    RequireWord(word);
    return ParseInteger(word);
}

double Tokenizer::ReadReal() {
    FWStr<255> word;
    RequireWord(word);
    return ParseReal(word);
}

int32_t Tokenizer::ParseInteger(const FWString& word) {
    if (!Scans(kFWSignedInteger, word)) Throw(5, word);
    return word.ToLong();
}

double Tokenizer::ParseReal(FWString& word) {
    if (!Scans(kFWSignedReal, word)) {
        SwapDecimalMarks(word);
        if (!Scans(kFWSignedReal, word)) Throw(6, word);
    }
    return word.ToDouble();
}

void Tokenizer::SwapDecimalMarks(FWString& word) {
    char* text = word.GetBuffer();
    for (uint32_t i = 0; i < word.GetLength(); ++i) text[i] = text[i] == ',' ? '.' : text[i] == '.' ? ',' : text[i];
}

bool Tokenizer::AtEnd() { return index == 0 && stream.GetPosition() >= stream.GetSize(); }

bool Tokenizer::ReadAlnumWord(FWString& string) {
    int c = SkipBlanks();
    while (c != kEnd && !IsAsciiAlnum(c)) c = ReadChar();
    return CollectFrom(c, string, IsAsciiAlnum);
}

bool Tokenizer::ReadSymbolRun(FWString& string) {
    int c = SkipBlanks();
    while (IsAsciiAlnum(c)) c = ReadChar();
    return CollectFrom(c, string, IsSymbolChar);
}

void Tokenizer::Seek(uint64_t position) {
    stream.SetPosition(position);
    bufferStart = position;
    count = 0;
    index = 0;
}

uint64_t Tokenizer::GetStreamSize() { return stream.GetSize(); }

// ---- TextWriter ----

void TextWriter::WriteString(const FWString& string) { stream.Write(string.GetText(), string.GetLength()); }
void TextWriter::WriteCString(const char* text) { stream.Write(text, std::strlen(text)); }
void TextWriter::WriteChar(char c) { stream.Write(&c, 1); }
void TextWriter::WriteBytes(int32_t count, const void* data) { if (count > 0) stream.Write(data, uint64_t(count)); }

void TextWriter::WriteQuoted(const FWString& string, char quote) {
    WriteChar(quote);
    WriteString(string);
    WriteChar(quote);
}

void TextWriter::NewLine(bool lineFeedOnly) { WriteCString(lineFeedOnly ? "\n" : "\r\n"); }

void TextWriter::WriteSpaces(int32_t n) { for (int32_t i = 0; i < n; ++i) WriteChar(' '); }
void TextWriter::WriteTabs(int32_t n) { for (int32_t i = 0; i < n; ++i) WriteChar('\t'); }

void TextWriter::WriteField(const FWString& string, int16_t width, int16_t alignment) {
    int32_t pad = width - int32_t(string.GetLength());
    if (width == 0 || pad <= 0) { WriteString(string); return; }
    if (alignment == 2) WriteSpaces(pad);
    WriteString(string);
    if (alignment == 1) WriteSpaces(pad);
}

void TextWriter::WriteField(const char* text, int16_t width, int16_t alignment) {
    WriteField(FWDynamicString(text), width, alignment);
}

void TextWriter::WriteIntegerField(int32_t value, int16_t width, int16_t alignment) {
    FWStr<31> text;
    text.SetInteger(value);
    WriteField(text, width, alignment);
}

void TextWriter::WriteRealField(double value, int16_t decimals, int16_t width, int16_t alignment) {
    FWStr<255> text;
    text.SetReal(value, 0, decimals);
    WriteField(text, width, alignment);
}

// ---- Path texts ----

void PathText_ReplaceColons(int32_t length, char* buffer, char character) {
    for (int32_t i = 0; i < length; ++i)
        if (buffer[i] == ':') buffer[i] = character;
}

void PathText_ReplaceSlashes(int32_t length, char* buffer, char character) {
    for (int32_t i = 0; i < length; ++i)
        if (buffer[i] == '/' || buffer[i] == '\\') buffer[i] = character;
}

int32_t PathText_StripDrive(int32_t length, char* buffer) {
    if (length <= 3) return length;
    char d = buffer[0];
    bool letter = (d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z');
    if (!letter || buffer[1] != ':' || buffer[2] != '\\') return length;
    std::memmove(buffer, buffer + 3, size_t(length - 3));
    return length - 3;
}

void PathText_LastComponent(int32_t length, const char* buffer, char separator, FWString& string) {
    if (length > int32_t(kMaxText)) length = int32_t(kMaxText);
    int32_t start = 0;
    for (int32_t i = 0; i < length; ++i)
        if (buffer[i] == separator) start = i + 1;
    std::string name(buffer + start, size_t(length - start));
    bool safe = name != "." && name != "..";
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 || c == 127) safe = false;
    if (!safe) name.clear();
    string.Assign(name.data(), uint32_t(name.size()));
}
