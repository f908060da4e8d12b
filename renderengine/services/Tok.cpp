// Line and token reader over the buffered reader: a 255-character window onto the current line.
#include "renderengine/services/Tok.h"

#include <cstring>
#include <locale.h>
#include <stdlib.h>

#include "renderengine/services/Bfio.h"
#include "renderengine/services/Err.h"
#include "renderengine/services/Helpers.h"
#include "renderengine/services/PStr.h"

namespace {

struct TokenReader {
    unsigned char window[kCountedStringBytes];  // the not yet consumed part of the line
    int64_t unread;                              // characters of the line not in the window, plus 255
    int64_t nextLine;                            // file position where the next line starts
    unsigned char separators[4];                 // counted: space, comma, tab
};

TokenReader gReader;

bool IsSeparator(unsigned char c) {
    for (int i = 1; i <= gReader.separators[0]; ++i)
        if (gReader.separators[i] == c) return true;
    return false;
}

void RefillWindow(EngineFile* file) {
    if (gReader.unread <= 255 || gReader.window[0] >= 255) return;
    int64_t count = gReader.unread - 255;
    if (count > 255 - gReader.window[0]) count = 255 - gReader.window[0];
    BFIO_ReadBlock(file, gReader.window + 1 + gReader.window[0], count);
    gReader.window[0] = static_cast<unsigned char>(gReader.window[0] + count);
    gReader.unread -= count;
}

// Removes the first n characters of the window.
void DropFront(int n) {
    std::memmove(gReader.window + 1, gReader.window + 1 + n, gReader.window[0] - n);
    gReader.window[0] = static_cast<unsigned char>(gReader.window[0] - n);
}

// Consumes the second byte of a CR LF or LF CR pair.
void ConsumePairedEnd(EngineFile* file, unsigned char end) {
    if (BFIO_AtEnd(file)) return;
    unsigned char next = BFIO_PeekByte(file);
    if ((end == '\r' && next == '\n') || (end == '\n' && next == '\r')) BFIO_ReadByte(file);
}

}  // namespace

void Tok_Begin(EngineFile* file) {
    std::memset(&gReader, 0, sizeof gReader);
    BFIO_Open(file);
    gReader.separators[0] = 3;
    gReader.separators[1] = ' ';
    gReader.separators[2] = ',';
    gReader.separators[3] = '\t';
    gReader.nextLine = BFIO_Position(file);
    Tok_NextLine(file);
}

void Tok_End(EngineFile* file) { BFIO_Close(file); }

bool Tok_AtEnd(EngineFile* file) { return Err_Aborted() || (gReader.window[0] == 0 && BFIO_AtEnd(file)); }

void Tok_NextLine(EngineFile* file) {
    gReader.window[0] = 0;
    gReader.unread = 0;
    if (BFIO_Position(file) != gReader.nextLine) BFIO_Seek(file, gReader.nextLine);
    if (BFIO_AtEnd(file)) {
        gReader.nextLine = BFIO_Position(file);
        return;
    }
    while (gReader.window[0] < 255 && !BFIO_AtEnd(file)) {
        unsigned char c = BFIO_ReadByte(file);
        if (c == '\r' || c == '\n') {
            ConsumePairedEnd(file, c);
            gReader.nextLine = BFIO_Position(file);
            return;
        }
        gReader.window[++gReader.window[0]] = c;
    }
    if (BFIO_AtEnd(file)) {
        gReader.nextLine = BFIO_Position(file);
        return;
    }
    // A line longer than the window: count the rest and come back, so it can be read into the window later.
    int64_t resume = BFIO_Position(file);
    int64_t further = 0;
    bool ended = false;
    while (!ended && !BFIO_AtEnd(file)) {
        unsigned char c = BFIO_ReadByte(file);
        if (c == '\r' || c == '\n') {
            ConsumePairedEnd(file, c);
            ended = true;
        } else {
            ++further;
        }
    }
    gReader.unread = further + 255;
    gReader.nextLine = BFIO_Position(file);
    BFIO_Seek(file, resume);
}

void Tok_StripLeading(unsigned char* s) {
    int n = 0;
    while (n < s[0] && (s[1 + n] <= 32 || s[1 + n] == ',')) ++n;
    std::memmove(s + 1, s + 1 + n, s[0] - n);
    s[0] = static_cast<unsigned char>(s[0] - n);
}

unsigned char* Tok_NextToken(EngineFile* file) {
    unsigned char* result = PStr_NextRingBuffer();
    result[0] = 0;
    if (Err_Aborted() || (gReader.window[0] == 0 && BFIO_AtEnd(file) && gReader.unread <= 255)) return result;
    Tok_StripLeading(gReader.window);
    while (gReader.window[0] == 0 && gReader.unread > 255) {
        RefillWindow(file);
        Tok_StripLeading(gReader.window);
    }
    RefillWindow(file);
    bool first = true;
    for (;;) {
        int at = 0;
        while (at < gReader.window[0] && !IsSeparator(gReader.window[1 + at])) ++at;
        bool found = at < gReader.window[0];
        if (first) {
            std::memcpy(result + 1, gReader.window + 1, at);
            result[0] = static_cast<unsigned char>(at);
            first = false;
        }
        if (found) {
            DropFront(at);
            RefillWindow(file);
            Tok_StripLeading(gReader.window);
            return result;
        }
        gReader.window[0] = 0;
        RefillWindow(file);
        if (gReader.window[0] == 0) return result;
    }
}

int32_t Tok_ReadInt(EngineFile* file) {
    unsigned char* token = Tok_NextToken(file);
    int i = 1;
    bool negative = token[0] >= 2 && token[1] == '-';
    if (negative) i = 2;
    uint32_t value = 0;
    for (; i <= token[0] && token[i] >= '0' && token[i] <= '9'; ++i) value = value * 10u + uint32_t(token[i] - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

int32_t Tok_ReadIntThenNextLine(EngineFile* file) {
    int32_t value = Tok_ReadInt(file);
    Tok_NextLine(file);
    return value;
}

double Tok_ReadRealThenNextLine(EngineFile* file) {
    unsigned char* token = Tok_NextToken(file);
    double value = 0.0;
    if (token[0] != 0) value = Num_RealFromText(PStr_ToCString(token));
    Tok_NextLine(file);
    return value;
}

unsigned char* Tok_ReadRestThenNextLine(EngineFile* file) {
    unsigned char* rest = PStr_Copy(nullptr, gReader.window);
    Tok_NextLine(file);
    return rest;
}
