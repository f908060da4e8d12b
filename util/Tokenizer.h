// The text tokenizer of the importers (words, lines, quoted strings and numbers from a byte stream,
// with a line count for messages), the text writer of the exporters, and the path texts that turn a
// file reference found in a foreign file into a bare file name.
#pragma once

#include "framework/util/FWString.h"

#include <cstdint>

class Strm_Stream;

// Every tokenizer failure. Codes: 1 the stream could not be read; 2 a word (or line) was required
// but none could be read; 3 a different word than expected (text 1 the word read, text 2 the word
// expected); 4 the input breaks off (thrown by importers); 5 not an integer (text 1 the word);
// 6 not a real, even after exchanging '.' and ',' (text 1 the exchanged word); 7 a quoted string not
// closed (text 1 the characters read).
class TokenException {
public:
    TokenException(int32_t code, int32_t line) : code(code), line(line) {}
    TokenException(int32_t code, int32_t line, const FWString& text1) : code(code), line(line), text1(text1) {}
    TokenException(int32_t code, int32_t line, const FWString& text1, const FWString& text2)
        : code(code), line(line), text1(text1), text2(text2) {}

    int32_t code;
    int32_t line;
    FWStr<255> text1;
    FWStr<255> text2;
};

// Watches every character the tokenizer reads (not the end marker); the answer is ignored.
class TokenFilter {
public:
    virtual ~TokenFilter() = default;
    virtual bool OnChar(int character) { (void)character; return true; }
};

// Characters are the bytes 0-255 and the end of the input is -1, so a 0xFF byte never ends a file
// early. Bytes above 127 end words and lines like control characters do. Words, lines and quoted
// strings are cut at 255 characters: the 256th is read and dropped, the rest begins the next word.
class Tokenizer {
public:
    static constexpr int kEnd = -1;
    static constexpr uint32_t kDefaultBufferBytes = 65536;

    explicit Tokenizer(Strm_Stream& stream);
    // The tokenizer owns the filter (may be null) and deletes it.
    Tokenizer(Strm_Stream& stream, TokenFilter* filter, uint32_t bufferBytes = kDefaultBufferBytes);
    ~Tokenizer();
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    int ReadChar();
    // Skips 0-32, then collects 33-127; the character that ends the word is consumed.
    bool ReadWord(FWString& string);
    // Skips as ReadWord, then collects 32-127; a control character or byte above 127 ends it.
    bool ReadLine(FWString& string);
    // A string between quote characters (code 7 when it does not close), or else an ordinary word.
    bool ReadQuoted(FWString& string, char quote);
    void SkipWord();
    int SkipToChar(char character);          // the character, or -1 at the end
    void SkipPast(const FWString& text);     // reads words until one equals the text or none is left
    void SkipPast(const char* text);         // null is the empty text
    void Expect(const FWString& text);
    void Expect(const char* text);
    void RequireWord(FWString& string);
    void RequireItem(FWString& string, char delimiter);   // 10 or 13: a line, else a word
    int32_t ReadInteger();
    double ReadReal();
    int32_t ParseInteger(const FWString& word);
    double ParseReal(FWString& word);        // may exchange the word's '.' and ','
    static void SwapDecimalMarks(FWString& word);
    // True once a read has met the end (or before the first read of an empty stream).
    bool AtEnd();
    bool ReadAlnumWord(FWString& string);
    bool ReadSymbolRun(FWString& string);
    void Seek(uint64_t position);            // empties the read buffer
    int32_t GetLine() const { return line; }   // carriage returns read so far
    uint64_t GetPosition() const { return bufferStart + index; }
    uint64_t GetStreamSize();

private:
    int SkipBlanks();
    bool CollectFrom(int first, FWString& string, bool (*accepts)(int));
    [[noreturn]] void Throw(int32_t code);
    [[noreturn]] void Throw(int32_t code, const FWString& text1, const FWString* text2 = nullptr);

    Strm_Stream& stream;
    uint8_t* buffer;
    uint32_t capacity;
    uint32_t count = 0;
    uint32_t index = 0;
    uint64_t bufferStart = 0;
    int32_t line = 0;
    TokenFilter* filter;
};

// Writes straight to a stream the caller owns.
class TextWriter {
public:
    explicit TextWriter(Strm_Stream& stream) : stream(stream) {}

    void WriteString(const FWString& string);
    void WriteCString(const char* text);
    void WriteChar(char c);
    void WriteBytes(int32_t count, const void* data);
    void WriteQuoted(const FWString& string, char quote);
    void NewLine(bool lineFeedOnly);          // 10 alone, or 13 10
    void WriteSpaces(int32_t n);
    void WriteTabs(int32_t n);
    // Width 0: the string alone. Alignment 1 pads after the string, 2 before; a string at least as
    // long as the width is written whole.
    void WriteField(const FWString& string, int16_t width, int16_t alignment);
    void WriteField(const char* text, int16_t width, int16_t alignment);
    void WriteIntegerField(int32_t value, int16_t width, int16_t alignment);
    void WriteRealField(double value, int16_t decimals, int16_t width, int16_t alignment);

private:
    Strm_Stream& stream;
};

void PathText_ReplaceColons(int32_t length, char* buffer, char character);
void PathText_ReplaceSlashes(int32_t length, char* buffer, char character);   // '/' and '\'
// Drops a leading 'X:\' when more characters follow; returns the new length.
int32_t PathText_StripDrive(int32_t length, char* buffer);
// The characters after the last separator (all when there is none), at most 255. A name that could
// step out of the folder it is looked up in ('.', '..') or that holds control characters gives the
// empty string: the reference comes from a foreign file.
void PathText_LastComponent(int32_t length, const char* buffer, char separator, FWString& string);
